#pragma once
// The play record file "PlayInfo.DAT" in the data folder: the music and sound
// settings, the furthest stage reached and the total playing time.
#include <QString>

// Reads the record into the game state and the settings marks, once at start-up.
void LoadPlayInfo();
// Rewrites the record from the game state and the title's settings marks.
void SavePlayInfo();

// The record's path in the data folder.
QString PlayInfoPath();
