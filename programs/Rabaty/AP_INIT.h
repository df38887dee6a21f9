#pragma once
// The discount program's start and end: one copy per workstation, the window's first place
// (left, three fifths down, a third of the screen wide), the settings and preferences, the
// user from the suite manager and right 97, the matrix window with its icons, the engine,
// RABATY and the dictionary, the matrix loaded. appEnd closes the engine (an unfinished edit
// mode's file lock ends with it), writes the preferences and ends the process.
//
//   int main(int argc, char** argv) { return rbMain(argc, argv); }
//
// Test seam: SUITE_RB_FAULT "engine-error" makes the engine report error -70 after the
// opens; "append-<n>" makes the append of the n-th pair of the first save fail.
// SUITE_RB_TRACE names a file that gets "open <NAME> <handle>" per open, "running" when the
// start is done and "end" when the end has run.

#include "ui/MV_EVENT.h"

#include <QString>
#include <cstdint>

class RbTblFrm;

extern const QString kRbSection;

int rbMain(int argc, char** argv);
void rbInstall(AppEndProc end);
void Main();
// The end's steps without ending the process; false when they had run already.
bool rbEndSteps();
// The window with its icons (start steps 5 and 6) and the matrix shown in it once the
// tables are open (steps 9 and 10).
RbTblFrm* rbWindowCreate();
void rbShowMatrix();
// 0 both tables open, -1 run it again.
std::int16_t rb4OpenTables();

namespace rbinit {
void note(const QString& line);
void resetForTests();
} // namespace rbinit
