/*
 * Keeps an in-memory list of the MAGAZYNY records, sorted by number or by name, and answers walks,
 * lookups and flag queries about them. One control record in the same table holds a change
 * counter: mag4InitTable finds or makes it, mag4Touch raises it, and mag4Refresh reloads the list
 * when the value read differs from the cached one. An order must be chosen through mag4SetOrder or
 * mag4Reload first; until then the walks and mag4Find return nothing. The list, its state and the
 * cached counter are shared globals without any locking among threads.
 */
#include "trade/T3_MAG.h"

#include "trade/texts.h"

#include "data/BQ_FILE.h"
#include "data/CB_COUNT.h"
#include "data/CB_STATE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "platform/system/sysclock.h"
#include "ui/MV_UTILS.h"

namespace {

// Fields of MAGAZYNY.
enum : int {
    F_IDLAN = 1,
    F_IDM = 2,
    F_INDEKS = 3,
    F_NAZWA = 4,
    F_ULNR = 5,
    F_KODMIASTO = 6,
    F_TEL = 7,
    F_RABAT = 10,
    F_FLAGS = 11,
    F_KONTO = 12,
};

constexpr std::int32_t kCounterLimit = 999999;
// Compared with "greater than": 9999 ms after the last check the cached list is still used, at
// 10000 ms the counter is read again.
constexpr std::int64_t kCheckInterval = 9999; // ms; a check needs more than this
constexpr int kMaxEntries = 999;

const QString kControlBranch = QStringLiteral("@");
const QString kTagIdm = QStringLiteral("MgIDM");
const QString kTagIndeks = QStringLiteral("MgINDEKS");
const QString kTagNazwa = QStringLiteral("MgNAZWA");

std::vector<MagEntry> g_list;
// 0: no order chosen yet, 1: order known but the list must be read at the next refresh, 2: list
// loaded and only the counter is checked.
int g_state = 0;
bool g_byNumber = true;
std::int32_t g_counter = 0;
std::int32_t g_controlRec = 0;
std::int64_t g_lastCheck = 0;
// Called between the unlocked look at the table and the file lock in mag4InitTable, the point
// where another workstation could step in.
void (*g_initObserver)() = nullptr;

dbHndl table() { return hMagazyny; }

// All three marks must match: branch "@", IDM 0 and flags beginning with C. mag4Touch tests them
// again before it writes, as the cached record number alone does not prove what the record holds.
bool isControlRecord(dbHndl h)
{
    return z4readStr(h, F_IDLAN) == kControlBranch && z4readLong(h, F_IDM) == 0
        && z4readChars(h, F_FLAGS).startsWith(QLatin1Char('C'));
}

// The control record has no field of its own for the counter, which is stored as decimal text in
// NAZWA.
std::int32_t counterOf(dbHndl h) { return static_cast<std::int32_t>(ut7val(z4readStr(h, F_NAZWA))); }

// Looks for the control record: true when it holds a valid counter (both cached then).
bool findControl(dbHndl h)
{
    g_controlRec = 0;
    g_counter = 0;
    if (z4recCount(h) > 0 && z4seek(h, kTagIdm, dbf4keyMgIDM(kControlBranch, 0)) == 0 && isControlRecord(h)) {
        // Set even when the counter turns out not to be positive, so that after a false result
        // mag4InitTable can tell a spoilt control record (number above 0) from a missing one (0).
        g_controlRec = z4recNo(h);
        g_counter = counterOf(h);
    }
    return g_controlRec > 0 && g_counter > 0;
}

QString addressOf(dbHndl h)
{
    const QString town = z4readStr(h, F_KODMIASTO);
    const QString street = z4readStr(h, F_ULNR);
    return town.isEmpty() ? street : town + QStringLiteral(", ") + street;
}

// The pointer goes into g_list and is valid only until the next load or clear, so use it before
// anything that may refresh. The branch is compared too, since equal IDMs may occur in different
// branches.
const MagEntry* entryById(const QString& branch, std::int32_t idm)
{
    for (const MagEntry& e : g_list)
        if (e.IDM == idm && e.branch == branch) return &e;
    return nullptr;
}

const MagEntry* entryByNumber(const QString& branch, std::int32_t number)
{
    for (const MagEntry& e : g_list)
        if (e.INDEKS == number && e.branch == branch) return &e;
    return nullptr;
}

} // namespace

