#include "play/landing_rules.h"

#include <cstdlib>

#include "common/codes.h"
#include "common/ground_checks.h"
#include "play/move_rule.h"
#include "play/step_rules.h"

namespace {

void setObject(Board& b, int col, int row, const Code& code) {
  if (Board::inside(col, row)) b.ObjectMap[col][row] = code;
}

// During an ice slide the hero slides into the sunk-PX hazards, water, holes
// and spikes: they count as plain grass when he looks ahead.
bool IsSlideInto(const Code& ground) {
  return IsHazardGround(ground) || IsWaterGround(ground) || IsHoleGround(ground);
}

// One cell further along the facing: -1 facing left or up, +1 right or down.
int16_t oneCell(const Board& b) { return (b.HeroFacing == 1 || b.HeroFacing == 2) ? -1 : 1; }

// The slip off a stone or a slide on ice: one cell on, then land there.
bool slideOn(Board& b, int delayMs, bool isHoriz, bool isVert, LandingEffects& fx) {
  if (fx.playActive()) fx.slide(delayMs);
  fx.doEvents();
  const bool ended = LandHero(b, oneCell(b), isHoriz, isVert, fx);
  if (!ended) fx.doEvents();
  return ended;
}

bool failLanding(Board& b, const Code& g, LandingEffects& fx) {
  if (IsWaterGround(g) || IsHoleGround(g)) {
    fx.sound(IsWaterGround(g) ? SoundSplash : SoundThud);
    fx.sunk();
    if (fx.warpAt(b.HeroCol, b.HeroRow)) {
      fx.sound(SoundWarp);
      fx.doEvents();
      fx.warpPause();
      fx.endStage(OutcomeWarp);
      return true;
    }
  } else {
    fx.sound(SoundMistake);
    fx.spinHero();
  }
  fx.doEvents();
  fx.endStage(OutcomeMiss);
  return true;
}

// A flower under a landing hero: taken when its colour is next, else kept in
// view under him and put back when he leaves. Returns true when the stage ended.
bool landOnFlower(Board& b, const Code& o, int16_t colour, LandingEffects& fx) {
  if (b.NextFlower != colour) {
    b.FlowerRestorePending = -1;
    b.FlowerRestoreCode = o;
    b.FlowerRestoreCol = b.HeroCol;
    b.FlowerRestoreRow = b.HeroRow;
    return false;
  }
  fx.sound(colour == 0 ? SoundYellow : SoundRed);
  fx.hideSprite(colour == 0 ? 'Y' : 'R', o.lastTwoValue());
  return CountPick(b, colour, fx);
}

}  // namespace

bool NullEffects::warpAt(int col, int row) { return IsWarpCell(StageNo, TestPlay, UserMapPlay, col, row); }

int16_t ChargeCells(int16_t charge) {
  static constexpr char Table[] = "01122345";
  if (charge < 0 || charge > 7) return 0;
  return static_cast<int16_t>(Table[charge] - '0');
}

int16_t ClampJump(const Board& b, int16_t cells) {
  const int tc = b.HeroCol + cells * (GetFrontCol(b) - b.HeroCol);
  const int tr = b.HeroRow + cells * (GetFrontRow(b) - b.HeroRow);
  int d = cells;
  if (tc > 9) d = std::abs(b.HeroCol - 9);
  if (tc < 0) d = std::abs(b.HeroCol);
  if (tr > 9) d = std::abs(b.HeroRow - 9);
  if (tr < 0) d = std::abs(b.HeroRow);
  return static_cast<int16_t>(d);
}

int16_t JumpDistance(const Board& b, int16_t charge) { return ClampJump(b, ChargeCells(charge)); }

bool IsWarpCell(int16_t stageNo, bool testPlay, int16_t userMapPlay, int col, int row) {
  return stageNo == 16 && !testPlay && userMapPlay == 0 && col == 7 && row == 0;
}

