#pragma once
// The stage block: the 21-line text form of one stage in a map file or a
// stage-unit file. Lines here are already decoded from the file's code page.
// Its layout below is the one every reader and writer of blocks goes by.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "common/board.h"

// The lines of a block in file order, numbered from 1 at its head "@NN".
enum StageBlockLine : int {
  BlockHead = 1,
  GroundRows = 2,  // row y, the ground codes of columns 0..9, is line GroundRows + y
  CommentLine = GroundRows + FieldSize,
  HeroLine,
  StoneList,
  YellowList,
  RedList,
  PxList,
  HoleList,
  FirstFlowerLine,
  BgmLine,
  BlockEnd,  // "END@NN"
};
constexpr int StageBlockLines = BlockEnd;
// The lines between the head and the end line.
constexpr int StageBlockContentLines = BlockEnd - BlockHead - 1;
constexpr int GroundRowLength = 2 * FieldSize;

struct StageBlock {
  QString rows[FieldSize];  // ground codes of columns 0..9, 20 characters each
  QString comment;
  QString heroLine;  // "xy", or "*" for no hero
  QString stoneList;
  QString yellowList;
  QString redList;
  QString pxList;
  QString holeList;
  QString firstFlowerLine;  // "0" yellow first, "1" red first
  QString bgmLine;
  // Content lines read after the head, 0..19: all 19 for an intact block.
  int lineCount = StageBlockContentLines;
  // False when the file holds it damaged (common/map_blocks.h): which of its
  // lines holds what cannot be told, and play refuses it.
  bool intact = true;
};

// Line `line` (GroundRows..BgmLine) of a block.
QString& stageBlockLine(StageBlock& block, int line);
const QString& stageBlockLine(const StageBlock& block, int line);

// The most characters line `line` (GroundRows..BgmLine) of a stored block may
// hold, and what it holds, as a message names it.
struct StoredLineLimit {
  int characters;
  QString name;
};
StoredLineLimit storedLineLimit(int line);

// The fault of a block that does not end where its lines do: no end line of
// its own after them, or a line too many or too few, or another marker among
// them. In the words a refused stage-unit file gives.
QString BlockEndProblem();

enum class BlockSearch { Found, NotFound };

struct FoundBlock {
  BlockSearch status = BlockSearch::NotFound;
  StageBlock block;
};

// An empty text when the block can be played safely, else the message to show.
QString validateStageBlock(const StageBlock& block);
// What is wrong with the block for play, in one sentence; empty when nothing.
// The message of validateStageBlock is this after a first line.
QString stageBlockProblem(const StageBlock& block);

// The state of a try that stage set-up clears before the block is read: move
// kind, facing down, the walk-over flower slots and restore flags, the taken
// and planted counters. Nothing of one try passes to the next.
void resetTryState(Board& b);

// Fills the Board from a block as a stage starts: resetTryState, then the
// ground rows, hero, objects with their sprite indices, open holes, totals and
// the first flower. The BGM line goes to *bgmText as read. A later list
// overwrites an earlier one on the same cell (hero, stones, yellow, red, PX,
// holes). Never reads outside the grids, even
// for a block that validateStageBlock refuses.
void loadBoard(const StageBlock& block, Board& b, QString* bgmText);

// The 21 lines of a block numbered blockNo, head "@NN" to "END@NN".
QStringList stageBlockLines(const StageBlock& block, int blockNo);
// The same lines as a map file holds them, in its code page: the bytes a
// store of the block writes.
QList<QByteArray> storedBlockLines(const StageBlock& block, int blockNo);
