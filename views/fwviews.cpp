/*
 * Pairs each table-window module's name with the address of its install function, so a program can
 * list modules without running them here.
 */
#include "views/fwviews.h"

#include "views/MV_G4EV.h"
#include "views/MV_PLUG_PLAY.h"
#include "views/g4editor.h"
#include "views/g7memory.h"
#include "views/t2commands.h"

const Fw7Module fw7Grids{"MV_G4EV", &g4evInstall};
const Fw7Module fw7CellEditor{"G4EDITOR", &g4edInstall};
const Fw7Module fw7MemoryGrids{"G7MEMORY", &g7install};
const Fw7Module fw7TableCommands{"T2COMMANDS", &t2install};
const Fw7Module fw7FollowSteps{"MV_PLUG_PLAY", &rel7install};
