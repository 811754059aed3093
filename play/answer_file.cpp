#include "play/answer_file.h"

AnswerSteps ReadAnswerSteps(const QStringList& lines) {
  AnswerSteps out;
  bool inside = false;
  for (const QString& line : lines) {
    if (line.startsWith('@')) {
      inside = !inside;
      continue;
    }
    if (inside) out.steps += line.left(3);
  }
  out.accepted = !out.steps.isEmpty() && !inside;
  return out;
}

QStringList AnswerFileLines(const QString& fileName, const QString& answerText) {
  // The steps go out as one line, so they stay separated by bare CRs and the
  // last one is followed by CR CR LF.
  return {"[" + fileName + "]", "<Korimo Answer Data>", "", "@", answerText, "@"};
}

QString AnswerFileName(const QString& typed) {
  QString name = typed;
  name.remove('/');
  name.remove('\\');
  return name.isEmpty() ? QString() : name + ".ANS";
}
