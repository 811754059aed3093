/*
 * Checks what happens when the hero tries to step forward: small boards are drawn as text,
 * BoardFromPicture turns them into a Board, and ClassifyMove must name the kind of move. The
 * outcome hangs on the cell in front and, when a block stands there, on the cell beyond it.
 * Separate tests pin down the parts around that decision: which cell lies in front, which ground
 * is a hazard, and which block a kind of move pushes. The yes-or-no functions here answer -1 for
 * yes and 0 for no, so the expectations compare with those numbers.
 */
#include "play/move_rule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/board_fixture.h"
#include "tests/case_name.h"

namespace {

// One board and the move it must give. For example {"20@ 20S 32"} with facing 3 puts the hero on
// the left, a stone before him and water beyond it, so the kind is MoveSinkStone.
struct MoveCase {
  const char* name;
  // One string a row from the top, cells parted by spaces: a two-character ground code, then a
  // letter for what is on it, with @ for the hero. Empty strings still count as rows, which is how
  // the cases at the bottom border get the hero down there.
  std::vector<std::string> picture;
  // 1 is left, 2 up, 3 right and 4 down.
  int16_t facing;
  // 0 when yellow is next, 1 when red is. The same picture "20@ 20Y" gives MoveTakeYellow with 0
  // and MoveOverFlower with 1.
  int16_t nextFlower;
  int16_t kind;
};

// GoogleTest finds this through the argument's namespace, so it has to stay beside MoveCase;
// without it a failing parameter would be printed as raw bytes.
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

// Hero facing right on the top row unless a case says otherwise.
const MoveCase MoveCases[] = {
    {"wall", {"20@ 30"}, 3, 0, MoveBlocked},
    {"closed gate", {"20@ 37"}, 3, 0, MoveBlocked},
    {"water", {"20@ 32"}, 3, 0, MoveBlocked},
    {"open hole", {"20@ 13E"}, 3, 0, MoveBlocked},
    {"hole ground without EH", {"20@ 13"}, 3, 0, MoveBlocked},
    {"EH on walkable ground", {"20@ 20E"}, 3, 0, MoveBlocked},
    {"plain step", {"20@ 20"}, 3, 0, MoveStep},
    {"open gate", {"20@ 27"}, 3, 0, MoveStep},
    {"jump pad", {"20@ 28"}, 3, 0, MoveStep},
    {"ice", {"20@ 53"}, 3, 0, MoveStep},
    {"spikes", {"20@ 29"}, 3, 0, MoveOntoHazard},
    {"sunk PX 25", {"20@ 25"}, 3, 0, MoveOntoHazard},
    {"sunk PX 57", {"20@ 57"}, 3, 0, MoveOntoHazard},
    {"yellow when yellow next", {"20@ 20Y"}, 3, 0, MoveTakeYellow},
    {"yellow when red next", {"20@ 20Y"}, 3, 1, MoveOverFlower},
    {"red when red next", {"20@ 20R"}, 3, 1, MoveTakeRed},
    {"red when yellow next", {"20@ 20R"}, 3, 0, MoveOverFlower},
    {"yellow on spikes is harmless", {"20@ 29Y"}, 3, 0, MoveTakeYellow},
    {"stone plain push", {"20@ 20S 20"}, 3, 0, MovePushStone},
    {"stone onto spikes beyond", {"20@ 20S 29"}, 3, 0, MovePushStone},
    {"stone onto ice beyond", {"20@ 20S 53"}, 3, 0, MovePushStone},
    {"stone into water", {"20@ 20S 32"}, 3, 0, MoveSinkStone},
    {"stone into deep water from spikes", {"20@ 29S 33"}, 3, 0, MoveSinkStone},
    {"stone into water holding a flower", {"20@ 20S 32Y"}, 3, 0, MoveSinkStone},
    {"stone onto flower", {"20@ 20S 20R"}, 3, 0, MoveStoneOnFlower},
    {"stone onto flower on a wall", {"20@ 20S 30Y"}, 3, 0, MoveBlocked},
    {"stone into hole 13", {"20@ 20S 13E"}, 3, 0, MoveStoneFillsHole13},
    {"stone into hole 14", {"20@ 20S 14E"}, 3, 0, MoveStoneFillsHole14},
    {"stone into hole 38", {"20@ 20S 38E"}, 3, 0, MoveStoneFillsHole38},
    {"stone into hole 39", {"20@ 20S 39E"}, 3, 0, MoveStoneFillsHole39},
    {"stone into EH on grass", {"20@ 20S 20E"}, 3, 0, MoveBlocked},
    {"stone against a wall", {"20@ 20S 34"}, 3, 0, MoveBlocked},
    {"stone against PX block", {"20@ 20S 20P"}, 3, 0, MoveBlocked},
    {"stone against stone", {"20@ 20S 20S"}, 3, 0, MoveBlocked},
    {"stone pushed from spikes", {"20@ 29S 20"}, 3, 0, MovePushStoneOnHazard},
    {"stone on spikes into hole", {"20@ 29S 13E"}, 3, 0, MoveStoneFillsHole13},
    {"PX plain push", {"20@ 20P 20"}, 3, 0, MovePushPx},
    {"PX into water", {"20@ 20P 32"}, 3, 0, MovePxIntoWater},
    {"PX onto flower", {"20@ 20P 20Y"}, 3, 0, MovePxOnFlower},
    {"PX into hole 13", {"20@ 20P 13E"}, 3, 0, MovePxFillsHole13},
    {"PX into hole 14", {"20@ 20P 14E"}, 3, 0, MovePxFillsHole14},
    {"PX into hole 38", {"20@ 20P 38E"}, 3, 0, MovePxFillsHole38},
    {"PX into hole 39", {"20@ 20P 39E"}, 3, 0, MovePxFillsHole39},
    {"PX against stone", {"20@ 20P 20S"}, 3, 0, MoveBlocked},
    {"PX pushed from sunk PX", {"20@ 56P 20"}, 3, 0, MovePushPxOnHazard},
    // Pushing toward the border: the beyond cell is outside and reads as a wall.
    {"stone at the right border", {"20 20 20 20 20 20 20 20 20@ 20S"}, 3, 0, MoveBlocked},
    {"stone pushed onto the right border", {"20 20 20 20 20 20 20 20@ 20S 20"}, 3, 0, MovePushStone},
    {"stone at the left border", {"20S 20@"}, 1, 0, MoveBlocked},
    {"stone pushed left", {"20 20S 20@"}, 1, 0, MovePushStone},
    {"stone at the top border", {"20S", "20@"}, 2, 0, MoveBlocked},
    {"stone pushed up", {"20", "20S", "20@"}, 2, 0, MovePushStone},
    {"stone at the bottom border", {"", "", "", "", "", "", "", "", "20@", "20S"}, 4, 0, MoveBlocked},
    {"PX pushed down into water", {"", "", "", "", "", "", "20@", "20P", "32"}, 4, 0, MovePxIntoWater},
};

class ClassifyMoveTest : public ::testing::TestWithParam<MoveCase> {};

// Runs once for each row of the table, so a wrong row fails alone and the others still report.
TEST_P(ClassifyMoveTest, GivesTheKind) {
  const MoveCase& c = GetParam();
  const Board b = BoardFromPicture(c.picture, c.facing, c.nextFlower);
  EXPECT_EQ(ClassifyMove(b), c.kind) << c.name;
}

// The last argument makes the test names. GoogleTest demands that they be unique within the table,
// so give a new row a name of its own.
INSTANTIATE_TEST_SUITE_P(Table, ClassifyMoveTest, ::testing::ValuesIn(MoveCases), CaseName());

// The hero stands in the tenth row, row 9, facing down, so the front cell would be row 10.
// ClassifyMove must cope with a front cell that is not on the board and answer as for a wall.
TEST(ClassifyMove, FrontOutsideReadsAsWall) {
  Board b = BoardFromPicture({"", "", "", "", "", "", "", "", "", "20@"}, 4);
  EXPECT_EQ(IsFrontOutside(b), -1);
  EXPECT_EQ(ClassifyMove(b), MoveBlocked);
}

// The whole code has to match: digits swapped ("52"), cut short ("2"), led by a space or followed
// by a third character are all no hazard, and neither is an empty code.
TEST(IsHazardGround, ExactTwoCharacterCodes) {
  for (const char* code : {"25", "26", "56", "57", "29"}) EXPECT_EQ(IsHazardGround(Code(code)), -1) << code;
  for (const char* code : {"52", "65", "2", " 25", "", "259", "20", "28"})
    EXPECT_EQ(IsHazardGround(Code(code)), 0) << "'" << code << "'";
}

// The position in the string is the kind's number: S for a stone, P for a PX block and a dot for a
// move that pushes nothing. Kind 9 is thus a stone although kind 8 pushes nothing, so a range
// check in PushedBlock would not do.
TEST(PushedBlock, StoneAndPxKindsByTheirStoredNumbers) {
  // The numbers of the stored kinds: the stone's are not one run, nor the PX block's.
  const std::string expected = "....SSSS.SPPPPPSP.PPSS";
  // Stops the test before the loop, which would otherwise index past the string once a kind is
  // added; a new kind needs its letter here.
  ASSERT_EQ(static_cast<int>(expected.size()), MoveKindCount);
  for (int16_t kind = 0; kind < MoveKindCount; ++kind) {
    const char block = PushedBlock(kind);
    // PushedBlock answers '\0' for no block, shown as a dot to match the string.
    EXPECT_EQ(block ? block : '.', expected[kind]) << "kind " << kind;
  }
  // The numbers just below and just above the valid kinds push nothing either.
  EXPECT_EQ(PushedBlock(-1), '\0');
  EXPECT_EQ(PushedBlock(MoveKindCount), '\0');
}

// The hero's place and facing, then the cell expected in front and whether it is outside (-1) or
// on the board (0).
struct FrontCase {
  int16_t col, row, facing;
  int16_t frontCol, frontRow, outside;
};

// Columns and rows run from 0 to 9. A front cell off the board is given as it falls, not clamped:
// from column 0 facing left it is column -1, and from row 9 facing down it is row 10. A hero in a
// corner who faces along the edge still has a cell in front.
TEST(FrontCell, AlongEachFacingAndAtTheEdges) {
  const FrontCase cases[] = {
      {4, 4, 1, 3, 4, 0},  {4, 4, 2, 4, 3, 0},   {4, 4, 3, 5, 4, 0},  {4, 4, 4, 4, 5, 0},
      {0, 5, 1, -1, 5, -1}, {5, 0, 2, 5, -1, -1}, {9, 5, 3, 10, 5, -1}, {5, 9, 4, 5, 10, -1},
      {9, 9, 1, 8, 9, 0},  {0, 0, 4, 0, 1, 0},
      // Any other facing reads as down for the row and keeps the column.
      {3, 3, 0, 3, 4, 0},  {3, 9, 7, 3, 10, -1},
  };
  for (const FrontCase& c : cases) {
    // A fresh board for each case, with just the hero set: the front cell follows from his place
    // and facing, whatever the ground.
    Board b;
    b.HeroCol = c.col;
    b.HeroRow = c.row;
    b.HeroFacing = c.facing;
    EXPECT_EQ(GetFrontCol(b), c.frontCol) << c.col << "," << c.row << " facing " << c.facing;
    EXPECT_EQ(GetFrontRow(b), c.frontRow) << c.col << "," << c.row << " facing " << c.facing;
    EXPECT_EQ(IsFrontOutside(b), c.outside) << c.col << "," << c.row << " facing " << c.facing;
  }
}

}  // namespace
