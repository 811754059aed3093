#pragma once
// Message boxes and the input box. A test installs a responder that answers
// them, and every box asked is recorded, so whole flows run headless.
#include <QString>
#include <functional>
#include <vector>

namespace ui {

enum MsgBoxStyle {
  vbOKOnly = 0, vbOKCancel = 1, vbYesNoCancel = 3, vbYesNo = 4,
  vbCritical = 16, vbQuestion = 32, vbExclamation = 48, vbInformation = 64,
  vbDefaultButton2 = 256, vbDefaultButton3 = 512,
};
enum MsgBoxResult { vbOK = 1, vbCancel = 2, vbYes = 6, vbNo = 7 };

struct MessageRecord {
  QString prompt;
  int style = 0;
  QString title;
  bool isInput = false;
  QString defaultText;
};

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

// For tests: the responder answers each box (return a MsgBoxResult; for an
// input box, set *text). Without a responder the real dialog is shown.
using MessageResponder = std::function<int(const MessageRecord&, QString* text)>;
void SetMessageResponder(MessageResponder r);
std::vector<MessageRecord>& AskedMessages();
int BeepCount();

}  // namespace ui
