#pragma once
// The stage editor's state: the stage being edited as its two layers, the
// brushes, the counters and the flags of the slot it came from. One instance
// for the whole run, owned by the shell.
#include <QString>
#include <cstdint>

struct EditorState {
  QString StageComment;
  QString EditFloor[100];
  QString EditItem[100];
  QString LeftBrush;
  QString RightBrush;
  int16_t EditHeroCell = 0;
  int16_t ManyYF = 0, ManyRF = 0, ManyST = 0, ManyPX = 0;
  // Flags: a slot opened empty, edits not yet stored, the last load read the whole block.
  int16_t NewStage = 0;
  int16_t Renewed = 0;
  int16_t LoadOK = 0;
};
