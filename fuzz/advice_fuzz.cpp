// Fuzz target: the advice file's bytes as stage set-up reads them, for every
// built-in stage. A section's text is the lines after its "@" line, in order,
// each with its CR LF, and never a line beginning "*".
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/text_file.h"
#include "play/advice_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QStringList lines = platform::DecodeLines(bytes);
  for (int stage = 1; stage <= 30; ++stage) {
    const AdviceSection s = FindAdvice(lines, stage);
    if (s.text.isEmpty()) continue;
    if (!s.text.endsWith("\r\n")) std::abort();
    QStringList taken = s.text.split("\r\n");
    taken.removeLast();
    const qsizetype head = lines.indexOf("@" + QString::number(stage).rightJustified(2, '0'));
    if (head < 0 || lines.mid(head + 1, taken.size()) != taken) std::abort();
    for (const QString& line : taken)
      if (line.startsWith('*')) std::abort();
  }
  return 0;
}