bool JumpHero(Board& b, int16_t cells, bool bounce, LandingEffects& fx) {
  if (!fx.playActive()) return false;
  const bool horiz = b.HeroFacing == 1 || b.HeroFacing == 3;
  const int16_t distance = static_cast<int16_t>(cells * (horiz ? b.HeroFacing - 2 : b.HeroFacing - 3));
  const int span = std::abs(distance);
  fx.sound(bounce ? SoundBounce : (span < 5 ? SoundJump : SoundBigJump));
  fx.jumpArc(distance, bounce);
  fx.doEvents();
  const bool ended = LandHero(b, distance, horiz, !horiz, fx);
  if (!ended) fx.doEvents();
  return ended;
}

bool LandHero(Board& b, int16_t signedDistance, bool isHoriz, bool isVert, LandingEffects& fx) {
  if (!fx.playActive()) return false;
  // Jumping off a flower reached by walking puts it back and frees the slots.
  if (b.OnFlowerByWalk == -1) {
    b.OnFlowerByWalk = 0;
    setObject(b, b.HeroCol, b.HeroRow, b.FlowerUnderHero);
    for (int i = 0; i < 3; ++i) {
      b.FlowerSlotCode[i] = Code();
      b.FlowerSlotState[i] = 0;
    }
  }
  if (b.objectAt(b.HeroCol, b.HeroRow) == Object::Hero) setObject(b, b.HeroCol, b.HeroRow, Object::None);
  if (isHoriz) b.HeroCol = static_cast<int16_t>(b.HeroCol + signedDistance);
  if (isVert) b.HeroRow = static_cast<int16_t>(b.HeroRow + signedDistance);
  fx.heroMoved(b.HeroCol, b.HeroRow, ActLanding);

  const Code g = b.groundAt(b.HeroCol, b.HeroRow);
  const Code o = b.objectAt(b.HeroCol, b.HeroRow);
  const int fc = GetFrontCol(b);
  const int fr = GetFrontRow(b);
  const bool frontOutside = IsFrontOutside(b) != 0;
  const char fo = frontOutside ? 'N' : b.objectAt(fc, fr).first();
  const Code fg = b.groundAt(fc, fr);  // "30" outside

  fx.sound(SoundStep);
  if (b.FlowerRestorePending == -1) {
    setObject(b, b.FlowerRestoreCol, b.FlowerRestoreRow, b.FlowerRestoreCode);
    b.FlowerRestorePending = 0;
  }
  if (!g.walkable()) return failLanding(b, g, fx);

  b.FlowerRestorePending = 0;
  switch (o.first()) {
    case 'P':
      fx.sound(SoundMistake);
      fx.doEvents();
      fx.endStage(OutcomeMiss);
      return true;
    case 'Y':
      if (landOnFlower(b, o, 0, fx)) return true;
      break;
    case 'R':
      if (landOnFlower(b, o, 1, fx)) return true;
      break;
    case 'S':
      // The hero slips off the stone, which keeps its cell; with the field's
      // edge right behind it there is nowhere to slip to.
      if (frontOutside) {
        fx.sound(SoundMistake);
        fx.spinHero();
        fx.doEvents();
        fx.endStage(OutcomeMiss);
        return true;
      }
      fx.sound(SoundSlip);
      return slideOn(b, 50, isHoriz, isVert, fx);
    default:
      break;
  }
  setObject(b, b.HeroCol, b.HeroRow, Object::Hero);

  if (IsHazardGround(g)) return failLanding(b, g, fx);
  if (g == Ground::Ice) {
    fx.doEvents();
    const Code ahead = IsSlideInto(fg) ? Ground::LightGrass : fg;
    if (!ahead.walkable() || fo == 'S' || fo == 'P') return false;
    if (o == Object::None) fx.sound(SoundSlide);
    return slideOn(b, 30, isHoriz, isVert, fx);
  }
  const int span = std::abs(signedDistance);
  if (g == Ground::JumpPad && span >= 3) {
    const int16_t bounce = ClampJump(b, span == 5 ? 2 : 1);
    if (bounce == 0) {
      fx.sound(SoundJumpCancel);
      return false;
    }
    const bool ended = JumpHero(b, bounce, true, fx);
    if (!ended) fx.doEvents();
    return ended;
  }
  return false;
}
