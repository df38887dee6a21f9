/*
 * Keeps the stock of goods per warehouse in TOW_MAG and the component lines of kits in TOW_KPL.
 * Most stock routines first bring TOW_MAG to the wanted record with tm4Seek, and changes then go
 * through one lock, reread, write and flush sequence, unless tm4SetLocked holds the whole table. A
 * kit's stock is computed from its components: tm4Stan hands a kit to kpl_StanMag, which calls
 * tm4Stan again for each component in the same warehouse. Adding or removing a component line also
 * updates the marks on the goods cards and in the kit's stock records, and these marks decide
 * which path tm4Stan takes.
 */
#include "trade/T3_TM.h"

#include "trade/AP_DOKUMENT.h"
#include "trade/texts.h"

#include "data/CB_N4.h"
#include "data/CB_STATE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/T3_DBUTL.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// TOW_MAG
enum : int {
    F_TM_IDLAN = 1,
    F_TM_IDM = 2,
    F_TM_IDT = 3,
    // The physical quantity. For a kit tm4Stan does not read it, nor the next field, but computes
    // both from the components.
    F_TM_ILOSC = 4,
    F_TM_DYSP = 5,
    F_TM_MIN = 6,
    F_TM_LOKAL = 7,
    F_TM_BLOK = 8,
    // Character 1 is a digit holding the TM_ bits; code that changes a bit must keep the
    // characters after it.
    F_TM_FLAGS = 9,
};
// TOW_KPL
enum : int { F_KP_IDLAN = 1, F_KP_IDT = 2, F_KP_IDTK = 3, F_KP_ILOSC = 4, F_KP_FLAGS = 5 };
// MAGAZYNY
enum : int { F_MG_IDLAN = 1, F_MG_IDM = 2, F_MG_FLAGS = 11 };

const QString kTagTmIdt = QStringLiteral("TmIDT");
const QString kTagKplIdt = QStringLiteral("KplIDT");
const QString kTagKplIdtk = QStringLiteral("KplIDTK");
const QString kTagThIdt = QStringLiteral("ThIDT");
constexpr std::int16_t kLockRounds = 3;
// Kits inside kits deeper than this are taken for a kit that contains itself.
constexpr int kMaxKitDepth = 16;

// True while tm4SetLocked holds the whole of TOW_MAG. Record locks and flushes on that table are
// then skipped; it says nothing about TOW_KPL or TOW_HURT.
bool g_held = false;
// How many kpl_StanMag calls are running inside one another; it ends the recursion when kits
// contain each other.
int g_kitDepth = 0;

QString branchOr(const QString& b) { return b.isEmpty() ? fl4.branchId : b; }
// Zero-padded to a fixed width, 42 giving "0000042", so that a prefix search for one id cannot
// match a longer one.
QString digits7(std::int32_t v) { return QStringLiteral("%1").arg(v, 7, 10, QLatin1Char('0')); }
Money toMoney(double v) { return Money::fromDouble(v).value_or(Money()); }

int digitOf(const QString& flags) { return flags.isEmpty() ? 0 : db4digitValue(flags.left(1)); }
// Digits above 9 continue with letters: 11 is written as B.
QChar digitChar(int v) { return v < 10 ? QChar(u'0' + v) : QChar(u'A' + (v - 10)); }
// The flags text with digit 1 replaced, the other characters kept.
QString withDigit(QString flags, int value)
{
    if (flags.isEmpty()) return QString(digitChar(value));
    flags[0] = digitChar(value);
    return flags;
}

int tmDigit() { return digitOf(z4readChars(hTowMag, F_TM_FLAGS)); }
bool onRecord(dbHndl h) { return h != 0 && z4recNo(h) > 0 && z4eof(h) == 0; }

