#pragma once
// Stage-unit files (*.UNT): one stage block carried between installations.
// Lines travel as raw bytes both ways, so an exported block imports back byte
// for byte, whatever its comment holds.
#include <QByteArray>
#include <QList>
#include <QString>

struct StageUnitCheck {
  bool ok = false;
  QString reason;           // why the file is refused; empty when ok
  QList<QByteArray> block;  // the block's lines, "@" line through "END@" line, when ok
  QString comment;          // the comment line as text, for the slot caption
};

// The structure check of a file to be imported: its first block
// (common/map_blocks.h) with ten ground rows of 20 characters, the comment,
// eight lines and its end line, within the limits of a stored block's lines.
StageUnitCheck CheckStageUnit(const QList<QByteArray>& lines);

// The message shown for a refused file.
QString StageUnitRefusal(const QString& reason);
