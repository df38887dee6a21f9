// Empty twin of the pop-up menu module: there are no pop-up menu tables.

#include "data/CB_HOOKS.h"

void pm7rowClick(QObject*, std::int16_t) {}
