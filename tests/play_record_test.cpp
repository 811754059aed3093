#include "common/play_record.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/play_record_codec.h"
#include "platform/testing.h"
#include "platform/text_file.h"
#include "ending/form_ending.h"
#include "play/form_main.h"
#include "shell/form_title.h"
#include "shell/game.h"
#include "tests/case_name.h"
#include "tests/screen_fixture.h"
#include "ui/keys.h"
#include "ui/msgbox.h"
#include "ui/testing.h"

using playrecord::DecodeRecord;
using playrecord::EncodeRecordLine;
using playrecord::PlayRecordValues;

namespace {

PlayRecordValues Values(int16_t reached, bool bgm = true, bool sound = true, int32_t seconds = -1) {
  PlayRecordValues v;
  v.BgmOn = bgm;
  v.SoundOn = sound;
  v.StageReached = reached;
  v.PlaySeconds = seconds < 0 ? 0 : seconds;
  v.PlayTimeKnown = seconds >= 0;
  return v;
}

QStringList File(const QString& recordLine) {
  return {QString::fromLatin1(playrecord::RecordTitle), "2024/01/02 03:04:05", recordLine};
}

QString WithChar(QString line, int pos1, QChar c) {
  line[pos1 - 1] = c;
  return line;
}
QString Bumped(const QString& line, int pos1) { return WithChar(line, pos1, QChar(line[pos1 - 1].unicode() + 1)); }

// --- codec ------------------------------------------------------------------

TEST(PlayRecordCodec, EveryComputedCharacterIsPrintableAndNotBlank) {
  for (int reached = 1; reached <= 30; ++reached) {
    // 999999999 has the largest digit sum a stored time can have in a 32-bit count.
    for (int32_t seconds : {0, 5, 9, 59, 99, 3725, 99999, 999999999, 2147483647}) {
      const QString line = EncodeRecordLine(Values(reached, true, true, seconds));
      for (qsizetype i = 4; i < line.size(); ++i) {
        const ushort c = line[i].unicode();
        EXPECT_TRUE(c > 32 && c < 127) << "stage " << reached << " time " << seconds << " pos " << i + 1;
      }
    }
  }
  // Every digit sum up to the modulus and beyond gives a printable time check.
  for (int sum = 0; sum < 200; ++sum) {
    const int c = playrecord::TimeOffset + sum % playrecord::TimeModulus;
    EXPECT_TRUE(c > 32 && c < 127) << sum;
  }
}

TEST(PlayRecordCodec, LengthWithAndWithoutTime) {
  EXPECT_EQ(EncodeRecordLine(Values(4)).size(), 10);
  EXPECT_EQ(EncodeRecordLine(Values(4, true, true, 0)).size(), 12);
  EXPECT_EQ(EncodeRecordLine(Values(4, true, true, 3725)).size(), 15);
  EXPECT_TRUE(EncodeRecordLine(Values(4, false, true)).startsWith("PI01"));
}

struct DecodeCase {
  std::string name;
  std::function<QStringList()> lines;
  bool good;
  int16_t reached;
  bool timeKnown;
  int32_t seconds;
  bool bgm, sound;
};
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

const QString Timed = EncodeRecordLine(Values(17, true, false, 3725));
const QString Untimed = EncodeRecordLine(Values(9, false, true));

const DecodeCase DecodeCases[] = {
    {"round trip with time", [] { return File(Timed); }, true, 17, true, 3725, true, false},
    {"round trip without time", [] { return File(Untimed); }, true, 9, false, 0, false, true},
    {"stage 30 and time 0", [] { return File(EncodeRecordLine(Values(30, true, true, 0))); }, true, 30, true, 0, true,
     true},
    {"blanks after the line", [] { return File(Timed + "   "); }, true, 17, true, 3725, true, false},
    {"progress 0 changed", [] { return File(Bumped(Timed, 5)); }, false, 1, false, 0, true, false},
    {"progress 2 changed", [] { return File(Bumped(Timed, 7)); }, false, 1, false, 0, true, false},
    {"check 0 changed", [] { return File(Bumped(Timed, 8)); }, false, 1, false, 0, true, false},
    {"check 1 changed keeps settings", [] { return File(Bumped(Untimed, 9)); }, false, 1, false, 0, false, true},
    {"check 2 changed", [] { return File(Bumped(Timed, 10)); }, false, 1, false, 0, true, false},
    {"time check changed", [] { return File(Bumped(Timed, Timed.size())); }, true, 17, false, 0, true, false},
    {"time digit changed", [] { return File(WithChar(Timed, 11, '4')); }, true, 17, false, 0, true, false},
    {"one character after the checks", [] { return File(Untimed + "7"); }, true, 9, false, 0, false, true},
    {"nine characters", [] { return File(Untimed.left(9)); }, false, 1, false, 0, true, true},
    {"empty file", [] { return QStringList(); }, false, 1, false, 0, true, true},
    {"no PI line", [] { return QStringList{QString::fromLatin1(playrecord::RecordTitle), "x", "pi" + Timed.mid(2)}; },
     false, 1, false, 0, true, true},
    {"blanks before PI", [] { return File("  " + Timed); }, false, 1, false, 0, true, true},
    {"first of several PI lines counts",
     [] { return QStringList{EncodeRecordLine(Values(5)), Timed, EncodeRecordLine(Values(12))}; }, true, 5, false, 0,
     true, true},
    {"bad first PI line is not skipped", [] { return QStringList{"PI11", Timed}; }, false, 1, false, 0, true, true},
    {"settings 1 and 0", [] { return File(WithChar(WithChar(Timed, 3, '1'), 4, '0')); }, true, 17, true, 3725, true,
     false},
    {"settings letters leave both on", [] { return File(WithChar(WithChar(Untimed, 3, 'x'), 4, 'Z')); }, true, 9,
     false, 0, true, true},
    {"settings 0 0", [] { return File(WithChar(WithChar(Timed, 3, '0'), 4, '0')); }, true, 17, true, 3725, false,
     false},
    // Hand-made but self-consistent records that the game never writes.
    {"progress beyond stage 30",
     [] {
       QString l = Untimed;
       for (int i = 0; i < 3; ++i) {
         l[4 + i] = QChar(playrecord::ProgressBase + 31 + playrecord::SlotStep * i);
         l[7 + i] = QChar(l[4 + i].unicode() + playrecord::CheckDifference);
       }
       return File(l);
     },
     false, 1, false, 0, false, true},
    {"time part with a letter",
     [] {
       // "1a2" sums to 3 like "12" does, so the check matches.
       return File(Untimed + "1a2" + QChar(playrecord::TimeOffset + 3));
     },
     true, 9, false, 0, false, true},
    {"time beyond 32 bits",
     [] {
       const QString digits = "99999999999";
       return File(Untimed + digits + QChar(playrecord::TimeOffset + 99 % playrecord::TimeModulus));
     },
     true, 9, false, 0, false, true},
};

class PlayRecordDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(PlayRecordDecode, Outcome) {
  const DecodeCase& c = GetParam();
  const auto r = DecodeRecord(c.lines());
  EXPECT_EQ(r.good, c.good);
  EXPECT_EQ(r.values.StageReached, c.reached);
  EXPECT_EQ(r.values.PlayTimeKnown, c.timeKnown);
  EXPECT_EQ(r.values.PlaySeconds, c.seconds);
  EXPECT_EQ(r.values.BgmOn, c.bgm);
  EXPECT_EQ(r.values.SoundOn, c.sound);
  if (!c.good) {
    for (int16_t s : r.values.ProgressSlots) EXPECT_EQ(s, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayRecordDecode, ::testing::ValuesIn(DecodeCases), CaseName());

// --- the file and the settings ---------------------------------------------

// The record read and written as the game does it: the shell says what failed.
class PlayRecordFile : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    game.story.DataDir = dir.path();
    for (bool* setting : settings()) *setting = true;
    ui::AskedMessages().clear();
  }
  std::vector<bool*> settings() { return {&game.story.MusicOn, &game.story.SoundOn}; }
  void LoadPlayInfo() { game.LoadPlayInfo(); }
  void SavePlayInfo() { game.SavePlayInfo(); }
  void writeBytes(const QByteArray& bytes) {
    QFile f(PlayInfoPath(dir.path()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  QByteArray readBytes() {
    QFile f(PlayInfoPath(dir.path()));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  void expectBadRecordMessage() {
    ASSERT_EQ(ui::AskedMessages().size(), 1u);
    const auto& m = ui::AskedMessages()[0];
    EXPECT_EQ(m.prompt, QString::fromUtf8("セーヴデータが読めません。\rこれまでセーヴされたものは、すべて無効となります。"));
    EXPECT_EQ(m.title, QString::fromUtf8("エラー"));
    EXPECT_EQ(m.style, ui::vbOKOnly | ui::vbCritical);
    EXPECT_EQ(game.story.StageReached, 1);
    EXPECT_EQ(game.story.PlayTimeKnown, 0);
  }

  QTemporaryDir dir;
  Game game;
};

TEST_F(PlayRecordFile, SavedRecordReadsBack) {
  game.story.StageReached = 23;
  game.story.PlaySeconds = 86399;
  game.story.PlayTimeKnown = -1;
  game.story.MusicOn = false;
  SavePlayInfo();
  const auto lines = platform::ReadTextLines(PlayInfoPath(dir.path())).lines;
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[0], "<Players' Information> For Korimo");
  EXPECT_TRUE(readBytes().endsWith("\r\n"));

  game.story.StageReached = 2;
  game.story.PlaySeconds = 0;
  game.story.PlayTimeKnown = 0;
  LoadPlayInfo();
  EXPECT_TRUE(ui::AskedMessages().empty());
  EXPECT_EQ(game.story.StageReached, 23);
  EXPECT_EQ(game.story.PlaySeconds, 86399);
  EXPECT_EQ(game.story.PlayTimeKnown, -1);
  EXPECT_FALSE(game.story.MusicOn);
  EXPECT_TRUE(game.story.SoundOn);
}

TEST_F(PlayRecordFile, UnknownTimeStaysUnknown) {
  game.story.StageReached = 6;
  game.story.PlaySeconds = 500;
  game.story.PlayTimeKnown = 0;
  SavePlayInfo();
  EXPECT_EQ(platform::ReadTextLines(PlayInfoPath(dir.path())).lines.value(2).size(), 10);
  LoadPlayInfo();
  EXPECT_TRUE(ui::AskedMessages().empty());
  EXPECT_EQ(game.story.StageReached, 6);
  EXPECT_EQ(game.story.PlayTimeKnown, 0);
  EXPECT_EQ(game.story.PlaySeconds, 0);
}

TEST_F(PlayRecordFile, FirstStartHasNoRecord) {
  for (bool* setting : settings()) *setting = false;
  game.story.StageReached = 9;
  LoadPlayInfo();
  EXPECT_TRUE(ui::AskedMessages().empty());
  EXPECT_EQ(game.story.StageReached, 1);
  EXPECT_EQ(game.story.PlayTimeKnown, -1);
  EXPECT_EQ(game.story.PlaySeconds, 0);
  for (bool* setting : settings()) EXPECT_TRUE(*setting);
}

TEST_F(PlayRecordFile, DamagedRecordStartsAgainFromStageOne) {
  const QString line = EncodeRecordLine(Values(12, true, false, 100));
  ASSERT_EQ(platform::WriteTextLines(PlayInfoPath(dir.path()), File(Bumped(line, 6))), platform::FileStatus::Ok);
  LoadPlayInfo();
  expectBadRecordMessage();
  // The settings read before the failed check stay.
  EXPECT_FALSE(game.story.SoundOn);
}

// Only the record line is read and judged: the title and date lines may hold
// anything, and a file of any size is searched within the size limit.
TEST_F(PlayRecordFile, OnlyTheRecordLineIsJudged) {
  const QString recordLine = EncodeRecordLine(Values(12, true, false, 100));
  const QByteArray record = recordLine.toLatin1() + "\r\n";
  const QByteArray title = QByteArray(playrecord::RecordTitle) + "\r\n";
  const QByteArray stamp = "2024/01/02 03:04:05\r\n";
  const QByteArray filler(platform::MaxTextFileBytes, 'x');
  const struct {
    const char* name;
    QByteArray bytes;
    bool good;
  } cases[] = {
      {"bytes that are not CP932 in the title line", "<Players' \x81\x20\xFF>\r\n" + stamp + record, true},
      {"bytes that are not CP932 after the record", title + stamp + record + "\x81\x20\xFF\r\n", true},
      {"a file over the size limit, the record within it", title + stamp + record + filler, true},
      {"the record line beyond the size limit", title + filler + "\r\n" + record, false},
      {"a record line with a byte that is not CP932", title + stamp + record.left(6) + "\xFF" + record.mid(7), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui::AskedMessages().clear();
    for (bool* setting : settings()) *setting = true;
    writeBytes(c.bytes);
    LoadPlayInfo();
    if (!c.good) {
      expectBadRecordMessage();
      continue;
    }
    EXPECT_TRUE(ui::AskedMessages().empty());
    EXPECT_EQ(game.story.StageReached, 12);
    EXPECT_EQ(game.story.PlaySeconds, 100);
    EXPECT_FALSE(game.story.SoundOn) << "the settings are kept";
  }
}

// A record that is there but could not be read may hold the player's
// progress: it is said, and no save of that run writes over it. Only a record
// that was read and found damaged starts again from stage 1 for good.
TEST_F(PlayRecordFile, ARecordThatCannotBeReadIsSaidAndNeverWrittenOver) {
  const QString path = PlayInfoPath(dir.path());
  const struct {
    const char* name;
    int failCall;  // the call of the read that fails (open, read, close); 0: none
    mode_t mode;
  } cases[] = {
      {"the open fails", 1, 0644},
      {"a read error", 2, 0644},
      {"the close fails", 3, 0644},
      {"no right to read it", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.failCall && ::geteuid() == 0) continue;  // root reads it all the same: the failed open stands for it
    ASSERT_EQ(platform::WriteTextLines(path, File(EncodeRecordLine(Values(12)))), platform::FileStatus::Ok);
    const QByteArray before = readBytes();
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), c.mode), 0);
    ui::AskedMessages().clear();
    platform::ResetFileCalls();
    if (c.failCall) platform::FailFileCall(c.failCall, EIO);
    LoadPlayInfo();
    platform::StopWatchingFileCalls();
    ASSERT_EQ(ui::AskedMessages().size(), 1u);
    EXPECT_EQ(ui::AskedMessages()[0].prompt, QString::fromUtf8("[PlayInfo.DAT]が読めませんでした。\rプレイデータはセーヴされません。"));
    EXPECT_EQ(ui::AskedMessages()[0].title, QString::fromUtf8("エラー"));
    EXPECT_EQ(game.story.StageReached, 1);
    EXPECT_EQ(game.story.PlayTimeKnown, 0);

    // Every save of the run, as when the title quits, is refused and said.
    for (int save = 0; save < 2; ++save) {
      ui::AskedMessages().clear();
      game.story.StageReached = static_cast<int16_t>(3 + save);
      SavePlayInfo();
      ASSERT_EQ(ui::AskedMessages().size(), 1u);
      EXPECT_EQ(ui::AskedMessages()[0].prompt, RecordNotSavedMessage().prompt);
    }
    ::chmod(QFile::encodeName(path).constData(), 0644);
    EXPECT_EQ(readBytes(), before) << "byte for byte as it was";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"PlayInfo.DAT"});

