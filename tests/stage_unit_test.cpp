// Stage-unit files: the structure check, and export and import through the
// slot window and the file chooser.
#include <QDir>
#include <cerrno>

#include "common/game_text.h"
#include "common/map_files.h"
#include "slots/stage_catalogue.h"
#include "slots/stage_unit.h"
#include "tests/slot_fixture.h"
#include "ui/keys.h"

using namespace ui;

namespace {
// Encodes each line on its own to CP932, because CheckStageUnit takes the lines of a file as bytes
// and hands its block back as bytes.
QList<QByteArray> raw(const QStringList& lines) {
  QList<QByteArray> out;
  for (const QString& l : lines) out << platform::EncodeCp932(l);
  return out;
}
// Shared by the six cases below where the end line is not where the fixed layout wants it, or
// where a head or end line stands in another line's place.
const QString kEndReason = U("データブロックの末尾が見つかりません。\rまたは余分なデータがブロック内に存在しています。");
}

// Feeds CheckStageUnit broken blocks and compares the exact reason, so the order of its checks is
// pinned as well: a file with two possible complaints must give the one listed here.
TEST(StageUnitCheck, RefusesMalformedFilesWithTheirReason) {
  const QStringList good = SlotStage(3, "alpha");
  // The three helpers change a fresh copy of the good block, so the faults of one case never reach
  // the next. The line number counts from 0, the head line.
  auto without = [&](int line) {
    QStringList l = good;
    l.removeAt(line);
    return l;
  };
  auto with = [&](int line, const QString& text) {
    QStringList l = good;
    l[line] = text;
    return l;
  };
  auto inserted = [&](int line, const QString& text) {
    QStringList l = good;
    l.insert(line, text);
    return l;
  };
  struct Case {
    const char* name;
    QStringList lines;
    QString reason;
  };
  const Case cases[] = {
      {"empty file", {}, U("データブロックの先頭が見つかりません。")},
      {"no @ line", good.mid(1), U("データブロックの先頭が見つかりません。")},
      {"fourth row of 19 characters", with(4, good[4].left(19)), U("マップデータに誤りがあります。")},
      {"row of 21 characters", with(2, good[2] + "0"), U("マップデータに誤りがあります。")},
      {"a row that is a head", with(5, "@03"), U("マップデータに誤りがあります。")},
      {"ends inside the rows", good.mid(0, 6), U("データが不足しています。")},
      {"ends before the comment", good.mid(0, 11), U("データが不足しています。")},
      {"stops after the comment", good.mid(0, 12), U("データが不足しています。")},
      {"one line short at the end", good.mid(0, 20), U("データが不足しています。")},
      {"extra line before END@", inserted(15, "*"), kEndReason},
      {"eleven ground rows", inserted(2, good[2]), kEndReason},
      {"a line missing with a line after END@", without(14) << "trailer", kEndReason},
      {"a list line that is a marker", with(15, "END@03"), kEndReason},
      {"a comment that is a head", with(11, "@05"), kEndReason},
      {"a comment that begins like a head", with(11, "@comment"), U("コメントに'@'は使えません。")},
      {"a comment of 21 characters", with(11, QString("x").repeated(21)), U("コメントが長すぎます（最大 20 文字）。")},
      {"a comment with @", with(11, "a@b"), U("コメントに'@'は使えません。")},
      {"a hole list of 101 cells", with(17, QString("00").repeated(101)), U("穴の位置が長すぎます（最大 200 文字）。")},
      {"an end line of another number", with(20, "END@04"), kEndReason},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const StageUnitCheck r = CheckStageUnit(raw(c.lines));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.reason, c.reason);
  }
  // The refusal shown to the player puts a fixed first line before the reason, with a bare
  // carriage return between them.
  EXPECT_EQ(StageUnitRefusal(U("データが不足しています。")),
            U("UNT形式のファイルではありません。\rデータが不足しています。"));

  QStringList wrapped = good;
  wrapped.prepend("header");
  wrapped << "trailer" << "@99";
  const StageUnitCheck r = CheckStageUnit(raw(wrapped));
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.block, raw(good)) << "lines around the block are not part of it";
  EXPECT_EQ(r.comment, "alpha");

  // Only a line that is exactly a head or an end line is one: lines that
  // begin like them are lines of the block, as every reader takes them.
  for (const QStringList& lines : {with(5, "@" + good[5].mid(1)), with(17, "END@033")}) {
    const StageUnitCheck loose = CheckStageUnit(raw(lines));
    EXPECT_TRUE(loose.ok) << loose.reason.toStdString();
    EXPECT_EQ(loose.block, raw(lines));
  }
}

