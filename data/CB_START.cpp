/*
 * Runs the engine's part of a program's start and end in a fixed order, testing between the start
 * steps whether the program is already ending.
 */
#include "data/CB_START.h"

#include "data/CB_C4DLL.h"
#include "data/CB_ENGINE.h"
#include "data/CB_Z4REC.h"

#include "ui/MV_EVENT.h"
#include "ui/MV_UTILS.h"

#include <QString>

void st7stepFailed(const std::exception& e)
{
    showPlainMessage(QStringLiteral(" MAIN:0,") + QString::fromUtf8(e.what()));
}

bool st7engineAndTables(const std::function<std::int16_t()>& pass, const std::function<void()>& beforePasses)
{
    st7step([] { z4initEngine(); });
    if (!dbEngine || appEndCalled()) return false;
    if (beforePasses) st7step(beforePasses);
    // Nonzero so that the first pass runs; a pass that throws leaves r as it was and is repeated.
    std::int16_t r = -1;
    while (r != 0 && !appEndCalled()) st7step([&r, &pass] { r = pass(); });
    return !appEndCalled();
}

void st7closeEngine(const std::function<void()>& beforeClose)
{
    ut7modalRelease();
    if (!dbEngine) return;
    if (beforeClose) beforeClose();
    z4closeAll();
    cb::code4initUndo(dbEngine);
    dbEngine = nullptr;
}
