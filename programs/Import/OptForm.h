#pragma once
// The import options window "Opcje importu dokumentów": the number symbol and the
// selection mark of new goods, and the four switches of the import. OK keeps the values
// in memory (they are written with the settings at the end), Anuluj drops them.

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

class OptForm : public forms::Form {
public:
    OptForm();

    forms::Label* Caption[2];
    forms::TextBox* Symbol;
    forms::TextBox* SelMark;
    forms::CheckBox* Switch[4]; // sale prices, report, completion, symbol question
    forms::CommandButton* Ok;
    forms::CommandButton* Cancel;
    forms::CommandButton* Reprint;
    bool confirmed = false;
};

// Shows the window modally over the current options; true when OK stored new values.
bool im_ShowOptions();
