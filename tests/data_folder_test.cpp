// Started from a folder without the game's data, the program works in the
// per-user data folder, fills it with the shipped files and keeps the player's
// own; a folder it cannot make or fill is said before the title, and the
// program ends. A damaged copy of the stages kept there is said, and the
// shipped stages are played.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/system.h"
#include "play/form_main.h"
#include "shell/form_title.h"
#include "tests/case_name.h"
#include "tests/scoped_env.h"
#include "tests/screen_fixture.h"
#include "ui/keys.h"

namespace {
void put(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}
QByteArray get(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// XDG_DATA_HOME set for the life of the object.
struct DataHome : ScopedEnv {
  explicit DataHome(const QString& path) : ScopedEnv("XDG_DATA_HOME", QFile::encodeName(path)) {}
};
}  // namespace

TEST(DataFolder, FillsThePerUserFolderAndNeverTouchesUserFiles) {
  QTemporaryDir shipped, home, elsewhere;
  const QString old = QDir::currentPath();
  DataHome dataHome(home.path());
  put(shipped.filePath("MapData.DAT"), "new stages");
  put(shipped.filePath("BGM0.mid"), "tune");
  put(shipped.filePath("PlayInfo.DAT"), "never shipped");
  const QString user = home.filePath("korimo");
  QDir().mkpath(user);
  put(user + "/PlayInfo.DAT", "my record");
  put(user + "/YourMD01.DAT", "my stages");
  put(user + "/BGM0.mid", "older tune");
  {
    QFile older(user + "/BGM0.mid");
    ASSERT_TRUE(older.open(QIODevice::ReadWrite));
    older.setFileTime(QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime);
  }

  put(shipped.filePath("Advice.dat"), "new advice");
  put(user + "/Advice.dat", "advice kept read-only");
  {
    QFile kept(user + "/Advice.dat");
    ASSERT_TRUE(kept.open(QIODevice::ReadWrite));
    kept.setFileTime(QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime);
    kept.close();
    ASSERT_TRUE(kept.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
  }

  QDir::setCurrent(elsewhere.path());
  const platform::DataFolder now = platform::PrepareDataFolder(shipped.path());
  EXPECT_TRUE(now.ready);
  EXPECT_EQ(QFileInfo(now.dir).canonicalFilePath(), QFileInfo(user).canonicalFilePath());
  EXPECT_EQ(QFileInfo(QDir::currentPath()).canonicalFilePath(), QFileInfo(user).canonicalFilePath());
  EXPECT_EQ(get(user + "/MapData.DAT"), "new stages");
  EXPECT_EQ(get(user + "/BGM0.mid"), "tune") << "an older copy is replaced";
  EXPECT_EQ(get(user + "/Advice.dat"), "advice kept read-only") << "a read-only copy stays, and the folder serves";
  EXPECT_EQ(get(user + "/PlayInfo.DAT"), "my record");
  EXPECT_EQ(get(user + "/YourMD01.DAT"), "my stages");

  // A folder that holds the game's data is used as it is.
  QDir::setCurrent(shipped.path());
  const platform::DataFolder here = platform::PrepareDataFolder(shipped.path());
  EXPECT_TRUE(here.ready);
  EXPECT_EQ(QFileInfo(here.dir).canonicalFilePath(), QFileInfo(shipped.path()).canonicalFilePath());
  QDir::setCurrent(old);
}

// Each way the per-user folder can fail: the program says which folder, in a
// fatal message before any window, and ends. Root may write anywhere, so the
// cases stand as root too: a file where a folder must be, and a copy that the
// file calls' seam fails.
struct FolderFault {
  std::string name;
  // Prepares the data home; returns the folder the message must name.
  std::function<QString(const QString& home)> prepare;
  bool failFirstWrite = false;
  bool needsNoRoot = false;
};

void PrintTo(const FolderFault& f, std::ostream* os) { *os << f.name; }

class DataFolderFaultTest : public ScreenTest, public ::testing::WithParamInterface<FolderFault> {};

TEST_P(DataFolderFaultTest, IsSaidBeforeTheTitleAndEndsTheProgram) {
  const FolderFault& fault = GetParam();
  if (fault.needsNoRoot && ::geteuid() == 0)
    GTEST_SKIP() << "root writes into any folder; the cases with a file in the folder's place cover this path";
  QTemporaryDir shipped, home;
  put(shipped.filePath("MapData.DAT"), "stages");
  put(shipped.filePath("Advice.dat"), "advice");
  const QString folder = fault.prepare(home.path());
  DataHome dataHome(fault.failFirstWrite || fault.needsNoRoot ? home.path() : home.filePath("data"));
  if (fault.failFirstWrite) {
    platform::ResetFileCalls();
    // The first write of a copy fails, as on a full disk.
    QTemporaryDir probe;
    {
      DataHome probeHome(probe.path());
      platform::PrepareDataFolder(shipped.path());
    }
    QDir::setCurrent(dir.path());
    int write = 0;
    const auto& calls = platform::WatchedFileCalls();
    for (size_t i = 0; i < calls.size() && !write; ++i)
      if (calls[i].call == platform::FileCall::Write) write = static_cast<int>(i) + 1;
    ASSERT_GT(write, 0);
    platform::ResetFileCalls();
    platform::FailFileCall(write, ENOSPC);
  }
  const bool ended = endsTheProgram([&] { game().PrepareDataFolder(shipped.path()); });
  platform::StopWatchingFileCalls();
  EXPECT_TRUE(ended) << "the program goes on without its data folder";
  EXPECT_EQ(platform::ProcessEndStatus(), ExitFatalError);
  ASSERT_EQ(ui::AskedMessages().size(), 1u);
  const ui::MessageRecord& m = ui::AskedMessages()[0];
  EXPECT_EQ(m.prompt, QString::fromUtf8("データフォルダ[") + folder +
                          QString::fromUtf8("]を用意できませんでした。\r強制終了します。"));
  EXPECT_EQ(m.title, QString::fromUtf8("致命的なエラー"));
  EXPECT_EQ(m.style, ui::vbOKOnly | ui::vbCritical);
  EXPECT_FALSE(QFileInfo::exists(path("MapData.DAT"))) << "nothing copied where the game was started";
  EXPECT_EQ(QFileInfo(QDir::currentPath()).canonicalFilePath(), QFileInfo(dir.path()).canonicalFilePath());
  QFile::setPermissions(home.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

const FolderFault FolderFaults[] = {
    {"data home is a file",
     [](const QString& home) {
       put(home + "/data", "a file");
       return home + "/data/korimo";
     }},
    {"data folder is a file",
     [](const QString& home) {
       QDir().mkpath(home + "/data");
       put(home + "/data/korimo", "a file");
       return home + "/data/korimo";
     }},
    {"a shipped file cannot be written", [](const QString& home) { return home + "/korimo"; }, true},
    {"data home without the right to write",
     [](const QString& home) {
       QFile::setPermissions(home, QFile::ReadOwner | QFile::ExeOwner);
       return home + "/korimo";
     },
     false, true},
};

INSTANTIATE_TEST_SUITE_P(Faults, DataFolderFaultTest, ::testing::ValuesIn(FolderFaults), CaseName());

// A copy of the stages that the player keeps in the data folder, read-only
// and older than ours, so start-up cannot put ours back. A damaged one is
// named at start-up with what to do and stays as it is; the stages then start
// from the shipped copy instead of ending the game at every start.
struct KeptStages {
  std::string name;
  std::function<QByteArray(const QByteArray& shipped)> bytes;
  bool damaged;
  mode_t mode = 0444;
};

void PrintTo(const KeptStages& k, std::ostream* os) { *os << k.name; }

// The shipped stages without one block, head to end line.
QByteArray withoutBlock(const QByteArray& stages, const QByteArray& no) {
  const qsizetype at = stages.indexOf("@" + no + "\r\n");
  const qsizetype end = stages.indexOf("END@" + no + "\r\n", at) + 8;
  return stages.left(at) + stages.mid(end);
}

class KeptStagesTest : public ScreenTest, public ::testing::WithParamInterface<KeptStages> {};

TEST_P(KeptStagesTest, ADamagedCopyIsNamedAtStartUpAndEveryStageStarts) {
  const KeptStages& c = GetParam();
  if (c.mode == 0 && ::geteuid() == 0) GTEST_SKIP() << "root reads a file without the right to read it";
  QTemporaryDir shipped, home;
  const QString shippedStages = shipped.filePath("MapData.DAT");
  ASSERT_TRUE(QFile::copy(KORIMO_SOURCE_DIR "/data/MapData.DAT", shippedStages));
  const QByteArray keptBytes = c.bytes(get(shippedStages));
  const QString user = home.filePath("korimo");
  const QString kept = user + "/MapData.DAT";
  ASSERT_TRUE(QDir().mkpath(user));
  put(kept, keptBytes);
  {
    QFile older(kept);
    ASSERT_TRUE(older.open(QIODevice::ReadWrite));
    older.setFileTime(QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime);
  }
  ASSERT_EQ(::chmod(QFile::encodeName(kept).constData(), c.mode), 0);
  DataHome dataHome(home.path());

  try {
    game().PrepareDataFolder(shipped.path());
    if (c.damaged) {
      ASSERT_EQ(ui::AskedMessages().size(), 1u);
      const ui::MessageRecord& said = ui::AskedMessages()[0];
      EXPECT_TRUE(said.prompt.contains("\r[" + kept + "]\r")) << "names the file: " << said.prompt.toStdString();
      EXPECT_TRUE(said.prompt.contains(QString::fromUtf8("削除"))) << "says what to do";
      EXPECT_EQ(said.title, QString::fromUtf8("エラー"));
      EXPECT_EQ(said.style, ui::vbOKOnly | ui::vbExclamation);
    } else {
      EXPECT_TRUE(ui::AskedMessages().empty());
    }
    ui::AskedMessages().clear();
    startGame();
    // Enter on the title plays the stage shown; every other stage starts as well.
    forms().Title().pressKey(ui::vbKeyReturn);
    for (int stage = 2; stage <= LastStage + 1; ++stage) {
      finishIntro();
      EXPECT_TRUE(m().Visible());
      EXPECT_EQ(story().StageNo, stage - 1);
      if (stage <= LastStage) OpenStage(stage);
    }
  } catch (const ProgramEnded&) {
    ADD_FAILURE() << "the game ended: " << (ui::AskedMessages().empty() ? "" : ui::AskedMessages().back().prompt.toStdString());
  }
  EXPECT_TRUE(ui::AskedMessages().empty());
  EXPECT_EQ(story().MapFilePath, c.damaged ? shippedStages : kept);

  // The player's copy is as it was.
  ::chmod(QFile::encodeName(kept).constData(), 0644);
  EXPECT_EQ(get(kept), keptBytes);
  ::chmod(QFile::encodeName(kept).constData(), c.mode);
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(kept).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, c.mode);
  QDir::setCurrent(dir.path());
}

const KeptStages KeptStagesCases[] = {
    {"random bytes",
     [](const QByteArray&) {
       std::mt19937 random(31);
       QByteArray b;
       for (int i = 0; i < 4096; ++i) b += static_cast<char>(random() & 0xFF);
       return b;
     },
     true},
    {"empty", [](const QByteArray&) { return QByteArray(); }, true},
    {"a stage missing", [](const QByteArray& s) { return withoutBlock(s, "17"); }, true},
    // The file ends a few lines into the last stage's block.
    {"the last stage cut short", [](const QByteArray& s) { return s.left(s.indexOf("@30\r\n") + 40); }, true},
    {"no right to read it", [](const QByteArray& s) { return s; }, true, 0},
    {"intact", [](const QByteArray& s) { return s; }, false},
};

INSTANTIATE_TEST_SUITE_P(Copies, KeptStagesTest, ::testing::ValuesIn(KeptStagesCases), CaseName());
