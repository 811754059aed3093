#include "play/step_rules.h"

#include "common/codes.h"
#include "play/move_rule.h"

namespace {

void setObject(Board& b, int col, int row, const Code& code) {
  if (Board::inside(col, row)) b.ObjectMap[col][row] = code;
}

void setGround(Board& b, int col, int row, const Code& code) {
  if (Board::inside(col, row)) b.GroundMap[col][row] = code;
}

struct StepCells {
  int hc, hr;  // the hero's cell before the step
  int fc, fr;  // the cell he steps onto
  int bc, br;  // the cell a pushed block goes to
};

// The hero's cell moves to the front cell; a pushed block's code goes one cell on.
void moveHero(Board& b, StepEffects& fx, const StepCells& s, bool push) {
  // A flower walked onto out of colour order comes back when the hero leaves it.
  switch (b.FlowerSlotState[0]) {
    case 2:
      setObject(b, s.hc, s.hr, b.FlowerSlotCode[0]);
      b.FlowerSlotState[0] = 0;
      break;
    case 1:
      b.FlowerSlotState[0] = 2;
      setObject(b, s.hc, s.hr, Object::None);
      break;
    default:
      setObject(b, s.hc, s.hr, Object::None);
      break;
  }
  if (b.FlowerSlotState[1] == 2) {
    setObject(b, s.hc, s.hr, b.FlowerSlotCode[1]);
    b.FlowerSlotState[1] = 0;
  } else if (b.FlowerSlotState[1] == 1) {
    b.FlowerSlotState[1] = 2;
  }
  b.HeroCol = static_cast<int16_t>(s.fc);
  b.HeroRow = static_cast<int16_t>(s.fr);
  fx.heroMoved(s.fc, s.fr, ActWalk);
  if (push) setObject(b, s.bc, s.br, b.objectAt(s.fc, s.fr));
  setObject(b, s.fc, s.fr, Object::Hero);
  if (b.FlowerRestorePending == -1) {
    setObject(b, b.FlowerRestoreCol, b.FlowerRestoreRow, b.FlowerRestoreCode);
    b.FlowerRestorePending = 0;
  }
}

// A block that sank or filled a hole under a hero who stepped onto a deadly
// ground: MISS, and the block's code stays. Otherwise the block leaves the grid.
bool hazardEnd(Board& b, StepEffects& fx, const StepCells& s, const Code& g) {
  if (IsHazardGround(g)) {
    fx.endStage(OutcomeMiss);
    return true;
  }
  setObject(b, s.bc, s.br, Object::None);
  return false;
}

// A pushed block fills the open hole beyond: new ground, its tile, the sprite gone.
void fillHole(Board& b, StepEffects& fx, const StepCells& s, const Code& filled, char letter) {
  setGround(b, s.bc, s.br, filled);
  fx.paintTile(s.bc, s.br, filled);
  fx.hideSprite(letter, b.objectAt(s.bc, s.br).lastTwoValue());
}

// The ground a hole becomes under a stone or a PX block.
Code filledGround(int16_t kind) {
  switch (kind) {
    case MoveStoneFillsHole13: return Ground::SunkStoneLightGrass;
    case MoveStoneFillsHole14: return Ground::SunkStoneDarkGrass;
    case MoveStoneFillsHole38: return Ground::SunkStoneSnow;
    case MoveStoneFillsHole39: return Ground::SunkStoneSand;
    case MovePxFillsHole13: return Ground::SunkPxLightGrass;
    case MovePxFillsHole14: return Ground::SunkPxDarkGrass;
    case MovePxFillsHole38: return Ground::SunkPxSnow;
    default: return Ground::SunkPxSand;
  }
}

}  // namespace

