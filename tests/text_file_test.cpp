// Text files in the Japanese code page: line ends, the characters that differ
// between CP932 and strict Shift-JIS, bad bytes and the size limit.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/testing.h"
#include "platform/text_file.h"

// The whole list is compared, so an empty line in the middle has to survive while a line end at
// the very end adds no empty entry: "a", CR LF, "b", CR LF gives two lines, and no bytes give
// none.
TEST(TextFile, LinesEndAtCrOrCrLf) {
  struct Case {
    QByteArray bytes;
    QStringList lines;
  };
  const Case cases[] = {
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"a\nb\r\n", {"a\nb"}},  // a lone LF does not end a line
      {"", {}},
      // A lead byte cut off by the line's end stands alone, as a "?".
      {"a\x81\r\nb\x82\rc\x83", {"a?", "b?", "c?"}},
      {"\x82\xa0\r\xb1\n", {QString::fromUtf8("あ"), QString::fromUtf8("ｱ\n")}},
  };
  // The cases share this one expectation, so the printed bytes are what tells which of them
  // failed.
  for (const Case& c : cases) EXPECT_EQ(platform::DecodeLines(c.bytes), c.lines) << c.bytes.toStdString();
}

TEST(TextFile, Cp932CharactersSurviveARoundTrip) {
  QTemporaryDir dir;
  const QString path = dir.filePath("t.txt");
  const QStringList lines{QString::fromUtf8("波ダッシュ～と全角＼、①とﾊﾝｶｸ"), "ascii \\ ~"};
  ASSERT_EQ(platform::WriteTextLines(path, lines), platform::FileStatus::Ok);
  // The file is also read without the decoder. A writer and a reader with the same wrong table
  // would agree with each other, so the round trip alone could not show which bytes stand on disk.
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray raw = f.readAll();
  EXPECT_TRUE(raw.contains("\x81\x60")) << "～ is 0x8160 in CP932";
  EXPECT_TRUE(raw.endsWith("\r\n"));
  const platform::TextRead back = platform::ReadTextLines(path);
  EXPECT_EQ(back.status, platform::FileStatus::Ok);
  EXPECT_EQ(back.lines, lines);
}

TEST(TextFile, BadBytesTooLargeAndMissingFilesAreReported) {
  QTemporaryDir dir;
  bool bad = false;
  // 0x81 is a lead byte in CP932 and 0x7F is not a valid trail byte, so the pair is bad. The flag
  // starts out false, so a true can come only from this call.
  platform::DecodeLines(QByteArray("ok\r\n\x81\x7f\r\n"), &bad);
  EXPECT_TRUE(bad);
  const QString big = dir.filePath("big");
  QFile f(big);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // One byte more than the limit, and all of it a single line, so the size is what refuses the
  // file and not the number of lines.
  f.write(QByteArray(platform::MaxTextFileBytes + 1, 'x'));
  // QFile buffers its writes. Until it is closed, a read by path could find a shorter file that
  // still fits the limit.
  f.close();
  EXPECT_EQ(platform::ReadTextLines(big).status, platform::FileStatus::TooLarge);
  EXPECT_EQ(platform::ReadTextLines(dir.filePath("none")).status, platform::FileStatus::NotFound);
  EXPECT_EQ(platform::ReadTextLines(dir.path()).status, platform::FileStatus::NoRead)
      << "a folder is there, and is no file to be read";
  // The target never existed; QFile::link makes the link all the same. The expected status is
  // NoRead and not NotFound, because the name itself is taken.
  ASSERT_TRUE(QFile::link(dir.filePath("gone"), dir.filePath("dangling")));
  EXPECT_EQ(platform::ReadTextLines(dir.filePath("dangling")).status, platform::FileStatus::NoRead)
      << "a link to nothing is there, and leads to no file";
}

