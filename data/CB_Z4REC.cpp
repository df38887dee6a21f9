/*
 * Appends, writes, locks and asks for the state of tables by handle, passing ordinary tables to
 * the engine and answering for virtual ones through the vt4 hooks or with a fixed value. The
 * append calls take a record ID through the counter link, which must be set with z4setCounterLink
 * before an append that needs one. The waiting locks share one retry loop that goes on while the
 * answer is 50. Engine-wide calls do nothing when there is no engine, and z4closeAll releases the
 * handles before it closes the engine's files.
 */
#include "data/CB_Z4REC.h"

#include "data/CB_C4DLL.h"
#include "data/CB_ENGINE.h"
#include "data/CB_HOOKS.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_N4.h"
#include "platform/engine/c4.h"
#include "platform/forms/form.h"
#include "ui/MV_IBOX.h"

namespace {

dbTable& tbl(dbHndl h) { return dbSlotOrEmpty(h); }

z4CounterLink counterLink;

bool isVirtualTable(dbHndl h) { return dbIsVirtual(h) != 0; }

DATA4* tableOf(dbHndl h) { return dbData(h); }

CODE4* engineObj() { return dbEngine; }

// The next ID for an append, 0 when the counter link takes none.
std::int32_t counterId(dbHndl h)
{
    // All parts of the link are tested first because it starts out empty; without it an append
    // simply gets 0.
    if (counterLink.state && counterLink.next && counterLink.state(h) != 0) return counterLink.next(h);
    return 0;
}

std::int16_t counterField(dbHndl h) { return counterLink.field ? counterLink.field(h) : std::int16_t(0); }

void storeId(dbHndl h, std::int16_t n, std::int32_t id)
{
    FIELD4* f = dbFldPtr(h, n);
    if (!f) return;
    if (dbFldKind(h, n).startsWith('N')) {
        cb::f4assignLong(f, id);
        return;
    }
    // A character field gets leading zeros to its width: ID 42 in a field of 6 becomes "000042".
    const QString s = QString::number(id).rightJustified(dbFldLen(h, n), '0');
    cb::f4assignNVB(f, s, static_cast<int>(s.size()));
}

// Meant for small result codes; a value outside the 16-bit range would not survive, so record
// numbers are cast to 32 bits instead.
std::int16_t narrow(long v) { return static_cast<std::int16_t>(v); }

} // namespace

void z4setCounterLink(z4CounterLink link) { counterLink = std::move(link); }

// --- Appends and writes ------------------------------------------------------------

std::int32_t z4appendBlank(dbHndl h)
{
    if (isVirtualTable(h)) return vt4appendBlank(h);
    const std::int16_t n = counterField(h);
    // The ID is fetched before the append, so that a cancelled wait leaves no record without one.
    const std::int32_t id = n == 0 ? 0 : counterId(h);
    if (id < 0) return id; // no ID could be taken (the wait was cancelled): nothing is appended
    const long rec = n4appendBlank(tbl(h));
    // Record numbers start at 1, so a 0 becomes an error that callers can tell by its sign.
    if (rec == 0) return -1;
    if (rec < 0) return static_cast<std::int32_t>(rec);
    // When the link is not active the ID is 0 and the field is set to that value too. No write
    // follows here; the ID waits in the record buffer for the next flush.
    if (n != 0) storeId(h, n, id);
    return static_cast<std::int32_t>(rec);
}

std::int16_t z4appendStart(dbHndl h, std::int16_t memo)
{
    if (isVirtualTable(h)) return 0;
    const std::int16_t n = counterField(h);
    if (n == 0) return narrow(n4AppendStart(tbl(h), memo));
    const std::int32_t id = counterId(h);
    if (id < 0) return narrow(id); // no ID could be taken: the append does not begin
    const std::int16_t r = narrow(n4AppendStart(tbl(h), memo));
    // Stored only once the append has begun: before that the buffer still holds the current
    // record, which would get the new ID.
    if (r == 0) storeId(h, n, id);
    return r;
}

std::int32_t z4append(dbHndl h)
{
    if (isVirtualTable(h)) return 0;
    return static_cast<std::int32_t>(n4append(tbl(h)));
}

std::int16_t z4flush(dbHndl h)
{
    if (h != 0) {
        if (isVirtualTable(h)) return vt4flush(h);
        return narrow(n4flushAll(tbl(h)));
    }
    CODE4* c = engineObj();
    if (!c) return 0;
    // Both calls are made whatever either answers. The joined value shows only whether something
    // went wrong, since two codes can mix into a third.
    const int r = ::code4flush(c) | ::code4unlock(c);
    // With the locks gone other workstations may change the indexes, so the blocks kept in memory
    // are dropped and read again when needed.
    for (dbHndl i = 1; i <= maxDatabases; ++i)
        if (DATA4* d = dbTables[i].data) cb::d4freeBlocks(d);
    return narrow(r);
}

void z4holdIndexes(dbHndl h)
{
    if (h == 0 || isVirtualTable(h)) return;
    if (DATA4* d = dbData(h)) cb::d4holdIndexes(d);
    // Held indexes would block other workstations for as long as a dialog stays open, so the holds
    // are released before the program waits in one.
    forms::setBeforeModalWait(&z4releaseIndexHolds);
}

