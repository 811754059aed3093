#include "play/stage_solver.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/codes.h"
#include "tests/board_fixture.h"
#include "tests/case_name.h"

namespace {

// A small stage drawn as the stage sources are: each row is ten ground
// characters, a blank and ten object characters (or the ground alone). Rows
// left out are mountains.
//   ground: # mountain  . light grass  : sand  ~ water  J pad  ^ spikes  - ice  o hole (open)
//   objects: @ hero  Y R flowers  S stone  P PX block  . nothing
Board Stage(const std::vector<std::string>& rows, int16_t nextFlower = 0) {
  static const std::map<char, std::string> Ground = {{'#', "30"}, {'.', "20"}, {':', "21"}, {'~', "32"},
                                                     {'J', "28"}, {'^', "29"}, {'-', "53"}, {'o', "13"}};
  std::vector<std::string> picture;
  for (int r = 0; r < FieldSize; ++r) {
    std::string row = r < static_cast<int>(rows.size()) ? rows[r] : std::string(10, '#');
    if (row.size() < 21) row = row.substr(0, 10) + " ..........";  // a row of ground alone has no objects
    std::string line;
    for (int c = 0; c < FieldSize; ++c) {
      line += Ground.at(row[c]);
      const char o = row[FieldSize + 1 + c];
      if (row[c] == 'o') line += 'E';
      else if (o != '.') line += o;
      line += ' ';
    }
    picture.push_back(line);
  }
  return BoardFromPicture(picture, 4, nextFlower);
}

std::string Text(const std::vector<KeyAction>& actions) {
  std::string s;
  for (const KeyAction& a : actions) s += (s.empty() ? "" : " ") + ActionText(a);
  return s;
}

struct SolveCase {
  const char* name;
  std::vector<std::string> rows;
  int16_t nextFlower;
  const char* solution;  // the one shortest solution
};

void PrintTo(const SolveCase& c, std::ostream* os) { *os << c.name; }

// The hero faces down at the start (a fixture's default facing).
const SolveCase SolveCases[] = {
    {"walk over the flower that is not next, then back for it",
     {"##########", "#...###### .@RY......"}, 0, "RIGHT RIGHT LEFT"},
    {"red first when the stage says so",
     {"##########", "#...###### .@RY......"}, 1, "RIGHT RIGHT"},
    {"a stone pushed into a corner to clear the way is no dead end",
     {"##########", "#...###### .@S.......", "##.####### ..........", "##.####### ..Y......."}, 0,
     "RIGHT DOWN DOWN"},
    {"a stone fills the hole and makes a path",
     {"##########", "#::o:##### .@S.Y....."}, 0, "RIGHT RIGHT RIGHT"},
    {"jump: charge 5 carries three cells over the water",
     {"#J######## .@........", "#~######## ..........", "#~######## ..........",
      "#:######## .Y........"},
     0, "JUMP 5"},
    {"dig: the only grass must become the PX block's hole",
     {"##########", "#::::##### .@........", "#.:::##### ...P......"}, 0,
     "DIG RIGHT RIGHT RIGHT DOWN LEFT LEFT"},
    {"a landing on a stone slips one cell beyond the longest jump",
     {"#J######## .@........", "#~######## ..........", "#~######## ..........", "#~######## ..........",
      "#~######## ..........", "#^######## .S........", "#:######## .Y........"},
     0, "JUMP 7"},
};

class SolveTest : public ::testing::TestWithParam<SolveCase> {};

TEST_P(SolveTest, FindsTheShortestSolutionAndItClears) {
  const SolveCase& c = GetParam();
  const Board start = Stage(c.rows, c.nextFlower);
  const SolveResult r = SolveStage(start);
  ASSERT_TRUE(r.solved);
  EXPECT_FALSE(r.limitHit);
  EXPECT_GT(r.states, 0u);
  EXPECT_EQ(Text(r.actions), c.solution);
  Board b = start;
  NullEffects fx;
  size_t used = 0;
  EXPECT_EQ(ReplayActions(b, r.actions, fx, &used), OutcomeClear);
  EXPECT_EQ(used, r.actions.size());
}

INSTANTIATE_TEST_SUITE_P(Fixtures, SolveTest, ::testing::ValuesIn(SolveCases), CaseName());

TEST(SolveStage, SaysSoWhenNoSolutionExists) {
  // The flower lies across water and there is no pad.
  const SolveResult r = SolveStage(Stage({"##########", "#..~.##### .@..Y....."}));
  EXPECT_FALSE(r.solved);
  EXPECT_FALSE(r.limitHit);
  EXPECT_TRUE(r.actions.empty());
  EXPECT_LE(r.states, 4u);  // the start and the one cell beside it
}

TEST(SolveStage, AStageWhosePxBlockCanNeverReachAHoleHasNoSolution) {
  // Two PX blocks, one hole and no grass to dig: one block is always left over.
  const SolveResult r = SolveStage(Stage({"##########", "#:::::o### .@.P.P....", "#:::::#### .........."}));
  EXPECT_FALSE(r.solved);
  EXPECT_FALSE(r.limitHit);
}

TEST(SolveStage, GivesUpAtTheStateLimitWithoutClaimingThereIsNoSolution) {
  SolveOptions small;
  small.maxStates = 3;
  const SolveResult r =
      SolveStage(Stage({"##########", "#........# .@........", "#........# .........Y"}), small);
  EXPECT_FALSE(r.solved);
  EXPECT_TRUE(r.limitHit);
}

TEST(ReachCell, FindsTheShortestWayToStandOnACell) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    int col, row;
    const char* way;  // empty: the cell cannot be reached
  };
  // The flower below the start keeps each stage running.
  const Case cases[] = {
      {"walked to", {"##########", "#........# .@........", "#.######## .Y........"}, 8, 1,
       "RIGHT RIGHT RIGHT RIGHT RIGHT RIGHT RIGHT"},
      {"landed on, across water", {"##########", "#J~~~~...# .@........", "#.######## .Y........"}, 6, 1,
       "RIGHT JUMP 7"},
      {"behind water with no pad", {"##########", "#......~.# .@........", "#.######## .Y........"}, 8, 1, ""},
      {"only by a step that ends the try", {"##########", "#.......^# .@........", "#.######## .Y........"}, 8,
       1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Board start = Stage(c.rows);
    const SolveResult r = ReachCell(start, c.col, c.row);
    EXPECT_EQ(r.solved, *c.way != '\0');
    EXPECT_FALSE(r.limitHit);
    EXPECT_EQ(Text(r.actions), c.way);
    if (!r.solved) continue;
    Board b = start;
    NullEffects fx;
    EXPECT_EQ(ReplayActions(b, r.actions, fx), -1);
    EXPECT_EQ(b.HeroCol, c.col);
    EXPECT_EQ(b.HeroRow, c.row);
  }
}

