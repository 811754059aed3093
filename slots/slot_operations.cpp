// The slot window's operations on stored stages: delete one slot, copy one
// slot onto another (two presses of the right button), clear a whole map file
// after backing it up. Each goes through the block operations, so a map file is
// only ever rewritten through a temporary file, and a change that did not reach
// the file shows neither its caption nor its sound.
#include "common/game_text.h"
#include "platform/clock.h"
#include "platform/text_file.h"
#include "slots/form_select.h"
#include "slots/stage_catalogue.h"
#include "ui/msgbox.h"

namespace {
// A stage number as the messages print it: a blank, then the digits.
QString spaced(int n) { return " " + QString::number(n); }

constexpr int LeftButton = 1;
}  // namespace

void FormSelect::ComDelete_Click() {
  refreshStaleCatalogue();
  const int16_t n = slotToWorkOn();
  if (n == 0) return;
  if (ui::MsgBox(U("ステージ番号") + QString::number(n) + U("のデータを消去します。"), ui::vbOKCancel, U("削除")) !=
      ui::vbOK)
    return;
  setMousePointer(ui::Pointer::Hourglass);
  SlotState& g = slots_;
  const int16_t m = ShownMap();
  const QString map = MapFileOf(story_.DataDir, m);
  const BlockChange DeleteOK = changeMapFile(m, [&] { return DeleteStageBlock(map, n); });
  sayMapFileChange(map, DeleteOK);
  if (DeleteOK == BlockChange::Done) {
    OptStage[n]->setText(DeletedSlotCaption(n));
    g.StageCaption[m][n] = EmptySlotCaption(n);
    music_.PlaySoundEffect(SoundThud);
  }
  setMousePointer(ui::Pointer::Default);
}

void FormSelect::sayMapFileChange(const QString& MapPath, BlockChange change) {
  if (change == BlockChange::Done) return;
  ui::MsgBox(MapFileMessage(MapPath, change));
}

void FormSelect::OptStage_MouseDown(int Index, int Button, int Shift, double X, double Y) {
  (void)Shift, (void)X, (void)Y;
  if (Button == LeftButton || Button == 0) return;
  SlotState& g = slots_;
  const int16_t m = ShownMap();
  if (g.CopyMarked == 0) {
    OptStage[Index]->setForeColor(Qt::red);
    g.CopyMarked = -1;
    g.CopyMapNo[0] = m;
    g.CopyStageNo[0] = static_cast<int16_t>(Index);
    music_.PlaySoundEffect(SoundYellow);
    return;
  }
  g.CopyMarked = 0;
  const bool itself = m == g.CopyMapNo[0] && Index == g.CopyStageNo[0];
  if (!itself) {
    refreshStaleCatalogue();
    g.CopyMapNo[1] = m;
    g.CopyStageNo[1] = static_cast<int16_t>(Index);
    const QString ask = "MAP FILE No." + QString::number(g.CopyMapNo[0]) + " STAGE" + spaced(g.CopyStageNo[0]) +
                        U("のデータを、") + "\r" + "MAP FILE No." + QString::number(m) + " STAGE" + spaced(Index) +
                        U("のデータにコピー（上書き）") + U("します。");
    if (ui::MsgBox(ask, ui::vbYesNo | ui::vbInformation, U("複写")) == ui::vbYes) {
      setMousePointer(ui::Pointer::Hourglass);
      CopyResult copy;
      copy.change = changeMapFile(m, [&] {
        copy = CopyStageBlock(story_.DataDir, g.CopyStageNo[0], g.CopyMapNo[0], g.CopyStageNo[1], g.CopyMapNo[1]);
        return copy.change;
      });
      if (copy.file.isEmpty()) copy.file = MapFileOf(story_.DataDir, m);
      sayMapFileChange(copy.file, copy.change);
      platform::DoEvents();
      setMousePointer(ui::Pointer::Default);
      if (copy.change == BlockChange::Done) {
        music_.PlaySoundEffect(SoundRed);
        const QString& source = g.StageCaption[g.CopyMapNo[0]][g.CopyStageNo[0]];
        g.StageCaption[m][Index] =
            IsEmptySlotCaption(source) ? EmptySlotCaption(Index) : StoredSlotCaption(Index, source.mid(3));
        OptStage[Index]->setText(g.StageCaption[m][Index]);
      }
    }
  }
  for (int i = 1; i <= 30; ++i) OptStage[i]->setForeColor(Qt::black);
}

void FormSelect::mnuAllClear_Click() {
  refreshStaleCatalogue();
  const int16_t m = ShownMap();
  const QString ask = "MAP FILE No." + QString::number(m) + U(" 内にある") + U("ステージデータをすべて消去します。") +
                      "\r" + U("本当にいいですか？");
  if (ui::MsgBox(ask, ui::vbYesNo | ui::vbInformation, U("マップデータのクリア")) != ui::vbYes) return;
  setMousePointer(ui::Pointer::Hourglass);
  SlotState& g = slots_;
  const QString& dataDir = story_.DataDir;
  const QString backupName = "YourMD" + TwoDigits(m) + ".BAK";
  // The stages are cleared only once their backup stands; the new empty file
  // then replaces the old one in a single rename. No other copy of the game
  // stores a stage in between that the backup would not hold.
  const BlockChange cleared = changeMapFile(m, [&] {
    // A map file the player keeps from being written keeps its old backup too.
    const bool done = platform::MayReplace(MapFileOf(dataDir, m)) &&
                      platform::CopyFileOver(MapFileOf(dataDir, m), platform::JoinPath(dataDir, backupName)) &&
                      CreateUserMapFile(dataDir, m);
    return done ? BlockChange::Done : BlockChange::WriteFailed;
  });
  if (cleared != BlockChange::Done) {
    setMousePointer(ui::Pointer::Default);
    ui::MsgBox(U("ファイルが書きこめません。"), ui::vbOKOnly | ui::vbCritical, U("エラー"));
    return;
  }
  for (int i = 1; i <= 30; ++i) {
    OptStage[i]->setText(DeletedSlotCaption(i));
    g.StageCaption[m][i] = EmptySlotCaption(i);
  }
  music_.PlaySoundEffect(SoundThud);
  setMousePointer(ui::Pointer::Default);
  ui::MsgBox(U("削除されました。") + "\r" + U("削除前の内容は、[") + backupName + U("]にバックアップされます。"),
             ui::vbOKOnly | ui::vbInformation, U("削除完了"));
}
