#pragma once
// Tag strings, comma items, INI access and small utilities used by every form and
// program of the suite. A Tag is a prefix followed by sections "<" key text ">":
// "FB<C=OK><K KEY_RETURN,1><M 3,0><H 450>". The text and settings procedures come
// first, the ones that work on forms and controls (placement, z-order, the repaint
// lock, the single instance) at the end.

#include <QString>
#include <cstdint>

// --- Tag readers and writers -------------------------------------------------
QString ut7tagPrefix(const QString& tag);
QString ut7tagSection(const QString& tag, const QString& key);
QString ut7tagSectionStar(const QString& tag, const QString& key);
bool ut7tagHas(const QString& tag, const QString& key);
// The Tag with the first section of `key` removed.
QString ut7tagWithoutSection(const QString& tag, const QString& key);
// The Tag with the section named by the first character of `text` replaced by
// "<" + text + ">" at the end.
QString ut7tagWithSection(const QString& tag, const QString& text);

// --- Comma items (n counts from 1) ------------------------------------------
QString ut7item(const QString& text, int n);
QString ut7itemRest(const QString& text, int n);
double ut7itemVal(const QString& text, int n);
QString ut7itemBy(const QString& text, int n, const QString& separator);
double ut7itemValBy(const QString& text, int n, const QString& separator);
// The leading number of a text, locale-free ("12,5x" is 12; 0 when none).
double ut7val(const QString& text);

// --- INI files ----------------------------------------------------------------
// The program's own section (its description text), used when a section is empty.
void ut7setOwnSection(const QString& section);
QString ut7ownSection();

// The key's value, trimmed; a missing or empty value gives `def`, which is written
// back under the key at once when writeBack is set. Values have no length limit.
QString ut7iniGet(const QString& section, const QString& key, const QString& def, const QString& file,
                  bool writeBack = false);
// True exactly when the value (or the default) is "TAK" after trimming.
bool ut7iniGetYes(const QString& section, const QString& key, const QString& def, const QString& file,
                  bool writeBack = false);
bool ut7iniPut(const QString& section, const QString& key, const QString& value, const QString& file);

// --- Small procedures ---------------------------------------------------------
QString ut7computerName();
QString ut7userName();
QString ut7addSlash(const QString& path);
QString ut7cutSlash(const QString& path);
// Amounts are fixed-point with four decimals (value * 10000); out-of-range becomes 0 with a beep.
std::int64_t ut7checkMoney(std::int64_t amount4);
QString ut7packNum(std::int64_t value, int digits);
std::int64_t ut7unpackNum(const QString& text);
QString ut7spinner();
// Waits on the suite clock; the second form processes events meanwhile, each as it comes
// (a DDE question from another program is answered at once, not at the next turn of a
// poll); on a frozen clock it advances the clock in steps of 5 ms.
void ut7wait(int ms);
void ut7waitEvents(int ms);
// The same for a wait on another program (its start, its answer): the user's input stays
// queued meanwhile, so that a press, key or close handler that waits is never re-entered
// by the release or the key that follows it, and comes once the wait is over.
void ut7waitForPeer(int ms);
int ut7modalRelease();

// --- Procedures on forms and controls -------------------------------------------------
namespace forms {
class Form;
class Control;
} // namespace forms

// The control's Tag without the first section of `key`; with the section of the
// first character of `text` replaced by "<" + text + ">" at the end.
void ut7tagDelSection(forms::Control& control, const QString& key);
void ut7tagSetSection(forms::Control& control, const QString& text);

// Window placement (twips; the screen is the whole screen). Words: UP/TOP, DOWN, LEFT,
// RIGHT, MIDDLE, FULL/MAX, MIN, NORMAL, in any case.
void ut7placeWindow(forms::Form& form, const QString& word);
// A box of width x height beside an anchor rectangle. flags: 1 left side, 2 upward;
// the result says where the box went (same bits).
int ut7placeNextTo(int flags, int* x, int* y, int width, int height, int anchorX, int anchorY, int anchorWidth,
                   int anchorHeight);
int ut7placeBeside(int flags, int* x, int* y, int width, int height, int anchorX, int anchorY, int anchorWidth,
                   int anchorHeight);

// The window-position call: after -1 topmost, -2 not topmost, 0 top, 1 bottom of the
// z-order; flags 1 no resize, 2 no move, 4 no z-order, 0x10 no activation, 0x40 show,
// 0x80 hide. All four coordinates 0: no move and no resize.
void ut7setWindowPos(forms::Form& form, int after, int x, int y, int cx, int cy, int flags);
void ut7topmost(forms::Form& form, int extraFlags = 0);
void ut7topmostQuiet(forms::Form& form, int extraFlags = 0);
void ut7notTopmost(forms::Form& form);
void ut7bringToFront(forms::Form& form);
// style 0 shows the form, 1 shows it modally, other styles: bits 13 or 14 modal, else the
// low twelve bits are window-position flags. Sets fr7skipFocus first (1 modal, 1234 not).
// In tests a modal form is played by the modal-window seam (formseam.h) instead of waiting.
void ut7showForm(forms::Form& form, int style);
void ut7showFormEx(forms::Form& form, int after, int style);
// The show-window call: 0 hide, 1 normal, 2 minimised, 3 maximised, 4 shown without
// activation, 5 shown, 6 minimise, 7 and 8 shown without activation, 9 restore.
void ut7showWindow(forms::Form& form, int command);

forms::Form& ut7parentForm(const forms::Control& control);
// The control's position on its form with the offsets of the Panel(i) controls of its
// P section; returns the number of panels added.
int ut7controlPos(const forms::Control& control, int* x, int* y);
void ut7clientOrigin(const forms::Form& form, int* x, int* y);
void ut7rememberGeometry(const forms::Control& control, int x, int y);
// What ut7rememberGeometry stored: x, y, width, height.
void ut7rememberedGeometry(int* x, int* y, int* width, int* height);

// The repaint lock of one form's window, nested by a count; with no form every lock
// is released.
void ut7lockUpdate(forms::Form* form);
void ut7unlockUpdate(forms::Form* form);
forms::Form* ut7lockedForm();
int ut7lockCount();

// Empties an edit control's undo buffer.
void ut7emptyUndo(forms::Control& control);
// The mouse pointer in twips; moving it in steps to (x, y) in twips (ms per step; the
// slow form lets events run around each step); freeing it puts it at the screen's centre.
void ut7cursorPos(int* x, int* y);
void ut7glideCursor(int x, int y, int ms);
void ut7glideCursorFast(int x, int y, int ms);
void ut7freeCursor();

// When another instance of this program (same user) runs, activates its window, beeps
// and ends this process. Otherwise this instance answers later starts from now on.
void ut7singleInstance();
