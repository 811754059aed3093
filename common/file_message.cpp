/*
 * Builds the error box for a failed save, its path on top.
 */
#include "common/file_message.h"

ui::Message FileNotWrittenMessage(const QString& path) {
  return {"[ " + path + " ]\r" +
              QString::fromUtf8("ファイルが書きこめません。\r保存ファイル名を変更すると書きこめるようになる可能性はあります。"),
          ui::vbOKOnly | ui::vbCritical, QString::fromUtf8("エラー")};
}