// Runs a change of the current record: under its lock, read again, and flushed; or as it
// stands while the table is held by the caller.
std::int16_t writeCurrent(dbHndl h, const std::function<void()>& write, bool held)
{
    // The write callback runs after the record is read again, so a value that depends on the old
    // contents must be read inside the callback, not before. While the table is held nothing is
    // flushed here; tm4SetLocked(false) does it. -1 means there is no current record or its lock
    // was not obtained.
    std::int32_t rec = z4recNo(h);
    if (held) {
        write();
        return 0;
    }
    if (rec <= 0 || z4lockWait(h, rec, kLockRounds) != 0) return -1;
    z4go(h, rec);
    write();
    return z4flush(h);
}

// Sets and clears bits of digit 1 of the goods card's FLAGS: false when there is no card.
bool cardBits(const QString& branch, std::int32_t goods, int set, int clear)
{
    // The result tells only whether the card exists. `held` is passed as false because g_held
    // covers TOW_MAG, not the goods cards.
    if (hTowHurt == 0) return false;
    db4KeepState keep(hTowHurt);
    if (z4seek(hTowHurt, kTagThIdt, dbf4keyThIDT(branch, goods)) != 0) return false;
    const int field = z4fieldNumber(hTowHurt, QStringLiteral("FLAGS"));
    const QString flags = z4readChars(hTowHurt, field);
    // Clearing wins over setting: digit 5 with set 2 and clear 1 gives 7, then 6.
    const int value = (digitOf(flags) | set) & ~clear;
    // An unchanged digit costs no lock, but empty flags are written even for 0, so that the field
    // holds a digit afterwards.
    if (value != digitOf(flags) || flags.isEmpty())
        writeCurrent(
            hTowHurt, [&] { z4writeChars(withDigit(z4readChars(hTowHurt, field), value), hTowHurt, field); }, false);
    return true;
}

// FLAGS of the goods item's first stock record, "" when it has none.
QString firstFlags(const QString& branch, std::int32_t goods)
{
    // Warehouse 0 makes a key that is used as a prefix: it matches the item's records in every
    // warehouse. The same key drives the other walks over an item's stock.
    const QString key = dbf4keyTmIDT(branch, goods, 0);
    if (z4seek(hTowMag, kTagTmIdt, key) == 0 && z4keyValue(hTowMag).startsWith(key))
        return z4readChars(hTowMag, F_TM_FLAGS);
    return QString();
}

// Seeks the record, making it (empty location) when it is missing: false when it can't.
bool seekOrMake(const QString& branch, std::int32_t warehouse, std::int32_t goods)
{
    if (tm4Seek(branch, warehouse, goods) == 0) return true;
    return tm4Append(branch, warehouse, goods, QString()) > 0;
}

} // namespace

// Returns 0 with TOW_MAG on the record. When the current record is already the wanted one it is
// only read again by number, which spares the index search in runs of calls for the same item. An
// empty branch means the program's own.
std::int16_t tm4Seek(const QString& branchIn, std::int32_t warehouse, std::int32_t goods)
{
    if (hTowMag == 0) return -1;
    const QString branch = branchOr(branchIn);
    if (onRecord(hTowMag) && z4deleted(hTowMag) == 0 && z4readStr(hTowMag, F_TM_IDLAN) == branch
        && z4readLong(hTowMag, F_TM_IDM) == warehouse && z4readLong(hTowMag, F_TM_IDT) == goods)
        return z4go(hTowMag, z4recNo(hTowMag));
    return z4seek(hTowMag, kTagTmIdt, dbf4keyTmIDT(branch, goods, warehouse));
}

