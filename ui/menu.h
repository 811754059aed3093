#pragma once
// Menus with captions, check marks, shortcut keys and visibility. A menu that is
// hidden makes its items unavailable, from the menu and by their shortcuts alike.
#include <QAction>
#include <QMenu>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace ui {

class Menu;

class MenuItem {
 public:
  MenuItem(Menu* parent, QAction* action);
  QString Caption() const;
  bool Checked() const;
  void setChecked(bool on);
  bool Enabled() const;
  void setEnabled(bool on);
  bool Visible() const;
  void setVisible(bool on);
  // Shortcut as a key code and shift mask (1 Shift, 2 Ctrl, 4 Alt); 0 for none.
  void setShortcut(int keyCode, int shift = 0);
  int shortcutKey() const { return key_; }
  int shortcutShift() const { return shift_; }
  // True when the item can be chosen now: enabled, visible, its menus visible.
  bool available() const;
  // Runs the item's Click as the user choosing it would (only when available).
  bool click();

  std::function<void()> onClick;
  QAction* action() const { return action_; }

 private:
  Menu* parent_;
  QAction* action_;
  int key_ = 0;
  int shift_ = 0;
};

class Menu {
 public:
  explicit Menu(QMenu* menu);
  MenuItem* addItem(const QString& caption, int keyCode = 0, int shift = 0);
  void addSeparator();
  bool Visible() const;
  void setVisible(bool on);
  bool Enabled() const;
  void setEnabled(bool on);
  bool available() const;
  const std::vector<std::unique_ptr<MenuItem>>& items() const { return items_; }

 private:
  QMenu* menu_;
  std::vector<std::unique_ptr<MenuItem>> items_;
};

// The text shown for a shortcut, e.g. "F8" or "Ctrl+E".
QString ShortcutText(int keyCode, int shift);

}  // namespace ui
