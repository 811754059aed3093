#pragma once
// Jumps from a jump pad and their landings: the charge-to-distance table with
// the clamp at the field's edge, the flight (JumpHero) and the landing rules
// (LandHero): flowers taken or kept, the slip off a stone, ice slides, the
// bounce off a pad, water, holes, walls, hazards, PX blocks and the hidden warp.
// All decisions and Board changes are made here; LandingEffects shows them.
//
// A flower taken by a landing may complete the stage (CountPick ends it as
// CLEAR). The landing stops right there: it neither marks the hero's cell nor
// runs the ice, pad or hazard tests on a stage that is already over, so a
// hazard under the last flower cannot raise a second outcome.
#include <cstdint>

#include "common/board.h"
#include "play/rule_effects.h"

// Cells of a charge 0..7 ("01122345"); any other charge gives 0.
int16_t ChargeCells(int16_t charge);
// A jump of `cells` along HeroFacing, shortened so that it ends on the edge cell
// when it would leave the field. 0 when the hero stands on the edge facing out.
int16_t ClampJump(const Board& b, int16_t cells);
// The distance a release at `charge` jumps: ChargeCells then ClampJump.
int16_t JumpDistance(const Board& b, int16_t charge);

// The hidden warp: a fall into water or a hole on cell (7, 0) of story stage 16.
bool IsWarpCell(int16_t stageNo, bool testPlay, int16_t userMapPlay, int col, int row);

// One jump of `cells` (1..5, already clamped) along HeroFacing and its landing,
// with every chained landing. bounce marks the bounce off a pad. Returns true
// when the stage ended (endStage was called).
bool JumpHero(Board& b, int16_t cells, bool bounce, LandingEffects& fx);

// The landing after a jump, a slip or a slide: signedDistance cells along the
// row (isHoriz) or the column (isVert). Returns true when the stage ended.
bool LandHero(Board& b, int16_t signedDistance, bool isHoriz, bool isVert, LandingEffects& fx);
