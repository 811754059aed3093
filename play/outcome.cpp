// How a stage ends: the banner, the jingle and its wait, then the retry, the
// next stage, the warp target, the ending or the slot window.
#include "common/codes.h"
#include "common/play_record_codec.h"
#include "play/answer_file.h"
#include "play/form_main.h"
#include "platform/clock.h"
#include "ui/keys.h"
#include "ui/msgbox.h"

namespace {
struct Banner {
  const char* caption;
  QColor fore, back;
};
const Banner kBanners[4] = {
    {"GIVE UP!", QColor(0, 0, 128), QColor(255, 255, 192)},
    {"MISS !", QColor(255, 255, 255), QColor(255, 0, 0)},
    {"CLEAR !", QColor(255, 255, 255), QColor(0, 0, 128)},
    {"WARP !!!", QColor(255, 255, 255), QColor(0, 0, 0)},
};
// The hidden clear: this key with exactly these modifiers, while the advice
// picture has the keyboard focus (it takes it when clicked).
constexpr int kHiddenClearKey = 'K';
constexpr int kHiddenClearShift = ui::ShiftMaskShift | ui::ShiftMaskCtrl;
}  // namespace

void FormMain::EndStage(int16_t Outcome) {
  Story& g = story_;
  const int o = (Outcome >= 0 && Outcome <= 3) ? int(Outcome) : int(OutcomeMiss);
  ImgZub->setVisibleFlag(false);
  TimerZub.setEnabled(false);
  TimerPlayTime.setEnabled(false);
  TimerAns.setEnabled(false);
  ImgGuide->setVisibleFlag(false);
  mnuAns->setChecked(false);
  session_.stop();
  setKeyPreview(false);
  music_.StopBgm();

  LabelMsg->setCaption(QString::fromLatin1(kBanners[o].caption));
  LabelMsg->setForeColor(kBanners[o].fore);
  LabelMsg->setBackColor(kBanners[o].back);
  if (o == OutcomeClear) ImgPirol->setPicture(PicElm[40]);
  LabelMsg->show();
  LabelMsg->raise();

  music_.BgmNo = QString::number(o >= OutcomeClear ? BgmJingleClear : BgmJingleFail);
  music_.PlayBgm();
  music_.BgmSkipOnce = -1;
  music_.TimerBGM.setEnabled(false);
  platform::DoEvents();

  if (Music::BgmStatusMode().left(7).toUpper() == "PLAYING") {
    platform::Sleep(o == OutcomeClear ? 4500 : 3500);
    music_.StopBgm();
  } else {
    platform::Sleep(1300);
  }

  const bool story = g.UserMapPlay == 0 && !g.TestPlay;
  // The same stage again, unless story play goes on to another.
  StageSource stage = StageSource::PlayedBlock;
  if (o == OutcomeWarp) {
    g.StageNo = 25;
    stage = StageSource::MapFile;
    platform::Sleep(1500);
  } else if (o == OutcomeClear && story && g.StageNo >= LastStage) {
    platform::Sleep(3000);
    flow_.StartEnding();
    return;
  } else if (o == OutcomeClear && story) {
    g.StageNo = static_cast<int16_t>(g.StageNo + 1);
    stage = StageSource::MapFile;
    platform::Sleep(1500);
  } else if (o == OutcomeClear && g.TestPlay) {
    if (g.AnsMake) SaveAnsData();
  } else if (o == OutcomeClear && g.UserMapPlay == -1) {
    const int answer = ui::MsgBox(QString::fromUtf8("もう一度しますか？"), ui::vbYesNo, "TRY AGAIN?");
    if (answer != ui::vbYes) {
      LabelMsg->hide();
      Hide();
      platform::DoEvents();
      g.UserMapPlay = 0;
      flow_.GoToScreen(ScreenUserPlay);
      return;
    }
  }
  // Rebuild: the same stage again, the next one or the warp target.
  setMousePointer(ui::Pointer::Hourglass);
  PicMain->hide();
  InitialTreat(stage);
  LabelMsg->hide();
  platform::DoEvents();
  PicMain->show();
  setMousePointer(ui::Pointer::Default);
}

void FormMain::runReportedOutcome() {
  const int16_t outcome = session_.takeOutcome();
  if (outcome >= 0) EndStage(outcome);
}

void FormMain::SpinHero() {
  static const int spin[4] = {8, 5, 6, 1};  // left, up, right, down walking pictures
  const int facing = session_.board().HeroFacing;
  for (int k = 0;; ++k) {
    const int j = ((facing + k) % 4 + 4) % 4;
    ImgPirol->setPicture(PicElm[spin[j]]);
    if (j == 3 && k >= 3) break;
    platform::DoEvents();
    platform::Sleep(150);
  }
  music_.PlaySoundEffect(SoundThud);
  ImgPirol->setPicture(PicElm[41]);
  platform::DoEvents();
}

void FormMain::PicAdvice_KeyDown(int KeyCode, int Shift) {
  if (KeyCode == kHiddenClearKey && Shift == kHiddenClearShift) EndStage(OutcomeClear);
}

void FormMain::TimerPlayTime_Timer() {
  if (story_.PlaySeconds < playrecord::LargestPlaySeconds) ++story_.PlaySeconds;
}
