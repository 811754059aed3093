/*
 * Takes the text form of a stage block through its whole path: written out as lines, found again
 * by its number in a file, checked, and loaded into a Board. Many cases start from one valid block
 * and change just the part under test, so a failure points at that part. Search, check and load
 * are separate steps: the search can report Found for a block that the check then refuses, and the
 * load has to stay inside the grids even for a refused block.
 */
#include "common/stage_block.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/map_blocks.h"
#include "tests/board_fixture.h"
#include "tests/case_name.h"

namespace {

// A small playable stage: grass with a pond and two holes.
StageBlock GoodBlock() {
  // A row is ten two-character ground codes, 20 characters in all. lineCount is not set here, so
  // its default has to pass the check as a complete block.
  StageBlock b;
  for (int r = 0; r < FieldSize; ++r) b.rows[r] = QStringLiteral("20202020202020202020");
  // Codes count from column 0, so 32 lands in column 3 and 33 in column 4; the load test reads the
  // 32 back at (3, 3).
  b.rows[3] = QStringLiteral("20202032332020202020");
  b.rows[5] = QStringLiteral("13202020202020202039");
  b.comment = QStringLiteral("はじめの一歩");
  b.heroLine = QStringLiteral("44");
  b.stoneList = QStringLiteral("1122");
  b.yellowList = QStringLiteral("66");
  b.redList = QStringLiteral("77");
  b.pxList = QStringLiteral("88");
  // Each pair is column, then row: 05 and 95 are the two ends of row 5, where the row text holds
  // 13 and 39.
  b.holeList = QStringLiteral("0595");
  b.firstFlowerLine = QStringLiteral("0");
  b.bgmLine = QStringLiteral("3");
  return b;
}

QStringList FileWith(const std::vector<QStringList>& parts) {
  QStringList lines{QStringLiteral("<Korimo Map Data>")};
  for (const QStringList& p : parts) lines += p;
  return lines;
}

// The 21 lines are the head at index 0, the ten rows at 1 to 10, the comment at 11, seven more
// fields, the music at 19 and the end line at 20. The fixed indexes below depend on that order.
TEST(StageBlock, WrittenBlockReadsBack) {
  const StageBlock written = GoodBlock();
  const QStringList lines = stageBlockLines(written, 7);
  ASSERT_EQ(lines.size(), 21);
  EXPECT_EQ(lines.front(), QStringLiteral("@07"));
  EXPECT_EQ(lines.back(), QStringLiteral("END@07"));
  EXPECT_EQ(lines[11], written.comment);
  EXPECT_EQ(lines[19], QStringLiteral("3"));

  // Block 3 stands first, so the search has to pass a complete block before it reaches 7.
  const FoundBlock found = findBlockForPlay(FileWith({stageBlockLines(GoodBlock(), 3), lines}), 7);
  ASSERT_EQ(found.status, BlockSearch::Found);
  // Writing the found block again and comparing the lines covers all the written fields at once.
  EXPECT_EQ(stageBlockLines(found.block, 7), lines);
  EXPECT_EQ(validateStageBlock(found.block), QString());
}

// An empty comment still takes up its line, otherwise the later fields would move up by one.
// Number 0 is written with two digits like the others, and the head may be the very first line,
// with no title before it.
TEST(StageBlock, TestBlockAndEmptyComment) {
  StageBlock b = GoodBlock();
  b.comment.clear();
  const QStringList lines = stageBlockLines(b, 0);
  ASSERT_EQ(lines.size(), 21);
  EXPECT_EQ(lines.front(), QStringLiteral("@00"));
  EXPECT_EQ(lines.back(), QStringLiteral("END@00"));
  EXPECT_EQ(lines[11], QString());
  EXPECT_EQ(findBlockForPlay(lines, 0).status, BlockSearch::Found);
}

// The two blocks differ only in their comment, which tells which one was returned.
TEST(FindBlockForPlay, FirstOfTwoBlocksWithTheSameNumber) {
  StageBlock second = GoodBlock();
  second.comment = QStringLiteral("second");
  const FoundBlock found = findBlockForPlay(FileWith({stageBlockLines(GoodBlock(), 5), stageBlockLines(second, 5)}), 5);
  ASSERT_EQ(found.status, BlockSearch::Found);
  EXPECT_EQ(found.block.comment, GoodBlock().comment);
}

TEST(FindBlockForPlay, MissingOrUnreadableHeads) {
  const QStringList file = FileWith({stageBlockLines(GoodBlock(), 4)});
  EXPECT_EQ(findBlockForPlay(file, 5).status, BlockSearch::NotFound);
  EXPECT_EQ(findBlockForPlay(QStringList(), 1).status, BlockSearch::NotFound);
  // A head on the file's last line is not found: the reader meets the end there.
  EXPECT_EQ(findBlockForPlay(FileWith({{QStringLiteral("@09")}}), 9).status, BlockSearch::NotFound);
  // The end line never counts as a head.
  EXPECT_EQ(findBlockForPlay({QStringLiteral("END@04"), QStringLiteral("x")}, 4).status, BlockSearch::NotFound);
  // Only a line that is exactly "@" and the two digits is a head.
  for (const char* head : {"@stage 12", "@0512", "@12  ", " @12", "@012"}) {
    // The rest of the block is intact and the loose heads contain the digits 12, so a search that
    // trimmed blanks or parsed a number could wrongly accept some of them.
    QStringList loose = stageBlockLines(GoodBlock(), 12);
    loose[0] = QString::fromLatin1(head);
    EXPECT_EQ(findBlockForPlay(loose, 12).status, BlockSearch::NotFound) << head;
  }
}

// A block that is not exactly its lines is refused for play, whatever its
// first lines hold: with a line too many the comment's place holds a row.
TEST(FindBlockForPlay, ADamagedBlockIsRefused) {
  const QStringList whole = stageBlockLines(GoodBlock(), 2);
  QStringList longer = whole;
  // GroundRows, StoneList, HoleList and BlockEnd count lines from 1 while the list counts from 0.
  // So mid(0, StoneList) still includes the stone list, and mid(0, BlockEnd - 1) keeps 20 lines
  // and drops the end line.
  longer.insert(GroundRows, whole[GroundRows - 1]);
  QStringList shorter = whole;
  shorter.removeAt(HoleList - 1);
  const struct {
    const char* name;
    QStringList lines;
  } cases[] = {
      {"cut short after the stone list", whole.mid(0, StoneList)},
      {"all its lines but no end line", whole.mid(0, BlockEnd - 1)},
      {"a line too many", longer},
      {"a line too few", shorter},
      {"a stray end line after it", whole + QStringList{QStringLiteral("END@02")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An intact block 3 follows the damaged one, so there are always more lines to run into after
    // the damage. The search still answers Found; refusing is left to the check.
    const FoundBlock found = findBlockForPlay(FileWith({c.lines, stageBlockLines(GoodBlock(), 3)}), 2);
    ASSERT_EQ(found.status, BlockSearch::Found);
    EXPECT_EQ(validateStageBlock(found.block), QStringLiteral("ステージデータが壊れています。\n") + BlockEndProblem());
    Board b;
    loadBoard(found.block, b, nullptr);  // never outside the grids
  }
  // The same block undamaged passes, so the refusals above come from the damage and not from the
  // sample.
  EXPECT_EQ(validateStageBlock(findBlockForPlay(FileWith({whole}), 2).block), QString());
}

// Each spoil function edits a fresh copy of the good block. The lambdas capture nothing, which
// lets them convert to a plain function pointer.
struct BadBlock {
  const char* name;
  void (*spoil)(StageBlock&);
};

// GoogleTest finds this by argument lookup, so it must stay in the same namespace as BadBlock; a
// failing case then prints its name instead of raw bytes.
void PrintTo(const BadBlock& c, std::ostream* os) { *os << c.name; }

// Gives 00, 01, 02 and so on, which as cells runs down column 0 and then column 1: Pairs(16) ends
// with 15, column 1, row 5. Up to 100 pairs the cells are distinct, so a list that is too long is
// wrong only in its count.
QString Pairs(int n) {
  QString s;
  for (int i = 0; i < n; ++i) s += QStringLiteral("%1").arg(i % 100, 2, 10, QLatin1Char('0'));
  return s;
}

// The long lists go one past the limit: 16 flowers where 15 pass, 31 stones or PX blocks where 30
// do. The last entry leaves the field texts valid and changes only lineCount, so the check has to
// look at that too.
const BadBlock BadBlocks[] = {
    {"short row", [](StageBlock& b) { b.rows[2].chop(1); }},
    {"long row", [](StageBlock& b) { b.rows[9] += QLatin1Char('2'); }},
    {"unknown ground code", [](StageBlock& b) { b.rows[0].replace(4, 2, QStringLiteral("99")); }},
    {"ground code 15", [](StageBlock& b) { b.rows[0].replace(0, 2, QStringLiteral("15")); }},
    {"non digit ground", [](StageBlock& b) { b.rows[4].replace(6, 2, QStringLiteral("2A")); }},
    {"empty row", [](StageBlock& b) { b.rows[7].clear(); }},
    {"hero one digit", [](StageBlock& b) { b.heroLine = QStringLiteral("5"); }},
    {"hero three digits", [](StageBlock& b) { b.heroLine = QStringLiteral("123"); }},
    {"hero letters", [](StageBlock& b) { b.heroLine = QStringLiteral("ab"); }},
    {"hero empty", [](StageBlock& b) { b.heroLine.clear(); }},
    {"odd stone list", [](StageBlock& b) { b.stoneList = QStringLiteral("123"); }},
    {"letters in yellow list", [](StageBlock& b) { b.yellowList = QStringLiteral("1a"); }},
    {"odd red list", [](StageBlock& b) { b.redList = QStringLiteral("7"); }},
    {"blank in PX list", [](StageBlock& b) { b.pxList = QStringLiteral(" 8"); }},
    {"odd hole list", [](StageBlock& b) { b.holeList = QStringLiteral("059"); }},
    {"16 yellow flowers", [](StageBlock& b) { b.yellowList = Pairs(16); }},
    {"16 red flowers", [](StageBlock& b) { b.redList = Pairs(16); }},
    {"31 stones", [](StageBlock& b) { b.stoneList = Pairs(31); }},
    {"31 PX blocks", [](StageBlock& b) { b.pxList = Pairs(31); }},
    {"first flower 2", [](StageBlock& b) { b.firstFlowerLine = QStringLiteral("2"); }},
    {"first flower empty", [](StageBlock& b) { b.firstFlowerLine.clear(); }},
    {"BGM not digits", [](StageBlock& b) { b.bgmLine = QStringLiteral("x1"); }},
    {"BGM empty", [](StageBlock& b) { b.bgmLine.clear(); }},
    {"ends before BGM line", [](StageBlock& b) { b.lineCount = 18; }},
};

class ValidateStageBlockTest : public ::testing::TestWithParam<BadBlock> {};

// Only a non-empty error is required, so a new table entry need not know the wording.
TEST_P(ValidateStageBlockTest, RefusesAndLoadsSafely) {
  StageBlock block = GoodBlock();
  GetParam().spoil(block);
  const QString error = validateStageBlock(block);
  EXPECT_FALSE(error.isEmpty());
  // Even a refused block never reaches outside the grids or the sprite pools.
  Board b;
  loadBoard(block, b, nullptr);
  EXPECT_TRUE(Board::inside(b.HeroCol, b.HeroRow));
  EXPECT_LE(b.YellowTotal, MaxYellowFlowers);
  EXPECT_LE(b.RedTotal, MaxRedFlowers);
  EXPECT_LE(b.StoneTotal, MaxStones);
  EXPECT_LE(b.PxTotal, MaxPxBlocks);
}

INSTANTIATE_TEST_SUITE_P(Table, ValidateStageBlockTest, ::testing::ValuesIn(BadBlocks), CaseName());

TEST(ValidateStageBlock, AcceptsTheLimitsAndEmptyLists) {
  StageBlock b = GoodBlock();
  b.heroLine = QStringLiteral("*");
  // The lists share cells 00 to 14 on purpose: overlapping pieces are no fault to the check, and
  // the load settles who keeps the cell. A lone * stands for an empty list, or for no hero.
  b.stoneList = Pairs(30);
  b.pxList = QStringLiteral("*");
  b.yellowList = Pairs(15);
  b.redList = Pairs(15);
  b.holeList = QStringLiteral("*");
  b.firstFlowerLine = QStringLiteral("1");
  b.bgmLine = QStringLiteral("04");
  EXPECT_EQ(validateStageBlock(b), QString());
}

TEST(LoadBoard, FillsGridsCountersAndMusic) {
  Board b;
  // Leftovers of an earlier try, set to values the load must replace; without them the resets
  // checked at the end would prove nothing.
  b.YellowTaken = 3;
  b.FlowerRestorePending = -1;
  b.HeroFacing = 2;
  QString bgm;
  loadBoard(GoodBlock(), b, &bgm);
  EXPECT_EQ(bgm, QStringLiteral("3"));
  EXPECT_EQ(GroundText(b, 3, 3), "32");
  EXPECT_EQ(GroundText(b, 9, 5), "39");
  EXPECT_EQ(b.HeroCol, 4);
  EXPECT_EQ(b.HeroRow, 4);
  EXPECT_EQ(ObjectText(b, 4, 4), "QW");
  // The number in an object code is the place in its list, from 0: 1122 puts stone 0 at (1, 1) and
  // stone 1 at (2, 2).
  EXPECT_EQ(ObjectText(b, 1, 1), "S 0");
  EXPECT_EQ(ObjectText(b, 2, 2), "S 1");
  EXPECT_EQ(ObjectText(b, 6, 6), "Y 0");
  EXPECT_EQ(ObjectText(b, 7, 7), "R 0");
  EXPECT_EQ(ObjectText(b, 8, 8), "P 0");
  EXPECT_EQ(ObjectText(b, 0, 5), "EH");
  EXPECT_EQ(ObjectText(b, 9, 5), "EH");
  EXPECT_EQ(ObjectText(b, 0, 0), "NO");
  EXPECT_EQ(b.StoneTotal, 2);
  EXPECT_EQ(b.YellowTotal, 1);
  EXPECT_EQ(b.RedTotal, 1);
  EXPECT_EQ(b.PxTotal, 1);
  EXPECT_EQ(b.NextFlower, 0);
  // A new try starts clean.
  EXPECT_EQ(b.YellowTaken, 0);
  EXPECT_EQ(b.FlowerRestorePending, 0);
  EXPECT_EQ(b.HeroFacing, 4);
}

TEST(LoadBoard, NoHeroStandsOnTheTopLeftCell) {
  StageBlock block = GoodBlock();
  block.heroLine = QStringLiteral("*");
  Board b;
  // A nonzero start shows that the load writes column 0 itself.
  b.HeroCol = 5;
  loadBoard(block, b, nullptr);
  EXPECT_EQ(b.HeroCol, 0);
  EXPECT_EQ(b.HeroRow, 0);
  EXPECT_EQ(ObjectText(b, 0, 0), "QW");
}

TEST(LoadBoard, LaterListsOverwriteEarlierOnes) {
  StageBlock block = GoodBlock();
  // Stone 0 loses its cell to the hole, stone 1 takes the hero's, and red replaces yellow. So the
  // hero is placed before the stones, and the holes after them.
  block.stoneList = QStringLiteral("0544");  // on a hole and on the hero
  block.yellowList = QStringLiteral("22");
  block.redList = QStringLiteral("22");
  Board b;
  loadBoard(block, b, nullptr);
  EXPECT_EQ(ObjectText(b, 0, 5), "EH");
  EXPECT_EQ(ObjectText(b, 4, 4), "S 1");
  EXPECT_EQ(ObjectText(b, 2, 2), "R 0");
}

TEST(LoadBoard, EmptyListsAndNoHoles) {
  StageBlock block = GoodBlock();
  block.stoneList = QStringLiteral("*");
  block.holeList = QStringLiteral("*");
  block.firstFlowerLine = QStringLiteral("1");
  Board b;
  b.StoneTotal = 9;
  loadBoard(block, b, nullptr);
  EXPECT_EQ(b.StoneTotal, 0);
  EXPECT_EQ(b.NextFlower, 1);
  // Row 5 still has its 13 and 39 ground, yet no cell becomes EH: holes come from the hole list
  // alone.
  for (int c = 0; c < FieldSize; ++c)
    for (int r = 0; r < FieldSize; ++r) EXPECT_NE(ObjectText(b, c, r), "EH");
}

TEST(LoadBoard, FifteenFlowersGiveThreeAndFourCharacterCodes) {
  StageBlock block = GoodBlock();
  block.yellowList = Pairs(15);  // cells 00, 01, ... 09, 10, ... 14
  // The usual hole at 05 would overwrite flower 5, which stands on that cell.
  block.holeList = QStringLiteral("*");
  block.heroLine = QStringLiteral("99");
  Board b;
  loadBoard(block, b, nullptr);
  EXPECT_EQ(b.YellowTotal, 15);
  EXPECT_EQ(ObjectText(b, 0, 0), "Y 0");
  EXPECT_EQ(ObjectText(b, 0, 9), "Y 9");
  EXPECT_EQ(ObjectText(b, 1, 0), "Y 10");
  EXPECT_EQ(ObjectText(b, 1, 4), "Y 14");
  EXPECT_EQ(b.objectAt(1, 4).lastTwoValue(), 14);
  // Here the last two characters are a blank and a 9, so the blank must not spoil the number.
  EXPECT_EQ(b.objectAt(0, 9).lastTwoValue(), 9);
}

}  // namespace
