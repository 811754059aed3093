// The play screen's pauses on the real clock, against their nominal totals:
// one walk step (three 60 ms pauses), GIVE UP (the jingle's 3500 ms wait, or
// 1300 ms without it) and a five-cell jump (ten 200 ms frames). Goal: within
// 5 %. Each measurement starts from the stage freshly set up, the hero on his
// jump pad at (2,4) and the input open; the set-up is not timed.
//
// The jump meter: its 20 ms timer draws a segment and then pauses 300 ms, so
// segments come about every 320 ms. Measured for 5 s with the loop quiet and
// with another timer flooding it.
#include <QElapsedTimer>
#include <QString>
#include <algorithm>
#include <vector>

#include "bench/bench_screen.h"
#include "platform/testing.h"
#include "ui/keys.h"

namespace {

struct Figures {
  double total = 0, worst = 0;
  int count = 0;
  void add(double ms) {
    total += ms;
    worst = std::max(worst, ms);
    ++count;
  }
  double mean() const { return count ? total / count : 0; }
};

void Report(benchmark::State& state, const Figures& f, double goalMs, double tolerancePct = 5.0) {
  const double off = bench::PercentOff(f.mean(), goalMs);
  state.counters["goal_ms"] = goalMs;
  state.counters["mean_ms"] = f.mean();
  state.counters["worst_ms"] = f.worst;
  state.counters["off_pct"] = off;
  const bool ok = std::abs(bench::PercentOff(f.worst, goalMs)) <= tolerancePct && std::abs(off) <= tolerancePct;
  state.SetLabel(QString("mean %1 ms, worst %2 ms vs %3 ms (goal within %4 %): %5")
                     .arg(f.mean(), 0, 'f', 1)
                     .arg(f.worst, 0, 'f', 1)
                     .arg(goalMs, 0, 'f', 0)
                     .arg(tolerancePct, 0, 'f', 0)
                     .arg(ok ? "OK" : "OVER")
                     .toStdString());
}

// Times one key press on the play screen, from a fresh stage.
template <typename Prepare, typename Check>
void TimeKey(benchmark::State& state, int key, double goalMs, Prepare prepare, Check check) {
  bench::DataFolder data;
  if (!bench::OpenBenchStage(state)) return;
  FormMain& m = bench::forms().Main();
  Figures f;
  try {
    for (auto _ : state) {
      bench::RestartBenchStage();
      prepare();
      QElapsedTimer t;
      t.start();
      m.pressKey(key);
      const double ms = t.nsecsElapsed() / 1e6;
      state.SetIterationTime(ms / 1000.0);
      if (!check()) {
        state.SkipWithError("the key did not do what was measured");
        break;
      }
      f.add(ms);
    }
  } catch (const bench::ProgramEnded&) {
    state.SkipWithError("the game ended during the measurement");
  }
  Report(state, f, goalMs);
  bench::ResetGame();
}

void BM_WalkStep(benchmark::State& state) {
  TimeKey(
      state, ui::vbKeyRight, 3 * 60, [] {}, [] { return bench::game().play.board().HeroCol == 3 && bench::game().play.board().HeroRow == 4; });
}
BENCHMARK(BM_WalkStep)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

// Arg 1: the GIVE UP jingle plays and is waited for; arg 0: effects are off,
// so there is no jingle and the short wait applies.
void BM_GiveUp(benchmark::State& state) {
  const bool jingle = state.range(0) != 0;
  TimeKey(
      state, ui::vbKeyDelete, jingle ? 3500 : 1300,
      [jingle] {
        if (bench::game().story.SoundOn != jingle) bench::forms().Main().mnuSound->click();
        platform::ClearRecordedAudio();
      },
      [jingle] {
        const bool played = platform::RecordedAudio().filter("BGM10").size() > 0;
        return played == jingle && bench::game().story.StageNo == 1;
      });
}
BENCHMARK(BM_GiveUp)->ArgName("jingle")->Arg(1)->Arg(0)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// Fully charged (seven segments) and facing right: five cells to plain grass.
void BM_FiveCellJump(benchmark::State& state) {
  TimeKey(
      state, ui::vbKeyX, 10 * 200,
      [] {
        PlaySession& s = bench::game().play;
        s.board().HeroFacing = 3;
        s.startCharging();
        while (s.JumpCharge() < 7) s.chargeMore();
      },
      [] {
        const PlaySession& s = bench::game().play;
        return s.board().HeroCol == 7 && s.board().HeroRow == 4 && s.StageRunning() == -1;
      });
}
BENCHMARK(BM_FiveCellJump)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// Arg 1: a zero-interval timer doing 2 ms of work per tick keeps the loop busy.
void BM_JumpMeterTick(benchmark::State& state) {
  const bool flood = state.range(0) != 0;
  bench::DataFolder data;
  if (!bench::OpenBenchStage(state)) return;
  FormMain& m = bench::forms().Main();
  PlaySession& g = bench::game().play;
  QElapsedTimer clock;
  std::vector<double> ticks;
  const auto original = m.TimerJump.onTimer;
  // A full meter starts over, as the player charging again, so every tick
  // draws a segment.
  m.TimerJump.onTimer = [&] {
    ticks.push_back(clock.nsecsElapsed() / 1e6);
    if (g.JumpCharge() >= 7) {
      g.startCharging();
      m.PicMeter->FillBox(0, 0, m.PicMeter->WidthTwips(), m.PicMeter->HeightTwips(), Qt::white);
    }
    original();
  };
  QTimer flooder;
  flooder.setInterval(0);
  int floodEvents = 0;
  QObject::connect(&flooder, &QTimer::timeout, [&] {
    ++floodEvents;
    QElapsedTimer busy;
    busy.start();
    while (busy.nsecsElapsed() < 2000000) {
    }
  });
  for (auto _ : state) {
    clock.start();
    if (flood) flooder.start();
    m.pressKey(ui::vbKeyX);  // on the pad: the meter starts
    bench::RunEventLoop(5000);
    flooder.stop();
    m.CancelJump();
  }
  m.TimerJump.onTimer = original;
  Figures f;
  for (size_t i = 1; i < ticks.size(); ++i) f.add(ticks[i] - ticks[i - 1]);
  state.counters["ticks"] = static_cast<double>(ticks.size());
  state.counters["flood_events"] = floodEvents;
  if (f.count < 2) state.SkipWithError("the meter did not tick");
  Report(state, f, 300 + 20);
  bench::ResetGame();
}
BENCHMARK(BM_JumpMeterTick)->ArgName("flood")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
