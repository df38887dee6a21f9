#pragma once
// The ledger's main window: the shared main table window (the ledger grid DTable(1) in
// Panel(1), icon bar, status line, fast list, print and lookup panels, hidden DDE labels,
// run-time menus) with the ledger's additions: the view selector MainTab (the ledger
// grid's panel lies over its client area, the month summary McTable on its first tab),
// the sums grid SumTable with the month-state panel Info under the ledger grid, the year,
// month and company selectors with the up/down control, the hidden drawing box PicWork
// and the pictures of the summary cells. The additions are controls of the same form:
// the shared window's handlers keep serving its own controls, the window's resize goes
// to the program's tb__Layout (setLayoutHook), and the few shared handlers that behave
// otherwise here are rewired in the constructor.

#include "uiext/MVTblFrm.h"

#include "platform/forms/controls.h"
#include "platform/forms/grid.h"
#include "platform/forms/panel3d.h"
#include "platform/forms/picture.h"
#include "platform/forms/tabcontrol.h"
#include "platform/forms/updown.h"

class TbTblFrm : public MVTblFrm {
public:
    TbTblFrm();

    forms::TabControl* MainTab;
    forms::Grid* McTable;
    forms::Grid* SumTable;
    forms::Label* Info; // a panel of the month's state text (two lines)
    forms::ComboBox* ComboR;
    forms::ComboBox* ComboM;
    forms::UpDown* SpinButton;
    forms::ComboBox* ComboF;
    forms::PictureBox* PicWork;
    forms::Image* EditMc;
    forms::Image* NoEditMc;
    forms::Image* PayMc;
    forms::Image* SepPic;

    // The view selector's tab before the current one (for a refused switch).
    int previousTab = 1;
};

// The Polish month names of the month selector (index 0 January).
const QStringList& tb4MonthNames();
