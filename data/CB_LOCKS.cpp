#include "data/CB_LOCKS.h"

#include "data/BQ_DBLIST.h"
#include "data/BQ_FILE.h"
#include "data/CB_SHARED.h"
#include "data/CB_C4DLL.h"
#include "data/CB_COUNT.h"
#include "data/CB_ENGINE.h"
#include "data/CB_N4.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "platform/system/sysclock.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"

#include <QDir>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

dbHndl lockHandle = 0;
std::int16_t lockEnabled = 0;
std::uint16_t lockHeldMask = 0;
std::array<std::int32_t, lockSections + 1> lockOwnCount{};
lockWatchState lockWatch;

namespace {

// Field numbers of LOCK.
enum {
    LK_NUM = 1,
    LK_OP,
    LK_LOCK,
    LK_CNT,
    LK_DATE,
    LK_TIME,
    LK_EXDATE,
    LK_EXTIME,
    LK_MINUTES,
    LK_LOCAL,
    LK_USER,
    LK_DESC,
    LK_RES
};

constexpr FIELD4INFO lockFields[] = {
    {"NUM", 'N', 5, 0, 0},     {"OP", 'C', 4, 0, 0},     {"LOCK", 'N', 2, 0, 0},   {"CNT", 'N', 8, 0, 0},
    {"DATE", 'D', 8, 0, 0},    {"TIME", 'C', 6, 0, 0},   {"EXDATE", 'D', 8, 0, 0}, {"EXTIME", 'C', 6, 0, 0},
    {"MINUTES", 'N', 3, 0, 0}, {"LOCAL", 'C', 10, 0, 0}, {"USER", 'C', 30, 0, 0},  {"DESC", 'C', 40, 0, 0},
    {"RES", 'C', 20, 0, 0},    {nullptr, 0, 0, 0, 0},
};

// The sections a mask can take, in the order of taking.
constexpr int takeOrder[] = {1, 2, 3, 4, 5, 9, 10, 11};

// A section record written out and let go. Every workstation reads it from the file at
// once; it is not forced to the device: after a power cut a section stands as its holder
// left it, which its expiry time and the owner's start already deal with.
void writeOut() { z4unlock(lockHandle); }

std::int32_t bitOf(int section)
{
    switch (section) {
        case 1: return B4_DOK;
        case 2: return B4_KASA;
        case 3: return B4_PERS;
        case 4: return B4_TOW;
        case 5: return B4_ROZL;
        case 9: return B4_UPHI;
        case 10: return B4_UPRZ;
        case 11: return B4_FKEX;
        default: return 0;
    }
}

QString fieldText(dbHndl h, int n) { return cb::f4ptr(dbFldPtr(h, n)).trimmed(); }
void putText(FIELD4* f, const QString& text)
{
    const int len = cb::f4len(f);
    const QString t = text.left(len).leftJustified(len, QLatin1Char(' '));
    cb::f4assignNVB(f, t, len);
}
void putText(dbHndl h, int n, const QString& text) { putText(dbFldPtr(h, n), text); }
std::int32_t fieldLong(dbHndl h, int n) { return static_cast<std::int32_t>(cb::f4long(dbFldPtr(h, n))); }
void putLong(dbHndl h, int n, long v) { cb::f4assignLong(dbFldPtr(h, n), v); }

QString today() { return sysclock::today().toString(QStringLiteral("yyyyMMdd")); }
QString nowTime() { return sysclock::time().toString(QStringLiteral("HHmmss")); }
QString stamp() { return sysclock::now().toString(QStringLiteral("yyyyMMddHHmmss")); }

void beep3()
{
    for (int i = 0; i < 3; ++i) suiteBeep();
}

// --- The keeper ---------------------------------------------------------------------------
// A thread with an engine object of its own (to the engine it is another workstation)
// that, while sections are held, locks each held section's record in turn and moves
// its expected end to now + its minutes, as long as the record still shows this
// program's take (CNT unchanged). It dies with the process, so a killed holder falls
// silent at once.

struct Keeper {
    std::mutex m;
    std::condition_variable cv;
    std::thread thread;
    bool stop = false;
    int intervalMs = 30000;
    void (*observer)(int) = nullptr;
    QString path;
    std::array<std::int32_t, lockSections + 1> held{}; // the own counts to keep fresh
};
Keeper keeper;

bool keepSection(DATA4* d, int section, std::int32_t count)
{
    if (cb::d4lock(d, section) != 0) return false;
    bool done = false;
    if (cb::d4go(d, section) == 0 && cb::f4long(cb::d4fieldJVB(d, LK_LOCK)) > 0
        && cb::f4long(cb::d4fieldJVB(d, LK_CNT)) == count) {
        long minutes = cb::f4long(cb::d4fieldJVB(d, LK_MINUTES));
        if (minutes <= 0) minutes = 4;
        QString date = today(), time = nowTime();
        b4_AddMinutes(static_cast<int>(minutes), date, time);
        putText(cb::d4fieldJVB(d, LK_EXDATE), date);
        putText(cb::d4fieldJVB(d, LK_EXTIME), time);
        done = true;
    }
    cb::d4unlock(d);
    return done;
}

void keeperRun()
{
    CODE4* c = cb::d4init_v();
    DATA4* d = nullptr;
    std::unique_lock<std::mutex> lk(keeper.m);
    for (;;) {
        keeper.cv.wait_for(lk, std::chrono::milliseconds(keeper.intervalMs), [] { return keeper.stop; });
        if (keeper.stop) break;
        const auto held = keeper.held;
        const QString path = keeper.path;
        auto* observer = keeper.observer;
        lk.unlock();
        if (!d && c) {
            cb::code4lockAttempts(c, 20);
            cb::code4lockDelay(c, 5);
            d = cb::d4open(c, path);
            cb::code4errorCode(c, 0);
        }
        for (int s = 1; d && s <= lockSections; ++s) {
            if (held[s] != 0 && keepSection(d, s, held[s]) && observer) observer(s);
        }
        if (c) cb::code4errorCode(c, 0);
        lk.lock();
    }
    lk.unlock();
    if (d) cb::d4close(d);
    if (c) cb::code4initUndo(c);
}

void keeperUpdate()
{
    bool any = false;
    {
        std::lock_guard<std::mutex> g(keeper.m);
        for (int s = 1; s <= lockSections; ++s) {
            keeper.held[s] = lockOwnCount[s];
            any = any || lockOwnCount[s] != 0;
        }
        if (lockHandle > 0) keeper.path = QDir(c4dataPath()).filePath(QStringLiteral("LOCK"));
    }
    if (any && !keeper.thread.joinable()) {
        keeper.stop = false;
        keeper.thread = std::thread(keeperRun);
    }
}

void keeperStop()
{
    {
        std::lock_guard<std::mutex> g(keeper.m);
        keeper.stop = true;
        keeper.held.fill(0);
    }
    keeper.cv.notify_all();
    if (keeper.thread.joinable()) keeper.thread.join();
    keeper.stop = false;
}

struct KeeperAtExit {
    ~KeeperAtExit() { keeperStop(); }
} keeperAtExit;

// --- Presence -----------------------------------------------------------------------------
// While this program holds a section it holds the record lock of the section's presence
// record (kPresenceBase + section, beyond the records the table will ever hold) through a
// descriptor of LOCK of its own. The lock vanishes with the process, so a waiting
// workstation tells a holder that is gone from one that still works: a section past its
// minutes is removed only while its presence lock is free. A presence lock is taken,
// tested and let go only under the section record's own lock. It belongs to one take
// (the section and its CNT): a section freed by hand while its holder still lives can be
// taken anew at once, the new take's presence lock being another record.
// The records stay below the lock offsets of the file's own areas (and within 31 bits).
constexpr long kPresenceBase = 1000000;
constexpr long kPresenceTakes = 10000; // takes told apart per section (CNT modulo)

long presenceRecord(int section, std::int32_t count)
{
    const long c = static_cast<long>(count) % kPresenceTakes;
    return kPresenceBase + static_cast<long>(section - 1) * kPresenceTakes + (c < 0 ? -c : c);
}

struct Presence {
    CODE4* c = nullptr;
    QString path;
    DATA4* probe = nullptr;
    std::array<DATA4*, lockSections + 1> held{};

