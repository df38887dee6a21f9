#pragma once
// The lock monitor: shows the critical sections of the shared table LOCK that the suite's
// programs take (sections 1, 2 and 11), refreshes the view on request or every few
// seconds, and frees a section by hand when the program that held it has died. It asks
// for no user, uses no DDE and opens only LOCK; it never repairs a table's structure.
//
// Its settings reader keeps an older layout of Solvshell.ini besides the suite's own: the
// folders of [MIRVA] and then [MIRVA dla Hurtowni] override those of the suite section
// where they are given (a redirect key "MIRVA dla Hurtowni" of [MIRVA] names another
// file for both); the window place lives in [Monitor sekcji krytycznych].
//
//   int main(int argc, char** argv) { return lwMain(argc, argv); }

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/grid.h"

#include <QString>
#include <array>
#include <cstdint>

extern const QString kLwSection;

class MonForm : public forms::Form {
public:
    MonForm();

    forms::CommandButton* Key[4] = {};
    forms::Grid* DTable;
    forms::Timer* Timer1;
    forms::Label* MonStatus;

private:
    void arrange();
};

// The window (nullptr before the start made it).
MonForm* monForm();

// The refresh interval in seconds (0: none), and the time of the last refresh.
extern int lwInterval;

// The settings reader and writer of the program.
void lw4ReadIni();
void lw4WriteIni();
// Opens LOCK through the lock service; true when it must be tried again.
bool lw4OpenLock();
void lw4SetupGrid();
void lw4Refresh();
// Frees section n after the question: only the take the view showed.
void lw4Remove(int section);
QString lw4OpName(int section);
// "hh:mm:ss (dd.mm.yy)" of a "yyyymmddhhmmss" stamp; empty for a blank one.
QString lw4StampText(const QString& stamp);
// The interval box of "&CZ": the answer becomes the interval (0..65 s).
void lw4AskInterval();
QString lw4StatusText();

// The start (window, engine, lock table, grid) and the end's steps without ending the
// process (false when they had run already).
void lwStart();
bool lwEndSteps();
// The hook and end procedure the program registers, and the framework's modules.
void lwInstall(std::function<void()> end);
int lwMain(int argc, char** argv);
// Test support: forgets the window and the state.
void lwResetForTests();
