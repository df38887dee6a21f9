#pragma once
// The suite manager's splash window: black, the logo inside a blue frame line, disabled,
// with a fixed single border and no control box (so no title bar: a frameless splash
// window); centred horizontally, its top one sixth of the free screen height down. Shown at
// start and unloaded by "MHIDELOGO".

#include "platform/forms/form.h"
#include "platform/forms/picture.h"

class AbLogoFrm : public forms::Form {
public:
    AbLogoFrm();
    forms::Image* Picture1;

private:
    void place();
};

// The splash (created on first use); null once unloaded.
AbLogoFrm& abLogoFrm();
bool abLogoShown();
void abLogoUnload();
