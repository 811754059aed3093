#pragma once
// The slot window's state: the catalogue of the map files, the copy source
// marked by the right button, and what the slot window and the file chooser
// hand back. One instance for the whole run, owned by the shell.
#include <QString>
#include <cstdint>

#include "common/screen_flow.h"
#include "platform/text_file.h"

struct SlotState {
  // For each map number 0..5 and stage 0..30: the caption of its slot button
  // and whether a block was stored (-1) when the catalogue was last read; the
  // window's own changes since (delete, clear, copy, import) show in the captions.
  QString StageCaption[6][31];
  int16_t StageExists[6][31] = {};
  // The map files the catalogue was read from: another copy of the game may
  // have replaced one since.
  platform::FileStamp MapStamp[6];
  // [0] the copy source, [1] its target; CopyMarked -1 while a source is marked.
  int16_t CopyStageNo[2] = {0, 0};
  int16_t CopyMapNo[2] = {0, 0};
  int16_t CopyMarked = 0;
  // -1 when the slot window was closed by OK, 0 by its back button.
  int16_t SelectOK = 0;
  // The slot chosen by OK showed a stored stage: one that is not there when
  // it is opened has gone since, and is no new slot.
  bool ChosenStored = false;
  ChooserResult chooser;
};
