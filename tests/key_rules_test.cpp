/*
 * Checks the rules behind the turn, dig, arrow and jump keys without a screen, calling each on a
 * small board built from text. Each rule gets a RecordingEffects, whose log joins its calls with
 * "; " in the order made, so one string comparison covers which effects ran and in what order.
 * Board changes are checked apart from that, mostly by comparing a BoardDump taken before the call
 * with one taken after. Facings run 1 left, 2 up, 3 right, 4 down, and the log gives cells as
 * column,row.
 */
#include "play/key_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/codes.h"
#include "play/move_rule.h"
#include "tests/board_fixture.h"
#include "tests/case_name.h"
#include "tests/recording_effects.h"

namespace {

// A field of grass with the hero on (col, row) facing `facing` and `front` (a
// fixture cell: ground code and object letter) on the cell in front of him.
Board HeroFacing(int col, int row, int16_t facing, const std::string& front) {
  Board b = BoardFromPicture({}, facing);
  b.HeroCol = static_cast<int16_t>(col);
  b.HeroRow = static_cast<int16_t>(row);
  b.ObjectMap[col][row] = Object::Hero;
  // At the border there is no cell in front to write to, so `front` is ignored; going on would
  // index outside the maps.
  if (IsFrontOutside(b)) return b;
  const int fc = GetFrontCol(b), fr = GetFrontRow(b);
  b.GroundMap[fc][fr] = Code(front.substr(0, 2));
  // A bare ground code such as "20" gives '.', which matches no letter below, so the cell's object
  // stays as BoardFromPicture left it.
  const char letter = front.size() > 2 ? front[2] : '.';
  if (letter == 'E') b.ObjectMap[fc][fr] = Object::OpenHole;
  if (letter == 'Y' || letter == 'R' || letter == 'S' || letter == 'P') b.ObjectMap[fc][fr] = FixtureSpriteCode(letter, 0);
  return b;
}

TEST(TurnHero, AQuarterTurnClockwiseFromEachFacing) {
  // Indexed by the old facing; entry 0 is only padding, since facings start at 1.
  const int16_t turned[5] = {0, 2, 3, 4, 1};
  for (int16_t facing = 1; facing <= 4; ++facing) {
    Board b = HeroFacing(4, 4, facing, "20");
    const std::string before = BoardDump(b);
    RecordingEffects fx;
    TurnHero(b, fx);
    EXPECT_EQ(b.HeroFacing, turned[facing]) << "from " << facing;
    EXPECT_EQ(fx.log, "sound 7");
    // The facing has changed by now, so this can hold only because the dump leaves the facing out.
    EXPECT_EQ(BoardDump(b), before) << "a turn moves nothing";
  }
}

TEST(DigFront, OnlyEmptyLightOrDarkGrassBecomesAnOpenHole) {
  for (const char* ground : Ground::AllCodes) {
    SCOPED_TRACE(ground);
    Board b = HeroFacing(4, 4, 3, ground);
    const std::string before = BoardDump(b);
    RecordingEffects fx;
    const bool dug = DigFront(b, fx);
    const std::string g(ground);
    // Each grass has its own hole: 20 becomes 13 and 22 becomes 14. From (4,4) facing right, the
    // hole is at 5,4.
    if (g == "20" || g == "22") {
      const std::string hole = g == "20" ? "13" : "14";
      EXPECT_TRUE(dug);
      EXPECT_EQ(fx.log, "sound 5; paint 5,4 " + hole + "; dug 5,4");
      EXPECT_EQ(GroundText(b, 5, 4), hole);
      EXPECT_EQ(ObjectText(b, 5, 4), "EH");
      EXPECT_TRUE(IsDiggableGround(Code(ground)));
    } else {
      EXPECT_FALSE(dug);
      EXPECT_EQ(fx.log, "sound 6");
      EXPECT_EQ(BoardDump(b), before);
      EXPECT_FALSE(IsDiggableGround(Code(ground)));
    }
    EXPECT_EQ(b.HeroCol, 4);
    EXPECT_EQ(b.HeroFacing, 3);
  }
}

TEST(DigFront, AnythingOnTheGrassIsInTheWay) {
  // The ground in all of these could be dug, so the refusal comes from the object alone. "20E" is
  // an open hole object laid over ground still coded 20.
  for (const char* front : {"20Y", "20R", "20S", "20P", "20E", "22Y", "22S"}) {
    SCOPED_TRACE(front);
    Board b = HeroFacing(4, 4, 1, front);
    const std::string before = BoardDump(b);
    RecordingEffects fx;
    EXPECT_FALSE(DigFront(b, fx));
    EXPECT_EQ(fx.log, "sound 6");
    EXPECT_EQ(BoardDump(b), before);
  }
}

TEST(DigFront, FacingOutOfTheFieldIsRefused) {
  struct Edge {
    int col, row;
    int16_t facing;
  };
  // One cell on each side of the 10 by 10 field, then two corners, each facing outwards.
  for (const Edge& e : {Edge{0, 5, 1}, Edge{5, 0, 2}, Edge{9, 5, 3}, Edge{5, 9, 4}, Edge{0, 0, 2}, Edge{9, 9, 3}}) {
    SCOPED_TRACE(std::to_string(e.col) + "," + std::to_string(e.row) + " facing " + std::to_string(e.facing));
    Board b = HeroFacing(e.col, e.row, e.facing, "20");
    const std::string before = BoardDump(b);
    RecordingEffects fx;
    EXPECT_FALSE(DigFront(b, fx));
    EXPECT_EQ(fx.log, "sound 6");
    EXPECT_EQ(BoardDump(b), before);
  }
}

struct ArrowCase {
  const char* name;
  std::vector<std::string> picture;  // the hero faces down at first
  int16_t facing;                    // the arrow's
  int16_t kind;                      // walked, or MoveBlocked
  const char* log;
  int heroCol;
};

void PrintTo(const ArrowCase& c, std::ostream* os) { *os << c.name; }

// The order within a log matters: a push sounds before "walk", a plain step after it. In the
// sinking case the hero goes from column 2 to 3 and the stone from 3 into the water at 4, hence
// "moved 3,0,0" and then "splash 4,0". The push from spikes ends without a "moved", so the hero
// stays in column 0.
const ArrowCase ArrowCases[] = {
    {"plain step", {"20@ 20"}, 3, MoveStep, "walk; sound 0; moved 1,0,0", 1},
    {"a stone pushed sounds as the walk begins", {"20@ 20S 20"}, 3, MovePushStone, "sound 1; walk; moved 1,0,0", 1},
    {"a PX block pushed sounds as the walk begins", {"20@ 20P 20"}, 3, MovePushPx, "sound 10; walk; moved 1,0,0", 1},
    {"a push from spikes has no push sound", {"20@ 29S 20"}, 3, MovePushStoneOnHazard,
     "walk; sound 3; spin; end 1", 0},
    {"a stone sinks", {"20 20 20@ 20S 32"}, 3, MoveSinkStone,
     "walk; moved 3,0,0; hide S 0; sound 2; splash 4,0", 3},
    {"left", {"20 20@"}, 1, MoveStep, "walk; sound 0; moved 0,0,0", 0},
    {"blocked by a wall", {"20@ 30"}, 3, MoveBlocked, "", 0},
    {"blocked by a stone against a stone", {"20@ 20S 20S"}, 3, MoveBlocked, "", 0},
    {"the border he faces", {"20@"}, 1, MoveBlocked, "", 0},
    {"the top border", {"20@"}, 2, MoveBlocked, "", 0},
};

class StepHeroTest : public ::testing::TestWithParam<ArrowCase> {};

TEST_P(StepHeroTest, FacesTheArrowThenWalksAndAppliesTheStepOrRefusesIt) {
  const ArrowCase& c = GetParam();
  // The hero starts facing down and no row uses arrow 4, so the facing check below sees a real
  // turn in every case.
  Board b = BoardFromPicture(c.picture, 4);
  const std::string before = BoardDump(b);
  b.MoveKind = MoveTakeRed;  // what the last step left
  RecordingEffects fx;
  EXPECT_EQ(StepHero(b, c.facing, fx), c.kind);
  EXPECT_EQ(b.HeroFacing, c.facing) << "a refused step still turns the hero";
  EXPECT_EQ(fx.log, c.log);
  EXPECT_EQ(b.HeroCol, c.heroCol);
  // A refused step returns MoveBlocked, but the board's own MoveKind depends on who refused, so it
  // is left to the next test.
  if (c.kind != MoveBlocked) {
    EXPECT_EQ(b.MoveKind, c.kind);
  } else {
    EXPECT_EQ(BoardDump(b), before) << "a refused step changes nothing else";
  }
}

INSTANTIATE_TEST_SUITE_P(Table, StepHeroTest, ::testing::ValuesIn(ArrowCases), CaseName());

TEST(StepHero, TheMoveRuleRefusesWithKindBlockedAndTheBorderLeavesTheLastKind) {
  Board b = BoardFromPicture({"20@ 30"}, 4);
  b.MoveKind = MoveTakeRed;
  RecordingEffects fx;
  StepHero(b, 3, fx);
  EXPECT_EQ(b.MoveKind, MoveBlocked);
  // Set again because the wall has just overwritten it. Up from row 0 is the border, where the old
  // kind must survive.
  b.MoveKind = MoveTakeRed;
  StepHero(b, 2, fx);
  EXPECT_EQ(b.MoveKind, MoveTakeRed) << "the move rule is not asked at the border";
}

TEST(StartJumpCharge, OnlyOnAJumpPad) {
  for (const char* ground : Ground::AllCodes) {
    SCOPED_TRACE(ground);
    // The ground under test lies beneath the hero himself, not in front of him.
    Board b = BoardFromPicture({std::string(ground) + "@ 20"}, 3);
    const std::string before = BoardDump(b);
    RecordingEffects fx;
    const bool pad = std::string(ground) == "28";
    EXPECT_EQ(StartJumpCharge(b, fx), pad);
    EXPECT_EQ(fx.log, pad ? "sound 14" : "sound 15");
    EXPECT_EQ(BoardDump(b), before);
  }
}

}  // namespace
