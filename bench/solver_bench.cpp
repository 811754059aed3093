// The stage solver proves all thirty built-in stages, one after another on one
// core: the whole proof should take under 10 s. Also one stage at a time, so a
// stage that grows expensive stands out.
#include <benchmark/benchmark.h>

#include <QString>
#include <chrono>

#include "play/stage_solver.h"

namespace {

const QString kMapData = QStringLiteral(KORIMO_SOURCE_DIR "/data/MapData.DAT");
constexpr int StageCount = 30;

// Stages count from 1. On failure the loader's message becomes the benchmark's error, and the
// caller must return at once, since the board is not fit to solve.
bool LoadBuiltIn(int stage, Board* board, benchmark::State& state) {
  QString error;
  if (LoadStageFromMapFile(kMapData, stage, board, &error)) return true;
  state.SkipWithError(error.toStdString().c_str());
  return false;
}

void BM_SolveAllThirtyStages(benchmark::State& state) {
  // All boards are loaded before the timed loop, so reading the map file does not count; stage n
  // sits at index n - 1.
  Board boards[StageCount];
  for (int n = 1; n <= StageCount; ++n)
    if (!LoadBuiltIn(n, &boards[n - 1], state)) return;
  uint64_t states = 0;
  int unsolved = 0;
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (const Board& b : boards) {
      const SolveResult r = SolveStage(b);
      states += r.states;
      if (!r.solved) ++unsolved;
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double perRun = seconds / static_cast<double>(state.iterations());
  state.counters["states"] = static_cast<double>(states) / static_cast<double>(state.iterations());
  // kIsRate divides by the elapsed time itself, so it takes the raw total, not the mean per run.
  state.counters["states/s"] = benchmark::Counter(static_cast<double>(states), benchmark::Counter::kIsRate);
  // OK needs both conditions: 9.5 s with one stage unsolved still reads OVER.
  state.SetLabel(QString("%1 s for all thirty, %2 unsolved (goal < 10 s, none unsolved): %3")
                     .arg(perRun, 0, 'f', 2)
                     .arg(unsolved)
                     .arg(perRun < 10.0 && unsolved == 0 ? "OK" : "OVER")
                     .toStdString());
}
BENCHMARK(BM_SolveAllThirtyStages)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_SolveStage(benchmark::State& state) {
  Board b;
  if (!LoadBuiltIn(static_cast<int>(state.range(0)), &b, state)) return;
  // Declared outside the loop because the last run's result is read after it.
  SolveResult r;
  uint64_t states = 0;
  for (auto _ : state) {
    r = SolveStage(b);
    states += r.states;
  }
  state.counters["actions"] = static_cast<double>(r.actions.size());
  state.counters["states/s"] = benchmark::Counter(static_cast<double>(states), benchmark::Counter::kIsRate);
  // An unsolved stage is reported as an error here, while the run over all thirty only counts it.
  if (!r.solved) state.SkipWithError("no solution");
}
// DenseRange includes both ends: stages 1 to 30, each a benchmark of its own.
BENCHMARK(BM_SolveStage)->DenseRange(1, StageCount)->Unit(benchmark::kMillisecond);

}  // namespace