// Starts each test with stages 3 and 7 in map 1, stage 17 in map 2 and no stages in maps 3 to 5.
// The files are written before the game starts, so its captions come from them, and the message
// list is cleared last so that the tests can count messages from zero.
class StageUnitTest : public UnitFolderTest {
 protected:
  void SetUp() override {
    UnitFolderTest::SetUp();
    writeUserMap(1, {SlotStage(3, "alpha"), SlotStage(7, "", "20@ 20R")});
    writeUserMap(2, {SlotStage(17, "old seventeen", "20@")});
    for (int n = 3; n <= 5; ++n) writeUserMap(n, {});
    startGame();
    ui::AskedMessages().clear();
  }
};

// Follows one block out to a file, into an empty slot of another map and back into its own slot.
// The later parts rely on mine.UNT from the first, and the message count runs on through the test.
TEST_F(StageUnitTest, ExportWritesTheBlockAndImportStoresItUnderTheTargetSlot) {
  typed = {"mine"};
  chooserConfirms(out);
  exportSlot(1, 3);
  const QString file = QDir(out).filePath("mine.UNT");
  EXPECT_EQ(lines(file), SlotStage(3, "alpha"));
  EXPECT_FALSE(QFile::exists(path("pickup.DAT")));
  EXPECT_EQ(count("Sound20"), 1);
  EXPECT_EQ(chooserCaptions, QStringList({U("ステージ単位データの保存")}));
  ASSERT_FALSE(ui::AskedMessages().empty());
  const auto& ask = ui::AskedMessages().front();
  EXPECT_TRUE(ask.isInput);
  EXPECT_EQ(ask.prompt, U("ファイル名を入力してください。\r拡張子(.UNT)は不要です。"));
  EXPECT_EQ(ask.title, U("ステージ単位保存"));
  // The name box offers the comment of the stage as its default text; the typed answer "mine"
  // takes its place.
  EXPECT_EQ(ask.defaultText, "alpha");
  EXPECT_EQ(ui::AskedMessages().size(), 1u);

  // Into an empty slot of another map: no question.
  chooserConfirms(out, "mine.UNT");
  importSlot(2, 12);
  EXPECT_EQ(ui::AskedMessages().size(), 1u);
  EXPECT_EQ(count("Sound19"), 1);
  EXPECT_EQ(slotWindow().StageCaption[2][12], "12:alpha");
  EXPECT_EQ(sel().OptStage[12]->text(), "12:alpha");
  // Only the head and end lines change on import: the block left as number 3 and must be stored as
  // number 12. It is looked for in the last 21 lines because an import appends its block to the
  // map file.
  QStringList stored = SlotStage(3, "alpha");
  stored.first() = "@12";
  stored.last() = "END@12";
  const QStringList map2 = lines(userMap(2));
  EXPECT_EQ(map2.mid(map2.size() - 21), stored);
  EXPECT_TRUE(map2.contains("@17"));
  EXPECT_FALSE(QFile::exists(path("pickup.DAT")));

  // Back into its own slot: asks, and gives the same block.
  const QByteArray before = bytes(userMap(1));
  chooserConfirms(out, "mine.UNT");
  importSlot(1, 3);
  EXPECT_EQ(ui::AskedMessages().back().prompt,
            slotWindow().chooser.pathOf("mine.UNT") + U("の内容を、\rMAP FILE No.1 STAGE 3に上書きします。"));
  EXPECT_EQ(ui::AskedMessages().back().title, U("データ読込"));
  // The first "@03" is the head of stage 3, since its end line comes later, and the same holds for
  // "@07". So at7 - at3 is the length of block 3 with its line endings, and the expected file is
  // whatever came before it, then stage 7 to the end of the file, then block 3.
  const int at3 = before.indexOf("@03"), at7 = before.indexOf("@07");
  EXPECT_EQ(bytes(userMap(1)), before.left(at3) + before.mid(at7) + before.mid(at3, at7 - at3))
      << "the block moves to the end of its file unchanged";
}

