#pragma once
// The ledger program's start and end: Main brings it from nothing to its main window on
// the month open for editing (one copy per workstation, the user from the suite manager,
// start right 120, the settings, the window with its menus and icons, the engine, the
// tables repeated from KPiR until all are open, the journal check, the first-run content,
// the dictionaries, the declarations, the live table, the company and its month); appEnd
// is the one exit (it returns while a grid keeps its row); tb__Layout lays the main
// window out on every resize.
//
//   int main(int argc, char** argv) { return tbMain(argc, argv); }
//
// Test seams: SUITE_TB_FAULT holds comma items: "engine-error" makes the engine report
// error -70 after a complete pass; "fail-once=<TABLE>" makes the first open of that table
// fail (the sequence starts again from KPiR); "autopost" runs the automatic posting's
// command once the start is done. SUITE_TB_TRACE names a file that gets a line
// per table opened ("open <NAME> <handle>"), per pass ("tables <result>"), "started <ms>"
// and "running" when the start is done, and "end" when the end has written the preferences.

#include "data/BQ_DBLIST.h"
#include "ui/MV_EVENT.h"
#include "views/MV_G4.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

class TbTblFrm;

// The program's own settings section and window title.
extern const QString kTbSection;

// The program-wide state (the company is trade's tb4Company).
extern std::int16_t tb4Register; // entry of dictionary group 17
extern QString tb4Month; // "yyyymm01"
extern std::int16_t tb4View; // 0 book, 1 sales register, 2 purchase register, 10 summary, 3-5 nothing
extern bool tb4MonthEditable;
extern std::int32_t tb4Options; // the INI key Parametry
// The book on DTable(1).
extern g4tHandle tb4MainTable;

int tbMain(int argc, char** argv);
// The event hook with the end procedure (a test passes one that does not end the process)
// and the framework's modules.
void tbInstall(AppEndProc end);
void Main();
// Step 3: the window's default place and the program's preferences (the suite INI and
// its events), before the DDE form and the user's hand-off.
void tbStartPreferences();
// The steps after the user and the start right; false when the program ends on the way.
bool tbStartAfterUser();
// The end's steps without ending the process: false when a grid keeps its row (the
// program goes on) or when they had run already.
bool tbEndSteps();
TbTblFrm* tbWindow();
void tbWindowCreate();

// One pass of the opens: 0 every table open (or the program is ending), -1 everything
// closed, run it again.
std::int16_t tb__OpenTables();
void tb__Layout(TbTblFrm& w);
// The first month: the open month of today's year, else today's month ("yyyymm01").
QString tb__FirstMonth(std::int32_t company);

// The declarations of the start.
void tb4DefineMenus();
void tb4DefineIcons();
void tb4DefineLists();
void tb4DefineRanges();
void tb4DefineFilters();
void tb4DefineFieldKinds();
void tb4DefineColumnSets();

// The event hook and the commands of buttons, icons and menus.
void mirvaEventTb(int16& code, int16& source, int16& handle, int16& result);
void tb4Command(const QString& text);
void tb4CloseMonth();

namespace tbseam {
const QStringList& trace();
void note(const QString& line);
bool fault(const QString& name);
// The month's close runs f between its look at the month's state and the store of the
// month's figures (a test stands another workstation there); none by default.
void onCloseLooked(std::function<void()> f);
void closeLooked();
void resetForTests();
} // namespace tbseam
