#include "trade/warehouse_services.h"

#include "trade/dokkinds.h"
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
    const std::int16_t previous = g_repricing ? -1 : 0;
    if (value == -1) g_repricing = true;
    if (value == 0) g_repricing = false;
    dok__setRepricingProbe(&repricingRuns);
    return previous;
}

bool gp__Available() { return true; }

std::int16_t gp__CheckStock(std::int32_t goods, Money& quantity)
{
    if (hTowMag == 0) return 0;
    Money available;
    QString tag = QStringLiteral("TmIDT");
    const QString key = fl4.branchId + QStringLiteral("%1").arg(goods, 7, 10, QLatin1Char('0'));
    for (std::int16_t r = z4setRange(hTowMag, RANGE_KEYS, tag, key, key); r == 0; r = z4skip(hTowMag, 1))
        available += Money::fromDouble(z4readDouble(hTowMag, F_TM_DYSP)).value_or(Money());
    z4setRange(hTowMag, RANGE_NONE, tag, QString(), QString());
    if (available >= quantity) return 0;
    QString name;
    if (hTowHurt != 0 && z4seek(hTowHurt, QStringLiteral("ThIDT"), dbf4keyThIDT(fl4.branchId, goods)) == 0)
        name = z4readStr(hTowHurt, F_TH_NAZWA);
    suiteBeep();
    ib7msg(trtext::repricingStockShort.arg(name), 48);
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
