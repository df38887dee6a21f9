#pragma once
// The payments program's start and end, and the declarations that shape its main window
// around the cash table KASA: Main runs the start (one copy per workstation, the user from
// the suite manager, start right 84, the settings, the main window, the engine with the
// critical sections, the five tables, the undo journal's check, the shared data, the menus
// and icons, the orders, filters, fields, column sets and lookup lists, the cash grid);
// appEnd is the one exit: it returns while a grid row stays pending and may run again; the
// first run that gets past the rows ends the sections, closes everything and writes the
// preferences.
//
//   int main(int argc, char** argv) { return kasMain(argc, argv); }
//
// Test seam: SUITE_KAS_FAULT "engine-error" makes the engine report error -70 after the
// tables opened. SUITE_KAS_TRACE names a file that gets a line per table opened ("open
// <NAME> <handle>"), per pass of the tables ("tables <result>"), "running" when the start
// is done, "row <record>" when the main table's current row changes, "command <text>",
// "dde <text>" and "sent <program> <text>" as the hook works, "chosen contractor <record>"
// or "chosen due <record>" for a row taken from a lookup list, "editor new <kind>" and
// "editor <record> read-only|editable" as the cash document editor opens, "state <station>"
// as the cash state opens, "correction <record>" for a correction appended, "balances
// <contractor>" and "params" as those windows open, and "end" when the end has written the
// preferences.

#include "data/BQ_DBLIST.h"
#include "ui/MV_EVENT.h"
#include "views/MV_G4.h"

#include <QString>
#include <QStringList>
#include <cstdint>

class MVTblFrm;

// The program's description text: its window caption and its own settings section.
extern const QString kKasSection;

// The program's own keys, read with the settings and written back at the end.
struct KasSettings {
    int AutoWpis = 0;
    int PytanieNowy = 0;
    int NameWidth = 1500;
    int NoteWidth = 2000;
    int DomyslneKonto = 2;
    bool NumeracjaGlobalna = false;
};
extern KasSettings kasSettings;

// The cash grid painted on DTable(1) (the main table).
extern g4tHandle kasMainTable;

// The whole program: the application object, the start, the event loop.
int kasMain(int argc, char** argv);
// What the program installs before its start: the event hook with the end procedure (a
// test passes one that does not end the process) and the framework's modules.
void kasInstall(AppEndProc end);
// The start's steps on an existing application object.
void Main();
// The end's steps without ending the process: false when a row stays pending (the
// program goes on) or when they had run already.
bool kasEndSteps();
// The main window (nullptr before the start made it); kasWindowCreate makes and loads it
// as the start does.
MVTblFrm* kasWindow();
void kasWindowCreate();

// One pass of the opens: 0 every table open, -1 run it again (everything closed).
std::int16_t kas_OpenTables();

// The declarations of the start, in the order the start makes them.
void kas_DefLists();
void kas_DefMenus();
void kas_DefIcons();
void kas_DefRanges();
void kas_DefFilters();
void kas_DefFields();
void kas_DefTblDefs();

// The own keys of the settings file `file` (section kKasSection): read with their rules,
// written back with the main table's column widths.
void kas_ReadSettings(const QString& file);
void kas_WriteSettings(const QString& file);

namespace kasseam {
const QStringList& trace();
void note(const QString& line);
void resetForTests();
} // namespace kasseam
