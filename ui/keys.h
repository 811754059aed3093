#pragma once
// Virtual-key codes and shift masks as the game's key handlers see them.
class QKeyEvent;

namespace ui {

enum KeyCodes {
  vbKeyBack = 8, vbKeyTab = 9, vbKeyReturn = 13, vbKeyShift = 16, vbKeyControl = 17, vbKeyMenu = 18,
  vbKeyEscape = 27, vbKeySpace = 32, vbKeyPageUp = 33, vbKeyPageDown = 34, vbKeyEnd = 35,
  vbKeyHome = 36, vbKeyLeft = 37, vbKeyUp = 38, vbKeyRight = 39, vbKeyDown = 40, vbKeyInsert = 45,
  vbKeyDelete = 46, vbKeyA = 65, vbKeyX = 88, vbKeyZ = 90, vbKeyNumpad0 = 96, vbKeyF1 = 112,
};

enum ShiftMask { ShiftMaskShift = 1, ShiftMaskCtrl = 2, ShiftMaskAlt = 4 };

// Translates a Qt key event; returns 0 for keys the game has no code for.
int KeyCodeOf(const QKeyEvent* e);
int ShiftOf(const QKeyEvent* e);

}  // namespace ui
