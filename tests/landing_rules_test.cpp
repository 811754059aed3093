/*
 * Checks a jump from its charge to the cell where the hero comes to rest: how far it reaches, what
 * the landing cell does to him, and which flowers are taken, kept or put back. Boards are drawn as
 * text pictures, one word per cell, with @ on the hero. JumpHero works on such a board and reports
 * sounds, moves and the end of play to an effects object, whose log and outcome are then compared
 * along with the board. Single jumps sit in one table; rules that need several moves, a stage
 * number or a stopped play have tests of their own.
 */
#include "play/landing_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "play/move_rule.h"
#include "play/step_rules.h"
#include "tests/board_fixture.h"
#include "tests/case_name.h"
#include "tests/recording_effects.h"

namespace {

// The reach does not grow evenly: charges 1 and 2 both give 1 cell, 7 gives 5, and 8 falls back to
// 0, as a negative charge does. From column 0 facing right even 5 cells fit, so JumpDistance must
// equal ChargeCells here.
TEST(JumpDistance, ChargeTable) {
  const int16_t cells[] = {0, 1, 1, 2, 2, 3, 4, 5, 0};
  Board b = BoardFromPicture({"28@"}, 3);
  for (int16_t charge = 0; charge <= 8; ++charge) {
    EXPECT_EQ(ChargeCells(charge), cells[charge]) << "charge " << charge;
    EXPECT_EQ(JumpDistance(b, charge), cells[charge]) << "charge " << charge;
  }
  EXPECT_EQ(ChargeCells(-1), 0);
}

// charge is the charge step, not a number of cells: 7 asks for 5 cells.
struct ClampCase {
  int16_t col, row, facing, charge, distance;
};

// Facing is 1 left, 2 up, 3 right, 4 down; columns and rows run from 0 to 9. From row 7 facing
// down, charge 6 asks for 4 cells, but only 2 remain to row 9. Column 4 facing right with charge 7
// fits exactly, 4 + 5 = 9, and is not cut.
TEST(JumpDistance, EndsOnTheEdgeCell) {
  const ClampCase cases[] = {
      {2, 5, 1, 7, 2},  // column 2 facing left lands on column 0
      {9, 5, 3, 7, 0},  {9, 5, 3, 1, 0},  // on the edge facing out: no jump
      {5, 1, 2, 7, 1},  {5, 7, 4, 6, 2},  {5, 0, 2, 3, 0},
      {4, 4, 3, 7, 5},  {8, 4, 1, 7, 5},  {9, 4, 1, 7, 5},
  };
  for (const ClampCase& c : cases) {
    Board b;
    b.HeroCol = c.col;
    b.HeroRow = c.row;
    b.HeroFacing = c.facing;
    EXPECT_EQ(JumpDistance(b, c.charge), c.distance)
        << c.col << "," << c.row << " facing " << c.facing << " charge " << c.charge;
  }
}

// nextFlower is 0 when yellow is next and 1 when red is. outcome is -1 while play goes on, 1 for a
// miss, 2 for a clear. cells is a distance, not a charge, and each case keeps it inside the field.
struct LandingCase {
  const char* name;
  std::vector<std::string> picture;
  int16_t facing;
  int16_t nextFlower;
  int16_t cells;
  const char* log;
  int heroCol, heroRow;
  int outcome;
  std::vector<std::string> objects;  // "col,row|object"
};

// GoogleTest finds this by the namespace of LandingCase; without it a failing case would be
// printed as raw bytes.
void PrintTo(const LandingCase& c, std::ostream* os) { *os << c.name; }

// Log of a two-cell jump from column 0 to column 2. As a macro it joins with the string literal
// written after it.
#define JUMP2 "sound 13; arc 2; moved 2,0,2; sound 0"

// An arc is negative to the left and upwards. One landing can lead to another: in "ice slides into
// water" the hero lands on column 2, slides to 3 and sinks there. Ice carries him on only if the
// next cell can be entered; before a wall, a closed gate, a stone, a PX block or the edge he
// stays. A pad throws him 1 cell further after a jump of 3 and 2 after a jump of 5, cut at column
// 9, but not at all after a jump of 2.
const LandingCase LandingCases[] = {
    {"grass", {"28@ 20 20"}, 3, 0, 2, JUMP2, 2, 0, -1, {"0,0|NO", "2,0|QW"}},
    {"five cells", {"28@"}, 3, 0, 5, "sound 16; arc 5; moved 5,0,2; sound 0", 5, 0, -1, {"5,0|QW"}},
    {"left along the row", {"20 20 20 28@"}, 1, 0, 3, "sound 13; arc -3; moved 0,0,2; sound 0", 0, 0, -1, {}},
    {"down the column", {"28@", "20", "20"}, 4, 0, 2, "sound 13; arc 2; moved 0,2,2; sound 0", 0, 2, -1, {}},
    {"yellow taken", {"28@ 20 20Y 20R"}, 3, 0, 2, JUMP2 "; sound 8; hide Y 0; next 11", 2, 0, -1, {"2,0|QW"}},
    {"yellow kept while red is next", {"28@ 20 20Y 20R"}, 3, 1, 2, JUMP2, 2, 0, -1, {"2,0|QW"}},
    // The landing stops at the CLEAR: the spikes under the flower raise no MISS.
    {"last flower on spikes clears", {"28@ 20 29R"}, 3, 1, 2, JUMP2 "; sound 9; hide R 0; end 2", 2, 0, 2, {}},
    {"PX block", {"28@ 20 20P"}, 3, 0, 2, JUMP2 "; sound 3; end 1", 2, 0, 1, {"2,0|P 0"}},
    {"slip off a stone", {"28@ 20 20S 20"}, 3, 0, 2, JUMP2 "; sound 17; slide 50; moved 3,0,2; sound 0", 3, 0, -1,
     {"2,0|S 0", "3,0|QW"}},
    {"slip off a stone into water", {"28@ 20 20S 32"}, 3, 0, 2,
     JUMP2 "; sound 17; slide 50; moved 3,0,2; sound 0; sound 2; sunk; end 1", 3, 0, 1, {"2,0|S 0"}},
    {"stone at the field's edge", {"20 20 20 20 20 28@ 20 20 20 20S"}, 3, 0, 4,
     "sound 13; arc 4; moved 9,0,2; sound 0; sound 3; spin; end 1", 9, 0, 1, {"9,0|S 0"}},
    {"stone at the top edge", {"20S", "20", "28@"}, 2, 0, 2,
     "sound 13; arc -2; moved 0,0,2; sound 0; sound 3; spin; end 1", 0, 0, 1, {}},
    {"ice slide stops on grass", {"28@ 20 53 53 20 30"}, 3, 0, 2,
     JUMP2 "; sound 19; slide 30; moved 3,0,2; sound 0; sound 19; slide 30; moved 4,0,2; sound 0", 4, 0, -1,
     {"2,0|NO", "3,0|NO", "4,0|QW"}},
    {"ice before a wall", {"28@ 20 53 30"}, 3, 0, 2, JUMP2, 2, 0, -1, {"2,0|QW"}},
    {"ice before a closed gate", {"28@ 20 53 37"}, 3, 0, 2, JUMP2, 2, 0, -1, {"2,0|QW"}},
    {"ice before a stone", {"28@ 20 53 20S"}, 3, 0, 2, JUMP2, 2, 0, -1, {"2,0|QW"}},
    {"ice before a PX block", {"28@ 20 53 20P"}, 3, 0, 2, JUMP2, 2, 0, -1, {"2,0|QW"}},
    {"ice at the field's edge", {"20 20 20 20 20 20 20 28@ 20 53"}, 3, 0, 2,
     "sound 13; arc 2; moved 9,0,2; sound 0", 9, 0, -1, {"9,0|QW"}},
    {"ice slides into water", {"28@ 20 53 32"}, 3, 0, 2,
     JUMP2 "; sound 19; slide 30; moved 3,0,2; sound 0; sound 2; sunk; end 1", 3, 0, 1, {}},
    {"ice slides into a hole", {"28@ 20 53 14E"}, 3, 0, 2,
     JUMP2 "; sound 19; slide 30; moved 3,0,2; sound 0; sound 4; sunk; end 1", 3, 0, 1, {}},
    {"ice slides onto spikes", {"28@ 20 53 29"}, 3, 0, 2,
     JUMP2 "; sound 19; slide 30; moved 3,0,2; sound 0; sound 3; spin; end 1", 3, 0, 1, {"3,0|QW"}},
    {"ice slides onto a flower", {"28@ 20 53 20R 20Y"}, 3, 1, 2,
     JUMP2 "; sound 19; slide 30; moved 3,0,2; sound 0; sound 9; hide R 0; next 10", 3, 0, -1, {"3,0|QW"}},
    // A flower on the ice is taken, and the slide that follows is silent.
    {"flower on ice", {"28@ 20 53Y 20 20R"}, 3, 0, 2,
     JUMP2 "; sound 8; hide Y 0; next 11; slide 30; moved 3,0,2; sound 0", 3, 0, -1, {"2,0|NO", "3,0|QW"}},
    {"bounce one cell", {"28@ 20 20 28 20"}, 3, 0, 3,
     "sound 13; arc 3; moved 3,0,2; sound 0; sound 18; bounce 1; moved 4,0,2; sound 0", 4, 0, -1,
     {"3,0|NO", "4,0|QW"}},
    {"bounce two cells", {"28@ 20 20 20 20 28 20 20"}, 3, 0, 5,
     "sound 16; arc 5; moved 5,0,2; sound 0; sound 18; bounce 2; moved 7,0,2; sound 0", 7, 0, -1, {}},
    {"bounce clamped at the edge", {"20 20 20 28@ 20 20 20 20 28 20"}, 3, 0, 5,
     "sound 16; arc 5; moved 8,0,2; sound 0; sound 18; bounce 1; moved 9,0,2; sound 0", 9, 0, -1, {}},
    {"bounce with no room", {"20 20 20 20 28@ 20 20 20 20 28"}, 3, 0, 5,
     "sound 16; arc 5; moved 9,0,2; sound 0; sound 15", 9, 0, -1, {"9,0|QW"}},
    {"short jump onto a pad", {"28@ 20 28 20"}, 3, 0, 2, JUMP2, 2, 0, -1, {}},
    {"a bounce does not bounce", {"28@ 20 20 28 28 20"}, 3, 0, 3,
     "sound 13; arc 3; moved 3,0,2; sound 0; sound 18; bounce 1; moved 4,0,2; sound 0", 4, 0, -1, {}},
    {"bounce into water", {"28@ 20 20 28 32"}, 3, 0, 3,
     "sound 13; arc 3; moved 3,0,2; sound 0; sound 18; bounce 1; moved 4,0,2; sound 0; sound 2; sunk; end 1", 4, 0,
     1, {}},
    {"water", {"28@ 20 33"}, 3, 0, 2, JUMP2 "; sound 2; sunk; end 1", 2, 0, 1, {}},
    {"hole", {"28@ 20 38E"}, 3, 0, 2, JUMP2 "; sound 4; sunk; end 1", 2, 0, 1, {"2,0|EH"}},
    {"wall", {"28@ 20 64"}, 3, 0, 2, JUMP2 "; sound 3; spin; end 1", 2, 0, 1, {}},
    {"closed gate", {"28@ 20 37"}, 3, 0, 2, JUMP2 "; sound 3; spin; end 1", 2, 0, 1, {}},
    {"sunk PX hazard", {"28@ 20 56"}, 3, 0, 2, JUMP2 "; sound 3; spin; end 1", 2, 0, 1, {"2,0|QW"}},
};

class LandHeroTest : public ::testing::TestWithParam<LandingCase> {};

TEST_P(LandHeroTest, Lands) {
  const LandingCase& c = GetParam();
  Board b = BoardFromPicture(c.picture, c.facing, c.nextFlower);
  RecordingEffects fx(&b);
  const bool ended = JumpHero(b, c.cells, false, fx);
  EXPECT_EQ(fx.log, c.log);
  EXPECT_EQ(b.HeroCol, c.heroCol);
  EXPECT_EQ(b.HeroRow, c.heroRow);
  EXPECT_EQ(fx.outcome, c.outcome);
  EXPECT_EQ(ended, c.outcome >= 0);
  EXPECT_LE(fx.endStageCalls, 1);
  // Once the end is reported nothing more may change on the board, so it must still equal the
  // state noted at that moment.
  if (fx.endStageCalls) {
    EXPECT_EQ(BoardDump(b), fx.boardAtEnd);
  }
  // Column and row are single digits at places 0 and 2, and the object starts at place 4: "2,0|S
  // 0" expects "S 0" at column 2, row 0.
  for (const std::string& cell : c.objects)
    EXPECT_EQ(ObjectText(b, cell[0] - '0', cell[2] - '0'), cell.substr(4)) << cell;
}

INSTANTIATE_TEST_SUITE_P(Table, LandHeroTest, ::testing::ValuesIn(LandingCases), CaseName());

// Red is next, so the yellow flower at column 2 is not taken: QW covers it while its text waits in
// FlowerRestoreCode. The step to column 3 writes it back.
TEST(LandHero, KeptFlowerComesBackAfterTheNextStep) {
  Board b = BoardFromPicture({"28@ 20 20Y 20 20R"}, 3, 1);
  RecordingEffects fx;
  JumpHero(b, 2, false, fx);
  EXPECT_EQ(b.FlowerRestorePending, -1);
  EXPECT_EQ(b.FlowerRestoreCode, "Y 0");
  EXPECT_EQ(ObjectText(b, 2, 0), "QW");
  b.MoveKind = ClassifyMove(b);
  FinishStep(b, fx);
  EXPECT_EQ(ObjectText(b, 2, 0), "Y 0");
  EXPECT_EQ(ObjectText(b, 3, 0), "QW");
  EXPECT_EQ(b.FlowerRestorePending, 0);
  EXPECT_EQ(b.YellowTaken, 0);
}

// A two-cell jump gets no bounce from the pad at column 2, so the hero rests there on the flower.
// The jump from 2 to 4 must put it back with no step walked in between.
TEST(LandHero, KeptFlowerOnAPadComesBackAtTheNextLanding) {
  Board b = BoardFromPicture({"28@ 20 28Y 20 20 20R"}, 3, 1);
  RecordingEffects fx;
  JumpHero(b, 2, false, fx);
  JumpHero(b, 2, false, fx);
  EXPECT_EQ(ObjectText(b, 2, 0), "Y 0");
  EXPECT_EQ(ObjectText(b, 4, 0), "QW");
  EXPECT_EQ(b.FlowerRestorePending, 0);
}

// A flower reached on foot is remembered in OnFlowerByWalk and flower slot 0. Yellow is next, so
// the red one at column 1 is not taken; the jump to column 3 must write it back and empty the
// slot.
TEST(LandHero, JumpingOffAWalkedOntoFlowerPutsItBack) {
  Board b = BoardFromPicture({"20@ 28R 20 20 20Y"}, 3, 0);
  RecordingEffects fx;
  b.MoveKind = ClassifyMove(b);
  ASSERT_EQ(b.MoveKind, MoveOverFlower);
  FinishStep(b, fx);
  ASSERT_EQ(b.OnFlowerByWalk, -1);
  JumpHero(b, 2, false, fx);
  EXPECT_EQ(ObjectText(b, 1, 0), "R 0");
  EXPECT_EQ(ObjectText(b, 3, 0), "QW");
  EXPECT_EQ(b.OnFlowerByWalk, 0);
  EXPECT_EQ(b.FlowerSlotState[0], 0);
  EXPECT_EQ(b.FlowerSlotCode[0], "");
}

// The hero jumps from row 2 up to column 7, row 0. Water or a hole there is a warp only on stage
// 16 with neither test play nor user play; each of the last three cases breaks one of these
// conditions and ends in a miss.
TEST(LandHero, WarpOnlyInStoryStage16) {
  struct WarpCase {
    int16_t stage;
    bool testPlay;
    int16_t userPlay;
    const char* picture0;
    int outcome;
  };
  const WarpCase cases[] = {
      {16, false, 0, "20 20 20 20 20 20 20 32", OutcomeWarp},
      {16, false, 0, "20 20 20 20 20 20 20 13E", OutcomeWarp},
      {16, true, 0, "20 20 20 20 20 20 20 32", OutcomeMiss},
      {16, false, -1, "20 20 20 20 20 20 20 32", OutcomeMiss},
      {15, false, 0, "20 20 20 20 20 20 20 32", OutcomeMiss},
  };
  for (const WarpCase& c : cases) {
    Board b = BoardFromPicture({c.picture0, "", "20 20 20 20 20 20 20 28@"}, 2);
    RecordingEffects fx;
    fx.StageNo = c.stage;
    fx.TestPlay = c.testPlay;
    fx.UserMapPlay = c.userPlay;
    JumpHero(b, 2, false, fx);
    EXPECT_EQ(fx.outcome, c.outcome) << c.stage << " " << c.testPlay << " " << c.userPlay << " " << c.picture0;
    if (c.outcome == OutcomeWarp) {
      EXPECT_NE(fx.log.find("sunk; sound 23; warp; end 3"), std::string::npos) << fx.log;
    }
  }
  // Water elsewhere on stage 16 is an ordinary fall.
  Board b = BoardFromPicture({"20 20 20 20 20 20 32", "", "20 20 20 20 20 20 28@"}, 2);
  RecordingEffects fx;
  fx.StageNo = 16;
  JumpHero(b, 2, false, fx);
  EXPECT_EQ(fx.outcome, OutcomeMiss);
}

// With an outcome already set, both calls must leave the board and the log alone. Their false
// means that this call ended nothing, not that play goes on.
TEST(LandHero, NothingMovesOnceThePlayHasStopped) {
  Board b = BoardFromPicture({"28@ 20 20"}, 3);
  RecordingEffects fx;
  fx.outcome = OutcomeGiveUp;
  const std::string before = BoardDump(b);
  EXPECT_FALSE(JumpHero(b, 2, false, fx));
  EXPECT_FALSE(LandHero(b, 2, true, false, fx));
  EXPECT_EQ(fx.log, "");
  EXPECT_EQ(BoardDump(b), before);
}

TEST(NullEffects, KeepsOutcomeAndSounds) {
  Board b = BoardFromPicture({"28@ 20 32"}, 3);
  NullEffects fx;
  EXPECT_TRUE(JumpHero(b, 2, false, fx));
  EXPECT_EQ(fx.outcome, OutcomeMiss);
  // Stops on a wrong count, since the three entries are read next. They match sounds 13, 0 and 2
  // of the logs above.
  ASSERT_EQ(fx.soundCount, 3);
  EXPECT_EQ(fx.sounds[0], SoundJump);
  EXPECT_EQ(fx.sounds[1], SoundStep);
  EXPECT_EQ(fx.sounds[2], SoundSplash);
  EXPECT_FALSE(fx.playActive());
}

}  // namespace