int mag4InitTable()
{
    const dbHndl h = table();
    if (h == 0 || !dbData(h)) return 1;
    db4KeepState keep(h);
    g_lastCheck = sysclock::tickMs();
    // A table with exactly one record holds just the control record, so the first warehouse is
    // still missing and the locked part must run.
    if (findControl(h) && z4recCount(h) != 1) return 0;
    // Made once: under the file lock everything is looked at again, so of two
    // workstations that found the records missing at once only the first makes them.
    if (g_initObserver) g_initObserver();
    if (c4lockRetry(h, trtext::warehouseSetUp, [h] { return z4lockAll(h); }) != 0) return 1;
    int result = 0;
    if (!findControl(h)) {
        if (g_controlRec > 0) {
            // A control record whose counter was spoilt starts again at 1 (a second one
            // would never be found after it).
            z4writeStr(QStringLiteral("1"), h, F_NAZWA);
            z4flushRec(h);
            g_counter = 1;
        } else if (z4appendStart(h, 0) == 0) {
            z4writeStr(kControlBranch, h, F_IDLAN);
            z4writeLong(0, h, F_IDM);
            z4writeLong(0, h, F_INDEKS);
            z4writeStr(QStringLiteral("CNT"), h, F_FLAGS);
            z4writeStr(QStringLiteral("1"), h, F_NAZWA);
            z4writeStr(trtext::controlData, h, F_ULNR);
            const std::int32_t rec = z4append(h);
            if (rec > 0) {
                g_controlRec = rec;
                g_counter = 1;
            } else {
                result = 1;
            }
        } else {
            result = 1;
        }
    }
    // Counted after the control record is in place: an empty table now has 1 record and gets its
    // first warehouse, while a table that already held 3 warehouses has 4 and gets none. It also
    // completes a set-up that stopped after the control record.
    if (result == 0 && z4recCount(h) == 1) {
        if (z4appendStart(h, 0) == 0) {
            z4writeStr(fl4.branchId, h, F_IDLAN);
            z4writeLong(1, h, F_IDM);
            z4writeLong(1, h, F_INDEKS);
            z4writeStr(trtext::mainWarehouse, h, F_NAZWA);
            z4writeLong(2, h, F_KONTO);
            z4writeStr(QStringLiteral("00"), h, F_FLAGS);
            z4writeStr(QStringLiteral("0%"), h, F_RABAT);
            if (z4append(h) <= 0) result = 1;
        } else {
            result = 1;
        }
    }
    z4flush(h); // writes and lets the file go
    return result;
}

// The first call only notes the order and leaves the reading to the next refresh. Later calls do
// nothing unless the order really changes.
void mag4SetOrder(bool byNumber)
{
    if (g_state == 0) {
        g_state = 1;
        g_byNumber = byNumber;
        return;
    }
    if (byNumber == g_byNumber) return;
    g_byNumber = byNumber;
    mag4Load();
    // A successful load has set the state to 2; going back to 1 makes the next mag4Refresh read
    // the table again instead of only checking the counter.
    g_state = 1;
}

// Leaves g_state alone, so a list cleared in state 2 stays empty until the order or the counter
// changes or mag4Load is called.
std::int16_t mag4Clear()
{
    g_list.clear();
    return 0;
}

std::int16_t mag4Load()
{
    mag4Clear();
    const dbHndl h = table();
    // With the table closed the list stays empty and the state is not raised to 2, so a pending
    // load is tried again at the next refresh.
    if (h == 0 || !dbData(h)) return 0;
    g_list.reserve(static_cast<std::size_t>(std::max<std::int32_t>(0, z4recCount(h))));
    {
        db4KeepState keep(h);
        z4hideDeleted(h, -1);
        z4setFilterExpr(h, QString());
        QString tag = g_byNumber ? kTagIndeks : kTagNazwa;
        // In number order the range is limited to the branch fl4.branchId and its own result
        // starts the loop. In name order the comma drops the range's result and z4top's decides.
        std::int16_t r = g_byNumber ? z4setRange(h, 1, tag, fl4.branchId, fl4.branchId)
                                    : (z4setRange(h, 0, tag, QString(), QString()), z4top(h));
        for (; r == 0 && static_cast<int>(g_list.size()) < kMaxEntries; r = z4skip(h, 1)) {
            const QString flags = z4readStr(h, F_FLAGS);
            // A first flag of 2 keeps the warehouse out of the list. The skip still advances the
            // loop, and such records do not count towards kMaxEntries.
            if (flags.startsWith(QLatin1Char('2'))) continue;
            MagEntry e;
            e.branch = z4readStr(h, F_IDLAN);
            e.IDM = z4readLong(h, F_IDM);
            e.INDEKS = z4readLong(h, F_INDEKS);
            e.name = z4readStr(h, F_NAZWA);
            e.tel = z4readStr(h, F_TEL);
            e.address = addressOf(h);
            e.flags = flags;
            g_list.push_back(e);
        }
    }
    g_state = 2;
    return 0;
}

