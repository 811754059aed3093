#include "shell/startup.h"

#include <QDir>

#include "common/game_state.h"
#include "common/music.h"
#include "common/play_record.h"
#include "editor/form_edit.h"
#include "play/form_advice.h"
#include "play/form_main.h"
#include "platform/clock.h"
#include "platform/system.h"
#include "platform/text_file.h"
#include "shell/form_title.h"
#include "shell/forms.h"
#include "slots/form_sd.h"
#include "slots/form_select.h"
#include "ui/form.h"

QString GetShortPath(const QString& LongPath) { return platform::GetShortPath(LongPath); }

void Main() {
  GameState& g = GS();
  ui::Form::setScreenPointer(ui::Pointer::Hourglass);
  g.DataDir = GetShortPath(QDir::currentPath());
  // A write cut off by a crash leaves its temporary file beside its target;
  // the target itself is whole, old or new.
  platform::RemoveTempFiles(g.DataDir);
  platform::SetHelpFile(platform::JoinPath(g.DataDir, "Korimo11.Hlp"));
  ui::SetHelpHandler([] { platform::OpenHelp(); });
  g.MapFilePath = platform::JoinPath(g.DataDir, "MapData.DAT");
  g.TestPlay = false;
  g.UserMapPlay = g.BgmSkipOnce = g.JumpCharging = g.FlowerRestorePending = 0;
  g.BounceJump = g.JumpReleasing = g.PlayActive = 0;
  g.StepDelayMs = 60;
  // The other windows cost memory and start-up time the title does not need:
  // each is made and loaded on its first use (shell/forms.h).
  Forms::Title().Load();
  SetTitleMinimisedQuery([] { return Forms::Title().Minimised(); });
  LoadPlayInfo();
  platform::DoEvents();
  ShowTitleScreen();
}

void ShowTitleScreen() {
  GameState& g = GS();
  FormTitle& title = Forms::Title();
  title.FillStageList(g.StageReached);
  g.MapFilePath = platform::JoinPath(g.DataDir, "MapData.DAT");
  g.UserMapPlay = 0;
  title.Show();
  title.TimerAnime.setEnabled(true);
  ui::Form::setScreenPointer(ui::Pointer::Default);
  g.BgmNo = "12";
  PlayBgm();
}

static void playStart() {
  FormMain& main = Forms::Main();
  main.setMousePointer(ui::Pointer::Hourglass);
  main.InitialTreat();
  main.LabelMsg->hide();
  platform::DoEvents();
  main.setMousePointer(ui::Pointer::Default);
  main.Show();
  platform::DoEvents();
}

void GoToScreen(int16_t ScreenMode) {
  GameState& g = GS();
  FormTitle& title = Forms::Title();
  StopBgm();
  title.TimerAnime.setEnabled(false);
  title.Hide();
  g.LeftPlayScreen = 0;
  switch (ScreenMode) {
    case 0:
      g.StageNo = 1;
      Forms::Main().InitialTreat();
      Forms::Main().Show();
      return;
    case 1:
      g.SelectOK = -1;
      ShowStageSelect();
      if (g.SelectOK == -1) {
        Forms::Edit().EditStart();
        platform::DoEvents();
        Forms::Edit().Show();
        return;
      }
      break;
    case 2:
      playStart();
      return;
    case 3:
      g.UserMapPlay = -1;
      g.SelectOK = -1;
      ShowStageSelect();
      if (g.SelectOK == -1) {
        playStart();
        return;
      }
      break;
    default:
      break;
  }
  ShowTitleScreen();
}
