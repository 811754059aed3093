#pragma once
// The one record of shared game state. Every window and common routine reads
// and writes its fields directly. Flags are 16-bit: -1 set, 0 clear.
#include <QString>
#include <cstdint>

#include "common/board.h"

struct GameState : Board {
  // Data files and screen flow.
  QString DataDir;
  QString MapFilePath;
  int16_t StageNo = 0;
  bool TestPlay = false;
  int16_t UserMapPlay = 0;
  int16_t StageReached = 0;
  int16_t LeftPlayScreen = 0;

  // Results handed back by windows.
  QString ChosenFile;
  QString ChosenDir;
  int16_t SelectOK = 0;
  int16_t DeleteOK = 0;
  int16_t LoadOK = 0;
  int16_t ChooserOK = 0;

  // Music: the track number in its text form ("" = no value yet). A number set
  // by code is its decimal digits; a stage block's BGM line is kept as read.
  QString BgmNo;
  int16_t BgmSkipOnce = 0;
  int16_t BgmTest = 0;

  // Play record.
  int16_t ProgressSlots[3] = {0, 0, 0};
  int32_t PlaySeconds = 0;
  int16_t PlayTimeKnown = 0;

  int16_t StepDelayMs = 0;

  // Play activity and jumping.
  int16_t JumpCharge = 0;
  int16_t StageRunning = 0;
  int16_t JumpCharging = 0;
  int16_t BounceJump = 0;
  int16_t JumpReleasing = 0;
  int16_t PlayActive = 0;

  // Advice, companion and answer guide.
  QString AdviceText;
  int16_t ZubCol = 0;
  int16_t ZubRow = 0;
  QString AnswerText;
  int16_t GuideKind = 0;

  // Stage editor.
  QString StageComment;
  QString EditFloor[100];
  QString EditItem[100];
  QString LeftBrush;
  QString RightBrush;
  int16_t EditHeroCell = 0;
  int16_t ManyYF = 0, ManyRF = 0, ManyST = 0, ManyPX = 0;
  int16_t NewStage = 0;
  int16_t Renewed = 0;

  // Slot window.
  QString StageCaption[6][31];
  int16_t CopyStageNo[2] = {0, 0};
  int16_t CopyMapNo[2] = {0, 0};
  int16_t StageExists[6][31] = {};
  int16_t CopyMarked = 0;

  // Ending.
  QString EndingText;
  int16_t EndingStep = 0;

  // Settings: music on, sounds on, the answer-making mode of test plays. The
  // windows' menu check marks show them.
  bool MusicOn = true;
  bool SoundOn = true;
  bool AnsMake = false;

  void reset() { *this = GameState(); }
};

// The single instance for the whole run.
GameState& GS();
