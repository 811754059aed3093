#include "slots/form_sd.h"

FormSD::FormSD() : ui::Form("FormSD") {
  setCaption(QString::fromUtf8("ファイルの選択"));
  setClientSizeTwips(6000, 4500);
}
