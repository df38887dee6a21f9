#pragma once
// The tip server's start and its installation as a program.

// Registers the hook and the end procedure.
void flhInstall();
// The start-up: 0 when the tip server serves, non-zero when it ended (a second copy).
int flhStart();
int flhMain(int argc, char** argv);
