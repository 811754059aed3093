#pragma once
// Text the user types that the game keeps in its files (a stage comment, an
// answer file's name). The files hold the Japanese code page only: anything
// else would come back as "?", so it is refused where it is typed.
#include <QString>

#include "ui/msgbox.h"

// Each character of the text that the Japanese code page cannot hold, once;
// empty when it holds them all.
QString CharactersOutsideCp932(const QString& text);

// The refusal of those characters.
ui::Message UnstorableCharactersMessage(const QString& characters);
