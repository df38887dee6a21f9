#pragma once
// The contractors program's start and end, and the declarations that shape its main
// window around OSOBY: Main runs the start (one copy per workstation, the user from the
// suite manager, start right 45, the settings, the main window, the menus and icons, the
// nine tables in passes with the engine's error checked after them, the undo journal's
// check, the dictionary, the orders, filters, fields, column sets and lookup lists, the
// contractors' grid); appEnd is the one exit: it returns while a row of any live table
// stays pending and may run again; the first run that gets past the rows closes
// everything and writes the preferences.
//
//   int main(int argc, char** argv) { return osMain(argc, argv); }
//
// Rights: 45 starts the program; 14 adds contractors (set 1 takes new rows, F4 and its
// menu entry), 46 deletes them (F5), 47 edits entered contractors, 48 their key data
// (number, names, tax number, identifier, address, account), 49 the selection mark; a
// user holding none of 14, 47, 48 and 49 gets a grid that cannot be edited; 6 the print
// and preview entries; 44 blocking (Ctrl+B); 68 adding a contractor group.
//
// Test seam: SUITE_OSOBY_FAULT "engine-error" makes the engine report error -70 after the
// tables opened; "move-write" makes the new version's walk fail at the second record it
// moves. SUITE_OSOBY_TRACE names a file that gets a line per table opened ("open <NAME>
// <handle>"), per pass ("tables <result>"), "started <ms>" and "running" when the start is
// done, "row <record>" as the grid's current row changes, "command <text>", "dde <text>"
// and "sent <program> <text>" as the hook works,
// "version <old id> <new id>" when a new version was committed and "end" when the end has
// written the preferences.

#include "data/BQ_DBLIST.h"
#include "ui/MV_EVENT.h"
#include "views/MV_G4.h"
#include "programs/Osoby/OS_VERSION.h"

#include <QString>
#include <QStringList>
#include <cstdint>

class MVTblFrm;

// The program's description text: its window caption and its own settings section.
extern const QString kOsSection;

// The contractors' grid painted on DTable(1); the handles of BANKI and ROZLICZ are this
// program's (OS_VERSION.h).
extern g4tHandle osTable;

int osMain(int argc, char** argv);
// The event hook with the end procedure (a test passes one that does not end the
// process) and the framework's modules.
void osInstall(AppEndProc end);
// The start's steps on an existing application object.
void Main();
// The end's steps without ending the process: false when a row stays pending or when
// they had run already.
bool osEndSteps();
MVTblFrm* osWindow();
void osWindowCreate();

// One pass of the opens: 0 every table open, -1 run it again (everything closed).
std::int16_t os_OpenTables();

// The declarations of the start, in the order the start makes them.
void os_DefMenus();
void os_DefIcons();
void os_DefRanges();
void os_DefFilters();
void os_DefFields();
void os_DefTblDefs();
void os_DefLists();
// The picture strip of the row states (strip 10 of the picture form).
void os_LoadStrips();
// The key and focus registries, the picture strips and the main window, as the start
// makes them.
void os_WindowAsTheStartMakesIt();
// The table's declarations of the start (orders, filters, fields, column sets, lists).
void os_DefTable();
// Deleted contractors hidden, column set `set` painted on the main window's grid: its
// handle (also in osTable).
g4tHandle os_PaintGrid(std::int16_t set);
// The grid's live-table word: 1, or 5 (no editing) without any of the rights 14, 47-49.
int os_GridMode();

namespace osseam {
const QStringList& trace();
void note(const QString& line);
bool fault(const char* name);
void resetForTests();
} // namespace osseam