// Slot 17 is taken, so the import asks first. After a No the file, the caption and the sound count
// must all be as they were.
TEST_F(StageUnitTest, ImportIntoAStoredSlotAnsweredNoChangesNothing) {
  writeUnit("x.UNT", SlotStage(1, "new"));
  const QByteArray before = bytes(userMap(2));
  answers = {vbNo};
  chooserConfirms(out, "x.UNT");
  importSlot(2, 17);
  EXPECT_EQ(bytes(userMap(2)), before);
  EXPECT_EQ(slotWindow().StageCaption[2][17], "17:old seventeen");
  EXPECT_EQ(count("Sound19"), 0);
}

// The header and the two trailing lines must not reach the map file, where they would stand
// between blocks as stray lines.
TEST_F(StageUnitTest, ImportKeepsOnlyTheBlockOfAWrappedFile) {
  QStringList wrapped = SlotStage(5, "wrapped");
  wrapped.prepend("some header");
  wrapped << "trailing" << "lines";
  writeUnit("w.UNT", wrapped);
  chooserConfirms(out, "w.UNT");
  importSlot(3, 30);
  QStringList stored = SlotStage(5, "wrapped");
  stored.first() = "@30";
  stored.last() = "END@30";
  // Map 3 held no stages, so two lines come before its first block. Comparing all that follows
  // them also shows that nothing was stored after the block.
  EXPECT_EQ(lines(userMap(3)).mid(2), stored);
  EXPECT_EQ(slotWindow().StageCaption[3][30], "30:wrapped");
}

TEST_F(StageUnitTest, AMalformedFileIsRefusedAndTheMapFileIsUntouched) {
  QStringList shortRow = SlotStage(5, "bad");
  shortRow[4].chop(1);
  writeUnit("bad.UNT", shortRow);
  const QByteArray before = bytes(userMap(1));
  chooserConfirms(out, "bad.UNT");
  importSlot(1, 3);
  EXPECT_EQ(bytes(userMap(1)), before);
  ASSERT_EQ(ui::AskedMessages().size(), 1u);
  const auto& m = ui::AskedMessages().back();
  EXPECT_EQ(m.prompt, U("UNT形式のファイルではありません。\rマップデータに誤りがあります。"));
  EXPECT_EQ(m.style, int(vbOKOnly | vbCritical));
  EXPECT_EQ(m.title, U("エラー"));
  EXPECT_EQ(slotWindow().StageCaption[1][3], "03:alpha");
}

// A unit whose comment is 3,000,000 characters long would make a map file
// that the game could no longer read once it is stored twice: it is refused
// each time, and the map file stays as it was and readable.
TEST_F(StageUnitTest, AUnitBeyondTheLimitsOfABlockIsRefused) {
  writeUnit("huge.UNT", SlotStage(5, QString("x").repeated(3000000)));
  const QByteArray before = bytes(userMap(1));
  // Two empty slots are tried in turn, with the messages cleared each time, so that the second
  // refusal is counted apart from the first. Their captions must still show the mark for a slot
  // without data.
  for (int slot : {4, 6}) {
    SCOPED_TRACE(slot);
    ui::AskedMessages().clear();
    chooserConfirms(out, "huge.UNT");
    importSlot(1, slot);
    ASSERT_EQ(ui::AskedMessages().size(), 1u);
    EXPECT_EQ(ui::AskedMessages().back().prompt,
              U("UNT形式のファイルではありません。\rコメントが長すぎます（最大 20 文字）。"));
    EXPECT_EQ(slotWindow().StageCaption[1][slot], "*" + TwoDigits(slot) + ": " + U("データ未記憶"));
  }
  EXPECT_EQ(bytes(userMap(1)), before);
  EXPECT_EQ(platform::ReadTextLines(userMap(1)).status, platform::FileStatus::Ok);
  EXPECT_EQ(count("Sound19"), 0);
}

