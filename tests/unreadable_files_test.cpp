// A map file or the play record that is there but cannot be read: a folder in
// its place, a link that leads nowhere, a file the game may not read. The game
// says the file cannot be read, never that it is missing, and never makes it
// anew or writes over it. Root reads every file whatever its permissions, so the last case has
// the open call fail through the file calls' seam.
#include <QDir>
#include <cerrno>
#include <sys/stat.h>

#include "common/play_record.h"
#include "common/play_record_codec.h"
#include "slots/stage_catalogue.h"
#include "tests/case_name.h"
#include "tests/slot_fixture.h"

namespace {

struct InThePlace {
  std::string name;
  // Puts it in the place of the file at `path`.
  std::function<void(const QString& path)> put;
  // The open call that fails, counted from the start of the reading (0: none).
  int failOpen = 0;
};

void PrintTo(const InThePlace& c, std::ostream* os) { *os << c.name; }

const InThePlace Cases[] = {
    {"a folder", [](const QString& path) { ASSERT_TRUE(QDir().mkdir(path)); }},
    {"a link to nothing", [](const QString& path) { ASSERT_TRUE(QFile::link(path + ".gone", path)); }},
    // Maps 0 and 1 are read (open, read, close each) before map 2.
    {"a file that may not be read", [](const QString&) {}, 7},
};

class UnreadableFileTest : public SlotTest, public ::testing::WithParamInterface<InThePlace> {
 protected:
  QStringList dataFiles() const {
    QStringList names = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.removeAll(".korimo-lock");
    return names;
  }
  // What stands in the file's place, to see that it was left as it was.
  QString what(const QString& path) const {
    const QFileInfo f(path);
    if (f.isSymLink()) return "link to " + f.symLinkTarget();
    if (f.isDir()) return "folder of " + QString::number(QDir(path).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
    return QString::fromLatin1(bytes(path).toHex());
  }
  void failOpen(int call) {
    if (!call) return;
    platform::ResetFileCalls();
    platform::FailFileCall(call, EACCES);
  }
};

}  // namespace

TEST_P(UnreadableFileTest, InPlaceOfAMapFileIsSaidAndNeverMadeAnew) {
  writeUserMap(1, {SlotStage(3, "alpha")});
  writeUserMap(2, {SlotStage(5, "five")});
  for (int n = 3; n <= 5; ++n) writeUserMap(n, {});
  startGame();
  if (!GetParam().failOpen) {
    ASSERT_TRUE(QFile::remove(userMap(2)));
  }
  GetParam().put(userMap(2));
  const QString before = what(userMap(2));
  const QStringList files = dataFiles();
  ui::AskedMessages().clear();

  failOpen(GetParam().failOpen);
  openSlots([](FormSelect& s) {
    platform::StopWatchingFileCalls();
    s.HScrMap->setValue(2);
    EXPECT_EQ(s.OptStage[5]->text(), EmptySlotCaption(5));
    s.HScrMap->setValue(1);
    EXPECT_EQ(s.OptStage[3]->text(), "03:alpha") << "the other map files are read as ever";
  });
  const ui::Message unreadable = MapFileMessage(userMap(2), BlockChange::ReadFailed);
  EXPECT_EQ(prompts(), QStringList{unreadable.prompt});
  EXPECT_EQ(prompts().value(0), U("[YourMD02.DAT]が読めませんでした。\rステージデータは変更されていません。"));
  ASSERT_FALSE(ui::AskedMessages().empty());
  EXPECT_EQ(ui::AskedMessages()[0].title, U("エラー"));
  EXPECT_EQ(what(userMap(2)), before);
  EXPECT_EQ(dataFiles(), files) << "nothing made";

  // A change of one of its slots reads it first, and leaves it alone.
  if (GetParam().failOpen) return;
  ui::AskedMessages().clear();
  openSlots([this](FormSelect& s) {
    s.HScrMap->setValue(2);
    s.OptStage[5]->setValue(true);
    answers = {ui::vbOK};
    s.ComDelete_Click();
    EXPECT_EQ(s.OptStage[5]->text(), EmptySlotCaption(5));
  });
  EXPECT_EQ(prompts().filter(unreadable.prompt).size(), 2) << "the catalogue's, then the delete's";
  EXPECT_EQ(count("Sound4"), 0);
  EXPECT_EQ(what(userMap(2)), before);
  EXPECT_EQ(dataFiles(), files);
}

TEST_P(UnreadableFileTest, InPlaceOfThePlayRecordIsSaidAndNeverMadeAnew) {
  const QString record = PlayInfoPath(dir.path());
  GetParam().put(record);
  if (GetParam().failOpen) {
    // A good record: only the failed open can make it unreadable.
    playrecord::PlayRecordValues good;
    good.StageReached = 9;
    ASSERT_EQ(platform::WriteTextLines(record, playrecord::EncodeRecord(good, "stamp")), platform::FileStatus::Ok);
  }
  const QString before = what(record);
  const QStringList files = dataFiles();

  // The record as the start reads it, its open the first call.
  story().DataDir = dir.path();
  failOpen(GetParam().failOpen ? 1 : 0);
  game().LoadPlayInfo();
  platform::StopWatchingFileCalls();
  EXPECT_EQ(prompts(), QStringList{RecordNotReadMessage().prompt});
  EXPECT_EQ(prompts().value(0), U("[PlayInfo.DAT]が読めませんでした。\rプレイデータはセーヴされません。"));
  EXPECT_EQ(story().StageReached, 1);

  // The player's progress may be in it: no save of this run writes over it.
  ui::AskedMessages().clear();
  story().StageReached = 4;
  game().SavePlayInfo();
  EXPECT_EQ(prompts(), QStringList{U("[PlayInfo.DAT]に書きこめませんでした。\rプレイデータはセーヴされていません。")});
  EXPECT_EQ(what(record), before);
  EXPECT_EQ(dataFiles(), files) << "nothing made";
}

INSTANTIATE_TEST_SUITE_P(InThePlace, UnreadableFileTest, ::testing::ValuesIn(Cases), CaseName());

// A map file the player keeps from being written (no write bit: refused for
// root too) in a folder the game may write: a delete of its slot is refused
// with the write-failure message, and so is clearing it, before its backup
// is made anew; the files are as they were.
TEST_F(SlotTest, AReadOnlyMapFileIsRefusedWithTheWriteFailureMessage) {
  writeUserMap(1, {SlotStage(3, "alpha")});
  ASSERT_EQ(::chmod(QFile::encodeName(userMap(1)).constData(), 0444), 0);
  const QString backup = path("YourMD01.BAK");
  {
    QFile f(backup);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("the stages cleared last time\r\n");
  }
  const QByteArray before = bytes(userMap(1));
  startGame();
  ui::AskedMessages().clear();
  openSlots([this](FormSelect& s) {
    s.HScrMap->setValue(1);
    s.OptStage[3]->setValue(true);
    answers = {ui::vbOK};
    s.ComDelete_Click();
    EXPECT_EQ(s.OptStage[3]->text(), "03:alpha");
  });
  EXPECT_EQ(prompts().filter(U("[YourMD01.DAT]に書きこめませんでした。\rステージデータは変更されていません。")).size(), 1)
      << prompts().join(" | ").toStdString();
  EXPECT_EQ(count("Sound4"), 0);
  EXPECT_EQ(bytes(userMap(1)), before);

  ui::AskedMessages().clear();
  openSlots([this](FormSelect& s) {
    s.HScrMap->setValue(1);
    answers = {ui::vbYes};
    s.mnuAllClear_Click();
    EXPECT_EQ(s.OptStage[3]->text(), "03:alpha");
  });
  EXPECT_EQ(prompts().filter(U("ファイルが書きこめません。")).size(), 1) << prompts().join(" | ").toStdString();
  EXPECT_EQ(bytes(userMap(1)), before);
  EXPECT_EQ(bytes(backup), "the stages cleared last time\r\n");
  EXPECT_EQ(QFileInfo(userMap(1)).permissions() & QFile::WriteOwner, 0);
}
