// Fuzz target: an answer file's bytes as the play screen loads them: decoded,
// then the steps of its "@" sections. The steps of a file the game wrote read
// back as they were written.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/text_file.h"
#include "play/answer_file.h"

namespace {
bool allDigits(const QString& s) {
  for (const QChar c : s)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QStringList lines = platform::DecodeLines(bytes);
  const AnswerSteps read = ReadAnswerSteps(lines);
  if (read.accepted && read.steps.isEmpty()) std::abort();
  if (read.steps.size() > 3 * lines.size()) std::abort();
  // Steps of three digits, as the game records them, survive being written
  // and read again.
  if (read.steps.isEmpty() || read.steps.size() % 3 != 0 || !allDigits(read.steps)) return 0;
  QString recorded;
  for (qsizetype i = 0; i < read.steps.size(); i += 3) recorded += read.steps.mid(i, 3) + "\r";
  QByteArray file;
  for (const QString& line : AnswerFileLines(QStringLiteral("route.ANS"), recorded))
    file += platform::EncodeCp932(line) + "\r\n";
  const AnswerSteps again = ReadAnswerSteps(platform::DecodeLines(file));
  if (!again.accepted || again.steps != read.steps) std::abort();
  return 0;
}
