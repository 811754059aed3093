#include "ui/form.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QElapsedTimer>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <QWindow>
#include <algorithm>
#include <map>
#include <stdexcept>

#include "platform/clock.h"
#include "ui/controls.h"
#include "ui/keys.h"
#include "ui/testing.h"

namespace ui {
namespace {

std::function<void()>& helpHandler() {
  static std::function<void()> h;
  return h;
}
std::map<QString, std::function<void(Form&)>>& modalResponders() {
  static std::map<QString, std::function<void(Form&)>> m;
  return m;
}
bool g_draining = false;
Pointer g_screenPointer = Pointer::Default;
std::map<const Form*, QEventLoop*>& modalLoops() {
  static std::map<const Form*, QEventLoop*> m;
  return m;
}

// Windows counted as they are shown, so a hidden window knows which ones
// came after it.
int g_shows = 0;

// Hidden windows still on the screen, each with the count of windows shown
// before it was hidden.
struct LeavingWindow {
  QPointer<Form> form;
  int shownBefore;
};
std::vector<LeavingWindow>& leavingWindows() {
  static std::vector<LeavingWindow> windows;
  return windows;
}
// Forgets a window that has left (or, null, those that are gone).
void forgetLeaving(const Form* f) {
  auto& leaving = leavingWindows();
  leaving.erase(std::remove_if(leaving.begin(), leaving.end(), [f](const LeavingWindow& l) { return l.form == f; }),
                leaving.end());
}

// Windows shown that the display may not have exposed yet: nothing can be
// painted in them before it does.
std::vector<QPointer<QWidget>>& newlyShown() {
  static std::vector<QPointer<QWidget>> windows;
  return windows;
}

// Waits, a short while at most, for the display to expose the windows just
// shown. Only window-system events other than input run meanwhile: no key, no
// click and no timer of the game.
void awaitExposure() {
  auto& windows = newlyShown();
  if (windows.empty()) return;
  QElapsedTimer waited;
  waited.start();
  auto unexposed = [](const QPointer<QWidget>& w) {
    return w && w->isVisible() && !w->isMinimized() && w->windowHandle() && !w->windowHandle()->isExposed();
  };
  while (std::any_of(windows.begin(), windows.end(), unexposed) && waited.elapsed() < 500) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers |
                                    QEventLoop::X11ExcludeTimers);
    QThread::msleep(1);
  }
  windows.clear();
}

// Paints, now, every change that waits in a shown window: widgets shown,
// hidden or moved, new pictures, label texts and colours. Only painting runs
// here, no input and no timer.
void paintPendingChanges() {
  awaitExposure();
  // A widget shown or moved asks for its area through a posted event first.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (!w->isVisible()) continue;
    QEvent update(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(w, &update);
  }
  // What a new window covers may go now that it is painted.
  HideLeavingWindows(true);
}

// A window shown in a change of screens is painted at once, and the one it
// follows leaves the screen behind it.
void paintOverLeavingWindows() {
  if (!leavingWindows().empty()) platform::PaintPending();
}

}  // namespace

void HideLeavingWindows(bool followedOnly) {
  auto& leaving = leavingWindows();
  if (leaving.empty()) return;
  Form* newest = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* f = dynamic_cast<Form*>(w);
    if (f && f->isVisible() && !f->leaving_ && (!newest || f->shownAt_ > newest->shownAt_)) newest = f;
  }
  const std::vector<LeavingWindow> pending = leaving;
  for (const LeavingWindow& l : pending) {
    if (!l.form) continue;
    const bool followed = newest && newest->shownAt_ > l.shownBefore;
    if (followedOnly && !followed) continue;
    const bool hadKeyboard = l.form->isActiveWindow();
    l.form->leaveScreen();
    // The next window may have asked for the keyboard while a modal window
    // on its way out still held it.
    if (hadKeyboard && followed) newest->activateWindow();
  }
  forgetLeaving(nullptr);
}

// Routes every key press of the game's windows through Form::pressKey, so key
// preview, menu shortcuts and the default buttons behave the same for real key
// presses and for the ones a test makes. A hidden window still on the screen
// takes no key and no click.
class KeyRouter : public QObject {
 public:
  bool eventFilter(QObject* obj, QEvent* ev) override {
    switch (ev->type()) {
      case QEvent::Show: {
        auto* shown = qobject_cast<QWidget*>(obj);
        if (shown && shown->isWindow()) newlyShown().push_back(shown);
        return false;
      }
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
      case QEvent::ContextMenu: {
        const Form* f = Form::formOf(qobject_cast<QWidget*>(obj));
        return f && f->Leaving();
      }
      case QEvent::KeyPress:
        break;
      default:
        return false;
    }
    auto* w = qobject_cast<QWidget*>(obj);
    Form* f = Form::formOf(w);
    // Popups (an open drop-down list, a menu) keep their own keys.
    if (!f || w->window() != f) return false;
    // A press travels from the focus widget up to its parents; take it once,
    // where it starts: at the focus widget, or at the window when the focus is
    // elsewhere.
    QWidget* focus = QApplication::focusWidget();
    const bool focusHere = focus && Form::formOf(focus) == f;
    if (focusHere ? w != focus : w != f) return false;
    auto* ke = static_cast<QKeyEvent*>(ev);
    const int code = KeyCodeOf(ke);
    const int shift = ShiftOf(ke);
    if (code == 0) return false;
    if (f->leaving_) return true;
    if (g_draining) {
      // Keys that waited while input was closed are dropped; menu commands still count.
      f->handleShortcut(code, shift);
      return true;
    }
    return f->pressKey(code, shift);
  }
};