TEST_F(StageUnitTest, AFileThatCannotBeReadIsRefused) {
  writeUnit("x.UNT", SlotStage(1, "new"));
  const QByteArray before = bytes(userMap(1));
  chooserConfirms(out, "x.UNT");
  openSlots([](FormSelect& s) {
    s.OptStage[3]->setValue(true);
    // Counting starts right before the click, so the calls made while the window opened do not
    // shift the number of the one that has to fail.
    platform::ResetFileCalls();
    platform::FailFileCall(2, EIO);  // the read after the chosen file's open
    s.mnuUNTLoad->click();
    platform::StopWatchingFileCalls();
  });
  EXPECT_EQ(bytes(userMap(1)), before);
  EXPECT_EQ(ui::AskedMessages().back().prompt, U("ファイルが読めません。"));
  EXPECT_EQ(count("Sound19"), 0);
}

// The map file that cannot be written is the one named, not the chosen file,
// which was read whole.
TEST_F(StageUnitTest, AnImportTheMapFileCannotTakeNamesTheMapFile) {
  writeUnit("x.UNT", SlotStage(1, "new"));
  // The number of the failing call is measured and not written down. One import runs undisturbed
  // to find it, the map file is put back, and a second import of the same unit then fails at that
  // call.
  const QByteArray before = bytes(userMap(1));
  // A first import into an empty slot finds the write of the new map file.
  int mapWrite = 0;
  chooserConfirms(out, "x.UNT");
  openSlots([&](FormSelect& s) {
    s.OptStage[4]->setValue(true);
    platform::ResetFileCalls();
    s.mnuUNTLoad->click();
    const auto& calls = platform::WatchedFileCalls();
    // The search stops at the first write whose path begins with the map file's name, which also
    // matches a file named after it with a suffix. FailFileCall counts from 1, hence i + 1, and 0
    // is left to mean that no write was found.
    for (size_t i = 0; i < calls.size() && !mapWrite; ++i)
      if (calls[i].call == platform::FileCall::Write && calls[i].path.startsWith(userMap(1)))
        mapWrite = static_cast<int>(i) + 1;
    platform::StopWatchingFileCalls();
  });
  ASSERT_GT(mapWrite, 0);
  // Proves that the measured import really stored something. The map is then rebuilt and compared
  // byte for byte, so that the second import starts from the same file and makes its calls in the
  // same order.
  ASSERT_NE(bytes(userMap(1)), before);
  writeUserMap(1, {SlotStage(3, "alpha"), SlotStage(7, "", "20@ 20R")});
  ASSERT_EQ(bytes(userMap(1)), before);
  ui::AskedMessages().clear();
  // The first import has already played its sound, so the check below compares with this count and
  // not with zero.
  const int sounds = count("Sound19");

  chooserConfirms(out, "x.UNT");
  openSlots([&](FormSelect& s) {
    // Slot 5 has not been stored by the first import, so no question about overwriting adds to the
    // message count.
    s.OptStage[5]->setValue(true);
    platform::ResetFileCalls();
    platform::FailFileCall(mapWrite, ENOSPC);
    s.mnuUNTLoad->click();
    platform::StopWatchingFileCalls();
  });
  ASSERT_EQ(ui::AskedMessages().size(), 1u);
  EXPECT_EQ(ui::AskedMessages()[0].prompt, U("[YourMD01.DAT]に書きこめませんでした。\rステージデータは変更されていません。"));
  EXPECT_EQ(ui::AskedMessages()[0].title, U("エラー"));
  EXPECT_EQ(count("Sound19"), sounds);
  EXPECT_TRUE(IsEmptySlotCaption(slotWindow().StageCaption[1][5]));
}

