#include "slots/stage_unit.h"

#include "platform/text_file.h"

namespace {
QString U(const char* s) { return QString::fromUtf8(s); }

constexpr int GroundRows = 10;
constexpr int RowLength = 20;
constexpr int LinesAfterComment = 9;

// A line the block operations would take for a marker, so it cannot stand
// inside a block that is to be stored.
bool looksLikeMarker(const QByteArray& line) { return line.startsWith('@') || line.startsWith("END@"); }
// Rows are counted in characters, not bytes; a byte that is no CP932 counts as one.
qsizetype characters(const QByteArray& line) { return platform::DecodeCp932(line).size(); }

StageUnitCheck refused(const char* reason) {
  StageUnitCheck r;
  r.reason = U(reason);
  return r;
}
}  // namespace

StageUnitCheck CheckStageUnit(const QList<QByteArray>& lines) {
  int i = 0;
  while (i < lines.size() && !lines[i].startsWith('@')) ++i;
  if (i == lines.size()) return refused("データブロックの先頭が見つかりません。");
  const int first = i++;
  for (int row = 0; row < GroundRows; ++row, ++i) {
    if (i >= lines.size()) return refused("データが不足しています。");
    if (characters(lines[i]) != RowLength || looksLikeMarker(lines[i])) return refused("マップデータに誤りがあります。");
  }
  if (i >= lines.size()) return refused("データが不足しています。");
  const int comment = i++;
  const int last = comment + LinesAfterComment;
  if (last >= lines.size()) return refused("データが不足しています。");
  for (int k = comment; k < last; ++k)
    if (looksLikeMarker(lines[k])) return refused("データブロックの末尾が見つかりません。\rまたは余分なデータがブロック内に存在しています。");
  if (!lines[last].startsWith("END@"))
    return refused("データブロックの末尾が見つかりません。\rまたは余分なデータがブロック内に存在しています。");
  StageUnitCheck r;
  r.ok = true;
  r.block = lines.mid(first, last - first + 1);
  r.comment = platform::DecodeCp932(lines[comment]);
  return r;
}

QString StageUnitRefusal(const QString& reason) { return U("UNT形式のファイルではありません。") + "\r" + reason; }
