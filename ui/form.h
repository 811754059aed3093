#pragma once
// A fixed-size top-level window in the game's manner: geometry in twips, a menu
// bar, key preview, load/unload/resize events, modal and modeless showing.
#include <QMenuBar>
#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "ui/menu.h"
#include "ui/twips.h"

namespace ui {

enum class Pointer { Default, Hourglass };

class Button;

class Form : public QWidget {
 public:
  explicit Form(const QString& name);
  ~Form() override;
  const QString& FormName() const { return name_; }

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

  Button* DefaultButton = nullptr;  // taken by Enter
  Button* CancelButton = nullptr;   // taken by Esc

  // Runs Form_Load once; Show loads the window first if needed.
  void Load();
  bool Loaded() const { return loaded_; }
  void Show();
  // Shows the window modally; returns when it hides itself.
  void ShowModal();
  void Hide();
  bool Visible() const { return isVisible(); }
  bool Minimised() const;
  void setMinimised(bool on);
  void setMousePointer(Pointer p);
  Pointer MousePointer() const { return pointer_; }
  static void setScreenPointer(Pointer p);
  static Pointer ScreenPointer();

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

  // Tests answer modal windows: the responder is called when the named window
  // is shown modally, and must hide it.
  static void SetModalResponder(const QString& formName, std::function<void(Form&)> r);
  static void ClearModalResponders();

  static Form* formOf(QWidget* w);

 protected:
  void closeEvent(QCloseEvent* e) override;
  void changeEvent(QEvent* e) override;
  bool handleShortcut(int keyCode, int shift);

 private:
  friend class KeyRouter;
  bool takeKey(int keyCode, int shift);
  void relayout();
  QString name_;
  QMenuBar* menuBar_ = nullptr;
  QWidget* client_ = nullptr;
  std::vector<std::unique_ptr<Menu>> menus_;
  int clientW_ = 0, clientH_ = 0;
  int menuHeight_ = -1;
  bool keyPreview_ = false;
  bool loaded_ = false;
  bool minimised_ = false;
  Pointer pointer_ = Pointer::Default;
};

// The help viewer opens on F1 in any window; the platform sets this.
void SetHelpHandler(std::function<void()> h);
void ShowHelp();

}  // namespace ui
