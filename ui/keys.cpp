/*
 * Turns a Qt key event into the key code and shift mask that the windows' key handling works with.
 * Both functions only read the event and keep no state.
 */
#include "ui/keys.h"

#include <QKeyEvent>

namespace ui {

int KeyCodeOf(const QKeyEvent* e) {
  const int k = e->key();
  const bool keypad = e->modifiers() & Qt::KeypadModifier;
  // Keypad digits are tested first because Qt gives them the same key values as the top row and
  // tells them apart only by a modifier: keypad 5 returns 96 + 5 = 101, top-row 5 falls through to
  // 48 + 5 = 53.
  if (keypad && k >= Qt::Key_0 && k <= Qt::Key_9) return vbKeyNumpad0 + (k - Qt::Key_0);
  if (k >= Qt::Key_A && k <= Qt::Key_Z) return 'A' + (k - Qt::Key_A);
  if (k >= Qt::Key_0 && k <= Qt::Key_9) return '0' + (k - Qt::Key_0);
  if (k >= Qt::Key_F1 && k <= Qt::Key_F12) return vbKeyF1 + (k - Qt::Key_F1);
  switch (k) {
    case Qt::Key_Backspace: return vbKeyBack;
    case Qt::Key_Tab: return vbKeyTab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return vbKeyReturn;
    case Qt::Key_Shift: return vbKeyShift;
    case Qt::Key_Control: return vbKeyControl;
    case Qt::Key_Alt: return vbKeyMenu;
    case Qt::Key_Escape: return vbKeyEscape;
    case Qt::Key_Space: return vbKeySpace;
    case Qt::Key_PageUp: return vbKeyPageUp;
    case Qt::Key_PageDown: return vbKeyPageDown;
    case Qt::Key_End: return vbKeyEnd;
    case Qt::Key_Home: return vbKeyHome;
    case Qt::Key_Left: return vbKeyLeft;
    case Qt::Key_Up: return vbKeyUp;
    case Qt::Key_Right: return vbKeyRight;
    case Qt::Key_Down: return vbKeyDown;
    case Qt::Key_Insert: return vbKeyInsert;
    case Qt::Key_Delete: return vbKeyDelete;
    default: return 0;
  }
}

int ShiftOf(const QKeyEvent* e) {
  int s = 0;
  const auto m = e->modifiers();
  if (m & Qt::ShiftModifier) s |= ShiftMaskShift;
  if (m & Qt::ControlModifier) s |= ShiftMaskCtrl;
  if (m & Qt::AltModifier) s |= ShiftMaskAlt;
  // A modifier key counts as held while it is being pressed.
  switch (e->key()) {
    // OR-ing changes nothing if Qt already lists the modifier: pressing Shift while Ctrl is held
    // gives 2 | 1 = 3 either way.
    case Qt::Key_Shift: s |= ShiftMaskShift; break;
    case Qt::Key_Control: s |= ShiftMaskCtrl; break;
    case Qt::Key_Alt: s |= ShiftMaskAlt; break;
    default: break;
  }
  return s;
}

}  // namespace ui
