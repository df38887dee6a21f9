#pragma once
// The framework's start: the modules of the framework that a program uses, installed by
// the program's start in one call that names the program's set. Each entry of the set is
// a module or its empty twin (a program without pockets names fw7NoPockets, so that the
// set says what it leaves out); a module installs once per process, whatever the sets
// that name it later. The modules of the grid layer and of the engine name their entries
// in their own headers (views/fwviews.h, trade/dokconn.h), so that a set is written
// where all its modules are seen:
//
//   fw7install({fw7MessageBox, fw7Balloons, fw7Pockets, fw7Grids, fw7CellEditor});
//
// Tests start a program's windows through the program's own start routine, which calls
// this; a test of one framework module names that module's set.

#include <initializer_list>

struct Fw7Module {
    const char* name;
    void (*install)(); // nullptr: an empty twin, nothing to install
};

// The modules of this layer.
extern const Fw7Module fw7MessageBox; // the suite's message box (ib7install)
extern const Fw7Module fw7Balloons; // the help-balloon client's mouse hook and queued actions (ft7init)
extern const Fw7Module fw7Pockets; // function pockets and selector tabs (fp7install)
extern const Fw7Module fw7NoPockets; // their empty twin: "FS" and "FP" do nothing

// Installs every module of the set not installed yet, in the set's order.
void fw7install(std::initializer_list<Fw7Module> set);
// Whether the module of that name is installed (empty twins count as installed).
bool fw7installed(const char* name);

// Test support: every module counts as not installed (resetProgramForTests and
// fr7resetForTests call it).
void fw7resetForTests();
