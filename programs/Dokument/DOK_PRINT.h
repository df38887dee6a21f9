#pragma once
// Printing of the open document through the report manager, the program's timed actions
// and the selection text of the document list's print panel. A document print chooses the
// report of the kind's print slot with its variant letters, marks the first printout
// (ORYGINAŁ), a copy (KOPIA) or a repeated print (DUPLIKAT), names the receiving person and
// the issuer, sends a fiscal receipt to the fiscal printer, and asks for the bank form of
// a document paid by transfer. While it runs the print-busy flag keeps commands off.
//
//   app_PrintDokument(0, 0);   // the command "DRUKUJ"

#include <QString>
#include <cstdint>

// The command to the report manager (record 0: the open document): -1 sent, 0 not.
std::int16_t app_PrintDok(const QString& report, std::int16_t direct, const QString& extra, std::int32_t record);
void app_PrintDokument(std::int16_t direct, std::int16_t repeated);
// Waits until the report manager takes the next command: false when it stayed busy past
// the bound (the skip message shown) or cannot be reached.
bool app_WaitForReportManager();
QString app_PrintSigner();
void app_TimerAction(const QString& action);
// The print panel's selection text of the document list (into evntS(3)).
QString app_PrintSelection();

// How long a busy report manager is waited for before the copy or the bank form is
// skipped, in milliseconds of the suite clock.
constexpr int kReportManagerWaitMs = 60000;
