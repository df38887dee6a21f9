#include "programs/reportdesk/RP_DLL.h"

#include "programs/reportdesk/AA_EVNT.h"
#include "programs/reportdesk/AA_INIT.h"
#include "programs/reportdesk/RP_PARSE.h"
#include "report/engine/report_feeds.h"

#include "data/BQ_DBLIST.h"
#include "data/BQ_FILE.h"
#include "data/CB_C4DLL.h"
#include "data/CB_ENGINE.h"
#include "data/CB_USER.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/T3_DBF.h"
#include "data/dictionary.h"
#include "trade/T3_HIST.h"
#include "trade/T3_VAT.h"
#include "ui/MV_EVENT.h"

#include "platform/text/cp1250.h"
#include "platform/text/winpath.h"

#include <array>

namespace {
std::unique_ptr<RpEngine> g_engine;
CODE4* g_ownEngine = nullptr; // the program's engine object while one is borrowed

// The tables taken at the first request of a generation, in their order; the last three
// enter the table list without a handle of their own.
const char* const kBorrowed[]
    = {"DOKUMENT", "OSOBY",   "TOW_DOK", "TOW_HURT", "SLOWNIK", "TOW_MAG", "TOW_KPL", "MAGAZYNY", "RABATY", "KASA",
       "BANKI",    "ROZLICZ", "TOW_ROZ", "TOW_PZ",   "TOW_SYS", "KPIR",    "FIRMY",   "NADPLATY", "THTMP",  "NALTMP"};
constexpr int kBorrowedCount = int(sizeof kBorrowed / sizeof kBorrowed[0]);
std::array<dbHndl, kBorrowedCount> g_named{};

// The data layer's handles of the tables that have one.
dbHndl* layerHandle(const QString& alias)
{
    static const std::pair<const char*, dbHndl*> handles[]
        = {{"DOKUMENT", &hDokument}, {"OSOBY", &hOsoby},    {"TOW_DOK", &hTowDok},    {"TOW_HURT", &hTowHurt},
           {"TOW_MAG", &hTowMag},    {"TOW_KPL", &hTowKpl}, {"MAGAZYNY", &hMagazyny}, {"KASA", &hKasa},
           {"TOW_PZ", &hTowPz},      {"FIRMY", &hFirmy},    {"NADPLATY", &hNadplaty}};
    for (const auto& [name, h] : handles)
        if (alias == QLatin1String(name)) return h;
    return nullptr;
}

// A numeric field of a report's table that holds no number is reported as the data layer
// reports its own reads of one.
void feedUnreadable(const std::string& table, long record, const std::string& field, const std::string& text)
{
    z4reportUnreadable(cp1250::toUnicode(QByteArray::fromStdString(table)).trimmed().toUpper(), record,
                       cp1250::toUnicode(QByteArray::fromStdString(field)).trimmed(),
                       cp1250::toUnicode(QByteArray::fromStdString(text)));
}

void emptySlots()
{
    for (dbHndl h = 1; h <= maxDatabases; ++h) {
        dbTables[h].data = nullptr;
        dbTables[h].alias.clear();
        dbSlotFree(h);
    }
}

} // namespace

RpEngine& rp7engine()
{
    if (!g_engine) {
        g_engine = std::make_unique<RpCoreEngine>();
        rkfeed::setFeedUnreadableNumber(&feedUnreadable);
    }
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
        // The engine's tables stay open: only the list forgets them.
        emptySlots();
    }
    raiseEvent(EVNT_RP_JOBEND, EVSRC_GENERAL, 0);
}

Rp7OwnEngine::Rp7OwnEngine() : borrowed_(rp7engineCell != nullptr), before_(dbEngine)
{
    dbEngine = nullptr;
    z4initEngine();
    own_ = dbEngine;
}

Rp7OwnEngine::~Rp7OwnEngine()
{
    if (own_) code4initUndo(own_);
    dbEngine = before_;
    // The borrowed engine object and its tables are forgotten as at a generation's end:
    // the next request borrows them again.
    if (borrowed_) rp7releaseEngine();
}