TEST(TextFile, ARewriteIsFlushedBeforeItsRenameAndKeepsThePermissions) {
  QTemporaryDir dir;
  const QString path = dir.filePath("m.DAT");
  ASSERT_EQ(platform::WriteTextLines(path, {"one"}), platform::FileStatus::Ok);
  // Narrowed to the owner alone, so a replacement made with the usual wider permissions would show
  // in the last checks.
  ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
  // The first write only makes the file to be replaced. Starting the record here keeps its calls
  // out of the list compared below.
  platform::ResetFileCalls();
  ASSERT_EQ(platform::WriteTextLines(path, {"two"}), platform::FileStatus::Ok);
  QStringList calls;
  for (const auto& c : platform::WatchedFileCalls()) calls << platform::FileCallName(c.call);
  platform::StopWatchingFileCalls();
  // A temporary file of this write's own, locked, with the old file's
  // permissions and owner, written, flushed, renamed over, and only then
  // closed: its lock holds until it has the file's name.
  EXPECT_EQ(calls, (QStringList{"open", "lock", "keep", "write", "flush", "rename", "close"}));
  EXPECT_EQ(platform::ReadTextLines(path).lines, QStringList{"two"});
  // Only the owner's bits were set, but Qt on Unix also reports the current user's rights as the
  // User flags. The test owns the file, so both sets come back.
  EXPECT_EQ(QFile::permissions(path), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
  // QDir leaves out names with a leading dot unless Hidden is given, and a leftover could well
  // have such a name.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"m.DAT"})
      << "no temporary file is left, and no lock file is made in a folder the player chose";
}

// Of the six names two must go: the unlocked temporary file of YourMD01.DAT and the hidden one.
// names[2] has the suffix too but is held, and the other three lack it.
TEST(TextFile, StartUpRemovesOnlyOurTemporaryFilesThatNoRunningCopyHolds) {
  QTemporaryDir dir;
  const QString suffix = platform::TempFileSuffix;
  const QStringList names{"YourMD01.DAT", "YourMD01.DAT.a1B2c3" + suffix, "PlayInfo.DAT.Zz9yX8" + suffix,
                          "pickup.DAT", "x.tmp", ".hidden" + suffix};
  // Made by hand: a write of the game would take the leftovers away itself.
  for (const QString& n : names) {
    QFile f(dir.filePath(n));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(n.toLatin1());
  }
  // A copy of the game that is writing holds its temporary file locked.
  const int held = ::open(QFile::encodeName(dir.filePath(names[2])).constData(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  // A flock lock belongs to the open file, not to the process. A second open of the same file is
  // therefore refused even within this process, which lets the test play the other running copy.
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  // The clean-up has to run while the descriptor is still open, since closing it gives up the lock
  // and would make names[2] a leftover like the others.
  platform::RemoveTempFiles(dir.path());
  ::close(held);
  // Sorting by name goes by character code here, so the capitals "P" and "Y" come before
  // "pickup.DAT" and "x.tmp".
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
            (QStringList{"PlayInfo.DAT.Zz9yX8" + suffix, "YourMD01.DAT", "pickup.DAT", "x.tmp"}));
}

TEST(TextFile, EachWriteHasATemporaryFileOfItsOwn) {
  QTemporaryDir dir;
  const QString path = dir.filePath("YourMD01.DAT");
  QStringList temps;
  for (int i = 0; i < 2; ++i) {
    // Starting the record anew in each round keeps the first write's open from being collected a
    // second time.
    platform::ResetFileCalls();
    ASSERT_EQ(platform::WriteTextLines(path, {QString::number(i)}), platform::FileStatus::Ok);
    for (const auto& c : platform::WatchedFileCalls())
      if (c.call == platform::FileCall::Open && c.path.endsWith(platform::TempFileSuffix)) temps << c.path;
  }
  platform::StopWatchingFileCalls();
  // One temporary open for each of the two writes. This must hold before temps[0] and temps[1] are
  // used, hence ASSERT.
  ASSERT_EQ(temps.size(), 2);
  EXPECT_NE(temps[0], temps[1]);
  for (const QString& t : temps) EXPECT_TRUE(QFileInfo(t).fileName().startsWith("YourMD01.DAT.")) << t.toStdString();
}

TEST(TextFile, CreateOnlyNeverReplacesWhatIsThere) {
  QTemporaryDir dir;
  const QString path = dir.filePath("YourMD03.DAT");
  EXPECT_EQ(platform::WriteTextLines(path, {"first"}, platform::WriteMode::CreateOnly), platform::FileStatus::Ok);
  // The status alone would not prove that the file was left as it was, so its text is read back as
  // well.
  EXPECT_EQ(platform::WriteTextLines(path, {"second"}, platform::WriteMode::CreateOnly), platform::FileStatus::Exists);
  EXPECT_EQ(platform::ReadTextLines(path).lines, QStringList{"first"});
}

TEST(TextFile, AFileOfMoreLinesThanAnyOfOursIsTooLargeAndALeadingReadCutsIt) {
  QTemporaryDir dir;
  struct Case {
    const char* name;
    QByteArray line;
    qsizetype lines;
    QByteArray tail;  // a last line without its end
    bool tooLarge;
  };
  const Case cases[] = {
      {"the limit of CR LF lines", "x\r\n", platform::MaxTextFileLines, "", false},
      {"one line more", "x\r\n", platform::MaxTextFileLines + 1, "", true},
      {"one more without its end", "\r", platform::MaxTextFileLines, "tail", true},
      {"nothing but CRs", "\r", 4 * platform::MaxTextFileLines, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The tail counts as a line though nothing ends it: the limit in CRs plus "tail" makes the
    // limit plus one, which is too large.
    const QByteArray bytes = c.line.repeated(c.lines) + c.tail;
    const QString path = dir.filePath("f");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    const platform::FileStatus expected = c.tooLarge ? platform::FileStatus::TooLarge : platform::FileStatus::Ok;
    EXPECT_EQ(platform::ReadTextLines(path).status, expected);
    EXPECT_EQ(platform::ReadRawLines(path).status, expected);
    const platform::RawRead lead = platform::ReadLeadingRawLines(path);
    EXPECT_EQ(lead.status, platform::FileStatus::Ok);
    // The splitter, which does not cut, gives the true number of lines. For a file one line over,
    // the smaller of limit and limit + 1 is the limit, so the leading read must stop exactly
    // there.
    EXPECT_EQ(lead.lines.size(), std::min<qsizetype>(platform::MaxTextFileLines, platform::SplitRawLines(bytes).size()));
  }
}

TEST(TextFile, ALeadingReadTakesTheLinesWithinTheSizeLimitOfAFileOfAnySize) {
  QTemporaryDir dir;
  const QString big = dir.filePath("big");
  QFile f(big);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("first\r\nsecond\r\n");
  // With the 15 bytes written before it the file is 15 bytes over the limit, so a full read
  // refuses it while a leading read has to cut it.
  f.write(QByteArray(platform::MaxTextFileBytes, 'x'));
  f.close();
  EXPECT_EQ(platform::ReadRawLines(big).status, platform::FileStatus::TooLarge);
  const platform::RawRead lead = platform::ReadLeadingRawLines(big);
  ASSERT_EQ(lead.status, platform::FileStatus::Ok);
  ASSERT_EQ(lead.lines.size(), 3);
  EXPECT_EQ(lead.lines[1], "second");
  // "first" and "second" with their CR LF take 7 + 8 = 15 bytes, which leaves the limit less 15
  // for the run of "x".
  EXPECT_EQ(lead.lines[2].size(), platform::MaxTextFileBytes - 15) << "cut at the limit";
  EXPECT_EQ(platform::JoinPath("", "x"), "x") << "no data folder never means the root folder";
  EXPECT_EQ(platform::JoinPath("/d/", "x"), "/d/x");
}

// Sounds, tunes and the help file are read as the game's other files are:
// through the same calls, so a test that fails one fails their reading too.
TEST(TextFile, ADataFileIsReadWholeThroughTheSameFileCalls) {
  QTemporaryDir dir;
  const QString path = dir.filePath("Sound0.wav");
  {
    // The inner block destroys the QFile, which closes it and puts the bytes on disk before the
    // reads below.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("RIFF1234");
  }
  // The limit is inclusive: eight bytes pass with a limit of 8 and are refused with 7, rather than
  // cut.
  EXPECT_EQ(platform::ReadRegularFile(path, 8), QByteArray("RIFF1234"));
  EXPECT_FALSE(platform::ReadRegularFile(path, 7)) << "larger than asked";
  EXPECT_FALSE(platform::ReadRegularFile(dir.filePath("none.wav"), 8));
  EXPECT_FALSE(platform::ReadRegularFile(dir.path(), 8)) << "a folder";
  // A plain blocking open of a FIFO for reading waits until somebody writes. Nobody does here, so
  // a reader that opened it that way would hang the test.
  ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("pipe.wav")).constData(), 0600), 0);
  EXPECT_FALSE(platform::ReadRegularFile(dir.filePath("pipe.wav"), 8)) << "a FIFO, refused at once";

  // A failing close counts as well: even with all the bytes already read, the result must be
  // empty.
  for (const platform::FileCall call : {platform::FileCall::Open, platform::FileCall::Read, platform::FileCall::Close}) {
    platform::ResetFileCalls();
    platform::FailFileCallOf(call, 1, EIO);
    EXPECT_FALSE(platform::ReadRegularFile(path, 8)) << platform::FileCallName(call);
    platform::StopWatchingFileCalls();
  }
}
