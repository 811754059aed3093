// The advice of the built-in stages: the advice file is read by the advice
// window, which comes later; until then a stage has no advice.
#include "common/game_state.h"
#include "play/form_main.h"

void FormMain::AdviceCheck() { GS().AdviceText.clear(); }