// Makes the stock record with zero quantities and leaves TOW_MAG on it. The first digit of FLAGS
// is derived from the goods card, so an item without a card gets no record and the result is 0.
std::int32_t tm4Append(const QString& branchIn, std::int32_t warehouse, std::int32_t goods, const QString& location)
{
    if (hTowMag == 0 || hTowHurt == 0) return 0;
    const QString branch = branchOr(branchIn);
    int digit = 0;
    {
        // This block ends before the append starts, so the goods table is back in its place by
        // then.
        db4KeepState keep(hTowHurt);
        if (z4seek(hTowHurt, kTagThIdt, dbf4keyThIDT(branch, goods)) != 0) return 0;
        if (tow__IsServiceGroup(z4readLong(hTowHurt, z4fieldNumber(hTowHurt, QStringLiteral("GRUPA")))))
            digit |= TM_SERVICE;
        if (digitOf(z4readChars(hTowHurt, z4fieldNumber(hTowHurt, QStringLiteral("FLAGS")))) & CARD_KIT)
            digit |= TM_KIT;
    }
    if (z4appendStart(hTowMag, 0) != 0) return 0;
    z4blank(hTowMag);
    z4writeStr(branch, hTowMag, F_TM_IDLAN);
    z4writeLong(warehouse, hTowMag, F_TM_IDM);
    z4writeLong(goods, hTowMag, F_TM_IDT);
    z4writeDouble(0, hTowMag, F_TM_ILOSC);
    z4writeDouble(0, hTowMag, F_TM_DYSP);
    z4writeDouble(0, hTowMag, F_TM_MIN);
    z4writeStr(location, hTowMag, F_TM_LOKAL);
    z4writeStr(QString(digitChar(digit)), hTowMag, F_TM_FLAGS);
    const std::int32_t rec = z4append(hTowMag);
    if (rec <= 0) return 0;
    // While the table is held the new record is flushed with everything else at release.
    if (!g_held) z4flush(hTowMag);
    z4go(hTowMag, rec);
    return rec;
}

// Walks MAGAZYNY by record number and makes the item's missing stock records; returns how many
// were made. Existing ones are left as they are.
std::int32_t tm4AddToAllMag(const QString& branchIn, std::int32_t goods)
{
    if (hTowMag == 0 || hMagazyny == 0) return 0;
    const QString branch = branchOr(branchIn);
    db4KeepState keep(hMagazyny);
    std::int32_t made = 0;
    const std::int32_t count = z4recCount(hMagazyny);
    for (std::int32_t rec = 1; rec <= count; ++rec) {
        if (z4go(hMagazyny, rec) != 0 || z4deleted(hMagazyny)) continue;
        // Warehouses of this branch only: another branch's ids mean other warehouses.
        if (z4readStr(hMagazyny, F_MG_IDLAN) != branch) continue;
        const std::int32_t idm = z4readLong(hMagazyny, F_MG_IDM);
        // Warehouses without a positive id, or with bit 2 in the first flags digit, get no record:
        // digit 3 is skipped, digit 1 is not.
        if (idm <= 0 || (digitOf(z4readChars(hMagazyny, F_MG_FLAGS)) & 2)) continue;
        if (tm4Seek(branch, idm, goods) == 0) continue;
        if (tm4Append(branch, idm, goods, QString()) > 0) ++made;
    }
    return made;
}

std::int16_t tm4InitAllMag(const QString& branch, std::int32_t goods, const QString& flags)
{
    // The records are made first, so that the flags written next reach the new ones too.
    tm4AddToAllMag(branch, goods);
    return tm4SetFlags(branch, goods, flags);
}

// Writes the whole flags text, not just one digit, into every stock record of the item. FLAGS is
// no part of the key being walked, so the writes do not move records within the walk.
std::int16_t tm4SetFlags(const QString& branchIn, std::int32_t goods, const QString& flags)
{
    if (hTowMag == 0) return 0;
    const QString key = dbf4keyTmIDT(branchOr(branchIn), goods, 0);
    bool changed = false;
    for (std::int16_t rc = z4seek(hTowMag, kTagTmIdt, key); rc == 0 && z4keyValue(hTowMag).startsWith(key);
         rc = z4skip(hTowMag, 1)) {
        if (z4readStr(hTowMag, F_TM_FLAGS) == flags) continue;
        std::int32_t rec = z4recNo(hTowMag);
        // A record that can't be locked ends the walk with -1; the records before it keep the new
        // flags and are flushed.
        if (!g_held && z4lockWait(hTowMag, rec, kLockRounds) != 0) {
            z4flush(hTowMag);
            return -1;
        }
        z4writeStr(flags, hTowMag, F_TM_FLAGS);
        changed = true;
    }
    if (!g_held && changed) return z4flush(hTowMag);
    return 0;
}