void z4releaseIndexHolds() { cb::code4releaseIndexHolds(); }

std::int16_t z4flushRec(dbHndl h)
{
    if (isVirtualTable(h)) return vt4flush(h);
    return narrow(n4flushRec(tbl(h)));
}

void z4blank(dbHndl h)
{
    if (!isVirtualTable(h)) n4blank(tbl(h));
}

// Only marks the record in an ordinary table: z4recall takes the mark back, and z4pack removes the
// marked records for good.
void z4delete(dbHndl h)
{
    if (isVirtualTable(h))
        vt4delete(h);
    else
        cb::d4delete(tableOf(h));
}

void z4recall(dbHndl h)
{
    if (!isVirtualTable(h)) cb::d4recall(tableOf(h));
}

std::int16_t z4pack(dbHndl h)
{
    if (isVirtualTable(h)) return 0;
    DATA4* d = tableOf(h);
    int r = cb::d4pack(d);
    // The memo file is compressed only after the records were packed without error.
    if (r == 0) r = cb::d4memoCompress(d);
    return narrow(r);
}

// --- State -----------------------------------------------------------------------

std::int16_t z4deleted(dbHndl h)
{
    if (isVirtualTable(h)) return 0;
    return narrow(cb::d4deleted(tableOf(h)));
}

std::int16_t z4eof(dbHndl h)
{
    if (isVirtualTable(h)) return vt4eof(h);
    return narrow(cb::d4eof(tableOf(h)));
}

std::int32_t z4recCount(dbHndl h)
{
    if (isVirtualTable(h)) return vt4recCount(h);
    return static_cast<std::int32_t>(cb::d4recCountDo(tableOf(h)));
}

std::int32_t z4recNo(dbHndl h)
{
    // A negative handle stands for no table and gets record number 0 before any hook or engine
    // call.
    if (h < 0) return 0;
    if (isVirtualTable(h)) return vt4recNo(h);
    return static_cast<std::int32_t>(cb::d4recNo(tableOf(h)));
}

std::int16_t z4numFields(dbHndl h)
{
    if (h <= 0 || h > maxDatabases) return 0;
    return dbTables[h].numFields;
}

std::int16_t z4fieldNumber(dbHndl h, const QString& name) { return narrow(cb::d4fieldNumber(tableOf(h), name)); }

// A handle below 1 refreshes all open tables and joins their results, so only zero or non-zero is
// meaningful then.
std::int16_t z4refresh(dbHndl h)
{
    if (h >= 1) {
        DATA4* d = tableOf(h);
        return d ? narrow(cb::d4refresh(d)) : std::int16_t(0);
    }
    int r = 0;
    for (dbHndl i = 1; i <= maxDatabases; ++i)
        if (DATA4* d = dbTables[i].data) r |= cb::d4refresh(d);
    return narrow(r);
}

std::int16_t z4dropChanges(dbHndl h)
{
    DATA4* d = tableOf(h);
    if (!d) return -1;
    // The changed mark goes first, so that the edits no longer count as something to write when
    // the record is read again over them.
    cb::d4changedVB(d, 0);
    return narrow(cb::d4refreshRecord(d));
}

std::int16_t z4check(dbHndl h)
{
    if (isVirtualTable(h) || !tableOf(h)) return 0;
    // Pending changes are written first, so that the check compares files that are up to date.
    z4flush(h);
    return narrow(cb::d4check(tableOf(h)));
}

// --- Locks -------------------------------------------------------------------------

std::int16_t z4lock(dbHndl h, std::int32_t rec)
{
    if (isVirtualTable(h)) return vt4lock(h, rec);
    return narrow(n4lock(tbl(h), rec));
}

std::int16_t z4lockCurrent(dbHndl h)
{
    if (isVirtualTable(h)) return vt4lock(h, vt4recNo(h));
    return z4lock(h, static_cast<std::int32_t>(cb::d4recNo(tableOf(h))));
}

std::int16_t z4lockAll(dbHndl h)
{
    if (isVirtualTable(h)) return vt4lockAll(h);
    return narrow(n4lockAll(tbl(h)));
}

std::int16_t z4lockFile(dbHndl h)
{
    if (isVirtualTable(h)) return vt4lockAll(h);
    DATA4* d = tableOf(h);
    const int r = cb::d4lockFile(d);
    // Clears the engine's error so that it does not disturb later calls; the caller still learns
    // of the failure from the result.
    if (r < 0) cb::code4errorCode(cb::d4codeBase(d), 0);
    return narrow(r);
}

std::int16_t z4lockAppend(dbHndl h)
{
    if (isVirtualTable(h)) return -1;
    DATA4* d = tableOf(h);
    const int r = cb::d4lockAppend(d);
    if (r < 0) cb::code4errorCode(cb::d4codeBase(d), 0);
    return narrow(r);
}

