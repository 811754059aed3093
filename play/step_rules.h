#pragma once
// Carrying out a step once it has been walked: the sounds, the flower taken or
// kept, the pushed block moved, sunk or planted, the hero's new cell, the goals
// counted, the gates opened and the stage's end. All decisions and all changes
// to the Board are made here; what is shown goes through StepEffects.
#include <cstdint>

#include "common/board.h"
#include "play/rule_effects.h"

// Applies b.MoveKind to the field as it was before the step. Returns true when
// the stage ended (StepEffects::endStage was called); the Board is then left as
// it stood at that call.
bool FinishStep(Board& b, StepEffects& fx);

// Counts a goal: pickKind 0 a yellow flower taken, 1 a red one, anything else a
// PX block planted. Opens the gates with the last PX block and ends the stage as
// CLEAR once every goal is met; returns true in that case.
bool CountPick(Board& b, int16_t pickKind, StepEffects& fx);

// Turns every closed gate "37" into an open one "27", row by row; the chime
// sounds only when at least one gate opened. Returns the number opened.
int OpenGates(Board& b, StepEffects& fx);
