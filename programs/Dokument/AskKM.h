#pragma once
// The window "Parametry nowej korekty magazynowej" (AskKM, form 15): a receipt or an issue
// correction to fill in by hand, or the stocktake corrections computed from the stocktake
// sheets of a warehouse over a period (the warehouse, the two dates, the price of the KM+
// lines, the comment and the options then enabled). AP_INWENT.h shows it and runs the
// computation.

#include "uiext/settingsform.h"

#include "platform/forms/datepicker.h"

constexpr int kAskKmForm = 15;

class AskKmFrm : public SettingsForm {
public:
    AskKmFrm();

    forms::OptionButton* KmOpt[3];
    forms::Frame* SpisFrame;
    forms::Label* MagLabel;
    forms::ComboBox* MagCombo;
    forms::Label* DateLabel[2];
    forms::DatePicker* SpisDate[2];
    forms::CheckBox* CheckOpt[3];
    forms::OptionButton* CenaOpt[2];
    forms::TextBox* KmCena;
    forms::Label* OpisLabel;
    forms::TextBox* KmOpis;

    // The stocktake part enabled only for KmOpt(2); the price box only with CenaOpt(1).
    void applyRules();
    // A date picker left: a period whose start lies after its end takes the value just left
    // into the other picker.
    void dateLeft(int which);
};
