#include "play/advice_file.h"

#include "common/game_text.h"

AdviceSection FindAdvice(const QStringList& lines, int stageNo) {
  AdviceSection out;
  const QString start = "@" + TwoDigits(stageNo);
  const int n = static_cast<int>(lines.size());
  int i = 0;
  while (i < n && lines[i] != start) ++i;
  if (i >= n) return out;
  // The first section of that stage counts; its lines run up to a "*" line.
  for (++i;; ++i) {
    if (i >= n - 1) {
      // A start line as the last line has nothing after it: a cut section too.
      out.cut = true;
      return out;
    }
    if (lines[i].startsWith('*')) return out;
    out.text += lines[i] + "\r\n";
  }
}
