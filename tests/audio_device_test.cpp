// The SDL_mixer back end on SDL's disk driver: what reaches the sound card is
// read back from the driver's file and compared with the tunes' own samples.
// Nothing here measures real time: waits end on what the library reports,
// and their bounds only catch a hang.
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

#include "common/music.h"
#include "platform/clock.h"
#include "platform/music_device.h"
#include "platform/testing.h"
#include "tests/wave_bytes.h"

namespace {

const QString kData = QStringLiteral(KORIMO_SOURCE_DIR "/data");
// Only a hang runs into this.
constexpr int kHangMs = 60000;

using Samples = std::vector<int16_t>;  // interleaved stereo

// Runs the event loop (the card is put to sleep from there) until done()
// holds; false only when it never does.
bool runUntil(const std::function<bool()>& done, int ms = kHangMs) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return done();
}

Samples readSamples(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QByteArray raw = f.readAll();
  const auto* s = reinterpret_cast<const int16_t*>(raw.constData());
  return Samples(s, s + raw.size() / 2);
}

bool loud(const Samples& s) {
  for (int16_t v : s)
    if (std::abs(v) > 300) return true;
  return false;
}

// A tune as SDL_mixer decodes it, in the card's format (the card must be open).
Samples decodeTune(const QString& ogg) {
  Mix_Chunk* chunk = Mix_LoadWAV(QFile::encodeName(ogg).constData());
  if (!chunk) return {};
  const auto* s = reinterpret_cast<const int16_t*>(chunk->abuf);
  Samples out(s, s + chunk->alen / 2);
  Mix_FreeChunk(chunk);
  return out;
}

size_t firstSound(const Samples& s, size_t from = 0) {
  for (size_t i = from; i < s.size(); ++i)
    if (s[i] != 0) return i & ~size_t(1);
  return s.size();
}

// Where the tune starts sounding in the capture at or after `from`, followed
// by at least `frames` of its frames sample for sample; npos when nowhere.
size_t findTune(const Samples& capture, const Samples& tune, size_t from, size_t frames) {
  const size_t t0 = firstSound(tune);
  const size_t n = std::min(frames * 2, tune.size() - t0);
  for (size_t at = from & ~size_t(1); at + n <= capture.size(); at += 2) {
    size_t i = 0;
    while (i < n && std::abs(capture[at + i] - tune[t0 + i]) <= 2) ++i;
    if (i == n) return at;
  }
  return std::string::npos;
}

int largestStep(const Samples& s, size_t from, size_t to) {
  int most = 0;
  for (size_t i = from; i + 2 < to && i + 2 < s.size(); ++i) most = std::max(most, std::abs(s[i + 2] - s[i]));
  return most;
}

// The real back end on SDL's disk driver, in a fresh data folder and a fresh
// home folder of its own.
class AudioDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid() && home.isValid() && cardDir.isValid());
    for (const QString& f : QDir(kData).entryList({"BGM*", "Sound*"}, QDir::Files))
      ASSERT_TRUE(QFile::copy(kData + "/" + f, data(f)));
    shipped = QDir(dir.path()).entryList(QDir::Files);
    for (const char* name : {"SDL_AUDIODRIVER", "SDL_DISKAUDIOFILE", "HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
      saved.push_back({name, qgetenv(name)});
    qputenv("SDL_AUDIODRIVER", "disk");
    qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(card()));
    qputenv("HOME", QFile::encodeName(home.path()));
    qunsetenv("XDG_CACHE_HOME");
    qunsetenv("XDG_DATA_HOME");
    platform::SelectAudioBackend(platform::AudioBackendKind::Sdl);
    story.DataDir = dir.path();
    story.MusicOn = story.SoundOn = true;
  }
  void TearDown() override {
    music.StopBgm();
    platform::SelectAudioBackend(platform::AudioBackendKind::Recording);  // lets go of the file
    for (const auto& [name, value] : saved) value.isNull() ? qunsetenv(name) : qputenv(name, value);
    platform::SelectAudioBackend(platform::AudioBackendKind::Sdl);
  }
  QString data(const QString& name) const { return dir.filePath(name); }
  QString card() const { return cardDir.filePath("card.raw"); }
  bool awake() const { return platform::CurrentAudioBackend().deviceAwake(); }
  // What the card was given, once it has let go of the file.
  Samples captured() {
    music.StopBgm();
    platform::SelectAudioBackend(platform::AudioBackendKind::Recording);
    return readSamples(card());
  }
  // Nothing was written outside the data folder, and nothing in it.
  void expectNothingWritten() {
    EXPECT_EQ(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), shipped);
  }

  QTemporaryDir dir, home, cardDir;
  QStringList shipped;
  std::vector<std::pair<const char*, QByteArray>> saved;
  Story story;
  Music music{story};
};