Form::Form(const QString& name) : QWidget(nullptr) {
  setObjectName(name);
  static KeyRouter* router = nullptr;
  if (!router && qApp) {
    router = new KeyRouter();
    qApp->installEventFilter(router);
    platform::SetPendingPainter(paintPendingChanges);
    // A hidden window that nothing followed goes when the game waits for the
    // player, but not behind a question or a modal window on its way.
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
      QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, router, [] {
        if (QThread::currentThread()->loopLevel() <= 1) HideLeavingWindows();
      });
  }
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
  client_ = new QWidget(this);
  setFocusPolicy(Qt::StrongFocus);
}

Form::~Form() {
  modalLoops().erase(this);
  forgetLeaving(this);
}

Form* Form::formOf(QWidget* w) {
  for (; w; w = w->parentWidget())
    if (auto* f = dynamic_cast<Form*>(w)) return f;
  return nullptr;
}

void Form::setClientSizeTwips(int width, int height) {
  clientW_ = width;
  clientH_ = height;
  relayout();
}

void Form::relayout() {
  // The menu bar's height is asked once: working it out lays out every menu.
  if (menuBar_ && menuHeight_ < 0) menuHeight_ = menuBar_->sizeHint().height();
  const int mh = menuBar_ ? menuHeight_ : 0;
  if (menuBar_) menuBar_->setGeometry(0, 0, Px(clientW_), mh);
  client_->setGeometry(0, mh, Px(clientW_), Px(clientH_));
  setFixedSize(Px(clientW_), Px(clientH_) + mh);
}

void Form::centreOnScreen() {
  move((ScreenWidthTwips() / TwipsPerPixel - width()) / 2, (ScreenHeightTwips() / TwipsPerPixel - height()) / 2);
}

int Form::ScreenWidthTwips() {
  QScreen* s = QGuiApplication::primaryScreen();
  return (s ? s->geometry().width() : 1024) * TwipsPerPixel;
}
int Form::ScreenHeightTwips() {
  QScreen* s = QGuiApplication::primaryScreen();
  return (s ? s->geometry().height() : 768) * TwipsPerPixel;
}

Menu* Form::addMenu(const QString& caption) {
  if (!menuBar_) {
    menuBar_ = new QMenuBar(this);
    menuBar_->setNativeMenuBar(false);
  }
  QMenu* m = menuBar_->addMenu(caption);
  menus_.push_back(std::make_unique<Menu>(m));
  menuHeight_ = -1;
  if (clientW_ > 0) relayout();
  return menus_.back().get();
}

std::vector<Menu*> Form::menus() const {
  std::vector<Menu*> out;
  for (auto& m : menus_) out.push_back(m.get());
  return out;
}

void Form::setKeyPreview(bool on) {
  if (on && !keyPreview_) {
    // Key presses that came while input was closed are dropped, not delivered late.
    g_draining = true;
    if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents);
    g_draining = false;
  }
  keyPreview_ = on;
}

void Form::Load() {
  if (loaded_) return;
  loaded_ = true;
  Form_Load();
  // A window opens with the focus on its first control in the tab order,
  // unless its Load chose one; later showings keep the focus it was left with.
  if (!focusWidget()) focusFirstControl();
}

void Form::markFocus() {
  // As after a Tab: the player sees from the start which control has the
  // keys, and which button Enter and Space press.
  setAttribute(Qt::WA_KeyboardFocusChange);
}

void Form::focusFirstControl() {
  for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
    if (w->window() != this || !(w->focusPolicy() & Qt::TabFocus)) continue;
    if (w->isEnabled() && w->isVisibleTo(this)) {
      w->setFocus(Qt::TabFocusReason);
      return;
    }
  }
}

void Form::Show() {
  Load();
  // Shown again before it left the screen: it simply stays. A modal show it
  // had is over, and Qt takes a change of modality only on a hidden window.
  if (leaving_ && isModal()) {
    leaveScreen();
  } else if (leaving_) {
    leaving_ = false;
    forgetLeaving(this);
  }
  shownAt_ = ++g_shows;
  show();
  markFocus();
  raise();
  activateWindow();
  paintOverLeavingWindows();
}

