#pragma once
// The goods program's start and end, and the declarations that shape its main window
// around the goods table: Main runs the start (one copy per workstation, the user from
// the suite manager, start right 50, the settings, the main window with its icons and
// menus, the engine, the twelve tables, the shared data, the table layout, the goods
// grid); appEnd is the one exit: it returns while a grid row stays pending and may run
// again; the first run that gets past the rows closes everything and writes the
// preferences.
//
//   int main(int argc, char** argv) { return twMain(argc, argv); }
//
// Test seam: SUITE_TW_FAULT "engine-error" makes the engine report error -70 after the
// tables opened. SUITE_TW_TRACE names a file that gets a line per table opened ("open
// <NAME> <mode> <handle>"), per pass of the tables ("tables <result>"), "running" when
// the start is done and "end" when the end has written the preferences.

#include "data/BQ_DBLIST.h"
#include "ui/MV_EVENT.h"
#include "views/MV_G4.h"

#include <QString>
#include <QStringList>
#include <cstdint>

class MVTblFrm;

// The program's description text: its window caption and its own settings section.
extern const QString kTwSection;

// The one-price profile (bit 8 of TypAplikacji), set by the start from the settings.
extern bool twOnePrice;
// The goods grid painted on DTable(1).
extern g4tHandle twGoodsTable;
// The program's own keys (read with the settings): the column set to open and the width
// of the name column (0: 3000).
extern QString twColumnSet;
extern int twNameWidth;
// The rights mode last applied by tw_SetFieldRights (0 the user's rights, -1 none).
extern std::int16_t twRightsMode;
// The handles of ROZLICZ and TOW_ROZ (the others are the data layer's).
extern dbHndl hRozlicz, hTowRoz;

// The whole program: the application object, the start, the event loop.
int twMain(int argc, char** argv);
// What the program installs before its start: the event hook with the end procedure (a
// test passes one that does not end the process) and the framework's modules.
void twInstall(AppEndProc end);
// The start's steps on an existing application object.
void Main();
// The end's steps without ending the process: false when a row stays pending (the
// program goes on) or when they had run already.
bool twEndSteps();
// The main window (nullptr before the start made it); twWindowCreate makes and loads it
// as the start does.
MVTblFrm* twWindow();
void twWindowCreate();

// 0 every table open, -1 run it again (everything closed).
std::int16_t tw_OpenTables(const QString& folder);
// The protections of the goods fields: 0 the user's rights, -1 none, below -1 the same
// as 0 but always applied; the mode in force again does nothing.
void tw_SetFieldRights(std::int16_t& mode);

// The declarations of the start.
void tw_DefIcons();
void tw_DefMenus();
void tw_DefRanges();
void tw_DefFilters();
void tw_DefFields();
void tw_DefTblDefs();
// The column set the goods grid opens with: ZestawKolumn when that set is declared with
// columns, else set 1.
std::int16_t tw_StartColumnSet();
void tw_DefLists();
void tw_DefColumnMenu();
void tw_DefFilterBuilder();
// Whether expiry dates are in use (DataWażności of [Solvanta] is "TAK" in any case).
bool tw_ExpiryDates();
// Whether the tax-ledger program stands in the program folder.
bool tw_TaxLedgerInstalled();

namespace twseam {
const QStringList& trace();
void note(const QString& line);
void resetForTests();
} // namespace twseam
