// Start-up to the title on screen, against the least a Qt Widgets program does
// before its first window shows. Goal: at most twice the minimal program.
//
// Both are measured in this process. The cold figures (first run in the
// process) are only taken when no other Qt benchmark ran before this one; the
// minimal window goes first, so it also pays Qt's own first-window costs
// (fonts, style) that the game then finds ready.
#include <QElapsedTimer>
#include <QString>

#include "bench/bench_screen.h"
#include "common/game_caption.h"
#include "shell/form_title.h"

namespace {

// The minimal program's part after QApplication: one captioned window shown.
double MinimalWindowMs() {
  QElapsedTimer t;
  t.start();
  QWidget w;
  w.setWindowTitle(QString::fromUtf8(GameCaption));
  w.resize(400, 300);
  w.show();
  bench::WaitShown(w);
  return t.nsecsElapsed() / 1e6;
}

// Main() as the program calls it, until the title window is on screen.
double GameToTitleMs() {
  bench::ResetGame();
  QElapsedTimer t;
  t.start();
  bench::game().Main();
  bench::WaitShown(bench::forms().Title());
  return t.nsecsElapsed() / 1e6;
}

QString Verdict(double ratio) {
  return QString("x%1 of minimal Qt (goal <= x2.0): %2").arg(ratio, 0, 'f', 2).arg(ratio <= 2.0 ? "OK" : "OVER");
}

void BM_StartupToTitle(benchmark::State& state) {
  QElapsedTimer appTimer;
  appTimer.start();
  bool fresh = false;
  if (!bench::EnsureApp(state, &fresh)) return;
  const double appMs = appTimer.nsecsElapsed() / 1e6;
  bench::DataFolder data;
  static bool coldTaken = false;
  static double coldApp = 0, coldMinimal = 0, coldGame = 0;
  try {
    if (fresh && !coldTaken) {
      coldTaken = true;
      coldApp = appMs;
      coldMinimal = MinimalWindowMs();
      coldGame = GameToTitleMs();
    }
    double minimalTotal = 0, gameTotal = 0;
    for (auto _ : state) {
      const double minimal = MinimalWindowMs();
      const double game = GameToTitleMs();
      minimalTotal += minimal;
      gameTotal += game;
      state.SetIterationTime(game / 1000.0);
    }
    const double n = static_cast<double>(state.iterations());
    const double ratio = gameTotal / minimalTotal;
    state.counters["game_ms"] = gameTotal / n;
    state.counters["minimal_qt_ms"] = minimalTotal / n;
    state.counters["ratio"] = ratio;
    QString label = "warm " + Verdict(ratio);
    if (coldTaken) {
      state.counters["cold_qapp_ms"] = coldApp;
      state.counters["cold_game_ms"] = coldGame;
      state.counters["cold_minimal_qt_ms"] = coldMinimal;
      label += "; cold " + Verdict((coldApp + coldGame) / (coldApp + coldMinimal));
    } else {
      label += "; cold not measured (run alone: --benchmark_filter=Startup)";
    }
    state.SetLabel(label.toStdString());
  } catch (const bench::ProgramEnded&) {
    state.SkipWithError("the game ended during start-up");
  }
  bench::ResetGame();
}
// Registered before every other benchmark whatever the link order, so that in
// a plain run it is the first to touch Qt and its cold figures are real.
struct RegisterFirst {
  RegisterFirst() {
    benchmark::RegisterBenchmark("BM_StartupToTitle", BM_StartupToTitle)
        ->Iterations(10)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
};
__attribute__((init_priority(1000))) RegisterFirst registerFirst;

}  // namespace
