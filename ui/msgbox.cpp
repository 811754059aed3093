#include "ui/msgbox.h"

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "ui/controls.h"
#include "ui/testing.h"

namespace ui {
namespace {
MessageResponder g_responder;
MessageBoxWatcher g_watcher;
int g_beeps = 0;

QMessageBox::Icon iconOf(int style) {
  switch (style & 0x70) {
    case vbCritical: return QMessageBox::Critical;
    case vbQuestion: return QMessageBox::Question;
    case vbExclamation: return QMessageBox::Warning;
    case vbInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}
// The prompts break their lines with a bare CR, which a plain label shows as a
// blank.
QString shownLines(const QString& prompt) {
  QString lines = prompt;
  return lines.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

// A message box as the player sees it. Its text is shown as written: prompts
// carry file names and paths, which must never be read as markup.
struct MessageBox {
  struct Choice {
    int result;
    QPushButton* button;
  };
  QMessageBox box;
  std::vector<Choice> choices;

  MessageBox(const QString& prompt, int style, const QString& title) {
    box.setIcon(iconOf(style));
    box.setWindowTitle(title.isEmpty() ? QApplication::applicationName() : title);
    box.setTextFormat(Qt::PlainText);
    box.setText(shownLines(prompt));
    struct B { int result; const char* text; QMessageBox::ButtonRole role; };
    std::vector<B> buttons;
    const B ok{vbOK, "OK", QMessageBox::AcceptRole}, cancel{vbCancel, "キャンセル", QMessageBox::RejectRole};
    const B yes{vbYes, "はい(&Y)", QMessageBox::YesRole}, no{vbNo, "いいえ(&N)", QMessageBox::NoRole};
    switch (style & 7) {
      case vbOKCancel: buttons.push_back(ok), buttons.push_back(cancel); break;
      case vbYesNoCancel: buttons.push_back(yes), buttons.push_back(no), buttons.push_back(cancel); break;
      case vbYesNo: buttons.push_back(yes), buttons.push_back(no); break;
      default: buttons.push_back(ok); break;
    }
    for (const B& b : buttons) choices.push_back({b.result, box.addButton(QString::fromUtf8(b.text), b.role)});
    const size_t def = (style & vbDefaultButton3) ? 2 : (style & vbDefaultButton2) ? 1 : 0;
    if (def < choices.size()) box.setDefaultButton(choices[def].button);
    box.setEscapeButton(choices.back().button);
  }
  // The button chosen; a box closed otherwise counts as its last button.
  int answer() const {
    for (const Choice& c : choices)
      if (box.clickedButton() == c.button) return c.result;
    return choices.back().result;
  }
};

}  // namespace

void SetMessageResponder(MessageResponder r) { g_responder = std::move(r); }
void SetMessageBoxWatcher(MessageBoxWatcher w) { g_watcher = std::move(w); }
std::vector<MessageRecord>& AskedMessages() {
  static std::vector<MessageRecord> asked;
  return asked;
}
int BeepCount() { return g_beeps; }

void Beep() {
  ++g_beeps;
  if (!g_responder) QApplication::beep();
}

int MsgBox(const Message& m) { return MsgBox(m.prompt, m.style, m.title); }

int MsgBox(const QString& prompt, int style, const QString& title) {
  MessageRecord rec{prompt, style, title, false, QString()};
  AskedMessages().push_back(rec);
  if (g_responder && !g_watcher) return g_responder(rec, nullptr);
  MessageBox box(prompt, style, title);
  if (g_watcher) g_watcher(box.box);
  if (g_responder) return g_responder(rec, nullptr);
  box.box.exec();
  return box.answer();
}

QString InputBox(const QString& prompt, const QString& title, const QString& defaultText) {
  MessageRecord rec{prompt, 0, title, true, defaultText};
  AskedMessages().push_back(rec);
  auto answered = [&rec, &defaultText] {
    QString text = defaultText;
    return g_responder(rec, &text) == vbCancel ? QString() : text;
  };
  if (g_responder && !g_watcher) return answered();
  QInputDialog box;
  box.setWindowTitle(title.isEmpty() ? QApplication::applicationName() : title);
  // The prompt is shown as written, as in a message box. The dialogue makes
  // its label with the first text, plain before the prompt goes in; the label
  // leads to the text field, which takes an "&" as an Alt key unless doubled.
  box.setLabelText(QString());
  if (auto* label = box.findChild<QLabel*>()) label->setTextFormat(Qt::PlainText);
  box.setLabelText(EscapeMnemonics(shownLines(prompt)));
  box.setTextValue(defaultText);
  box.setOkButtonText(QStringLiteral("OK"));
  box.setCancelButtonText(QString::fromUtf8("キャンセル"));
  if (g_watcher) g_watcher(box);
  if (g_responder) return answered();
  return box.exec() == QDialog::Accepted ? box.textValue() : QString();
}

}  // namespace ui