    DATA4* open()
    {
        const QString want = QDir(c4dataPath()).filePath(QStringLiteral("LOCK"));
        if (c && path != want) reset(); // another data folder
        if (!c) {
            c = cb::d4init_v();
            if (!c) return nullptr;
            cb::code4lockAttempts(c, 1);
            cb::code4singleOpen(c, 0);
            path = want;
        }
        DATA4* d = cb::d4open(c, path);
        cb::code4errorCode(c, 0);
        return d;
    }
    void reset()
    {
        if (c) cb::code4initUndo(c);
        c = nullptr;
        probe = nullptr;
        held.fill(nullptr);
        path.clear();
    }
};
Presence presence;

bool presenceTake(int section, std::int32_t count)
{
    if (presence.held[section] == nullptr) presence.held[section] = presence.open();
    DATA4* d = presence.held[section];
    if (!d) return false;
    cb::d4unlock(d); // a take of this section that was freed by hand
    const bool taken = cb::d4lock(d, presenceRecord(section, count)) == 0;
    cb::code4errorCode(presence.c, 0);
    return taken;
}

void presenceRelease(int section)
{
    if (DATA4* d = presence.held[section]) cb::d4unlock(d);
}

// The holder of the section's take under `count` is gone: nobody holds its presence lock.
bool presenceFree(int section, std::int32_t count)
{
    const long rec = presenceRecord(section, count);
    if (presence.held[section] != nullptr && cb::d4lockTest(presence.held[section], rec))
        return false; // this program's own
    if (presence.probe == nullptr) presence.probe = presence.open();
    if (!presence.probe) return false;
    const bool free = cb::d4lock(presence.probe, rec) == 0;
    cb::d4unlock(presence.probe);
    cb::code4errorCode(presence.c, 0);
    return free;
}

} // namespace

