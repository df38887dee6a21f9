#pragma once
// The ledger's options: "OPCJE" fills the window OptionsForm ("Opcje i ustawienia
// Księgi": the confirmations, the retail mode and each document class's VAT register of
// the automatic posting, the standard descriptions, the year's tax scale), shows it and on
// OK stores the option word, the six registers in Common.ini and a changed scale in the
// year's thresholds row. The option word reaches the program's settings section as
// Parametry when the program writes its settings (tb4WriteIni).
//
// The descriptions are added to and deleted from TEXT at once, whatever the answer.

#include "uiext/settingsform.h"

#include "platform/forms/tabcontrol.h"

#include <QString>

constexpr int kOptionsForm = 3;

class OptionsFormFrm : public SettingsForm {
public:
    OptionsFormFrm();

    forms::TabControl* panel;
    forms::CheckBox* CheckOpt[2];
    forms::OptionButton* RadioOpt[2];
    forms::Label* RejLabel;
    forms::Label* RejName[6];
    forms::ComboBox* RejCombo[6];
    forms::ListBox* TxtList;
    forms::CommandButton* Key[2];
    forms::Label* Label4;
    forms::Label* Label3[5];
    forms::TextBox* Prog[5];
    forms::TextBox* Proc[5];
    forms::Label* Label2[5];
    forms::Image* Logo;

    // True once the user changed an amount or a rate.
    bool Prog_Changed() const { return changed_; }
    void SetLabels();
    void OpisWczytaj();
    void OpisDodaj();
    void OpisUsun();
    // Filling the boxes from code does not count as a change.
    void setSuppress(bool on) { suppress_ = on; }

private:
    void progLeft(int r);
    void procLeft(int r);
    bool changed_ = false;
    bool suppress_ = false;
};

void tb4OptionsCommand();
// The settings being written (file, section): the option word as Parametry.
void tb4WriteIni(const QString& file, const QString& section);
