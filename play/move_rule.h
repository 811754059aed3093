#pragma once
// The move rule: what a step in the hero's facing will do, judged from the cell
// in front of him and the cell beyond it, before the step is walked.
//
// Pure functions over a Board, shared by the play screen, the stage solver and
// the tests. They play no sound: the step (StepHero) plays SoundPushStone (1)
// for kind MovePushStone (4) and SoundPushPx (10) for kind MovePushPx (10), so a
// plain push sounds as the walk begins; every other kind sounds, if at all, when
// the step is finished (FinishStep).
#include <cstdint>

#include "common/board.h"
#include "common/codes.h"
#include "common/ground_checks.h"

// The cell in front of the hero along HeroFacing (1 left, 2 up, 3 right, 4 down).
// May be -1 or 10: callers check IsFrontOutside or the border first.
int16_t GetFrontCol(const Board& b);
int16_t GetFrontRow(const Board& b);
// -1 when the front cell lies outside the field, else 0.
int16_t IsFrontOutside(const Board& b);

// -1 when the ground code is one of the deadly walkable grounds 25, 26, 56, 57,
// 29 (exact two-character text), else 0.
int16_t IsHazardGround(const Code& ground);

// The move kind 0..21 of a step along HeroFacing. Expects the front cell inside
// the field (StepHero refuses border steps); an outside front cell reads
// as a wall and gives MoveBlocked.
int16_t ClassifyMove(const Board& b);

// The block that a step of this kind pushes ahead of the hero: 'S' a stone, 'P'
// a PX block, '\0' none.
char PushedBlock(int16_t kind);
