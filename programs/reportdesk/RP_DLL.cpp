#include "programs/reportdesk/RP_DLL.h"

namespace {
std::unique_ptr<RpEngine> g_engine;
}

RpEngine& rp7engine()
{
    if (!g_engine) g_engine = std::make_unique<RpCoreEngine>();
    return *g_engine;
}

void rp7setEngine(std::unique_ptr<RpEngine> engine) { g_engine = std::move(engine); }