    // The next run that reads it has the progress back.
    ui::AskedMessages().clear();
    LoadPlayInfo();
    EXPECT_TRUE(ui::AskedMessages().empty());
    EXPECT_EQ(game.story.StageReached, 12);
  }
}

// The damaged record is replaced at the next save: the reset stands.
TEST_F(PlayRecordFile, ADamagedRecordIsReplacedAtTheNextSave) {
  writeBytes("PI11damaged\r\n");
  LoadPlayInfo();
  expectBadRecordMessage();
  ui::AskedMessages().clear();
  SavePlayInfo();
  EXPECT_TRUE(ui::AskedMessages().empty());
  LoadPlayInfo();
  EXPECT_TRUE(ui::AskedMessages().empty());
  EXPECT_EQ(game.story.StageReached, 1);
}

// A record the player keeps from being written: the save at the title's quit
// is refused with the write-failure message, and the record is as it was.
TEST_F(PlayRecordFile, AReadOnlyRecordIsRefusedAndKept) {
  game.story.StageReached = 17;
  SavePlayInfo();
  LoadPlayInfo();
  ASSERT_EQ(::chmod(QFile::encodeName(PlayInfoPath(dir.path())).constData(), 0444), 0);
  const QByteArray before = readBytes();
  game.story.StageReached = 18;
  SavePlayInfo();
  ASSERT_EQ(ui::AskedMessages().size(), 1u);
  EXPECT_EQ(ui::AskedMessages()[0].prompt,
            QString::fromUtf8("[PlayInfo.DAT]に書きこめませんでした。\rプレイデータはセーヴされていません。"));
  EXPECT_EQ(readBytes(), before);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"PlayInfo.DAT"});
}

