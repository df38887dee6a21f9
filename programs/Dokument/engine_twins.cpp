#include "programs/Dokument/engine_twins.h"

#include "trade/T3_HIST.h"
#include "trade/T3_ROZL.h"

void nal4Init() { }
void Roz_ReadIni() { }
void Roz_WriteIni() { }

void engineTwinsResetForTests()
{
    his4resetForTests();
    roz4resetForTests();
}
