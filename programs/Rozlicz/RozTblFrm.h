#pragma once
// The settlements program's main window: the shared main table window (the list of
// settlements on DTable(1) in Panel(1), icon bar, status line, fast list, print and lookup
// panels, hidden DDE labels, run-time menus) with a second panel Panel(2) for one
// settlement: its header bound to the current ROZLICZ record, the lines grid DTable(2)
// with its editor, skip bar and first/last buttons, and the sums panel Panel(3). The
// window does not lay itself out: its resize goes to the program's roz__Layout.

#include "uiext/MVTblFrm.h"

#include "platform/forms/controls.h"
#include "platform/forms/grid.h"
#include "platform/forms/maskedit.h"
#include "platform/forms/panel3d.h"
#include "platform/forms/picture.h"

#include <array>

class RozTblFrm : public MVTblFrm {
public:
    RozTblFrm();

    forms::Panel3D* Panel2;
    forms::Grid* DTable2;
    forms::MaskEdBox* TEdit2;
    forms::MaskEdBox* TEdBack2;
    forms::VScrollBar* SSkip2;
    forms::Image* BTop2;
    forms::Image* BBottom2;
    forms::Label* TblHndl2;

    // The header: C7Label 0 to 10, C7Text 0 to 4, C7Masked 1, c7Frame 0 to 3.
    std::array<forms::Label*, 11> C7Label{};
    std::array<forms::TextBox*, 5> C7Text{};
    forms::MaskEdBox* C7Masked1;
    std::array<forms::Label*, 4> c7Frame{};
    forms::Label* LOpis;
    forms::Label* Tlo;

    // The sums.
    forms::Panel3D* Panel3;
    std::array<forms::Label*, 4> LText{};
    std::array<forms::Label*, 9> LSum{}; // 1 to 8
    std::array<forms::Label*, 2> Shape{};

    std::array<forms::Image*, 4> RozImage{}; // 1 to 3

    // The panel of grid n (1 or 2) and its grid.
    forms::Panel3D* panelOf(int n) const { return n == 1 ? Panel1 : Panel2; }
    forms::Grid* gridOf(int n) const { return n == 1 ? DTable1 : DTable2; }
};
