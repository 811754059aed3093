// Export and import of a single stage as a stage-unit file (*.UNT), through the
// file chooser and the block operations. The block travels in memory as the
// raw lines of its file: the export writes it beside its target and renames it
// over, the import stores it in one rewrite of the map file.
#include "common/file_message.h"
#include "common/game_text.h"
#include "platform/clock.h"
#include "platform/text_file.h"
#include "slots/form_sd.h"
#include "slots/form_select.h"
#include "slots/stage_catalogue.h"
#include "slots/stage_unit.h"
#include "ui/msgbox.h"

namespace {
QString spaced(int n) { return " " + QString::number(n); }
// What the user types is a file name; a folder is chosen in the chooser only.
// A leading "." would make a hidden file that the chooser cannot show.
bool isPlainFileName(const QString& name) {
  if (name.startsWith('.')) return false;
  for (const QChar ch : name)
    if (ch == '/' || ch == '\\' || ch.unicode() < 0x20) return false;
  return true;
}

void cannotWrite(const QString& path) { ui::MsgBox(FileNotWrittenMessage(path)); }
void noStageHere() { ui::MsgBox(U("ここにはデータがありません。"), ui::vbOKOnly | ui::vbCritical, U("エラー")); }
void cannotRead() { ui::MsgBox(U("ファイルが読めません。"), ui::vbOKOnly | ui::vbCritical, U("エラー")); }
}  // namespace

void FormSelect::mnuUNTSave_Click() {
  const int16_t s = slotToWorkOn();
  if (s == 0) return;
  const int16_t m = ShownMap();
  const SlotState& g = slots_;
  const QString map = MapFileOf(story_.DataDir, m);
  // A target that cannot be written brings the user back to the name.
  for (;;) {
    refreshStaleCatalogue();
    const QString caption = g.StageCaption[m][s];
    if (IsEmptySlotCaption(caption)) {
      noStageHere();
      return;
    }
    const QString answer = ui::InputBox(U("ファイル名を入力してください。") + "\r" + U("拡張子(.UNT)は不要です。"),
                                        U("ステージ単位保存"), caption.mid(3));
    if (answer.isEmpty()) return;
    const QString fileName = answer + ".UNT";
    if (!isPlainFileName(answer)) {
      cannotWrite(fileName);
      continue;
    }
    const ChooserResult& chosen = flow_.RunFileChooser(KindFlagUnit, FormSD::DesignedCaption() + U("の保存"), U("保存"),
                                                       "[" + fileName + U("]を保存する場所を指定してください。"), true);
    if (chosen.ChooserOK == 0) return;
    setMousePointer(ui::Pointer::Hourglass);
    const PickedBlock picked = PickUpBlock(map, s);
    if (picked.status != BlockChange::Done) {
      setMousePointer(ui::Pointer::Default);
      sayMapFileChange(map, picked.status);
      return;
    }
    // The map file changed since its slots were listed: nothing to write.
    if (picked.lines.isEmpty()) {
      setMousePointer(ui::Pointer::Default);
      noStageHere();
      return;
    }
    platform::DoEvents();
    // An old file of that name stays until the new one stands whole.
    const QString target = chosen.pathOf(fileName);
    // A block touched by hand may keep what a map file takes and a unit file
    // does not (a short ground row): no file is written that the import refuses.
    if (!CheckStageUnit(picked.lines).ok) {
      setMousePointer(ui::Pointer::Default);
      ui::MsgBox(MapFileMessage(target, BlockChange::BadBlock));
      return;
    }
    if (platform::WriteRawLines(target, picked.lines) == platform::FileStatus::Ok) {
      platform::DoEvents();
      setMousePointer(ui::Pointer::Default);
      music_.PlaySoundEffect(SoundSaved);
      return;
    }
    setMousePointer(ui::Pointer::Default);
    cannotWrite(target);
  }
}

void FormSelect::mnuUNTLoad_Click() {
  const int16_t s = slotToWorkOn();
  if (s == 0) return;
  const int16_t m = ShownMap();
  SlotState& g = slots_;
  const QString map = MapFileOf(story_.DataDir, m);
  const ChooserResult& choice = flow_.RunFileChooser(KindFlagUnit, FormSD::DesignedCaption() + U("の読込"), U("読込"),
                                                     U("読み込むファイルを指定してください。"), false);
  if (choice.ChooserOK == 0) return;
  const QString chosen = choice.pathOf(choice.ChosenFile);
  setMousePointer(ui::Pointer::Hourglass);
  const platform::RawRead in = platform::ReadRawLines(chosen);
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
  refreshStaleCatalogue();
  if (!IsEmptySlotCaption(g.StageCaption[m][s])) {
    const QString ask = chosen + U("の内容を、") + "\r" + "MAP FILE No." + QString::number(m) + " STAGE" + spaced(s) +
                        U("に上書き") + U("します。");
    if (ui::MsgBox(ask, ui::vbYesNo | ui::vbInformation, U("データ読込")) != ui::vbYes) return;
  }
  setMousePointer(ui::Pointer::Hourglass);
  // The old block and the new one change places in one rewrite. An old block
  // without its end line stays as it was: a block stored after it would be
  // buried inside it.
  const BlockChange change = changeMapFile(m, [&] { return ReplaceBlock(map, s, RenumberedBlock(unit.block, s)); });
  platform::DoEvents();
  if (change != BlockChange::Done) {
    setMousePointer(ui::Pointer::Default);
    sayMapFileChange(map, change);
    return;
  }
  g.StageCaption[m][s] = StoredSlotCaption(s, unit.comment);
  OptStage[s]->setText(g.StageCaption[m][s]);
  music_.PlaySoundEffect(SoundSlide);
  setMousePointer(ui::Pointer::Default);
}
