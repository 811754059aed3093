/*
 * Drives the title window as a player would, with keys, menu choices, mouse presses and passing
 * time, and checks what that leaves in the shared story state, the stage list, the recorded
 * sounds, the boxes asked and the saved play record. The fixture gives the game a temporary data
 * folder and installs process-wide hooks for audio, message boxes and program end before it shows
 * the window. It then empties the audio record, so a test sees only the sounds it caused itself.
 * Tear-down drops the game first and then replaces the hooks that refer to the fixture or throw.
 */
#include "common/game_text.h"
#include "shell/form_title.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <cmath>
#include <memory>
#include <vector>

#include "common/story.h"
#include "common/music.h"
#include "common/play_record.h"
#include "common/play_record_codec.h"
#include "platform/clock.h"
#include "platform/music_device.h"
#include "platform/system.h"
#include "platform/testing.h"
#include "platform/text_file.h"
#include "shell/game.h"
#include "tests/case_name.h"
#include "ui/keys.h"
#include "ui/msgbox.h"
#include "ui/testing.h"

namespace {

// Thrown in place of leaving the process, so a test can catch the end of the program and go on. It
// carries nothing, as its type alone is what EXPECT_THROW looks for.
struct EndedProgram {};

// A run of the game whose screen switch only notes the mode asked for.
class TitleGame : public Game {
 public:
  // Kept in the order asked, so tests can check both the latest mode and how many requests were
  // made.
  std::vector<int16_t> modes;
  void GoToScreen(int16_t ScreenMode) override { modes.push_back(ScreenMode); }
};

class TitleScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // Set before the title window is first asked for, so whatever it reads or writes goes to the
    // temporary folder.
    story.DataDir = dir.path();
    story.StageReached = 1;
    // The recording back end notes only effects whose file is there.
    for (int n : {12, 18, 20}) {
      QFile f(dir.filePath(QString("Sound%1.wav").arg(n)));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write("RIFF");
    }
    platform::SelectAudioBackend(platform::AudioBackendKind::Recording);
    // Starts the random numbers at a known place, which is what lets the blink test work out the
    // next interval by itself.
    platform::ResetRandom();
    ui::SetMessageResponder([this](const ui::MessageRecord& m, QString*) {
      // The low three bits of the style hold the set of buttons; icon and default button lie above
      // them. Yes/No with an exclamation mark and the second button as default is 4 + 48 + 256 =
      // 308, and 308 & 7 is 4 again. The member is read when the box is asked, so a test may
      // change its answer after set-up.
      if ((m.style & 7) == ui::vbYesNo) return answer;
      return int(ui::vbOK);
    });
    ui::AskedMessages().clear();
    platform::SetProcessEndHook([] { throw EndedProgram(); });
    title = &game->forms.Title();
    title->Show();
    // Comes last, so sounds made while the window opened do not count in the tests.
    platform::ClearRecordedAudio();
  }
  void TearDown() override {
    // From here on story, music and modes refer to a destroyed object and must not be used.
    game.reset();
    platform::SetProcessEndHook(nullptr);
    // The responder from set-up captured this fixture, which is about to go. This one captures
    // nothing, so it can stay installed after the test.
    ui::SetMessageResponder([](const ui::MessageRecord& m, QString*) {
      return (m.style & 7) == ui::vbYesNo || (m.style & 7) == ui::vbYesNoCancel ? int(ui::vbYes) : int(ui::vbOK);
    });
  }

  // Sets the story and the list together: F3 goes by the furthest stage while PLAY goes by the
  // entry shown, so a test that set only one would start from a state that does not fit together.
  void showList(int16_t reached) {
    story.StageReached = reached;
    title->FillStageList(reached);
  }
  QStringList list() const {
    QStringList out;
    for (int i = 0; i < title->ComboStg->ListCount(); ++i) out << title->ComboStg->List(i);
    return out;
  }
  // Both ends are included: numbers(1, 3) gives "1", "2", "3".
  static QStringList numbers(int from, int to) {
    QStringList out;
    for (int n = from; n <= to; ++n) out << QString::number(n);
    return out;
  }
  // Keeps only the file name of each effect, in the order played. The folder is a temporary one
  // with a new name in each run, so full paths could not be compared.
  QStringList waves() const {
    QStringList out;
    for (const QString& l : platform::RecordedAudio())
      if (l.startsWith("wave ")) out << l.section('/', -1);
    return out;
  }
  // The event carries its own modifiers and goes straight to the picture, so neither the real
  // keyboard nor the window's place on the screen plays a part.
  void press(Qt::MouseButton b, Qt::KeyboardModifiers mods) {
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10), b, b, mods);
    QApplication::sendEvent(title->PicPirolTitle, &e);
  }
  // The part of the title picture that the eyes are drawn on; its 64 by 25 pixels match the size
  // of the eye pictures it is compared with.
  QImage eyeRegion() const { return title->PicPirolTitle->surface().copy(30, 40, 64, 25); }
  QImage eye(int i) const { return title->PicPirolEye[i]->surface(); }

  QTemporaryDir dir;
  // Must stay above the references below: members are initialised in the order they are declared,
  // and those bind to parts of this object.
  std::unique_ptr<TitleGame> game = std::make_unique<TitleGame>();
  Story& story = game->story;
  Music& music = game->music;
  std::vector<int16_t>& modes = game->modes;
  FormTitle* title = nullptr;
  int answer = ui::vbYes;
};

