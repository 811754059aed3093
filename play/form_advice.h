#pragma once
// The advice box: the adviser's picture beside the advice of the stage, closed
// only by its "了解" button.
#include "ui/controls.h"
#include "ui/form.h"

class FormAdvice : public ui::Form {
 public:
  FormAdvice();
  ui::PictureBox* ImgTorven = nullptr;
  ui::Label* LabelAdvice = nullptr;
  ui::Button* ComAR = nullptr;

  void Form_Load() override;
  void Form_Unload(int& Cancel) override;
  void ComAR_Click();
};
