#pragma once
// One play of a stage, apart from its window: the field as the board rules see
// it, whether the stage runs and takes keys, the jump being charged and
// released, the outcome a rule reported, the stage's advice, the companion's
// cell and the answer steps. One instance for the whole run, owned by the
// shell; the play screen shows it. Flags are 16-bit: -1 set, 0 clear.
#include <QString>
#include <cstdint>
#include <optional>

#include "common/board.h"
#include "common/stage_block.h"

class PlaySession {
 public:
  // The field as the board rules see and change it.
  Board& board() { return board_; }
  const Board& board() const { return board_; }

  // The stage runs (its rules apply) once the intro is over; it takes keys
  // while play is active. An outcome or leaving the screen stops both.
  int16_t StageRunning() const { return StageRunning_; }
  int16_t PlayActive() const { return PlayActive_; }
  void setStageRunning(bool on) { StageRunning_ = on ? -1 : 0; }
  void setPlayActive(bool on) { PlayActive_ = on ? -1 : 0; }
  void stop() {
    PlayActive_ = 0;
    StageRunning_ = 0;
  }

  // The jump: the meter charged on a pad, the release.
  int16_t JumpCharge() const { return JumpCharge_; }
  int16_t JumpCharging() const { return JumpCharging_; }
  int16_t JumpReleasing() const { return JumpReleasing_; }
  void startCharging() {
    JumpCharging_ = -1;
    JumpCharge_ = 0;
  }
  // One more segment of the meter; returns the charge reached.
  int16_t chargeMore() { return ++JumpCharge_; }
  void setJumpReleasing(bool on) { JumpReleasing_ = on ? -1 : 0; }
  void cancelJump() {
    JumpCharging_ = 0;
    JumpCharge_ = 0;
    JumpReleasing_ = 0;
  }

  // The outcome a board rule reported, kept until the screen runs it once the
  // rule has returned; -1 when there is none.
  void reportOutcome(int16_t outcome) { reportedOutcome_ = outcome; }
  int16_t takeOutcome() {
    const int16_t o = reportedOutcome_;
    reportedOutcome_ = -1;
    return o;
  }

  // The advice of a built-in stage; empty when it has none.
  const QString& AdviceText() const { return AdviceText_; }
  void setAdviceText(const QString& text) { AdviceText_ = text; }

  // The companion's cell.
  int16_t ZubCol() const { return ZubCol_; }
  int16_t ZubRow() const { return ZubRow_; }
  void setZubCell(int16_t col, int16_t row) {
    ZubCol_ = col;
    ZubRow_ = row;
  }

  // The answer steps, three digits each (kind 0 walk, 1 dig, 2 landing;
  // column; row). Steps recorded in answer-making mode are each followed by a
  // CR; a loaded answer holds the steps still to go, joined without one, and
  // the guide takes them from the front.
  const QString& AnswerText() const { return AnswerText_; }
  void setAnswerText(const QString& text) { AnswerText_ = text; }
  void appendAnswerStep(const QString& step) { AnswerText_ += step; }
  void dropAnswerStep() { AnswerText_.remove(0, 3); }
  // The kind of the step the guide shows.
  int16_t GuideKind() const { return GuideKind_; }
  void setGuideKind(int16_t kind) { GuideKind_ = kind; }
  // The cell of the step the guide shows, where its mark stands.
  int16_t GuideCol() const { return GuideCol_; }
  int16_t GuideRow() const { return GuideRow_; }
  void setGuideCell(int16_t col, int16_t row) {
    GuideCol_ = col;
    GuideRow_ = row;
  }

  // The pause after each quarter step of a walk.
  int16_t StepDelayMs() const { return StepDelayMs_; }
  void setStepDelayMs(int16_t ms) { StepDelayMs_ = ms; }

  // The stage block as it was read when the play began: a story stage, a
  // user slot, a test play. A retry of the same stage builds from it again,
  // whatever the map file holds by then (another copy of the game may have
  // changed the block or removed it).
  const std::optional<StageBlock>& PlayedBlock() const { return PlayedBlock_; }
  void setPlayedBlock(const StageBlock& block) { PlayedBlock_ = block; }

 private:
  Board board_;
  int16_t StageRunning_ = 0;
  int16_t PlayActive_ = 0;
  int16_t JumpCharge_ = 0;
  int16_t JumpCharging_ = 0;
  int16_t JumpReleasing_ = 0;
  int16_t reportedOutcome_ = -1;
  QString AdviceText_;
  int16_t ZubCol_ = 0;
  int16_t ZubRow_ = 0;
  QString AnswerText_;
  int16_t GuideKind_ = 0;
  int16_t GuideCol_ = 0;
  int16_t GuideRow_ = 0;
  int16_t StepDelayMs_ = 0;
  std::optional<StageBlock> PlayedBlock_;
};
