#pragma once
// The file chooser for answer files and stage-unit files.
#include "ui/form.h"

class FormSD : public ui::Form {
 public:
  FormSD();
};
