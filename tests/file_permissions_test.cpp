// The player's files as the system sees them: the permissions a new file gets
// under the umask, the permissions, owner and group a replaced file keeps, and
// files that are symbolic links, written through to where they lead.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "common/map_files.h"
#include "common/play_record.h"
#include "common/story.h"
#include "platform/text_file.h"
#include "play/answer_file.h"

namespace {

// The three kinds of file the game writes for the player, each as the game
// writes it. True when the write was done.
struct Writer {
  const char* name;
  const char* file;
  std::function<bool(const QString& dir, int round)> write;
};

QList<QByteArray> stage(int round) {
  QList<QByteArray> b{"@05"};
  for (int r = 0; r < 10; ++r) b << "20202020202020202020";
  b << "round " + QByteArray::number(round) << "00" << "*" << "*" << "*" << "*" << "*" << "0" << "0" << "END@05";
  return b;
}

const Writer Writers[] = {
    {"map file", "YourMD01.DAT",
     [](const QString& dir, int round) {
       return ReplaceBlock(QDir(dir).filePath("YourMD01.DAT"), 5, stage(round)) == BlockChange::Done;
     }},
    {"play record", "PlayInfo.DAT",
     [](const QString& dir, int round) {
       Story story;
       story.DataDir = dir;
       story.StageReached = static_cast<int16_t>(1 + round);
       return SavePlayInfo(story);
     }},
    {"answer file", "route.ANS",
     [](const QString& dir, int round) {
       return platform::WriteTextLines(QDir(dir).filePath("route.ANS"),
                                       AnswerFileLines("route.ANS", QString("%1%1%1\r").arg(round % 10))) ==
              platform::FileStatus::Ok;
     }},
};

mode_t modeOf(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The files of a folder, our lock file left out: it is made once and stays.
QStringList filesIn(const QString& dir) {
  QStringList names = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  names.removeAll(".korimo-lock");
  return names;
}

// The data folder, and a folder of the player's own where links lead.
struct Folders {
  QTemporaryDir root;
  QString data = root.filePath("data"), store = root.filePath("store");
  Folders() { QDir().mkpath(data), QDir().mkpath(store); }
};

class Umask {
 public:
  explicit Umask(mode_t m) : old_(::umask(m)) {}
  ~Umask() { ::umask(old_); }

 private:
  mode_t old_;
};

}  // namespace

TEST(FilePermissions, NewFilesFollowTheUmaskAndReplacedFilesKeepTheirPermissions) {
  struct Case {
    const char* name;
    mode_t umask;
    mode_t before;  // 0: the file is new
    mode_t after;
  };
  const Case cases[] = {
      {"new under 022", 022, 0, 0644},
      {"new under 077", 077, 0, 0600},
      {"0600 under 022", 022, 0600, 0600},
      {"0664 under 077", 077, 0664, 0664},
      {"0640 under 0", 0, 0640, 0640},
  };
  for (const Writer& w : Writers) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(w.name) + ", " + c.name);
      QTemporaryDir dir;
      const QString path = QDir(dir.path()).filePath(w.file);
      if (c.before) {
        ASSERT_TRUE(w.write(dir.path(), 0));
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), c.before), 0);
      }
      const Umask mask(c.umask);
      ASSERT_TRUE(w.write(dir.path(), 1));
      EXPECT_EQ(modeOf(path), c.after) << std::oct << modeOf(path);
      EXPECT_EQ(filesIn(dir.path()), QStringList{w.file});
    }
  }
}

TEST(FilePermissions, ACopyKeepsItsSourcesPermissionsWithinTheUmask) {
  // The backup of a map file that only its player may read is no more open.
  QTemporaryDir dir;
  const QString map = dir.filePath("YourMD01.DAT"), backup = dir.filePath("YourMD01.BAK");
  ASSERT_EQ(platform::WriteTextLines(map, {"stages"}), platform::FileStatus::Ok);
  ASSERT_EQ(::chmod(QFile::encodeName(map).constData(), 0600), 0);
  const Umask mask(022);
  ASSERT_TRUE(platform::CopyFileOver(map, backup));
  EXPECT_EQ(modeOf(backup), 0600u);
}

TEST(FilePermissions, AReplacedFileKeepsItsOwnerAndGroup) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "only root can give a file to another owner; for others the owner is the writer already";
  for (const Writer& w : Writers) {
    SCOPED_TRACE(w.name);
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(w.file);
    ASSERT_TRUE(w.write(dir.path(), 0));
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 4321, 4322), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    ASSERT_TRUE(w.write(dir.path(), 1));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 4322u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
  }
}

TEST(FilePermissions, AFileThatIsALinkIsWrittenThroughAndTheLinkStays) {
  for (const Writer& w : Writers) {
    SCOPED_TRACE(w.name);
    const Folders folders;
    const QString &data = folders.data, &store = folders.store;
    ASSERT_TRUE(w.write(store, 0));
    const QString target = QDir(store).filePath(w.file), link = QDir(data).filePath(w.file);
    const QByteArray stored = [&] {
      QFile f(target);
      return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0600), 0);
    const QByteArray linkText = "../store/" + QByteArray(w.file);
    ASSERT_EQ(::symlink(linkText.constData(), QFile::encodeName(link).constData()), 0);

    ASSERT_TRUE(w.write(data, 1));
    EXPECT_EQ(QFile::symLinkTarget(link), QFileInfo(target).absoluteFilePath()) << "the link stays";
    char text[256] = {};
    ASSERT_GT(::readlink(QFile::encodeName(link).constData(), text, sizeof text - 1), 0);
    EXPECT_EQ(QByteArray(text), linkText);
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_NE(f.readAll(), stored) << "the file the link leads to has the new content";
    EXPECT_EQ(modeOf(target), 0600u);
    EXPECT_EQ(filesIn(data), QStringList{w.file});
    EXPECT_EQ(filesIn(store), QStringList{w.file}) << "no temporary file is left beside the target";
  }
}

TEST(FilePermissions, ALinkThatLeadsNowhereIsRefusedAndNothingIsMade) {
  for (const Writer& w : Writers) {
    SCOPED_TRACE(w.name);
    const Folders folders;
    const QString &data = folders.data, &store = folders.store;
    const QString link = QDir(data).filePath(w.file);
    ASSERT_EQ(::symlink("../store/gone", QFile::encodeName(link).constData()), 0);
    EXPECT_FALSE(w.write(data, 1));
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), QDir(store).filePath("gone"));
    EXPECT_FALSE(QFileInfo::exists(QDir(store).filePath("gone")));
    EXPECT_EQ(filesIn(data), QStringList{w.file});
    EXPECT_EQ(filesIn(store), QStringList());
  }
}
