// Setting up a stage: read its block from the map file, paint the 100 tiles
// and the shore edges, place the pieces. Goal: at most 2 ms. The whole
// set-up (InitialTreat) is measured too, without waiting for the intro's fade.
#include <QElapsedTimer>
#include <QString>

#include "bench/bench_screen.h"

namespace {

void Report(benchmark::State& state, double totalMs) {
  const double mean = totalMs / static_cast<double>(state.iterations());
  state.counters["mean_ms"] = mean;
  state.SetLabel(QString("goal <= 2 ms: %1").arg(mean <= 2.0 ? "OK" : "OVER").toStdString());
}

void BM_BuildStageMap(benchmark::State& state) {
  bench::DataFolder data;
  if (!bench::OpenBenchStage(state)) return;
  FormMain& m = bench::forms().Main();
  QElapsedTimer t;
  t.start();
  for (auto _ : state) m.BuildStageMap(1);
  Report(state, t.nsecsElapsed() / 1e6);
  bench::ResetGame();
}
BENCHMARK(BM_BuildStageMap)->Unit(benchmark::kMicrosecond);

void BM_InitialTreatWithoutIntro(benchmark::State& state) {
  bench::DataFolder data;
  if (!bench::OpenBenchStage(state)) return;
  FormMain& m = bench::forms().Main();
  double total = 0;
  for (auto _ : state) {
    QElapsedTimer t;
    t.start();
    m.InitialTreat();
    total += t.nsecsElapsed() / 1e6;
    state.PauseTiming();
    m.TimerStageOpen.setEnabled(false);
    m.StageOpenStep = 0;
    state.ResumeTiming();
  }
  Report(state, total);
  bench::ResetGame();
}
BENCHMARK(BM_InitialTreatWithoutIntro)->Unit(benchmark::kMicrosecond);

}  // namespace
