#pragma once
// "Parametry dokumentów" (form 12): the options of new documents and the working options
// of documents, the money limits with their rules, the purchase account; the valuation
// order shown. The menu command opens it through app_SetupDokParams.

#include "uiext/settingsform.h"

#include "data/Money.h"

class SetDokParams : public SettingsForm {
public:
    SetDokParams();
    forms::CheckBox* CheckOpt[8];
    forms::Frame* PriceFrame;
    forms::Frame* VatFrame;
    forms::OptionButton* DokOpt[4];
    forms::Label* MoneyLabel[2];
    forms::TextBox* MoneyOpt[2];
    forms::ComboBox* MoneyCombo[2];
    forms::Label* ListaLabel;
    forms::ComboBox* Lista1;
    forms::Label* FifoLabel;
    std::vector<int> accountNumbers; // the group-8 entry of each item of Lista(1)

    // The controls from the settings, and the settings from the controls.
    void fromSettings();
    void toSettings();
    // The two limits as typed, for a user who may change them: a text that is no number is
    // refused with its box, the window staying with that box focused.
    bool limitsTyped();

private:
    void discountClicked(int i);
    bool filling = false; // the boxes being filled from the settings: no click rule
};

bool app_SetupDokParams();
SetDokParams* setDokParamsShown();