TEST_F(TitleScreen, WindowMenusAndSettingsMarks) {
  EXPECT_EQ(title->Caption(), U("柚さん -Korimo- Ver.1.10"));
  EXPECT_EQ(title->ClientWidthTwips(), 4515);
  EXPECT_EQ(title->ClientHeightTwips(), 3450);
  EXPECT_EQ(title->DefaultButton, title->ComCont);
  EXPECT_FALSE(title->ComStart->isVisible());
  EXPECT_EQ(title->PicPirolTitle->surface().size(), QSize(144, 192));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(eye(i).size(), QSize(64, 25));
  EXPECT_TRUE(story.MusicOn);
  EXPECT_TRUE(story.SoundOn);
  EXPECT_TRUE(title->mnuBGM->Checked());
  EXPECT_TRUE(title->mnuSound->Checked());
  EXPECT_EQ(title->mnuHelpIndex->shortcutKey(), 0);  // its "F1" is only text
}

// The settings items act through the shared music routines: one choice
// flips the mark once.
TEST_F(TitleScreen, SettingsMenusFlipTheirMarks) {
  title->mnuBGM->action()->trigger();
  EXPECT_FALSE(title->mnuBGM->Checked());
  title->mnuSound->action()->trigger();
  EXPECT_FALSE(title->mnuSound->Checked());
  // A second choice has to bring the mark back, which an item that could only switch off would
  // fail.
  title->mnuSound->action()->trigger();
  EXPECT_TRUE(title->mnuSound->Checked());
}

TEST_F(TitleScreen, StageListOffersStagesUpToTheFurthest) {
  title->FillStageList(1);
  EXPECT_EQ(list(), QStringList{"1"});
  EXPECT_EQ(title->ComboStg->Text(), "1");
  // The list was filled once already. Getting exactly 1 to 30 shows that a fill replaces the old
  // entries and does not add to them.
  title->FillStageList(30);
  EXPECT_EQ(list(), numbers(1, 30));
  EXPECT_EQ(title->ComboStg->Text(), "30");
}

