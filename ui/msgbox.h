#pragma once
// Message boxes and the input box. Every box asked is recorded, and a test
// can answer them (ui/testing.h), so whole flows run headless.
#include <QString>

namespace ui {

enum MsgBoxStyle {
  vbOKOnly = 0, vbOKCancel = 1, vbYesNoCancel = 3, vbYesNo = 4,
  vbCritical = 16, vbQuestion = 32, vbExclamation = 48, vbInformation = 64,
  vbDefaultButton2 = 256, vbDefaultButton3 = 512,
};
enum MsgBoxResult { vbOK = 1, vbCancel = 2, vbYes = 6, vbNo = 7 };

int MsgBox(const QString& prompt, int style = vbOKOnly, const QString& title = QString());
// A message worded by code that does not show it itself, and its showing.
struct Message {
  QString prompt;
  int style = vbOKOnly;
  QString title;
};
int MsgBox(const Message& m);
// Returns the text typed, empty when cancelled.
QString InputBox(const QString& prompt, const QString& title = QString(),
                 const QString& defaultText = QString());
// The system beep.
void Beep();

}  // namespace ui
