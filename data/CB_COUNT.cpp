#include "data/CB_COUNT.h"

#include "data/BQ_FILE.h"
#include "data/CB_C4DLL.h"
#include "data/CB_ENGINE.h"
#include "data/CB_N4.h"
#include "data/CB_USER.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "platform/system/sysclock.h"
#include "platform/text/winpath.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"

#include <QDir>
#include <QFile>
#include <QThread>

std::array<dbCounter, maxDatabases + 1> counterLink;
dbHndl countersHandle = 0;

namespace {

bool initialised = false;

constexpr FIELD4INFO countersFields[] = {
    {"CNT", 'N', 10, 0, 0},
    {"NAME", 'C', 8, 0, 0},
    {nullptr, 0, 0, 0, 0},
};

void registerWithAppends()
{
    z4setCounterLink(z4CounterLink{
        [](dbHndl h) -> std::int16_t {
            return (h >= 1 && h <= maxDatabases && counterLink[h].rec != 0) ? counterLink[h].field : std::int16_t(0);
        },
        [](dbHndl h) -> std::int32_t { return (h >= 1 && h <= maxDatabases) ? counterLink[h].state : 0; },
        [](dbHndl h) -> std::int32_t { return c4NextCounter(h, 1); },
    });
}

QString counterName(dbHndl h) { return dbTableName(h).trimmed().toUpper().left(8); }

// Goes through the COUNTERS records for the table's name: its record number or 0.
std::int32_t scanFor(const QString& name)
{
    DATA4* d = dbData(countersHandle);
    const long count = cb::d4recCountDo(d);
    for (long r = 1; r <= count; ++r) {
        if (cb::d4go(d, r) != 0) continue;
        if (z4readStr(countersHandle, 2).trimmed().toUpper() == name) return static_cast<std::int32_t>(r);
    }
    return 0;
}

} // namespace

// --- Counters ---------------------------------------------------------------------------

void c4resetForTests()
{
    for (dbCounter& c : counterLink) c = dbCounter();
    countersHandle = 0;
    initialised = false;
    z4setCounterLink({});
}

namespace {
bool countersOpen()
{
    return countersHandle > 0 && dbData(countersHandle) && dbTableName(countersHandle) == QLatin1String("COUNTERS");
}

// The engine closed every table (a start's repair pass, a rebuild): the counters table
// is opened again before a counter is read, so that no counter step reads the table that
// now stands in its old slot.
void reopenCounters()
{
    if (initialised && countersHandle != 0 && !countersOpen()) c4open();
}
} // namespace

void c4init()
{
    if (initialised) {
        // The engine closed every table (a start's repair pass): COUNTERS is opened again
        // before a table is linked to it, so that no link reads another table's slot.
        if (!countersOpen()) c4open();
        return;
    }
    initialised = true;
    for (dbCounter& c : counterLink) c = dbCounter();
    registerWithAppends();
    c4open();
}

std::int16_t c4open()
{
    countersHandle = c4openShared(QStringLiteral("COUNTERS"), countersFields);
    if (countersHandle != 0) return 0;
    const int code = dbEngine ? cb::code4errorCode(dbEngine, 0) : -1;
    ib7error(static_cast<std::int16_t>(code),
             QStringLiteral("Nie można otworzyć bazy licznikowej COUNTERS.DBF !  Aplikacja nie może dalej działać.")
                 + QStringLiteral("\n") + c4sharedFailure(),
             fl4errCaption);
    appEnd();
    return -1;
}

std::int16_t c4setCounter(dbHndl h, std::int16_t field, const QString& tag)
{
    c4init();
    if (h < 1 || h > maxDatabases) return -1;
    const std::int32_t r = c4findRecord(h, field, tag);
    if (r <= 0) {
        counterLink[h].state = 0;
        return -1;
    }
    counterLink[h] = dbCounter{r, tag, field, 1};
    return 0;
}

std::int32_t c4findRecord(dbHndl h, std::int16_t field, const QString& tag)
{
    if (h == 0 || countersHandle == 0) return 0;
    const QString name = counterName(h);
    std::int32_t r = scanFor(name);
    if (r > 0) {
        c4checkConsistency(h, field, tag);
        return r;
    }
    // The record is created under the file lock of COUNTERS, looking once more under
    // the lock: of two workstations linking the same table at once, only one appends.
    const std::int16_t locked = c4lockRetry(countersHandle, QStringLiteral("Zakładanie licznika ") + name,
                                            [] { return z4lockAll(countersHandle); });
    if (locked != 0) return 0;
    r = scanFor(name);
    if (r == 0) {
        const std::int32_t next = s4getNextCounterVal(h, tag, field);
        DATA4* d = dbData(countersHandle);
        if (cb::d4appendBlank(d) == 0) {
            r = static_cast<std::int32_t>(cb::d4recNo(d));
            z4writeStr(name, countersHandle, 2);
            z4writeLong(next - 1, countersHandle, 1);
        }
    }
    z4flush(countersHandle);
    return r;
}

