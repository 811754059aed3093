#pragma once
// The ending sequence after the last stage.
void StartEnding();
