// Real samples through SDL's disk driver: an effect, then the miss jingle.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cmath>
#include <thread>

#include "common/music.h"
#include "platform/music_device.h"

namespace {

// RMS of 16-bit stereo 44.1 kHz samples in windows of 100 ms.
std::vector<double> loudness(const QByteArray& raw) {
  const auto* s = reinterpret_cast<const int16_t*>(raw.constData());
  const size_t count = static_cast<size_t>(raw.size()) / 2;
  const size_t window = 4410 * 2;
  std::vector<double> out;
  for (size_t start = 0; start + window <= count; start += window) {
    double sum = 0;
    for (size_t i = start; i < start + window; ++i) sum += double(s[i]) * s[i];
    out.push_back(std::sqrt(sum / window));
  }
  return out;
}

}  // namespace

TEST(AudioRender, AnEffectAndAJingleReachTheSoundCard) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath("out.raw");
  const QByteArray oldDriver = qgetenv("SDL_AUDIODRIVER");
  qputenv("SDL_AUDIODRIVER", "disk");
  qputenv("SDL_DISKAUDIOFILE", file.toLocal8Bit());
  Story story;
  story.DataDir = KORIMO_SOURCE_DIR "/data";
  Music music(story);
  platform::SelectAudioBackend(platform::AudioBackendKind::Sdl);

  using namespace std::chrono_literals;
  music.PlaySoundEffect(SoundThud);  // 0.4 s
  std::this_thread::sleep_for(1000ms);
  music.BgmNo = "10";  // 3 s
  music.PlayBgm();
  const int64_t length = platform::BgmDevice().lengthMs();
  std::this_thread::sleep_for(4500ms);
  music.StopBgm();
  platform::SelectAudioBackend(platform::AudioBackendKind::Recording);  // closes the file
  qputenv("SDL_AUDIODRIVER", oldDriver);
  qunsetenv("SDL_DISKAUDIOFILE");

  EXPECT_EQ(length, 3000);
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const std::vector<double> rms = loudness(f.readAll());
  ASSERT_GE(rms.size(), 50u) << "the disk driver wrote too little";
  auto loud = [&](size_t from, size_t to) {
    double most = 0;
    for (size_t i = from; i < to && i < rms.size(); ++i) most = std::max(most, rms[i]);
    return most;
  };
  EXPECT_GT(loud(0, 5), 300) << "the thud is heard";
  EXPECT_LT(loud(7, 10), 30) << "and is over before the music starts";
  // The jingle sounds from its start (about 1 s in, later on a busy machine,
  // since the disk driver writes in real time) to its last note 2.6 to 3 s later.
  size_t onset = 7;
  while (onset < rms.size() && rms[onset] <= 100) ++onset;
  ASSERT_LT(onset, rms.size()) << "the jingle starts";
  EXPECT_LE(onset, 18u) << "the jingle starts soon after it is asked for";
  EXPECT_GT(loud(onset + 24, onset + 29), 30) << "the jingle's last note still sounds 2.5 s after its start";
  for (double v : rms) EXPECT_LT(v, 20000) << "nothing clips";
}
