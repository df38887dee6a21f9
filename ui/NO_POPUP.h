#pragma once
// The entry points of the pop-up menu module that the form dispatch calls. A program
// links either the real module or its empty twin NO_POPUP (target ui_no_popup), whose
// procedures do nothing.

#include "ui/MV_EVENT.h"

class QObject;

// A row of a pop-up menu grid (Tag prefix "PM") was chosen; runFlag non-zero runs the
// entry's command. The form dispatch calls it with -1.
void pm7rowClick(QObject* grid, int16 runFlag);
