#pragma once
// Effects that write down what the rules asked to show, in order, as one text
// ("sound 8; hide Y 3; moved 5,4,0; next 11"), and keep the Board as it stood
// when the stage ended, so a test can check that nothing changed afterwards.
#include <sstream>
#include <string>

#include "common/board.h"
#include "play/landing_rules.h"
#include "play/rule_effects.h"

// Grids and counters of a board as text, for before/after comparisons.
inline std::string BoardDump(const Board& b) {
  std::ostringstream out;
  for (int r = 0; r < FieldSize; ++r) {
    for (int c = 0; c < FieldSize; ++c) out << b.GroundMap[c][r].view() << '/' << b.ObjectMap[c][r].view() << ' ';
    out << '\n';
  }
  out << "hero " << b.HeroCol << ',' << b.HeroRow << " next " << b.NextFlower << " taken " << b.YellowTaken << ','
      << b.RedTaken << " planted " << b.PxPlanted << " slots " << b.FlowerSlotCode[0].view() << '/'
      << b.FlowerSlotState[0] << ' ' << b.FlowerSlotCode[1].view() << '/' << b.FlowerSlotState[1] << " walk "
      << b.OnFlowerByWalk << " restore " << b.FlowerRestorePending << ' ' << b.FlowerRestoreCode.view() << '@'
      << b.FlowerRestoreCol << ',' << b.FlowerRestoreRow;
  return out.str();
}

class RecordingEffects : public LandingEffects {
 public:
  explicit RecordingEffects(const Board* watched = nullptr) : watched_(watched) {}

  std::string log;
  int outcome = -1;
  int endStageCalls = 0;
  std::string boardAtEnd;
  bool logEvents = false;  // doEvents is frequent; shown only when a test asks
  int16_t StageNo = 0;
  bool TestPlay = false;
  int16_t UserMapPlay = 0;

  void sound(int n) override { add("sound " + std::to_string(n)); }
  void walkStep() override { add("walk"); }
  void hideSprite(char letter, int index) override { add(std::string("hide ") + letter + ' ' + std::to_string(index)); }
  void paintTile(int col, int row, const Code& g) override { add("paint " + cell(col, row) + ' ' + g.str()); }
  void showSplash(int col, int row) override { add("splash " + cell(col, row)); }
  void spinHero() override { add("spin"); }
  void endStage(int o) override {
    add("end " + std::to_string(o));
    outcome = o;
    ++endStageCalls;
    if (watched_) boardAtEnd = BoardDump(*watched_);
  }
  void heroMoved(int col, int row, int act) override { add("moved " + cell(col, row) + ',' + std::to_string(act)); }
  void dug(int col, int row) override { add("dug " + cell(col, row)); }
  void showNext(int picture) override { add("next " + std::to_string(picture)); }
  void beginGates() override { add("gates("); }
  void endGates() override { add(")gates"); }
  bool playActive() override { return outcome < 0; }
  void jumpArc(int d, bool bounce) override { add((bounce ? "bounce " : "arc ") + std::to_string(d)); }
  void slide(int ms) override { add("slide " + std::to_string(ms)); }
  void sunk() override { add("sunk"); }
  void warpPause() override { add("warp"); }
  void doEvents() override {
    if (logEvents) add("events");
  }
  bool warpAt(int col, int row) override { return IsWarpCell(StageNo, TestPlay, UserMapPlay, col, row); }

 private:
  static std::string cell(int c, int r) { return std::to_string(c) + ',' + std::to_string(r); }
  void add(const std::string& s) {
    if (!log.empty()) log += "; ";
    log += s;
  }
  const Board* watched_;
};