int b4_SectionOf(std::int32_t mask)
{
    for (int s : takeOrder)
        if (bitOf(s) == mask) return s;
    return 0;
}

QString b4_SectionName(int section)
{
    switch (section) {
        case 1: return QStringLiteral("Dok");
        case 2: return QStringLiteral("Kasa");
        case 3: return QStringLiteral("Pers");
        case 4: return QStringLiteral("Tow");
        case 5: return QStringLiteral("Rozl");
        case 9: return QStringLiteral("UpHi");
        case 10: return QStringLiteral("UpRz");
        case 11: return QStringLiteral("FkEx");
        default: return QStringLiteral("R");
    }
}

void b4_Enable(std::int16_t value) { lockEnabled = value; }

dbHndl b4_Open()
{
    if (lockEnabled == 0) return -1;
    // All tables close at once when a start has to create or repair one: the handle is
    // then free, or another table's, and the table is opened again.
    if (lockHandle > 0 && dbData(lockHandle) && dbTableName(lockHandle) == QLatin1String("LOCK")) return lockHandle;
    lockHandle = 0;
    int optimise = dbEngine ? cb::code4optimize(dbEngine, 0) : 0;
    lockHandle = c4openShared(QStringLiteral("LOCK"), lockFields);
    if (dbEngine) cb::code4optimize(dbEngine, optimise);
    if (lockHandle > 0) {
        b4_InitTable();
    } else {
        // A lock table that cannot be opened or made is no failed pass to repeat: the
        // program cannot go on without it.
        ib7error(static_cast<std::int16_t>(dbEngine ? cb::code4errorCode(dbEngine, 0) : -1),
                 QStringLiteral("Nie można otworzyć bazy sekcji krytycznych LOCK.DBF !  Aplikacja nie może dalej "
                                "działać.")
                     + QStringLiteral("\n") + c4sharedFailure(),
                 fl4errCaption);
        appEnd();
    }
    return lockHandle;
}

