#pragma once
// Makes every picture of the game from its readable sources: the pixel-art
// text files in resources/src (one character per pixel, palette.txt shared)
// and the drawing code for the pictures too large to draw by hand.
// tools/make_art writes the results into resources/; the tests make them again
// and compare, so the committed PNGs never drift from their sources.
#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>

#include "common/board.h"

struct ArtPalette {
  std::map<char, QColor> byChar;
  std::map<QString, QColor> byName;
  QColor named(const QString& name) const;
};

struct ArtSet {
  std::map<QString, QImage> pictures;  // file name without ".png"
  QString error;                       // first problem met; empty when all went well
};

// Reads "char name #rrggbb[aa]" lines. On a bad line returns false with a
// message naming the line.
bool ReadArtPalette(const QString& path, ArtPalette* palette, QString* error);

// Reads one pixel-art file into `out`. Pictures may refer to pictures already
// in `out` ("over base", "mirror src"), also those of earlier files.
bool ReadPixelArt(const QString& path, const ArtPalette& palette, std::map<QString, QImage>* out,
                  QString* error);

// Every picture: the pixel-art files of srcDir plus the drawn ones.
ArtSet MakeAllArt(const QString& srcDir);

// The title picture of the hero (144 x 192) and its eye region.
constexpr int TitleEyeLeft = 30;
constexpr int TitleEyeTop = 40;
constexpr int TitleEyeWidth = 64;
constexpr int TitleEyeHeight = 25;
QImage DrawTitlePicture(const ArtPalette& palette, bool eyesClosed);

// Every name the windows load, in a stable order (the resource file lists them so).
QStringList ArtPictureNames();

// A stage painted the way the play screen paints it: tiles, then the shore and
// sand bands, then the sprites. `picture` gives a picture by its name.
QImage PaintFieldPicture(const Board& board, const std::function<QImage(const QString&)>& picture);

// A small stage that shows most grounds, every band case and every sprite kind.
Board ArtSampleBoard();

// All pictures at 1x and 4x with their names, for looking them over.
QImage MakeContactSheet(const ArtSet& art);

// Writes the "/img" resource file that lists `names` as PNGs.
bool WriteArtResourceFile(const QString& path, const QStringList& names, QString* error);
