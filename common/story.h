#pragma once
// Story progress and the settings, and what the screens hand one another:
// which map file and stage is played or edited, and how. One instance for the
// whole run, owned by the shell and handed to the code that uses it. The flags
// (UserMapPlay, LeftPlayScreen, PlayTimeKnown) are 16-bit: -1 set, 0 clear;
// TestPlay and the settings are plain truth values.
#include <QString>
#include <cstdint>

// The story's stages are 1..LastStage; clearing the last one starts the ending.
constexpr int16_t LastStage = 30;

struct Story {
  // Data files and screen flow.
  QString DataDir;
  QString MapFilePath;
  int16_t StageNo = 0;
  bool TestPlay = false;
  int16_t UserMapPlay = 0;
  int16_t LeftPlayScreen = 0;

  // Progress, kept in the play record.
  int16_t StageReached = 0;
  int16_t ProgressSlots[3] = {0, 0, 0};
  int32_t PlaySeconds = 0;
  int16_t PlayTimeKnown = 0;
  // The playing time as this copy last read or wrote the record: a save adds
  // only what was played since to the time another copy may have saved.
  int32_t RecordPlaySeconds = 0;
  // The record is there but could not be read at start-up: it is kept as it
  // is, and nothing in this run writes over it.
  bool PlayRecordKept = false;

  // Settings: music on, sounds on, the answer-making mode of test plays. The
  // windows' menu check marks show them.
  bool MusicOn = true;
  bool SoundOn = true;
  bool AnsMake = false;
};
