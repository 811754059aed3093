// Export and import of a single stage as a stage-unit file (*.UNT), through the
// file chooser and the pick-up file of the block operations.
#include "common/game_state.h"
#include "common/map_files.h"
#include "common/music.h"
#include "platform/clock.h"
#include "platform/text_file.h"
#include "shell/forms.h"
#include "slots/form_sd.h"
#include "slots/form_select.h"
#include "slots/stage_catalogue.h"
#include "slots/stage_unit.h"
#include "ui/msgbox.h"

namespace {
QString U(const char* s) { return QString::fromUtf8(s); }
QString spaced(int n) { return " " + QString::number(n); }
QString pickupFile() { return platform::JoinPath(GS().DataDir, QStringLiteral("pickup.DAT")); }

// What the user types is a file name; a folder is chosen in the chooser only.
bool isPlainFileName(const QString& name) {
  for (const QChar ch : name)
    if (ch == '/' || ch == '\\' || ch.unicode() < 0x20) return false;
  return true;
}

void cannotWrite() {
  ui::MsgBox(U("ファイルが書きこめません。") + "\r" + U("保存ファイル名を変更すると書きこめるようになる可能性はあります。"),
             ui::vbOKOnly | ui::vbCritical, U("エラー"));
}
void cannotRead() { ui::MsgBox(U("ファイルが読めません。"), ui::vbOKOnly | ui::vbCritical, U("エラー")); }

bool mapHoldsBlock(const QString& mapPath, int no) {
  for (const CataloguedBlock& b : CatalogueBlocks(platform::ReadTextLines(mapPath).lines))
    if (b.no == no) return true;
  return false;
}
}  // namespace

void FormSelect::mnuUNTSave_Click() {
  const int16_t s = slotToWorkOn();
  if (s == 0) return;
  const int16_t m = ShownMap();
  GameState& g = GS();
  // A target that cannot be written brings the user back to the name.
  for (;;) {
    const QString caption = g.StageCaption[m][s];
    if (IsEmptySlotCaption(caption)) {
      ui::MsgBox(U("ここにはデータがありません。"), ui::vbOKOnly | ui::vbCritical, U("エラー"));
      return;
    }
    const QString answer = ui::InputBox(U("ファイル名を入力してください。") + "\r" + U("拡張子(.UNT)は不要です。"),
                                        U("ステージ単位保存"), caption.mid(3));
    if (answer.isEmpty()) return;
    const QString fileName = answer + ".UNT";
    if (!isPlainFileName(answer)) {
      cannotWrite();
      continue;
    }
    if (!RunFileChooser(KindFlagUnit, Forms::SD().Caption() + U("の保存"), U("保存"),
                        "[" + fileName + U("]を保存する場所を指定してください。"), true))
      return;
    setMousePointer(ui::Pointer::Hourglass);
    PickUpBlock(MapFileOf(m), s);
    platform::DoEvents();
    if (platform::CopyFileOver(pickupFile(), ChosenPathOf(fileName))) {
      platform::DeleteFile(pickupFile());
      platform::DoEvents();
      setMousePointer(ui::Pointer::Default);
      PlaySoundEffect(SoundSaved);
      return;
    }
    setMousePointer(ui::Pointer::Default);
    cannotWrite();
  }
}

void FormSelect::mnuUNTLoad_Click() {
  const int16_t s = slotToWorkOn();
  if (s == 0) return;
  const int16_t m = ShownMap();
  GameState& g = GS();
  if (!RunFileChooser(KindFlagUnit, Forms::SD().Caption() + U("の読込"), U("読込"),
                      U("読み込むファイルを指定してください。"), false))
    return;
  const QString chosen = ChosenPathOf(g.ChosenFile);
  setMousePointer(ui::Pointer::Hourglass);
  const platform::TextRead in = platform::ReadTextLines(chosen);
  if (in.status != platform::FileStatus::Ok) {
    setMousePointer(ui::Pointer::Default);
    cannotRead();
    return;
  }
  const StageUnitCheck unit = CheckStageUnit(in.lines);
  setMousePointer(ui::Pointer::Default);
  if (!unit.ok) {
    ui::MsgBox(StageUnitRefusal(unit.reason), ui::vbOKOnly | ui::vbCritical, U("エラー"));
    return;
  }
  if (!IsEmptySlotCaption(g.StageCaption[m][s])) {
    const QString ask = chosen + U("の内容を、") + "\r" + "MAP FILE No." + QString::number(m) + " STAGE" + spaced(s) +
                        U("に上書き") + U("します。");
    if (ui::MsgBox(ask, ui::vbYesNo | ui::vbInformation, U("データ読込")) != ui::vbYes) return;
  }
  setMousePointer(ui::Pointer::Hourglass);
  const QString mapPath = MapFileOf(m);
  // The old block goes only once the new one stands in the pick-up file.
  if (platform::WriteTextLines(pickupFile(), unit.block) != platform::FileStatus::Ok) {
    setMousePointer(ui::Pointer::Default);
    cannotRead();
    return;
  }
  const QString keep = g.MapFilePath;
  g.MapFilePath = mapPath;
  DeleteStageBlock(s);
  g.MapFilePath = keep;
  platform::DoEvents();
  if (g.DeleteOK == 0) {
    // The old block has no end line; the removal has said so and left the map
    // file alone. Appending now would bury the new block inside the broken one.
    platform::DeleteFile(pickupFile());
    setMousePointer(ui::Pointer::Default);
    return;
  }
  AppendPickedBlock(s, mapPath);
  platform::DoEvents();
  if (!mapHoldsBlock(mapPath, s)) {
    setMousePointer(ui::Pointer::Default);
    cannotRead();
    return;
  }
  g.StageCaption[m][s] = StoredSlotCaption(s, unit.comment);
  OptStage[s]->setText(g.StageCaption[m][s]);
  PlaySoundEffect(SoundSlide);
  setMousePointer(ui::Pointer::Default);
}