// Returns -1 while no order is chosen. In state 2 the table is touched at most once per interval,
// and the list is read again only if the counter moved.
std::int16_t mag4Refresh()
{
    if (g_state == 0) return -1;
    if (g_state == 1) return mag4Load();
    const dbHndl h = table();
    const std::int64_t now = sysclock::tickMs();
    if (g_controlRec > 0 && h != 0 && now - g_lastCheck > kCheckInterval) {
        const std::int32_t back = z4recNo(h);
        std::int32_t counter = g_counter;
        if (z4go(h, g_controlRec) == 0) counter = counterOf(h);
        // The check moves the table to the control record, so the caller's position is put back
        // when it was a real record number.
        if (back > 0 && back != g_controlRec && back <= z4recCount(h)) z4go(h, back);
        g_lastCheck = now;
        if (counter != g_counter) {
            mag4Load();
            // mag4Load does not touch the counter; without this line every later check would see a
            // difference and reload.
            g_counter = counter;
        }
    }
    return 0;
}

void mag4Reload(bool byNumber)
{
    // Walking the list from cursor 1 triggers the refresh that performs a load still pending after
    // the order was set.
    mag4SetOrder(byNumber);
    int cursor = 1;
    while (!mag4NextText(cursor, 0).isEmpty()) { }
}

// Raises the counter so that stations holding a list, this one included, reload at their next
// check: g_counter is deliberately not updated here. Returns -1 without a known control record or
// table, -2 when locking or positioning fails, -3 when the record is no longer the control record.
std::int16_t mag4Touch()
{
    const dbHndl h = table();
    if (g_controlRec <= 0 || h == 0) return -1;
    const std::int32_t back = z4recNo(h);
    // Under the control record's lock, so that two stations never lose a change.
    if (c4lockRetry(h, trtext::warehouseChange, [h] { return z4lock(h, g_controlRec); }) != 0) return -2;
    std::int16_t result = 0;
    if (z4go(h, g_controlRec) != 0) {
        result = -2;
    } else if (!isControlRecord(h)) {
        result = -3;
    } else {
        std::int32_t n = counterOf(h) + 1;
        // Wraps to 1 and not 0, as findControl accepts only a positive counter: 999999 + 1 gives
        // 1.
        if (n > kCounterLimit) n = 1;
        z4writeStr(QString::number(n), h, F_NAZWA);
    }
    z4flush(h); // writes and lets the record go
    if (back >= 1 && back <= z4recCount(h)) z4go(h, back);
    return result;
}

// The cursor counts from 1; a value of 1 or less restarts the walk and is the only point where the
// list is refreshed. Past the end the text is empty and the cursor stays.
QString mag4NextText(int& cursor, int layout)
{
    if (g_state == 0) return QString();
    if (cursor <= 1) {
        cursor = 1;
        mag4Refresh();
    }
    if (cursor > static_cast<int>(g_list.size())) return QString();
    const MagEntry& e = g_list[static_cast<std::size_t>(cursor - 1)];
    ++cursor;
    const QString name = g_byNumber
        ? (QString::number(e.INDEKS) + QLatin1Char('.')).leftJustified(4, QLatin1Char(' ')) + e.name
        : e.name;
    if (layout == 1) return name + QStringLiteral(" \t") + e.address;
    if (e.address.trimmed().isEmpty()) return name;
    return name + QStringLiteral("  (") + e.address + QLatin1Char(')');
}

QString mag4Next(int& cursor, std::int32_t& idm, std::int32_t& number)
{
    // Cleared first, so that past the end the caller does not keep the previous entry's numbers.
    idm = 0;
    number = 0;
    if (g_state == 0) return QString();
    if (cursor <= 1) {
        cursor = 1;
        mag4Refresh();
    }
    if (cursor > static_cast<int>(g_list.size())) return QString();
    const MagEntry& e = g_list[static_cast<std::size_t>(cursor - 1)];
    ++cursor;
    idm = e.IDM;
    number = e.INDEKS;
    return e.name;
}

