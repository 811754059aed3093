/*
 * Holds the one shared state, created at the first GS() call.
 */
#include "common/game_state.h"

GameState& GS() {
  static GameState state;
  return state;
}
