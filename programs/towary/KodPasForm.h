#pragma once
// The bar-code generator "Generowanie kodów kreskowych" (form 9) and "=KODPAS": codes for
// the goods the grid shows, consecutive numbers from a start number past the codes in use
// or each goods item's own number, at least six digits long; the goods that get one are
// optionally marked with a selection letter. The work is done under the goods table's
// file lock.

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/panel3d.h"
#include "platform/forms/picture.h"

#include <array>

class KodPasForm : public forms::Form {
public:
    KodPasForm();

    forms::Panel3D* Panel0;
    std::array<forms::Label*, 5> Label1{}; // 0, 1 and 4 are made
    std::array<forms::CheckBox*, 2> CheckOpt{};
    forms::TextBox* KodLen;
    forms::TextBox* KodSel;
    forms::Image* msgFBut;
    forms::Image* msgFBut1;
    forms::CommandButton* RetKey;
    forms::Label* KeyCode;
    forms::Image* Logo;
};

// "=KODPAS": the number of codes given (-1 when nothing was begun).
int tw_BarCodes();
