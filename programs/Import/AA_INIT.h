#pragma once
// The import program's start and end: one copy, the settings and the user, the engine and
// its tables opened in passes, the goods lists and counters, the main window with the
// import folder's file list; at the end the tables closed and the window place and the
// settings written back. The program itself is main.cpp over this.
//
//   imInstall(end);   // the hook and the framework's modules
//   Main();

#include "ui/MV_EVENT.h"

#include <QString>
#include <cstdint>

void Main();
// One pass over the tables the import works on: 0 when all are open, -1 when one could
// not be opened (all are closed then and the pass runs again).
std::int16_t im_OpenTables();
// The document engine's settings from the settings file and the company record (FIRMY
// open), as the documents program has them; FIRMY is closed again.
void im_EngineSettings();
// The program's event hook: the settings events, the manual window's events.
void imHook(int16& code, int16& source, int16& handle, int16& result);
// The end's steps; false when they have run.
bool imEndSteps();
void imInstall(AppEndProc end);
int imMain(int argc, char** argv);

namespace imseam {
// A line of the start's trace (the file SUITE_IMP_TRACE names).
void note(const QString& line);
} // namespace imseam
