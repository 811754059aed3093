// The stage solver runs the move rule and the step application millions of
// times; one step should cost well under a microsecond.
#include <benchmark/benchmark.h>

#include "common/codes.h"
#include "play/key_rules.h"
#include "play/landing_rules.h"
#include "play/move_rule.h"
#include "play/rule_effects.h"
#include "play/step_rules.h"

namespace {

// A field with a bit of everything, the hero walking round a ring of grass.
Board RingBoard() {
  Board b;
  for (int c = 0; c < FieldSize; ++c)
    for (int r = 0; r < FieldSize; ++r) {
      b.GroundMap[c][r] = (c == 0 || r == 0 || c == 9 || r == 9) ? Ground::RockMountain : Ground::LightGrass;
      b.ObjectMap[c][r] = Object::None;
    }
  b.GroundMap[4][4] = Ground::Water;
  b.GroundMap[5][5] = Ground::Ice;
  b.ObjectMap[3][3] = Code("S 0");
  b.HeroCol = 2;
  b.HeroRow = 2;
  b.ObjectMap[2][2] = Object::Hero;
  b.HeroFacing = 3;
  return b;
}

void BM_ClassifyAndFinishStep(benchmark::State& state) {
  Board b = RingBoard();
  NullEffects fx;
  for (auto _ : state) {
    b.MoveKind = ClassifyMove(b);
    if (b.MoveKind == MoveBlocked) {
      TurnHero(b, fx);  // clockwise at a wall
    } else {
      FinishStep(b, fx);
    }
    fx.soundCount = 0;
    benchmark::DoNotOptimize(b.HeroCol);
  }
}
BENCHMARK(BM_ClassifyAndFinishStep);

void BM_ClassifyMove(benchmark::State& state) {
  const Board b = RingBoard();
  for (auto _ : state) benchmark::DoNotOptimize(ClassifyMove(b));
}
BENCHMARK(BM_ClassifyMove);

void BM_JumpAndLand(benchmark::State& state) {
  Board start = RingBoard();
  start.GroundMap[2][2] = Ground::JumpPad;
  for (auto _ : state) {
    Board b = start;
    NullEffects fx;
    benchmark::DoNotOptimize(JumpHero(b, JumpDistance(b, 5), false, fx));
  }
}
BENCHMARK(BM_JumpAndLand);

}  // namespace
