// Music loop gap on the real clock, and how soon an effect reaches the sound
// card (SDL's disk driver stands in for it), whether the device was asleep or
// awake.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>
#include <thread>

#include "bench/mix_watch.h"
#include "common/music.h"
#include "platform/clock.h"
#include "platform/music_device.h"
#include "platform/testing.h"

namespace {

void ensureApp() {
  static int argc = 1;
  static char name[] = "korimo_bench";
  static char* argv[] = {name, nullptr};
  static std::unique_ptr<QCoreApplication> app;
  if (!QCoreApplication::instance()) app = std::make_unique<QCoreApplication>(argc, argv);
}

// From the moment the library says the miss jingle (3 s) has stopped to its
// restart by the loop check, on the real back end (disk driver into /dev/null).
void BM_LoopGap(benchmark::State& state) {
  ensureApp();
  platform::UseVirtualClock(false);
  std::optional<bench::DiskAudio> disk(std::in_place);
  platform::SelectAudioBackend(platform::AudioBackendKind::Sdl);
  Story story;
  story.DataDir = KORIMO_SOURCE_DIR "/data";
  Music music(story);
  music.BgmNo = "10";
  double worst = 0, total = 0;
  for (auto _ : state) {
    music.PlayBgm();
    const int64_t start = platform::NowMs();
    int64_t stoppedAt = -1, restartedAt = -1;
    while (restartedAt < 0 && platform::NowMs() - start < 10000) {
      platform::DoEvents();
      const bool playing = Music::BgmStatusMode().startsWith("playing");
      if (!playing && stoppedAt < 0) stoppedAt = platform::NowMs();
      if (playing && stoppedAt >= 0) restartedAt = platform::NowMs();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const double gap = static_cast<double>(restartedAt - stoppedAt);
    worst = std::max(worst, gap);
    total += gap;
    music.StopBgm();
  }
  state.counters["gap_ms"] = total / static_cast<double>(state.iterations());
  state.counters["worst_gap_ms"] = worst;
  std::printf("loop gap: %.0f ms average, %.0f ms worst (goal < 1050 ms)\n", total / state.iterations(), worst);
  platform::SelectAudioBackend(platform::AudioBackendKind::Recording);  // lets go of the driver
  disk.reset();
  platform::SelectAudioBackend(platform::AudioBackendKind::Sdl);
}
BENCHMARK(BM_LoopGap)->Iterations(2)->Unit(benchmark::kMillisecond);

// The disk driver's file, read as the sound card would hear it. The file is
// written anew each time the device opens, so a reader starts over when it
// shrinks.
class DiskCapture {
 public:
  explicit DiskCapture(const QString& path) : file_(path) {}
  // True as soon as a sample louder than the silence has arrived since mark().
  bool heard() {
    if (!file_.isOpen() && !file_.open(QIODevice::ReadOnly)) return false;
    if (file_.size() < file_.pos()) file_.seek(0);
    const QByteArray more = file_.readAll();
    const auto* s = reinterpret_cast<const int16_t*>(more.constData());
    for (int i = 0; i < more.size() / 2; ++i)
      if (std::abs(s[i]) > 200) return true;
    return false;
  }
  void mark() {
    if (file_.isOpen()) file_.close();  // the next read starts where the file is then
    if (file_.open(QIODevice::ReadOnly)) file_.seek(file_.size());
  }

 private:
  QFile file_;
};

struct Latency {
  double mixedMs;  // to the samples handed to the sound card
  double fileMs;   // to the samples seen in the disk driver's file
};

// From PlaySoundEffect to its first samples, in the mixer and in the file.
Latency EffectToFirstSample(Music& music, DiskCapture& capture) {
  capture.mark();
  const int64_t t0 = bench::SteadyUs();
  bench::MixWatch::Arm();
  music.PlaySoundEffect(SoundThud);
  while (!capture.heard() && bench::SteadyUs() - t0 < 1000000) std::this_thread::sleep_for(std::chrono::microseconds(250));
  const double file = (bench::SteadyUs() - t0) / 1000.0;
  return {bench::MixWatch::WaitMs(), file};
}

// Runs the event loop for ms.
void RunEvents(int ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < until) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// From PlaySoundEffect to its first samples: handed to the sound card by the
// mixer (the goal), and seen in the disk driver's file, which shows them up to
// one buffer later (the driver writes through stdio). Once with the device
// asleep (nothing sounded for a while, so the call opens it), once awake (the
// last effect has just ended), and once asked just as the device begins to
// close (it opens again once SDL has closed it, 50 to 70 ms).
void BM_EffectLatency(benchmark::State& state) {
  ensureApp();
  QTemporaryDir dir;
  const QString file = dir.filePath("out.raw");
  std::optional<bench::DiskAudio> disk(std::in_place, QFile::encodeName(file));
  platform::SelectAudioBackend(platform::AudioBackendKind::Sdl);
  Story story;
  story.DataDir = KORIMO_SOURCE_DIR "/data";
  Music music(story);
  DiskCapture capture(file);
  music.PlaySoundEffect(SoundThud);  // loads the file
  RunEvents(500);
  std::vector<Latency> asleep, awake, closing;
  bool slept = true;
  std::atomic<bool> closingNow{false};
  platform::SetCardCloseHook([&] { closingNow = true; });
  for (auto _ : state) {
    // Asleep: wait until the device has closed.
    for (int i = 0; i < 400 && platform::CurrentAudioBackend().deviceAwake(); ++i) RunEvents(5);
    slept = slept && !platform::CurrentAudioBackend().deviceAwake();
    asleep.push_back(EffectToFirstSample(music, capture));
    // Awake: the thud (0.4 s) has just ended and the device is still open. The
    // wait varies so that the call falls anywhere in the device's buffer.
    RunEvents(410 + static_cast<int>(asleep.size() * 7 % 23));
    awake.push_back(EffectToFirstSample(music, capture));
    // Closing: once the thud has ended the device is quiet, and closes.
    closingNow = false;
    for (int i = 0; i < 3000 && !closingNow; ++i) RunEvents(1);
    if (closingNow) closing.push_back(EffectToFirstSample(music, capture));
    RunEvents(420);
  }
  platform::SetCardCloseHook({});
  auto mean = [](const std::vector<Latency>& v, double Latency::*f) {
    double sum = 0;
    for (const Latency& l : v) sum += l.*f;
    return sum / v.size();
  };
  auto worst = [](const std::vector<Latency>& v, double Latency::*f) {
    double most = 0;
    for (const Latency& l : v) most = std::max(most, l.*f);
    return most;
  };
  state.counters["asleep_mixed_ms"] = mean(asleep, &Latency::mixedMs);
  state.counters["asleep_file_ms"] = mean(asleep, &Latency::fileMs);
  state.counters["awake_mixed_ms"] = mean(awake, &Latency::mixedMs);
  state.counters["awake_file_ms"] = mean(awake, &Latency::fileMs);
  if (!closing.empty()) state.counters["closing_mixed_ms"] = mean(closing, &Latency::mixedMs);
  const bool ok = worst(asleep, &Latency::mixedMs) < 30 && worst(awake, &Latency::mixedMs) < 30;
  auto figures = [&](const std::vector<Latency>& v) {
    return QString("to the card %1 ms mean, %2 worst; in the file %3 mean, %4 worst")
        .arg(mean(v, &Latency::mixedMs), 0, 'f', 1)
        .arg(worst(v, &Latency::mixedMs), 0, 'f', 1)
        .arg(mean(v, &Latency::fileMs), 0, 'f', 1)
        .arg(worst(v, &Latency::fileMs), 0, 'f', 1);
  };
  state.SetLabel(QString("effect to first sample, asleep: %1; awake: %2 (goal < 30 ms to the card)%3: %4; "
                         "asked as the device begins to close (no goal): %5")
                     .arg(figures(asleep), figures(awake), slept ? "" : " (the device never slept)",
                          ok ? "OK" : "OVER", closing.empty() ? QString("never seen") : figures(closing))
                     .toStdString());
  platform::SelectAudioBackend(platform::AudioBackendKind::Recording);  // lets go of the driver
  disk.reset();
  platform::SelectAudioBackend(platform::AudioBackendKind::Sdl);
}
BENCHMARK(BM_EffectLatency)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
