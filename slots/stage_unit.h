#pragma once
// Stage-unit files (*.UNT): one stage block carried between installations.
#include <QString>
#include <QStringList>

struct StageUnitCheck {
  bool ok = false;
  QString reason;      // why the file is refused; empty when ok
  QStringList block;   // the block's lines, "@" line through "END@" line, when ok
  QString comment;
};

// The structure check of a file to be imported: an "@" line, ten ground rows
// of 20 characters, the comment, eight lines and an "END@" line.
StageUnitCheck CheckStageUnit(const QStringList& lines);

// The message shown for a refused file.
QString StageUnitRefusal(const QString& reason);