void b4_InitTable()
{
    if (lockHandle <= 0 || z4recCount(lockHandle) >= lockSections) return;
    // Created under the file lock, counting once more under it: of two workstations
    // starting on an empty data folder at once, one appends the 50 records.
    if (c4lockRetry(lockHandle, QStringLiteral("Zakładanie tabeli blokad"), [] { return z4lockAll(lockHandle); }) != 0)
        return;
    DATA4* d = dbData(lockHandle);
    if (cb::d4recCountDo(d) < lockSections) {
        while (cb::d4recCountDo(d) < lockSections) {
            if (cb::d4appendBlank(d) != 0) break;
            putLong(lockHandle, LK_NUM, cb::d4recNo(d));
        }
        for (int r = 1; r <= lockSections && r <= cb::d4recCountDo(d); ++r) {
            if (cb::d4go(d, r) != 0) continue;
            putLong(lockHandle, LK_NUM, r);
            putText(lockHandle, LK_OP, b4_SectionName(r));
        }
    }
    z4flush(lockHandle);
}

void b4_AddMinutes(int n, QString& date, QString& time)
{
    QDate day = QDate::fromString(date.left(8), QStringLiteral("yyyyMMdd"));
    if (!day.isValid()) day = sysclock::today();
    const QString t = time.leftJustified(6, QLatin1Char('0')).left(6);
    const QTime clock(t.mid(0, 2).toInt(), t.mid(2, 2).toInt(), t.mid(4, 2).toInt());
    QDateTime at(day, clock.isValid() ? clock : QTime(0, 0));
    at = at.addSecs(static_cast<qint64>(n) * 60);
    date = at.date().toString(QStringLiteral("yyyyMMdd"));
    time = at.time().toString(QStringLiteral("HHmmss"));
}

void b4_WatchClear() { lockWatch = lockWatchState(); }

void b4_WatchStart(std::int16_t minutes)
{
    if (lockWatch.watching) return;
    lockWatch.watching = true;
    lockWatch.rec = z4recNo(lockHandle);
    lockWatch.date = fieldText(lockHandle, LK_DATE);
    lockWatch.time = fieldText(lockHandle, LK_TIME);
    lockWatch.user = fieldText(lockHandle, LK_USER);
    lockWatch.local = fieldText(lockHandle, LK_LOCAL);
    lockWatch.exDate = fieldText(lockHandle, LK_EXDATE);
    lockWatch.exTime = fieldText(lockHandle, LK_EXTIME);
    std::int32_t m = fieldLong(lockHandle, LK_MINUTES);
    if (m <= 0) m = minutes;
    QString date = today(), time = nowTime();
    b4_AddMinutes(m, date, time);
    lockWatch.expiry = date + time;
}

bool b4_WatchExpired(std::int16_t minutes)
{
    if (!lockWatch.watching) {
        b4_WatchStart(minutes);
        return false;
    }
    // A new take, or the holder refreshed its take: watch it anew.
    if (lockWatch.rec != z4recNo(lockHandle) || lockWatch.date != fieldText(lockHandle, LK_DATE)
        || lockWatch.time != fieldText(lockHandle, LK_TIME) || lockWatch.user != fieldText(lockHandle, LK_USER)
        || lockWatch.local != fieldText(lockHandle, LK_LOCAL) || lockWatch.exDate != fieldText(lockHandle, LK_EXDATE)
        || lockWatch.exTime != fieldText(lockHandle, LK_EXTIME)) {
        b4_WatchClear();
        b4_WatchStart(minutes);
        return false;
    }
    return lockWatch.expiry < stamp();
}

