// The start of the ending sequence after the last stage.
#include "common/game_state.h"
#include "common/music.h"
#include "common/screen_flow.h"
#include "ending/form_ending.h"
#include "platform/clock.h"

void FormEnding::StartEnding(const std::function<void()>& hidePlayScreen) {
  Load();
  platform::DoEvents();
  // The banner grows from the middle of the picture.
  LabelHappy->placeAt(W() / 2.0 - LabelHappy->Width() / 2.0, H() / 8.0);
  hidePlayScreen();
  Show();

  // The last stage counts as reached even if the player quits during the ending.
  GameState& g = GS();
  g.StageReached = 30;
  flow_.SavePlayInfo();

  g.BgmNo = QString::number(BgmEnding);
  PlayBgm();
  platform::DoEvents();
  platform::Sleep(7000);

  g.EndingStep = -1;
  LabelHappy->show();
  TimerEnding.setEnabled(true);
  TimerStringShine.setEnabled(true);
}