// Reads the current record only, so the caller must have positioned TOW_MAG. Positions count from
// 1.
std::int16_t tm4Flag(int position)
{
    if (!onRecord(hTowMag) || position < 1) return 0;
    return db4digitValue(z4readChars(hTowMag, F_TM_FLAGS).mid(position - 1, 1));
}

QString tm4Lokal(const QString& branch, std::int32_t warehouse, std::int32_t goods)
{
    if (tm4Seek(branch, warehouse, goods) != 0) return QString();
    return z4readStr(hTowMag, F_TM_LOKAL);
}

std::int16_t tm4SetLokal(const QString& branch, std::int32_t warehouse, std::int32_t goods, const QString& location)
{
    if (hTowMag == 0) return -1;
    if (tm4Seek(branch, warehouse, goods) != 0) {
        // Clearing the location of an item with no record here has nothing to change, so no record
        // is made for it.
        if (location.trimmed().isEmpty()) return 0;
        return tm4Append(branch, warehouse, goods, location) > 0 ? 0 : -1;
    }
    return writeCurrent(
        hTowMag, [&] { z4writeStr(location, hTowMag, F_TM_LOKAL); }, g_held);
}

QString tm4Blok(const QString& branch, std::int32_t warehouse, std::int32_t goods)
{
    if (tm4Seek(branch, warehouse, goods) != 0) return QString();
    return z4readChars(hTowMag, F_TM_BLOK).left(1).trimmed();
}

std::int16_t tm4SetBlok(const QString& branch, std::int32_t warehouse, std::int32_t goods, const QString& letterIn)
{
    if (hTowMag == 0) return -1;
    const QString letter = letterIn.trimmed();
    if (tm4Seek(branch, warehouse, goods) != 0) {
        if (letter.isEmpty()) return 0;
        if (tm4Append(branch, warehouse, goods, QString()) <= 0) return -1;
    }
    // An empty letter is stored as "_", which tm4Blok returns as it stands; a blank field reads as
    // empty.
    const QChar c = letter.isEmpty() ? QChar(u'_') : letter.at(0);
    return writeCurrent(
        hTowMag,
        [&] {
            // Padding to two characters makes index 0 valid for an empty field. Only the first
            // character changes: "AB" with C becomes "CB", and with an empty letter "_B".
            QString blok = z4readChars(hTowMag, F_TM_BLOK).leftJustified(2, QLatin1Char(' '));
            blok[0] = c;
            z4writeChars(blok, hTowMag, F_TM_BLOK);
        },
        g_held);
}

// Returns the state before the call, 1 or 0, so that a nested caller can pass it back and leave an
// outer hold in place. Test for -1 (not locked) before passing it back, since -1 converts to true.
std::int16_t tm4SetLocked(bool on)
{
    const std::int16_t previous = g_held ? 1 : 0;
    if (on == g_held) return previous;
    if (on) {
        if (hTowMag == 0) return -1;
        std::int16_t r = z4lockFile(hTowMag);
        // Only result 50 is tried again, in rounds 0 to 3 with a pause between attempts; another
        // result ends the wait at once.
        for (int round = 0; r == 50 && round <= kLockRounds; ++round) {
            n4retryReset();
            while (r == 50 && n4retryNext()) {
                n4lockBackoff();
                r = z4lockFile(hTowMag);
            }
        }
        if (r != 0) return -1;
        g_held = true;
        return previous;
    }
    g_held = false;
    if (hTowMag) {
        // The writes made during the hold were not flushed one by one. They must reach the file
        // before the lock goes, or another workstation could read the old quantities.
        z4flush(hTowMag);
        z4unlock(hTowMag);
    }
    return previous;
}

bool tm4IsLocked() { return g_held; }

