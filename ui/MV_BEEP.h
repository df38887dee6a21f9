#pragma once
// The count of the beeps suiteBeep gave since the program started (tests read what a
// person would hear). Kept apart from MV_EVENT.h, which nearly every source includes.

int suiteBeepCount();
