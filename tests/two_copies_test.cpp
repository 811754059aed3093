// Two copies of the game on one data folder, each changing its own block of one
// map file again and again, killed at any moment and started again: a change a
// copy reported as done is in the file afterwards, one it reported as failed
// is not, and the file is always whole. And a copy that writes while others
// start and sweep the folder: none of its changes fails. And copies saving the
// play record at once: none loses another's playing time. The copies are the
// file layer alone (tests/programs/map_file_worker.cpp), real processes killed
// with SIGKILL.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <optional>
#include <random>

#include "common/game_text.h"
#include "common/map_blocks.h"
#include "common/play_record.h"
#include "common/play_record_codec.h"
#include "platform/text_file.h"

namespace {

using Value = std::optional<long long>;  // the comment number of a block; none when it is absent

// What change i of a worker leaves: every fourth removes the block.
Value stateAfter(long long i) { return i % 4 == 3 ? Value() : Value(i); }

QList<QByteArray> keeperBlock() {
  QList<QByteArray> b{"@01"};
  for (int r = 0; r < 10; ++r) b << "21212121212121212121";
  b << "keeper" << "00" << "*" << "*" << "*" << "*" << "*" << "0" << "0" << "END@01";
  return b;
}

// The map file read strictly: the header, whole blocks of 21 lines, the keeper
// unchanged, no block twice, CR LF after the last line. Empty text when whole.
QString wholeness(const QByteArray& bytes, std::map<int, Value>* values) {
  if (bytes.isEmpty()) return "the file is empty";
  if (!bytes.endsWith("\r\n")) return "the file does not end with a line end";
  QList<QByteArray> lines = bytes.split('\n');
  lines.removeLast();
  for (QByteArray& l : lines) {
    if (!l.endsWith('\r')) return "a line without CR";
    l.chop(1);
  }
  if (lines.size() < 2 || lines[0] != "<YourMD01.DAT>" || lines[1] != "<KORIMO MAPDATA FOR USERS>") return "header";
  if ((lines.size() - 2) % 21 != 0) return QString("%1 lines: a torn block").arg(lines.size());
  bool keeper = false;
  for (qsizetype at = 2; at < lines.size(); at += 21) {
    const QList<QByteArray> b = lines.mid(at, 21);
    const int no = b[0].mid(1).toInt();
    if (!b[0].startsWith('@') || b[20] != BlockEndLine(no)) return "block without its ends at line " + QString::number(at);
    if (no == 1) {
      if (keeper || b != keeperBlock()) return "the untouched block changed";
      keeper = true;
      continue;
    }
    if (values->count(no) == 0) return "a block of no copy: " + QString::number(no);
    if ((*values)[no]) return "block " + QString::number(no) + " twice";
    if (!b[11].startsWith(TwoDigits(no).toLatin1() + "-")) return "block " + QString::number(no) + " holds " + QString(b[11]);
    (*values)[no] = b[11].mid(3).toLongLong();
  }
  return keeper ? QString() : QString("the untouched block is gone");
}

struct Copy {
  int block;
  long long next = 0;  // the first change of its next run
  Value state;         // what its block holds now
  QString report;
  QProcess process;
};

// The report lines of a run: change number and whether it was done.
std::vector<std::pair<long long, bool>> readReport(const QString& path) {
  std::vector<std::pair<long long, bool>> out;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return out;
  for (const QByteArray& line : f.readAll().split('\n')) {
    const QList<QByteArray> parts = line.split(' ');
    if (parts.size() == 2) out.emplace_back(parts[0].toLongLong(), parts[1] == "done");
  }
  return out;
}

qint64 reportLines(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll().count('\n') : 0;
}

}  // namespace

