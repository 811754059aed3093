#pragma once
// The stage editor window. Only what the play screen needs of it stands here
// yet: its answer-making menu item, its start and its closing.
#include "ui/form.h"

class FormEdit : public ui::Form {
 public:
  FormEdit();
  ~FormEdit() override;
  ui::Menu* mnuTest = nullptr;
  ui::MenuItem* mnuAnsMake = nullptr;
  void EditStart();
  void Form_Unload(int& Cancel) override;
};