TEST_F(AudioDevice, SleepsWhenAllIsQuietAndAnEffectWakesIt) {
  EXPECT_FALSE(awake()) << "nothing has sounded yet";
  music.PlaySoundEffect(SoundStep);
  EXPECT_TRUE(awake());
  EXPECT_TRUE(runUntil([&] { return !awake(); })) << "asleep once the effect has ended";

  music.PlaySoundEffect(SoundStep);  // kept from its first play: it wakes the card all the same
  EXPECT_TRUE(awake());
  EXPECT_TRUE(runUntil([&] { return !awake(); }));
  music.PlaySoundEffect(SoundThud);
  EXPECT_TRUE(awake());
  EXPECT_TRUE(runUntil([&] { return !awake(); }));
  EXPECT_TRUE(loud(captured())) << "the effects that woke the card are heard";
  expectNothingWritten();
}

TEST_F(AudioDevice, AnOpenTuneKeepsItAwakeUntilStopBgm) {
  music.BgmNo = QString::number(BgmJingleFail);
  music.PlayBgm();
  ASSERT_TRUE(platform::BgmDevice().isOpen());
  EXPECT_TRUE(runUntil([] { return Music::BgmStatusMode().startsWith("stopped"); })) << "the tune ends";
  EXPECT_TRUE(awake()) << "a tune that has ended is still loaded for its restart";
  music.StopBgm();
  EXPECT_TRUE(runUntil([&] { return !awake(); }));
}

// The outcome starts its jingle right after StopBgm; on a fresh install the
// stage's tune has only just begun.
TEST_F(AudioDevice, AJingleRightAfterAStagesFirstMusicIsHeardFromItsStart) {
  music.BgmNo = "0";
  music.PlayBgm();
  music.BgmNo = QString::number(BgmJingleFail);
  music.PlayBgm();
  EXPECT_EQ(Music::BgmStatusMode().left(7).toUpper(), "PLAYING") << "the outcome's wait sees it at once";
  const Samples jingle = decodeTune(data("BGM10.ogg"));
  ASSERT_FALSE(jingle.empty());
  ASSERT_TRUE(runUntil([] { return Music::BgmStatusMode().startsWith("stopped"); }));
  const Samples card = captured();
  const size_t frames = (jingle.size() - firstSound(jingle)) / 2;
  EXPECT_NE(findTune(card, jingle, 0, frames), std::string::npos) << "the whole jingle, from its first sample";
  expectNothingWritten();
}

