// The game on a real disk that is full: a small tmpfs mounted over the data
// folder, and a filler file that takes the rest of it. Needs the right to mount; skipped
// with the reason where that is missing.
#include <QDir>
#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>

#include "tests/slot_fixture.h"

namespace {

class FullDiskTest : public SlotTest {
 protected:
  bool mounted = false;

  void SetUp() override {
    SlotTest::SetUp();
    // The data folder becomes the small disk, with the music and sounds again.
    const QString shipped = QStringLiteral(KORIMO_SOURCE_DIR "/data");
    if (::mount("tmpfs", QFile::encodeName(dir.path()).constData(), "tmpfs", 0, "size=2m") != 0)
      GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno) << "); the seam tests stand alone";
    mounted = true;
    QDir::setCurrent(dir.path());
    for (const QString& name : QDir(shipped).entryList({"*.mid", "*.wav"}, QDir::Files))
      ASSERT_TRUE(QFile::copy(QDir(shipped).filePath(name), path(name)));
    writeMap({SlotStage(1, "built-in")});
    writeUserMap(1, {SlotStage(3, "alpha"), SlotStage(7, "seven")});
    writeUserMap(2, {SlotStage(5, "five")});
    for (int n = 3; n <= 5; ++n) writeUserMap(n, {});
    startGame();
    ui::AskedMessages().clear();
  }
  void TearDown() override {
    SlotTest::TearDown();
    if (mounted) ::umount2(QFile::encodeName(dir.path()).constData(), MNT_DETACH);
  }

  // Takes every free block of the disk.
  void fill() {
    QFile f(path("filler"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray chunk(4096, 'f');
    while (f.write(chunk) == chunk.size()) {
    }
  }
  QStringList ourTempFiles() const {
    return QDir(dir.path()).entryList({"*" + QString(platform::TempFileSuffix)}, QDir::Files);
  }
};

TEST_F(FullDiskTest, SlotChangesOnAFullDiskChangeNothingAndSaySo) {
  const QByteArray map1 = bytes(userMap(1)), map2 = bytes(userMap(2));
  fill();
  openSlots([](FormSelect& s) {
    s.HScrMap->setValue(1);
    s.OptStage[3]->setValue(true);
    s.ComDelete_Click();
    EXPECT_EQ(s.OptStage[3]->text(), "03:alpha");
    rightPress(s, 7);
    s.HScrMap->setValue(2);
    rightPress(s, 5);
    EXPECT_EQ(s.OptStage[5]->text(), "05:five");
  });
  EXPECT_EQ(bytes(userMap(1)), map1);
  EXPECT_EQ(bytes(userMap(2)), map2);
  EXPECT_EQ(count("Sound4") + count("Sound9"), 0) << "no success sounds";
  const QStringList said = prompts();
  EXPECT_EQ(said.filter(U("[YourMD01.DAT]に書きこめませんでした。")).size(), 1) << said.join(" | ").toStdString();
  EXPECT_EQ(said.filter(U("[YourMD02.DAT]に書きこめませんでした。")).size(), 1) << said.join(" | ").toStdString();
  EXPECT_EQ(ourTempFiles(), QStringList());

  // With room again, the same delete goes through.
  ASSERT_TRUE(QFile::remove(path("filler")));
  openSlots([](FormSelect& s) {
    s.HScrMap->setValue(1);
    s.OptStage[3]->setValue(true);
    s.ComDelete_Click();
  });
  EXPECT_EQ(count("Sound4"), 1);
  EXPECT_FALSE(lines(userMap(1)).contains("@03"));
}

}  // namespace