TEST(ActionText, ReadsBackWhatItWritesAndNothingElse) {
  const std::vector<KeyAction> all = {{KeyKind::Left, 0}, {KeyKind::Up, 0},   {KeyKind::Right, 0},
                                      {KeyKind::Down, 0}, {KeyKind::Turn, 0}, {KeyKind::Dig, 0},
                                      {KeyKind::Jump, 1}, {KeyKind::Jump, 7}};
  for (const KeyAction& a : all) {
    KeyAction back;
    ASSERT_TRUE(ParseActionText(ActionText(a), &back)) << ActionText(a);
    EXPECT_EQ(back, a) << ActionText(a);
  }
  EXPECT_EQ(ActionText({KeyKind::Jump, 5}), "JUMP 5");
  for (const char* bad : {"", "left", "JUMP", "JUMP 0", "JUMP 8", "JUMP 55", "GIVEUP", " UP"}) {
    KeyAction a;
    EXPECT_FALSE(ParseActionText(bad, &a)) << '"' << bad << '"';
  }
}

TEST(ReplayActions, StopsAtTheActionThatEndsTheStage) {
  // Walking down onto the spikes ends the try; the actions after it never run.
  Board b = Stage({"##########", "#.######## .@........", "#^######## ..........", "#.######## .Y........"});
  NullEffects fx;
  size_t used = 0;
  EXPECT_EQ(ReplayActions(b, {{KeyKind::Down, 0}, {KeyKind::Down, 0}, {KeyKind::Down, 0}}, fx, &used), OutcomeMiss);
  EXPECT_EQ(used, 1u);
}

TEST(ApplyAction, ARefusedStepStillTurnsTheHeroAndADigNeedsEmptyGrass) {
  Board b = Stage({"##########", "#..####### .@S.......", "#:######## .........."});
  NullEffects fx;
  EXPECT_EQ(ApplyAction(b, {KeyKind::Right, 0}, fx), -1);  // the stone cannot move into the mountain
  EXPECT_EQ(b.HeroFacing, 3);
  EXPECT_EQ(b.HeroCol, 1);
  ApplyAction(b, {KeyKind::Dig, 0}, fx);  // a stone on the grass: no hole
  EXPECT_EQ(GroundText(b, 2, 1), "20");
  ApplyAction(b, {KeyKind::Turn, 0}, fx);  // right -> down, onto sand
  EXPECT_EQ(b.HeroFacing, 4);
  ApplyAction(b, {KeyKind::Dig, 0}, fx);
  EXPECT_EQ(GroundText(b, 1, 2), "21");
  ApplyAction(b, {KeyKind::Jump, 7}, fx);  // not on a pad: nothing
  EXPECT_EQ(b.HeroRow, 1);
}

}  // namespace
