// The answer guide: recording the steps of an answer-making test play, the
// blinking mark that shows the next step of a loaded answer, and the answer
// files themselves.
#include "common/codes.h"
#include "common/file_message.h"
#include "common/stored_text.h"
#include "platform/clock.h"
#include "platform/text_file.h"
#include "play/answer_file.h"
#include "play/form_main.h"
#include "play/move_rule.h"
#include "ui/keys.h"
#include "ui/msgbox.h"

namespace {
// The unlock of the guide menu: a right-button press on the NEXT box with
// exactly Ctrl and Shift held.
constexpr int kUnlockButton = 2;
constexpr int kUnlockShift = ui::ShiftMaskShift | ui::ShiftMaskCtrl;
constexpr int16_t kSoundUnlock = SoundSlide;



// The value of a text's leading digits, 0 when it has none.
int leadingValue(const QString& s) {
  int v = 0;
  for (const QChar c : s) {
    if (c < '0' || c > '9') break;
    v = v * 10 + (c.unicode() - '0');
  }
  return v;
}

int lastDigit(int n) { return (n < 0 ? -n : n) % 10; }
}  // namespace

void FormMain::connectAnswerGuide() {
  TimerAns.onTimer = [this] { TimerAns_Timer(); };
  mnuAns->onClick = [this] { mnuAns_Click(); };
  PicNext->onMouseDown = [this](int b, int s, double x, double y) { PicNext_MouseDown(b, s, x, y); };
}

void FormMain::AnswerAppend(int16_t DatX, int16_t DatY, int16_t ActFlag) {
  session_.appendAnswerStep(QString("%1%2%3\r").arg(lastDigit(ActFlag)).arg(lastDigit(DatX)).arg(lastDigit(DatY)));
}

void FormMain::AnswerDig(int16_t Col, int16_t Row) {
  if (answerMaking()) {
    AnswerAppend(Col, Row, ActDig);
  } else if (TimerAns.Enabled()) {
    CheckGuideNext(Col, Row, ActDig);
  }
}

void FormMain::PutGuide(const QString& LocStr, const QString& ActStr) {
  if (LocStr.size() != 2 || ActStr.size() != 1) {
    TimerAns.setEnabled(false);
    return;
  }
  const int kind = leadingValue(ActStr);
  // A step of a kind without a mark ends the guide as a short step does.
  if (kind >= static_cast<int>(PicGuide.size())) {
    TimerAns.setEnabled(false);
    return;
  }
  const int loc = leadingValue(LocStr);
  session_.setGuideKind(static_cast<int16_t>(kind));
  session_.setGuideCell(static_cast<int16_t>(loc / 10), static_cast<int16_t>(loc % 10));
  ImgGuide->setPicture(PicGuide[kind]);
  ImgGuide->moveTwips(session_.GuideCol() * cellW(), session_.GuideRow() * cellH());
}

void FormMain::CheckGuideNext(int16_t Col, int16_t Row, int16_t ActMode) {
  const QString& answer = session_.AnswerText();
  if (answer.size() < 3) return;
  if (Col != session_.GuideCol() || Row != session_.GuideRow() || session_.GuideKind() != ActMode) return;
  session_.dropAnswerStep();
  PutGuide(answer.mid(1, 2), answer.left(1));
  if (ActMode == ActWalk) music_.PlaySoundEffect(SoundGuideStep);
}

void FormMain::TimerAns_Timer() { ImgGuide->setVisibleFlag(!ImgGuide->Visible()); }

void FormMain::mnuAns_Click() {
  if (TimerAns.Enabled()) {
    TimerAns.setEnabled(false);
    ImgGuide->setVisibleFlag(false);
    mnuAns->setChecked(false);
    return;
  }
  LoadAnsData();
}

void FormMain::PicNext_MouseDown(int Button, int Shift, double, double) {
  if (Button != kUnlockButton || Shift != kUnlockShift) return;
  music_.PlaySoundEffect(kSoundUnlock);
  mnuAns->setEnabled(true);
}

void FormMain::LoadAnsData() {
  const ChooserResult& chosen =
      flow_.RunFileChooser(KindFlagAnswer, QString::fromUtf8("アンサーファイルの読込"), QString::fromUtf8("読込"),
                           QString::fromUtf8("読み込むファイルを指定してください。"), false);
  if (chosen.ChooserOK == 0) return;
  const QString path = chosen.pathOf(chosen.ChosenFile);
  setMousePointer(ui::Pointer::Hourglass);
  const platform::TextRead file = platform::ReadTextLines(path);
  if (!platform::FileExists(path) ||
      (file.status != platform::FileStatus::Ok && file.status != platform::FileStatus::BadEncoding)) {
    setMousePointer(ui::Pointer::Default);
    ui::MsgBox(QString::fromUtf8("ファイルが読めません。"), ui::vbOKOnly | ui::vbCritical, QString::fromUtf8("エラー"));
    return;
  }
  const AnswerSteps read = ReadAnswerSteps(file.lines);
  session_.setAnswerText(read.steps);
  if (read.accepted) {
    TimerAns.setEnabled(true);
    PutGuide(read.steps.mid(1, 2), read.steps.left(1));
    // A first step with no mark (too short, or of a kind without a picture)
    // ends the guide at once: no mark of an earlier guide stays, and the menu
    // loads a file next time.
    const bool started = TimerAns.Enabled();
    if (!started) ImgGuide->setVisibleFlag(false);
    mnuAns->setChecked(started);
    music_.PlaySoundEffect(SoundAnswerLoaded);
  } else {
    ui::MsgBox("[ " + path + " ]\r" + QString::fromUtf8("は、アンサーファイルではありません。"),
               ui::vbOKOnly | ui::vbCritical, QString::fromUtf8("アンサーファイル読み込みエラー"));
  }
  setMousePointer(ui::Pointer::Default);
}

void FormMain::SaveAnsData() {
  // A new slot's comment is its date and time ("24/05/01 13:45:07"): no name.
  const QString comment = flow_.StageComment();
  const QString defaultName = comment.mid(2, 1) == "/" ? QString() : comment;
  for (;;) {
    const QString typed =
        ui::InputBox(QString::fromUtf8("ファイル名を入力してください。\r拡張子(.ANS)は不要です。"),
                     QString::fromUtf8("アンサーファイル保存"), defaultName);
    if (typed.isEmpty()) return;
    const QString name = AnswerFileName(typed);
    if (name.isEmpty()) return;
    // The name is the file's first line, in the Japanese code page.
    const QString unstorable = CharactersOutsideCp932(name);
    if (!unstorable.isEmpty()) {
      ui::MsgBox(UnstorableCharactersMessage(unstorable));
      continue;
    }
    const ChooserResult& chosen =
        flow_.RunFileChooser(KindFlagAnswer, QString::fromUtf8("アンサーファイルの保存"), QString::fromUtf8("保存"),
                             "[" + name + QString::fromUtf8("]を保存する場所を指定してください。"), true);
    if (chosen.ChooserOK == 0) return;
    setMousePointer(ui::Pointer::Hourglass);
    const QString path = chosen.pathOf(name);
    if (platform::WriteTextLines(path, AnswerFileLines(name, session_.AnswerText())) == platform::FileStatus::Ok) {
      platform::DoEvents();
      setMousePointer(ui::Pointer::Default);
      music_.PlaySoundEffect(SoundSaved);
      return;
    }
    setMousePointer(ui::Pointer::Default);
    ui::MsgBox(FileNotWrittenMessage(path));
  }
}
