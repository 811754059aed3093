// Start-up and the switch between screens.
#include <QDir>

#include "common/story_stages.h"
#include "editor/form_edit.h"
#include "play/form_main.h"
#include "platform/clock.h"
#include "platform/music_device.h"
#include "platform/system.h"
#include "platform/text_file.h"
#include "shell/form_title.h"
#include "shell/game.h"
#include "slots/form_select.h"
#include "ui/form.h"
#include "ui/msgbox.h"

void Game::PrepareDataFolder(const QString& shippedDataDir) {
  const QString shipped = QDir(shippedDataDir).absoluteFilePath("MapData.DAT");
  const platform::DataFolder folder = platform::PrepareDataFolder(shippedDataDir);
  if (!folder.ready) {
    ui::MsgBox(QString::fromUtf8("データフォルダ[") + folder.dir + QString::fromUtf8("]を用意できませんでした。\r強制終了します。"),
               ui::vbOKOnly | ui::vbCritical, QString::fromUtf8("致命的なエラー"));
    EndProgram(ExitFatalError);
  }
  if (!folder.perUser) return;
  // The stages the player keeps there (read-only, or newer than ours) are
  // read as a stage start reads them: a damaged copy is named, left as it
  // is, and this run plays the stages we ship instead of ending at a start.
  const QString kept = platform::JoinPath(folder.dir, "MapData.DAT");
  if (StoryStagesPlayable(kept) || !StoryStagesPlayable(shipped)) return;
  shippedStages_ = shipped;
  ui::MsgBox(QString::fromUtf8("ステージのファイルが壊れていて、読めません。\r[") + kept +
                 QString::fromUtf8("]\r今回はゲームに付属のステージでプレイします。"
                                   "\rこのファイルを削除すると、次に起動したとき付属のファイルが入ります。"),
             ui::vbOKOnly | ui::vbExclamation, QString::fromUtf8("エラー"));
}

QString Game::storyMapFile() const {
  return shippedStages_.isEmpty() ? platform::JoinPath(story.DataDir, "MapData.DAT") : shippedStages_;
}

void Game::Main() {
  Story& g = story;
  ui::Form::setScreenPointer(ui::Pointer::Hourglass);
  g.DataDir = platform::GetShortPath(QDir::currentPath());
  // A write cut off by a crash leaves its temporary file beside its target;
  // the target itself is whole, old or new.
  platform::RemoveTempFiles(g.DataDir);
  platform::SetHelpFile(platform::JoinPath(g.DataDir, "Korimo11.Hlp"));
  ui::SetHelpHandler([] { platform::OpenHelp(); });
  g.MapFilePath = storyMapFile();
  g.TestPlay = false;
  g.UserMapPlay = 0;
  music.BgmSkipOnce = 0;
  play.cancelJump();
  play.setPlayActive(false);
  play.board().FlowerRestorePending = 0;
  play.setStepDelayMs(60);
  // The other windows cost memory and start-up time the title does not need:
  // each is made and loaded on its first use (shell/forms.h).
  forms.Title().Load();
  LoadPlayInfo();
  platform::DoEvents();
  ShowTitleScreen();
}

void Game::ShowTitleScreen() {
  Story& g = story;
  FormTitle& title = forms.Title();
  title.FillStageList(g.StageReached);
  g.MapFilePath = storyMapFile();
  g.UserMapPlay = 0;
  title.Show();
  // The first window is up: the sound library loads on its thread now (any
  // sooner, it would hold up Qt's own loading), and the title's tune waits
  // for it.
  platform::StartAudioLoading();
  title.TimerAnime.setEnabled(true);
  ui::Form::setScreenPointer(ui::Pointer::Default);
  music.BgmNo = QString::number(BgmTitle);
  music.PlayBgm();
}

bool Game::playStart() {
  FormMain& main = forms.Main();
  main.setMousePointer(ui::Pointer::Hourglass);
  if (!main.InitialTreat()) {
    main.setMousePointer(ui::Pointer::Default);
    return false;
  }
  main.LabelMsg->hide();
  platform::DoEvents();
  main.setMousePointer(ui::Pointer::Default);
  main.Show();
  platform::DoEvents();
  return true;
}

bool Game::chooseSlot() {
  slotWindow.SelectOK = -1;
  forms.Select().ShowStageSelect();
  return slotWindow.SelectOK == -1;
}

void Game::GoToScreen(int16_t ScreenMode) {
  Story& g = story;
  FormTitle& title = forms.Title();
  music.StopBgm();
  title.TimerAnime.setEnabled(false);
  title.Hide();
  g.LeftPlayScreen = 0;
  switch (ScreenMode) {
    case ScreenNewGame:
      g.StageNo = 1;
      forms.Main().InitialTreat();
      forms.Main().Show();
      return;
    // A slot that could not be opened after all (another copy of the game
    // may have removed it since the window looked) has been said: the slot
    // window comes back.
    case ScreenEditStages:
      while (chooseSlot()) {
        if (!forms.Edit().EditStart(slotWindow.ChosenStored)) continue;
        platform::DoEvents();
        forms.Edit().Show();
        return;
      }
      break;
    case ScreenStoryPlay:
      playStart();
      return;
    case ScreenUserPlay:
      g.UserMapPlay = -1;
      while (chooseSlot())
        if (playStart()) return;
      break;
    default:
      break;
  }
  ShowTitleScreen();
}