// Result 0 means the quantities count; a service or uncontrolled item returns its bits with both
// quantities zero, so callers must look at the result before treating zero as out of stock. Goods
// 0 means the current record, and warehouse 0 with goods given sums the warehouses. A missing
// record is zero stock with result 0.
std::int16_t tm4Stan(const QString& branchIn, std::int32_t warehouse, std::int32_t goods, Money& available,
                     Money& physical)
{
    available = Money();
    physical = Money();
    if (hTowMag == 0) return 0;
    const QString branch = branchOr(branchIn);
    if (warehouse == 0 && goods != 0) return tm4StanAll(branch, goods, available, physical);
    if (goods != 0) {
        if (tm4Seek(branch, warehouse, goods) != 0) return 0;
    } else if (!onRecord(hTowMag)) {
        return 0;
    }
    const int digit = tmDigit();
    // Tested before the kit bit, so a kit that is also a service or uncontrolled is never computed
    // from its components.
    if (digit & (TM_SERVICE | TM_NOCONTROL)) return std::int16_t(digit & (TM_SERVICE | TM_NOCONTROL));
    if (digit & TM_KIT)
        return kpl_StanMag(z4readStr(hTowMag, F_TM_IDLAN), z4readLong(hTowMag, F_TM_IDM), z4readLong(hTowMag, F_TM_IDT),
                           available, physical);
    available = toMoney(z4readDouble(hTowMag, F_TM_DYSP));
    physical = toMoney(z4readDouble(hTowMag, F_TM_ILOSC));
    return 0;
}

std::int16_t tm4StanAll(const QString& branchIn, std::int32_t goods, Money& available, Money& physical)
{
    available = Money();
    physical = Money();
    if (hTowMag == 0) return 0;
    const QString branch = branchOr(branchIn);
    const QString key = dbf4keyTmIDT(branch, goods, 0);
    std::int16_t result = 0;
    for (std::int16_t rc = z4seek(hTowMag, kTagTmIdt, key); rc == 0 && z4keyValue(hTowMag).startsWith(key);
         rc = z4skip(hTowMag, 1)) {
        const int digit = tmDigit();
        if (digit & (TM_SERVICE | TM_NOCONTROL)) {
            // The bits of the skipped records are collected, so a nonzero result can come together
            // with quantities summed from the other records.
            result |= std::int16_t(digit & (TM_SERVICE | TM_NOCONTROL));
            continue;
        }
        if (digit & TM_KIT) {
            Money a, p;
            const std::int32_t idm = z4readLong(hTowMag, F_TM_IDM);
            // Computing the kit reads its components in this same table; the position is restored
            // before the next z4skip, or the walk would go on from a component's record. Each
            // warehouse is computed alone: component A only in warehouse 1 and B only in warehouse
            // 2 make no kit in either.
            db4KeepState keep(hTowMag);
            kpl_StanMag(branch, idm, goods, a, p);
            available += a;
            physical += p;
            continue;
        }
        available += toMoney(z4readDouble(hTowMag, F_TM_DYSP));
        physical += toMoney(z4readDouble(hTowMag, F_TM_ILOSC));
    }
    return result;
}

// A positive warehouse gives that record's minimum, otherwise the minimums of the item's records
// are added up. Service and uncontrolled records count as zero.
Money tm4StanMin(const QString& branchIn, std::int32_t warehouse, std::int32_t goods)
{
    if (hTowMag == 0) return Money();
    const QString branch = branchOr(branchIn);
    if (warehouse > 0) {
        if (tm4Seek(branch, warehouse, goods) != 0) return Money();
        if (tmDigit() & (TM_SERVICE | TM_NOCONTROL)) return Money();
        return toMoney(z4readDouble(hTowMag, F_TM_MIN));
    }
    Money sum;
    const QString key = dbf4keyTmIDT(branch, goods, 0);
    for (std::int16_t rc = z4seek(hTowMag, kTagTmIdt, key); rc == 0 && z4keyValue(hTowMag).startsWith(key);
         rc = z4skip(hTowMag, 1))
        if (!(tmDigit() & (TM_SERVICE | TM_NOCONTROL))) sum += toMoney(z4readDouble(hTowMag, F_TM_MIN));
    return sum;
}

