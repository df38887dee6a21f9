#pragma once
// The settlements program's start and end: Main brings it from nothing to its main
// window showing the list of settlements (one copy per workstation, the user from the
// suite manager, start right 92, the settings, the window with its menus and icons, the
// engine, the fifteen tables in passes, the journal check, the shared data, the table
// layout, the two live tables); roz__OpenTables is one pass of the opens; appEnd is the
// one exit (it returns while a grid keeps its row); roz__Layout lays the main window out
// on every resize.
//
//   int main(int argc, char** argv) { return rozMain(argc, argv); }
//
// Test seams: SUITE_ROZ_FAULT holds comma items: "engine-error" makes the engine report
// error -70 after a complete pass; "fail=<TABLE>" makes the open of that table fail in
// every pass, without a box. SUITE_ROZ_TRACE names a file that gets a line per table
// opened ("open <NAME> <mode> <handle>"), per pass ("tables <result>"), "running" when the
// start is done (with the start's milliseconds as "started <ms>") and "end" when the end
// has written the preferences.

#include "data/BQ_DBLIST.h"
#include "ui/MV_EVENT.h"
#include "views/MV_G4.h"

#include <QString>
#include <QStringList>
#include <cstdint>

class RozTblFrm;

// The program's description text: its window caption and its own settings section.
extern const QString kRozSection;

// The handles of the settlement tables (the others are the data layer's).
extern dbHndl hRozlicz, hTowRoz, hRozTmp;
// The settlements list on DTable(1) and the lines grid on DTable(2).
extern g4tHandle rozListTable, rozLinesTable;

// The settlement view: 0 the list, 1 a saved settlement in view, 2 a new settlement,
// 3 a correction; changed once a line of the working list was edited.
struct RozViewState {
    int mode = 0;
    bool changed = false;
    // The table and column set the lines grid shows (ROZLICZ in the list mode).
    dbHndl lines = 0;
    int columnSet = 1;
    // The settlement shown: its id (0 for a new one), the id it corrects, its status
    // character and the first digit of its flags (bit 0 hides the row of what is left).
    std::int32_t settlementId = 0;
    std::int32_t correctedId = 0;
    QChar status = QChar(31);
    int flagsDigit = 0;
    // The working list: its settlement group and the lines the preparation wrote.
    std::int32_t group = 0;
    std::int32_t lineCount = 0;
};
extern RozViewState RozView;
// Set while a printout is sent or the options window is filled: commands are ignored and
// a close request is refused.
extern bool roz_busy;
// Set only while "=ZATWIERDZ" writes the settlement form.
extern bool roz_approving;
// The record number of the contractor last chosen from a supplier list (0 after typing).
extern std::int32_t roz_chosenSupplier;

// The whole program: the application object, the start, the event loop.
int rozMain(int argc, char** argv);
// What the program installs before its start: the event hook with the end procedure (a
// test passes one that does not end the process) and the framework's modules.
void rozInstall(AppEndProc end);
// The start's steps on an existing application object.
void Main();
// The steps after the user and the start right (a test that sets the user itself runs
// these); false when the program ends on the way.
bool rozStartAfterUser();
// The end's steps without ending the process: false when a grid keeps its row (the
// program goes on) or when they had run already.
bool rozEndSteps();
// The main window (nullptr before the start made it); rozWindowCreate makes and loads it
// as the start does.
RozTblFrm* rozWindow();
void rozWindowCreate();

// 0 every table open (or the program is ending), -1 everything closed, run it again.
std::int16_t roz__OpenTables(const QString& folder);
// The passes of roz__OpenTables as the start runs them: true when the tables are open,
// false when the program ends (a pass failing too often ends it with a box).
bool roz__OpenAll();
// The access argument of the lots and settlement tables: 0 with right 93, else 4.
int roz__SettlementAccess();
// The start's journal check: an unfinished settlement save of the workstation rolled back
// (the settlement tables writable meanwhile, whatever the user's rights), another program's
// unfinished save ends the start.
void roz__CheckJournal();
// The layout of the main window on a resize.
void roz__Layout(RozTblFrm& w);
// The list mode at the end of the start.
void roz__InitMode();

// The declarations of the start.
void roz__DeclareIcons();
void roz__DeclareMenus();
void roz__DeclareOrders();
void roz__DeclareFilters();
void roz__DeclareFields();
void roz__DeclareTmpFields();
// The working list's orders and built-in filters, declared again whenever it is made anew
// (its file reopened loses what was declared for it).
void roz__DeclareTmpOrders();
void roz__DeclareTmpFilters();
void roz__DeclareGrids();
void roz__DeclareLists();
// Whether the contractor text-search program stands in the program folder (any case).
bool roz__PartyFindInstalled();
QString roz__PartyFindPath();

// The program's event hook.
void mirvaEventRoz(int16& code, int16& source, int16& handle, int16& result);
void roz__Command();
std::int16_t roz__DdeCommand();
std::int16_t roz__Seek();
void roz__Timer();
// Bit 1 when the settlement at the ROZLICZ record has a line of kind F, bit 2 of kind P,
// looked for until the wanted mask (0: 3) is complete.
int roz__Kinds(std::int32_t recNo, int wanted);
// The current settlement: the current row of the list in mode 0, the form's record in
// mode 1, none (0) in modes 2 and 3.
std::int32_t roz__CurrentRec();

namespace rozseam {
const QStringList& trace();
void note(const QString& line);
bool fault(const QString& name);
// The table named by a "fail=<TABLE>" fault.
bool failing(const char* table);
void resetForTests();
} // namespace rozseam
