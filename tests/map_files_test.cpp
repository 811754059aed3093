// Block operations on map files: removal, pick-up, append and copy.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "common/story.h"
#include "common/map_files.h"
#include "platform/text_file.h"
#include "ui/msgbox.h"
#include "ui/testing.h"

namespace {
QStringList block(int n, const QString& comment) {
  const QString nn = QString("%1").arg(n, 2, 10, QChar('0'));
  QStringList b{"@" + nn};
  for (int i = 0; i < 10; ++i) b << "20202020202020202020";
  b << comment << "00" << "*" << "*" << "*" << "*" << "*" << "0" << "0" << "END@" + nn;
  return b;
}

class MapFilesTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  Story story;
  void SetUp() override {
    story.DataDir = dir.path();
    ui::AskedMessages().clear();
  }
  QString file(int map) { return MapFileOf(story.DataDir, static_cast<int16_t>(map)); }
  void write(int map, const QList<QStringList>& blocks) {
    QStringList lines{"head1", "head2"};
    for (const auto& b : blocks) lines << b;
    platform::WriteTextLines(file(map), lines);
  }
  QStringList read(int map) { return platform::ReadTextLines(file(map)).lines; }
  QStringList heads(int map) {
    QStringList out;
    for (const QString& l : read(map))
      if (l.startsWith('@')) out << l;
    return out;
  }
};
}  // namespace

TEST_F(MapFilesTest, RemovingABlockKeepsEverythingElseInOrder) {
  write(1, {block(3, "a"), block(5, "b"), block(7, "c")});
  story.MapFilePath = file(1);
  EXPECT_EQ(DeleteStageBlock(story.MapFilePath, 5), BlockChange::Done);
  EXPECT_EQ(heads(1), (QStringList{"@03", "@07"}));
  EXPECT_EQ(read(1).first(), "head1");
  EXPECT_EQ(read(1).size(), 2 + 2 * 21);
}

