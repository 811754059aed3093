// The SDL_mixer back end on SDL's disk driver: what reaches the sound card is
// read back from the driver's file and compared with the tunes' own samples.
// Nothing here measures real time: waits end on what the library reports,
// and their bounds only catch a hang.
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <malloc.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "common/music.h"
#include "platform/clock.h"
#include "platform/music_device.h"
#include "platform/testing.h"
#include "tests/mixer_samples.h"
#include "tests/ogg_bytes.h"
#include "tests/scoped_env.h"
#include "tests/screen_fixture.h"
#include "tests/wave_bytes.h"
#include "ui/keys.h"

namespace {

const QString kData = QStringLiteral(KORIMO_SOURCE_DIR "/data");
// Only a hang runs into this.
constexpr int kHangMs = 60000;

using Samples = std::vector<int16_t>;  // interleaved stereo

// Runs the event loop until done() holds; false only when it never does.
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

// A tune as SDL_mixer decodes it, in the card's format. The library decodes
// only for an open card: the caller keeps it open (a tune loaded does), and
// this waits for the card's keeper to have opened it.
Samples decodeTune(const QString& ogg) {
  if (!runUntil([] { return Mix_QuerySpec(nullptr, nullptr, nullptr) > 0; })) return {};
  return MixerSamples(ogg);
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

long residentKb() {
  QFile f("/proc/self/status");
  f.open(QIODevice::ReadOnly);
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').front().toLong();
  return 0;
}

// What the program holds from the allocator, in every thread's arena. Unlike
// the resident size this leaves out what the allocator keeps for later after
// a free: the card's thread and the keeper each have an arena of their own,
// and freed tunes left up to 7 MB of theirs resident on a busy machine.
long heldKb() {
  const struct mallinfo2 m = mallinfo2();
  return static_cast<long>((m.uordblks + m.hblkhd) / 1024);
}

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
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
  const Samples thud = decodeTune(data("Sound4.wav"));
  ASSERT_FALSE(thud.empty());
  EXPECT_TRUE(runUntil([&] { return !awake(); }));
  const Samples heard = captured();
  EXPECT_TRUE(loud(heard)) << "the effects that woke the card are heard";
  EXPECT_NE(findTune(heard, thud, 0, (thud.size() - firstSound(thud)) / 2), std::string::npos)
      << "the card woken a third time mixes the effect once, sample for sample";
  expectNothingWritten();
}

// A player's steps, however slow, never find the card closing: a close takes
// tens of milliseconds and what is asked during it sounds only after it.
TEST_F(AudioDevice, StepsAtAWalkingPaceKeepTheCardOpen) {
  std::atomic<int> closes{0};
  platform::SetCardCloseHook([&] { ++closes; });
  for (int step = 0; step < 8; ++step) {
    music.PlaySoundEffect(SoundStep);
    EXPECT_TRUE(awake());
    runUntil([] { return false; }, 700);  // a step every 0.7 s
  }
  EXPECT_EQ(closes, 0) << "the card slept between two steps";
  EXPECT_TRUE(runUntil([&] { return !awake(); })) << "a game left alone still lets it sleep";
  platform::SetCardCloseHook({});
  EXPECT_EQ(closes, 1);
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
  const long before = residentKb();
  for (int16_t n : {1, 2}) {
    music.PlaySoundEffect(n);
    EXPECT_FALSE(awake()) << "Sound" << n << ": refused before the card was even woken";
  }
  EXPECT_LT(residentKb() - before, 8 * 1024) << "kB kept";
  music.PlaySoundEffect(SoundStep);
  EXPECT_TRUE(awake()) << "a good effect still plays";
}

// A tune file that is not what our tunes are never reaches the library, at
// the title or at a stage start: a declared 1 Hz would cost it hundreds of
// megabytes and the window seconds, a MIDI file would be synthesized as it
// plays, a wave converted; a codebook of 2^20 entries overran the stack of
// the card's thread as the decoder set the tune up, and 256 of 2^19 held
// 1.2 GB while the tune was loaded.
TEST_F(AudioDevice, TunesOutsideTheTunesFormAreSilentAtOnce) {
  QByteArray oneHertz = readFile(data("BGM12.ogg"));
  ASSERT_FALSE(oneHertz.isEmpty());
  {
    ogg_bytes::Bytes b(oneHertz.begin(), oneHertz.end());
    ogg_bytes::put32(b, ogg_bytes::kRate, 1);
    ogg_bytes::sign(b, 0);
    oneHertz = QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
  }
  auto tune = [](size_t books, uint32_t entries) {
    ogg_bytes::Tune t;
    t.books.resize(books, ogg_bytes::Book{1, entries, 0});
    const ogg_bytes::Bytes b = t.bytes();
    return QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
  };
  const struct {
    const char* name;
    QByteArray bytes;
  } refused[] = {{"1 Hz", oneHertz},
                 {"a MIDI file", readFile(data("BGM12.mid"))},
                 {"a wave", readFile(data("Sound12.wav"))},
                 {"a codebook of 2^20 entries", tune(2, 1u << 20)},
                 {"256 codebooks of 2^19 entries", tune(256, 1u << 19)}};
  const QString blanks(16, QLatin1Char(' '));
  const long before = residentKb();
  for (const auto& r : refused) {
    for (const int track : {int(BgmTitle), 3}) {
      const std::string what = std::string(r.name) + " as track " + std::to_string(track);
      writeFile(data(QStringLiteral("BGM%1.ogg").arg(track)), r.bytes);
      music.BgmNo = QString::number(track);
      music.PlayBgm();
      EXPECT_FALSE(platform::BgmDevice().isOpen()) << what;
      EXPECT_FALSE(awake()) << what << ": refused before the card was even woken";
      EXPECT_EQ(Music::BgmStatusMode(), blanks) << what << ": the failed open leaves the reply as it was";
      music.TimerBGM_Timer();
      EXPECT_FALSE(awake()) << what << ": nor does the loop check play it";
    }
  }
  EXPECT_LT(residentKb() - before, 8 * 1024) << "kB kept";
  music.BgmNo = "0";
  music.PlayBgm();
  EXPECT_EQ(Music::BgmStatusMode(), "playing") << "a good tune still plays";
}

// What the library gives back of each tune: headroom below full scale, and an
// end at silence, so neither a loop's seam nor a jingle's end clicks.
TEST_F(AudioDevice, EveryTuneDecodedPeaksBelowFullScaleAndEndsNearSilence) {
  music.BgmNo = "0";
  music.PlayBgm();  // the library decodes for an open card
  for (int n : {0, 1, 2, 3, 4, 10, 11, 12, 13}) {
    const Samples tune = decodeTune(data(QStringLiteral("BGM%1.ogg").arg(n)));
    ASSERT_GT(tune.size(), 44100u * 2) << "BGM" << n;
    int peak = 0;
    for (int16_t v : tune) peak = std::max(peak, std::abs(int(v)));
    EXPECT_LE(peak, 30934) << "BGM" << n << " above -0.5 dBFS";
    for (size_t i = tune.size() - 2; i < tune.size(); ++i)
      EXPECT_LE(std::abs(int(tune[i])), 64) << "BGM" << n << "'s last frame";
    if (n == BgmJingleFail || n == BgmJingleClear) {
      EXPECT_LE(tune.size() / 2, 44100u * 34 / 10) << "BGM" << n << " is over before the outcome's 3.5 s wait";
    }
  }
}

// StopBgm while a tune sounds, and StopBgm with the jingle right after it as a
// stage's outcome does: around the moment the card's output leaves the tune,
// it steps no further than the tune itself does there (a cut mid-wave steps
// by the wave's height), nor than the jingle's start.
TEST_F(AudioDevice, AStoppedTuneEndsWithNoStepLargerThanItsOwn) {
  constexpr size_t kAround = 2 * 44100 / 20;  // 50 ms either side, in samples
  for (bool thenJingle : {false, true}) {
    platform::SelectAudioBackend(platform::AudioBackendKind::Sdl);  // a new capture
    QFile::remove(card());
    music.BgmNo = "3";
    music.PlayBgm();
    const Samples own = decodeTune(data("BGM3.ogg"));
    const Samples next = decodeTune(data("BGM10.ogg"));
    ASSERT_FALSE(own.empty() || next.empty());
    // Well into the tune, where it is loud.
    ASSERT_TRUE(runUntil([&] { return QFileInfo(card()).size() > 3 * 44100 * 4; }));
    music.StopBgm();
    if (thenJingle) {
      music.BgmNo = QString::number(BgmJingleFail);
      music.PlayBgm();
      ASSERT_TRUE(runUntil([] { return Music::BgmStatusMode().startsWith("stopped"); }));
    }
    music.StopBgm();
    ASSERT_TRUE(runUntil([&] { return !awake(); }));
    const Samples got = captured();
    const size_t start = findTune(got, own, 0, 4096);
    ASSERT_NE(start, std::string::npos) << "the tune played";
    const size_t t0 = firstSound(own);
    size_t left = 0;  // where the output leaves the tune
    while (start + left < got.size() && t0 + left < own.size() && std::abs(got[start + left] - own[t0 + left]) <= 2)
      ++left;
    ASSERT_GT(left, 2 * 44100u) << "seconds of the tune before the stop";
    ASSERT_LT(t0 + left + kAround, own.size());
    int allowed = largestStep(own, t0 + left - kAround, t0 + left + kAround);
    if (thenJingle) allowed = std::max(allowed, largestStep(next, 0, firstSound(next) + kAround));
    EXPECT_LE(largestStep(got, start + left - kAround, start + left + kAround), allowed)
        << (thenJingle ? "stopped for the jingle" : "stopped");
    EXPECT_FALSE(loud(Samples(got.end() - 2 * 4096, got.end()))) << "and it is over";
    if (thenJingle) {
      EXPECT_NE(findTune(got, next, start + left, (next.size() - firstSound(next)) / 2), std::string::npos)
          << "the whole jingle after it";
    }
  }
}

// Stage starts in quick succession: each stops the last tune, which fades out
// on the card's thread while the next one starts. A stopped tune is let go of
// once it has faded, however soon the next is asked for, so memory stays
// where it was.
TEST_F(AudioDevice, TunesStoppedInQuickSuccessionAreLetGo) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer holds freed memory back in its quarantine";
#endif
  // The card's thread lets the last faded tunes go in its own time: on a busy
  // machine that may take a while, so the memory is looked at for 0.3 s and
  // then until it is back where it was, for at most 5 s.
  auto settled = [](long below) {
    for (int i = 0; i < 500 && !(i >= 30 && heldKb() < below); ++i) {
      QCoreApplication::processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return heldKb();
  };
  auto starts = [&](int n) {
    for (int i = 0; i < n; ++i) {
      music.BgmNo = QString::number(i % 5);
      music.PlayBgm();
      QCoreApplication::processEvents();
    }
  };
  starts(10);
  const long before = settled(LONG_MAX);
  starts(100);  // each tune's file alone is 300 to 500 KB: two kept would show
  EXPECT_LT(settled(before + 1024) - before, 1024) << "kB kept";
  EXPECT_EQ(Music::BgmStatusMode(), "playing");
}

// The play screen on the real back end with the music off, as a player may
// have it: once a step's sound is over the card goes to sleep, and SDL's
// closing waits for its thread to play out the buffers it holds. Here the
// closing takes 60 ms at least, and off the interface thread it lasts until a
// key posted at its start has been handled, however long that takes: the key
// is handled during it, and the sound of the step it makes, asked for while
// the card is closing, is in the first buffer of the card opened again.
class CardSleep : public ScreenTest {
 protected:
  void TearDown() override {
    platform::SetCardCloseHook({});
    ScreenTest::TearDown();
    platform::SelectAudioBackend(platform::AudioBackendKind::Recording);  // lets go of the card's file
  }
  QTemporaryDir cardDir;
  ScopedEnv driver{"SDL_AUDIODRIVER", "disk"};
  ScopedEnv file{"SDL_DISKAUDIOFILE", QFile::encodeName(cardDir.filePath("card.raw"))};
};

TEST_F(CardSleep, AKeyPressedWhileTheCardClosesIsHandledAtOnce) {
  writeMap({StageFromPicture(1, {"20@ 20 20 20 20Y"})});
  startGame();
  story().MusicOn = false;
  platform::SelectAudioBackend(platform::AudioBackendKind::Sdl);
  playStage(1);
  QWidget* focus = QApplication::focusWidget();
  QWidget* target = focus && ui::Form::formOf(focus) == &m() ? focus : &m();  // where a real key press goes

  // Shared with the hook, which the keeper's thread may still hold when a failed check ends the test.
  struct Closing {
    std::thread::id interfaceThread = std::this_thread::get_id();
    std::unique_ptr<QKeyEvent> press{new QKeyEvent(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier)};
    std::mutex lock;
    std::condition_variable keyDone;
    bool keyHandled = false;
    std::atomic<int> count{0};
    std::atomic<bool> onInterface{false}, handledDuring{false}, over{false};
  };
  auto closing = std::make_shared<Closing>();
  platform::SetCardCloseHook([closing, target] {
    Closing& c = *closing;
    if (++c.count > 1) return;
    QCoreApplication::postEvent(target, c.press.release());
    c.onInterface = std::this_thread::get_id() == c.interfaceThread;  // where no key can be handled meanwhile
    std::unique_lock<std::mutex> hold(c.lock);
    c.keyDone.wait_for(hold, c.onInterface ? std::chrono::milliseconds(60) : std::chrono::milliseconds(kHangMs),
                       [&] { return c.keyHandled; });
    c.handledDuring = c.keyHandled;
    c.over = true;
  });

  key(ui::vbKeyRight);  // its sound wakes the card; all is quiet after it
  ASSERT_EQ(board().HeroCol, 1);
  ASSERT_TRUE(runUntil([&] {
    if (board().HeroCol == 2) {
      std::lock_guard<std::mutex> hold(closing->lock);
      closing->keyHandled = true;
      closing->keyDone.notify_all();
    }
    return board().HeroCol == 2 && closing->over;
  })) << "the key posted as the card closed is handled";
  EXPECT_FALSE(closing->onInterface) << "the card is closed off the interface thread";
  EXPECT_TRUE(closing->handledDuring) << "the key was handled while the card closed";

  // The step's sound opened the card again; once it is over, the card sleeps.
  ASSERT_TRUE(runUntil([&] { return closing->count > 1; }));
  platform::SelectAudioBackend(platform::AudioBackendKind::Recording);
  const Samples heard = readSamples(cardDir.filePath("card.raw"));
  EXPECT_TRUE(loud(heard)) << "the card opened again plays the step's sound";
  EXPECT_LT(firstSound(heard), 2 * 1024u) << "from its first buffer";
}

// Runs tests/programs/quit_probe on SDL's disk driver writing into `cardFile`.
struct Probe {
  int exitCode = -1;
  QByteArray out;
};
Probe runProbe(const QStringList& args, const QString& cardFile, const char* bufferMs = nullptr) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("SDL_AUDIODRIVER", "disk");
  env.insert("SDL_DISKAUDIOFILE", cardFile);
  if (bufferMs) env.insert("SDL_DISKAUDIODELAY", bufferMs);
  p.setProcessEnvironment(env);
  p.start(QCoreApplication::applicationDirPath() + "/quit_probe", QStringList{kData} + args);
  if (!p.waitForFinished(kHangMs) || p.exitStatus() != QProcess::NormalExit) return {};
  return {p.exitCode(), p.readAllStandardOutput()};
}

