// The SDL back end on SDL's disk driver, in real time: the sound card sleeps
// while nothing sounds, and music is rendered once and then read back.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

#include "platform/music_device.h"
#include "platform/music_render.h"

namespace {

const QString kData = QStringLiteral(KORIMO_SOURCE_DIR "/data");

// Runs the event loop (the device is put to sleep from there) until done()
// holds or ms have passed; returns done().
bool runUntil(const std::function<bool()>& done, int ms) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return done();
}

bool loudIn(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return false;
  const QByteArray raw = f.readAll();
  const auto* s = reinterpret_cast<const int16_t*>(raw.constData());
  for (int i = 0; i < raw.size() / 2; ++i)
    if (std::abs(s[i]) > 300) return true;
  return false;
}

class AudioDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    oldDriver = qgetenv("SDL_AUDIODRIVER");
    qputenv("SDL_AUDIODRIVER", "disk");
    qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(out()));
    platform::SelectAudioBackend(platform::AudioBackendKind::Sdl);
  }
  void TearDown() override {
    platform::BgmDevice().close();
    platform::SelectAudioBackend(platform::AudioBackendKind::Recording);  // lets go of the file
    qputenv("SDL_AUDIODRIVER", oldDriver);
    qunsetenv("SDL_DISKAUDIOFILE");
    platform::SelectAudioBackend(platform::AudioBackendKind::Sdl);
  }
  QString out() const { return dir.filePath("card.raw"); }
  bool awake() const { return platform::CurrentAudioBackend().deviceAwake(); }

  QTemporaryDir dir;
  QByteArray oldDriver;
};

TEST_F(AudioDevice, SleepsWhenAllIsQuietAndAnEffectWakesIt) {
  EXPECT_FALSE(awake()) << "nothing has sounded yet";
  platform::PlayWave(kData + "/Sound0.wav");  // a step, 0.09 s
  EXPECT_TRUE(awake());
  runUntil([] { return false; }, 250);
  EXPECT_TRUE(awake()) << "the card plays out what it holds before it sleeps";
  EXPECT_TRUE(runUntil([&] { return !awake(); }, 3000)) << "asleep soon after the effect ended";

  QFile::remove(out());
  platform::PlayWave(kData + "/Sound4.wav");  // a thud, 0.4 s
  EXPECT_TRUE(awake());
  runUntil([&] { return loudIn(out()); }, 1000);
  EXPECT_TRUE(loudIn(out())) << "the effect that woke the card is heard";
}

TEST_F(AudioDevice, MusicKeepsItAwakeUntilItStops) {
  platform::MusicDevice& bgm = platform::BgmDevice();
  bgm.open(kData + "/BGM10.mid");  // the miss jingle, 3 s
  ASSERT_TRUE(bgm.isOpen());
  bgm.play();
  EXPECT_FALSE(runUntil([&] { return !awake(); }, 1500)) << "still awake while the music plays";
  bgm.stop();
  bgm.close();
  EXPECT_TRUE(runUntil([&] { return !awake(); }, 3000)) << "asleep soon after the music stopped";
}

TEST_F(AudioDevice, WithoutASoundfontNoTrackOpens) {
  qputenv("SDL_SOUNDFONTS", QFile::encodeName(dir.filePath("none.sf2")));
  platform::BgmDevice().open(kData + "/BGM10.mid");
  qunsetenv("SDL_SOUNDFONTS");
  EXPECT_FALSE(platform::BgmDevice().isOpen()) << "the track cannot be played, so the device stays closed";
}

TEST_F(AudioDevice, WhenTheCardCannotOpenNoTrackIsTaken) {
  qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(dir.filePath("no/such/folder/card.raw")));
  platform::SelectAudioBackend(platform::AudioBackendKind::Sdl);
  platform::PlayWave(kData + "/Sound0.wav");
  EXPECT_FALSE(awake());
  platform::BgmDevice().open(kData + "/BGM10.mid");
  EXPECT_FALSE(platform::BgmDevice().isOpen()) << "a track that can never sound is not rendered";
}

// Rendering, without a sound card.
class RenderedMusic : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(cache.isValid());
    oldCache = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
  }
  void TearDown() override {
    platform::StopRendering();
    qputenv("XDG_CACHE_HOME", oldCache);
  }
  static std::shared_ptr<platform::RenderedTrack> open(const QString& name) {
    return platform::OpenRenderedTrack(kData + "/" + name, 44100, 512);
  }
  static bool finish(const platform::RenderedTrack& t) {
    for (int i = 0; i < 2000 && !t.finished(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return t.finished();
  }
  static std::vector<int16_t> samples(const platform::RenderedTrack& t) {
    std::vector<int16_t> s(static_cast<size_t>(t.availableFrames()) * 2);
    EXPECT_EQ(t.read(0, s.data(), t.availableFrames()), t.availableFrames());
    return s;
  }
  QStringList kept() const {
    return QDir(platform::MusicCacheFolder()).entryList({"*.pcm"}, QDir::Files);
  }

  QTemporaryDir cache;
  QByteArray oldCache;
};

TEST_F(RenderedMusic, RenderedOnceThenReadBackAndRenderedAgainWhenDamaged) {
  auto first = open("BGM10.mid");
  ASSERT_TRUE(first);
  ASSERT_TRUE(finish(*first));
  // The jingle lasts 3 s to its last event; the player goes on while its notes die away.
  EXPECT_GT(first->availableFrames(), 3 * 44100);
  EXPECT_LT(first->availableFrames(), 12 * 44100);
  const std::vector<int16_t> rendered = samples(*first);
  ASSERT_EQ(kept().size(), 1);

  auto again = open("BGM10.mid");
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->finished()) << "read back from the cache, not rendered again";
  EXPECT_EQ(samples(*again), rendered);

  const QString file = platform::MusicCacheFolder() + "/" + kept().front();
  QFile damaged(file);
  ASSERT_TRUE(damaged.open(QIODevice::ReadWrite));
  ASSERT_TRUE(damaged.resize(damaged.size() - 100));
  damaged.close();
  auto renewed = open("BGM10.mid");
  ASSERT_TRUE(renewed);
  ASSERT_TRUE(finish(*renewed));
  EXPECT_EQ(samples(*renewed), rendered) << "a damaged file is rendered again, the same";
  EXPECT_EQ(QFile(file).size(), 32 + static_cast<qint64>(rendered.size()) * 2);

  open("BGM11.mid");
  platform::StopRendering();
  EXPECT_EQ(kept().size(), 1) << "a rendering cut off is not kept";
}

TEST_F(RenderedMusic, WhatCannotBeRenderedIsRefused) {
  EXPECT_FALSE(open("BGM99.mid")) << "missing";
  qputenv("SDL_SOUNDFONTS", "/no/such/soundfont.sf2");
  EXPECT_FALSE(open("BGM10.mid")) << "no soundfont";

  // A soundfont that is there but does not load would give silence: nothing
  // sounds this time, and nothing silent is kept for the next.
  QFile bad(cache.filePath("bad.sf2"));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write(QByteArray(4096, 'x'));
  bad.close();
  qputenv("SDL_SOUNDFONTS", QFile::encodeName(bad.fileName()));
  if (auto track = open("BGM10.mid")) {
    ASSERT_TRUE(finish(*track));
    EXPECT_EQ(track->availableFrames(), 0);
  }
  EXPECT_TRUE(kept().isEmpty());
  qunsetenv("SDL_SOUNDFONTS");
}

}  // namespace