// Lines travel as bytes both ways: characters that CP932 holds twice and bytes
// that are no CP932 at all come back as they went out.
TEST_F(StageUnitTest, AnExportedBlockImportsBackByteForByte) {
  QList<QByteArray> map = platform::ReadRawLines(userMap(1)).lines;
  // The comment stands 11 lines below the head: one head line, then ten ground rows.
  const int comment = map.indexOf("@03") + 11;
  // Nine bytes, within the limit of 20. The second one, 0x40, has the code of '@' but is the
  // second half of a two-byte character. The import below must accept it, so the ban on '@' in
  // comments cannot be a plain search through the bytes.
  map[comment] = "\xED\x40\xEE\xEF\x87\x90 \x81\x7F";
  ASSERT_EQ(platform::WriteRawLines(userMap(1), map), platform::FileStatus::Ok);
  const QByteArray before = bytes(userMap(1));
  typed = {"odd"};
  chooserConfirms(out);
  exportSlot(1, 3);
  const QByteArray unit = bytes(QDir(out).filePath("odd.UNT"));
  const int at3 = before.indexOf("@03"), at7 = before.indexOf("@07");
  // The exported file must equal the slice of the map file from one head to the next, line endings
  // included. A pass through decoded text could swap a doubled character for its twin.
  EXPECT_EQ(unit, before.mid(at3, at7 - at3));

  chooserConfirms(out, "odd.UNT");
  importSlot(1, 3);
  EXPECT_EQ(bytes(userMap(1)), before.left(at3) + before.mid(at7) + unit);
  EXPECT_EQ(count("Sound19"), 1);
}

// No name is queued because none is asked for: the single message is the refusal itself.
TEST_F(StageUnitTest, ExportOfAnEmptySlotWritesNothing) {
  exportSlot(1, 4);
  ASSERT_EQ(ui::AskedMessages().size(), 1u);
  EXPECT_EQ(ui::AskedMessages()[0].prompt, U("ここにはデータがありません。"));
  EXPECT_TRUE(QDir(out).entryList(QDir::Files).isEmpty());
}

// A slot listed as stored whose block has gone from the file since (the file
// was changed behind the window) has nothing to export: no file, no success.
TEST_F(StageUnitTest, ExportOfABlockGoneFromTheFileWritesNothing) {
  openSlots([&](FormSelect& s) {
    // The file is rewritten inside the callback, while the slot window is open, so its list still
    // shows slot 3 as stored.
    writeUserMap(1, {SlotStage(7, "", "20@ 20R")});
    s.OptStage[3]->setValue(true);
    typed = {"gone"};
    chooserConfirms(out);
    s.mnuUNTSave->click();
  });
  EXPECT_EQ(ui::AskedMessages().back().prompt, U("ここにはデータがありません。"));
  EXPECT_TRUE(QDir(out).entryList(QDir::Files).isEmpty());
  EXPECT_EQ(count("Sound20"), 0);
}

// A block without its end line is refused with its message; the game goes on.
TEST_F(StageUnitTest, ExportOfABlockWithoutItsEndLineIsRefused) {
  QStringList cut = SlotStage(4, "cut");
  // The cut block is the last thing in map 3, so a search for its end line runs to the end of the
  // file without finding one.
  cut.removeLast();
  writeUserMap(3, {cut});
  const QByteArray before = bytes(userMap(3));
  typed = {"cut"};
  chooserConfirms(out);
  EXPECT_NO_THROW(exportSlot(3, 4));
  EXPECT_EQ(ui::AskedMessages().back().prompt, U("データブロックの終端が見つかりません！"));
  EXPECT_EQ(ui::AskedMessages().back().title, U("致命的なエラー"));
  EXPECT_EQ(bytes(userMap(3)), before);
  EXPECT_TRUE(QDir(out).entryList(QDir::Files).isEmpty());
}

