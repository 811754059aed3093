// Music loop gap on the real clock, and how soon an effect reaches the sound
// card (SDL's disk driver stands in for it).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <memory>
#include <thread>

#include "common/music.h"
#include "platform/clock.h"
#include "platform/music_device.h"

namespace {

void ensureApp() {
  static int argc = 1;
  static char name[] = "korimo_bench";
  static char* argv[] = {name, nullptr};
  static std::unique_ptr<QCoreApplication> app;
  if (!QCoreApplication::instance()) app = std::make_unique<QCoreApplication>(argc, argv);
}

// From the last event of the miss jingle (3 s) to its restart by the loop check.
void BM_LoopGap(benchmark::State& state) {
  ensureApp();
  platform::UseVirtualClock(false);
  platform::SelectAudioBackend(platform::AudioBackendKind::Recording);
  Story story;
  story.DataDir = KORIMO_SOURCE_DIR "/data";
  Music music(story);
  music.BgmNo = "10";
  double worst = 0, total = 0;
  for (auto _ : state) {
    platform::ClearRecordedAudio();
    music.PlayBgm();
    const int64_t start = platform::NowMs();
    const int64_t end = start + platform::BgmDevice().lengthMs();
    while (platform::RecordedAudio().count(QStringLiteral("play")) < 2 && platform::NowMs() - start < 8000) {
      platform::DoEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const double gap = static_cast<double>(platform::NowMs() - end);
    worst = std::max(worst, gap);
    total += gap;
    music.StopBgm();
  }
  state.counters["gap_ms"] = total / static_cast<double>(state.iterations());
  state.counters["worst_gap_ms"] = worst;
  std::printf("loop gap: %.0f ms average, %.0f ms worst (goal < 1050 ms)\n", total / state.iterations(), worst);
  platform::SelectAudioBackend(platform::AudioBackendKind::Sdl);
}
BENCHMARK(BM_LoopGap)->Iterations(2)->Unit(benchmark::kMillisecond);

// From PlaySoundEffect to the first non-silent sample in the disk driver's file.
void BM_EffectLatency(benchmark::State& state) {
  ensureApp();
  QTemporaryDir dir;
  const QString file = dir.filePath("out.raw");
  const QByteArray oldDriver = qgetenv("SDL_AUDIODRIVER");
  qputenv("SDL_AUDIODRIVER", "disk");
  qputenv("SDL_DISKAUDIOFILE", file.toLocal8Bit());
  platform::SelectAudioBackend(platform::AudioBackendKind::Sdl);
  Story story;
  story.DataDir = KORIMO_SOURCE_DIR "/data";
  Music music(story);
  music.PlaySoundEffect(SoundStep);  // opens the device and loads the file
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  QFile out(file);
  out.open(QIODevice::ReadOnly);
  double total = 0, worst = 0;
  for (auto _ : state) {
    std::this_thread::sleep_for(std::chrono::milliseconds(400));  // let the last one fade
    out.seek(out.size());
    out.readAll();
    const auto t0 = std::chrono::steady_clock::now();
    music.PlaySoundEffect(SoundThud);
    bool heard = false;
    while (!heard && std::chrono::steady_clock::now() - t0 < std::chrono::seconds(1)) {
      const QByteArray more = out.readAll();
      const auto* s = reinterpret_cast<const int16_t*>(more.constData());
      for (int i = 0; i < more.size() / 2 && !heard; ++i) heard = std::abs(s[i]) > 200;
      if (!heard) std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    total += ms;
    worst = std::max(worst, ms);
  }
  state.counters["latency_ms"] = total / static_cast<double>(state.iterations());
  std::printf("effect to first sample: %.1f ms average, %.1f ms worst (goal < 30 ms)\n",
              total / state.iterations(), worst);
  platform::SelectAudioBackend(platform::AudioBackendKind::Recording);
  qputenv("SDL_AUDIODRIVER", oldDriver);
  qunsetenv("SDL_DISKAUDIOFILE");
  platform::SelectAudioBackend(platform::AudioBackendKind::Sdl);
}
BENCHMARK(BM_EffectLatency)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
