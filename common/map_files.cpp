#include "common/map_files.h"

#include <QFileInfo>

#include <vector>

#include "common/game_text.h"
#include "common/map_blocks.h"
#include "platform/text_file.h"

namespace {

// The lines of every block but those numbered `skip`, block by block.
std::vector<QList<QByteArray>> otherBlocks(const QList<QByteArray>& lines, const MapBlocks& blocks, int skip) {
  std::vector<QList<QByteArray>> out;
  for (const MapBlock& b : blocks.blocks)
    if (b.no != skip) out.push_back(lines.mid(b.head, b.end - b.head));
  return out;
}

bool withinReadingLimits(const QList<QByteArray>& lines) {
  if (lines.size() > platform::MaxTextFileLines) return false;
  qint64 bytes = 0;
  for (const QByteArray& line : lines) bytes += line.size() + 2;
  return bytes <= platform::MaxTextFileBytes;
}

// The header of a user map file, "<YourMD01.DAT>" and the tag line.
QList<QByteArray> userMapHeader(const QString& path) {
  return {"<" + QFileInfo(path).fileName().toLatin1() + ">", "<KORIMO MAPDATA FOR USERS>"};
}
}  // namespace

QString MapFileOf(const QString& DataDir, int16_t MapNo) {
  return platform::JoinPath(DataDir, MapNo == 0 ? QStringLiteral("MapData.DAT") : "YourMD" + TwoDigits(MapNo) + ".DAT");
}

bool CreateUserMapFile(const QString& DataDir, int16_t MapNo) {
  const QString path = MapFileOf(DataDir, MapNo);
  return platform::WriteRawLines(path, userMapHeader(path)) == platform::FileStatus::Ok;
}

ReplacedLines ReplaceBlockLines(const QList<QByteArray>& lines, int16_t BlockNo, const QList<QByteArray>& block) {
  ReplacedLines out;
  const MapBlocks blocks = MapBlocksOf(lines);
  if (!blocks.sound(BlockNo)) {
    out.status = BlockChange::EndMissing;
    return out;
  }
  if (!block.isEmpty() && (BlockHeadNo(block.front()) != BlockNo || !StoredBlockProblem(block).isEmpty())) {
    out.status = BlockChange::BadBlock;
    return out;
  }
  qsizetype from = 0;
  for (const MapBlock& b : blocks.blocks) {
    if (b.no != BlockNo) continue;
    out.lines += lines.mid(from, b.head - from);
    from = b.end;
  }
  out.lines += lines.mid(from);
  // Taking a block out must leave every other block as it stood: lines
  // between blocks that would join a damaged block before them stay put.
  const std::vector<QList<QByteArray>> before = otherBlocks(lines, blocks, BlockNo);
  if (otherBlocks(out.lines, MapBlocksOf(out.lines), BlockNo) != before) {
    out.status = BlockChange::EndMissing;
    out.lines.clear();
    return out;
  }
  out.lines += block;
  if (!withinReadingLimits(out.lines)) {
    out.status = BlockChange::TooLarge;
    out.lines.clear();
  }
  return out;
}

namespace {

// The file's lines, read under its lock, written back with block BlockNo
// replaced by `block`.
BlockChange writeReplaced(const QString& MapPath, const QList<QByteArray>& lines, int16_t BlockNo,
                          const QList<QByteArray>& block) {
  const ReplacedLines out = ReplaceBlockLines(lines, BlockNo, block);
  if (out.status != BlockChange::Done) return out.status;
  if (platform::WriteRawLines(MapPath, out.lines) != platform::FileStatus::Ok) return BlockChange::WriteFailed;
  return BlockChange::Done;
}

}  // namespace

BlockChange ReplaceBlock(const QString& MapPath, int16_t BlockNo, const QList<QByteArray>& block) {
  // Another copy of the game may change the same file: nothing it writes
  // between this read and this rename would survive them.
  const platform::FileChangeLock lock(MapPath);
  if (!lock.held()) return BlockChange::WriteFailed;
  platform::RawRead in = platform::ReadRawLines(MapPath);
  if (in.status == platform::FileStatus::NotFound) {
    // Nothing to remove; a block to store makes the file again.
    if (block.isEmpty()) return BlockChange::Done;
    in.lines = userMapHeader(MapPath);
  } else if (in.status != platform::FileStatus::Ok) {
    // A file that could not be read is left alone rather than emptied.
    return BlockChange::ReadFailed;
  }
  return writeReplaced(MapPath, in.lines, BlockNo, block);
}