void Form::ShowModal(bool nextScreenFollows) {
  Load();
  if (leaving_) leaveScreen();
  setWindowModality(Qt::ApplicationModal);
  shownAt_ = ++g_shows;
  show();
  markFocus();
  // The keyboard goes with the window the player has to answer.
  activateWindow();
  paintOverLeavingWindows();
  auto it = modalResponders().find(objectName());
  if (it != modalResponders().end()) {
    it->second(*this);
  } else if (platform::VirtualClockInUse()) {
    throw std::logic_error(("no responder for modal window " + objectName()).toStdString());
  } else {
    QEventLoop loop;
    modalLoops()[this] = &loop;
    if (Visible()) loop.exec();
    modalLoops().erase(this);
  }
  if (nextScreenFollows && isVisible()) {
    // Modal until it is off the screen, so nothing takes input meanwhile.
    leaving_ = true;
    leavingWindows().push_back({this, g_shows});
  } else {
    leaveScreen();
  }
}

void Form::Hide() {
  auto it = modalLoops().find(this);
  if (it != modalLoops().end()) it->second->quit();
  if (!Visible()) return;
  leaving_ = true;
  // A modal window leaves as its modal show ends.
  if (!isModal()) leavingWindows().push_back({this, g_shows});
}

void Form::leaveScreen() {
  leaving_ = false;
  forgetLeaving(this);
  hide();
  if (isModal()) setWindowModality(Qt::NonModal);
}

bool Form::Minimised() const { return minimised_ || isMinimized(); }

void Form::setMinimised(bool on) {
  if (minimised_ == on) return;
  minimised_ = on;
  if (on)
    showMinimized();
  else if (isVisible())
    showNormal();
  Form_Resize();
}

void Form::changeEvent(QEvent* e) {
  if (e->type() == QEvent::WindowStateChange) {
    const bool now = isMinimized();
    if (now != minimised_) {
      minimised_ = now;
      Form_Resize();
    }
  }
  QWidget::changeEvent(e);
}

void Form::setMousePointer(Pointer p) {
  pointer_ = p;
  if (p == Pointer::Hourglass)
    setCursor(Qt::WaitCursor);
  else
    unsetCursor();
}

void Form::setScreenPointer(Pointer p) {
  if (p == g_screenPointer) return;
  g_screenPointer = p;
  if (!qApp) return;
  if (p == Pointer::Hourglass)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

bool Form::handleShortcut(int keyCode, int shift) {
  for (auto& m : menus_)
    for (auto& item : m->items())
      if (item->shortcutKey() == keyCode && item->shortcutShift() == shift && item->available()) {
        item->click();
        return true;
      }
  return false;
}

bool Form::pressKey(int keyCode, int shift) {
  if (leaving_) return false;
  const bool took = takeKey(keyCode, shift);
  platform::PaintPending();
  return took;
}

bool Form::takeKey(int keyCode, int shift) {
  if (keyCode == vbKeyF1 && shift == 0) {
    ShowHelp();
    return true;
  }
  if (handleShortcut(keyCode, shift)) return true;
  bool took = false;
  if (keyPreview_) {
    Form_KeyDown(keyCode, shift);
    took = true;
  }
  if (auto* pic = dynamic_cast<PictureBox*>(QApplication::focusWidget()); pic && Form::formOf(pic) == this &&
                                                                          pic->onKeyDown) {
    pic->onKeyDown(keyCode, shift);
    took = true;
  }
  // A button that has the focus takes Enter and Space itself.
  if (auto* focused = dynamic_cast<Button*>(QApplication::focusWidget());
      (keyCode == vbKeyReturn || keyCode == vbKeySpace) && focused && Form::formOf(focused) == this &&
      focused->isEnabled()) {
    focused->click();
    return true;
  }
  if (keyCode == vbKeyReturn && DefaultButton && DefaultButton->isVisible() && DefaultButton->isEnabled()) {
    DefaultButton->click();
    return true;
  }
  if (keyCode == vbKeyEscape && CancelButton && CancelButton->isVisible() && CancelButton->isEnabled()) {
    CancelButton->click();
    return true;
  }
  return took;
}

void Form::clickCloseBox() {
  int cancel = 0;
  Form_Unload(cancel);
  if (!cancel) Hide();
}

void Form::closeEvent(QCloseEvent* e) {
  e->ignore();
  if (!leaving_) clickCloseBox();
}

void SetTabOrder(std::initializer_list<QWidget*> order) {
  QWidget* previous = nullptr;
  for (QWidget* w : order) {
    if (previous) QWidget::setTabOrder(previous, w);
    previous = w;
  }
}

void SetModalResponder(const QString& formName, std::function<void(Form&)> r) {
  modalResponders()[formName] = std::move(r);
}
void ClearModalResponders() { modalResponders().clear(); }

void SetHelpHandler(std::function<void()> h) { helpHandler() = std::move(h); }
void ShowHelp() {
  if (helpHandler()) helpHandler()();
}

}  // namespace ui
