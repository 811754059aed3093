#include "ending/ending.h"

#include "common/game_state.h"
#include "shell/startup.h"

// The ending window is not built yet: reaching it returns to the title with
// every stage open.
void StartEnding() {
  GS().StageReached = 30;
  ShowTitleScreen();
}