std::int16_t tm4SetMin(const QString& branch, std::int32_t warehouse, std::int32_t goods, Money minimum)
{
    if (hTowMag == 0) return -1;
    if (goods != 0) {
        // A minimum set without a warehouse goes to warehouse 1; tm4ChangeStan refuses that case
        // instead.
        if (warehouse == 0) warehouse = 1;
        if (!seekOrMake(branch, warehouse, goods)) return -1;
    } else if (!onRecord(hTowMag)) {
        return -1;
    }
    return writeCurrent(
        hTowMag, [&] { z4writeDouble(minimum.toDouble(), hTowMag, F_TM_MIN); }, g_held);
}

// Adds signed amounts to both quantities, making the stock record when it is missing. With
// physical 10 and available 7, deltas 0 and -3 leave 10 and 4. Two zero deltas return before a
// record could be made.
std::int16_t tm4ChangeStan(const QString& branch, std::int32_t warehouse, std::int32_t goods, Money physicalDelta,
                           Money availableDelta)
{
    if (physicalDelta.isZero() && availableDelta.isZero()) return 0;
    if (hTowMag == 0) return -1;
    if (goods != 0) {
        if (warehouse == 0) return -1;
        if (!seekOrMake(branch, warehouse, goods)) return -1;
    } else if (!onRecord(hTowMag)) {
        return -1;
    }
    // Such items keep no quantities, so the change counts as done and nothing is written to them.
    if (tmDigit() & (TM_SERVICE | TM_NOCONTROL)) return 0;
    // Read, add and write under the lock: the record is read again once locked, so a
    // change another workstation made meanwhile is kept.
    return writeCurrent(
        hTowMag,
        [&] {
            const Money physical = toMoney(z4readDouble(hTowMag, F_TM_ILOSC)) + physicalDelta;
            const Money available = toMoney(z4readDouble(hTowMag, F_TM_DYSP)) + availableDelta;
            z4writeDouble(physical.toDouble(), hTowMag, F_TM_ILOSC);
            z4writeDouble(available.toDouble(), hTowMag, F_TM_DYSP);
        },
        g_held);
}

// --- Kits ---------------------------------------------------------------------------------
std::int32_t Kpl_FreeRec()
{
    // Finds a component line to fill: one that Kpl_ItemDel emptied, otherwise a new one. Emptied
    // lines keep their branch and have id 0, so they stand together under the key of the branch
    // and seven zeros. A reused line is returned locked, for the caller to fill.
    if (hTowKpl == 0) return 0;
    const QString key = fl4.branchId + digits7(0);
    // The numbers are gathered first because trying a record moves the table, which would disturb
    // the walk along the index.
    std::vector<std::int32_t> emptied;
    for (std::int16_t rc = z4seek(hTowKpl, kTagKplIdt, key); rc == 0 && z4keyValue(hTowKpl).startsWith(key);
         rc = z4skip(hTowKpl, 1))
        emptied.push_back(z4recNo(hTowKpl));
    for (std::int32_t rec : emptied) {
        if (z4lockWait(hTowKpl, rec, kLockRounds) != 0) continue;
        // Read again once locked: another workstation may have written its component into
        // the record while this one waited.
        if (z4go(hTowKpl, rec) == 0 && s4RereadRecord(hTowKpl) == 0 && z4readLong(hTowKpl, F_KP_IDT) == 0
            && z4readLong(hTowKpl, F_KP_IDTK) == 0)
            return rec;
        z4unlock(hTowKpl);
    }
    const std::int32_t rec = z4appendBlank(hTowKpl);
    return rec > 0 ? rec : 0;
}

