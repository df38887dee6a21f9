#pragma once
// The print settings of the documents program: "Parametry drukowania dokumentów" (SetDruk,
// form 16) with the print switches, the table of the kinds' report files and printers and
// the fiscal device's settings on three tabs, and "Ustawienia wydruku dokumentu"
// (SetDrukFile, form 17), one kind's report file with its printers for the main print and
// (for the kinds printed as a main print and a copy) for the copy. A print slot is
// "report, main printer, copy printer"; an empty printer is the system's default.
//
//   app_SetupPrint();    // the menu command "SETUPPRINT": the window, and on OK the
//                        // switches, the fiscal settings and the slots kept

#include "programs/Dokument/settings.h"
#include "uiext/settingsform.h"

#include "platform/forms/grid.h"
#include "platform/forms/tabcontrol.h"

#include <QString>
#include <array>
#include <functional>
#include <vector>

constexpr int kSetDrukForm = 16;
constexpr int kSetDrukFileForm = 17;

// One installed printer: its device name and its port (or location) as the system tells.
struct InstalledPrinter {
    QString device;
    QString port;
};
// The installed printers, from the system's print service; tests put their own in.
void prn__SetProvider(std::function<std::vector<InstalledPrinter>()> provider);
std::vector<InstalledPrinter> prn__Installed();

// The print settings window's copy of the 34 slots (1..34).
extern std::array<QString, kPrintSlots + 1> printTab;
void PrintTab_Load();
void PrintTab_Save();

class SetDrukFile : public SettingsForm {
public:
    SetDrukFile();
    forms::Label* FileLabel;
    forms::TextBox* RapFile;
    forms::Label* PrintLabel[2];
    forms::ComboBox* PrintCombo[2];
};

class SetDruk : public SettingsForm {
public:
    SetDruk();
    forms::TabControl* Panel;
    forms::CheckBox* DrukOpt[11];
    forms::Grid* PrintTab;
    forms::CommandButton* Key[2];
    forms::CheckBox* FisActive;
    forms::Label* ListaLabel[2];
    forms::ComboBox* Lista[3];
    forms::CheckBox* FisOpt[2];
    forms::Label* FisFlag;
    forms::CommandButton* FisSpecial;

    // Held back while the program fills the controls.
    bool loading = false;

    void PrintTab_Fill();
    // The "Zmień..." of the current row: 0 changed, 1 cancelled, 2 refused.
    int PrintTab_Edit(const QString& slotCell, const QString& kindName);
    void changeCurrent();
    void restoreDefaults();
    void applyRules();
    void FisFlag_Show(bool answers);
    void testDevice();

private:
    void addRow(const QString& kind, bool copy, bool second);
};

// The window being shown (tests look at it); nullptr when none.
SetDruk* setDrukShown();
void app_SetupPrint();
