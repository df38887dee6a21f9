#pragma once
// The window preferences of a program with the main table window, in its own section of the
// settings file: the icon bar, the status line, the grid's plain type and the three delays
// of the table layer. Read at start before the main window loads (the window applies the
// switches as it loads), written back at the end while the main window still exists.
//
//   ini7ReadPrefs();                  // start: fl4readIni, then the six keys
//   ...
//   ini7WritePrefs();                 // appEnd: the window's place and the three yes/no keys
//
// Keys: PokazujIkony, PokazujStatus, DrobnaCzcionka ("TAK"/"NIE"), OpóźnieniePrzewijania
// (300), OpóźnienieWysłaniaDDE (750), OpóźnieniePrzyjęciaDDE (1500), in ms. The delays read
// here stand for the table layer's own reading of the file at every live table.

#include "ui/MV_EVENT.h"

struct ini7Prefs {
    int16 iconsShown = -1; // -1 shown, 0 hidden
    int16 statusShown = -1;
    int16 gridBold = -1; // not DrobnaCzcionka
    int16 scrollDelay = 300; // table layer delay 1
    int16 sendDelay = 750; // delay 2
    int16 acceptDelay = 1500; // delay 3
};
// The values read (the framework's shared state of the preferences).
ini7Prefs& ini7prefs();

void ini7ReadPrefs();
void ini7WritePrefs();
