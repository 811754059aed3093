#pragma once
// Map files and the operations on their blocks. A map file is never edited in
// place: every change rewrites the whole file through a temporary file renamed
// over it, so a failure or a crash leaves the old file or the new one, never a
// file without the slot. Replacing a block, which the game describes as removing
// it and then appending the new one at the end, is one such rewrite.
#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>

#include "ui/msgbox.h"

// The file of map number 0 (built-in) or 1..5 (user map files), in the data folder.
QString MapFileOf(const QString& DataDir, int16_t MapNo);
// Writes user map file MapNo anew: its two header lines and no block. False
// when it could not be written; the old file then stays.
bool CreateUserMapFile(const QString& DataDir, int16_t MapNo);

// What an operation on a map file came to. Anything but Done leaves the file
// as it was. EndMissing: a block of the number cannot be told apart from its
// neighbours (common/map_blocks.h), the file is damaged there; such a block
// is neither changed nor picked up, and the game goes on. TooLarge: the file would grow past what the game reads
// back. BadBlock: the block to store breaks the limits of its lines.
enum class BlockChange { Done, EndMissing, ReadFailed, WriteFailed, TooLarge, BadBlock };

// The message a screen shows for a change that was not Done, naming the file.
ui::Message MapFileMessage(const QString& MapPath, BlockChange what);

// Removes every block BlockNo of the map file (head to end line) and appends
// `block` at the end, nothing when it is empty: the bytes the removal and then
// the append would give, in one rewrite, with the map file's lock held from
// the read to the rename. Every other line stays byte for byte where it was. A
// map file that is missing is made again with its two header lines before the
// block; one that is there but cannot be read is left alone (ReadFailed). A
// file where block BlockNo is damaged changes nothing (EndMissing), nor does a
// block that breaks its lines' limits (BadBlock) or a file that would be too
// large to read back (TooLarge).
BlockChange ReplaceBlock(const QString& MapPath, int16_t BlockNo, const QList<QByteArray>& block);

// The same on the lines of a map file: Done with the new lines, or why not (no lines).
struct ReplacedLines {
  BlockChange status = BlockChange::Done;
  QList<QByteArray> lines;
};
ReplacedLines ReplaceBlockLines(const QList<QByteArray>& lines, int16_t BlockNo, const QList<QByteArray>& block);

// Removes every block BlockNo from the map file MapFilePath: ReplaceBlock with
// no block to store. Done also when the file holds no such block.
BlockChange DeleteStageBlock(const QString& MapFilePath, int16_t BlockNo);

// Removes block BlockNo while the file still holds it exactly as `stored`, the
// lines this copy of the game stored there; a block another copy stored in
// its place since, or none, is left as it is, and that is Done too. The look
// and the removal share one hold of the map file's lock.
BlockChange RemoveBlockIfUnchanged(const QString& MapPath, int16_t BlockNo, const QList<QByteArray>& stored);

// Block BlockNo of a map file, head to end line as it stands there, the first
// one where there are two; no lines when the file holds no such block. A
// damaged block BlockNo is EndMissing, a file that could not be read
// ReadFailed.
struct PickedBlock {
  BlockChange status = BlockChange::Done;
  QList<QByteArray> lines;
};
PickedBlock PickUpBlock(const QString& MapPath, int16_t BlockNo);
// The same on the lines of a map file (never ReadFailed).
PickedBlock PickUpBlockLines(const QList<QByteArray>& lines, int16_t BlockNo);
// The picked lines as block BlockNo: "@" & NN, the lines between their head and
// end line, "END@" & NN; nothing for an empty pick-up. The number they had
// does not matter.
QList<QByteArray> RenumberedBlock(const QList<QByteArray>& picked, int16_t BlockNo);

// Replaces the target's block with a renumbered copy of the source's block,
// or removes it when the source slot is empty. Anything but Done changed
// nothing; `file` is the map file it concerns.
struct CopyResult {
  BlockChange change = BlockChange::Done;
  QString file;
};
CopyResult CopyStageBlock(const QString& DataDir, int16_t SrcBlock, int16_t SrcMap, int16_t DstBlock,
                          int16_t DstMap);
