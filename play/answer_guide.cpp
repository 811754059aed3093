// The answer guide's hooks in the play screen. Recording keeps the steps of an
// answer-making test play; the guide window and the answer files come later.
#include "common/game_state.h"
#include "play/answer_file.h"
#include "play/form_main.h"
#include "play/move_rule.h"

void FormMain::AnswerAppend(int16_t DatX, int16_t DatY, int16_t ActFlag) {
  GS().AnswerText += QString("%1%2%3\r").arg(ActFlag).arg(DatX).arg(DatY);
}

void FormMain::AnswerDig() {
  GameState& g = GS();
  if (g.TestPlay && g.AnsMakeMark && g.AnsMakeMark->Checked())
    AnswerAppend(GetFrontCol(g), GetFrontRow(g), 1);
}

void FormMain::CheckGuideNext(int16_t) {}

void SaveAnsData() {}
