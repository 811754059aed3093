#pragma once
// The stage block: the 21-line text form of one stage in a map file or a
// stage-unit file. "@NN", ten ground rows, the comment, the hero's cell, the
// stone, yellow, red and PX lists, the hole list, the first flower, the BGM
// track, "END@NN". Lines here are already decoded from the file's code page.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "common/board.h"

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
  // Content lines present after the head, 0..19. A block read for play needs
  // all 19 (the end line is not read); fewer means the file ended early.
  int lineCount = 19;
};

constexpr int StageBlockContentLines = 19;

enum class BlockSearch { Found, NotFound };

struct FoundBlock {
  BlockSearch status = BlockSearch::NotFound;
  StageBlock block;
};

// Finds block blockNo as play, test play and the editor read it: the first
// block of that number (common/map_blocks.h) and its content lines, up to the
// next head or end line. A head on the last line is not found, since the
// reader sees the end of the file right after it.
FoundBlock findBlockForPlay(const QStringList& lines, int blockNo);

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
