#include "programs/reportdesk/RP_DLL.h"

#include "programs/reportdesk/AA_EVNT.h"
#include "programs/reportdesk/AA_INIT.h"

#include "data/CB_C4DLL.h"
#include "data/CB_ENGINE.h"
#include "ui/MV_EVENT.h"

#include "platform/text/cp1250.h"

namespace {
std::unique_ptr<RpEngine> g_engine;
CODE4* g_ownEngine = nullptr; // the program's engine object while one is borrowed
} // namespace

RpEngine& rp7engine()
{
    if (!g_engine) g_engine = std::make_unique<RpCoreEngine>();
    return *g_engine;
}

void rp7setEngine(std::unique_ptr<RpEngine> engine) { g_engine = std::move(engine); }

QString rp7evaluate(const QString& expression)
{
    char buffer[201] = {};
    const int n = rp7engine().Evaluate(cp1250::fromUnicode(expression).constData(), buffer, 200);
    if (n <= 0) return QString();
    return cp1250::toUnicode(QByteArray(buffer, std::min(n, 200)));
}

CODE4* rp7borrowEngine()
{
    if (rp7engineCell) return rp7engineCell;
    CODE4* handle = rp7engine().GetCodeBaseHndl();
    if (!handle) return nullptr;
    g_ownEngine = dbEngine;
    rp7engineCell = handle;
    dbEngine = handle;
    z4initIndexFormat();
    code4fileFlush(handle, 0);
    raiseEvent(EVNT_RP_BORROWED, EVSRC_GENERAL, 0);
    return handle;
}

void rp7releaseEngine()
{
    if (rp7engineCell) {
        rp7engineCell = nullptr;
        dbEngine = g_ownEngine;
        g_ownEngine = nullptr;
    }
    raiseEvent(EVNT_RP_JOBEND, EVSRC_GENERAL, 0);
}
