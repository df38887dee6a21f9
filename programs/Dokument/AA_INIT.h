#pragma once
// The documents program's start and end, and the declarations it makes at start: Main
// runs the start in its steps (one copy per workstation, the user from the suite manager,
// the settings, the main window, the engine, the tables, the shared data, the fast icons,
// buttons, fields, columns and lookup lists, the grids); appEnd is the one exit (it runs
// once: the critical sections ended, the engine closed, the settings written).
//
//   int main(int argc, char** argv) { return dokMain(argc, argv); }
//
// Test seam: SUITE_DOK_FAULT (items separated by ",") makes a start step fail as it would
// on a broken machine: "engine" (the engine does not start), "engine-error" (the engine
// reports error -70 after the tables opened), "raise=<step>" (a run-time error in that
// step). SUITE_DOK_TRACE names a file that gets one line per table opened ("open <NAME>
// <mode> <handle>"), per pass of the tables ("tables <result>"), "running" when the start
// is done, one per command and menu command the hook got ("command =NOWY", "menu ...")
// and "end" when the end has written the settings.

#include "data/BQ_DBLIST.h"
#include "ui/MV_EVENT.h"
#include "views/MV_G4.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

// The two trading-profile switches, set at start from TypAplikacji.
extern bool dokRetail; // bit 8
extern bool dokBookselling; // bit 1
// The print-busy flag: on during the start, while a document prints.
extern bool dokBusy;
// The report mark of the print panel and the table whose current record it prints.
extern int dokReportMark;
extern dbHndl dokPrintTable;
// The live tables of the two grids.
extern g4tHandle dokLinesTable, dokSecondTable;

// The lookup lists that the event handlers open and prepare.
struct DokLists {
    std::int16_t goodsByName = 0, goodsByNumber = 0, goodsByNameWide = 0, goodsByNumberWide = 0;
    std::int16_t contractorByName = 0, contractorByShortName = 0;
    std::int16_t contractorGroup = 0, paymentForm = 0, transport = 0, producer = 0, nip = 0, address = 0;
};
extern DokLists dokLists;

// The whole program: the application object, the start, the event loop.
int dokMain(int argc, char** argv);
// What the program installs before its start: the event hook with the end procedure
// (a test passes one that returns), the framework's modules of the program's set, the
// command dispatcher and the window's answers to the document engine. Window tests start
// through it as the program does.
void dokInstall(AppEndProc end);
// The start's 45 steps on an existing application object (hook and end registered).
void Main();
// The end's steps without ending the process: false when they had run already.
bool dokEndSteps();
// 0 all tables open, -1 try again (everything closed).
std::int16_t app_OpenTables(const QString& folder);

// The declarations of the start.
void app_DefIcons();
void app_DefButtons();
void app_DefRanges();
void app_DefFilters();
void app_DefFields();
void app_DefColumns();
void app_DefLists();
// The command buttons from the top of the button column, by number.
const std::array<int, 20>& app_ButtonOrder();
// The Tags of FastButton(0) to (19).
extern const char* const kDokButtonTags[20];

namespace dokseam {
// The trace lines so far (also written to SUITE_DOK_TRACE when set).
const QStringList& trace();
void note(const QString& line);
// Whether the fault item is named ("engine", "engine-error"); its value for
// "raise=<n>" items (-1 when none).
bool fault(const QString& name);
int faultValue(const QString& name);
void setFaults(const QString& items); // tests: in place of the variable
void resetForTests();
} // namespace dokseam
