#pragma once
// The diagnostics program's two windows: the start window with the date and the stock
// check box, and the options window of the nine tests.

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/maskedit.h"

#include <array>

class CheckupForm : public forms::Form {
public:
    CheckupForm();
    forms::Label* Label1;
    forms::MaskEdBox* LastDate;
    forms::CheckBox* CheckTowStates;
    forms::CommandButton* Command1;
    forms::CommandButton* Command2;
};

class CheckupOpt : public forms::Form {
public:
    CheckupOpt();
    // The boxes by their index in the window: 0-6, 10 and 11.
    std::array<forms::CheckBox*, 12> CheckOpt{};
    std::array<forms::CommandButton*, 2> Key{};
    forms::Label* KeyCode;
};

// The test bit of each box index (0 where no box stands).
std::int32_t chk4BitOfBox(int index);
CheckupOpt& checkupOpt();