// A write that fails before the rename leaves the old record whole and says so.
TEST_F(PlayRecordFile, FailedWriteKeepsTheOldRecord) {
  game.story.StageReached = 14;
  game.story.PlayTimeKnown = -1;
  game.story.PlaySeconds = 77;
  SavePlayInfo();
  const QByteArray before = readBytes();
  ASSERT_FALSE(before.isEmpty());

  // Files may not grow past a few bytes: the temporary file's write fails as
  // on a full disk (this holds for root too).
  struct rlimit old {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit tiny = old;
  tiny.rlim_cur = 8;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
  game.story.StageReached = 20;
  SavePlayInfo();
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_EQ(readBytes(), before);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"PlayInfo.DAT"});
  ASSERT_EQ(ui::AskedMessages().size(), 1u);
  EXPECT_EQ(ui::AskedMessages()[0].title, QString::fromUtf8("エラー"));
  LoadPlayInfo();
  EXPECT_EQ(game.story.StageReached, 14);
  EXPECT_EQ(game.story.PlaySeconds, 77);
}

// Two copies of the game share the record: copy A read it at its start, then
// another copy (or the player) changed the file before A saves. A keeps the
// furthest stage of the two and adds only what it played since its read to
// the time saved there; a record it cannot judge gives way to its own values.
TEST_F(PlayRecordFile, ASaveKeepsWhatAnotherCopySavedMeanwhile) {
  constexpr int32_t Largest = playrecord::LargestPlaySeconds;
  const QString path = PlayInfoPath(dir.path());
  const auto record = [](int16_t reached, int32_t seconds) { return File(EncodeRecordLine(Values(reached, true, true, seconds))); };
  // The time a record holds; -1 when it is unknown.
  const auto timeOf = [](const PlayRecordValues& v) { return v.PlayTimeKnown ? int64_t(v.PlaySeconds) : int64_t(-1); };
  const struct {
    const char* name;
    QStringList atStart;     // the record A reads at its start; none when empty
    int16_t reachedByA;      // A's furthest stage when it saves
    int32_t playedByA;       // seconds A played since its start
    QStringList meanwhile;   // the file when A saves; removed when empty
    RecordSave how;
    int16_t reached;         // the record afterwards
    int32_t seconds;         // -1: the time unknown
  } cases[] = {
      {"the other copy cleared a stage further", record(5, 1000), 5, 60, record(6, 1300), RecordSave::Merge, 6, 1360},
      {"this copy went further", record(5, 1000), 8, 60, record(6, 1300), RecordSave::Merge, 8, 1360},
      {"a first start of both", {}, 1, 60, record(3, 200), RecordSave::Merge, 3, 260},
      {"the other copy's time unknown", record(5, 1000), 5, 60, record(6, -1), RecordSave::Merge, 6, 1060},
      {"this copy's time unknown", record(5, -1), 5, 60, record(6, 1300), RecordSave::Merge, 6, 1360},
      {"both times unknown", record(5, -1), 5, 60, record(6, -1), RecordSave::Merge, 6, -1},
      {"up to the largest time", record(5, Largest - 100), 5, 60, record(5, Largest - 10), RecordSave::Merge, 5,
       Largest},
      {"the record damaged meanwhile", record(5, 1000), 5, 60, File("PI11damaged"), RecordSave::Merge, 5, 1060},
      {"the record removed meanwhile", record(5, 1000), 5, 60, {}, RecordSave::Merge, 5, 1060},
      // The player asked for it: what the other copy saved goes too.
      {"the play data deleted", record(5, 1000), 1, 0, record(6, 1300), RecordSave::Replace, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(path);
    if (!c.atStart.isEmpty()) {
      ASSERT_EQ(platform::WriteTextLines(path, c.atStart), platform::FileStatus::Ok);
    }
    ui::AskedMessages().clear();
    LoadPlayInfo();
    game.story.StageReached = c.reachedByA;
    game.story.PlaySeconds += c.playedByA;
    if (c.how == RecordSave::Replace) {
      game.story.PlaySeconds = 0;
      game.story.PlayTimeKnown = -1;
    }
    QFile::remove(path);
    if (!c.meanwhile.isEmpty()) {
      ASSERT_EQ(platform::WriteTextLines(path, c.meanwhile), platform::FileStatus::Ok);
    }
    game.SavePlayInfo(c.how);
    EXPECT_TRUE(ui::AskedMessages().empty());

    const auto saved = playrecord::DecodeRecordFile(platform::ReadRawLines(path).lines);
    ASSERT_TRUE(saved.good);
    EXPECT_EQ(saved.values.StageReached, c.reached);
    EXPECT_EQ(timeOf(saved.values), c.seconds);
    // The copy now holds what it wrote, and its next save adds only what it
    // plays from here on.
    EXPECT_EQ(game.story.StageReached, c.reached);
    EXPECT_EQ(game.story.PlayTimeKnown, c.seconds >= 0 ? -1 : 0);
    game.story.PlaySeconds = static_cast<int32_t>(std::min<int64_t>(int64_t(game.story.PlaySeconds) + 5, Largest));
    game.SavePlayInfo();
    const auto again = playrecord::DecodeRecordFile(platform::ReadRawLines(path).lines).values;
    EXPECT_EQ(again.StageReached, c.reached);
    EXPECT_EQ(timeOf(again), c.seconds < 0 ? -1 : std::min<int64_t>(int64_t(c.seconds) + 5, Largest));
  }
}

// A record that cannot be read when a save reads it may hold another copy's
// progress: the save is refused and said, and the record stays as it was.
TEST_F(PlayRecordFile, ASaveNeverWritesOverARecordItCannotRead) {
  const QString path = PlayInfoPath(dir.path());
  for (const RecordSave how : {RecordSave::Merge, RecordSave::Replace}) {
    SCOPED_TRACE(how == RecordSave::Merge ? "a save" : "the play data deleted");
    ASSERT_EQ(platform::WriteTextLines(path, File(EncodeRecordLine(Values(5, true, true, 1000)))),
              platform::FileStatus::Ok);
    LoadPlayInfo();
    ASSERT_EQ(platform::WriteTextLines(path, File(EncodeRecordLine(Values(9, true, true, 4000)))),
              platform::FileStatus::Ok);
    const QByteArray before = readBytes();
    ui::AskedMessages().clear();
    platform::ResetFileCalls();
    platform::FailFileCallOf(platform::FileCall::Read, 1, EIO);
    game.SavePlayInfo(how);
    platform::StopWatchingFileCalls();
    ASSERT_EQ(ui::AskedMessages().size(), 1u);
    EXPECT_EQ(ui::AskedMessages()[0].prompt, RecordNotSavedMessage().prompt);
    EXPECT_EQ(readBytes(), before);
    EXPECT_EQ(game.story.StageReached, 5);
  }
}

// --- two copies of the game on one data folder ------------------------------

// Copy A waits with stage 5 reached while copy B clears stage 5 and saves;
// however A saves afterwards, B's stage and the playing time of both stay,
// and A holds what it wrote.
struct LaterSave {
  std::string name;
  int stage;  // the stage A plays for a minute, before B saves
  std::function<void(ScreenTest&)> save;  // what A does after B's save
  bool onTitle;  // A waits on the title while B plays
  int16_t reached;
};
void PrintTo(const LaterSave& c, std::ostream* os) { *os << c.name; }

constexpr int F8 = ui::vbKeyF1 + 7, F9 = ui::vbKeyF1 + 8;

class TwoCopiesRecord : public ScreenTest, public ::testing::WithParamInterface<LaterSave> {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    QList<QStringList> blocks;
    for (int n = 1; n <= LastStage; ++n) blocks << StageFromPicture(n, {"20@ 20Y"});
    writeMap(blocks);
    ASSERT_EQ(platform::WriteTextLines(path("PlayInfo.DAT"), File(EncodeRecordLine(Values(5, true, true, 1000)))),
              platform::FileStatus::Ok);
  }
  playrecord::PlayRecordValues saved() {
    return playrecord::DecodeRecordFile(platform::ReadRawLines(path("PlayInfo.DAT")).lines).values;
  }
};

