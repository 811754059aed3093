/*
 * Plays steps of the hero on small boards written as text, then checks the board and the ordered
 * log of effects. ClassifyMove judges the step and its answer is stored in the board's MoveKind,
 * which FinishStep then applies while reporting sounds, hidden objects, repaints and the end of
 * the stage to a recording object. A table covers single steps; the tests after it chain steps on
 * one board to follow what is carried over, such as the next colour and flowers kept under the
 * hero. CountPick and OpenGates, which do the counting and the gates, are also called directly.
 */
#include "play/step_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "play/move_rule.h"
#include "tests/board_fixture.h"
#include "tests/case_name.h"
#include "tests/recording_effects.h"

namespace {

// Judges and applies one step in the hero's facing, as the walk does.
int16_t Step(Board& b, RecordingEffects& fx) {
  // The kind must be on the board before FinishStep runs, because that is where it is read from. A
  // blocked step is returned without being applied.
  b.MoveKind = ClassifyMove(b);
  if (b.MoveKind != MoveBlocked) FinishStep(b, fx);
  return b.MoveKind;
}

// One step and all it should leave behind. In a picture a cell is its ground number with an
// optional object letter, and objects are numbered per letter from 0, so the first stone reads
// back as "S 0". An empty cell reads "NO" and the hero's cell "QW". A nextFlower of 0 means yellow
// is due, 1 means red. In the log, "end 1" is a miss and "end 2" a clear.
struct StepCase {
  const char* name;
  std::vector<std::string> picture;
  int16_t nextFlower;
  int16_t kind;
  const char* log;
  int heroCol;
  std::vector<std::string> cells;  // "col,row|object|ground"
  int yellowTaken, redTaken, pxPlanted;
};

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

// The hero starts on (0, 0) facing right.
const StepCase StepCases[] = {
    {"plain step", {"20@ 20"}, 0, MoveStep, "sound 0; moved 1,0,0", 1, {"0,0|NO|20", "1,0|QW|20"}, 0, 0, 0},
    {"take yellow, red next", {"20@ 20Y 20R"}, 0, MoveTakeYellow, "sound 8; hide Y 0; moved 1,0,0; next 11", 1,
     {"1,0|QW|20", "2,0|R 0|20"}, 1, 0, 0},
    {"last flower taken, PX left", {"20@ 20Y 20P"}, 0, MoveTakeYellow,
     "sound 8; hide Y 0; moved 1,0,0; next 11; next 17", 1, {"1,0|QW|20"}, 1, 0, 0},
    {"last flower clears", {"20@ 20R"}, 1, MoveTakeRed, "sound 9; hide R 0; moved 1,0,0; end 2", 1, {"1,0|QW|20"},
     0, 1, 0},
    {"stone pushed", {"20@ 20S 20"}, 0, MovePushStone, "moved 1,0,0", 1, {"1,0|QW|20", "2,0|S 0|20"}, 0, 0, 0},
    {"PX pushed", {"20@ 20P 53"}, 0, MovePushPx, "moved 1,0,0", 1, {"1,0|QW|20", "2,0|P 0|53"}, 0, 0, 0},
    {"stone sinks", {"20@ 20S 32"}, 0, MoveSinkStone, "moved 1,0,0; hide S 0; sound 2; splash 2,0", 1,
     {"1,0|QW|20", "2,0|NO|32"}, 0, 0, 0},
    {"stone sinks from spikes", {"20@ 29S 33"}, 0, MoveSinkStone,
     "moved 1,0,0; hide S 0; sound 2; splash 2,0; end 1", 1, {"1,0|QW|29", "2,0|S 0|33"}, 0, 0, 0},
    {"stone onto flower", {"20@ 20S 20Y"}, 0, MoveStoneOnFlower, "sound 3; moved 1,0,0; end 1", 1,
     {"1,0|QW|20", "2,0|S 0|20"}, 0, 0, 0},
    {"PX onto flower", {"20@ 20P 20R"}, 0, MovePxOnFlower, "sound 3; moved 1,0,0; end 1", 1,
     {"1,0|QW|20", "2,0|P 0|20"}, 0, 0, 0},
    {"stone fills 13", {"20@ 20S 13E"}, 0, MoveStoneFillsHole13, "sound 4; moved 1,0,0; paint 2,0 23; hide S 0", 1,
     {"2,0|NO|23"}, 0, 0, 0},
    {"stone fills 14", {"20@ 20S 14E"}, 0, MoveStoneFillsHole14, "sound 4; moved 1,0,0; paint 2,0 24; hide S 0", 1,
     {"2,0|NO|24"}, 0, 0, 0},
    {"stone fills 38", {"20@ 20S 38E"}, 0, MoveStoneFillsHole38, "sound 4; moved 1,0,0; paint 2,0 54; hide S 0", 1,
     {"2,0|NO|54"}, 0, 0, 0},
    {"stone fills 39", {"20@ 20S 39E"}, 0, MoveStoneFillsHole39, "sound 4; moved 1,0,0; paint 2,0 55; hide S 0", 1,
     {"2,0|NO|55"}, 0, 0, 0},
    {"stone fills a hole from sunk PX", {"20@ 25S 13E"}, 0, MoveStoneFillsHole13,
     "sound 4; moved 1,0,0; paint 2,0 23; hide S 0; end 1", 1, {"2,0|S 0|23"}, 0, 0, 0},
    {"flower of the other colour", {"20@ 20R"}, 0, MoveOverFlower, "moved 1,0,0", 1, {"0,0|NO|20", "1,0|QW|20"}, 0,
     0, 0},
    {"PX into water", {"20@ 20P 32"}, 0, MovePxIntoWater, "sound 2; end 1", 0,
     {"0,0|QW|20", "1,0|P 0|20", "2,0|NO|32"}, 0, 0, 0},
    {"PX planted, more left", {"20@ 20P 13E 20P 37"}, 0, MovePxFillsHole13,
     "sound 11; moved 1,0,0; paint 2,0 25; hide P 0; next 17", 1, {"2,0|NO|25", "4,0|NO|37"}, 0, 0, 1},
    {"PX planted in 14, flowers left, no gate", {"20@ 20P 14E 20Y"}, 0, MovePxFillsHole14,
     "sound 11; moved 1,0,0; paint 2,0 26; hide P 0; gates(; )gates", 1, {"2,0|NO|26"}, 0, 0, 1},
    // Gates open row by row: (3, 0) before (0, 1).
    {"last PX opens the gates and clears", {"20@ 20P 39E 37", "37"}, 0, MovePxFillsHole39,
     "sound 11; moved 1,0,0; paint 2,0 57; hide P 0; gates(; paint 3,0 27; paint 0,1 27; sound 12; )gates; end 2", 1,
     {"2,0|NO|57", "3,0|NO|27", "0,1|NO|27"}, 0, 0, 1},
    {"PX planted from a hazard", {"20@ 29P 38E 37"}, 0, MovePxFillsHole38,
     "sound 11; moved 1,0,0; paint 2,0 56; hide P 0; end 1", 1, {"2,0|P 0|56", "3,0|NO|37"}, 0, 0, 0},
    {"stone pushed from spikes", {"20@ 29S 20"}, 0, MovePushStoneOnHazard, "sound 3; spin; end 1", 0,
     {"0,0|QW|20", "1,0|S 0|29"}, 0, 0, 0},
    {"PX pushed from spikes", {"20@ 29P 20"}, 0, MovePushPxOnHazard, "sound 3; spin; end 1", 0, {"1,0|P 0|29"}, 0, 0,
     0},
    {"onto spikes", {"20@ 29"}, 0, MoveOntoHazard, "sound 3; spin; end 1", 0, {"0,0|QW|20", "1,0|NO|29"}, 0, 0, 0},
};

class FinishStepTest : public ::testing::TestWithParam<StepCase> {};

// The kind is asserted first: if the step were judged differently, the log and the cells would
// describe another rule.
TEST_P(FinishStepTest, AppliesTheKind) {
  const StepCase& c = GetParam();
  Board b = BoardFromPicture(c.picture, 3, c.nextFlower);
  // The recorder is given the board so that it can keep a dump of it at the moment the stage ends.
  RecordingEffects fx(&b);
  ASSERT_EQ(Step(b, fx), c.kind);
  EXPECT_EQ(fx.log, c.log);
  EXPECT_EQ(b.HeroCol, c.heroCol);
  EXPECT_EQ(b.HeroRow, 0);
  for (const std::string& cell : c.cells) {
    // Column and row are one digit each, so the object starts at index 4. In "2,0|S 0|20" the
    // second bar is at 7, which gives the object "S 0" and the ground "20".
    const int col = cell[0] - '0';
    const int row = cell[2] - '0';
    const size_t bar = cell.find('|', 4);
    EXPECT_EQ(ObjectText(b, col, row), cell.substr(4, bar - 4)) << cell;
    EXPECT_EQ(GroundText(b, col, row), cell.substr(bar + 1)) << cell;
  }
  EXPECT_EQ(b.YellowTaken, c.yellowTaken);
  EXPECT_EQ(b.RedTaken, c.redTaken);
  EXPECT_EQ(b.PxPlanted, c.pxPlanted);
  // Nothing changes after the stage has ended: the screen rebuilds it there.
  if (fx.endStageCalls) {
    // This is why some cells look half done. When a stone sinks after a push from spikes, the log
    // hides S 0, but the cell (2, 0) still holds it, because the miss ends the step before the
    // cell is emptied.
    EXPECT_EQ(BoardDump(b), fx.boardAtEnd);
  }
  EXPECT_LE(fx.endStageCalls, 1);
}

INSTANTIATE_TEST_SUITE_P(Table, FinishStepTest, ::testing::ValuesIn(StepCases), CaseName());

// Calls FinishStep directly, since the Step helper never passes it a blocked kind. It must return
// false and leave both log and board alone.
TEST(FinishStep, BlockedKindDoesNothing) {
  Board b = BoardFromPicture({"20@ 30"}, 3);
  const std::string before = BoardDump(b);
  RecordingEffects fx;
  b.MoveKind = MoveBlocked;
  EXPECT_FALSE(FinishStep(b, fx));
  EXPECT_EQ(fx.log, "");
  EXPECT_EQ(BoardDump(b), before);
}

// The colour due flips after each pick, shown as "next 11" for red and "next 10" for yellow. The
// fourth pick leaves nothing to collect, so the end of the stage is logged in place of a next
// colour.
TEST(FinishStep, FlowersInColourOrderClearTheStage) {
  Board b = BoardFromPicture({"20@ 20Y 20R 20Y 20R"}, 3, 0);
  RecordingEffects fx(&b);
  for (int i = 0; i < 4; ++i) Step(b, fx);
  EXPECT_EQ(fx.log,
            "sound 8; hide Y 0; moved 1,0,0; next 11; "
            "sound 9; hide R 0; moved 2,0,0; next 10; "
            "sound 8; hide Y 1; moved 3,0,0; next 11; "
            "sound 9; hide R 1; moved 4,0,0; end 2");
  EXPECT_EQ(fx.outcome, OutcomeClear);
}

TEST(FinishStep, OutOfOrderFlowersComeBackWhenLeft) {
  // Red flowers while yellow is next: each is kept under the hero and written
  // back as he walks on, slot 0 and slot 1 taking turns.
  Board b = BoardFromPicture({"20@ 20R 20R 20R 20"}, 3, 0);
  // The slots are told apart by their state: 2 while a slot keeps the flower the hero stands on, 0
  // once that flower is back on the board.
  RecordingEffects fx;
  EXPECT_EQ(Step(b, fx), MoveOverFlower);
  EXPECT_EQ(b.OnFlowerByWalk, -1);
  EXPECT_EQ(b.FlowerUnderHero, "R 0");
  EXPECT_EQ(b.FlowerSlotState[0], 2);
  EXPECT_EQ(ObjectText(b, 1, 0), "QW");

  // One step does two things here: R 0 goes back to the cell just left, and R 1 is kept in the
  // other slot. With a single slot the new flower would overwrite the old one before it was
  // written back.
  EXPECT_EQ(Step(b, fx), MoveOverFlower);
  EXPECT_EQ(ObjectText(b, 1, 0), "R 0");
  EXPECT_EQ(ObjectText(b, 2, 0), "QW");
  EXPECT_EQ(b.FlowerSlotState[0], 0);
  EXPECT_EQ(b.FlowerSlotState[1], 2);
  EXPECT_EQ(b.FlowerSlotCode[1], "R 1");

  EXPECT_EQ(Step(b, fx), MoveOverFlower);
  EXPECT_EQ(ObjectText(b, 2, 0), "R 1");
  EXPECT_EQ(b.FlowerSlotState[0], 2);
  EXPECT_EQ(b.FlowerSlotCode[0], "R 2");
  EXPECT_EQ(b.FlowerSlotState[1], 0);

  // Stepping onto bare grass puts the last flower back and keeps no new one, so the walk flag and
  // slot 0 are both cleared. None of the three flowers counts as taken.
  EXPECT_EQ(Step(b, fx), MoveStep);
  EXPECT_EQ(b.OnFlowerByWalk, 0);
  EXPECT_EQ(ObjectText(b, 3, 0), "R 2");
  EXPECT_EQ(ObjectText(b, 4, 0), "QW");
  EXPECT_EQ(b.FlowerSlotState[0], 0);
  EXPECT_EQ(b.RedTaken, 0);
}

TEST(FinishStep, OverAnOutOfOrderFlowerOntoTheNextOneThenBack) {
  Board b = BoardFromPicture({"20@ 20R 20Y"}, 3, 0);
  RecordingEffects fx;
  EXPECT_EQ(Step(b, fx), MoveOverFlower);
  EXPECT_EQ(Step(b, fx), MoveTakeYellow);
  EXPECT_EQ(ObjectText(b, 1, 0), "R 0");
  EXPECT_EQ(b.NextFlower, 1);
  // Turned left, the hero steps back onto R 0. It must have been written back when he left it, or
  // this step would find bare grass and the stage could not be cleared.
  b.HeroFacing = 1;
  EXPECT_EQ(Step(b, fx), MoveTakeRed);
  EXPECT_EQ(fx.outcome, OutcomeClear);
}

// A flower landed on by a jump is kept in the FlowerRestore fields and not in the two slots. The
// test sets them by hand; the next step must write Y 4 back at (1, 0) and clear the pending flag.
TEST(FinishStep, FlowerKeptByAJumpReturnsAfterTheStep) {
  Board b = BoardFromPicture({"20 20@ 20"}, 3, 1);
  b.FlowerRestorePending = -1;
  b.FlowerRestoreCode = "Y 4";
  b.FlowerRestoreCol = 1;
  b.FlowerRestoreRow = 0;
  RecordingEffects fx;
  EXPECT_EQ(Step(b, fx), MoveStep);
  EXPECT_EQ(ObjectText(b, 1, 0), "Y 4");
  EXPECT_EQ(b.FlowerRestorePending, 0);
}

// The second step is onto spikes, so the hero stays on the flower's cell. The flower therefore
// stays in its slot and the cell still shows him.
TEST(FinishStep, MissLeavesTheSlotsAlone) {
  Board b = BoardFromPicture({"20@ 20R 29"}, 3, 0);
  RecordingEffects fx;
  Step(b, fx);
  Step(b, fx);
  EXPECT_EQ(fx.outcome, OutcomeMiss);
  EXPECT_EQ(b.FlowerSlotState[0], 2);
  EXPECT_EQ(ObjectText(b, 1, 0), "QW");
}

// The second argument is what was picked: 0 yellow, 1 red, 2 PX. The second pick logs both "next
// 10" and "next 17", as the colour flips first and the PX block is then the thing left. True comes
// back only when nothing remains, and the log grows across the three calls.
TEST(CountPick, NextBoxAndCounters) {
  Board b = BoardFromPicture({"20@ 20Y 20R 20P"});
  RecordingEffects fx;
  EXPECT_FALSE(CountPick(b, 0, fx));
  EXPECT_EQ(b.NextFlower, 1);
  EXPECT_FALSE(CountPick(b, 1, fx));
  EXPECT_EQ(b.NextFlower, 0);
  EXPECT_EQ(fx.log, "next 11; next 10; next 17");
  EXPECT_TRUE(CountPick(b, 2, fx));
  EXPECT_EQ(fx.log, "next 11; next 10; next 17; gates(; )gates; end 2");
}

// Opening the gates belongs to planting the last PX block, not to clearing the stage. With no PX
// on the board the last flower ends it and the gate keeps its ground 37.
TEST(CountPick, StageWithoutPxKeepsGatesShut) {
  Board b = BoardFromPicture({"20@ 20Y 37"});
  RecordingEffects fx;
  EXPECT_TRUE(CountPick(b, 0, fx));
  EXPECT_EQ(fx.log, "end 2");
  EXPECT_EQ(GroundText(b, 2, 0), "37");
}

// The second call finds no 37 left, as the first repainted both cells to 27. It returns 0 and
// plays no sound, though the opening and closing gate marks are still logged.
TEST(OpenGates, CountsAndChimesOnlyWhenAGateOpened) {
  Board b = BoardFromPicture({"37 20 37"});
  RecordingEffects fx;
  EXPECT_EQ(OpenGates(b, fx), 2);
  EXPECT_EQ(fx.log, "gates(; paint 0,0 27; paint 2,0 27; sound 12; )gates");
  RecordingEffects again;
  EXPECT_EQ(OpenGates(b, again), 0);
  EXPECT_EQ(again.log, "gates(; )gates");
}

}  // namespace
