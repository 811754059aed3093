// The advice of the built-in stages: read at set-up, shown by a click on the
// adviser's picture.
#include "common/game_state.h"
#include "common/music.h"
#include "platform/text_file.h"
#include "play/advice_file.h"
#include "play/form_advice.h"
#include "play/form_main.h"
#include "ui/msgbox.h"

void FormMain::AdviceCheck() {
  GameState& g = GS();
  g.AdviceText.clear();
  if (g.UserMapPlay == -1) return;
  // A missing, unreadable or oversized file is a stage without advice; set-up
  // goes on either way.
  const platform::TextRead file = platform::ReadTextLines(platform::JoinPath(g.DataDir, "Advice.dat"));
  if (file.status != platform::FileStatus::Ok && file.status != platform::FileStatus::BadEncoding) return;
  const AdviceSection section = FindAdvice(file.lines, g.StageNo);
  g.AdviceText = section.text;
  if (section.cut) ui::Beep();
}

void FormMain::PicAdvice_Click() {
  GameState& g = GS();
  if (g.AdviceText.isEmpty()) {
    PlaySoundEffect(SoundNoAdvice);
    return;
  }
  PlaySoundEffect(SoundAdvice);
  FormAdvice& box = AdviceBox();
  box.LabelAdvice->setCaption(g.AdviceText);
  box.ShowModal();
}

void FormMain::connectAdviceAndCompanion() {
  PicAdvice->onClick = [this] { PicAdvice_Click(); };
  PicMeter->onDblClick = [this] { PicMeter_DblClick(); };
  TimerZub.onTimer = [this] { TimerZub_Timer(); };
}
