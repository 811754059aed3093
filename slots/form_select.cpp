#include "slots/form_select.h"

#include "common/game_state.h"

FormSelect::FormSelect() : ui::Form("FormSelect") {
  setCaption(QString::fromUtf8("ステージ選択"));
  setClientSizeTwips(6000, 4500);
}

// The slot window is not built yet: it answers as if cancelled.
void ShowStageSelect() { GS().SelectOK = 0; }
