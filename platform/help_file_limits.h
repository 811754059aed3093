#pragma once
// What a help page may hold: a file beyond these is refused, or what lies
// beyond is left out, as each says.
#include <QtGlobal>

namespace platform {

// Our help file is some 20 kB with 5 500 characters in 224 blocks and 2 100
// runs of text, its deepest element four within one another (a link in a cell
// of a table), its tables one level deep, eight columns wide and 131 cells in
// all, ten places its links lead to and no pictures.
constexpr qint64 MaxHelpFileBytes = 256 * 1024;
constexpr int MaxHelpNesting = 16;
constexpr int MaxHelpTableNesting = 2;
// The cells of all tables together, counted as the grid of rows and columns.
constexpr int MaxHelpTableCells = 1024;
constexpr int MaxHelpTableColumns = 32;
// A cell's colspan and rowspan.
constexpr int MaxHelpSpan = 16;
// A table's border, cell padding and cell spacing, in pixels.
constexpr int MaxHelpTableGap = 16;
// The paragraphs, headings, list items, rules and table cells of the page,
// the characters it shows, and its runs of text in one format (plain, bold,
// a link, a heading), one script and one writing direction, with its
// pictures: each run is shaped on its own, and a block is laid out in a
// time that grows with the square of its runs.
constexpr int MaxHelpBlocks = 2048;
constexpr int MaxHelpCharacters = 16384;
constexpr int MaxHelpTextRuns = 4096;
constexpr int MaxHelpBlockRuns = 1024;
// Characters without a place to break the line: beyond this many, one is made.
constexpr int MaxHelpWordLength = 64;
// Combining marks on one character: those beyond are left out.
constexpr int MaxHelpMarks = 16;
// The places links may lead to: names beyond are left out.
constexpr int MaxHelpPlaces = 256;
// Pictures: those shown, the files read for them (each once), and the
// pixels of all of them together.
constexpr int MaxHelpPictures = 256;
constexpr int MaxHelpPictureFiles = 16;
constexpr qint64 MaxHelpPicturePixels = 4 << 20;
constexpr qint64 MaxHelpImageBytes = 2 * 1024 * 1024;
constexpr int MaxHelpImageSide = 2048;

}  // namespace platform