// Writes the line first, then marks both cards and the kit's stock records. A missing card only
// brings a message; the line stays and the result is that of its flush.
std::int16_t Kpl_ItemAdd(const QString& branchIn, std::int32_t component, std::int32_t kit, Money perKit)
{
    if (component == 0 || hTowKpl == 0) return -1;
    const QString branch = branchOr(branchIn);
    const std::int32_t rec = Kpl_FreeRec();
    if (rec <= 0 || z4go(hTowKpl, rec) != 0) return -1;
    z4writeStr(branch, hTowKpl, F_KP_IDLAN);
    z4writeLong(component, hTowKpl, F_KP_IDT);
    z4writeLong(kit, hTowKpl, F_KP_IDTK);
    z4writeDouble(perKit.toDouble(), hTowKpl, F_KP_ILOSC);
    z4writeStr(QString(), hTowKpl, F_KP_FLAGS);
    const std::int16_t result = z4flush(hTowKpl);
    if (!cardBits(branch, component, CARD_COMPONENT, 0)) {
        suiteBeep();
        ib7msg(trtext::kitMissingComponent, 0);
    }
    if (!cardBits(branch, kit, CARD_KIT, 0)) {
        suiteBeep();
        ib7msg(trtext::kitMissingKit, 0);
    }
    if (hTowMag) {
        const QString first = firstFlags(branch, kit);
        // Every stock record of the kit gets the flags of its first one with the kit bit added,
        // and warehouses without a record get one, so tm4Stan takes the kit path in each of them.
        tm4InitAllMag(branch, kit, withDigit(first, digitOf(first) | TM_KIT));
    }
    return result;
}

// Empties the line instead of deleting it, so that Kpl_FreeRec can reuse it. The ids are read
// before they are zeroed, because the marks are settled from them afterwards.
std::int16_t Kpl_ItemDel(std::int32_t rec)
{
    if (hTowKpl == 0 || z4go(hTowKpl, rec) != 0 || z4deleted(hTowKpl)) return -1;
    if (z4lockWait(hTowKpl, rec, kLockRounds) != 0) return -1;
    z4go(hTowKpl, rec);
    const QString branch = z4readStr(hTowKpl, F_KP_IDLAN);
    const std::int32_t component = z4readLong(hTowKpl, F_KP_IDT);
    const std::int32_t kit = z4readLong(hTowKpl, F_KP_IDTK);
    z4writeLong(0, hTowKpl, F_KP_IDT);
    z4writeLong(0, hTowKpl, F_KP_IDTK);
    z4writeDouble(0, hTowKpl, F_KP_ILOSC);
    const std::int16_t result = z4flush(hTowKpl);
    // The line is already zeroed and flushed, so a failed seek means no other line uses the
    // component and its mark can go. The kit's mark follows the same rule: it stays while one
    // component line is left.
    if (component != 0 && z4seek(hTowKpl, kTagKplIdt, branch + digits7(component)) != 0)
        cardBits(branch, component, 0, CARD_COMPONENT);
    if (kit != 0 && z4seek(hTowKpl, kTagKplIdtk, branch + digits7(kit)) != 0) {
        cardBits(branch, kit, 0, CARD_KIT);
        if (hTowMag) {
            const QString first = firstFlags(branch, kit);
            if (!first.isEmpty()) tm4SetFlags(branch, kit, withDigit(first, digitOf(first) & ~TM_KIT));
        }
    }
    return result;
}

std::int16_t Kpl_ItemQty(std::int32_t rec, Money perKit)
{
    if (hTowKpl == 0 || z4go(hTowKpl, rec) != 0) return -1;
    // TOW_KPL is outside the hold on TOW_MAG, so the record is always locked here.
    return writeCurrent(
        hTowKpl, [&] { z4writeDouble(perKit.toDouble(), hTowKpl, F_KP_ILOSC); }, false);
}

