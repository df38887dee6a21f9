#pragma once
// "Opcje automatycznego tworzenia i rozliczania dokumentów" (form 3): which connected
// documents the approval of an invoice, a bill or a WZ creates and approves at once
// (AutoDokument), and the company-wide lot-settlement order, shown. Opened only with
// right 43, through app_SetupAutoDok.

#include "uiext/settingsform.h"

class SetDokCreate : public SettingsForm {
public:
    SetDokCreate();
    forms::Label* RowLabel[4]; // the rows of boxes 6, 8, 10 (hidden) and 12
    forms::CheckBox* CheckOpt[14]; // 6 to 13
    forms::Label* RozLabel;
    forms::ComboBox* ComboRoz;

    void fromBits(std::int16_t bits);
    // The six bits the window shows.
    std::int16_t toBits() const;
    void showOrder(const QString& code);
};

bool app_SetupAutoDok();
SetDokCreate* setDokCreateShown();
