#pragma once
// The windows of the cash document editor: KasEdit ("Dokument kasowy", form 3) with the
// document's header bound to KASA, the receivables grid DTable(2), the sum, the sum lock
// and the totals; DokAsk ("Nowy dokument", form 5) asking the kind of a new document.

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/grid.h"
#include "platform/forms/maskedit.h"
#include "platform/forms/panel3d.h"
#include "platform/forms/picture.h"

#include <array>

class KasEditFrm : public forms::Form {
public:
    KasEditFrm();

    forms::Panel3D* Panel[3]{};
    forms::Label* Label0 = nullptr; // the kind caption before the number
    std::array<forms::Label*, 7> c7Label{};
    forms::MaskEdBox* c7MEdit0 = nullptr;
    std::array<forms::TextBox*, 7> c7Edit{};
    forms::Image* LockPic = nullptr;
    forms::Grid* DTable2 = nullptr;
    forms::CheckBox* SumBlok = nullptr;
    forms::Label* Label13 = nullptr;
    forms::Label* Label10 = nullptr;
    forms::Label* Label11 = nullptr;
    std::array<forms::Image*, 3> msgFBut{};
    forms::CommandButton* RetBut = nullptr;

    // Placement on the screen and the panels' layout.
    void place();
    void layout();
};

class DokAskFrm : public forms::Form {
public:
    DokAskFrm();
    std::array<forms::Image*, 4> msgFBut{};
    forms::CommandButton* RetKey = nullptr;
    forms::Label* KeyCode = nullptr;
    // Over the main window `owner` (nullptr: the screen).
    void place(const forms::Form* owner);
};
