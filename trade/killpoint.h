#pragma once
// The kill points stand in the data layer, whose rebuild of a table stops at one of them;
// the trade layer and the programs name them through this header as before.
#include "data/killpoint.h"
