#include "slots/stage_unit.h"

#include "common/game_text.h"
#include "common/map_blocks.h"
#include "platform/text_file.h"

namespace {

// Rows are counted in characters, not bytes; a byte that is no CP932 counts as one.
qsizetype characters(const QByteArray& line) { return platform::DecodeCp932(line).size(); }

StageUnitCheck refused(const QString& reason) {
  StageUnitCheck r;
  r.reason = reason;
  return r;
}
}  // namespace

StageUnitCheck CheckStageUnit(const QList<QByteArray>& lines) {
  const MapBlocks blocks = MapBlocksOf(lines);
  if (blocks.blocks.empty()) return refused(U("データブロックの先頭が見つかりません。"));
  const MapBlock& b = blocks.blocks.front();
  // Lines ran out, rather than a marker coming early.
  const bool cutByEnd = !b.closed && b.end == lines.size();
  const qsizetype body = b.bodyEnd() - b.bodyBegin();
  for (int row = 0; row < FieldSize; ++row) {
    if (row >= body) return refused(U(cutByEnd ? "データが不足しています。" : "マップデータに誤りがあります。"));
    const QByteArray& line = lines[b.at(GroundRows + row)];
    if (characters(line) != GroundRowLength) return refused(U("マップデータに誤りがあります。"));
  }
  if (cutByEnd && body <= StageBlockContentLines) return refused(U("データが不足しています。"));
  if (!b.intact) return refused(BlockEndProblem());
  StageUnitCheck r;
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
