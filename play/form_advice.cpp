#include "play/form_advice.h"

FormAdvice::FormAdvice() : ui::Form("FormAdvice") {
  setCaption(QString::fromUtf8("アドバイス"));
  setClientSizeTwips(5000, 3000);
}
