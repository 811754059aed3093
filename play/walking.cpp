// The play keys: each runs its rule (play/key_rules.h), and the screen shows
// it: the walk of one step in quarter steps, the pictures, and the screen's
// side of the rules' effects.
#include "common/codes.h"
#include "common/music.h"
#include "play/form_main.h"
#include "play/key_rules.h"
#include "play/move_rule.h"
#include "play/screen_effects.h"
#include "platform/clock.h"
#include "ui/keys.h"

namespace {
// Walk pictures by facing (1..4) and walk frame; the middle one is the standing picture.
constexpr int kWalkPictures[5][3] = {{1, 0, 2}, {8, 19, 9}, {4, 3, 5}, {6, 18, 7}, {1, 0, 2}};

// The sprite of a piece on the field by its object letter and sprite index;
// none for another letter or an index beyond its pool.
ui::ImageSprite* pieceSprite(FormMain& f, char letter, int index) {
  auto pick = [index](auto& pool) -> ui::ImageSprite* {
    return index >= 0 && index < static_cast<int>(pool.size()) ? pool[index] : nullptr;
  };
  switch (letter) {
    case 'Y': return pick(f.ImgYFlw);
    case 'R': return pick(f.ImgRFlw);
    case 'S': return pick(f.ImgStone);
    case 'P': return pick(f.ImgPX);
    default: return nullptr;
  }
}
}  // namespace

void FormMain::Form_KeyDown(int KeyCode, int Shift) {
  Board& g = session_.board();
  if (session_.PlayActive() == 0) return;
  WalkFrame = 0;
  QuarterStep = 0;
  if (session_.JumpCharging() == -1) {
    ReleaseJump(KeyCode, Shift);
    return;
  }
  // 戻る from the keyboard: taken, like every play key, only while no step,
  // jump or outcome is under way; while charging, Esc drops the charge first.
  if (KeyCode == ui::vbKeyEscape && ComTestEnd->isVisible()) {
    ComTestEnd_Click();
    return;
  }
  if (Shift == ui::ShiftMaskShift) {
    TurnHero(g, *fx_);
    ImgPirol->setPicture(standingPicture(g.HeroFacing));
    return;
  }
  int16_t facing = 0;
  switch (KeyCode) {
    case ui::vbKeyLeft: case ui::vbKeyNumpad0 + 4: facing = 1; break;
    case ui::vbKeyUp: case ui::vbKeyNumpad0 + 8: facing = 2; break;
    case ui::vbKeyRight: case ui::vbKeyNumpad0 + 6: facing = 3; break;
    case ui::vbKeyDown: case ui::vbKeyNumpad0 + 2: facing = 4; break;
    default: break;
  }
  if (facing) {
    // A refused step shows nothing: the hero keeps his picture.
    if (StepHero(g, facing, *fx_) != MoveBlocked) endWalk();
    return;
  }
  switch (KeyCode) {
    case ui::vbKeyDelete:
      EndStage(OutcomeGiveUp);
      return;
    case ui::vbKeyX:
      if (StartJumpCharge(g, *fx_)) {
        session_.startCharging();
        TimerJump.setEnabled(true);
      }
      return;
    case ui::vbKeyZ:
      DigFront(g, *fx_);
      return;
    default:
      return;
  }
}

// The keys stay off from here until the walked step has been applied (endWalk).
void FormMain::Walk() {
  setKeyPreview(false);
  LetUsWalk();
  while (QuarterStep < 4) {
    platform::DoEvents();
    platform::Sleep(session_.StepDelayMs());
    LetUsWalk();
  }
}