TEST_F(TitleScreen, StartKeysAndButtonsAskForTheirScreens) {
  showList(12);
  title->ComboStg->setListIndex(6);  // "7"
  story.StageNo = 0;

  title->pressKey(ui::vbKeyF1 + 1);  // F2: a new game, whatever the list shows
  EXPECT_EQ(modes, std::vector<int16_t>{0});
  EXPECT_EQ(story.StageNo, 0);
  EXPECT_EQ(story.StageReached, 12);
  EXPECT_EQ(list(), numbers(1, 12));

  // Enter reaches PLAY as the window's default button, and the stage comes from the list, not from
  // the furthest one reached.
  title->pressKey(ui::vbKeyReturn);  // PLAY with "7" shown
  EXPECT_EQ(story.StageNo, 7);
  EXPECT_EQ(modes.back(), 2);

  title->pressKey(ui::vbKeyF1 + 2);  // F3: the furthest stage
  EXPECT_EQ(story.StageNo, 12);
  EXPECT_EQ(modes.back(), 2);

  title->pressKey('E', ui::ShiftMaskCtrl);
  EXPECT_EQ(modes.back(), 1);
  title->ComGoEdit->click();
  EXPECT_EQ(modes.back(), 1);
  title->pressKey('O', ui::ShiftMaskCtrl);
  EXPECT_EQ(modes.back(), 3);
  // F2, Enter, F3, Ctrl+E, the editor button and Ctrl+O make six. The button asks for the same
  // mode as Ctrl+E before it, so only the count shows that it did anything.
  EXPECT_EQ(modes.size(), 6u);
}

TEST_F(TitleScreen, EyesBlinkOnTheirTimes) {
  const QImage open = eyeRegion();
  // QImage treats pictures of different formats as unequal even when they look the same, hence the
  // conversion before each comparison.
  ASSERT_EQ(open, eye(1).convertToFormat(open.format()));
  title->TimerAnime.setEnabled(true);

  // Stops one millisecond short of the first interval of 4000, so the next step proves the exact
  // moment and not just that a blink comes.
  platform::AdvanceMs(3999);
  EXPECT_EQ(title->EyeState, 0);
  platform::AdvanceMs(1);
  EXPECT_EQ(title->EyeState, 1);
  EXPECT_EQ(eyeRegion(), eye(2).convertToFormat(open.format()));
  EXPECT_EQ(waves(), QStringList{"Sound20.wav"});
  EXPECT_EQ(title->TimerAnime.Interval, 200);

  platform::AdvanceMs(200);
  EXPECT_EQ(title->EyeState, 0);
  EXPECT_EQ(eyeRegion(), open);
  EXPECT_EQ(waves(), QStringList{"Sound20.wav"});  // opening is silent
  // The form drew its interval from the first number after the reset in set-up. Resetting and
  // drawing once gives the same number and leaves the sequence where the form had left it.
  platform::ResetRandom();
  // nearbyint rounds to the nearest whole number, and halves to the even one by default. A draw of
  // 0.5 would give 2000 + 700 = 2700 ms.
  const int expected = static_cast<int>(std::nearbyint(platform::Rnd() * 4000)) + 700;
  EXPECT_EQ(title->TimerAnime.Interval, expected);
  platform::AdvanceMs(expected - 1);
  EXPECT_EQ(title->EyeState, 0);
  platform::AdvanceMs(1);
  EXPECT_EQ(title->EyeState, 1);

  // Later intervals stay within 700..4700.
  for (int i = 0; i < 40; ++i) {
    // The interval changes with each tick, so it is read anew for each step. Ticks open and close
    // the eyes in turn, so half of the 40 rounds check a random interval.
    platform::AdvanceMs(title->TimerAnime.Interval);
    if (title->EyeState == 0) {
      EXPECT_GE(title->TimerAnime.Interval, 700);
      EXPECT_LE(title->TimerAnime.Interval, 4700);
    }
  }
}

TEST_F(TitleScreen, BlinkWhileMinimisedIsSilent) {
  title->setMinimised(true);
  platform::ClearRecordedAudio();
  // Calls the handler directly, so the test needs neither a running timer nor the clock. The eyes
  // still change; only the sound is left out.
  title->TimerAnime_Timer();
  EXPECT_EQ(title->EyeState, 1);
  EXPECT_TRUE(waves().isEmpty());
}

