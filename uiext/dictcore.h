#pragma once
// The dictionary program's core: a program that edits the shared dictionary table
// SLOWNIK one group at a time in the shared main table window, the group chosen from the
// menu "&Grupy". What differs between the programs built on it comes from a variant: the
// group catalogue it declares at start-up (grpInit, grpAdd, grpAddCol, grpSetView), a
// phase hook called at fixed points of the start-up, and a per-event hook called after
// the core's own handling of every event.
//
//   dc7setVariant(QStringLiteral("Słownik Księgi PR"), phase, perEvent);
//   dc7Install(end);  dc7Start();            // (phase 3 declares the catalogue)
//
// Phases: 1 user and start right (true ends the program before any table), 2 settings,
// 3 the catalogue, 4 after the table-open loop, 6 the live-table option word to add (4:
// read-only), 7 the start finished.

#include "data/BQ_DBLIST.h"
#include "ui/MV_EVENT.h"
#include "views/MV_G4.h"

#include <QString>
#include <array>
#include <functional>

class MVTblFrm;

struct dc7Column {
    QString title; // empty: hidden
    int width = 0;
    int align = 0; // 0 left, 1 right, 2 centre
    int reserved = 0;
    QString format;
    int flags = 0;
    bool declared = false;
};

struct dc7Group {
    QString title; // empty: no menu item
    int group = 0; // 0 or less: the menu item disabled
    int reserved = 0; // the default-mark operation's mode
    int fixedExtra = 0;
    int options = 4;
    QString tag = QStringLiteral("SLOW_NR");
    QString filter;
    std::array<dc7Column, 12> cols{}; // fields 4..11
};

using dc7PhaseHook = std::function<int(int phase)>;

// The variant: its description text (window caption, own INI section), its hooks.
void dc7setVariant(const QString& description, dc7PhaseHook phase, MirvaEventProc perEvent);
const QString& dc7description();

// --- The catalogue -------------------------------------------------------------------------
void grpInit(int count);
// Definition n (1-based): title, group number, columns field 4 "D" and field 6 the title;
// the options get 4 added. The current definition for grpAddCol and grpSetView.
void grpAdd(int n, int group, const QString& title, int fixedExtra, int reserved, int optionBits);
void grpAddCol(int field, const QString& title, int width, int align, int reserved, const QString& format, int flags);
// The order tag (kept when empty) and the filter (always replaced).
void grpSetView(const QString& tag, const QString& filter);
// The dictionary group shown now; 0 when none.
int grpCurrent();
int dc7groupCount();
const dc7Group* dc7group(int n);
// The number of the definition shown now (0 before the first switch).
int dc7currentDef();

// --- The program ------------------------------------------------------------------------
extern g4tHandle dc7Table;
MVTblFrm* dc7Window();
// The event hook of the program (the core's handling, then the variant's).
void mirvaEventDict(int16& code, int16& source, int16& handle, int16& result);
void dc7Install(AppEndProc end);
// The start's steps (phase 1 included); false when the program ends on the way. A test's
// start in its own process (wholeProgram false) leaves out the single-copy check and the
// DDE form.
bool dc7Start(bool wholeProgram = true);
// Shows definition n (the menu command "GRUPA" + n); nothing when it is shown already.
void dc7ShowGroup(int n);
// The end's steps without ending the process: false while a row stays pending.
bool dc7EndSteps();
void dc7resetForTests();
// The whole program: the application named appName, the variant installed by install with
// the end procedure (the end steps, the suite manager's link let go, exit code 0), the start,
// the event loop.
int dc7main(int argc, char** argv, const char* appName, void (*install)(AppEndProc end));

// --- For the variant's hooks ----------------------------------------------------------------
// The text of a field's cell in the row being written (evntI(1)), and a new text for it.
QString dc7rowCell(int field);
void dc7setRowCell(int field, const QString& text);
// The engine's pending error after the tables opened: its box and the end (true), or
// false when there is none.
bool dc7engineErrorEnds();
