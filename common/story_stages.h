#pragma once
// Whether a map file can serve as the story's stages.
#include <QString>

// True when the file holds every story stage as a stage start reads it: each
// block 01..30 found by the one block finder and playable by the stage
// builder's checks. A file that cannot be read holds none.
bool StoryStagesPlayable(const QString& mapPath);
