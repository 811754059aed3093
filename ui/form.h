#pragma once
// A fixed-size top-level window in the game's manner: geometry in twips, a menu
// bar, key preview, load/unload/resize events, modal and modeless showing.
#include <QMenuBar>
#include <QString>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "ui/menu.h"
#include "ui/twips.h"

namespace ui {

enum class Pointer { Default, Hourglass };

class Button;

class Form : public QWidget {
 public:
  // The name is the window's objectName; modal responders of tests go by it.
  explicit Form(const QString& name);
  ~Form() override;

  void setCaption(const QString& caption) { setWindowTitle(caption); }
  QString Caption() const { return windowTitle(); }
  // Client area (below the menu bar) in twips; the window keeps this size.
  void setClientSizeTwips(int width, int height);
  int ClientWidthTwips() const { return clientW_; }
  int ClientHeightTwips() const { return clientH_; }
  // The area controls are placed on.
  QWidget* client() { return client_; }
  // Centres the window on the screen.
  void centreOnScreen();
  static int ScreenWidthTwips();
  static int ScreenHeightTwips();

  Menu* addMenu(const QString& caption);
  std::vector<Menu*> menus() const;

  // Key preview: while on, Form_KeyDown gets key presses first; while off, the
  // window's own key presses are dropped, never delivered later.
  bool KeyPreview() const { return keyPreview_; }
  void setKeyPreview(bool on);

  // Enter takes the button that has the focus, else the default button; Esc
  // the cancel button; Space the button that has the focus.
  Button* DefaultButton = nullptr;
  Button* CancelButton = nullptr;
  // Gives the focus to the first control in the tab order that takes it.
  void focusFirstControl();

  // Runs Form_Load once; Show loads the window first if needed.
  void Load();
  // Shows the window. In a change of screens it returns when it is painted,
  // and the window it follows (see Hide) has left the screen.
  void Show();
  // Shows the window modally; returns when it hides itself. With
  // nextScreenFollows the window hands over to another screen: it leaves the
  // screen as a hidden window does (Hide), not at once.
  void ShowModal(bool nextScreenFollows = false);
  // Hides the window. For the player it is gone at once: it takes no key and
  // no click, and Visible() is false. On the screen it stays until the window
  // shown after it is painted, so that the desktop never shows between two
  // screens; with none to come it goes when the game next waits for the
  // player in its main loop.
  void Hide();
  bool Visible() const { return isVisible() && !leaving_; }
  bool Minimised() const;
  void setMinimised(bool on);
  void setMousePointer(Pointer p);
  Pointer MousePointer() const { return pointer_; }
  static void setScreenPointer(Pointer p);

  // Event handlers for the windows to override.
  virtual void Form_Load() {}
  virtual void Form_KeyDown(int KeyCode, int Shift) { (void)KeyCode; (void)Shift; }
  virtual void Form_Unload(int& Cancel) { (void)Cancel; }
  virtual void Form_Resize() {}

  // A key press as the user makes it: menu shortcuts, key preview, the default
  // and cancel buttons. Returns true when the window took the key. What the key
  // changed is painted before it returns.
  bool pressKey(int keyCode, int shift = 0);
  // The close box, as the user clicking it.
  void clickCloseBox();

  static Form* formOf(QWidget* w);
  // A hidden window that is still on the screen until the next one is.
  bool Leaving() const { return leaving_; }

 protected:
  void closeEvent(QCloseEvent* e) override;
  void changeEvent(QEvent* e) override;
  bool handleShortcut(int keyCode, int shift);

 private:
  friend class KeyRouter;
  friend void HideLeavingWindows(bool followedOnly);
  bool takeKey(int keyCode, int shift);
  void leaveScreen();
  void markFocus();
  void relayout();
  QMenuBar* menuBar_ = nullptr;
  QWidget* client_ = nullptr;
  std::vector<std::unique_ptr<Menu>> menus_;
  int clientW_ = 0, clientH_ = 0;
  int menuHeight_ = -1;
  bool keyPreview_ = false;
  bool loaded_ = false;
  bool minimised_ = false;
  bool leaving_ = false;
  // When the window was last shown, counted over all windows.
  int shownAt_ = 0;
  Pointer pointer_ = Pointer::Default;
};

// Sets the order in which Tab runs through the controls, first to last.
void SetTabOrder(std::initializer_list<QWidget*> order);

// Takes off the screen the hidden windows still on it (Form::Hide): those a
// window shown after them now covers, or with followedOnly false all of them.
void HideLeavingWindows(bool followedOnly = false);

// The help viewer opens on F1 in any window; the platform sets this.
void SetHelpHandler(std::function<void()> h);
void ShowHelp();

}  // namespace ui