TEST_F(TitleScreen, UnlockGestureCountsOnlyItsOwnPresses) {
  showList(27);
  const auto gesture = Qt::ControlModifier | Qt::ShiftModifier;
  press(Qt::RightButton, gesture);
  press(Qt::RightButton, Qt::ControlModifier);  // part of the set
  press(Qt::RightButton, Qt::ShiftModifier);
  press(Qt::RightButton, gesture | Qt::AltModifier);  // more than the set
  press(Qt::LeftButton, gesture);
  press(Qt::RightButton, gesture);
  // Only the first and the last of these six presses count. The four between them add nothing, and
  // they do not set the count back either.
  EXPECT_EQ(title->UnlockClicks, 2);
  EXPECT_EQ(list(), numbers(1, 27));
  EXPECT_TRUE(waves().isEmpty());

  press(Qt::RightButton, gesture);
  EXPECT_EQ(title->UnlockClicks, 0);
  EXPECT_EQ(list(), numbers(1, 30));
  // The entries 28 to 30 are added, yet the stage that was chosen stays chosen.
  EXPECT_EQ(title->ComboStg->Text(), "27");
  EXPECT_EQ(waves(), QStringList{"Sound12.wav"});

  // Again: nothing is added twice.
  for (int i = 0; i < 3; ++i) press(Qt::RightButton, gesture);
  EXPECT_EQ(list(), numbers(1, 30));
  EXPECT_EQ(waves(), (QStringList{"Sound12.wav", "Sound12.wav"}));
}

