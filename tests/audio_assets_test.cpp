#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/midi_length.h"

namespace {

const QString kSource = QStringLiteral(KORIMO_SOURCE_DIR);

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The generators are built next to the tests.
QString tool(const QString& name) { return QCoreApplication::applicationDirPath() + "/" + name; }

}  // namespace

TEST(AudioAssets, CommittedFilesAreWhatTheGeneratorsMake) {
  QTemporaryDir out;
  ASSERT_TRUE(out.isValid());
  const struct {
    const char* tool;
    const char* sources;
    const char* pattern;
  } steps[] = {{"make_music", "/tools/scores", "BGM*.mid"}, {"make_sounds", "/tools/sounds", "Sound*.wav"}};
  for (const auto& s : steps) {
    ASSERT_TRUE(QFile::exists(tool(s.tool))) << "build the " << s.tool << " target first";
    QProcess p;
    p.start(tool(s.tool), {kSource + s.sources, out.path()});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QStringList made = QDir(out.path()).entryList({s.pattern}, QDir::Files);
    const QStringList committed = QDir(kSource + "/data").entryList({s.pattern}, QDir::Files);
    EXPECT_EQ(made, committed) << "run scripts/make-audio";
    for (const QString& name : made)
      EXPECT_EQ(readAll(out.filePath(name)), readAll(kSource + "/data/" + name))
          << name.toStdString() << " is stale: run scripts/make-audio";
  }
}

// The tunes the game plays are rendered from the MIDI files ahead of time.
// The coder's bytes may differ between library versions, so the tool renders
// each tune again and compares the decoded file with it within a tolerance
// (see tools/render_music.cpp); it also checks that each looping tune lasts
// exactly to its MIDI file's end, where the loop check expects it to stop, and
// each jingle its 3.4 s, that none peaks above -0.5 dBFS decoded, and that
// each ends near silence.
TEST(AudioAssets, CommittedTunesAreFreshRenderingsCutAtTheMidiEnd) {
  QProcess p;
  p.start(tool("render_music"), {"--check", kSource + "/data"});
  ASSERT_TRUE(p.waitForFinished(280000)) << "hung";
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString() << "run scripts/make-audio";
  const QStringList checked = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  EXPECT_EQ(checked.size(), 9) << checked.join('\n').toStdString();
  qint64 bytes = 0;
  for (const QString& ogg : QDir(kSource + "/data").entryList({"BGM*.ogg"}, QDir::Files))
    bytes += QFileInfo(kSource + "/data/" + ogg).size();
  EXPECT_LT(bytes, 4 * 1024 * 1024) << "all nine tunes together";
}

TEST(AudioAssets, EveryTrackAndEffectIsThereWithItsLength) {
  for (int n : {0, 1, 2, 3, 4, 10, 11, 12, 13}) {
    const QByteArray midi = readAll(kSource + QStringLiteral("/data/BGM%1.mid").arg(n));
    const auto ms = platform::MidiLengthMs(reinterpret_cast<const unsigned char*>(midi.constData()), midi.size());
    ASSERT_TRUE(ms) << "BGM" << n;
    const bool jingle = n == 10 || n == 11;
    EXPECT_GE(*ms, jingle ? 2000 : 30000) << "BGM" << n;
    EXPECT_LE(*ms, jingle ? 4000 : 90000) << "BGM" << n;
  }
  for (int n = 0; n <= 25; ++n) {
    const QByteArray wav = readAll(kSource + QStringLiteral("/data/Sound%1.wav").arg(n));
    ASSERT_GE(wav.size(), 44) << "Sound" << n;
    EXPECT_TRUE(wav.startsWith("RIFF") && wav.mid(8, 8) == "WAVEfmt ") << "Sound" << n;
    EXPECT_EQ(wav[22], 1) << "Sound" << n << " is mono";
    EXPECT_EQ(wav[34], 16) << "Sound" << n << " is 16-bit";
    EXPECT_LE(wav.size(), 64 * 1024) << "Sound" << n << " is short";
  }
}
