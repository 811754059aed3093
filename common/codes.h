#pragma once
// The numbered vocabularies that the play screen, the rules, the editor and the
// stage solver share: move kinds, ground codes, elements, sound effects and
// stage outcomes. The stored stages fix the ground codes and elements, the
// sound files the effects' numbers.
#include <cstdint>

#include "common/code.h"

// What a step will do, as judged before it is walked. Nothing stores these
// numbers (an answer file records walks, digs and landings, not move kinds); they
// keep the numbering of the game's design, which is why they are not grouped by block.
enum MoveKindCode : int16_t {
  MoveBlocked = 0,
  MoveStep = 1,
  MoveTakeYellow = 2,
  MoveTakeRed = 3,
  MovePushStone = 4,
  MoveSinkStone = 5,
  MoveStoneOnFlower = 6,
  MoveStoneFillsHole13 = 7,
  MoveOverFlower = 8,
  MoveStoneFillsHole14 = 9,
  MovePushPx = 10,
  MovePxIntoWater = 11,
  MovePxOnFlower = 12,
  MovePxFillsHole13 = 13,
  MovePxFillsHole14 = 14,
  MovePushStoneOnHazard = 15,
  MovePushPxOnHazard = 16,
  MoveOntoHazard = 17,
  MovePxFillsHole38 = 18,
  MovePxFillsHole39 = 19,
  MoveStoneFillsHole38 = 20,
  MoveStoneFillsHole39 = 21,
};
constexpr int MoveKindCount = 22;

// Ground codes. A code is also the index of its tile picture.
namespace Ground {
inline constexpr Code HoleLightGrass{"13"};
inline constexpr Code HoleDarkGrass{"14"};
inline constexpr Code LightGrass{"20"};
inline constexpr Code Sand{"21"};
inline constexpr Code DarkGrass{"22"};
inline constexpr Code SunkStoneLightGrass{"23"};
inline constexpr Code SunkStoneDarkGrass{"24"};
inline constexpr Code SunkPxLightGrass{"25"};
inline constexpr Code SunkPxDarkGrass{"26"};
inline constexpr Code GateOpen{"27"};
inline constexpr Code JumpPad{"28"};
inline constexpr Code Spikes{"29"};
inline constexpr Code RockMountain{"30"};
inline constexpr Code SnowPeak{"31"};
inline constexpr Code Water{"32"};
inline constexpr Code DeepWater{"33"};
inline constexpr Code Trees{"34"};
inline constexpr Code Tree{"35"};
inline constexpr Code Cactus{"36"};
inline constexpr Code GateClosed{"37"};
inline constexpr Code HoleSnow{"38"};
inline constexpr Code HoleSand{"39"};
inline constexpr Code WoodFloor{"50"};
inline constexpr Code Planks{"51"};
inline constexpr Code Snow{"52"};
inline constexpr Code Ice{"53"};
inline constexpr Code SunkStoneSnow{"54"};
inline constexpr Code SunkStoneSand{"55"};
inline constexpr Code SunkPxSnow{"56"};
inline constexpr Code SunkPxSand{"57"};
inline constexpr Code SnowMountain{"60"};
inline constexpr Code Snowman{"61"};
inline constexpr Code Hut{"62"};
inline constexpr Code House{"63"};
inline constexpr Code Stump{"64"};

// Every ground code a stage may hold, in code order.
inline constexpr const char* AllCodes[] = {
    "13", "14", "20", "21", "22", "23", "24", "25", "26", "27", "28", "29",
    "30", "31", "32", "33", "34", "35", "36", "37", "38", "39", "50", "51",
    "52", "53", "54", "55", "56", "57", "60", "61", "62", "63", "64"};
}  // namespace Ground

// Object codes of the play grid besides the lettered sprites ("S 3", "Y 12").
namespace Object {
inline constexpr Code None{"NO"};
inline constexpr Code Hero{"QW"};
inline constexpr Code OpenHole{"EH"};
}  // namespace Object

// Elements: the objects of a stage with their picture index, and the limits,
// which equal the sprite pools of the play screen.
namespace Element {
enum ElementCode : int16_t {
  Hero = 0,
  YellowFlower = 10,
  RedFlower = 11,
  Stone = 12,
  PxBlock = 15,
  Eraser = 17,
};
}  // namespace Element
constexpr int MaxYellowFlowers = 15;
constexpr int MaxRedFlowers = 15;
constexpr int MaxStones = 30;
constexpr int MaxPxBlocks = 30;

// Pictures of the NEXT box.
constexpr int NextPictureYellow = 10;
constexpr int NextPictureRed = 11;
constexpr int NextPictureEmpty = 17;

// Sound effects: file "Sound" & n & ".wav".
enum SoundEffect : int16_t {
  SoundStep = 0,
  SoundPushStone = 1,
  SoundSplash = 2,
  SoundMistake = 3,
  SoundThud = 4,
  SoundDig = 5,
  SoundRefuse = 6,
  SoundTurn = 7,
  SoundYellow = 8,
  SoundRed = 9,
  SoundPushPx = 10,
  SoundPlantPx = 11,
  SoundChime = 12,
  SoundJump = 13,
  SoundCharge = 14,
  SoundJumpCancel = 15,
  SoundBigJump = 16,
  SoundSlip = 17,
  SoundBounce = 18,
  SoundSlide = 19,
  SoundSaved = 20,
  SoundAdvice = 21,
  SoundNoAdvice = 22,
  SoundWarp = 23,
  SoundAnswerLoaded = 24,
  SoundGuideStep = 25,
};

// The kinds of an answer step, its first digit in an answer file, and the
// pictures of the guide's mark.
enum AnswerStepKind : int16_t {
  ActWalk = 0,
  ActDig = 1,
  ActLanding = 2,
};

// How a stage ends.
enum Outcome : int16_t {
  OutcomeGiveUp = 0,
  OutcomeMiss = 1,
  OutcomeClear = 2,
  OutcomeWarp = 3,
};
