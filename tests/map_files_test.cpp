// Block operations on map files: removal, pick-up, append and copy.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "common/game_text.h"
#include "common/story.h"
#include "common/map_files.h"
#include "platform/text_file.h"
#include "ui/msgbox.h"
#include "ui/testing.h"

namespace {
QStringList block(int n, const QString& comment) {
  const QString nn = TwoDigits(n);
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

// A block 05 that cannot be told apart from its neighbours: every change of
// slot 5, a pick-up of it too, is refused and leaves the file as it was.
TEST_F(MapFilesTest, ADamagedBlockIsNeitherChangedNorPickedUp) {
  QStringList cut = block(5, "x");
  cut.removeLast();
  QStringList shortCut = block(5, "x").mid(0, 6);
  QStringList foreignEnd = block(5, "x");
  foreignEnd.last() = "END@07";
  QStringList looseHead = block(5, "x");
  looseHead.first() = "@05  ";
  QStringList longer = block(5, "x");
  longer.insert(3, longer[2]);
  QStringList shorter = block(5, "x");
  shorter.removeAt(17);
  struct Case {
    const char* name;
    QList<QStringList> blocks;
  };
  const Case cases[] = {
      {"a head without its end line, last", {block(3, "a"), cut}},
      {"cut short by the next head", {shortCut, block(7, "seven"), block(5, "whole")}},
      {"closed by another number's end line", {block(3, "a"), foreignEnd, block(9, "b")}},
      {"an end line whose head is no head", {looseHead, block(3, "a")}},
      {"a stray end line after a whole block", {block(5, "x"), {"END@05"}}},
      {"a line too many before its end line", {block(3, "a"), longer, block(9, "b")}},
      {"a line too few before its end line", {block(3, "a"), shorter, block(9, "b")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write(1, c.blocks);
    const QStringList before = read(1);
    story.MapFilePath = file(1);
    EXPECT_EQ(DeleteStageBlock(story.MapFilePath, 5), BlockChange::EndMissing);
    QList<QByteArray> stored;
    for (const QString& l : block(5, "new")) stored << l.toLatin1();
    EXPECT_EQ(ReplaceBlock(file(1), 5, stored), BlockChange::EndMissing);
    EXPECT_EQ(PickUpBlock(file(1), 5).status, BlockChange::EndMissing);
    write(2, {block(4, "b")});
    EXPECT_EQ(CopyStageBlock(story.DataDir, 4, 2, 5, 1).change, BlockChange::EndMissing);
    EXPECT_EQ(read(1), before);
  }
  EXPECT_EQ(MapFileMessage(file(1), BlockChange::EndMissing).title, QString::fromUtf8("致命的なエラー"));
  EXPECT_EQ(MapFileMessage(file(1), BlockChange::EndMissing).prompt, QString::fromUtf8("データブロックの終端が見つかりません！"));
}

// Lines that only look like markers are no heads, so the changes of slot 5
// pass them by: they keep their bytes and their place.
TEST_F(MapFilesTest, LinesThatOnlyLookLikeMarkersAreLeftAlone) {
  QStringList looseHead = block(12, "keep me");
  looseHead.first() = "@0512";
  QStringList rowLikeHead = block(3, "a");
  rowLikeHead[6] = "@0202020202020202020";
  write(1, {looseHead, rowLikeHead, block(5, "old")});
  const QStringList before = read(1);
  QList<QByteArray> stored;
  for (const QString& l : block(5, "new")) stored << l.toLatin1();
  ASSERT_EQ(ReplaceBlock(file(1), 5, stored), BlockChange::Done);
  EXPECT_EQ(read(1), before.mid(0, before.size() - 21) + block(5, "new"));
}

// Taking out a block never hands its neighbour's lines to another block:
// loose lines after it that would join a damaged block before it stay put.
TEST_F(MapFilesTest, ARemovalThatWouldGrowADamagedBlockIsRefused) {
  QStringList cut = block(3, "x").mid(0, 8);
  write(1, {cut, block(5, "b"), {"loose line"}});
  const QStringList before = read(1);
  story.MapFilePath = file(1);
  EXPECT_EQ(DeleteStageBlock(story.MapFilePath, 5), BlockChange::EndMissing);
  EXPECT_EQ(read(1), before);
}

// The game never writes a block or a file it would not read back.
TEST_F(MapFilesTest, BlocksAndFilesBeyondTheLimitsAreRefused) {
  const auto raw = [](const QStringList& l) {
    QList<QByteArray> out;
    for (const QString& s : l) out << platform::EncodeCp932(s);
    return out;
  };
  QStringList markerInside = block(5, "x");
  markerInside[12] = "END@05";
  QStringList longRow = block(5, "x");
  longRow[3] += "20";
  QStringList extraLine = block(5, "x");
  extraLine.insert(5, "20202020202020202020");
  const struct {
    const char* name;
    QStringList block;
    BlockChange result;
  } cases[] = {
      {"a comment of 20 characters", block(5, QString::fromUtf8("あいうえおかきくけこさしすせそたちつてと")), BlockChange::Done},
      {"a comment of 21 characters", block(5, QString("x").repeated(21)), BlockChange::BadBlock},
      {"a comment of 3,000,000 characters", block(5, QString("x").repeated(3000000)), BlockChange::BadBlock},
      {"a comment with @", block(5, "a@b"), BlockChange::BadBlock},
      {"an end line inside", markerInside, BlockChange::BadBlock},
      {"a row of 22 characters", longRow, BlockChange::BadBlock},
      {"20 lines between head and end", extraLine, BlockChange::BadBlock},
      {"18 lines between head and end", block(5, "x").mid(0, 19) << "END@05", BlockChange::BadBlock},
      {"a head of another number", block(6, "x"), BlockChange::BadBlock},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write(1, {block(3, "a")});
    const QStringList before = read(1);
    EXPECT_EQ(ReplaceBlock(file(1), 5, raw(c.block)), c.result);
    EXPECT_EQ(read(1), c.result == BlockChange::Done ? before + c.block : before);
  }

  // A file near the reading limit takes no block that would carry it over.
  const auto size = [](const QStringList& l) {
    qint64 n = 0;
    for (const QString& s : l) n += s.size() + 2;
    return n;
  };
  // Filled so that block 05 fits to the byte and block 06 after it does not.
  QStringList filler{"head1", "head2"};
  const qint64 room = platform::MaxTextFileBytes - size(block(5, "fits")) - size(block(6, "too much")) + 1;
  while (size(filler) + 2000 < room) filler << QString("x").repeated(1000);
  filler << QString("x").repeated(int(room - size(filler) - 2));
  ASSERT_EQ(size(filler), room);
  platform::WriteTextLines(file(1), filler);
  ASSERT_EQ(ReplaceBlock(file(1), 5, raw(block(5, "fits"))), BlockChange::Done);
  const QStringList full = read(1);
  EXPECT_EQ(ReplaceBlock(file(1), 6, raw(block(6, "too much"))), BlockChange::TooLarge);
  EXPECT_EQ(read(1), full);
  EXPECT_EQ(ReplaceBlock(file(1), 5, {}), BlockChange::Done) << "a removal always fits";
  EXPECT_EQ(MapFileMessage(file(1), BlockChange::TooLarge).title, QString::fromUtf8("エラー"));
}

// A block appended after a head without its end line stays a block of its
// own: the damaged one keeps its lines, as everyone reads them, and the new
// one is found whole.
TEST_F(MapFilesTest, AStageStoredAfterALastBlockWithoutItsEndLineStaysApart) {
  QStringList cut = block(5, "x");
  cut.removeLast();
  struct Case {
    const char* name;
    QList<QStringList> blocks;
    int replaced;
    bool withBlock;
  };
  const Case cases[] = {
      {"a stage stored after it", {block(3, "a"), cut}, 7, true},
      {"a stage stored in place of another", {block(7, "old"), block(3, "a"), cut}, 7, true},
      {"a removal, which appends nothing", {block(3, "a"), block(7, "old"), cut}, 7, false},
      {"a stage stored after a whole last block", {cut, block(3, "a")}, 7, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write(1, c.blocks);
    QList<QByteArray> stored;
    if (c.withBlock)
      for (const QString& l : block(c.replaced, "new")) stored << l.toUtf8();
    EXPECT_EQ(ReplaceBlock(file(1), static_cast<int16_t>(c.replaced), stored), BlockChange::Done);
    const QStringList after = read(1);
    EXPECT_EQ(after.mid(after.indexOf("@05"), cut.size()), cut);
    EXPECT_EQ(PickUpBlock(file(1), static_cast<int16_t>(c.replaced)).lines.size(), c.withBlock ? 21 : 0);
    if (c.withBlock) {
      EXPECT_EQ(after.mid(after.size() - 21), block(c.replaced, "new"));
    }
  }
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

// A block this copy of the game stored is taken away again only while the
// file holds it as stored: a stage another copy stored in its place stays, and
// a slot that is empty by now, or a file that has gone, is no failure.
TEST_F(MapFilesTest, RemoveBlockIfUnchangedTakesOnlyTheBlockAsStored) {
  QList<QByteArray> mine;
  for (const QString& l : block(7, "mine")) mine << l.toLatin1();
  const struct {
    const char* name;
    QList<QStringList> blocks;
    QStringList headsAfter;  // empty: the file stays as it was
  } cases[] = {
      {"as stored", {block(3, "a"), block(7, "mine"), block(9, "b")}, {"@03", "@09"}},
      {"stored anew by another copy", {block(3, "a"), block(7, "theirs"), block(9, "b")}, {}},
      {"removed by another copy", {block(3, "a")}, {}},
      {"beside another block 07", {block(7, "mine"), block(7, "theirs")}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write(1, c.blocks);
    const QList<QByteArray> before = platform::ReadRawLines(file(1)).lines;
    EXPECT_EQ(RemoveBlockIfUnchanged(file(1), 7, mine), BlockChange::Done);
    if (c.headsAfter.isEmpty()) {
      EXPECT_EQ(platform::ReadRawLines(file(1)).lines, before);
    } else {
      EXPECT_EQ(heads(1), c.headsAfter);
      EXPECT_EQ(read(1).size(), 2 + 21 * c.headsAfter.size());
    }
  }
  ASSERT_TRUE(QFile::remove(file(1)));
  EXPECT_EQ(RemoveBlockIfUnchanged(file(1), 7, mine), BlockChange::Done);
  EXPECT_FALSE(platform::FileExists(file(1))) << "nothing made where nothing was";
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
// one that ended in a lone CR or in nothing), every block of the number goes,
// and the copy comes last.
TEST_F(MapFilesTest, CopyGivesTheBytesOfARemovalThenAnAppend) {
  const auto join = [](const QStringList& l, const QByteArray& end = "\r\n") {
    QByteArray b;
    for (const QString& s : l) b += s.toLatin1() + end;
    return b;
  };
  write(1, {block(3, "source")});
  QFile f(file(2));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("head1\rhead2\r\n" + join(block(7, "old")) + join(block(2, "keep"), "\r") + join(block(7, "again")));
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
