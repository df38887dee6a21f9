#pragma once
// The warehouses program's start and end and the declarations that shape its main window
// around MAGAZYNY: Main runs the start (the user from the suite manager, start right 94,
// the settings, the main window with its menus and icons, the engine, MAGAZYNY and the
// dictionary, the warehouses' control record, the table layout, the grid); appEnd is the
// one exit: it returns while a grid row stays pending.
//
//   int main(int argc, char** argv) { return mgMain(argc, argv); }
//
// Test seam: SUITE_MG_FAULT "engine-error" makes the engine report error -70 after the
// tables opened. SUITE_MG_TRACE names a file that gets a line per pass of the tables
// ("tables <result>"), "running" when the start is done and "end" when the end has
// written the preferences.

#include "ui/MV_EVENT.h"
#include "views/MV_G4.h"

#include <QString>
#include <cstdint>

class MVTblFrm;

// The program's description text: its own settings section.
extern const QString kMgSection;
// The warehouses' grid painted on DTable(1).
extern g4tHandle mgTable;

int mgMain(int argc, char** argv);
void mgInstall(AppEndProc end);
void Main();
// The start's steps; without the suite (a test's start in its own process) the DDE form is
// not loaded and the user and his rights are the test's.
void mgStart(bool fromSuite);
// The end's steps without ending the process: false when a row stays pending or when
// they had run already.
bool mgEndSteps();
MVTblFrm* mgWindow();

// 0 both tables open, -1 run it again (everything closed).
std::int16_t mg_OpenTables();
void mg_DefIcons();
void mg_DefMenus();
void mg_DefTable();
void mg_DefLists();

namespace mgseam {
void note(const QString& line);
void resetForTests();
} // namespace mgseam
