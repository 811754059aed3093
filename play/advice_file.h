#pragma once
// The advice file "Advice.dat": one section of advice lines per built-in stage.
#include <QString>
#include <QStringList>

struct AdviceSection {
  QString text;      // the advice lines, each followed by CR LF
  bool cut = false;  // the section ran into the file's last line: no end line
};

// The advice of a stage from the file's lines. A section opens with exactly
// "@" and the stage number as two digits and closes with a line beginning "*".
// The file's last line is never taken: the file goes on past its last section.
AdviceSection FindAdvice(const QStringList& lines, int stageNo);