TEST_P(TwoCopiesRecord, ASaveAfterTheOtherCopySavedKeepsItsStageAndBothPlayingTimes) {
  const LaterSave& c = GetParam();
  startGame();
  Story other;
  other.DataDir = dir.path();
  ASSERT_EQ(LoadPlayInfo(other), RecordRead::Read);

  story().StageNo = static_cast<int16_t>(c.stage);
  playStage(c.stage);
  advance(60000);
  if (c.onTitle) key(F8);
  ASSERT_EQ(story().PlaySeconds, 1060);

  other.StageReached = 6;
  other.PlaySeconds += 300;
  ASSERT_TRUE(SavePlayInfo(other));

  const bool ended = endsTheProgram([&] { c.save(*this); });
  EXPECT_EQ(ended, c.onTitle) << "quitting from the title ends the program";
  EXPECT_EQ(saved().StageReached, c.reached);
  EXPECT_TRUE(saved().PlayTimeKnown);
  EXPECT_EQ(saved().PlaySeconds, 1360);
  EXPECT_EQ(story().StageReached, c.reached);
  EXPECT_EQ(story().PlaySeconds, 1360);
  EXPECT_EQ(ui::AskedMessages().size(), c.stage > 5 && c.stage < LastStage ? 1u : 0u) << "only the save question";
}

const LaterSave LaterSaves[] = {
    {"F9 on the title", 5, [](ScreenTest&) { forms().Title().pressKey(F9); }, true, 6},
    {"the title's close box", 5, [](ScreenTest&) { forms().Title().clickCloseBox(); }, true, 6},
    {"Yes to the save question, back to the title", 7,
     [](ScreenTest&) {
       forms().Main().pressKey(F8);
       // The title shows what was saved.
       EXPECT_TRUE(forms().Title().Visible());
       EXPECT_EQ(forms().Title().ComboStg->ListCount(), 7);
     },
     false, 7},
    {"the ending", LastStage,
     [](ScreenTest&) {
       forms().Main().pressKey(ui::vbKeyRight);  // takes the only flower of the last stage
       EXPECT_TRUE(forms().Ending().Visible());
     },
     false, LastStage},
};
INSTANTIATE_TEST_SUITE_P(Saves, TwoCopiesRecord, ::testing::ValuesIn(LaterSaves), CaseName());

}  // namespace
