#pragma once
// The receivables program's start and end, and the declarations that shape its main
// window around the receivables of DOKUMENT: Main runs the start (one copy per
// workstation, the user from the suite manager, start right 100, the settings, the main
// window, the engine without critical sections, the four tables in passes, the undo
// journal's check, the shared data, the menus and icons, the orders, the filter, the
// fields, the column sets and lookup lists, the receivables grid); appEnd is the one exit:
// it returns while a row of any live table stays pending (writing nothing) and may run
// again; the first run that gets past the rows ends the sections, closes everything and
// writes the preferences.
//
//   int main(int argc, char** argv) { return duesMain(argc, argv); }
//
// Rights: 100 starts the program; without 101 the tables are opened read-only and the
// grid is painted read-only (mode 5); without 102 no new rows, F4/F5 or their menu
// entries; without 6 no print or preview.
//
// Test seam: SUITE_DUES_FAULT "engine-error" makes the engine report error -70 after the
// tables opened. SUITE_DUES_TRACE names a file that gets a line per table opened ("open
// <NAME> <mode> <handle>"), per pass ("tables <result>"), "running" when the start is done
// ("started <ms>" before it), "command <text>", "dde <text>" and "sent <program> <text>" as
// the hook works, and "end" when the end has written the preferences.

#include "data/BQ_DBLIST.h"
#include "ui/MV_EVENT.h"
#include "views/MV_G4.h"

#include <QString>
#include <QStringList>
#include <cstdint>

class MVTblFrm;

// The program's description text: its window caption and its own settings section.
extern const QString kDuesSection;

// The receivables grid painted on DTable(1).
extern g4tHandle duesTable;

// The whole program: the application object, the start, the event loop.
int duesMain(int argc, char** argv);
// What the program installs before its start: the event hook with the end procedure (a
// test passes one that does not end the process) and the framework's modules.
void duesInstall(AppEndProc end);
// The start's steps on an existing application object.
void Main();
// The end's steps without ending the process: false when a row stays pending (the
// program goes on) or when they had run already.
bool duesEndSteps();
// The main window (nullptr before the start made it); duesWindowCreate makes and loads it
// as the start does.
MVTblFrm* duesWindow();
void duesWindowCreate();

// One pass of the opens: 0 every table open, -1 run it again (everything closed).
std::int16_t dues_OpenTables();

// The declarations of the start, in the order the start makes them.
void dues_DefMenus();
void dues_DefIcons();
void dues_DefRanges();
void dues_DefFilters();
void dues_DefFields();
void dues_DefTblDefs();
void dues_DefLists();
// The picture strip of the row marks (strip 10 of the picture form: this program's own).
void dues_LoadStrips();
// The kinds and flags of the fields a row edit may change, as a hand-entered row takes
// them and every write puts them back.
void dues_EditableSet();

namespace duesseam {
const QStringList& trace();
void note(const QString& line);
void resetForTests();
} // namespace duesseam
