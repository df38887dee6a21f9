#pragma once
// The receivables and settlement-window settings the documents program's start needs
// before their modules come, in their smallest form: the settlement of payments is manual
// and the window keeps no settings. The receivables and settlement-window modules replace
// this file. The valuation order and the lots' settlement order are the engine's own
// (trade/T3_HIST, trade/T3_ROZL).

#include "trade/T3_HIST.h"
#include "trade/T3_ROZL.h"

// The settlement of payments is manual.
void nal4Init();
void Roz_ReadIni();
void Roz_WriteIni();

// Forgets the engine's valuation and settlement orders (tests).
void engineTwinsResetForTests();
