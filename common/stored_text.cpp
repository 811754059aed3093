/*
 * Picks out the characters of a text that CP932 cannot encode and builds the message refusing
 * them.
 */
#include "common/stored_text.h"

#include "platform/text_file.h"

QString CharactersOutsideCp932(const QString& text) {
  QString out;
  // By code point, so a surrogate pair is tested as one character.
  for (char32_t cp : text.toUcs4()) {
    const QString ch = QString::fromUcs4(&cp, 1);
    bool bad = false;
    platform::EncodeCp932(ch, &bad);
    if (bad && !out.contains(ch)) out += ch;
  }
  return out;
}

ui::Message UnstorableCharactersMessage(const QString& characters) {
  return {QString::fromUtf8("「") + characters + QString::fromUtf8("」はファイルに記録できない文字のため、使えません。"),
          ui::vbOKOnly | ui::vbInformation, QString::fromUtf8("エラー")};
}
