#include "common/map_files.h"

#include <QFileInfo>

#include "platform/text_file.h"

namespace {
QString U(const char* s) { return QString::fromUtf8(s); }
QString nn(int n) { return QString("%1").arg(n, 2, 10, QChar('0')); }
QByteArray nnBytes(int n) { return nn(n).toLatin1(); }
// Markers are ASCII, so the raw bytes of a line can be tested without decoding it.
bool opens(const QByteArray& line, int n) { return line.left(3) == "@" + nnBytes(n); }
bool closes(const QByteArray& line, int n) { return line.left(6) == "END@" + nnBytes(n); }
// Sorts the lines of a map file into those of block n (head to end line, and a
// stray end line of n) and all others. Returns false when a head of n has no
// end line after it.
bool splitBlock(const QList<QByteArray>& lines, int n, QList<QByteArray>* others, QList<QByteArray>* block) {
  bool inside = false;
  for (const QByteArray& line : lines) {
    if (opens(line, n)) inside = true;
    const bool ends = !opens(line, n) && closes(line, n);
    (inside || ends ? block : others)->append(line);
    if (ends) inside = false;
  }
  return !inside;
}

// True when the last block head of the lines has an end line of its own
// number after it. A block appended after a head without one would be read as
// that block's rest.
bool lastBlockEnded(const QList<QByteArray>& lines) {
  for (qsizetype i = lines.size() - 1; i >= 0; --i) {
    if (!lines[i].startsWith('@')) continue;
    const QByteArray end = "END" + lines[i].left(3);
    for (qsizetype j = i + 1; j < lines.size(); ++j)
      if (lines[j].startsWith(end)) return true;
    return false;
  }
  return true;
}

// The header of a user map file, "<YourMD01.DAT>" and the tag line.
QList<QByteArray> userMapHeader(const QString& path) {
  return {"<" + QFileInfo(path).fileName().toLatin1() + ">", "<KORIMO MAPDATA FOR USERS>"};
}
}  // namespace

QString MapFileOf(const QString& DataDir, int16_t MapNo) {
  return platform::JoinPath(DataDir, MapNo == 0 ? QStringLiteral("MapData.DAT") : "YourMD" + nn(MapNo) + ".DAT");
}

bool CreateUserMapFile(const QString& DataDir, int16_t MapNo) {
  const QString path = MapFileOf(DataDir, MapNo);
  return platform::WriteRawLines(path, userMapHeader(path)) == platform::FileStatus::Ok;
}

ReplacedLines ReplaceBlockLines(const QList<QByteArray>& lines, int16_t BlockNo, const QList<QByteArray>& block) {
  ReplacedLines out;
  QList<QByteArray> removed;
  if (!splitBlock(lines, BlockNo, &out.lines, &removed) || (!block.isEmpty() && !lastBlockEnded(out.lines))) {
    out.status = BlockChange::EndMissing;
    out.lines.clear();
    return out;
  }
  out.lines += block;
  return out;
}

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
  const ReplacedLines out = ReplaceBlockLines(in.lines, BlockNo, block);
  if (out.status != BlockChange::Done) return out.status;
  if (platform::WriteRawLines(MapPath, out.lines) != platform::FileStatus::Ok) return BlockChange::WriteFailed;
  return BlockChange::Done;
}

ui::Message MapFileMessage(const QString& MapPath, BlockChange what) {
  if (what == BlockChange::EndMissing || what == BlockChange::PickUpEndMissing)
    return {U("データブロックの終端が見つかりません！"), ui::vbOKOnly | ui::vbCritical, U("致命的なエラー")};
  const QString name = "[" + QFileInfo(MapPath).fileName() + "]";
  const QString said = what == BlockChange::ReadFailed ? name + U("が読めませんでした。") : name + U("に書きこめませんでした。");
  return {said + "\r" + U("ステージデータは変更されていません。"), ui::vbOKOnly | ui::vbCritical, U("エラー")};
}

BlockChange DeleteStageBlock(const QString& MapFilePath, int16_t BlockNo) { return RemoveBlock(BlockNo, MapFilePath); }

BlockChange RemoveBlock(int16_t BlockNo, const QString& MapPath) { return ReplaceBlock(MapPath, BlockNo, {}); }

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
  QList<QByteArray> others;
  if (!splitBlock(lines, BlockNo, &others, &picked.lines)) {
    picked.lines.clear();
    picked.status = BlockChange::PickUpEndMissing;
  }
  return picked;
}

QList<QByteArray> RenumberedBlock(const QList<QByteArray>& picked, int16_t BlockNo) {
  if (picked.isEmpty()) return {};
  QList<QByteArray> out{"@" + nnBytes(BlockNo)};
  for (const QByteArray& line : picked)
    if (!line.startsWith('@') && !line.startsWith("END@")) out << line;
  out << "END@" + nnBytes(BlockNo);
  return out;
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
