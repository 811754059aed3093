#include "slots/stage_unit.h"

#include "common/map_blocks.h"
#include "platform/text_file.h"

namespace {
QString U(const char* s) { return QString::fromUtf8(s); }

// A line that begins like a marker, kept out of a block to be stored, though
// only an exact head or end line is one.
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
  const MapBlocks blocks = MapBlocksOf(lines);
  if (blocks.blocks.empty()) return refused("データブロックの先頭が見つかりません。");
  const MapBlock& b = blocks.blocks.front();
  // Lines ran out, rather than a marker coming early.
  const bool cutByEnd = !b.intact && b.end == lines.size();
  const qsizetype body = b.bodyEnd() - b.bodyBegin();
  for (int row = 0; row < FieldSize; ++row) {
    if (row >= body) return refused(cutByEnd ? "データが不足しています。" : "マップデータに誤りがあります。");
    const QByteArray& line = lines[b.at(GroundRows + row)];
    if (characters(line) != GroundRowLength || looksLikeMarker(line)) return refused("マップデータに誤りがあります。");
  }
  if (cutByEnd && body <= StageBlockContentLines) return refused("データが不足しています。");
  StageUnitCheck r;
  r.reason = BlockEndProblem();
  if (!b.intact || body != StageBlockContentLines) return r;
  for (int line = CommentLine; line < BlockEnd; ++line)
    if (looksLikeMarker(lines[b.at(line)])) return r;
  r.block = lines.mid(b.head, b.end - b.head);
  // Nothing is taken in that the game could not store and read back.
  r.reason = StoredBlockProblem(r.block);
  if (!r.reason.isEmpty()) {
    r.block.clear();
    return r;
  }
  r.ok = true;
  r.comment = platform::DecodeCp932(lines[b.at(CommentLine)]);
  return r;
}

QString StageUnitRefusal(const QString& reason) { return U("UNT形式のファイルではありません。") + "\r" + reason; }
