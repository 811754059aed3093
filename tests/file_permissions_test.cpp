// The player's files as the system sees them: the permissions a new file gets
// under the umask, the permissions, owner and group a replaced file keeps,
// files the player keeps from being written, and files that are symbolic
// links, written through to where they lead.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/text_file.h"
#include "tests/programs/game_writes.h"

namespace {

using gamewrites::Writer;
const std::vector<Writer>& Writers = gamewrites::Writers();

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

namespace {

QByteArray bytesOf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A file as it stands, to see that a refused write left it as it was.
struct Kept {
  QByteArray bytes;
  mode_t mode;
  uid_t owner;
  explicit Kept(const QString& path) : bytes(bytesOf(path)), mode(modeOf(path)), owner(ownerOf(path)) {}
  static uid_t ownerOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_uid : static_cast<uid_t>(-1);
  }
  bool operator==(const Kept& o) const { return bytes == o.bytes && mode == o.mode && owner == o.owner; }
};

void PrintTo(const Kept& k, std::ostream* os) {
  *os << k.bytes.size() << " bytes, mode " << std::oct << k.mode << std::dec << ", owner " << k.owner;
}

void setMode(const QString& path, mode_t mode) { ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0); }

}  // namespace

// A file with no write bit is the player's way of keeping it: no write of the
// game replaces it, for root neither, though the folder would let the rename
// through. A file the user may not write is refused the same way.
TEST(FilePermissions, AFileWithoutAWriteBitIsRefusedAndKeptByteForByte) {
  const mode_t modes[] = {0444, 0400, 0440};
  for (const Writer& w : Writers) {
    for (const mode_t mode : modes) {
      SCOPED_TRACE(std::string(w.name) + ", mode " + QString::number(mode, 8).toStdString());
      QTemporaryDir dir;
      const QString path = QDir(dir.path()).filePath(w.file);
      ASSERT_TRUE(w.write(dir.path(), 0));
      setMode(path, mode);
      const Kept before(path);
      EXPECT_FALSE(w.write(dir.path(), 1));
      EXPECT_EQ(Kept(path), before);
      EXPECT_EQ(filesIn(dir.path()), QStringList{w.file}) << "nothing left beside it";
    }
  }
}

TEST(FilePermissions, AReadOnlyFileALinkLeadsToIsRefusedAndKept) {
  for (const Writer& w : Writers) {
    SCOPED_TRACE(w.name);
    const Folders folders;
    ASSERT_TRUE(w.write(folders.store, 0));
    const QString target = QDir(folders.store).filePath(w.file), link = QDir(folders.data).filePath(w.file);
    ASSERT_TRUE(QFile::link(target, link));
    setMode(target, 0444);
    const Kept before(target);
    EXPECT_FALSE(w.write(folders.data, 1));
    EXPECT_EQ(Kept(target), before);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(filesIn(folders.store), QStringList{w.file});
  }
}

// Beside a link's target or an export no start of the game sweeps: the next
// write into that folder takes what a killed write left there, and leaves a
// temporary file some write still holds.
TEST(FilePermissions, TemporaryFilesAKilledWriteLeftBesideALinksTargetGoWithTheNextWrite) {
  for (const Writer& w : Writers) {
    SCOPED_TRACE(w.name);
    const Folders folders;
    ASSERT_TRUE(w.write(folders.store, 0));
    const QString target = QDir(folders.store).filePath(w.file);
    ASSERT_TRUE(QFile::link(target, QDir(folders.data).filePath(w.file)));
    const QString left = target + ".aB3dE9" + platform::TempFileSuffix;
    const QString held = target + ".Zy8xW7" + platform::TempFileSuffix;
    for (const QString& temp : {left, held}) {
      QFile f(temp);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write("half a write");
    }
    const int fd = ::open(QFile::encodeName(held).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    EXPECT_TRUE(w.write(folders.data, 1));
    ::close(fd);
    EXPECT_EQ(filesIn(folders.store), QStringList({w.file, QFileInfo(held).fileName()}));
  }
}

// As a user who is not root: a file of another user that this one may not
// write is refused although the folder lets anyone rename over it, and so is
// one without a write bit and a record that may not be read; one that is open
// to writing is written. The writes are made by a program run as nobody.
TEST(FilePermissions, AnUnprivilegedUserMayReplaceOnlyWhatItMayWrite) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "needs root to make the files of another user; the cases of one's own files run as this user";
  if (::access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "setpriv is not there to run a program as nobody";
  constexpr uid_t Nobody = 65534;
  const struct {
    const char* name;
    mode_t mode;
    uid_t owner;
    bool written;
  } cases[] = {
      {"root's, open to all", 0666, 0, true},
      {"root's, the others may read it", 0644, 0, false},
      {"root's, read-only", 0444, 0, false},
      {"root's, not to be read", 0000, 0, false},
      {"nobody's own, read-only", 0444, Nobody, false},
      {"nobody's own, not to be read or written", 0000, Nobody, false},
  };
  for (const Writer& w : Writers) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(w.name) + ", " + c.name);
      QTemporaryDir dir;
      setMode(dir.path(), 0777);  // anyone may make and rename files in it
      const QString path = QDir(dir.path()).filePath(w.file);
      ASSERT_TRUE(w.write(dir.path(), 0));
      ASSERT_EQ(::chown(QFile::encodeName(path).constData(), c.owner, c.owner), 0);
      setMode(path, c.mode);
      const Kept before(path);
      QProcess writer;
      writer.start("/usr/bin/setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", "--", GAME_WRITER,
                                        w.file, dir.path(), "1"});
      ASSERT_TRUE(writer.waitForFinished(60000));
      ASSERT_EQ(writer.exitStatus(), QProcess::NormalExit);
      ASSERT_NE(writer.exitCode(), 2) << writer.readAllStandardError().toStdString();
      EXPECT_EQ(writer.exitCode(), c.written ? 0 : 1);
      if (c.written) EXPECT_NE(bytesOf(path), before.bytes);
      else EXPECT_EQ(Kept(path), before);
      EXPECT_EQ(filesIn(dir.path()), QStringList{w.file}) << "nothing left beside it";
    }
  }
}