std::int32_t s4getNextCounterVal(dbHndl h, const QString& tag, std::int16_t field)
{
    DATA4* d = dbData(h);
    if (!d) return 1;
    TAG4* remembered = cb::d4tagSelected(d);
    TAG4* t = tag.isEmpty() ? nullptr : cb::d4tag(d, tag);
    cb::code4errorCode(cb::d4codeBase(d), 0);
    std::int16_t r = -1;
    if (t) {
        cb::d4tagSelect(d, t);
        const std::int16_t quiet = n4quietErrors(-1);
        r = n4bottom(dbTables[h]);
        // An empty table or the end of the tag has nothing to retry: only a read
        // error is worth the pause and the second attempt.
        if (r != 0 && r != 3 && cb::d4recCountDo(d) > 0) {
            sysclock::sleepMs(500);
            n4tagSelect(dbTables[h], tag, true);
            r = n4bottom(dbTables[h]);
        }
        n4quietErrors(quiet);
    }
    std::int32_t next = 1;
    if (r == 0) {
        next = z4readLong(h, field) + 1;
    } else if (r != 3 && cb::d4recCountDo(d) > 0) {
        showPlainMessage(QStringLiteral("!!! s4getNextCounterVal: Błąd w przgotowywaniu licznika (countera) dla bazy ")
                         + dbTableName(h)
                         + QStringLiteral(". Aplikacja musi zostać zamknięta. Proszę zreindeksować bazę danych."));
        appEnd();
    }
    cb::d4tagSelect(d, remembered);
    return next;
}

std::int16_t c4checkConsistency(dbHndl h, std::int16_t field, const QString& tag)
{
    const dbCounter& link = counterLink[h];
    (void)link;
    auto counterNow = [] {
        s4RereadRecord(countersHandle);
        return z4readLong(countersHandle, 1);
    };
    std::int32_t n = s4getNextCounterVal(h, tag, field);
    std::int32_t cnt = counterNow();
    if (cnt >= n - 1) return 0;
    for (int i = 1; i <= 10; ++i) {
        sysclock::sleepMs(400 + 50 * i);
        n = s4getNextCounterVal(h, tag, field);
        cnt = counterNow();
        if (cnt >= n - 1) return 0;
    }
    z4unlock(countersHandle);
    ib7show(
        16,
        QStringLiteral("Wystąpił poważny błąd zgodności bazy licznikowej z bazą ") + dbTableName(h)
            + QStringLiteral(". Aplikacja nie może dalej poprawnie działać."),
        QStringLiteral(
            "Proszę niezwłocznie skontaktować się z pracownikami 'Veltrona', lub z administratorem sieci w firmie."));
    appEnd();
    return -1;
}

// The counter record of h, the counters table positioned on it, locked (another
// workstation holding it is waited for under the wait box, which can give up) and checked
// against its table; stepped by `add` when `write` is set. The last number it gives, or
// C4_UNREACHABLE.
static std::int32_t stepLockedCounter(dbHndl h, const dbCounter& link, std::int32_t add, bool write)
{
    const std::int32_t rec = link.rec;
    const std::int16_t locked
        = c4lockRetry(countersHandle, QStringLiteral("Zablokowany dostęp do liczników, czekam..."),
                      [rec] { return z4lock(countersHandle, rec); });
    if (locked != 0) return C4_UNREACHABLE;
    if (c4checkConsistency(h, link.field, link.tag) != 0) return C4_UNREACHABLE;
    const std::int32_t cnt = z4readLong(countersHandle, 1);
    if (write) z4writeLong(cnt + add, countersHandle, 1);
    z4flush(countersHandle);
    return cnt + add;
}

std::int32_t c4NextCounter(dbHndl h, std::int16_t write)
{
    if (h < 1 || h > maxDatabases || counterLink[h].rec == 0) return 0;
    reopenCounters();
    if (countersHandle == 0) return 0;
    const dbCounter link = counterLink[h];
    const std::int16_t g = z4go(countersHandle, link.rec);
    if (g != 0) {
        showPlainMessage(QStringLiteral("Fatalny błąd! c4NextCounter (s4go = %1)").arg(g));
        return C4_UNREACHABLE;
    }
    return stepLockedCounter(h, link, 1, write != 0);
}

std::int32_t c4NextCounters(dbHndl h, std::int32_t n)
{
    if (n < 1 || h < 1 || h > maxDatabases || counterLink[h].rec == 0) return 0;
    reopenCounters();
    if (countersHandle == 0) return 0;
    const dbCounter link = counterLink[h];
    if (z4go(countersHandle, link.rec) != 0) return C4_UNREACHABLE;
    return stepLockedCounter(h, link, n, true);
}

std::int16_t c4checkMode(dbHndl h, std::int16_t value)
{
    if (h < 1 || h > maxDatabases || counterLink[h].rec == 0) return 0;
    if (value >= -1) counterLink[h].state = value;
    return counterLink[h].state;
}

std::int16_t c4dropCounters()
{
    c4closeShared(countersHandle);
    for (dbCounter& c : counterLink) c = dbCounter();
    initialised = false;
    const QString path = QDir(c4dataPath()).filePath(QStringLiteral("COUNTERS.DBF"));
    if (QFile::exists(path) && !QFile::remove(path)) return 0;
    return -1;
}

void c4checkFile()
{
    const QString file = fl4.dataFolder + QStringLiteral("COUNTERS.DBF");
    if (fl4fixHeader(file, false) == -2) c4dropCounters();
}