bool FinishStep(Board& b, StepEffects& fx) {
  b.OnFlowerByWalk = 0;
  StepCells s;
  s.hc = b.HeroCol;
  s.hr = b.HeroRow;
  s.fc = GetFrontCol(b);
  s.fr = GetFrontRow(b);
  s.bc = 2 * s.fc - s.hc;
  s.br = 2 * s.fr - s.hr;
  const Code g = b.groundAt(s.fc, s.fr);

  switch (b.MoveKind) {
    case MoveStep:
      fx.sound(SoundStep);
      moveHero(b, fx, s, false);
      return false;
    case MoveTakeYellow:
    case MoveTakeRed: {
      const bool yellow = b.MoveKind == MoveTakeYellow;
      fx.sound(yellow ? SoundYellow : SoundRed);
      fx.hideSprite(yellow ? 'Y' : 'R', b.objectAt(s.fc, s.fr).lastTwoValue());
      moveHero(b, fx, s, false);
      return CountPick(b, yellow ? 0 : 1, fx);
    }
    case MovePushStone:
    case MovePushPx:
      // StepHero has played the push sound as the walk began.
      moveHero(b, fx, s, true);
      return false;
    case MoveSinkStone:
      moveHero(b, fx, s, true);
      fx.hideSprite('S', b.objectAt(s.bc, s.br).lastTwoValue());
      fx.sound(SoundSplash);
      fx.showSplash(s.bc, s.br);
      return hazardEnd(b, fx, s, g);
    case MoveStoneOnFlower:
    case MovePxOnFlower:
      fx.sound(SoundMistake);
      moveHero(b, fx, s, true);
      fx.endStage(OutcomeMiss);
      return true;
    case MoveStoneFillsHole13:
    case MoveStoneFillsHole14:
    case MoveStoneFillsHole38:
    case MoveStoneFillsHole39:
      fx.sound(SoundThud);
      moveHero(b, fx, s, true);
      fillHole(b, fx, s, filledGround(b.MoveKind), 'S');
      return hazardEnd(b, fx, s, g);
    case MoveOverFlower: {
      b.OnFlowerByWalk = -1;
      b.FlowerUnderHero = b.objectAt(s.fc, s.fr);
      const int slot = b.FlowerSlotState[0] == 0 ? 0 : 1;
      b.FlowerSlotCode[slot] = b.FlowerUnderHero;
      b.FlowerSlotState[slot] = 1;
      moveHero(b, fx, s, false);
      return false;
    }
    case MovePxIntoWater:
      fx.sound(SoundSplash);
      fx.endStage(OutcomeMiss);
      return true;
    case MovePxFillsHole13:
    case MovePxFillsHole14:
    case MovePxFillsHole38:
    case MovePxFillsHole39:
      fx.sound(SoundPlantPx);
      moveHero(b, fx, s, true);
      fillHole(b, fx, s, filledGround(b.MoveKind), 'P');
      if (hazardEnd(b, fx, s, g)) return true;
      return CountPick(b, 2, fx);
    case MovePushStoneOnHazard:
    case MovePushPxOnHazard:
    case MoveOntoHazard:
      fx.sound(SoundMistake);
      fx.spinHero();
      fx.endStage(OutcomeMiss);
      return true;
    default:
      return false;
  }
}

bool CountPick(Board& b, int16_t pickKind, StepEffects& fx) {
  if (pickKind == 0) {
    ++b.YellowTaken;
    b.NextFlower = 1;
  } else if (pickKind == 1) {
    ++b.RedTaken;
    b.NextFlower = 0;
  } else {
    ++b.PxPlanted;
    if (b.PxPlanted == b.PxTotal) OpenGates(b, fx);
  }
  const bool flowersDone = b.YellowTaken == b.YellowTotal && b.RedTaken == b.RedTotal;
  if (flowersDone && b.PxPlanted == b.PxTotal) {
    fx.endStage(OutcomeClear);
    return true;
  }
  if (pickKind == 0 || pickKind == 1) fx.showNext(NextPictureRed - pickKind);
  if (flowersDone) fx.showNext(NextPictureEmpty);
  return false;
}

int OpenGates(Board& b, StepEffects& fx) {
  fx.beginGates();
  int opened = 0;
  for (int r = 0; r < FieldSize; ++r) {
    for (int c = 0; c < FieldSize; ++c) {
      if (b.GroundMap[c][r] != Ground::GateClosed) continue;
      b.GroundMap[c][r] = Ground::GateOpen;
      fx.paintTile(c, r, Ground::GateOpen);
      ++opened;
    }
  }
  if (opened > 0) fx.sound(SoundChime);
  fx.endGates();
  return opened;
}
