#pragma once
// The window of one open level of the pop-up menus: the grid MenuTbl (Tag prefix "PM") with
// five columns per row (0 "-" in separator rows, 1 the icon or a left arrow, 2 the caption,
// 3 a right arrow, 4 the entry number), the title row MenuTitle with its image MenuIcon, and
// the hidden label Direct holding the window's placement flags (bit 1 sub-pop-ups open to
// the left, bit 2 the window lies above its anchor). A fixed single border, no control box,
// no task-bar button; it previews keys.

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/grid.h"
#include "platform/forms/picture.h"

#include <QPixmap>

class PopUpFrm : public forms::Form {
public:
    PopUpFrm();
    forms::Grid* MenuTbl;
    forms::Label* MenuTitle;
    forms::Image* MenuIcon;
    forms::Label* Direct;
    // The level of the pop-up the window shows.
    int level = 0;
    // Shown while the keyboard was between windows (a message box answered just before):
    // until the window manager makes the window active, the activation it gives another
    // window of the program first does not close the pop-up.
    bool keysAwaited = false;
};

// The pictures of the pop-up rows: cell n of the shared strip (items take cell kind - 1,
// the arrows cells 4 (left) and 5 (right)) and the separator's line.
QPixmap pm7cell(int n);
QPixmap pm7line();