ui::Message MapFileMessage(const QString& MapPath, BlockChange what) {
  if (what == BlockChange::EndMissing)
    return {U("データブロックの終端が見つかりません！"), ui::vbOKOnly | ui::vbCritical, U("致命的なエラー")};
  const QString name = "[" + QFileInfo(MapPath).fileName() + "]";
  QString said;
  switch (what) {
    case BlockChange::ReadFailed: said = name + U("が読めませんでした。"); break;
    case BlockChange::TooLarge: said = name + U("が大きくなりすぎて読めなくなるため、書きこめません。"); break;
    case BlockChange::BadBlock:
      said = U("ステージデータに長すぎる行か使えない行があるため、") + name + U("に書きこめません。");
      break;
    default: said = name + U("に書きこめませんでした。"); break;
  }
  return {said + "\r" + U("ステージデータは変更されていません。"), ui::vbOKOnly | ui::vbCritical, U("エラー")};
}

BlockChange DeleteStageBlock(const QString& MapFilePath, int16_t BlockNo) {
  return ReplaceBlock(MapFilePath, BlockNo, {});
}

BlockChange RemoveBlockIfUnchanged(const QString& MapPath, int16_t BlockNo, const QList<QByteArray>& stored) {
  // No other copy stores the slot between the look and the rename.
  const platform::FileChangeLock lock(MapPath);
  if (!lock.held()) return BlockChange::WriteFailed;
  const platform::RawRead in = platform::ReadRawLines(MapPath);
  if (in.status == platform::FileStatus::NotFound) return BlockChange::Done;
  if (in.status != platform::FileStatus::Ok) return BlockChange::ReadFailed;
  std::vector<QList<QByteArray>> held;
  for (const MapBlock& b : MapBlocksOf(in.lines).blocks)
    if (b.no == BlockNo) held.push_back(in.lines.mid(b.head, b.end - b.head));
  if (held.size() != 1 || held.front() != stored) return BlockChange::Done;
  return writeReplaced(MapPath, in.lines, BlockNo, {});
}

PickedBlock PickUpBlock(const QString& MapPath, int16_t BlockNo) {
  const platform::RawRead in = platform::ReadRawLines(MapPath);
  if (in.status != platform::FileStatus::Ok) {
    PickedBlock picked;
    picked.status = BlockChange::ReadFailed;
    return picked;
  }
  return PickUpBlockLines(in.lines, BlockNo);
}

PickedBlock PickUpBlockLines(const QList<QByteArray>& lines, int16_t BlockNo) {
  PickedBlock picked;
  const MapBlocks blocks = MapBlocksOf(lines);
  if (!blocks.sound(BlockNo)) {
    picked.status = BlockChange::EndMissing;
    return picked;
  }
  if (const MapBlock* b = blocks.first(BlockNo)) picked.lines = lines.mid(b->head, b->end - b->head);
  return picked;
}

QList<QByteArray> RenumberedBlock(const QList<QByteArray>& picked, int16_t BlockNo) {
  if (picked.isEmpty()) return {};
  return QList<QByteArray>{BlockHeadLine(BlockNo)} + picked.mid(1, picked.size() - 2) +
         QList<QByteArray>{BlockEndLine(BlockNo)};
}

CopyResult CopyStageBlock(const QString& DataDir, int16_t SrcBlock, int16_t SrcMap, int16_t DstBlock,
                          int16_t DstMap) {
  // The source is picked up before the target changes, so both may be the
  // same file and even the same slot (the block then moves to the end).
  // With the target's lock held around both, no other copy of the game
  // changes the source between the two when they share the file.
  const QString src = MapFileOf(DataDir, SrcMap);
  const QString dst = MapFileOf(DataDir, DstMap);
  const platform::FileChangeLock lock(dst);
  if (!lock.held()) return {BlockChange::WriteFailed, dst};
  const PickedBlock picked = PickUpBlock(src, SrcBlock);
  if (picked.status != BlockChange::Done) return {picked.status, src};
  return {ReplaceBlock(dst, DstBlock, RenumberedBlock(picked.lines, DstBlock)), dst};
}