TEST_F(TitleScreen, UnlockGestureAtStageThirtyAddsNothing) {
  showList(30);
  for (int i = 0; i < 3; ++i) press(Qt::RightButton, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(list(), numbers(1, 30));
  EXPECT_EQ(waves(), QStringList{"Sound12.wav"});
}

TEST_F(TitleScreen, DeletePlayDataOnYes) {
  showList(18);
  // Starts from "unknown" and a time that is not zero, so the checks below can tell a real reset
  // from values that were right before.
  story.PlayTimeKnown = 0;
  story.PlaySeconds = 999;
  title->mnuDelPlayData->click();
  ASSERT_EQ(ui::AskedMessages().size(), 1u);
  const auto& q = ui::AskedMessages()[0];
  EXPECT_EQ(q.prompt, U("プレイデータを消去し、どのステージもクリアしていない状態にします。"));
  EXPECT_EQ(q.title, U("データ消去"));
  EXPECT_EQ(q.style, ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2);

  EXPECT_EQ(list(), QStringList{"1"});
  EXPECT_EQ(title->ComboStg->Text(), "1");
  EXPECT_EQ(waves(), QStringList{"Sound18.wav"});
  EXPECT_EQ(story.StageReached, 1);
  EXPECT_EQ(story.PlaySeconds, 0);
  EXPECT_EQ(story.PlayTimeKnown, -1);
  // Read back from disk: the cleared state is saved at once and does not wait for the program to
  // end.
  const auto saved = playrecord::DecodeRecord(platform::ReadTextLines(PlayInfoPath(dir.path())).lines);
  EXPECT_TRUE(saved.good);
  EXPECT_EQ(saved.values.StageReached, 1);
  EXPECT_TRUE(saved.values.PlayTimeKnown);
  EXPECT_EQ(saved.values.PlaySeconds, 0);
}

TEST_F(TitleScreen, DeletePlayDataOnNoChangesNothing) {
  showList(18);
  story.PlayTimeKnown = -1;
  story.PlaySeconds = 999;
  answer = ui::vbNo;
  title->mnuDelPlayData->click();
  EXPECT_EQ(ui::AskedMessages().size(), 1u);
  EXPECT_EQ(list(), numbers(1, 18));
  EXPECT_EQ(story.StageReached, 18);
  EXPECT_EQ(story.PlaySeconds, 999);
  EXPECT_TRUE(waves().isEmpty());
  // Set-up writes no record, so a file here could come only from a save made in spite of the No.
  EXPECT_FALSE(platform::FileExists(PlayInfoPath(dir.path())));
}

struct PlayTimeCase {
  std::string name;
  int32_t seconds;
  int16_t known;
  const char* text;
};
// gtest finds this by the type of its argument and uses it in its messages; without it a case
// would be printed as raw bytes.
void PrintTo(const PlayTimeCase& c, std::ostream* os) { *os << c.name; }

class TitlePlayTime : public TitleScreen, public ::testing::WithParamInterface<PlayTimeCase> {};

TEST_P(TitlePlayTime, BoxText) {
  story.PlaySeconds = GetParam().seconds;
  story.PlayTimeKnown = GetParam().known;
  title->mnuPlayTime->click();
  ASSERT_EQ(ui::AskedMessages().size(), 1u);
  const auto& m = ui::AskedMessages()[0];
  EXPECT_EQ(m.prompt, U(GetParam().text));
  EXPECT_EQ(m.title, U("総プレイング時間"));
  EXPECT_EQ(m.style, ui::vbOKOnly);
}

// 3725 seconds are 3600 + 2 * 60 + 5. Hours and minutes that are zero are left out, while the
// seconds are shown even at zero. The names hold spaces, which gtest does not take in a test name,
// so a name generator is passed.
INSTANTIATE_TEST_SUITE_P(
    Cases, TitlePlayTime,
    ::testing::Values(PlayTimeCase{"hours minutes seconds", 3725, -1, "総プレイング時間は、 1時間 2分 5秒です。"},
                      PlayTimeCase{"whole hour", 3600, -1, "総プレイング時間は、 1時間 0秒です。"},
                      PlayTimeCase{"under a minute", 59, -1, "総プレイング時間は、 59秒です。"},
                      PlayTimeCase{"nothing played", 0, -1, "総プレイング時間は、 0秒です。"},
                      PlayTimeCase{"unknown", 3725, 0,
                                   "データが不正です。\r\n次にプレイデータを消去したときに初期化されます。"}),
    CaseName());

TEST_F(TitleScreen, HelpAndVersion) {
  // The count belongs to the whole process and may not start at zero, so the test compares the
  // difference.
  const int opens = platform::HelpOpenCount();
  ui::SetHelpHandler(platform::OpenHelp);
  title->mnuHelpIndex->click();
  ui::SetHelpHandler(nullptr);
  EXPECT_EQ(platform::HelpOpenCount(), opens + 1);

  title->mnuVer->click();
  ASSERT_EQ(ui::AskedMessages().size(), 1u);
  const auto& m = ui::AskedMessages()[0];
  EXPECT_EQ(m.title, U("ヴァージョン情報"));
  EXPECT_EQ(m.style, ui::vbOKOnly | ui::vbInformation);
  EXPECT_TRUE(m.prompt.startsWith(U("柚さん -Korimo- Ver.1.10")));
}

TEST_F(TitleScreen, QuittingAlwaysSavesFirst) {
  story.StageReached = 8;
  EXPECT_THROW(title->pressKey(ui::vbKeyF1 + 8), EndedProgram);
  EXPECT_EQ(playrecord::DecodeRecord(platform::ReadTextLines(PlayInfoPath(dir.path())).lines).values.StageReached, 8);

  // A second way out of the same window. The new figure 9 proves that closing saves by itself and
  // that the 8 of the first save is not just read again.
  story.StageReached = 9;
  EXPECT_THROW(title->clickCloseBox(), EndedProgram);
  EXPECT_EQ(playrecord::DecodeRecord(platform::ReadTextLines(PlayInfoPath(dir.path())).lines).values.StageReached, 9);
}
}  // namespace
