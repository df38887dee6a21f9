#pragma once
// The suite manager's event hook and its commands: the first stage sh4Phase (start phases
// 1000 to 1014, the launcher's commands, timed actions, the user questions, the settings
// events) and the second stage for what the first leaves unhandled; the bar's menus with
// their gating by the current user's rights, the switch of data set, the new login and
// the about box.
//
//   sh4Command(control, 0, "RUN,KASA");   // 0: not a first-stage command
//   sh4CommandRest(control);              // "RUN", "MENU", "KONIEC"; the windows' commands

#include "ui/MV_EVENT.h"
#include "ui/T_ACCESS.h"

#include <QString>
#include <functional>

namespace forms {
class Control;
}

void sh4Hook(int16& code, int16& source, int16& handle, int16& result);
void sh4Phase(int16& code, int16& source, int16& handle, int16& result, bool& handled);

// The first-stage commands: 1 when the command word is one of them (it ran), else 0.
int16 sh4Command(forms::Control* control, int16 unused, const QString& text);
// The second stage: the bar's and the panel's "RUN", "MENU", "KONIEC"; other forms'
// commands go to sh4FormCommand.
void sh4CommandRest(forms::Control* control);
// The commands of the login (3), options (4) and administration (5) windows.
void sh4FormCommand(forms::Control* control);

// Prepares the bar's menus (phase 1010) and builds and gates them when show is set.
void sh4ShowMenus(bool show);
void sh4BuildMenus();
void sh4GateMenus();
void sh4SwitchDataSet(int n);
// The user logged in before a switch of data set; a switch undone (its login cancelled or
// failed) gives him back with his rights and the bar's menus gated for him.
struct sh4LoggedIn {
    a4UserRecord user;
    bool askPassword = true;
};
sh4LoggedIn sh4KeepLogin();
void sh4RestoreLogin(const sh4LoggedIn& kept);
// After a broadcast: waits until no program holds the suite's line; past the wait's limit a
// box names the programs still running and asks whether to wait on ("Tak" waits again).
// afterWait ends the box's description: what follows the wait and what "Nie" does. A
// program whose user cancelled its end stops the wait with a box naming it. Whether the
// programs have ended (false: "Nie", or a program kept running: sh4endKeptBy).
bool sh4WaitForProgramsAsking(const QString& afterWait);
void sh4NewLogin();
void sh4About();

// Opens a page of the HTML help folder (by default in the desktop's browser).
extern std::function<void(const QString& page)> sh4helpOpener;
// The supplier's text of the about box.
extern const char* const kSh4SupplierText;
