// CPU used while a screen sits idle for 10 s on the real clock, the event loop
// running as in the program. Goal: under 0.5 %. The figures count the whole
// process; with the recording sound back end they are the game's own work
// (timers, title animation, painting). The last one plays the title music
// through the SDL back end on the dummy driver, so it adds the sound card's
// thread (and, the first time on a machine, the tune's rendering, which runs
// in a process of its own and is not counted here).
#include <sys/resource.h>

#include <QElapsedTimer>
#include <QString>

#include "bench/bench_screen.h"
#include "platform/testing.h"

namespace {

constexpr int kIdleMs = 10000;

double CpuMs() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

// judged: false for the run with the sound card, which has no goal of its own here.
void MeasureIdle(benchmark::State& state, bool judged) {
  for (auto _ : state) {
    QElapsedTimer wall;
    wall.start();
    const double before = CpuMs();
    bench::RunEventLoop(kIdleMs);
    const double cpu = CpuMs() - before;
    const double pct = cpu / (wall.nsecsElapsed() / 1e6) * 100.0;
    state.counters["cpu_ms"] = cpu;
    state.counters["cpu_pct"] = pct;
    const QString verdict = judged ? QString(pct < 0.5 ? "OK" : "OVER") : QString("sound card included, no goal");
    state.SetLabel(QString("%1 % CPU (goal < 0.5 %): %2").arg(pct, 0, 'f', 3).arg(verdict).toStdString());
  }
}

enum class Idle { Title, Play, TitleSdlMusic };

void BM_IdleCpu(benchmark::State& state, Idle screen) {
  bench::DataFolder data;
  const bool ready = screen == Idle::Play ? bench::OpenBenchStage(state)
                     : screen == Idle::Title
                         ? bench::StartToTitle(state)
                         : bench::StartToTitle(state, platform::AudioBackendKind::Sdl);
  if (!ready) return;
  MeasureIdle(state, screen != Idle::TitleSdlMusic);
  bench::ResetGame();
}
BENCHMARK_CAPTURE(BM_IdleCpu, title, Idle::Title)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IdleCpu, play, Idle::Play)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IdleCpu, title_sdl_music, Idle::TitleSdlMusic)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
