#pragma once
// The one way the game finds stage blocks in a map file or a stage-unit file.
// Play, test play, the editor, the slot catalogue, the slot operations and the
// stage-unit transfer all see a file through MapBlocksOf, so no two of them
// ever disagree on where a block begins and ends.
//
// A head is a line that is exactly "@" and two digits 00..30, an end line one
// that is exactly "END@" and the same; nothing else on the line, so "@05  "
// or "@0512" is no marker for anyone. A block runs from its head to the next
// marker. It is intact when that marker is its own end line and exactly the
// block's 19 lines lie between them: with a line too many or too few no
// reader could tell which line holds what. A head without its end line (cut
// short, or another head or end line met first) leaves the block damaged, and
// so is every end line that closes no head of its number.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

#include "common/stage_block.h"

constexpr int MaxBlockNo = 30;

// The number of a head or an end line; -1 for any other line.
int BlockHeadNo(const QByteArray& line);
int BlockEndNo(const QByteArray& line);
int BlockHeadNo(const QString& line);
int BlockEndNo(const QString& line);
QByteArray BlockHeadLine(int no);
QByteArray BlockEndLine(int no);

struct MapBlock {
  int no = 0;
  qsizetype head = 0;   // index of the head line
  qsizetype end = 0;    // one past the block's last line (its end line when closed)
  bool closed = false;  // by its own end line
  bool intact = false;  // closed, with StageBlockContentLines lines between
  // The lines between head and the next marker.
  qsizetype bodyBegin() const { return head + 1; }
  qsizetype bodyEnd() const { return closed ? end - 1 : end; }
  // Where line `line` (StageBlockLine) of the block lies in the file, were it there.
  qsizetype at(int line) const { return head + (line - BlockHead); }
};

struct MapBlocks {
  std::vector<MapBlock> blocks;   // in file order
  std::vector<qsizetype> strays;  // end lines outside any block, and the number of each in strayNos
  std::vector<int> strayNos;

  // The first block numbered no, or nullptr.
  const MapBlock* first(int no) const;
  // True when every head and end line of number no belongs to an intact
  // block: then each of its blocks can be told apart from its neighbours and
  // changed alone. A file without block no is sound for it.
  bool sound(int no) const;
};

MapBlocks MapBlocksOf(const QList<QByteArray>& lines);
MapBlocks MapBlocksOf(const QStringList& lines);

// What a slot of a file holds, as everyone sees it.
enum class SlotBlock { Empty, Stored, Damaged };
SlotBlock SlotBlockOf(const MapBlocks& blocks, int no);

// Finds block blockNo as play, test play and the editor read it: the first
// block of that number and its content lines, up to the next head or end
// line. A head on the last line is not found, since the reader sees the end
// of the file right after it. A damaged slot gives a block that is not
// intact, which play refuses.
FoundBlock findBlockForPlay(const QStringList& lines, int blockNo);
// The same in lines already found to hold `blocks`.
FoundBlock findBlockForPlay(const QStringList& lines, const MapBlocks& blocks, int blockNo);

// The limits of a stored block's lines: one intact block (exactly its 19
// lines between the head and the end line, no marker among them), each line
// within its length (storedLineLimit: ten ground rows of 20 characters, a
// comment of at most 20 without "@", the hero's cell, five cell lists of at
// most 100 cells, the first flower and the music track). Empty when the block
// keeps them, else the fault in one sentence. `block` is the head line
// through the end line.
QString StoredBlockProblem(const QList<QByteArray>& block);
