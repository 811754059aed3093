// The start of the ending sequence after the last stage.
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
  story_.StageReached = LastStage;
  flow_.SavePlayInfo();

  music_.BgmNo = QString::number(BgmEnding);
  music_.PlayBgm();
  platform::DoEvents();
  platform::Sleep(7000);

  EndingStep = -1;
  LabelHappy->show();
  TimerEnding.setEnabled(true);
  TimerStringShine.setEnabled(true);
}
