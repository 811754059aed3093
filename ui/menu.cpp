/*
 * Wraps Qt menus and their actions. Captions, check marks and the enabled and visible flags live
 * in the QAction, while the item itself keeps its shortcut and handler. A choice in the menu
 * reaches click() through the action's triggered signal, and click() runs onClick only if both the
 * item and its menu are available.
 */
#include "ui/menu.h"

#include "ui/keys.h"

namespace ui {

MenuItem::MenuItem(Menu* parent, QAction* action) : parent_(parent), action_(action) {
  QObject::connect(action_, &QAction::triggered, [this] {
    // A check mark is the program's to set, not the toolkit's: undo the
    // toolkit's own toggle before the Click handler runs.
    if (action_->isCheckable()) {
      // Blocked so that putting the mark back emits no toggled signal; the block ends before
      // click() runs.
      QSignalBlocker block(action_);
      action_->setChecked(!action_->isChecked());
    }
    click();
  });
}

QString MenuItem::Caption() const { return action_->text(); }
bool MenuItem::Checked() const { return action_->isChecked(); }
void MenuItem::setChecked(bool on) {
  action_->setCheckable(true);
  action_->setChecked(on);
}
bool MenuItem::Enabled() const { return action_->isEnabled(); }
void MenuItem::setEnabled(bool on) { action_->setEnabled(on); }
bool MenuItem::Visible() const { return action_->isVisible(); }
void MenuItem::setVisible(bool on) { action_->setVisible(on); }

void MenuItem::setShortcut(int keyCode, int shift) {
  key_ = keyCode;
  shift_ = shift;
  // The key itself is handled by the window (see Form); the menu only shows it.
  QString text = action_->text();
  int tab = text.indexOf('\t');
  // Cuts off an earlier shortcut, so that a new one replaces it and a key code of 0 just removes
  // it.
  if (tab >= 0) text.truncate(tab);
  if (keyCode) text += "\t" + ShortcutText(keyCode, shift);
  action_->setText(text);
}

bool MenuItem::available() const {
  return action_->isEnabled() && action_->isVisible() && parent_ && parent_->available();
}

bool MenuItem::click() {
  if (!available()) return false;
  if (onClick) onClick();
  return true;
}

Menu::Menu(QMenu* menu) : menu_(menu) {}

MenuItem* Menu::addItem(const QString& caption, int keyCode, int shift) {
  QAction* a = menu_->addAction(caption);
  // Held by pointer, since the signal handler captured the item's address and growth of the vector
  // must not move it.
  items_.push_back(std::make_unique<MenuItem>(this, a));
  MenuItem* item = items_.back().get();
  if (keyCode) item->setShortcut(keyCode, shift);
  return item;
}

void Menu::addSeparator() { menu_->addSeparator(); }

bool Menu::Visible() const { return menu_->menuAction()->isVisible(); }
void Menu::setVisible(bool on) { menu_->menuAction()->setVisible(on); }
bool Menu::Enabled() const { return menu_->menuAction()->isEnabled(); }
void Menu::setEnabled(bool on) { menu_->menuAction()->setEnabled(on); }
bool Menu::available() const { return Visible() && Enabled(); }

QString ShortcutText(int keyCode, int shift) {
  QString s;
  if (shift & 2) s += "Ctrl+";
  if (shift & 4) s += "Alt+";
  if (shift & 1) s += "Shift+";
  // Code 113 gives 113 - 112 + 1 = 2, so F2; code 88 with shift 3 gives Ctrl+Shift+X.
  if (keyCode >= vbKeyF1 && keyCode <= vbKeyF1 + 11) return s + "F" + QString::number(keyCode - vbKeyF1 + 1);
  if (keyCode >= 'A' && keyCode <= 'Z') return s + QChar(keyCode);
  return s + QString::number(keyCode);
}

}  // namespace ui
