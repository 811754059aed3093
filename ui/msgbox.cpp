#include "ui/msgbox.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

#include "ui/testing.h"

namespace ui {
namespace {
MessageResponder g_responder;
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
}  // namespace

void SetMessageResponder(MessageResponder r) { g_responder = std::move(r); }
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
  if (g_responder) return g_responder(rec, nullptr);

  QMessageBox box(iconOf(style), title.isEmpty() ? QApplication::applicationName() : title, prompt);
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
  std::vector<QPushButton*> made;
  for (const B& b : buttons) made.push_back(box.addButton(QString::fromUtf8(b.text), b.role));
  size_t def = (style & vbDefaultButton3) ? 2 : (style & vbDefaultButton2) ? 1 : 0;
  if (def < made.size()) box.setDefaultButton(made[def]);
  if (made.size() > 1 || (style & 7) == vbOKOnly) box.setEscapeButton(made.back());
  box.exec();
  for (size_t i = 0; i < made.size(); ++i)
    if (box.clickedButton() == made[i]) return buttons[i].result;
  return buttons.back().result;
}

QString InputBox(const QString& prompt, const QString& title, const QString& defaultText) {
  MessageRecord rec{prompt, 0, title, true, defaultText};
  AskedMessages().push_back(rec);
  if (g_responder) {
    QString text = defaultText;
    int r = g_responder(rec, &text);
    return r == vbCancel ? QString() : text;
  }
  QInputDialog box;
  box.setWindowTitle(title.isEmpty() ? QApplication::applicationName() : title);
  // The prompts break their lines with a bare CR, which a label shows as a blank.
  QString lines = prompt;
  lines.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  box.setLabelText(lines);
  box.setTextValue(defaultText);
  box.setOkButtonText(QStringLiteral("OK"));
  box.setCancelButtonText(QString::fromUtf8("キャンセル"));
  return box.exec() == QDialog::Accepted ? box.textValue() : QString();
}

}  // namespace ui
