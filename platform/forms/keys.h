#pragma once
// Key codes and shift bits of the classic window model, and their mapping from Qt's
// key events. KeyDown/KeyUp carry a key code (vbKey*) and a shift word (1 Shift,
// 2 Ctrl, 4 Alt); KeyPress carries the CP1250 code of the typed character.

#include <Qt>

class QKeyEvent;
class QString;

namespace forms {

namespace vbKey {
constexpr int LButton = 1, RButton = 2, Cancel = 3, MButton = 4;
constexpr int Back = 8, Tab = 9, Clear = 12, Return = 13, Shift = 16, Control = 17, Menu = 18, Pause = 19, Capital = 20,
              Escape = 27, Space = 32, PageUp = 33, PageDown = 34, End = 35, Home = 36, Left = 37, Up = 38, Right = 39,
              Down = 40, Select = 41, Print = 42, Execute = 43, Snapshot = 44, Insert = 45, Delete = 46, Help = 47;
constexpr int Key0 = 48; // '0'..'9' are 48..57
constexpr int A = 65; // 'A'..'Z' are 65..90
constexpr int Numpad0 = 96; // 96..105
constexpr int Multiply = 106, Add = 107, Separator = 108, Subtract = 109, Decimal = 110, Divide = 111;
constexpr int F1 = 112; // F1..F16 are 112..127
constexpr int NumLock = 144, ScrollLock = 145;
} // namespace vbKey

constexpr int ShiftMask = 1;
constexpr int CtrlMask = 2;
constexpr int AltMask = 4;

// The classic key code of a Qt key event; 0 when the key has none.
int keyCodeOf(const QKeyEvent& e);
// The classic key code of a Qt key and the text it typed (numpad keys carry
// Qt::KeypadModifier); 0 when none.
int keyCodeOf(int qtKey, Qt::KeyboardModifiers mods, const QString& text);
// The shift word (1 Shift, 2 Ctrl, 4 Alt) of Qt modifiers.
int shiftOf(Qt::KeyboardModifiers mods);
// The KeyPress code of a key event: the CP1250 code of its first typed character,
// 8/9/13/27 for Backspace, Tab, Enter and Esc, 1..26 for Ctrl+letter; 0 when the key
// types nothing (a character outside CP1250 gives '?').
int keyAsciiOf(const QKeyEvent& e);
// The Qt key for a classic key code (for sending keys in tests and shortcuts);
// Qt::Key_unknown when none.
Qt::Key qtKeyOf(int keyCode);
// The Qt modifiers of a shift word.
Qt::KeyboardModifiers modifiersOf(int shift);

} // namespace forms
