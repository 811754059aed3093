/*
 * Copies the ground into a grid one cell larger on each side, then compares each field cell with
 * its four neighbours. A water-land border is recorded once, from the water cell; a sand cell
 * beside water gives a second entry of its own.
 */
#include "common/shore_edges.h"

#include "common/codes.h"
#include "common/ground_checks.h"

bool InSandEdgeGroup(const Code& g) { return g == "21" || g == "36" || g == "62" || g == "55" || g == "57"; }

std::vector<ShoreEdge> ShoreEdges(const Board& b) {
  // Working grid with a ring of water round the field.
  Code w[FieldSize + 2][FieldSize + 2];
  for (int c = 0; c < FieldSize + 2; ++c)
    for (int r = 0; r < FieldSize + 2; ++r) w[c][r] = Ground::Water;
  for (int c = 0; c < FieldSize; ++c)
    for (int r = 0; r < FieldSize; ++r) w[c + 1][r + 1] = b.GroundMap[c][r];

  std::vector<ShoreEdge> out;
  for (int r = 0; r < FieldSize; ++r) {
    for (int c = 0; c < FieldSize; ++c) {
      const Code& self = w[c + 1][r + 1];
      // Index 0 is a filler, so that d is also the stored dir. Field cell (c, r) sits at w[c +
      // 1][r + 1], hence w[c][r + 1] is its left neighbour.
      const Code side[5] = {Code(), w[c][r + 1], w[c + 1][r], w[c + 2][r + 1], w[c + 1][r + 2]};
      if (IsWaterGround(self)) {
        for (int d = 1; d <= 4; ++d)
          if (!IsWaterGround(side[d])) out.push_back({c, r, d, 0});
      } else if (InSandEdgeGroup(self)) {
        for (int d = 1; d <= 4; ++d)
          if (!InSandEdgeGroup(side[d])) out.push_back({c, r, d, 1});
      }
    }
  }
  return out;
}
