// The thirty built-in stages as they ship: the map file, the stored shortest
// solutions on the pure board rules, and the adviser's file.
#include <gtest/gtest.h>

#include <QFile>
#include <set>

#include "common/codes.h"
#include "common/map_blocks.h"
#include "common/stage_block.h"
#include "platform/text_file.h"
#include "play/advice_file.h"
#include "play/form_main.h"
#include "play/stage_solver.h"

namespace {

// Checks the shipped map and advice files through the program's own readers, then plays stages on
// a bare Board. The map file is read as lines and searched for its blocks, which are tested for
// format and music. The play tests load a Board from the same file, feed it key actions through
// ReplayActions and compare the outcome, some also the hero's cell. The actions come from a stored
// file, a route written in the test or the solver. NullEffects carries settings such as the stage
// number, so it is filled before the replay.
const QString kMapData = QStringLiteral(KORIMO_SOURCE_DIR "/data/MapData.DAT");
const QString kAdvice = QStringLiteral(KORIMO_SOURCE_DIR "/data/Advice.dat");
const QString kSolutions = QStringLiteral(KORIMO_SOURCE_DIR "/tests/data/solutions");
constexpr int StageCount = 30;

// A failed read is only an EXPECT, so the caller still gets whatever lines came back; the tests
// that use them assert the size or the search result before going on.
QStringList ReadLines(const QString& path) {
  const platform::TextRead read = platform::ReadTextLines(path);
  EXPECT_EQ(read.status, platform::FileStatus::Ok) << path.toStdString();
  return read.lines;
}

// Every line of a shipped text file ends with CR LF, the last one included.
void ExpectCrLfLines(const QString& path) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
  const QByteArray bytes = f.readAll();
  ASSERT_TRUE(bytes.endsWith("\r\n")) << path.toStdString();
  // A CR LF pair adds one to both counts, so "a\r\nb\n" gives two LFs against one pair and the
  // bare LF shows.
  EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n")) << "a line ends in a bare LF: " << path.toStdString();
  EXPECT_EQ(bytes.count('\r'), bytes.count("\r\n")) << "a line ends in a bare CR: " << path.toStdString();
}

Board LoadStage(int stage) {
  Board b;
  QString error;
  EXPECT_TRUE(LoadStageFromMapFile(kMapData, stage, &b, &error)) << error.toStdString();
  return b;
}

}  // namespace

TEST(BuiltInStages, MapDataHoldsThirtyValidBlocksInOrder) {
  ExpectCrLfLines(kMapData);
  const QStringList lines = ReadLines(kMapData);
  ASSERT_GE(lines.size(), 2 + StageCount * 21);
  EXPECT_EQ(lines.size(), 2 + StageCount * 21) << "two header lines and thirty blocks of 21 lines";
  for (int n = 1; n <= StageCount; ++n) {
    const QString nn = QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
    // Index of the block's "@" line: 2 for stage 1, whose end line is at 22, and 611 for stage 30,
    // whose end line is at 631.
    const int head = 2 + (n - 1) * 21;
    EXPECT_EQ(lines[head].toStdString(), ("@" + nn).toStdString());
    EXPECT_EQ(lines[head + 20].toStdString(), ("END@" + nn).toStdString()) << "the block operations need the end line";
    const FoundBlock found = findBlockForPlay(lines, n);
    ASSERT_EQ(found.status, BlockSearch::Found) << n;
    const StageBlock& b = found.block;
    EXPECT_EQ(validateStageBlock(b).toStdString(), "") << n;
    EXPECT_NE(b.heroLine.toStdString(), "*") << n;
    EXPECT_FALSE(b.comment.isEmpty()) << n;
    EXPECT_LE(b.comment.size(), 20) << n;
    EXPECT_FALSE(b.comment.contains('@')) << n;
    EXPECT_TRUE(b.firstFlowerLine == "0" || b.firstFlowerLine == "1") << n;
    EXPECT_TRUE(b.yellowList != "*" || b.redList != "*" || b.pxList != "*") << n << ": nothing to clear it with";
  }
}

TEST(BuiltInStages, EveryStageHasAMusicTrackAndAllFiveArePlayed) {
  const QStringList lines = ReadLines(kMapData);
  std::set<int> used;
  for (int n = 1; n <= StageCount; ++n) {
    const FoundBlock found = findBlockForPlay(lines, n);
    ASSERT_EQ(found.status, BlockSearch::Found) << n;
    const QString& bgm = found.block.bgmLine;
    // Fatal before bgm[0] is read, because an empty line has no first character.
    ASSERT_EQ(bgm.size(), 1) << n;
    ASSERT_TRUE(bgm[0] >= '0' && bgm[0] <= '4') << n << ": " << bgm.toStdString();
    used.insert(bgm.toInt());
  }
  EXPECT_EQ(used, (std::set<int>{0, 1, 2, 3, 4}));
}

class StoredSolutionTest : public ::testing::TestWithParam<int> {};

