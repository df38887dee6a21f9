#pragma once
// The empty twin of the help-balloon client (MV_FLH1) in a program's set of modules: a
// program that names it shows no balloons. The client's mouse hook and queued actions
// are never installed, so no request reaches a tip server and none is started, and the
// form dispatch's balloon checks (may a control take the focus, be left, be clicked)
// always allow.
//
//   fw7install({fw7MessageBox, fw7NoBalloons, ...});

#include "ui/fwstart.h"

extern const Fw7Module fw7NoBalloons;
