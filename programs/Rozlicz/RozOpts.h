#pragma once
// The settlements program's own settings (its section of the suite settings file, edited in
// OptionsForm), the note of the settlement on the form (OPIS, edited in the shared memo
// window) and the printing of a settlement through the report manager: the F report
// (base name + "f." or "ft." + "vqr") and, after the report manager is idle again, the P
// report ("p." or "pt.").

#include "uiext/settingsform.h"

#include "data/BQ_DBLIST.h"

#include <QString>
#include <cstdint>

struct RozSettings {
    int ParamWydruku = 1; // bit 0 text printouts, bit 1 the approver's line
    int ParamRozliczen = 0; // bit 0 only lines with a quantity
    QString KatalogEksportu;
    QString PlikWydruku = QStringLiteral("h_roz1");
};
extern RozSettings rozSettings;

// "Opcje i ustawienia" (form 8).
class OptionsForm : public SettingsForm {
public:
    OptionsForm();
    forms::CheckBox* CheckOpt[3];
    forms::Label* RozLabel;
    forms::TextBox* RozFile;
};
OptionsForm* rozOptionsForm();

void roz__ReadIni(const QString& file);
void roz__WriteIni(const QString& file);
void roz__Options();

// The note cache of the settlement on the form.
void rozMemoClear(dbHndl h);
void rozMemoLoad(dbHndl h);
void rozMemoSet(const QString& text, dbHndl h);
void rozMemoWrite(dbHndl h);
QString rozMemoText();
bool rozMemoPending();
void rozMemoEdit(dbHndl h, int field);
std::int16_t roz__TextChanged(dbHndl h, int source);

// The longest wait for an idle report manager between the two reports.
constexpr int kRozReportWaitMs = 60000;
void roz__Print(std::int32_t recNo);
QString roz__SignatureText();
// The report file of a suffix ("f.", "ft.", "p.", "pt.") in the reports folder.
QString roz__ReportPath(const QString& suffix);
