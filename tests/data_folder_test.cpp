// Started from a folder without the game's data, the program works in the
// per-user data folder, fills it with the shipped files and keeps the player's own.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include "platform/system.h"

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
}  // namespace

TEST(DataFolder, FillsThePerUserFolderAndNeverTouchesUserFiles) {
  QTemporaryDir shipped, home, elsewhere;
  const QString old = QDir::currentPath();
  const QByteArray oldXdg = qgetenv("XDG_DATA_HOME");
  qputenv("XDG_DATA_HOME", home.path().toUtf8());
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

  QDir::setCurrent(elsewhere.path());
  const QString now = platform::PrepareDataFolder(shipped.path());
  EXPECT_EQ(QFileInfo(now).canonicalFilePath(), QFileInfo(user).canonicalFilePath());
  EXPECT_EQ(QFileInfo(QDir::currentPath()).canonicalFilePath(), QFileInfo(user).canonicalFilePath());
  EXPECT_EQ(get(user + "/MapData.DAT"), "new stages");
  EXPECT_EQ(get(user + "/BGM0.mid"), "tune") << "an older copy is replaced";
  EXPECT_EQ(get(user + "/PlayInfo.DAT"), "my record");
  EXPECT_EQ(get(user + "/YourMD01.DAT"), "my stages");

  // A folder that holds the game's data is used as it is.
  QDir::setCurrent(shipped.path());
  EXPECT_EQ(QFileInfo(platform::PrepareDataFolder(shipped.path())).canonicalFilePath(),
            QFileInfo(shipped.path()).canonicalFilePath());

  QDir::setCurrent(old);
  if (oldXdg.isEmpty())
    qunsetenv("XDG_DATA_HOME");
  else
    qputenv("XDG_DATA_HOME", oldXdg);
}