TEST_P(StoredSolutionTest, ClearsTheStageOnItsLastAction) {
  const int stage = GetParam();
  std::vector<KeyAction> actions;
  QString error;
  ASSERT_TRUE(ReadSolutionFile(kSolutions + QStringLiteral("/stage%1.txt").arg(stage, 2, 10, QLatin1Char('0')),
                               &actions, &error))
      << error.toStdString();
  ASSERT_FALSE(actions.empty());
  Board b = LoadStage(stage);
  NullEffects fx;
  fx.StageNo = static_cast<int16_t>(stage);  // story play, as the player meets it
  size_t used = 0;
  // The outcome alone is not enough: a clear after 10 of 12 actions would pass here and fail the
  // check on used.
  EXPECT_EQ(ReplayActions(b, actions, fx, &used), OutcomeClear);
  EXPECT_EQ(used, actions.size()) << "the stage ended before the last action";
}

// Range leaves out its end, so StageCount + 1 gives the parameters 1 to 30.
INSTANTIATE_TEST_SUITE_P(Stages, StoredSolutionTest, ::testing::Range(1, StageCount + 1));

TEST(BuiltInStages, TheSpringOfStageSixteenHidesTheWarp) {
  // Onto the pad by the pond facing up, a long jump over the water to the
  // forest, along it to the pad by the spring, and a jump straight up into it.
  const std::vector<KeyAction> route = {
      {KeyKind::Up, 0},    {KeyKind::Right, 0}, {KeyKind::Right, 0}, {KeyKind::Right, 0}, {KeyKind::Turn, 0},
      {KeyKind::Turn, 0},  {KeyKind::Turn, 0},  {KeyKind::Jump, 7},  {KeyKind::Right, 0}, {KeyKind::Down, 0},
      {KeyKind::Right, 0}, {KeyKind::Right, 0}, {KeyKind::Up, 0},    {KeyKind::Jump, 5}};
  Board story = LoadStage(16);
  NullEffects fx;
  fx.StageNo = 16;
  EXPECT_EQ(ReplayActions(story, route, fx), OutcomeWarp);
  EXPECT_EQ(story.HeroCol, 7);
  EXPECT_EQ(story.HeroRow, 0);

  // A fresh board, as the first replay has already moved the hero on the other one. The stage
  // number stays 16, so UserMapPlay is the only setting that differs.
  Board user = LoadStage(16);
  fx.UserMapPlay = -1;  // the same fall in a user's map is only a MISS
  EXPECT_EQ(ReplayActions(user, route, fx), OutcomeMiss);
}

TEST(BuiltInStages, TheHeroCanReachTheCompanionsCell) {
  // The companion waits on (9, 0) and says goodbye only when the hero stands there.
  const Board start = LoadStage(FormMain::CompanionStage);
  const SolveResult r = ReachCell(start, 9, 0);
  ASSERT_TRUE(r.solved) << "no walk or landing on the companion's stage ever ends on (9, 0)";
  // Played on a copy, since start is const and a replay changes its board. The -1 expected below
  // stands for no outcome yet.
  Board b = start;
  NullEffects fx;
  fx.StageNo = FormMain::CompanionStage;
  EXPECT_EQ(ReplayActions(b, r.actions, fx), -1) << "the stage still runs there";
  EXPECT_EQ(b.HeroCol, 9);
  EXPECT_EQ(b.HeroRow, 0);
}

TEST(BuiltInStages, AdviceHasASectionForEveryStage) {
  ExpectCrLfLines(kAdvice);
  QFile f(kAdvice);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  bool badBytes = false;
  const QStringList lines = platform::DecodeLines(f.readAll(), &badBytes);
  EXPECT_FALSE(badBytes) << "Advice.dat is not CP932";
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_FALSE(lines.last().startsWith('*')) << "the reader never takes the file's last line as an end line";
  for (int n = 1; n <= StageCount; ++n) {
    const AdviceSection s = FindAdvice(lines, n);
    EXPECT_FALSE(s.cut) << n;
    ASSERT_FALSE(s.text.isEmpty()) << n;
    // Empty parts are dropped, so blank lines and a final line break do not count towards the
    // limit of four.
    const QStringList adviceLines = s.text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    EXPECT_GE(adviceLines.size(), 1) << n;
    EXPECT_LE(adviceLines.size(), 4) << n << ": a hint, not a lecture";
    for (const QString& line : adviceLines) {
      EXPECT_LE(line.size(), 40) << n << ": " << line.toStdString();
      EXPECT_FALSE(line.startsWith('@') || line.startsWith('*')) << n;
    }
    // Counts whole lines equal to the heading, "@07" for stage 7, so a repeated section fails too.
    EXPECT_EQ(lines.count(QStringLiteral("@%1").arg(n, 2, 10, QLatin1Char('0'))), 1) << n;
  }
  EXPECT_TRUE(FindAdvice(lines, 31).text.isEmpty());
}
