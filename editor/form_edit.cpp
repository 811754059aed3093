#include "editor/form_edit.h"

#include "common/game_state.h"
#include "common/music.h"

FormEdit::FormEdit() : ui::Form("FormEdit") {
  setCaption(QString::fromUtf8("柚さん -Korimo- Ver.1.10"));
  mnuTest = addMenu(QString::fromUtf8("テスト(&T)"));
  mnuAnsMake = mnuTest->addItem(QString::fromUtf8("アンサー作成モード"));
  mnuAnsMake->setChecked(false);
  setClientSizeTwips(7500, 6000);
  GS().AnsMakeMark = mnuAnsMake;
}

FormEdit::~FormEdit() {
  if (GS().AnsMakeMark == mnuAnsMake) GS().AnsMakeMark = nullptr;
}

void FormEdit::EditStart() {}

void FormEdit::Form_Unload(int& Cancel) {
  (void)Cancel;
  EndProgram();
}
