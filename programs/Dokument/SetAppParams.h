#pragma once
// "Parametry programu" (form 8): the working options of the program, ParamRoboczeProgramu,
// one check box per bit. The menu command opens it through app_SetupAppParams.

#include "uiext/settingsform.h"

class SetAppParams : public SettingsForm {
public:
    SetAppParams();
    forms::CheckBox* CheckOpt[6];

    // The boxes from a bit word, and the bit word from the boxes alone.
    void fromBits(std::int32_t bits);
    std::int32_t toBits() const;
};

// Loads the window, sets it from the settings, shows it modally, stores it back when it
// was confirmed and unloads it: true when confirmed.
bool app_SetupAppParams();
// The window being shown (tests look at it); nullptr when none.
SetAppParams* setAppParamsShown();

// The closing commands ("=OK", "=ANULUJ") of the settings windows and the program's small
// windows, passed on by the event hook with the window's form number: true when it was one
// of them.
bool app_SettingsFormCommand(int formNumber, const QString& command);