// The number of whole kits that the components in one warehouse allow: the smallest of stock
// divided by quantity per kit. Stock 10 at 3 per kit and stock 4 at 1 per kit give 3 and 4, so 3
// kits. Returns 3 with zero quantities when the nesting is too deep.
std::int16_t kpl_StanMag(const QString& branchIn, std::int32_t warehouse, std::int32_t kit, Money& available,
                         Money& physical)
{
    const QString branch = branchOr(branchIn);
    // -1 stands for "no component has set a limit yet". It is also what the caller gets when the
    // kit has no lines or only components whose stock is not counted.
    const Money unlimited = Money::fromWhole(-1);
    available = unlimited;
    physical = unlimited;
    if (hTowKpl == 0) return 0;
    db4KeepState keep(hTowKpl);
    if (!keep.saved() || g_kitDepth >= kMaxKitDepth) {
        available = Money();
        physical = Money();
        return 3;
    }
    // Each path after this line must reach the decrement at the end; an added return inside the
    // loop would leave later calls starting at a deeper level.
    ++g_kitDepth;
    const QString key = branch + digits7(kit);
    for (std::int16_t rc = z4seek(hTowKpl, kTagKplIdtk, key); rc == 0 && z4keyValue(hTowKpl).startsWith(key);
         rc = z4skip(hTowKpl, 1)) {
        const std::int32_t component = z4readLong(hTowKpl, F_KP_IDT);
        Money perKit = toMoney(z4readDouble(hTowKpl, F_KP_ILOSC));
        // A missing or negative quantity per kit counts as 1, which also keeps the division below
        // from dividing by zero.
        if (perKit <= Money()) perKit = Money::fromWhole(1);
        Money a, p;
        {
            db4KeepState keepMag(hTowMag);
            // A component with a nonzero result, such as a service, does not limit the number of
            // kits.
            if (tm4Stan(branch, warehouse, component, a, p) != 0) continue;
        }
        const auto kits
            = [&](Money stock) { return Money::fromWhole(stock.isNegative() ? 0 : stock.units() / perKit.units()); };
        const Money ka = kits(a), kp = kits(p);
        // The first limit replaces the -1; a plain minimum would keep -1 for good.
        available = available == unlimited ? ka : std::min(available, ka);
        physical = physical == unlimited ? kp : std::min(physical, kp);
        // Neither number can fall below zero, so the remaining components can't change the result.
        if (available.isZero() && physical.isZero()) break;
    }
    --g_kitDepth;
    return 0;
}

namespace {
// True when one of the kit's components, or a component of theirs, is on the path of kits
// walked down to it, or the walk goes deeper than the stock of a kit is computed.
bool containsPath(const QString& branch, std::vector<std::int32_t>& path)
{
    // A path of 16 ids is still walked; one of 17 is answered as a loop.
    if (static_cast<int>(path.size()) > kMaxKitDepth) return true;
    std::vector<std::int32_t> components;
    {
        // The component ids are copied out and the table restored before going down, because each
        // level walks the same index.
        db4KeepState keep(hTowKpl);
        const QString key = branch + digits7(path.back());
        for (std::int16_t rc = z4seek(hTowKpl, kTagKplIdtk, key); rc == 0 && z4keyValue(hTowKpl).startsWith(key);
             rc = z4skip(hTowKpl, 1))
            if (z4deleted(hTowKpl) == 0) components.push_back(z4readLong(hTowKpl, F_KP_IDT));
    }
    for (const std::int32_t component : components) {
        if (std::find(path.begin(), path.end(), component) != path.end()) return true;
        path.push_back(component);
        const bool loop = containsPath(branch, path);
        // Taking the id off again keeps the path to the direct line of parents. Kits 2 and 3
        // inside kit 1 may both use 4 without a loop, while kit 2 containing 1 is found through
        // the path 1, 2.
        path.pop_back();
        if (loop) return true;
    }
    return false;
}
} // namespace

// Works on the lines stored in TOW_KPL, so a new component counts only once its line is written.
// Kit 0 is answered at once, since the emptied lines stand under id 0.
bool kpl_ContainsItself(const QString& branchIn, std::int32_t kit)
{
    if (hTowKpl == 0 || kit == 0) return false;
    std::vector<std::int32_t> path{kit};
    return containsPath(branchOr(branchIn), path);
}

// Hands over tm4SetFlags as a callback, so the receiver can set stock flags without calling this
// module by name.
void tm4RegisterFlagsWriter() { du4setStockFlagsWriter(tm4SetFlags); }

// Resets the two variables only; a lock still held on TOW_MAG is neither flushed nor released.
void tm4resetForTests()
{
    g_held = false;
    g_kitDepth = 0;
}
