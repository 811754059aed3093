#pragma once
// What each play key does to the field: an arrow steps (StepHero), Shift turns
// (TurnHero), Z digs (DigFront), X on a jump pad starts the charge
// (StartJumpCharge; the release jumps with JumpDistance and JumpHero). The play
// screen runs these on its key presses and the stage solver on its key actions,
// so both play by the same rules. Sounds and pictures go through the effects;
// the screen adds its own pictures and timing around them.
#include <cstdint>

#include "common/board.h"
#include "common/ground_checks.h"
#include "play/rule_effects.h"

// An arrow: the hero faces `facing` (1 left, 2 up, 3 right, 4 down) and steps
// when the move rule lets him. A plain push sounds as the walk begins; the walk
// (walkStep) comes before the step is applied (FinishStep). Returns the kind
// walked, or MoveBlocked when the step was refused: at the border he faces, or
// by the move rule. A refused step keeps the new facing and makes no sound.
int16_t StepHero(Board& b, int16_t facing, StepEffects& fx);

// Shift: a quarter turn clockwise (left, up, right, down, left), on any cell.
void TurnHero(Board& b, StepEffects& fx);

// Z: digs the front cell into an open hole when it is empty diggable grass, and
// reports the dug cell (dug); anything else is refused with a sound and changes
// nothing. Returns true when it dug.
bool DigFront(Board& b, StepEffects& fx);

// X while no jump is charged: true when the hero stands on a jump pad, so the
// charge starts; elsewhere the jump is refused with a sound.
bool StartJumpCharge(const Board& b, StepEffects& fx);
