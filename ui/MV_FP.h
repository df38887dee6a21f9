#pragma once
// Function pockets and selector tabs of a table window. The selector tabs are the
// control array funSel (prefix "FS"), the pockets the drawer-like image buttons of the
// control array FunPocket (prefix "FP"); exactly one tab and one pocket are current.
// Choosing a tab or opening a pocket raises event 101 with the control's C section; the
// program may refuse the change, and the module redraws the tabs and drawers itself.
//
//   Tab:    "FS <C=Z1><M 5,0><D Faktury><K KEY_F1,2>"  (strip 5, caption in D)
//   Pocket: "FP <M 4,1> <C=S2><K KEY_F1,4> <* 1,SZUF1>" (row 1 of strip 4; the star
//           section names the help-balloon lesson step given when the pocket opens)
//
// A tab's strip holds cells 0 to 5 (the six shapes of an unselected tab, by tab number),
// 6 (the selected tab) and 7 (a tab without caption); a tab is drawn in the window's
// picture box FSWork and copied from there. A pocket's row holds five cells, row x 5 + k:
// k 0 closed, 1 open, 2 closed directly above the open pocket, 3 closed and highlighted,
// 4 closed above the open pocket and highlighted.
//
// fp7install() registers the module with the form dispatch; a program without pockets
// leaves it out, and the prefixes "FS" and "FP" then do nothing.

#include "ui/MV_EVENT.h"

#include <QString>
#include <functional>

namespace forms {
class Form;
class Control;
} // namespace forms

// What the module tells the help-balloon client; fp7install points hooks left empty at
// the client's ft7controlUsed and ft7pocketNotify.
struct Fp7Balloon {
    std::function<void(forms::Control& tab)> tabChosen;
    std::function<void(forms::Control& pocket)> pocketChosen;
    // The lesson step of the star section of a pocket that opened (step above 0).
    std::function<void(int step, const QString& name)> lessonStep;
};
Fp7Balloon& fp7balloon();

// Registers the tab click, the pocket opening and the pocket blink in fr7modules().
void fp7install();

void fp7selectTab(forms::Control& tab);
void fp7openPocket(forms::Control& pocket);
// The current pocket (0 before the first opened); the second form sets it.
int16 fp7current();
int16 fp7current(int16 pocket);
// The current selector tab (1 until one is chosen).
int16 fp7currentTab();
// The blink looks: highlighted (k 3, or 4 directly above the open pocket) and back to
// the look the pocket has by its place (closed, open, or closed above the open one).
void fp7highlight(forms::Control& pocket);
void fp7unhighlight(forms::Control& pocket);
// Draws one tab into the form's FSWork: state 0 selected, non-zero unselected; number is
// the tab's number (its index). False when the form has no FSWork or the cell does not
// exist (FSWork then keeps what it showed).
bool fp7drawCaption(forms::Form& form, int strip, int state, const QString& caption, int number);

void fp7resetForTests();
