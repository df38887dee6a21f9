#pragma once
// The data layer's binding to the table engine: the one engine object of the program,
// its start with the fixed settings, and the index and memo file extensions that the
// file layer builds its names from.
//
// The start reaches the engine through a table of routines (z4EngineRoutines) that a
// test replaces to record the calls or to make the engine fail.

#include "platform/engine/c4.h"

#include <QString>
#include <cstdint>
#include <functional>

// The engine object; nullptr before the start.
extern CODE4* dbEngine;
// "MDX" or "CDX", as the engine reports it; "DBT" or "FPT" to go with it (empty when the
// index extension is neither).
extern QString indexExtension;
extern QString memoExtension;

// Starts the engine once per program: creates the engine object, applies the settings
// in their fixed order and chooses the memo format. When the engine cannot be created
// the error report says so and the program ends at once.
void z4initEngine();
// The error box of an engine error found after a program opened its tables (code and
// "Nierozpoznany błąd nr.", the note on files locked for exclusive use, the title "Koniec
// działania"); the caller ends the program then.
void z4engineErrorBox(std::int16_t code);
// Reads the index extension, sets the memo extension and block sizes that go with it,
// and seeds the random generator from the clock. Does nothing before the start.
void z4initIndexFormat();

// One setting of the start: the routine and its value (code4optSuspend takes none).
struct z4Setting {
    const char* routine;
    int value;
    bool hasValue;
};
// The 41 settings, in the order they are applied.
const z4Setting* z4startSettings(int* count);

// The engine routines the start calls.
struct z4EngineRoutines {
    std::function<CODE4*()> init; // d4init_v
    std::function<int(CODE4*, const char* routine, int value)> setting; // one code4* setting
    std::function<QString(CODE4*)> indexExtension; // code4indexExtensionVB
    std::function<void()> endProgram; // ends the process at once
};
// The routines of the real engine (setting dispatches the routine by its name).
z4EngineRoutines z4realRoutines();
void z4setRoutines(z4EngineRoutines routines);
