#pragma once
// The ledger's dictionary program: the dictionary program's core with the ledger's
// catalogue of two groups, the VAT registers (group 17: name, "+" a purchase register or
// "-" a sales one, "x" a fixed-asset register, the default) and the ways of booking
// purchases (group 16: names only, no new rows), its start phases, the two rules of the
// register group and the rights of every edit.
//
//   int main(int argc, char** argv) { return twMain(argc, argv); }

#include "ui/MV_EVENT.h"

#include <QString>
#include <cstdint>

// The program's description text: its INI section and the start of its window caption.
extern const QString kTwSection;

int tw4StartPhase(int phase);
void tw4DefineGroups();
// Events 15 and 17 of an edited cell (the typed text in evntS(0)): 0 accept, 2 replace by
// evntS(1).
std::int16_t tw4ValidateCell(int field);
// Event 35 of group 17: an empty flag becomes "-".
void tw4WriteFields();
// The per-event hook: the rights of every edit, the first edit's warning, the cell checks.
void tw4Event(int16& code, int16& source, int16& handle, int16& result);

void twInstall(AppEndProc end);
// The start; false when the program ends on the way (wholeProgram: see dc7Start).
bool twStart(bool wholeProgram = true);
int twMain(int argc, char** argv);

namespace twseam {
// Tests: the user is set by the test (phase 1 checks only the start right).
void giveUser(bool given);
void resetForTests();
} // namespace twseam
