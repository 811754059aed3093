#include "slots/stage_catalogue.h"

#include "common/game_text.h"
#include "common/map_blocks.h"
#include "common/map_files.h"
#include "platform/text_file.h"
#include "ui/msgbox.h"

QString StoredSlotCaption(int stage, const QString& comment) { return TwoDigits(stage) + ":" + comment; }
QString EmptySlotCaption(int stage) { return "*" + TwoDigits(stage) + QString::fromUtf8(": データ未記憶"); }
QString DeletedSlotCaption(int stage) { return "*" + TwoDigits(stage) + QString::fromUtf8(":削除されました。"); }

std::vector<CataloguedBlock> CatalogueBlocks(const QStringList& lines) {
  std::vector<CataloguedBlock> out;
  const MapBlocks blocks = MapBlocksOf(lines);
  for (int no = 0; no <= MaxBlockNo; ++no) {
    if (SlotBlockOf(blocks, no) == SlotBlock::Empty) continue;
    const MapBlock* b = blocks.first(no);
    const bool told = b && (b->intact || !b->closed) && b->at(CommentLine) < b->bodyEnd();
    out.push_back({no, told ? lines[b->at(CommentLine)] : QString()});
  }
  return out;
}

void BuildStageCatalogue(SlotState& g, const QString& DataDir) {
  for (int m = 0; m <= 5; ++m)
    for (int s = 0; s <= 30; ++s) {
      g.StageExists[m][s] = 0;
      g.StageCaption[m][s].clear();
    }
  for (int16_t m = 0; m <= 5; ++m) {
    const QString path = MapFileOf(DataDir, m);
    platform::TextRead in = platform::ReadTextLines(path);
    if (in.status == platform::FileStatus::NotFound) {
      ui::MsgBox(path + QString::fromUtf8("が見つかりませんので、新規に作成します。"), ui::vbOKOnly,
                 QString::fromUtf8("エラー"));
      // Only where nothing is there: another copy of the game may have made
      // it, and stored a stage in it, while the message was read.
      const platform::FileStatus made =
          platform::WriteTextLines(path, {path, QStringLiteral("---------------")}, platform::WriteMode::CreateOnly);
      if (made == platform::FileStatus::Ok || made == platform::FileStatus::Exists) {
        in = platform::ReadTextLines(path);
      } else {
        ui::MsgBox(path + QString::fromUtf8("を作成できませんでした。"), ui::vbOKOnly | ui::vbCritical,
                   QString::fromUtf8("エラー"));
      }
    }
    // A file that is there but cannot be read (a folder, a link to nothing,
    // no right to read it) is said and never made anew; one that cannot be
    // read through is shown as far as it goes and never rewritten here.
    if (in.status != platform::FileStatus::Ok && in.status != platform::FileStatus::BadEncoding &&
        in.status != platform::FileStatus::NotFound)
      ui::MsgBox(MapFileMessage(path, BlockChange::ReadFailed));
    g.MapStamp[m] = in.stamp;
    // A damaged slot shows as stored, so that every action on it says why it
    // is refused.
    for (const CataloguedBlock& b : CatalogueBlocks(in.lines)) {
      g.StageExists[m][b.no] = -1;
      g.StageCaption[m][b.no] = b.comment;
    }
    for (int s = 1; s <= 30; ++s)
      g.StageCaption[m][s] = g.StageExists[m][s] == -1 ? StoredSlotCaption(s, g.StageCaption[m][s]) : EmptySlotCaption(s);
  }
}

bool StageCatalogueOutOfDate(const SlotState& g, const QString& DataDir) {
  for (int16_t m = 0; m <= 5; ++m)
    if (platform::StampOf(MapFileOf(DataDir, m)) != g.MapStamp[m]) return true;
  return false;
}
