// The play keys, the walk of one step in quarter steps, and the screen's side
// of the step application.
#include "common/codes.h"
#include "common/music.h"
#include "play/form_main.h"
#include "play/move_rule.h"
#include "play/screen_effects.h"
#include "play/step_rules.h"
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

bool onBorderFacing(const Board& g) {
  return (g.HeroFacing == 1 && g.HeroCol == 0) || (g.HeroFacing == 2 && g.HeroRow == 0) ||
         (g.HeroFacing == 3 && g.HeroCol == 9) || (g.HeroFacing == 4 && g.HeroRow == 9);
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
  if (Shift == ui::ShiftMaskShift) {
    g.HeroFacing = static_cast<int16_t>(g.HeroFacing + 1);
    if (g.HeroFacing == 5) g.HeroFacing = 1;
    music_.PlaySoundEffect(SoundTurn);
    ImgPirol->setPicture(standingPicture(g.HeroFacing));
    return;
  }
  int facing = 0;
  switch (KeyCode) {
    case ui::vbKeyLeft: case ui::vbKeyNumpad0 + 4: facing = 1; break;
    case ui::vbKeyUp: case ui::vbKeyNumpad0 + 8: facing = 2; break;
    case ui::vbKeyRight: case ui::vbKeyNumpad0 + 6: facing = 3; break;
    case ui::vbKeyDown: case ui::vbKeyNumpad0 + 2: facing = 4; break;
    default: break;
  }
  if (facing) {
    g.HeroFacing = static_cast<int16_t>(facing);
    if (onBorderFacing(g)) return;
    const int16_t kind = ClassifyMove(g);
    // The plain pushes sound as the walk begins.
    if (kind == MovePushStone) music_.PlaySoundEffect(SoundPushStone);
    if (kind == MovePushPx) music_.PlaySoundEffect(SoundPushPx);
    g.MoveKind = kind;
    if (kind == MoveBlocked) return;
    Walk();
    return;
  }
  switch (KeyCode) {
    case ui::vbKeyDelete:
      EndStage(OutcomeGiveUp);
      return;
    case ui::vbKeyX:
      if (g.GroundMap[g.HeroCol][g.HeroRow] == "28") {
        session_.startCharging();
        music_.PlaySoundEffect(SoundCharge);
        TimerJump.setEnabled(true);
      } else {
        music_.PlaySoundEffect(SoundJumpCancel);
      }
      return;
    case ui::vbKeyZ: {
      if (IsFrontOutside(g)) {
        music_.PlaySoundEffect(SoundRefuse);
        return;
      }
      const int fc = GetFrontCol(g), fr = GetFrontRow(g);
      const Code ground = g.GroundMap[fc][fr];
      if (g.ObjectMap[fc][fr] == "NO" && (ground == "20" || ground == "22")) {
        g.ObjectMap[fc][fr] = "EH";
        music_.PlaySoundEffect(SoundDig);
        const int hole = 13 + (ground.value() - 20) / 2;
        PicMain->PaintPicture(PicElm[hole], fc * ImgPirol->WidthTwips(), fr * ImgPirol->HeightTwips());
        g.GroundMap[fc][fr] = Code(QString::number(hole).toStdString());
        AnswerDig();
      } else {
        music_.PlaySoundEffect(SoundRefuse);
      }
      return;
    }
    default:
      return;
  }
}

void FormMain::Walk() {
  setKeyPreview(false);
  while (QuarterStep < 4) {
    LetUsWalk();
    platform::DoEvents();
    platform::Sleep(QuarterStep < 4 ? session_.StepDelayMs() : 0);
  }
  setKeyPreview(true);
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
  if (QuarterStep <= 3) return;
  FinishStep();
  if (session_.StageRunning() == 0) {
    platform::DoEvents();
    g.HeroFacing = 4;
  }
  ImgPirol->setPicture(standingPicture(g.HeroFacing));
}

void FormMain::FinishStep() {
  ::FinishStep(session_.board(), *fx_);
  runReportedOutcome();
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
  if (f_.TimerAns.Enabled()) f_.CheckGuideNext(static_cast<int16_t>(actKind));
  if (f_.answerMaking())
    f_.AnswerAppend(static_cast<int16_t>(col), static_cast<int16_t>(row), static_cast<int16_t>(actKind));
  platform::DoEvents();
}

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
