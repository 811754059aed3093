#pragma once
// THE TEST SEAM OF THE WINDOW LAYER. What tests and benchmarks use to answer
// and watch what the windows ask of a person: message boxes, input boxes, the
// system beep and modal windows. The game never includes this file: only
// tests, benchmarks and the ui files that implement it do
// (tests/layering_test.cpp checks it).
#include <QString>
#include <functional>
#include <vector>

class QDialog;

namespace ui {

class Form;

// A message or input box as it was asked.
struct MessageRecord {
  QString prompt;
  int style = 0;
  QString title;
  bool isInput = false;
  QString defaultText;
};

// The responder answers each box (return a MsgBoxResult; for an input box,
// set *text). Without one the real dialog is shown.
using MessageResponder = std::function<int(const MessageRecord&, QString* text)>;
void SetMessageResponder(MessageResponder r);
// The watcher is handed each message and input box as the game builds it for
// the player, before it is laid out or shown, also when a responder answers
// it: a test looks at what a player would see. Set it to nullptr to stop.
using MessageBoxWatcher = std::function<void(QDialog& box)>;
void SetMessageBoxWatcher(MessageBoxWatcher w);
// Every box asked, in order.
std::vector<MessageRecord>& AskedMessages();
int BeepCount();

// The responder is called when the named window is shown modally, and must
// hide it. On the virtual clock a modal window without one is an error.
void SetModalResponder(const QString& formName, std::function<void(Form&)> r);
void ClearModalResponders();

}  // namespace ui