// A positive idm wins over number, and the missing values are filled in. The list is asked first;
// a warehouse not in it, such as one with first flag 2, is sought in the table. When nothing is
// found the outputs stay as they came in.
std::int16_t mag4Find(const QString& branch, std::int32_t& idm, std::int32_t& number, QString& name)
{
    if (mag4Refresh() == -1) return -1;
    const dbHndl h = table();
    if (idm > 0) {
        if (const MagEntry* e = entryById(branch, idm)) {
            number = e->INDEKS;
            name = e->name;
            return 0;
        }
        if (h == 0) return -1;
        db4KeepState keep(h);
        const std::int16_t r = z4seek(h, kTagIdm, dbf4keyMgIDM(branch, idm));
        if (r == 0) {
            number = z4readLong(h, F_INDEKS);
            name = z4readStr(h, F_NAZWA);
        }
        return r;
    }
    if (number > 0) {
        if (const MagEntry* e = entryByNumber(branch, number)) {
            idm = e->IDM;
            name = e->name;
            return 0;
        }
        if (h == 0) return -1;
        db4KeepState keep(h);
        const std::int16_t r = z4seek(h, kTagIndeks, dbf4keyMgINDEKS(branch, number));
        if (r == 0) {
            idm = z4readLong(h, F_IDM);
            name = z4readStr(h, F_NAZWA);
        }
        return r;
    }
    return -1;
}

// Active means present in the loaded list, so the answer is false before an order is chosen, and
// in number order for branches other than fl4.branchId.
bool mag4IsActive(const QString& branch, std::int32_t idm)
{
    mag4Refresh();
    return entryById(branch, idm) != nullptr;
}

// Positions count from 1. A blank or a position past the end reads as "0": with flags "1 3",
// position 2 and position 5 both give "0".
QString mag4FlagCur(int position)
{
    const dbHndl h = table();
    if (h == 0 || position < 1) return QString();
    const QString flags = z4readChars(h, F_FLAGS);
    const QChar c = position <= flags.size() ? flags.at(position - 1) : QLatin1Char(' ');
    return c == QLatin1Char(' ') ? QStringLiteral("0") : QString(c);
}

QString mag4Flag(const QString& branch, std::int32_t idm, int position)
{
    const dbHndl h = table();
    if (h == 0) return QString();
    db4KeepState keep(h);
    if (z4seek(h, kTagIdm, dbf4keyMgIDM(branch, idm)) != 0) return QString();
    return mag4FlagCur(position);
}

// Gaps before the position are filled with zeros: flags "1" with value "2" at position 4 become
// "1002". An empty or blank value stores "0". The field is written here without a lock or flush.
QString mag4SetFlagCur(const QString& value, int position)
{
    const dbHndl h = table();
    if (h == 0 || position < 1) return QString();
    QString flags = z4readChars(h, F_FLAGS);
    while (flags.endsWith(QLatin1Char(' '))) flags.chop(1);
    if (flags.size() < position) flags = flags.leftJustified(position, QLatin1Char('0'));
    const QChar c = value.isEmpty() || value.at(0) == QLatin1Char(' ') ? QLatin1Char('0') : value.at(0);
    flags[position - 1] = c;
    z4writeStr(flags, h, F_FLAGS);
    return QString(c);
}

// Unlike mag4Flag, this leaves the table standing on the warehouse whose flag was set.
QString mag4SetFlag(const QString& branch, std::int32_t idm, const QString& value, int position)
{
    const dbHndl h = table();
    if (h == 0 || z4seek(h, kTagIdm, dbf4keyMgIDM(branch, idm)) != 0) return QString();
    return mag4SetFlagCur(value, position);
}

const std::vector<MagEntry>& mag4Entries() { return g_list; }
int mag4State() { return g_state; }
std::int32_t mag4Counter() { return g_counter; }
std::int32_t mag4ControlRec() { return g_controlRec; }

void mag4setInitObserver(void (*observer)()) { g_initObserver = observer; }

// g_initObserver is not reset and stays installed.
void mag4resetForTests()
{
    g_list.clear();
    g_state = 0;
    g_byNumber = true;
    g_counter = 0;
    g_controlRec = 0;
    g_lastCheck = 0;
}
