// The editor's stage as data: the ground palette, the cell format, the object
// limits, and the block the editor writes and reads back.
#include <gtest/gtest.h>

#include "common/codes.h"
#include "editor/edit_stage.h"

namespace {

// An empty editor stage: every floor "20", nothing on the grid, no hero.
EditorState EmptyStage() {
  // The object counters are not set here and keep what a new EditorState holds; a test that puts
  // objects straight into EditItem leaves them as they are.
  EditorState g;
  for (int i = 0; i < EditCells; ++i) {
    g.EditFloor[i] = "20";
    g.EditItem[i] = "NO";
  }
  g.EditHeroCell = NoHeroCell;
  return g;
}

}  // namespace

TEST(EditStage, PaletteLiteralGivesTheGroundTable) {
  const int table[PaletteRows][PaletteColumns] = {
      {20, 22, 21, 52, 37, 32}, {30, 31, 62, 60, 28, 33}, {34, 35, 36, 61, 53, 29},
      {13, 14, 39, 38, 50, 63}, {25, 26, 57, 56, 51, 64}};
  // The table is written row by row as on screen, but PaletteCode takes the column first:
  // PaletteCode(1, 0) is 22 and PaletteCode(0, 1) is 30.
  for (int r = 0; r < PaletteRows; ++r)
    for (int c = 0; c < PaletteColumns; ++c) EXPECT_EQ(PaletteCode(c, r), table[r][c]) << c << "," << r;
  // Play produces these; the editor does not offer them.
  for (int code : {23, 24, 27, 54, 55}) EXPECT_FALSE(IsPaletteGround(code)) << code;
  for (int code : {0, 10, 11, 12, 15, 17}) EXPECT_TRUE(IsObjectElement(code)) << code;
  EXPECT_FALSE(IsObjectElement(20));
}

TEST(EditStage, FormatCellXYIsColumnThenRow) {
  // A cell's index is 10 * column + row, so 34 is column 3, row 4, and column 0 needs the leading
  // zero: 7 is "07".
  const struct {
    int cell;
    const char* text;
  } cases[] = {{0, "00"}, {7, "07"}, {34, "34"}, {90, "90"}, {99, "99"}};
  for (const auto& c : cases) EXPECT_EQ(FormatCellXY(c.cell), QString(c.text));
}

TEST(EditStage, LimitCountsOnlyTheCountedObjects) {
  const struct {
    const char* brush;
    int16_t EditorState::*count;
    int limit;
  } cases[] = {{"10", &EditorState::ManyYF, 15}, {"11", &EditorState::ManyRF, 15},
               {"12", &EditorState::ManyST, 30}, {"15", &EditorState::ManyPX, 30}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.brush);
    EditorState g = EmptyStage();
    g.RightBrush = c.brush;
    // The limit is reached at the number itself, not one past it: with "10" as the brush, 14
    // flowers leave room for one more and 15 do not.
    g.*c.count = static_cast<int16_t>(c.limit - 1);
    EXPECT_FALSE(ItemLimitReached(g));
    g.*c.count = static_cast<int16_t>(c.limit);
    EXPECT_TRUE(ItemLimitReached(g));
  }
  EditorState g = EmptyStage();
  // All four counters stand far past their limits, so a brush that is not counted must be let
  // through whatever they hold.
  g.ManyYF = g.ManyRF = 99;
  g.ManyST = g.ManyPX = 99;
  for (const char* brush : {"0", "17"}) {
    g.RightBrush = brush;
    EXPECT_FALSE(ItemLimitReached(g)) << brush;
  }
}

TEST(EditStage, BlockListsCellsInIndexOrderAndDerivesHoles) {
  EditorState g = EmptyStage();
  // Cell 93 is set before cell 5, yet the stone list must read "0593": the order comes from the
  // index, not from the order of placing.
  g.EditItem[93] = "12";
  g.EditItem[5] = "12";
  g.EditItem[40] = "10";
  g.EditItem[41] = "11";
  g.EditItem[99] = "15";
  g.EditItem[12] = "00";
  g.EditHeroCell = 12;
  // Grounds 13, 39, 38 and 14 go into the hole list, in index order 00, 09, 55, 90; ground 31 on
  // cell 1 does not. Cell 90 is column 9 of row 0, so its 14 ends the first row string, while cell
  // 9 starts the last one.
  g.EditFloor[0] = "13";
  g.EditFloor[55] = "39";
  g.EditFloor[9] = "38";
  g.EditFloor[90] = "14";
  g.EditFloor[1] = "31";
  g.StageComment = "my stage";
  const StageBlock b = EditStageBlock(g, false, 3);
  EXPECT_EQ(b.rows[0], "13202020202020202014");
  EXPECT_EQ(b.rows[1], "31202020202020202020");
  EXPECT_EQ(b.rows[9], "38202020202020202020");
  EXPECT_EQ(b.comment, "my stage");
  EXPECT_EQ(b.heroLine, "12");
  EXPECT_EQ(b.stoneList, "0593");
  EXPECT_EQ(b.yellowList, "40");
  EXPECT_EQ(b.redList, "41");
  EXPECT_EQ(b.pxList, "99");
  EXPECT_EQ(b.holeList, "00095590");
  EXPECT_EQ(b.firstFlowerLine, "1");
  EXPECT_EQ(b.bgmLine, "3");

  // An empty layer is written as "*", not as an empty string. The flag is true here and gives "0",
  // where false gave "1" above.
  const StageBlock empty = EditStageBlock(EmptyStage(), true, 0);
  for (const QString* line : {&empty.heroLine, &empty.stoneList, &empty.yellowList, &empty.redList, &empty.pxList,
                              &empty.holeList})
    EXPECT_EQ(*line, "*");
  EXPECT_EQ(empty.firstFlowerLine, "0");
}

