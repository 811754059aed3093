// The advice of the built-in stages: read at set-up, shown by a click on the
// adviser's picture.
#include "platform/text_file.h"
#include "play/advice_file.h"
#include "play/form_advice.h"
#include "play/form_main.h"
#include "ui/msgbox.h"

void FormMain::AdviceCheck() {
  const Story& g = story_;
  session_.setAdviceText(QString());
  if (g.UserMapPlay == -1) return;
  // A missing, unreadable or oversized file is a stage without advice; set-up
  // goes on either way.
  const platform::TextRead file = platform::ReadTextLines(platform::JoinPath(g.DataDir, "Advice.dat"));
  if (file.status != platform::FileStatus::Ok && file.status != platform::FileStatus::BadEncoding) return;
  const AdviceSection section = FindAdvice(file.lines, g.StageNo);
  session_.setAdviceText(section.text);
  if (section.cut) ui::Beep();
}

void FormMain::PicAdvice_Click() {
  if (session_.AdviceText().isEmpty()) {
    music_.PlaySoundEffect(SoundNoAdvice);
    return;
  }
  music_.PlaySoundEffect(SoundAdvice);
  FormAdvice& box = AdviceBox();
  box.LabelAdvice->setCaption(session_.AdviceText());
  box.ShowModal();
}

void FormMain::connectAdviceAndCompanion() {
  PicAdvice->onClick = [this] { PicAdvice_Click(); };
  PicMeter->onDblClick = [this] { PicMeter_DblClick(); };
  TimerZub.onTimer = [this] { TimerZub_Timer(); };
}
