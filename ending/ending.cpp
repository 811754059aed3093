#include "ending/ending.h"

#include "common/game_state.h"
#include "common/music.h"
#include "common/play_record.h"
#include "ending/form_ending.h"
#include "play/form_main.h"
#include "platform/clock.h"
#include "shell/forms.h"

void StartEnding() {
  Forms::UnloadSideWindows();
  FormEnding& e = Forms::Ending();
  e.Load();
  platform::DoEvents();
  // The banner grows from the middle of the picture.
  e.LabelHappy->placeAt(e.W() / 2.0 - e.LabelHappy->Width() / 2.0, e.H() / 8.0);
  Forms::Main().Hide();
  e.Show();

  // The last stage counts as reached even if the player quits during the ending.
  GameState& g = GS();
  g.StageReached = 30;
  SavePlayInfo();

  g.BgmNo = QString::number(BgmEnding);
  PlayBgm();
  platform::DoEvents();
  platform::Sleep(7000);

  g.EndingStep = -1;
  e.LabelHappy->show();
  e.TimerEnding.setEnabled(true);
  e.TimerStringShine.setEnabled(true);
}