TEST(EditStage, ReadingBackTheWrittenBlockGivesTheSameLayers) {
  EditorState g = EmptyStage();
  g.EditItem[3] = "12";
  g.EditItem[77] = "15";
  g.EditItem[50] = "10";
  g.EditItem[51] = "10";
  g.EditItem[60] = "11";
  g.EditItem[8] = "00";
  g.EditHeroCell = 8;
  g.EditFloor[33] = "53";
  g.StageComment = "round trip";
  const StageBlock b = EditStageBlock(g, false, 4);

  EditorState back = EmptyStage();
  // The counters checked below come from this call: g's own were never raised, as its objects were
  // set directly.
  const EditControls controls = LoadEditLayers(b, back);
  for (int i = 0; i < EditCells; ++i) {
    EXPECT_EQ(back.EditFloor[i], g.EditFloor[i]) << i;
    EXPECT_EQ(back.EditItem[i], g.EditItem[i]) << i;
  }
  EXPECT_EQ(back.EditHeroCell, 8);
  EXPECT_EQ(back.ManyST, 1);
  EXPECT_EQ(back.ManyPX, 1);
  EXPECT_EQ(back.ManyYF, 2);
  EXPECT_EQ(back.ManyRF, 1);
  EXPECT_EQ(back.StageComment, "round trip");
  EXPECT_EQ(controls.firstFlower, 1);
  EXPECT_EQ(controls.bgm, 4);
}

TEST(EditStage, MalformedBlockLeavesConsistentLayers) {
  StageBlock b;
  for (int y = 0; y < FieldSize; ++y) b.rows[y] = "20202020202020202020";
  b.rows[2] = "3131";         // cut short
  b.rows[4] = "2x20202020202020202020202020";  // too long, a letter in it
  b.comment = "";
  b.heroLine = "45";
  // Read in pairs this is 45, A1 and 12, with the last 1 left over. A1 becomes cell 1, so three
  // stones are placed and counted.
  b.stoneList = "45A1121";    // odd length, a letter, names the hero's cell
  // The second 23 finds its flower already there, so the counter must end at 1, not 2.
  b.yellowList = "2323";      // one cell twice
  b.redList = "*";
  b.pxList = "";
  b.holeList = "zz";
  b.firstFlowerLine = "7";
  b.bgmLine = "99";
  EditorState g = EmptyStage();
  const EditControls controls = LoadEditLayers(b, g);
  for (int i = 0; i < EditCells; ++i) EXPECT_EQ(g.EditFloor[i].size(), 2) << i;
  // Row 2 holds only two pairs, so cells 2 and 12 take 31 and cell 22 is the first one missing.
  EXPECT_EQ(g.EditFloor[10 * 0 + 2], "31");
  EXPECT_EQ(g.EditFloor[10 * 2 + 2], "20") << "missing cells of a short row take the first ground";
  EXPECT_EQ(g.EditFloor[10 * 0 + 4], "2x");
  EXPECT_EQ(g.EditHeroCell, NoHeroCell) << "a stone listed on the hero's cell takes it";
  EXPECT_EQ(g.EditItem[45], "12");
  EXPECT_EQ(g.EditItem[1], "12") << "a letter reads as 0";
  EXPECT_EQ(g.EditItem[12], "12");
  EXPECT_EQ(g.ManyST, 3);
  EXPECT_EQ(g.ManyYF, 1);
  EXPECT_EQ(g.ManyRF, 0);
  EXPECT_EQ(g.ManyPX, 0);
  // Values outside the choices still give usable controls: "7" becomes 0 and "99" becomes 4.
  EXPECT_EQ(controls.firstFlower, 0);
  EXPECT_EQ(controls.bgm, 4);
}
