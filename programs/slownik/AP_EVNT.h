#pragma once
// The dictionary program of the trading programs: the dictionary program's core with the
// catalogue of the twelve groups the trading programs use (goods and contractor groups,
// units, payment kinds, cash points, receivables accounts, transport, currencies,
// settlement groups, branch names, VAT rates, document numbering schemes), each group's
// columns and rights, the checks of what is typed, and the consequences of two changes:
// a goods group's service flag goes to the stock records of its goods, a numbering
// scheme's shared-numbering mark to the schemes sharing its counter.
//
//   int main(int argc, char** argv) { return slMain(argc, argv); }
//
// Test seam: SUITE_SL_FAULT "engine-error" makes the engine report error -70 after the
// tables opened. SUITE_SL_TRACE names a file that gets a line when the tables are open
// ("open SLOWNIK <handle> ..."), "tables error" after the engine's error and "running"
// when the start is done.

#include "ui/MV_EVENT.h"

#include <QString>
#include <array>
#include <cstdint>

// The program's description text: its INI section and the start of its window caption.
extern const QString kSlSection;

// The catalogue as data: one row per definition, in menu order.
struct slColumn {
    int field = 0; // 0: no column
    const char* title = ""; // "" hidden
    int width = 0;
    int align = 0; // 0 left, 1 right, 2 centre
    int flags = 0; // -1: 0 for the administrator, 256 (not editable) for anyone else
};
struct slDefinition {
    int group;
    const char* title;
    int fixedExtra;
    int options;
    const char* tag;
    const char* filter;
    int right; // editing and adding entries, after right 64 (0: right 64 alone)
    std::array<slColumn, 4> columns; // beside the core's two default ones
};
const slDefinition* sl4definitions(int& count);

int sl4StartPhase(int phase);
void sl4DefineGroups();
// The cell checks of events 15 and 17 (the typed text in evntS(0)): 0 accept, 2 replace by
// evntS(1).
std::int16_t sl4ValidateCell(int field);
// The numbering mask as it is stored: "#N" in front, a date or number part at its end.
QString sl4NumberingMask(const QString& typed);
// A contractor group's penalty rate as it is stored ("0.15%").
QString sl4RateText(const QString& typed);
// The per-event hook (after the core's own handling).
void sl4Event(int16& code, int16& source, int16& handle, int16& result);

void slInstall(AppEndProc end);
// The start; false when the program ends on the way (wholeProgram: see dc7Start).
bool slStart(bool wholeProgram = true);
int slMain(int argc, char** argv);

namespace slseam {
// Tests: the user is set by the test (phase 1 checks only the start right).
void giveUser(bool given);
void resetForTests();
} // namespace slseam
