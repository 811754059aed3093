#pragma once
// Which edge bands a freshly built field gets: water meets land, sandy ground
// meets anything else. The field counts as surrounded by water.
#include <vector>

#include "common/board.h"

struct ShoreEdge {
  int col, row;
  int dir;    // 1 left, 2 top, 3 right, 4 bottom
  int group;  // 0 water, 1 sand
};

bool InSandEdgeGroup(const Code& g);
// In painting order: row by row, column by column, sides 1..4.
std::vector<ShoreEdge> ShoreEdges(const Board& b);
