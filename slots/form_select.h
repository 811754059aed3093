#pragma once
// The slot window: one of thirty slots of a user map file.
#include "ui/form.h"

class FormSelect : public ui::Form {
 public:
  FormSelect();
};

// Shows the slot window modally; SelectOK tells whether a slot was chosen.
void ShowStageSelect();
