#pragma once
// The play field as the board rules see it: the two grids, the hero and the
// goal counters. The play session holds one, so the play screen, the stage
// solver and the tests all run the same rule functions on the same data.
#include <cstdint>

#include "common/code.h"

constexpr int FieldSize = 10;

struct Board {
  // Indexed [column][row], 0..9 each.
  Code GroundMap[FieldSize][FieldSize];
  Code ObjectMap[FieldSize][FieldSize];

  int16_t MoveKind = 0;
  int16_t HeroFacing = 0;  // 1 left, 2 up, 3 right, 4 down
  int16_t HeroCol = 0;
  int16_t HeroRow = 0;

  int16_t NextFlower = 0;  // 0 yellow, 1 red
  int16_t StoneTotal = 0;
  int16_t RedTaken = 0;
  int16_t YellowTaken = 0;
  int16_t YellowTotal = 0;
  int16_t RedTotal = 0;
  int16_t PxTotal = 0;
  int16_t PxPlanted = 0;

  // Flowers the hero stands on out of colour order.
  Code FlowerSlotCode[3];
  int16_t FlowerSlotState[3] = {0, 0, 0};
  Code FlowerRestoreCode;
  Code FlowerUnderHero;
  int16_t FlowerRestoreCol = 0;
  int16_t FlowerRestoreRow = 0;
  int16_t FlowerRestorePending = 0;
  int16_t OnFlowerByWalk = 0;

  static constexpr bool inside(int col, int row) {
    return col >= 0 && col < FieldSize && row >= 0 && row < FieldSize;
  }
  // Outside the field the rules see a wall ("30") with nothing on it.
  Code groundAt(int col, int row) const { return inside(col, row) ? GroundMap[col][row] : Code("30"); }
  Code objectAt(int col, int row) const { return inside(col, row) ? ObjectMap[col][row] : Code("NO"); }
};
