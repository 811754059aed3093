/*
 * Judges what a step would do by reading the Board alone, which it never changes. ClassifyMove
 * works out the front cell, then the cell beyond it, and hands a stone or PX block to
 * classifyPush. Both blocks go through the same tests there and differ only in the table of kinds
 * passed in. PushedBlock maps a kind back to the block's letter.
 */
#include "play/move_rule.h"

int16_t GetFrontCol(const Board& b) {
  if (b.HeroFacing == 1) return static_cast<int16_t>(b.HeroCol - 1);
  if (b.HeroFacing == 3) return static_cast<int16_t>(b.HeroCol + 1);
  return b.HeroCol;
}

int16_t GetFrontRow(const Board& b) {
  if (b.HeroFacing == 2) return static_cast<int16_t>(b.HeroRow - 1);
  if (b.HeroFacing == 1 || b.HeroFacing == 3) return b.HeroRow;
  // Any facing other than 1, 2 or 3 counts as down.
  return static_cast<int16_t>(b.HeroRow + 1);
}

int16_t IsFrontOutside(const Board& b) {
  return Board::inside(GetFrontCol(b), GetFrontRow(b)) ? 0 : -1;
}

int16_t IsHazardGround(const Code& ground) {
  return (ground == Ground::SunkPxLightGrass || ground == Ground::SunkPxDarkGrass ||
          ground == Ground::SunkPxSnow || ground == Ground::SunkPxSand || ground == Ground::Spikes)
             ? -1
             : 0;
}

namespace {

// The kinds a pushed block can give, stone or PX block.
struct PushKinds {
  int16_t water, flower, hole13, hole14, hole38, hole39, hazard, plain;
};
// The values are matched to the fields by position and share one type, so a swapped pair would
// still compile.
constexpr PushKinds StonePush{MoveSinkStone,        MoveStoneOnFlower,    MoveStoneFillsHole13,
                              MoveStoneFillsHole14, MoveStoneFillsHole38, MoveStoneFillsHole39,
                              MovePushStoneOnHazard, MovePushStone};
constexpr PushKinds PxPush{MovePxIntoWater,   MovePxOnFlower,    MovePxFillsHole13,
                           MovePxFillsHole14, MovePxFillsHole38, MovePxFillsHole39,
                           MovePushPxOnHazard, MovePushPx};

int16_t classifyPush(const PushKinds& k, const Code& fg, const Code& bg, const Code& bo) {
  // Water swallows the block before anything else counts, even a flower on it.
  if (IsWaterGround(bg)) return k.water;
  const char beyond = bo.first();
  // An open hole passes even on unwalkable ground, so that the hole cases below can judge it.
  if (!bg.walkable() && beyond != 'E') return MoveBlocked;
  if (beyond == 'Y' || beyond == 'R') return k.flower;
  if (beyond == 'E') {
    if (bg == Ground::HoleLightGrass) return k.hole13;
    if (bg == Ground::HoleDarkGrass) return k.hole14;
    if (bg == Ground::HoleSnow) return k.hole38;
    if (bg == Ground::HoleSand) return k.hole39;
    return MoveBlocked;
  }
  if (beyond == 'S' || beyond == 'P') return MoveBlocked;
  // This tests the ground under the block, where the hero will stand, not the ground the block
  // moves onto.
  if (IsHazardGround(fg)) return k.hazard;
  return k.plain;
}

}  // namespace

int16_t ClassifyMove(const Board& b) {
  const int fc = GetFrontCol(b);
  const int fr = GetFrontRow(b);
  // Mirrors the hero's cell across the front cell: hero column 4 and front column 5 give 2 * 5 - 4
  // = 6, while the axis he does not move along keeps its value.
  const int bc = 2 * fc - b.HeroCol;
  const int br = 2 * fr - b.HeroRow;
  const Code fo = b.objectAt(fc, fr);
  const Code fg = b.groundAt(fc, fr);
  if (!fg.walkable()) return MoveBlocked;
  switch (fo.first()) {
    case 'N':
      return IsHazardGround(fg) ? MoveOntoHazard : MoveStep;
    case 'Y':
      return b.NextFlower == 0 ? MoveTakeYellow : MoveOverFlower;
    case 'R':
      return b.NextFlower == 1 ? MoveTakeRed : MoveOverFlower;
    case 'S':
      return classifyPush(StonePush, fg, b.groundAt(bc, br), b.objectAt(bc, br));
    case 'P':
      return classifyPush(PxPush, fg, b.groundAt(bc, br), b.objectAt(bc, br));
    default:
      return MoveBlocked;
  }
}

char PushedBlock(int16_t kind) {
  switch (kind) {
    case MovePushStone:
    case MoveSinkStone:
    case MoveStoneOnFlower:
    case MoveStoneFillsHole13:
    case MoveStoneFillsHole14:
    case MovePushStoneOnHazard:
    case MoveStoneFillsHole38:
    case MoveStoneFillsHole39:
      return 'S';
    case MovePushPx:
    case MovePxIntoWater:
    case MovePxOnFlower:
    case MovePxFillsHole13:
    case MovePxFillsHole14:
    case MovePushPxOnHazard:
    case MovePxFillsHole38:
    case MovePxFillsHole39:
      return 'P';
    // A new push kind needs a case above, or it reads as pushing nothing.
    default:
      return '\0';
  }
}
