#pragma once
// The game's pictures, compiled into the program from resources/korimo.qrc
// under the prefix "/img" (":/img/elm_20.png" and so on).
#include <QImage>
#include <QString>

// Registers the compiled pictures. The library is static, so whoever loads a
// picture calls this first; calling it again does no harm.
void InitArtResources();

// The picture `name` (no ".png"), or a null image when there is none.
QImage ArtPicture(const QString& name);
