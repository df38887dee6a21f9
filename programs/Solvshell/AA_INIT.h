#pragma once
// The suite manager's start and end: Main runs the start phases through the hook (a second
// copy brings the running one forward and ends), reads the settings, logs the user in,
// shows the bar and arms the timers; appEnd announces the end of the suite, writes the
// settings and ends the program.
//
//   int main(int argc, char** argv) { return sh4Main(argc, argv); }

#include "ui/MV_EVENT.h"

// The whole program: the application object, the start, the event loop.
int sh4Main(int argc, char** argv);
// What the program installs before its start: the event hook with the end procedure (a
// test passes one that returns) and the framework's modules of the suite manager's set.
// Window tests start through it as the program does.
void sh4Install(AppEndProc end);

// The start on an existing application object (the hook already registered): 0 when
// the bar is shown and the program runs on, 1 when this copy ends (a copy of this program
// folder already runs, or the login ended the suite), 3 when a copy of another program
// folder runs (this one ends too, having said so).
int sh4Start();

// The end's steps without ending the process (appEnd runs them, then ends). False when a
// program's user cancelled its end: the user has been told which one, the bar stays and
// the suite goes on.
bool sh4EndSteps();
