#include "common/map_files.h"

#include "common/game_state.h"
#include "common/music.h"
#include "platform/text_file.h"
#include "ui/msgbox.h"

namespace {
QString nn(int n) { return QString("%1").arg(n, 2, 10, QChar('0')); }
QByteArray nnBytes(int n) { return nn(n).toLatin1(); }
QString dataFile(const QString& name) { return platform::JoinPath(GS().DataDir, name); }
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

void endMarkerMissing() {
  ui::MsgBox(QString::fromUtf8("データブロックの終端が見つかりません！"), ui::vbOKOnly | ui::vbCritical,
             QString::fromUtf8("致命的なエラー"));
}
}  // namespace

QString MapFileOf(int16_t MapNo) {
  return MapNo == 0 ? dataFile("MapData.DAT") : dataFile("YourMD" + nn(MapNo) + ".DAT");
}

void CreateUserMapFile(int16_t MapNo) {
  platform::WriteTextLines(MapFileOf(MapNo), {"<YourMD" + nn(MapNo) + ".DAT>", "<KORIMO MAPDATA FOR USERS>"});
}

void DeleteStageBlock(int16_t BlockNo) { RemoveBlock(BlockNo, GS().MapFilePath); }

void RemoveBlock(int16_t BlockNo, const QString& MapPath) {
  const platform::RawRead in = platform::ReadRawLines(MapPath);
  QList<QByteArray> kept, removed;
  if (!splitBlock(in.lines, BlockNo, &kept, &removed)) {
    endMarkerMissing();
    GS().DeleteOK = 0;
    return;
  }
  // The rewrite goes through a temporary file renamed over the map file, so a
  // failed write never leaves the player without their stages. A file that
  // could not be read is left alone rather than emptied.
  if (in.status == platform::FileStatus::Ok) platform::WriteRawLines(MapPath, kept);
  GS().DeleteOK = -1;
}

void PickUpBlock(const QString& MapPath, int16_t BlockNo) {
  const platform::RawRead in = platform::ReadRawLines(MapPath);
  QList<QByteArray> others, picked;
  const bool whole = splitBlock(in.lines, BlockNo, &others, &picked);
  const QString pickup = dataFile("pickup.DAT");
  if (!whole) {
    endMarkerMissing();
    platform::DeleteFile(pickup);
    GS().DeleteOK = 0;
    EndProgram();
  }
  platform::WriteRawLines(pickup, picked);
}

void AppendPickedBlock(int16_t BlockNo, const QString& MapPath) {
  const QString pickup = dataFile("pickup.DAT");
  const platform::RawRead in = platform::ReadRawLines(pickup);
  if (!in.lines.isEmpty()) {
    QList<QByteArray> out{"@" + nnBytes(BlockNo)};
    for (const QByteArray& line : in.lines)
      if (!line.startsWith('@') && !line.startsWith("END@")) out << line;
    out << "END@" + nnBytes(BlockNo);
    platform::AppendRawLines(MapPath, out);
  }
  platform::DeleteFile(pickup);
}

void CopyStageBlock(int16_t SrcBlock, int16_t SrcMap, int16_t DstBlock, int16_t DstMap) {
  const QString src = MapFileOf(SrcMap), dst = MapFileOf(DstMap);
  PickUpBlock(src, SrcBlock);
  GameState& g = GS();
  const QString keep = g.MapFilePath;
  g.MapFilePath = dst;
  DeleteStageBlock(DstBlock);
  g.MapFilePath = keep;
  AppendPickedBlock(DstBlock, dst);
}