// The loop check restarts a tune at its first tick after the library says it
// has stopped; the tune's last milliseconds fade out, so neither its end nor
// its new start is a click.
TEST_F(AudioDevice, TheLoopRestartsAtTheFirstTickAfterTheEndWithNoStepAtTheSeam) {
  music.BgmNo = QString::number(BgmJingleFail);
  music.PlayBgm();
  const Samples tune = decodeTune(data("BGM10.ogg"));
  ASSERT_FALSE(tune.empty());
  // The timer ticks on the virtual clock, far faster than the tune plays.
  bool restarted = false;
  ASSERT_TRUE(runUntil([&] {
    const QString before = Music::BgmStatusMode();
    platform::AdvanceMs(1000);
    const QString after = Music::BgmStatusMode();
    if (before.startsWith("stopped")) {
      EXPECT_TRUE(after.startsWith("playing")) << "restarted at the tick that found it stopped";
      restarted = true;
    }
    return restarted;
  }));
  const qint64 atRestart = QFileInfo(card()).size();
  EXPECT_TRUE(runUntil([&] { return QFileInfo(card()).size() > atRestart + 64 * 1024; })) << "some of the second pass";
  const Samples card = captured();
  const size_t frames = (tune.size() - firstSound(tune)) / 2;
  const size_t first = findTune(card, tune, 0, frames);
  ASSERT_NE(first, std::string::npos) << "the first pass whole";
  const size_t end = first + frames * 2;
  const size_t second = findTune(card, tune, end, 2048);
  ASSERT_NE(second, std::string::npos) << "the second pass from its start";
  EXPECT_LE(largestStep(card, end - 64, second + 64), largestStep(tune, 0, tune.size()))
      << "the seam steps no further than the tune itself";
}

TEST_F(AudioDevice, WavesOutsideTheEffectsFormAreRefusedBeforeAnyConversion) {
  auto resident = [] {
    QFile f("/proc/self/status");
    f.open(QIODevice::ReadOnly);
    for (const QByteArray& line : f.readAll().split('\n'))
      if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').front().toLong();
    return 0L;
  };
  auto wave = [](uint32_t rate, uint32_t dataBytes, int bodyBytes) {
    wave_bytes::Wave w;
    w.rate = rate, w.dataBytes = dataBytes, w.bodyBytes = bodyBytes;
    const wave_bytes::Bytes b = w.bytes();
    return QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
  };
  const struct {
    const char* name;
    QByteArray bytes;
  } refused[] = {{"Sound1.wav", wave(1, 2000, 2000)}, {"Sound2.wav", wave(22050, 0xfffffff0u, 20000)}};
  for (const auto& r : refused) {
    QFile f(data(r.name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(r.bytes);
  }
  const long before = resident();
  for (int16_t n : {1, 2}) {
    music.PlaySoundEffect(n);
    EXPECT_FALSE(awake()) << "Sound" << n << ": refused before the card was even woken";
  }
  EXPECT_LT(resident() - before, 8 * 1024) << "kB kept";
  music.PlaySoundEffect(SoundStep);
  EXPECT_TRUE(awake()) << "a good effect still plays";
}

// Quitting as the game quits, in a process of its own: it ends, whatever is
// sounding. The bound only catches a hang; bench/quit_time.sh times it.
TEST(AudioQuit, QuittingWhileMusicOrAnEffectPlaysEndsTheProgram) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString probe = QCoreApplication::applicationDirPath() + "/quit_probe";
  for (const char* what : {"music", "effect"}) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("SDL_AUDIODRIVER", "disk");
    env.insert("SDL_DISKAUDIOFILE", dir.filePath("card.raw"));
    p.setProcessEnvironment(env);
    p.start(probe, {kData, what});
    ASSERT_TRUE(p.waitForFinished(kHangMs)) << what << ": still running";
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << what;
    EXPECT_EQ(p.exitCode(), 0) << what;
    const QByteArray out = p.readAllStandardOutput();
    EXPECT_TRUE(out.contains("\nquitting ")) << what;
    if (QByteArray(what) == "music") {
      EXPECT_TRUE(out.startsWith("status playing\n")) << "the title's tune, opened while the library loaded";
    }
  }
}

// With no sound card ALSA would fill the terminal; the player reads one line.
TEST(AudioQuit, WithNoSoundCardTheGameSaysSoOnceAndRunsSilent) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("SDL_AUDIODRIVER", "alsa");
  env.insert("AUDIODEV", "korimo_no_such_pcm");  // ALSA complains of this as of a missing card
  p.setProcessEnvironment(env);
  p.start(QCoreApplication::applicationDirPath() + "/quit_probe", {kData, "music"});
  ASSERT_TRUE(p.waitForFinished(kHangMs));
  EXPECT_EQ(p.exitCode(), 0);
  EXPECT_EQ(p.readAllStandardError(), "korimo: no sound card found; the game runs silent.\n");
}

}  // namespace
