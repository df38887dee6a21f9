#pragma once
// The diagnostics program: one small window in which the administrator gives the date from
// which documents are checked, an options window of the tests (Ctrl+Alt+F11, or
// Ctrl+Shift+F11 where the desktop keeps Ctrl+Alt+F11 for itself), and one run of the
// chosen tests, which check and repair the shared tables directly (no undo journal), after
// which the program ends. It takes no user from the suite manager.
//
//   int main(int argc, char** argv) { return chkMain(argc, argv); }

#include <QString>
#include <cstdint>
#include <functional>

class CheckupForm;

// The tests chosen: 0 no choice made yet (taken as 255), -1 none chosen.
extern std::int32_t chkMask;
// Non-zero: the stock tests run (the window's check box).
extern int chkStockControl;

// The header check of the table files before they are opened; false when one of them is
// no table (after its box, the program ending).
bool chk4CheckFiles();
// One table file: fl4fixHeader's answer (1 corrected: its index file deleted).
int chk4CheckFile(const QString& name);
// Every table opened; true when the opening must be repeated.
bool chk4OpenTables();
// The options window: the mask from its check boxes on "OK".
void chk4Options();
// The chosen tests in their order: 0 when nothing ran, 1 after a run.
int chk4Run(const QString& from);
// The date the window shows at its load ("yyyymmdd" of the settings, else 19900101).
QString chk4LastDate();

// Told of every test as it starts (by its bit).
void chk4SetTestObserver(std::function<void(std::int32_t bit)> observer);

CheckupForm* chkWindow();
void chkStart();
// The end's steps without ending the process; false when they had run already.
bool chkEndSteps();
void chkInstall(std::function<void()> end);
int chkMain(int argc, char** argv);
void chkResetForTests();