void FormMain::LetUsWalk() {
  Board& g = session_.board();
  ui::ImageSprite* block = nullptr;
  if (!IsFrontOutside(g))
    block = pieceSprite(*this, PushedBlock(g.MoveKind), g.ObjectMap[GetFrontCol(g)][GetFrontRow(g)].lastTwoValue());
  const double w = ImgPirol->WidthTwips(), h = ImgPirol->HeightTwips();
  double dx = 0, dy = 0;
  switch (g.HeroFacing) {
    case 1: dx = -w / 4; break;
    case 2: dy = -h / 4; break;
    case 3: dx = w / 4; break;
    default: dy = h / 4; break;
  }
  if (block) block->moveTwips(block->LeftTwips() + dx, block->TopTwips() + dy);
  ImgPirol->moveTwips(ImgPirol->LeftTwips() + dx, ImgPirol->TopTwips() + dy);
  ImgShadow->moveTwips(ImgShadow->LeftTwips() + dx, ImgShadow->TopTwips() + dy);
  const int facing = (g.HeroFacing >= 1 && g.HeroFacing <= 4) ? g.HeroFacing : 4;
  ImgPirol->setPicture(PicElm[kWalkPictures[facing][WalkFrame]]);
  WalkFrame = (WalkFrame + 1) % 3;
  ++QuarterStep;
}

// After the walked step has been applied: its outcome, if any, then the hero
// stands (facing down once the stage has ended) and the keys come back.
void FormMain::endWalk() {
  runReportedOutcome();
  Board& g = session_.board();
  if (session_.StageRunning() == 0) {
    platform::DoEvents();
    g.HeroFacing = 4;
  }
  ImgPirol->setPicture(standingPicture(g.HeroFacing));
  platform::DoEvents();
  setKeyPreview(true);
}

void FormMain::ShowSplash(int16_t Col, int16_t Row) {
  ImgInWater->moveTwips(Col * cellW(), Row * cellH());
  ImgInWater->setVisibleFlag(true);
  for (int i = 0; i <= 5; ++i) {
    ImgInWater->setPicture(PicInWater[i]);
    platform::DoEvents();
    if (i < 5) platform::Sleep(75);
  }
  ImgInWater->setVisibleFlag(false);
}

// ---------------------------------------------------------------------------

void ScreenEffects::sound(int n) { f_.music_.PlaySoundEffect(static_cast<int16_t>(n)); }

void ScreenEffects::hideSprite(char letter, int index) {
  if (ui::ImageSprite* piece = pieceSprite(f_, letter, index)) piece->setVisibleFlag(false);
}

void ScreenEffects::paintTile(int col, int row, const Code& ground) { f_.PaintTile(col, row, ground); }
void ScreenEffects::showSplash(int col, int row) { f_.ShowSplash(static_cast<int16_t>(col), static_cast<int16_t>(row)); }
void ScreenEffects::spinHero() { f_.SpinHero(); }
void ScreenEffects::endStage(int outcome) { f_.session_.reportOutcome(static_cast<int16_t>(outcome)); }

void ScreenEffects::heroMoved(int col, int row, int actKind) {
  if (f_.TimerAns.Enabled())
    f_.CheckGuideNext(static_cast<int16_t>(col), static_cast<int16_t>(row), static_cast<int16_t>(actKind));
  if (f_.answerMaking())
    f_.AnswerAppend(static_cast<int16_t>(col), static_cast<int16_t>(row), static_cast<int16_t>(actKind));
  platform::DoEvents();
}

void ScreenEffects::walkStep() { f_.Walk(); }
void ScreenEffects::dug(int col, int row) { f_.AnswerDig(static_cast<int16_t>(col), static_cast<int16_t>(row)); }

void ScreenEffects::showNext(int picture) {
  if (picture >= 0 && picture < static_cast<int>(f_.PicElm.size())) f_.PicNext->setPicture(f_.PicElm[picture]);
}

void ScreenEffects::beginGates() { f_.setKeyPreview(false); }
void ScreenEffects::endGates() {
  platform::DoEvents();
  f_.setKeyPreview(true);
}
bool ScreenEffects::playActive() { return f_.session_.PlayActive() != 0; }
void ScreenEffects::doEvents() { platform::DoEvents(); }