// Counterpart of z4lockAppend, whose lock covers appending and not the records already there.
void z4unlockAppend(dbHndl h)
{
    if (!isVirtualTable(h)) cb::d4unlockAppend(tableOf(h));
}

std::int16_t z4lockTest(dbHndl h, std::int32_t& rec)
{
    if (isVirtualTable(h)) return vt4lockTest(h, rec);
    DATA4* d = tableOf(h);
    // A 0 asks about the current record and is replaced by its number; it stays 0 when there is no
    // current record.
    if (rec == 0) {
        const long cur = cb::d4recNo(d);
        rec = cur > 0 ? static_cast<std::int32_t>(cur) : 0;
    }
    return narrow(cb::d4lockTest(d, rec));
}

namespace {

// The paced cycles shared by the waiting locks: after the first attempt, cycles of 5
// attempts with a pause before each, until the lock is no longer refused or more than
// `extraCycles` cycles have been done.
template <class Attempt> int lockCycles(int first, std::int16_t extraCycles, Attempt attempt)
{
    int r = first;
    int cycles = 0;
    while (r == 50) {
        // Starts the count of attempts afresh; without it the inner loop would have none left from
        // the second cycle on.
        n4retryReset();
        while (r == 50 && n4retryNext()) {
            n4lockBackoff();
            r = attempt();
        }
        ++cycles;
        // With extraCycles 2 the loop gives up after the third cycle: 15 repeated attempts besides
        // the first. With 0 there is still one cycle of 5.
        if (r == 50 && cycles > extraCycles) break;
    }
    return r;
}

} // namespace

std::int16_t z4lockWait(dbHndl h, std::int32_t& rec, std::int16_t extraCycles)
{
    if (isVirtualTable(h)) return vt4lock(h, rec);
    // A 0 means the current record, and its number is handed back so that the caller knows what
    // was locked. Without a current record there is nothing to wait for.
    if (rec == 0) {
        const long cur = cb::d4recNo(tableOf(h));
        if (cur < 1) return -1;
        rec = static_cast<std::int32_t>(cur);
    }
    const std::int32_t r = rec;
    return narrow(lockCycles(z4lock(h, r), extraCycles, [&] { return int(z4lock(h, r)); }));
}

// Only puts the record on the engine's list; z4lockAdded then tries for the whole list at once,
// and z4lockClear empties it.
std::int16_t z4lockAdd(dbHndl h, std::int32_t rec)
{
    if (isVirtualTable(h)) return vt4lock(h, rec);
    return narrow(cb::d4lockAdd(tableOf(h), rec));
}

std::int16_t z4lockAdded(std::int16_t extraCycles)
{
    CODE4* c = engineObj();
    if (!c) return 0;
    const int r = lockCycles(cb::code4lock(c), extraCycles, [&] { return cb::code4lock(c); });
    if (r >= 0) return narrow(r);
    const int code = cb::code4errorCode(c, 0);
    // A failure without an error code is treated as a refused lock, so that the caller may try
    // again.
    if (code == 0) return 50;
    ib7error(narrow(code), QStringLiteral("code4lock()"), QString());
    return narrow(code);
}

void z4lockClear()
{
    if (CODE4* c = engineObj()) cb::code4lockClear(c);
}

std::int16_t z4unlock(dbHndl h)
{
    if (h == 0) return z4unlockAll();
    if (isVirtualTable(h)) return vt4unlock(h);
    return narrow(cb::d4unlock(tableOf(h)));
}

// --- Engine-wide -------------------------------------------------------------------

std::int16_t z4errorCode(std::int16_t value)
{
    CODE4* c = engineObj();
    return c ? narrow(cb::code4errorCode(c, value)) : std::int16_t(0);
}

// The code is read with -5, which leaves it in place for the error box, and cleared only
// afterwards. On an error the program is told to end, and false keeps the caller from going on
// with the tables.
bool z4openedWithoutError()
{
    const std::int16_t code = z4errorCode(-5);
    if (code == 0) return true;
    z4engineErrorBox(code);
    z4errorCode(0);
    appEnd();
    return false;
}

std::int16_t z4flushEngine()
{
    CODE4* c = engineObj();
    return c ? narrow(::code4flush(c)) : std::int16_t(0);
}

void z4deferSyncs(bool on) { n4deferSyncs(on); }
bool z4syncsDeferred() { return n4syncsDeferred(); }
std::int16_t z4syncDeferred() { return n4syncDeferred(engineObj()); }

std::int16_t z4unlockAll()
{
    CODE4* c = engineObj();
    return c ? narrow(cb::code4unlock(c)) : std::int16_t(0);
}

void z4optStart()
{
    if (CODE4* c = engineObj()) ::code4optStart(c);
}

void z4closeAll()
{
    CODE4* c = engineObj();
    // The cached filter expression belongs to one of the tables about to close, so it is freed
    // while that table still exists.
    z4filterTrue(0);
    // Runs without an engine as well, so that the handle list is cleared in either case.
    for (dbHndl h = 1; h <= maxDatabases; ++h) fl4releaseHandle(h);
    if (c) {
        ::code4optSuspend(c);
        cb::code4close(c);
    }
}