std::int16_t b4_Remove(int section, const QString& remover, std::int32_t shownCount)
{
    if (lockHandle <= 0 || z4go(lockHandle, section) != 0) return 0;
    // Decided under the record's lock, on what the record holds now: a section that was
    // ended, or taken anew since the caller looked (another CNT), is not the take to free.
    std::int32_t rec = section;
    if (const std::int16_t r = z4lockWait(lockHandle, rec, 5); r != 0) {
        z4unlock(lockHandle);
        return r;
    }
    s4RereadRecord(lockHandle);
    if (fieldLong(lockHandle, LK_LOCK) == 0 || (shownCount >= 0 && fieldLong(lockHandle, LK_CNT) != shownCount)) {
        z4unlock(lockHandle);
        return 0;
    }
    std::array<QString, LK_RES + 1> copy;
    for (int n = LK_OP; n <= LK_RES; ++n) copy[n] = fieldText(lockHandle, n);
    putLong(lockHandle, LK_LOCK, 0);
    putText(lockHandle, LK_DATE, today());
    putText(lockHandle, LK_TIME, nowTime());
    putText(lockHandle, LK_EXDATE, QString());
    putText(lockHandle, LK_EXTIME, QString());
    copy[LK_RES] = copy[LK_DESC];
    copy[LK_DESC] = remover + QStringLiteral(" del: ") + sysclock::time().toString(QStringLiteral("HH:mm"));
    DATA4* d = dbData(lockHandle);
    if (cb::d4appendBlank(d) == 0) {
        for (int n = LK_OP; n <= LK_RES; ++n) {
            FIELD4* f = dbFldPtr(lockHandle, n);
            if (n == LK_LOCK || n == LK_CNT || n == LK_MINUTES)
                cb::f4assignLong(f, copy[n].toLong());
            else
                putText(f, copy[n]);
        }
    }
    z4flush(lockHandle);
    z4unlock(lockHandle);
    return 0;
}

std::int16_t b4_Begin(int section, std::int16_t minutes, QString& user, QString& workstation,
                      const QString& description)
{
    for (;;) {
        std::int16_t r = z4go(lockHandle, section);
        if (r == 0) {
            std::int32_t rec = section;
            r = z4lockWait(lockHandle, rec, 6);
            if (r == 0) s4RereadRecord(lockHandle); // what the last holder wrote before our lock
        }
        if (r != 0) {
            user = fieldText(lockHandle, LK_USER);
            workstation = fieldText(lockHandle, LK_LOCAL);
            z4unlock(lockHandle);
            return r;
        }
        const auto held = [&] {
            const QString holder = fieldText(lockHandle, LK_USER);
            const QString place = fieldText(lockHandle, LK_LOCAL);
            z4unlock(lockHandle);
            user = holder;
            workstation = place;
            return B4_HELD;
        };
        if (fieldLong(lockHandle, LK_LOCK) > 0) {
            // Past its minutes, a holder that still works (its presence lock held) keeps it.
            if (!b4_WatchExpired(minutes) || !presenceFree(section, fieldLong(lockHandle, LK_CNT))) return held();
            beep3();
            const QString oldUser = fieldText(lockHandle, LK_USER);
            const QString oldLocal = fieldText(lockHandle, LK_LOCAL);
            b4_Remove(section, user + QStringLiteral(" (") + workstation + QStringLiteral(")"));
            if (batchGenFlag == 0)
                ib7msg(QStringLiteral("Usunięta blokada z przekroczonym czasem trwania operacji. (założona przez ")
                           + oldUser + QStringLiteral(", na stanowisku ") + oldLocal + QStringLiteral(")"),
                       64);
            b4_WatchClear();
            continue;
        }
        // A presence lock still held belongs to a holder that is just letting go.
        const std::int32_t cnt = fieldLong(lockHandle, LK_CNT) + 1;
        if (!presenceTake(section, cnt)) return held();
        const QString date = today(), time = nowTime();
        putLong(lockHandle, LK_LOCK, 1);
        putText(lockHandle, LK_DATE, date);
        putText(lockHandle, LK_TIME, time);
        putLong(lockHandle, LK_CNT, cnt);
        lockOwnCount[section] = cnt;
        QString exDate = date, exTime = time;
        b4_AddMinutes(minutes, exDate, exTime);
        putText(lockHandle, LK_EXDATE, exDate);
        putText(lockHandle, LK_EXTIME, exTime);
        putText(lockHandle, LK_USER, user);
        putText(lockHandle, LK_LOCAL, workstation);
        putText(lockHandle, LK_DESC, description);
        putLong(lockHandle, LK_MINUTES, minutes);
        writeOut();
        b4_WatchClear();
        return 0;
    }
}

