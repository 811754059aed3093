#pragma once
// The state of one run of the game, in the parts that belong together, each
// handed to the code that uses it: the story (progress, settings, the screen
// flow's values), the music, the play session, the editor, the slot window.
#include "common/music.h"
#include "common/story.h"
#include "editor/editor_state.h"
#include "play/play_session.h"
#include "slots/slot_state.h"

struct GameParts {
  Story story;
  Music music{story};
  PlaySession play;
  EditorState editor;
  SlotState slotWindow;
};
