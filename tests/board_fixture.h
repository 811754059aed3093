#pragma once
// Small stage pictures for the rule tests. A picture is up to ten rows of up to
// ten whitespace-separated cells; a cell is its two-digit ground code and an
// optional object letter:
//   @ hero   Y yellow flower   R red flower   S stone   P PX block   E open hole
// Cells left out are plain grass "20" with nothing on them. Sprite indices are
// given per letter in cell-index order (column by column), as a stage file does,
// and the totals count the objects drawn.
#include <sstream>
#include <string>
#include <vector>

#include "common/board.h"
#include "common/codes.h"

inline Code FixtureSpriteCode(char letter, int index) {
  std::string s(1, letter);
  s += ' ';
  s += std::to_string(index);
  return Code(s);
}

inline Board BoardFromPicture(const std::vector<std::string>& picture, int16_t facing = 4,
                              int16_t nextFlower = 0) {
  Board b;
  char objects[FieldSize][FieldSize] = {};
  for (int c = 0; c < FieldSize; ++c)
    for (int r = 0; r < FieldSize; ++r) {
      b.GroundMap[c][r] = Ground::LightGrass;
      b.ObjectMap[c][r] = Object::None;
    }
  int r = 0;
  for (const std::string& line : picture) {
    std::istringstream in(line);
    std::string cell;
    for (int c = 0; c < FieldSize && in >> cell; ++c) {
      b.GroundMap[c][r] = Code(cell.substr(0, 2));
      objects[c][r] = cell.size() > 2 ? cell[2] : '.';
    }
    ++r;
  }
  int counts[128] = {};
  for (int c = 0; c < FieldSize; ++c)
    for (int rr = 0; rr < FieldSize; ++rr) {
      const char o = objects[c][rr];
      if (o == '@') {
        b.HeroCol = static_cast<int16_t>(c);
        b.HeroRow = static_cast<int16_t>(rr);
        b.ObjectMap[c][rr] = Object::Hero;
      } else if (o == 'E') {
        b.ObjectMap[c][rr] = Object::OpenHole;
      } else if (o == 'Y' || o == 'R' || o == 'S' || o == 'P') {
        b.ObjectMap[c][rr] = FixtureSpriteCode(o, counts[static_cast<int>(o)]++);
      }
    }
  b.YellowTotal = static_cast<int16_t>(counts['Y']);
  b.RedTotal = static_cast<int16_t>(counts['R']);
  b.StoneTotal = static_cast<int16_t>(counts['S']);
  b.PxTotal = static_cast<int16_t>(counts['P']);
  b.HeroFacing = facing;
  b.NextFlower = nextFlower;
  return b;
}

inline std::string ObjectText(const Board& b, int col, int row) { return b.objectAt(col, row).str(); }
inline std::string GroundText(const Board& b, int col, int row) { return b.groundAt(col, row).str(); }
