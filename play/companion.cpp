// The companion: summoned on one story stage by three double-clicks on the jump
// meter, it waits in the top-right cell and says goodbye when the hero comes.
#include "common/codes.h"
#include "play/form_main.h"
#include "ui/msgbox.h"

void FormMain::PicMeter_DblClick() {
  const Story& g = story_;
  if (TimerZub.Enabled() || g.TestPlay || g.StageNo != CompanionStage || g.UserMapPlay == -1) return;
  if (++MeterClicks < 3) return;
  music_.PlaySoundEffect(SoundChime);
  ShowZub(9, 0);
  MeterClicks = 0;
}

void FormMain::ShowZub(int16_t Col, int16_t Row) {
  session_.setZubCell(Col, Row);
  ImgZub->moveTwips(Col * cellW(), Row * cellH());
  ImgZub->setVisibleFlag(true);
  TimerZub.setEnabled(true);
}

void FormMain::TimerZub_Timer() {
  const Board& g = session_.board();
  if (g.HeroCol == session_.ZubCol() && g.HeroRow == session_.ZubRow()) {
    ShowZubFarewell();
    return;
  }
  // Back and forth through the four pictures, each end picture for two ticks.
  if (ZubFrame > 3) {
    ZubFrame = 3;
    ZubFrameDir = 0;
  } else if (ZubFrame < 0) {
    ZubFrame = 0;
    ZubFrameDir = -1;
  }
  ImgZub->setPicture(PicZub[ZubFrame]);
  ZubFrame = static_cast<int16_t>(ZubFrameDir == -1 ? ZubFrame + 1 : ZubFrame - 1);
}

void FormMain::ShowZubFarewell() {
  ui::MsgBox(QString::fromUtf8("合言葉は、\r「WINDFERNS」だ。\r\rじゃあな！また会おうや。"), ui::vbOKOnly,
             QString::fromUtf8("凪さんからのメッセージ"));
  music_.PlaySoundEffect(SoundChime);
  ImgZub->setVisibleFlag(false);
  TimerZub.setEnabled(false);
}