TEST_F(MapFilesTest, RemovalCases) {
  struct Case {
    const char* name;
    QList<QStringList> blocks;
    int remove;
    QStringList headsAfter;
  };
  const Case cases[] = {
      {"absent block: unchanged", {block(3, "a")}, 9, {"@03"}},
      {"both of two blocks 05", {block(5, "a"), block(1, "b"), block(5, "c")}, 5, {"@01"}},
      {"test block 00 leaves 01", {block(0, "t"), block(1, "b")}, 0, {"@01"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write(1, c.blocks);
    story.MapFilePath = file(1);
    EXPECT_EQ(DeleteStageBlock(story.MapFilePath, static_cast<int16_t>(c.remove)), BlockChange::Done);
    EXPECT_EQ(heads(1), c.headsAfter);
  }
}

TEST_F(MapFilesTest, AHeadWithoutItsEndLeavesTheFileUnchanged) {
  QStringList cut = block(5, "x");
  cut.removeLast();
  write(1, {block(3, "a"), cut});
  const QStringList before = read(1);
  story.MapFilePath = file(1);
  EXPECT_EQ(DeleteStageBlock(story.MapFilePath, 5), BlockChange::EndMissing);
  EXPECT_EQ(read(1), before);
  EXPECT_EQ(MapFileMessage(file(1), BlockChange::EndMissing).title, QString::fromUtf8("致命的なエラー"));
  EXPECT_EQ(PickUpBlock(file(1), 5).status, BlockChange::PickUpEndMissing) << "a pick-up of a cut block is fatal";
  EXPECT_EQ(read(1), before);
}

// A block appended after a head without its end line would be read as that
// block's rest: the append is refused and the file stays as it was.
TEST_F(MapFilesTest, NothingIsAppendedAfterALastBlockWithoutItsEndLine) {
  QStringList cut = block(5, "x");
  cut.removeLast();
  struct Case {
    const char* name;
    QList<QStringList> blocks;
    int replaced;
    bool withBlock;
    BlockChange result;
  };
  const Case cases[] = {
      {"a stage stored after it", {block(3, "a"), cut}, 7, true, BlockChange::EndMissing},
      {"a stage stored in place of another", {block(7, "old"), block(3, "a"), cut}, 7, true, BlockChange::EndMissing},
      {"a removal, which appends nothing", {block(3, "a"), block(7, "old"), cut}, 7, false, BlockChange::Done},
      {"a stage stored after a whole last block", {cut, block(3, "a")}, 7, true, BlockChange::Done},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write(1, c.blocks);
    const QStringList before = read(1);
    QList<QByteArray> stored;
    if (c.withBlock)
      for (const QString& l : block(c.replaced, "new")) stored << l.toUtf8();
    EXPECT_EQ(ReplaceBlock(file(1), static_cast<int16_t>(c.replaced), stored), c.result);
    if (c.result != BlockChange::Done) {
      EXPECT_EQ(read(1), before);
    } else if (c.withBlock) {
      EXPECT_EQ(read(1).mid(read(1).size() - 21), block(c.replaced, "new"));
    }
  }
  // The copy appends through the same rewrite.
  write(1, {block(3, "a")});
  write(2, {block(4, "b"), cut});
  const QStringList target = read(2);
  EXPECT_EQ(CopyStageBlock(story.DataDir, 3, 1, 9, 2).change, BlockChange::EndMissing);
  EXPECT_EQ(read(2), target);
  EXPECT_EQ(MapFileMessage(file(2), BlockChange::EndMissing).prompt, QString::fromUtf8("データブロックの終端が見つかりません！"));
}

TEST_F(MapFilesTest, RemovalWritesBackBytesItCannotDecodeUntouched) {
  write(1, {block(3, "a"), block(5, "b")});
  QList<QByteArray> raw = platform::ReadRawLines(file(1)).lines;
  raw[2 + 11] = QByteArray("\x81\x7f broken");  // block 03's comment
  platform::WriteRawLines(file(1), raw);
  story.MapFilePath = file(1);
  DeleteStageBlock(story.MapFilePath, 5);
  EXPECT_EQ(platform::ReadRawLines(file(1)).lines.at(13), QByteArray("\x81\x7f broken"));
}

TEST_F(MapFilesTest, CopyReplacesTheTargetWithARenumberedCopy) {
  write(1, {block(3, "source"), block(7, "x")});
  write(2, {block(7, "old"), block(2, "keep")});
  story.MapFilePath = file(4);
  CopyStageBlock(story.DataDir, 3, 1, 7, 2);
  EXPECT_EQ(heads(2), (QStringList{"@02", "@07"}));
  EXPECT_TRUE(read(2).contains("source"));
  EXPECT_FALSE(read(2).contains("old"));
  EXPECT_EQ(story.MapFilePath, file(4)) << "the map file in use is put back";
  EXPECT_FALSE(platform::FileExists(dir.filePath("pickup.DAT")));
}

TEST_F(MapFilesTest, CopyOntoItselfMovesTheBlockToTheEndAndAnEmptySourceEmptiesTheTarget) {
  write(1, {block(3, "me"), block(4, "other")});
  CopyStageBlock(story.DataDir, 3, 1, 3, 1);
  EXPECT_EQ(heads(1), (QStringList{"@04", "@03"}));
  EXPECT_TRUE(read(1).contains("me"));
  CopyStageBlock(story.DataDir, 9, 1, 4, 1);
  EXPECT_EQ(heads(1), QStringList{"@03"});
}

TEST_F(MapFilesTest, ANewUserMapFileHasOnlyItsHeader) {
  write(3, {block(1, "gone")});
  CreateUserMapFile(story.DataDir, 3);
  EXPECT_EQ(read(3), (QStringList{"<YourMD03.DAT>", "<KORIMO MAPDATA FOR USERS>"}));
}

// The copy is one rewrite, and gives byte for byte what removing the target's
// block and then appending the copy would: every kept line ends in CR LF (also
// one that ended in a lone CR or in nothing), stray end lines and every block
// of the number go, and the copy comes last.
TEST_F(MapFilesTest, CopyGivesTheBytesOfARemovalThenAnAppend) {
  const auto join = [](const QStringList& l, const QByteArray& end = "\r\n") {
    QByteArray b;
    for (const QString& s : l) b += s.toLatin1() + end;
    return b;
  };
  write(1, {block(3, "source")});
  QFile f(file(2));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("head1\rhead2\r\n" + join(block(7, "old")) + "END@07\r\n" + join(block(2, "keep"), "\r") + join(block(7, "again")));
  f.write("tail without an end");
  f.close();
  ASSERT_EQ(CopyStageBlock(story.DataDir, 3, 1, 7, 2).change, BlockChange::Done);
  QStringList copy = block(3, "source");
  copy.first() = "@07";
  copy.last() = "END@07";
  f.open(QIODevice::ReadOnly);
  EXPECT_EQ(f.readAll(), "head1\r\nhead2\r\n" + join(block(2, "keep")) + "tail without an end\r\n" + join(copy));
}

TEST_F(MapFilesTest, AStalePickUpFileIsNeverRead) {
  write(1, {block(3, "a"), block(4, "b")});
  platform::WriteTextLines(dir.filePath("pickup.DAT"), block(5, "stale"));
  ASSERT_EQ(CopyStageBlock(story.DataDir, 9, 1, 4, 1).change, BlockChange::Done) << "an empty source";
  EXPECT_EQ(heads(1), QStringList{"@03"});
  ASSERT_EQ(CopyStageBlock(story.DataDir, 3, 1, 6, 1).change, BlockChange::Done);
  EXPECT_FALSE(read(1).contains("stale"));
  EXPECT_EQ(platform::ReadTextLines(dir.filePath("pickup.DAT")).lines, block(5, "stale")) << "and never touched";
}