// With music off and sound on, a GIVE UP jingle that is the first sound of a
// fresh start: the game asks for it while the library may still be loading,
// then waits the outcome's 3.5 s with no event running. It is heard whole.
// The card takes a buffer every 5 ms instead of every 23, so how soon a busy
// machine mixes them does not count.
TEST_F(AudioDevice, TheFirstJingleOfAFreshStartIsHeardFromItsStart) {
  const QString probeCard = cardDir.filePath("probe.raw");
  const Probe probe = runProbe({"jingle"}, probeCard, "5");
  ASSERT_EQ(probe.exitCode, 0) << probe.out.toStdString();
  EXPECT_TRUE(probe.out.startsWith("status playing\n"))
      << "the outcome's wait sees it play: " << probe.out.toStdString();
  music.BgmNo = "0";
  music.PlayBgm();  // the library decodes for an open card
  const Samples jingle = decodeTune(data("BGM10.ogg"));
  ASSERT_FALSE(jingle.empty());
  const Samples heard = readSamples(probeCard);
  EXPECT_NE(findTune(heard, jingle, 0, (jingle.size() - firstSound(jingle)) / 2), std::string::npos)
      << "the whole jingle, from its first sample, in " << heard.size() / 2 << " frames";
}

// Quitting as the game quits, in a process of its own: it ends, whatever is
// sounding, and also in its first moments while the library is still
// loading. The bound only catches a hang; bench/quit_time.sh times it.
TEST(AudioQuit, QuittingWhileMusicOrAnEffectPlaysOrAtStartEndsTheProgram) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QStringList cases[] = {{"music"}, {"effect"}, {"start", "0"}, {"start", "30"}, {"start", "150"}};
  for (const QStringList& args : cases) {
    const Probe probe = runProbe(args, dir.filePath("card.raw"));
    const std::string what = args.join(' ').toStdString();
    EXPECT_EQ(probe.exitCode, 0) << what;
    EXPECT_TRUE(probe.out.contains("\nquitting ")) << what;
    if (args.front() == "music") {
      EXPECT_TRUE(probe.out.startsWith("status playing\n")) << "the title's tune, asked for while the library loaded";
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
