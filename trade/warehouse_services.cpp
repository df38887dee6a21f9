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

dbHndl hVTow = 0;
dbHndl hVPz = 0;

namespace {

const QString kTowName = QStringLiteral("V_TOW");
const QString kPzName = QStringLiteral("V_PZ");

// TOW_HURT
constexpr int F_TH_IDT = 2;
constexpr int F_TH_NRT = 3;
constexpr int F_TH_NAZWA = 4;
// TOW_MAG
constexpr int F_TM_DYSP = 5;

bool g_repricing = false;
std::vector<TInfoCall> g_tinfo;
void (*g_tinfoWindow)(std::int32_t, bool, int) = nullptr;

dbFieldList towFields()
{
    return {{QStringLiteral("THREC"), QLatin1Char('N'), 7, 0},
            {QStringLiteral("IDT"), QLatin1Char('C'), 7, 0},
            {QStringLiteral("NAZWA"), QLatin1Char('C'), 70, 0},
            {QStringLiteral("NRT"), QLatin1Char('C'), 14, 0}};
}
dbTagList towTags() { return {{QStringLiteral("VTowIdt"), QStringLiteral("IDT"), QString()}}; }

dbFieldList pzFields()
{
    return {{QStringLiteral("IDT"), QLatin1Char('C'), 7, 0},     {QStringLiteral("IDF"), QLatin1Char('C'), 7, 0},
            {QStringLiteral("POZ"), QLatin1Char('C'), 4, 0},     {QStringLiteral("NUMER"), QLatin1Char('C'), 22, 0},
            {QStringLiteral("ILE"), QLatin1Char('N'), 10, 3},    {QStringLiteral("ILESPRZ"), QLatin1Char('N'), 10, 3},
            {QStringLiteral("ILEROZ"), QLatin1Char('N'), 10, 3}, {QStringLiteral("CENA"), QLatin1Char('N'), 9, 2},
            {QStringLiteral("DATA"), QLatin1Char('D'), 8, 0},    {QStringLiteral("TYP"), QLatin1Char('C'), 2, 0},
            {QStringLiteral("TPZREC"), QLatin1Char('N'), 7, 0}};
}
dbTagList pzTags() { return {{QStringLiteral("PzNum"), QStringLiteral("IDT+NUMER"), QString()}}; }

QString localFile(const QString& file) { return winpath::resolve(fl4.localFolder + file, fl4programFolder()); }

// The work table made empty in the local folder and opened there for this program alone.
dbHndl makeLocal(dbHndl& h, const QString& name, const dbFieldList& fields, const dbTagList& tags)
{
    if (h != 0) fl4close(h);
    h = 0;
    for (const QString& ext : {QStringLiteral(".DBF"), QLatin1Char('.') + indexExtension}) {
        const QString path = localFile(name + ext);
        if (QFileInfo(path).isFile()) engine::removeFile(path.toStdString());
        if (QFileInfo(path).isFile()) return 0; // another program of the workstation holds it
    }
    const std::int32_t before = fl4optSet(FL4_NOBOX | FL4_QUIET);
    if (fl4create(name, fl4.localFolder, fields, false) == 0
        && fl4reindex(name, fl4.localFolder, fl4.localFolder, tags) == 0)
        h = fl4open(name, fl4.localFolder, fl4.localFolder, fields, tags, 1);
    fl4optPut(before);
    return h;
}

bool repricingRuns() { return g_repricing; }

} // namespace

std::int16_t vt__OpenTow(const QString& name)
{
    return makeLocal(hVTow, name.isEmpty() ? kTowName : name, towFields(), towTags()) != 0 ? 0 : -1;
}

void vt__AddTow(std::int32_t goodsRec)
{
    if (hVTow == 0 || hTowHurt == 0 || goodsRec <= 0 || z4go(hTowHurt, goodsRec) != 0) return;
    if (z4appendStart(hVTow, 0) != 0) return;
    z4blank(hVTow);
    z4writeLong(goodsRec, hVTow, 1);
    z4writeChars(z4readChars(hTowHurt, F_TH_IDT), hVTow, 2);
    z4writeChars(z4readChars(hTowHurt, F_TH_NAZWA), hVTow, 3);
    z4writeChars(z4readChars(hTowHurt, F_TH_NRT), hVTow, 4);
    z4append(hVTow);
}

void vt__ClearTow()
{
    if (hVTow == 0) return;
    const QString name = kTowName;
    z4flush(hVTow);
    fl4close(hVTow);
    hVTow = 0;
    const std::int32_t before = fl4optSet(FL4_NOBOX | FL4_QUIET);
    if (fl4reindex(name, fl4.localFolder, fl4.localFolder, towTags()) == 0)
        hVTow = fl4open(name, fl4.localFolder, fl4.localFolder, towFields(), towTags(), 1);
    fl4optPut(before);
}

void vt__CloseTow()
{
    if (hVTow != 0) fl4close(hVTow);
    hVTow = 0;
}

dbHndl vt__OpenPz() { return makeLocal(hVPz, kPzName, pzFields(), pzTags()); }

void vt__ClosePz()
{
    if (hVPz != 0) fl4close(hVPz);
    hVPz = 0;
}

QString vt__PzKey(std::int32_t goods, const QString& receiptNumber)
{
    return QStringLiteral("%1").arg(goods, 7, 10, QLatin1Char('0')) + receiptNumber;
}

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
    hVTow = 0;
    hVPz = 0;
    g_repricing = false;
    g_tinfo.clear();
    dok__setRepricingProbe(nullptr);
}
