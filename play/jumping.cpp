// The jump: charging the meter on a pad, the release, the flight and the
// screen's side of the landing.
#include <cmath>

#include "common/codes.h"
#include "common/music.h"
#include "play/form_main.h"
#include "play/landing_rules.h"
#include "play/move_rule.h"
#include "play/screen_effects.h"
#include "platform/clock.h"
#include "ui/keys.h"

namespace {
// Segment colours of the meter, from the console palette indices "11110909011412".
const QColor kSegment[7] = {QColor(0, 255, 255), QColor(0, 255, 255), QColor(0, 0, 255), QColor(0, 0, 255),
                            QColor(0, 0, 128),   QColor(255, 255, 0), QColor(255, 0, 0)};
}  // namespace

void FormMain::TimerJump_Timer() {
  const double w = PicMeter->WidthTwips() / 7.0;
  const double h = std::floor(PicMeter->HeightTwips());
  // Counts 1 to 7 each fill one segment, so the third tick paints from 2w to 3w. The eighth finds
  // the meter full and cancels the jump, so holding the key too long loses it.
  const int n = session_.chargeMore();
  if (n <= 7) {
    PicMeter->FillBox(w * (n - 1), 0, w * n, h, kSegment[n - 1]);
    platform::Sleep(300);
    return;
  }
  music_.PlaySoundEffect(SoundJumpCancel);
  CancelJump();
}

// Ends the charge in every case, after a finished jump as well as a refused one: the meter is
// wiped, the timer stopped and the session's charge dropped.
void FormMain::CancelJump() {
  PicMeter->FillBox(0, 0, PicMeter->WidthTwips(), PicMeter->HeightTwips(), Qt::white);
  TimerJump.setEnabled(false);
  session_.cancelJump();
}

void FormMain::ReleaseJump(int KeyCode, int Shift) {
  if (KeyCode != ui::vbKeyX || Shift != 0) {
    music_.PlaySoundEffect(SoundJumpCancel);
    CancelJump();
    return;
  }
  // The DoEvents calls below can deliver another key release while a jump is under way; this keeps
  // it from starting a second one.
  if (session_.JumpReleasing() != 0) {
    CancelJump();
    platform::DoEvents();
    return;
  }
  session_.setJumpReleasing(true);
  // The charge becomes cells and is cut at the border: charge 7 means 5 cells, but a hero in
  // column 8 facing right gets 1.
  const int16_t d = JumpDistance(session_.board(), session_.JumpCharge());
  if (d == 0) {
    music_.PlaySoundEffect(SoundJumpCancel);
    CancelJump();
    return;
  }
  TimerJump.setEnabled(false);
  platform::DoEvents();
  runJump(d);
  platform::DoEvents();
  CancelJump();
  platform::DoEvents();
  // jumpArc switched the keys off. They come back only while the stage still runs, so a landing
  // that ended it leaves them off.
  if (session_.StageRunning() == -1) setKeyPreview(true);
  session_.setJumpReleasing(false);
}

void FormMain::runJump(int16_t Distance) {
  JumpHero(session_.board(), Distance, false, *fx_);
  runReportedOutcome();
}

void FormMain::jumpArc(int signedDistance) {
  const Board& g = session_.board();
  const double h = ImgPirol->HeightTwips(), w = ImgPirol->WidthTwips();
  const double t = ImgPirol->TopTwips(), l = std::floor(ImgPirol->LeftTwips());
  setKeyPreview(false);
  const bool horiz = g.HeroFacing == 1 || g.HeroFacing == 3;
  ImgShadow->moveTwips(l, t);
  const int facing = (g.HeroFacing >= 1 && g.HeroFacing <= 4) ? g.HeroFacing : 4;
  // Ten frames of 200 ms, about two seconds whatever the distance. Only the sprites move here;
  // LandHero changes the hero's cell on the board afterwards.
  for (int a = 0; a <= 180; a += 20) {
    if (a >= 160)
      ImgPirol->setPicture(PicElm[facing + 45]);
    else if (a >= 40)
      ImgPirol->setPicture(PicElm[facing + 41]);
    const double s = std::sin(a / 180.0 * 3.1415);
    const double p = a / 180.0;
    // The sine lifts the hero by up to one cell height for each cell jumped, while p carries him
    // evenly along. The shadow gets only the even part and so stays on the ground.
    const double top = t - std::abs(signedDistance) * h * s + (horiz ? 0 : signedDistance * h * p);
    const double left = l + (horiz ? signedDistance * w * p : 0);
    ImgPirol->moveTwips(left, top);
    ImgShadow->moveTwips(left, t + (horiz ? 0 : signedDistance * h * p));
    platform::Sleep(200);
  }
}

void FormMain::slideOneCell(int delayMs) {
  const Board& g = session_.board();
  const double cw = cellW(), ch = std::floor(cellH());
  const int dx = GetFrontCol(g) - g.HeroCol, dy = GetFrontRow(g) - g.HeroRow;
  for (int i = 0; i < 4; ++i) {
    ImgPirol->moveTwips(ImgPirol->LeftTwips() + cw / 4 * dx, ImgPirol->TopTwips() + ch / 4 * dy);
    ImgShadow->moveTwips(ImgShadow->LeftTwips() + cw / 4 * dx, ImgShadow->TopTwips() + ch / 4 * dy);
    platform::DoEvents();
    platform::Sleep(delayMs);
  }
  // Setting the exact cell at the end removes what the four quarter steps lost to rounding. The
  // board still holds the old cell, so the front cell is the target.
  ImgPirol->moveTwips(cw * GetFrontCol(g), ch * GetFrontRow(g));
  ImgShadow->moveTwips(cw * GetFrontCol(g), ch * GetFrontRow(g));
}

void ScreenEffects::jumpArc(int signedDistance, bool) { f_.jumpArc(signedDistance); }

void ScreenEffects::slide(int delayMs) { f_.slideOneCell(delayMs); }

void ScreenEffects::sunk() {
  f_.ImgPirol->setPicture(f_.PicElm[16]);
  f_.ImgShadow->setVisibleFlag(false);
  platform::Sleep(200);
}

void ScreenEffects::warpPause() {
  platform::Sleep(2000);
  f_.ImgPirol->setPicture(f_.PicElm[17]);
}

bool ScreenEffects::warpAt(int col, int row) {
  const Story& g = f_.story_;
  return IsWarpCell(g.StageNo, g.TestPlay, g.UserMapPlay, col, row);
}
