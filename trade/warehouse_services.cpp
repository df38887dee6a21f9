/*
 * Keeps the flag that a global re-pricing runs, checks a quantity against the available stock and
 * hands goods information requests to a registered window function. gp__Switch changes the flag
 * and gives the document engine a probe that reads it, so both sides see the same state. Requests
 * for the window are recorded before they are passed on, so the list also holds those made while
 * no window is registered.
 */
#include "trade/warehouse_services.h"

#include "trade/dokkinds.h"
#include "trade/T3_TM.h"
#include "trade/texts.h"

#include "data/BQ_FILE.h"
#include "data/CB_ENGINE.h"
#include "data/CB_STATE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "platform/engine/engine.h"
#include "platform/text/winpath.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"

#include <QFileInfo>

namespace {

// TOW_HURT
constexpr int F_TH_NAZWA = 4;
// TOW_MAG
constexpr int F_TM_DYSP = 5;

bool g_repricing = false;
std::vector<TInfoCall> g_tinfo;
void (*g_tinfoWindow)(std::int32_t, bool, int) = nullptr;

bool repricingRuns() { return g_repricing; }

} // namespace

std::int16_t gp__Switch(std::int16_t value)
{
    // Taken before the change so that a caller can put it back: from off, a call with -1 returns 0
    // and a second one returns -1.
    const std::int16_t previous = g_repricing ? -1 : 0;
    if (value == -1) g_repricing = true;
    if (value == 0) g_repricing = false;
    dok__setRepricingProbe(&repricingRuns);
    return previous;
}

bool gp__Available() { return true; }

std::int16_t gp__CheckStock(std::int32_t goods, Money& quantity)
{
    // Without a handle to the stock table the quantity passes unchecked.
    if (hTowMag == 0) return 0;
    // The stock over all warehouses as the stock module counts it: a kit's from its
    // components (its own record holds none).
    Money available, physical;
    std::int16_t uncontrolled = 0;
    {
        db4KeepState keep(hTowMag);
        uncontrolled = tm4StanAll(fl4.branchId, goods, available, physical);
    }
    if (available >= quantity) return 0;
    if (uncontrolled != 0 && available.isZero()) return 0; // no stock is kept for it
    QString name;
    if (hTowHurt != 0 && z4seek(hTowHurt, QStringLiteral("ThIDT"), dbf4keyThIDT(fl4.branchId, goods)) == 0)
        name = z4readStr(hTowHurt, F_TH_NAZWA);
    suiteBeep();
    ib7msg(trtext::repricingStockShort.arg(name), 48);
    // With 10 asked for and 7 available, the caller gets 7 back together with -6.
    quantity = available;
    return -6;
}

void TInfo_Update(std::int32_t goods, bool refresh, int pictureMode)
{
    g_tinfo.push_back({goods, refresh, pictureMode});
    if (g_tinfoWindow) g_tinfoWindow(goods, refresh, pictureMode);
}

void tinfo4setWindow(void (*update)(std::int32_t, bool, int)) { g_tinfoWindow = update; }

const std::vector<TInfoCall>& TInfo_calls() { return g_tinfo; }

void whs4resetForTests()
{
    g_repricing = false;
    g_tinfo.clear();
    dok__setRepricingProbe(nullptr);
}
