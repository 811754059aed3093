#pragma once
// Start-up and the switch between screens.
#include <QString>
#include <cstdint>

void Main();
// Shows the title screen: stage list, built-in map file, title music.
void ShowTitleScreen();
// Leaves the title for a screen: 0 new game, 1 edit user stages, 2 story play
// from StageNo, 3 play user stages; any other value returns to the title.
void GoToScreen(int16_t ScreenMode);
QString GetShortPath(const QString& LongPath);
