#pragma once
// The play screen's side of the board rules: each thing a rule asks to show is
// shown here with the screen's sprites, sounds and pauses.
#include "play/rule_effects.h"

class FormMain;

class ScreenEffects : public LandingEffects {
 public:
  explicit ScreenEffects(FormMain& f) : f_(f) {}
  void sound(int n) override;
  void walkStep() override;
  void hideSprite(char letter, int index) override;
  void paintTile(int col, int row, const Code& ground) override;
  void showSplash(int col, int row) override;
  void spinHero() override;
  void endStage(int outcome) override;
  void heroMoved(int col, int row, int actKind) override;
  void dug(int col, int row) override;
  void showNext(int picture) override;
  void beginGates() override;
  void endGates() override;
  bool playActive() override;
  void jumpArc(int signedDistance, bool bounce) override;
  void slide(int delayMs) override;
  void sunk() override;
  void warpPause() override;
  void doEvents() override;
  bool warpAt(int col, int row) override;

 private:
  FormMain& f_;
};