// The typed names are used up one for each input box. A refused name costs three entries: the box,
// the message and the box again. An empty name ends the export without a message, so "sub/x"
// followed by "" also makes three.
TEST_F(StageUnitTest, ExportNames) {
  struct Case {
    const char* name;
    int slot;
    std::vector<QString> typed;
    QString file;  // empty: nothing is written
    int asked;     // input boxes and messages
  };
  const Case cases[] = {
      {"empty comment, empty name ends it", 7, {""}, "", 1},
      {"a typed .UNT gets a second one", 3, {"a.UNT"}, "a.UNT.UNT", 1},
      {"a path is no file name: asked again", 3, {"../escape", "plain"}, "plain.UNT", 3},
      {"a path, then an empty name", 3, {"sub/x", ""}, "", 3},
      {"a hidden file is no file name: asked again", 3, {".hidden", "plain"}, "plain.UNT", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui::AskedMessages().clear();
    // Files of the case before are removed, since the check below compares the whole listing of
    // the folder.
    for (const QString& f : QDir(out).entryList(QDir::Files)) QFile::remove(QDir(out).filePath(f));
    typed.assign(c.typed.begin(), c.typed.end());
    chooserConfirms(out);
    exportSlot(1, c.slot);
    // This listing leaves out hidden files, so for ".hidden" it is the count of three on the next
    // line that shows the name was refused.
    EXPECT_EQ(QDir(out).entryList(QDir::Files), c.file.isEmpty() ? QStringList() : QStringList({c.file}));
    EXPECT_EQ(int(ui::AskedMessages().size()), c.asked);
    // The listing above covers the chosen folder alone, so a file written by following "../" has
    // to be looked for separately.
    EXPECT_FALSE(QFile::exists(path("escape.UNT")));
  }
}

TEST_F(StageUnitTest, ExportReplacesAFileOfTheSameNameAndRetriesAnUnwritableTarget) {
  writeUnit("alpha.UNT", {"old"});
  typed = {"alpha"};
  chooserConfirms(out);
  exportSlot(1, 3);
  EXPECT_EQ(lines(QDir(out).filePath("alpha.UNT")), SlotStage(3, "alpha"));
  EXPECT_EQ(ui::AskedMessages().size(), 1u) << "replaced without a question";

  // A folder that is not there: the message, then the name again.
  ui::AskedMessages().clear();
  // The first name meets the missing folder and the empty second one ends the retry. That gives
  // three entries: box, message, box. The sound count stays at 1, from the successful export
  // above.
  typed = {"gone", ""};
  chooserConfirms(path("no-such-folder"));
  exportSlot(1, 3);
  ASSERT_EQ(ui::AskedMessages().size(), 3u);
  EXPECT_EQ(ui::AskedMessages()[1].prompt,
            "[ " + QDir(path("no-such-folder")).filePath("gone.UNT") + " ]\r" +
                U("ファイルが書きこめません。\r保存ファイル名を変更すると書きこめるようになる可能性はあります。"));
  EXPECT_TRUE(ui::AskedMessages()[2].isInput);
  EXPECT_EQ(count("Sound20"), 1);
}

TEST_F(StageUnitTest, CancellingTheChooserStopsBoth) {
  const QByteArray before = bytes(userMap(1));
  typed = {"x"};
  chooserCancels();
  openSlots([](FormSelect& s) {
    s.OptStage[3]->setValue(true);
    s.pressKey('O', ShiftMaskCtrl);
    s.pressKey('I', ShiftMaskCtrl);
  });
  EXPECT_EQ(chooserCaptions, QStringList({U("ステージ単位データの保存"), U("ステージ単位データの読込")}));
  EXPECT_TRUE(QDir(out).entryList(QDir::Files).isEmpty());
  EXPECT_EQ(bytes(userMap(1)), before);
}