std::int16_t b4_BeginSet(std::int32_t mask, std::int16_t& minutes, QString& user, QString& workstation,
                         const QString& description)
{
    if (lockHandle <= 0 || lockEnabled == 0) return 0;
    if (minutes == 0) minutes = 4;
    mask &= ~static_cast<std::int32_t>(lockHeldMask);
    std::int32_t taken = 0;
    std::int16_t failure = 0;
    for (int s : takeOrder) {
        if ((mask & bitOf(s)) == 0) continue;
        QString u = user, w = workstation;
        failure = b4_Begin(s, minutes, u, w, description);
        if (failure != 0) {
            user = u;
            workstation = w;
            break;
        }
        taken |= bitOf(s);
    }
    lockHeldMask = static_cast<std::uint16_t>(lockHeldMask | taken);
    keeperUpdate();
    if (failure != 0) {
        if (taken != 0) b4_EndSet(taken);
        return failure;
    }
    return 0;
}

namespace {
// The sections whose pending-delete mark this program wrote under its take, and the mark.
std::array<bool, lockSections + 1> g_ownPending{};
std::array<QString, lockSections + 1> g_ownMark{};

// RES of a section record: the record (9 digits) and the date ("yyyymmdd") of a pending delete.
QString pendingText(std::int32_t rec, const QString& date)
{
    return QString::number(rec).rightJustified(9, QLatin1Char('0')) + date.left(8);
}
bool parsePending(const QString& res, std::int32_t& rec, QString& date)
{
    bool ok = false;
    rec = res.left(9).toInt(&ok);
    date = res.mid(9, 8);
    return ok && rec > 0 && res.size() >= 17;
}

// The section record under its lock, read again: false (unlocked) when it cannot be had.
bool lockSectionRecord(int section)
{
    std::int32_t rec = section;
    if (z4go(lockHandle, section) != 0 || z4lockWait(lockHandle, rec, 5) != 0) {
        z4unlock(lockHandle);
        return false;
    }
    s4RereadRecord(lockHandle);
    return true;
}
} // namespace

bool b4_MarkPending(std::int32_t mask, std::int32_t rec, const QString& date)
{
    const int s = b4_SectionOf(mask);
    if (s == 0 || lockHandle <= 0 || lockEnabled == 0 || lockOwnCount[s] == 0) return true;
    if (!lockSectionRecord(s)) return false;
    std::int32_t other = 0;
    QString otherDate;
    if (!g_ownPending[s] && parsePending(fieldText(lockHandle, LK_RES), other, otherDate)) {
        z4unlock(lockHandle);
        return false;
    }
    g_ownMark[s] = pendingText(rec, date);
    putText(lockHandle, LK_RES, g_ownMark[s]);
    g_ownPending[s] = true;
    writeOut();
    return true;
}

void b4_EndOwnPending()
{
    for (int s = 1; s <= lockSections; ++s) {
        if (!g_ownPending[s]) continue;
        g_ownPending[s] = false;
        if (lockHandle <= 0 || !lockSectionRecord(s)) continue;
        if (fieldText(lockHandle, LK_RES).trimmed() == g_ownMark[s]) putText(lockHandle, LK_RES, QString());
        writeOut();
    }
}

