#pragma once
// The launcher bar, the suite manager's main form (form number 2): at the top edge of the
// screen, topmost when so set; its Timer1 is the clock of the delayed-action queue. Its
// menus and icons are filled by the launcher; closing it ends the suite.

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

class QuickFrm : public forms::Form {
public:
    QuickFrm();
    // The bar's own layout: the full width of the screen, 1230 twips high (the launcher
    // places its icons and menus in it).
    void layoutBar();
    forms::Timer* Timer1 = nullptr;
};

constexpr int kQuickFrmNumber = 2;

QuickFrm& quickFrm();
bool quickFrmExists();
