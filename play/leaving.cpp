// Leaving the play screen: to the title (F8), quitting (F9), the close box, and
// the "戻る" button of a test play or a user play.
#include "common/game_caption.h"
#include "common/map_files.h"
#include "common/stage_block.h"
#include "play/form_main.h"
#include "platform/clock.h"
#include "ui/msgbox.h"

namespace {
// The save question, asked when the stage being played lies beyond the furthest
// one saved. Returns false when the player cancels.
bool askToSave(int buttons, Story& g, ScreenFlow& flow) {
  if (g.StageReached >= g.StageNo) return true;
  const int answer = ui::MsgBox(QString::fromUtf8("セーヴして終了します。"), buttons, QString::fromUtf8("終了"));
  if (answer == ui::vbCancel) return false;
  if (answer == ui::vbYes) {
    g.StageReached = g.StageNo;
    flow.SavePlayInfo();
  }
  return true;
}

// The test block leaves the map file with a test play, unless another copy of
// the game has stored its own test block since; 戻る of a user play takes a
// test block left in the file. A removal that failed is said.
void deleteTestBlock(const Story& g, const PlaySession& play) {
  const std::optional<StageBlock>& tested = play.PlayedBlock();
  const BlockChange change = g.TestPlay && tested
                                 ? RemoveBlockIfUnchanged(g.MapFilePath, 0, storedBlockLines(*tested, 0))
                                 : DeleteStageBlock(g.MapFilePath, 0);
  if (change != BlockChange::Done) ui::MsgBox(MapFileMessage(g.MapFilePath, change));
}
}  // namespace

void FormMain::playShutdown() {
  TimerPlayTime.setEnabled(false);
  ImgZub->setEnabledFlag(false);
  ImgZub->setVisibleFlag(false);
  TimerZub.setEnabled(false);
  TimerAns.setEnabled(false);
  ImgGuide->setVisibleFlag(false);
  mnuAns->setChecked(false);
}

void FormMain::mnuToTitle_Click() {
  Story& g = story_;
  if (g.UserMapPlay == -1) {
    g.UserMapPlay = 0;
  } else if (!askToSave(ui::vbYesNoCancel, story_, flow_)) {
    return;
  }
  playShutdown();
  Hide();
  g.LeftPlayScreen = -1;
  platform::DoEvents();
  flow_.ShowTitleScreen();
}

void FormMain::mnuEnd_Click() {
  if (story_.UserMapPlay == -1) flow_.EndProgram();
  if (!askToSave(ui::vbYesNoCancel, story_, flow_)) return;
  playShutdown();
  flow_.EndProgram();
}

void FormMain::Form_Unload(int& Cancel) {
  Story& g = story_;
  music_.StopBgm();
  if (g.UserMapPlay == -1) flow_.EndProgram();
  if (g.TestPlay) {
    setMousePointer(ui::Pointer::Hourglass);
    deleteTestBlock(story_, session_);
    g.TestPlay = false;
    setMousePointer(ui::Pointer::Default);
    int editorCancel = 0;
    flow_.UnloadEditor(editorCancel);
    // The editor's save failed and it stays open with its edits.
    if (editorCancel) {
      ComTestEnd->hide();
      return;
    }
    flow_.EndProgram();
  }
  askToSave(ui::vbYesNo, story_, flow_);
  (void)Cancel;
  flow_.EndProgram();
}

void FormMain::ComTestEnd_Click() {
  Story& g = story_;
  music_.StopBgm();
  setMousePointer(ui::Pointer::Hourglass);
  deleteTestBlock(story_, session_);
  Hide();
  ComTestEnd->hide();
  if (g.TestPlay) {
    flow_.ShowEditor();
    g.TestPlay = false;
    setMousePointer(ui::Pointer::Default);
    return;
  }
  g.UserMapPlay = 0;
  setMousePointer(ui::Pointer::Default);
  flow_.GoToScreen(ScreenUserPlay);
}

void FormMain::mnuVersion_Click() {
  ui::MsgBox(QString::fromUtf8(GameCaption) + QString::fromUtf8("\r花を交互に摘み、PXブロックを穴に埋めてゆくパズルゲームです。"),
             ui::vbOKOnly | ui::vbInformation, QString::fromUtf8("ヴァージョン情報"));
}

void FormMain::Form_Resize() { music_.OnSettingsWindowResize(Minimised()); }
