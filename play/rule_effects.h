#pragma once
// What the board rules ask of whoever shows them. The rules (the play keys'
// rules, FinishStep, CountPick, OpenGates, the landing of a jump) make every
// decision and every change to the Board while a stage runs, and call these
// methods in the order the game plays them, so the play screen reproduces the
// sounds and pictures exactly and the stage solver runs the same rules with
// NullEffects. The Board's set-up is not theirs: the play screen fills it from
// the stage block as it builds a stage (loadBoard, common/stage_block.h), and
// turns the hero to face down as the stage opens and after a step that ended it.
//
// After any call of endStage the rule that made it returns at once and touches
// the Board no more: the play screen runs the outcome (its banner, the rebuild
// or the next screen) once the rule has returned.
#include <cstdint>

#include "common/code.h"

class StepEffects {
 public:
  virtual ~StepEffects() = default;

  // Starts sound effect n and returns at once.
  virtual void sound(int n) = 0;
  // The walk of a step along the facing, a pushed block moving with the hero;
  // returns when he has reached the front cell, before the step is applied.
  virtual void walkStep() = 0;
  // Hides sprite index of a pool: 'Y', 'R' (flowers), 'S' (stones), 'P' (PX blocks).
  virtual void hideSprite(char letter, int index) = 0;
  // Repaints the tile of a cell with the picture of its new ground code.
  virtual void paintTile(int col, int row, const Code& ground) = 0;
  // The splash of a sinking stone on (col, row); returns when it is over.
  virtual void showSplash(int col, int row) = 0;
  // The hero's spin before a MISS on a hazard; returns when it is over.
  virtual void spinHero() = 0;
  // The stage ends with an Outcome (MISS, CLEAR or WARP here).
  virtual void endStage(int outcome) = 0;
  // The hero's cell has just moved to (col, row): the screen checks the answer
  // guide, records the step in answer-making mode and lets pending events run.
  // actKind is ActWalk or ActLanding (common/codes.h).
  virtual void heroMoved(int col, int row, int actKind) = 0;
  // The front cell (col, row) has just been dug: the screen records the dig in
  // answer-making mode, or checks it against the answer guide.
  virtual void dug(int col, int row) = 0;
  // The NEXT box shows picture 10 (yellow), 11 (red) or 17 (empty).
  virtual void showNext(int picture) = 0;
  // Around the gate repaint: key input off, then events run and key input on.
  virtual void beginGates() = 0;
  virtual void endGates() = 0;
};

class LandingEffects : public StepEffects {
 public:
  // False once the stage has stopped (an outcome ran, the screen was left):
  // jumps, landings and slides then do nothing.
  virtual bool playActive() = 0;
  // The ten-frame jump arc over signedDistance cells along the facing (negative
  // is left or up); the jump sound has been played already.
  virtual void jumpArc(int signedDistance, bool bounce) = 0;
  // One cell of slide toward the facing in four quarters, delayMs after each.
  virtual void slide(int delayMs) = 0;
  // The hero sinks: sunk picture, shadow hidden, a 200 ms pause.
  virtual void sunk() = 0;
  // The hidden warp: a 2000 ms pause, then the hero vanishes.
  virtual void warpPause() = 0;
  // Pending window events run.
  virtual void doEvents() = 0;
  // Whether a fall into water or a hole on (col, row) is the hidden warp in the
  // kind of play in force (see IsWarpCell).
  virtual bool warpAt(int col, int row) = 0;
};

// Effects that show nothing: they keep the outcome and the sounds, for the stage
// solver and the tests. Fixed storage, so a step allocates nothing.
class NullEffects : public LandingEffects {
 public:
  static constexpr int MaxSounds = 32;

  int outcome = -1;  // -1 while the stage runs
  int endStageCalls = 0;
  int soundCount = 0;
  int16_t sounds[MaxSounds] = {};
  // The kind of play, for the warp test.
  int16_t StageNo = 0;
  bool TestPlay = false;
  int16_t UserMapPlay = 0;

  void clear() {
    outcome = -1;
    endStageCalls = 0;
    soundCount = 0;
  }

  void sound(int n) override {
    if (soundCount < MaxSounds) sounds[soundCount] = static_cast<int16_t>(n);
    ++soundCount;
  }
  void walkStep() override {}
  void hideSprite(char, int) override {}
  void paintTile(int, int, const Code&) override {}
  void showSplash(int, int) override {}
  void spinHero() override {}
  void endStage(int o) override {
    outcome = o;
    ++endStageCalls;
  }
  void heroMoved(int, int, int) override {}
  void dug(int, int) override {}
  void showNext(int) override {}
  void beginGates() override {}
  void endGates() override {}
  bool playActive() override { return outcome < 0; }
  void jumpArc(int, bool) override {}
  void slide(int) override {}
  void sunk() override {}
  void warpPause() override {}
  void doEvents() override {}
  bool warpAt(int col, int row) override;
};