void rp7forgetTable(const QString& alias)
{
    for (dbHndl h = 1; h <= maxDatabases; ++h) {
        dbTable& t = dbTables[h];
        if (!t.data
            || (t.alias.compare(alias, Qt::CaseInsensitive) != 0 && t.name.compare(alias, Qt::CaseInsensitive) != 0))
            continue;
        t.data = nullptr;
        t.alias.clear();
        dbSlotFree(h);
    }
}

std::int16_t rp7openEngineTables(const QString& alias, bool onlyOpen)
{
    RpEngine& e = rp7engine();
    const QByteArray upper = cp1250::fromUnicode(cp1250::upperText(alias));
    DATA4* data = onlyOpen ? e.GetOpenDBHndl(upper.constData()) : e.GetDBHndl(upper.constData());
    if (!data) return 0;
    for (dbHndl h = 1; h <= maxDatabases; ++h)
        if (dbTables[h].data == data) return h;
    const dbHndl h = fl4allocHandle();
    if (h == 0) return 0;
    dbSlotAlloc(h);
    dbTable& t = dbTables[h];
    t.data = data;
    t.name = alias;
    QString engineAlias = cp1250::toUnicode(QByteArray(e.GetDBAlias(upper.constData())));
    if (!engineAlias.isEmpty() && engineAlias.back().unicode() < 33) engineAlias.chop(1);
    t.alias = engineAlias;
    t.numFields = std::int16_t(std::min(d4numFields(data), maxDbFields));
    for (int n = 1; n <= t.numFields; ++n) u4initField(h, n);
    // The index of the alias's name: the engine's open one of the index folder, else the
    // one of the local folder.
    const QString file = alias + QLatin1Char('.') + code4indexExtensionVB(dbEngine);
    const QString program = fl4programFolder();
    INDEX4* index = d4index(
        data, cp1250::fromUnicode(winpath::resolve(file, winpath::resolve(fl4.indexFolder, program))).constData());
    if (!index)
        index = d4index(
            data, cp1250::fromUnicode(winpath::resolve(file, winpath::resolve(fl4.localFolder, program))).constData());
    t.indexes[0].index = index;
    t.indexes[0].fileName = index ? cp1250::upperText(alias) : QString();
    z4hideDeleted(h, 1);
    return h;
}

std::int16_t rp7handle(const QString& alias)
{
    for (int i = 0; i < kBorrowedCount; ++i)
        if (alias.compare(QLatin1String(kBorrowed[i]), Qt::CaseInsensitive) == 0) return g_named[std::size_t(i)];
    return 0;
}

void rp7tablesBorrowed()
{
    emptySlots();
    fl4.publisherProfile = (fl4.tradingProfile & 1) != 0;
    fl4.secondProfile = (fl4.tradingProfile & 8) != 0;
    for (int i = 0; i < kBorrowedCount; ++i) {
        const QString alias = QLatin1String(kBorrowed[i]);
        // THTMP and NALTMP are the workstation's lists that report functions make anew
        // during the run: taken only when the run has them open, so that borrowing does
        // not hold the old file open while the goods selection makes it again.
        const bool local = alias == QLatin1String("THTMP") || alias == QLatin1String("NALTMP");
        const dbHndl h = rp7openEngineTables(alias, local);
        const bool named = alias != QLatin1String("RABATY") && !local;
        g_named[std::size_t(i)] = named ? h : 0;
        if (dbHndl* layer = layerHandle(alias)) *layer = named ? h : 0;
    }
    // The dictionary and the VAT rates read the engine's SLOWNIK.
    slow4adopt(rp7handle(QStringLiteral("SLOWNIK")));
    // The stock at a date starts from the goods' checkpoints of the engine's TOW_SYS.
    sys4adopt(rp7handle(QStringLiteral("TOW_SYS")));
    vat4Load();
    his4LoadFifoLifo();
}

void rp7tablesReleased()
{
    g_named.fill(0);
    slow4adopt(0);
    sys4adopt(0);
    rp4forgetIndexes();
    for (int i = 0; i < kBorrowedCount; ++i)
        if (dbHndl* layer = layerHandle(QLatin1String(kBorrowed[i]))) *layer = 0;
}
