#pragma once
// Answer files (*.ANS): a title line, the tag "<Korimo Answer Data>", an empty
// line and the recorded steps between two "@" lines. A step is three digits:
// kind (0 walk, 1 dig, 2 landing), column, row.
#include <QString>
#include <QStringList>

struct AnswerSteps {
  QString steps;          // the steps joined with nothing between them
  bool accepted = false;  // some step was read and the last "@" section closed
};

// The steps of an answer file's lines: the first three characters of each line
// inside the "@" sections. Lines outside them (title, tag) are not examined.
AnswerSteps ReadAnswerSteps(const QStringList& lines);

// The lines of an answer file named fileName (with its ".ANS") for steps in
// recording form (each step followed by CR).
QStringList AnswerFileLines(const QString& fileName, const QString& answerText);

// The file name for a name the user typed: the name plus ".ANS", with folder
// separators dropped so it always names a file in the chosen folder. Empty
// when nothing is left of the name.
QString AnswerFileName(const QString& typed);
