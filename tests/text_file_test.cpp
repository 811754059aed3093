// Text files in the Japanese code page: line ends, the characters that differ
// between CP932 and strict Shift-JIS, bad bytes and the size limit.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/text_file.h"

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
  };
  for (const Case& c : cases) EXPECT_EQ(platform::DecodeLines(c.bytes), c.lines) << c.bytes.toStdString();
}

TEST(TextFile, Cp932CharactersSurviveARoundTrip) {
  QTemporaryDir dir;
  const QString path = dir.filePath("t.txt");
  const QStringList lines{QString::fromUtf8("波ダッシュ～と全角＼、①とﾊﾝｶｸ"), "ascii \\ ~"};
  ASSERT_EQ(platform::WriteTextLines(path, lines), platform::FileStatus::Ok);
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
  platform::DecodeLines(QByteArray("ok\r\n\x81\x7f\r\n"), &bad);
  EXPECT_TRUE(bad);
  const QString big = dir.filePath("big");
  QFile f(big);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QByteArray(platform::MaxTextFileBytes + 1, 'x'));
  f.close();
  EXPECT_EQ(platform::ReadTextLines(big).status, platform::FileStatus::TooLarge);
  EXPECT_EQ(platform::ReadTextLines(dir.filePath("none")).status, platform::FileStatus::NotFound);
  EXPECT_EQ(platform::ReadTextLines(dir.path()).status, platform::FileStatus::NotFound) << "a folder is no file";
}

TEST(TextFile, AppendAddsLinesAfterTheOldOnes) {
  QTemporaryDir dir;
  const QString path = dir.filePath("m.DAT");
  platform::WriteTextLines(path, {"one"});
  platform::AppendTextLines(path, {"two", "three"});
  EXPECT_EQ(platform::ReadTextLines(path).lines, (QStringList{"one", "two", "three"}));
  EXPECT_EQ(platform::JoinPath("", "x"), "x") << "no data folder never means the root folder";
  EXPECT_EQ(platform::JoinPath("/d/", "x"), "/d/x");
}