TEST(TwoCopies, ChangesOfCopiesKilledAtAnyMomentAreThereWhenDoneAndAbsentWhenFailed) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString map = dir.filePath("YourMD01.DAT");
  ASSERT_EQ(platform::WriteRawLines(map, QList<QByteArray>{"<YourMD01.DAT>", "<KORIMO MAPDATA FOR USERS>"} + keeperBlock()),
            platform::FileStatus::Ok);
  Copy copies[2];
  copies[0].block = 5;
  copies[1].block = 7;
  std::mt19937 random(20);
  constexpr int Runs = 30;
  int kills = 0, done = 0;
  for (int run = 0; run < Runs; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    int stopAfter[2];
    for (int c = 0; c < 2; ++c) {
      Copy& copy = copies[c];
      copy.report = dir.filePath(QString("report-%1-%2").arg(c).arg(run));
      // Most runs are cut off after a few reports, at a moment of their own,
      // long before they could make all their changes; some run to their end.
      const bool killed = random() % 4 != 0;
      const int changes = killed ? 100000 : 3 + static_cast<int>(random() % 6);
      stopAfter[c] = killed ? static_cast<int>(random() % 5) : -1;
      copy.process.start(QStringLiteral(MAP_FILE_WORKER),
                         {map, QString::number(copy.block), QString::number(copy.next), QString::number(changes),
                          copy.report});
      ASSERT_TRUE(copy.process.waitForStarted());
    }
    for (int c = 0; c < 2; ++c) {
      Copy& copy = copies[c];
      if (stopAfter[c] < 0) continue;
      while (copy.process.state() == QProcess::Running && reportLines(copy.report) < stopAfter[c])
        QThread::usleep(200);
      QThread::usleep(static_cast<unsigned long>(random() % 3000));
      ASSERT_EQ(copy.process.state(), QProcess::Running) << "it made all its changes before it was killed";
      copy.process.kill();
      ++kills;
    }
    for (Copy& copy : copies) ASSERT_TRUE(copy.process.waitForFinished(60000));

    std::map<int, Value> found{{5, Value()}, {7, Value()}};
    QFile file(map);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString broken = wholeness(file.readAll(), &found);
    ASSERT_TRUE(broken.isEmpty()) << "the map file is not whole: " << broken.toStdString();
    for (Copy& copy : copies) {
      const auto report = readReport(copy.report);
      // The last change reported done, and the one that may have been under
      // way when the copy was killed: the block holds the one or the other.
      Value lastDone = copy.state;
      for (const auto& [i, ok] : report) {
        if (ok) lastDone = stateAfter(i), ++done;
      }
      const long long underWay = report.empty() ? copy.next : report.back().first + 1;
      const Value now = found[copy.block];
      EXPECT_TRUE(now == lastDone || now == stateAfter(underWay))
          << "block " << copy.block << " holds " << (now ? std::to_string(*now) : "nothing") << "; last done "
          << (lastDone ? std::to_string(*lastDone) : "nothing") << ", under way " << underWay;
      for (const auto& [i, ok] : report)
        EXPECT_TRUE(ok) << "change " << i << " of block " << copy.block << " failed with no other copy in its way";
      copy.state = now;
      copy.next = underWay + 1;
    }
    if (::testing::Test::HasFailure()) break;
  }
  // A start of the game with no copy running takes every leftover away.
  platform::RemoveTempFiles(dir.path());
  EXPECT_EQ(QDir(dir.path()).entryList({QString("*") + platform::TempFileSuffix}, QDir::Files | QDir::Hidden),
            QStringList());
  EXPECT_GT(kills, Runs) << "the copies were seldom killed";
  EXPECT_GT(done, Runs) << "few changes were made";
}

// Each copy that starts removes the temporary files interrupted writes left in
// the data folder; the one a running copy is writing, up to its rename, is not
// one of them.
TEST(TwoCopies, AWriterBesideManyCopiesStartingAndSweepingHasEveryChangeDone) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString map = dir.filePath("YourMD01.DAT");
  ASSERT_EQ(platform::WriteRawLines(map, QList<QByteArray>{"<YourMD01.DAT>", "<KORIMO MAPDATA FOR USERS>"} + keeperBlock()),
            platform::FileStatus::Ok);
  constexpr int Sweepers = 6, Changes = 200;
  QProcess sweepers[Sweepers];
  for (QProcess& s : sweepers) {
    s.start(QStringLiteral(MAP_FILE_WORKER), {"sweep", dir.path()});
    ASSERT_TRUE(s.waitForStarted());
  }
  const QString report = dir.filePath("report");
  QProcess writer;
  writer.start(QStringLiteral(MAP_FILE_WORKER), {map, "5", "0", QString::number(Changes), report});
  ASSERT_TRUE(writer.waitForStarted());
  const bool finished = writer.waitForFinished(300000);
  for (QProcess& s : sweepers) {
    EXPECT_EQ(s.state(), QProcess::Running) << "a sweep ended before the writer";
    s.kill();
    s.waitForFinished(60000);
  }
  ASSERT_TRUE(finished);
  EXPECT_EQ(writer.exitCode(), 0);

  const auto lines = readReport(report);
  EXPECT_EQ(lines.size(), static_cast<size_t>(Changes));
  int failed = 0;
  for (const auto& [i, ok] : lines)
    if (!ok) ++failed;
  EXPECT_EQ(failed, 0) << "changes failed with only sweeps beside them";
  std::map<int, Value> found{{5, Value()}};
  QFile file(map);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString broken = wholeness(file.readAll(), &found);
  ASSERT_TRUE(broken.isEmpty()) << "the map file is not whole: " << broken.toStdString();
  EXPECT_EQ(found[5], stateAfter(Changes - 1));
}

// Copies of the game saving the play record at the same moments: each save
// reads the record under the folder's lock up to its rename, so no copy's
// playing time is lost to another's save.
TEST(TwoCopies, SavesOfThePlayRecordAtOnceKeepEveryCopysPlayingTime) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  constexpr int Copies = 3, Saves = 40;
  QProcess copies[Copies];
  for (QProcess& c : copies) {
    c.start(QStringLiteral(MAP_FILE_WORKER), {"record", dir.path(), QString::number(Saves)});
    ASSERT_TRUE(c.waitForStarted());
  }
  for (QProcess& c : copies) {
    ASSERT_TRUE(c.waitForFinished(300000));
    EXPECT_EQ(c.exitCode(), 0) << "a save failed";
  }
  const auto saved = playrecord::DecodeRecordFile(platform::ReadRawLines(PlayInfoPath(dir.path())).lines);
  ASSERT_TRUE(saved.good);
  EXPECT_TRUE(saved.values.PlayTimeKnown);
  EXPECT_EQ(saved.values.PlaySeconds, Copies * Saves);
}