bool b4_Pending(std::int32_t mask, std::int32_t& rec, QString& date)
{
    const int s = b4_SectionOf(mask);
    rec = 0;
    date.clear();
    if (s == 0 || lockHandle <= 0 || lockEnabled == 0 || z4go(lockHandle, s) != 0) return false;
    s4RereadRecord(lockHandle);
    return parsePending(fieldText(lockHandle, LK_RES), rec, date);
}

void b4_ClearPending(std::int32_t mask, const std::vector<std::int32_t>& records)
{
    const int s = b4_SectionOf(mask);
    std::int32_t rec = 0;
    QString date;
    if (!b4_Pending(mask, rec, date) || std::find(records.begin(), records.end(), rec) == records.end()) return;
    if (!lockSectionRecord(s)) return;
    if (parsePending(fieldText(lockHandle, LK_RES), rec, date)
        && std::find(records.begin(), records.end(), rec) != records.end())
        putText(lockHandle, LK_RES, QString());
    writeOut();
}

std::int16_t b4_End(int section)
{
    std::int16_t r = z4go(lockHandle, section);
    if (r == 0) {
        std::int32_t rec = section;
        r = z4lockWait(lockHandle, rec, 5);
        if (r == 0) s4RereadRecord(lockHandle);
    }
    if (r != 0) {
        z4unlock(lockHandle);
        return r;
    }
    if (fieldLong(lockHandle, LK_LOCK) <= 0 || fieldLong(lockHandle, LK_CNT) != lockOwnCount[section]) {
        // Free, or removed and taken by another meanwhile: the record is not ours to clear,
        // but for the mark of our delete, ended now (nobody else clears it).
        if (g_ownPending[section] && fieldText(lockHandle, LK_RES).trimmed() == g_ownMark[section])
            putText(lockHandle, LK_RES, QString());
        lockOwnCount[section] = 0;
        g_ownPending[section] = false;
        presenceRelease(section);
        writeOut();
        return 0;
    }
    putLong(lockHandle, LK_LOCK, 0);
    putText(lockHandle, LK_DATE, today());
    putText(lockHandle, LK_TIME, nowTime());
    putText(lockHandle, LK_EXDATE, QString());
    putText(lockHandle, LK_EXTIME, QString());
    // A delete of this take ended, committed or rolled back.
    if (g_ownPending[section]) putText(lockHandle, LK_RES, QString());
    g_ownPending[section] = false;
    lockOwnCount[section] = 0;
    // Let go while the record is still locked: nobody tests the presence in between.
    presenceRelease(section);
    writeOut();
    return 0;
}

std::int32_t b4_EndSet(std::int32_t mask)
{
    if (lockHandle <= 0 || lockEnabled == 0 || dbData(lockHandle) == nullptr) return 0;
    if (mask == -1) mask = lockHeldMask;
    mask &= lockHeldMask;
    // Every held section of the mask is ended; a bit is cleared only when its section
    // was really ended, so a failed end can be tried again.
    std::int32_t ended = 0;
    bool failed = false;
    for (int s : {11, 10, 9, 5, 4, 3, 2, 1}) {
        if ((mask & bitOf(s)) == 0) continue;
        if (b4_End(s) == 0)
            ended |= bitOf(s);
        else
            failed = true;
    }
    lockHeldMask = static_cast<std::uint16_t>(lockHeldMask & ~ended);
    keeperUpdate();
    return failed ? 0 : ended;
}

std::int32_t b4_Counter(std::int32_t mask)
{
    const int s = b4_SectionOf(mask);
    return s == 0 ? 0 : lockOwnCount[s];
}

namespace {
// The section of a mask a roll-back may end or take over for a stopped program (0x400, 2, 1
// or 0x10); 0 for any other mask.
int foreignSection(std::int32_t mask)
{
    return (mask == B4_FKEX || mask == B4_KASA || mask == B4_DOK || mask == B4_ROZL) ? b4_SectionOf(mask) : 0;
}
} // namespace

