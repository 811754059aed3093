#pragma once
// The advice box of the built-in stages.
#include "ui/form.h"

class FormAdvice : public ui::Form {
 public:
  FormAdvice();
};