bool b4_EndForeign(std::int32_t mask, std::int32_t counter)
{
    const int s = foreignSection(mask);
    if (s == 0 || lockHandle <= 0) return false;
    if (z4go(lockHandle, s) != 0) return false;
    if (fieldLong(lockHandle, LK_LOCK) > 0 && fieldLong(lockHandle, LK_CNT) == counter) {
        lockOwnCount[s] = counter;
        lockHeldMask = static_cast<std::uint16_t>(lockHeldMask | mask);
        return b4_EndSet(mask) != 0;
    }
    return false;
}

bool b4_TakeForeign(std::int32_t mask, std::int32_t counter, std::int16_t minutes, const QString& user,
                    const QString& workstation, const QString& description)
{
    const int s = foreignSection(mask);
    if (s == 0 || lockHandle <= 0 || lockEnabled == 0) return false;
    // This program's own (a roll-back of its own save): it stays held.
    if ((lockHeldMask & mask) != 0 && lockOwnCount[s] == counter) return true;
    std::int32_t rec = s;
    if (z4go(lockHandle, s) != 0 || z4lockWait(lockHandle, rec, 6) != 0) {
        z4unlock(lockHandle);
        return false;
    }
    s4RereadRecord(lockHandle);
    if (fieldLong(lockHandle, LK_LOCK) <= 0 || fieldLong(lockHandle, LK_CNT) != counter || !presenceFree(s, counter)
        || !presenceTake(s, counter)) {
        z4unlock(lockHandle);
        return false;
    }
    // The take of the stopped program becomes this program's, in one write. It keeps its
    // counter: the stopped program's journal names it, so a roll-back that is stopped in
    // turn is taken over again by the next.
    const QString date = today(), time = nowTime();
    putText(lockHandle, LK_DATE, date);
    putText(lockHandle, LK_TIME, time);
    QString exDate = date, exTime = time;
    b4_AddMinutes(minutes > 0 ? minutes : 4, exDate, exTime);
    putText(lockHandle, LK_EXDATE, exDate);
    putText(lockHandle, LK_EXTIME, exTime);
    putText(lockHandle, LK_USER, user);
    putText(lockHandle, LK_LOCAL, workstation);
    putText(lockHandle, LK_DESC, description);
    putLong(lockHandle, LK_MINUTES, minutes > 0 ? minutes : 4);
    lockOwnCount[s] = counter;
    writeOut();
    lockHeldMask = static_cast<std::uint16_t>(lockHeldMask | mask);
    keeperUpdate();
    return true;
}

void b4_setKeepFresh(int intervalMs, void (*observer)(int))
{
    std::lock_guard<std::mutex> g(keeper.m);
    keeper.intervalMs = intervalMs > 0 ? intervalMs : 30000;
    keeper.observer = observer;
}

void b4_KeepFresh()
{
    if (lockHandle <= 0) return;
    for (int s = 1; s <= lockSections; ++s) {
        if (lockOwnCount[s] == 0 || z4go(lockHandle, s) != 0) continue;
        std::int32_t rec = s;
        if (z4lockWait(lockHandle, rec, 0) != 0) continue;
        s4RereadRecord(lockHandle);
        if (fieldLong(lockHandle, LK_LOCK) > 0 && fieldLong(lockHandle, LK_CNT) == lockOwnCount[s]) {
            std::int32_t minutes = fieldLong(lockHandle, LK_MINUTES);
            QString date = today(), time = nowTime();
            b4_AddMinutes(minutes > 0 ? minutes : 4, date, time);
            putText(lockHandle, LK_EXDATE, date);
            putText(lockHandle, LK_EXTIME, time);
        }
        writeOut();
    }
}

void b4_resetForTests()
{
    keeperStop();
    presence.reset();
    c4closeShared(lockHandle);
    lockHandle = 0;
    lockEnabled = 0;
    lockHeldMask = 0;
    lockOwnCount.fill(0);
    g_ownPending.fill(false);
    b4_WatchClear();
}
