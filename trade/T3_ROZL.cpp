/*
 * Keeps the lots of goods in TOW_PZ in step with the document lines of TOW_DOK. kw4UpdateTowRec
 * chooses by document kind: a receipt finds or appends its lot and has later sales settled again,
 * a sale is spread over the lots with a remainder, and a return changes the lot of a given
 * delivery. A change to an existing lot's sold part goes through locking, reading again, logging
 * to an open journal and writing, in that order. g_held tells these steps that the whole file is
 * already locked, and g_order, loaded from a control record, decides which kinds of lot are used
 * first.
 */
#include "trade/T3_ROZL.h"

#include "trade/T_TRANS.h"
#include "trade/texts.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_N4.h"
#include "data/CB_STATE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"

#include <algorithm>
#include <functional>
#include <set>
#include <vector>

// While true, kw4FindTowRec looks for no existing lot and goes straight to appending one.
bool roz4ForceNew = false;

namespace {

// TOW_PZ
enum : int {
    F_PZ_IDLAN = 1,
    F_PZ_IDF = 2,
    F_PZ_RDOK = 3,
    F_PZ_CDATA = 4,
    F_PZ_POZ = 5,
    F_PZ_EXPOZ = 6,
    F_PZ_IDT = 7,
    F_PZ_IDD = 8,
    F_PZ_GRUPA = 9,
    F_PZ_TYP = 10,
    F_PZ_ILE = 11,
    F_PZ_ILEROZ = 12,
    F_PZ_ILEFAK = 13,
    F_PZ_ILESPRZ = 14,
};
// TOW_DOK
enum : int {
    F_TD_IDLAN = 1,
    F_TD_IDF = 2,
    F_TD_POZ = 3,
    F_TD_IDT = 4,
    F_TD_CDATA = 6,
    F_TD_CENA = 9,
    F_TD_RDOK = 13,
    F_TD_EXPOZ = 15,
};
constexpr int F_PZ_CDATAW = 15;

const QString kTagIdf = QStringLiteral("TPzIDF");
const QString kTagIdt = QStringLiteral("TPzIDT");
const QString kTagIdtr = QStringLiteral("TPzIDTR");
const QString kControlBranch = QStringLiteral("@");
// Lots dated after this day take no part in the re-settling.
const QString kLastDay = QStringLiteral("20991230");
// Extra retry cycles of a lot's lock and of the control record's.
constexpr std::int16_t kLotCycles = 5;
constexpr std::int16_t kOrderCycles = 2;
// Rounds of attempts at the whole-file lock.
constexpr std::int16_t kFileRounds = 3;
// Takes the place of an empty expiry day; being above 90000, it is shown as "?" in roz4RestText.
constexpr std::int32_t kNoExpiry = 99999;

// Copy of the control record's CDATA, the kind letters in the order sales use them. Empty means
// one pass over every kind that takes part, by date alone.
QString g_order;
bool g_held = false;
// The delivery and position that the next "S" or "F" line returns to; roz4SetLine must set them
// before kw4UpdateTowRec runs.
std::int32_t g_returnDoc = 0;
std::int32_t g_returnPos = 0;

QString branchOr(const QString& b) { return b.isEmpty() ? fl4.branchId : b; }
// The zero padding makes text order equal number order in the keys: 42 at width 7 gives "0000042",
// which sorts before "0000100".
QString digits(std::int32_t v, int width) { return QStringLiteral("%1").arg(v, width, 10, QLatin1Char('0')); }
QString goodsPrefix(const QString& branch, std::int32_t goods) { return branch + digits(goods, 7); }
QString dayKey(const QString& date) { return fm4dayNumber(fm4dateValue(date)); }
// One character even when the field is empty, so that a key built with it keeps its length.
QString subOf(const QString& s) { return s.left(1).leftJustified(1, QLatin1Char(' ')); }
Money toMoney(double v) { return Money::fromDouble(v).value_or(Money()); }

Money ile() { return toMoney(z4readDouble(hTowPz, F_PZ_ILE)); }
Money sold() { return toMoney(z4readDouble(hTowPz, F_PZ_ILESPRZ)); }
QChar kindOf() { return z4readChars(hTowPz, F_PZ_TYP).left(1).leftJustified(1, QLatin1Char(' ')).at(0); }
// A blank and "!" both fail this test, so a freshly blanked lot is neither sold from nor given
// back to until a kind is written.
bool takesPart() { return kindOf() > QLatin1Char('!'); }
void setDouble(Money v, int field) { z4writeDouble(v.toDouble(), hTowPz, field); }

// Locks the lot and reads it again, unless the caller holds the table.
bool lockLot(std::int32_t rec)
{
    // Under the whole-file lock no record lock is needed, but the lot still has to become the
    // current record.
    if (g_held) return z4go(hTowPz, rec) == 0;
    if (z4lockWait(hTowPz, rec, kLotCycles) != 0) return false;
    return z4go(hTowPz, rec) == 0;
}
// Writes the changed lot at once, unless the caller holds the table.
void writeLot()
{
    // Under the whole-file lock the changes wait for the flush that roz4SetLocked(false) makes.
    if (!g_held) z4flush(hTowPz);
}
void releaseLot()
{
    if (!g_held) z4unlock(hTowPz);
}

// The lot's image before it changes goes into the open journal; nothing to do outside one.
bool logBefore(std::int32_t rec)
{
    // Call it after lockLot and before the first change, or the journal would hold a stale or
    // already changed image. On false the caller must leave the lot as it is.
    if (!tr4InJournal()) return true;
    return tr4LogRec(hTowPz, rec) == 0;
}

// The whole-file lock of TOW_PZ: the engine's paced attempts, a few rounds, no box.
bool lockWhole()
{
    std::int16_t r = z4lockFile(hTowPz);
    // Only answer 50, locked by someone else, is tried again; another error ends the attempts at
    // once. Rounds 0 to 3 each restart the retry count.
    for (int round = 0; r == 50 && round <= kFileRounds; ++round) {
        n4retryReset();
        while (r == 50 && n4retryNext()) {
            n4lockBackoff();
            r = z4lockFile(hTowPz);
        }
    }
    return r == 0;
}

// Record numbers of the live lots under `tag` whose key begins with `prefix`, in key
// order from the key `from` on (up to and including `to` when given); with `enough`, the
// walk ends after the lot for which it answers true.
std::vector<std::int32_t> lotsFrom(const QString& tag, const QString& prefix, const QString& from,
                                   const QString& to = QString(), const std::function<bool()>& enough = {})
{
    // The numbers are gathered before a caller changes anything, since changing a lot can move it
    // in the index and upset a running walk.
    std::vector<std::int32_t> recs;
    for (std::int16_t rc = z4seek(hTowPz, tag, from); rc == 0 || rc == 2; rc = z4skip(hTowPz, 1)) {
        const QString key = z4keyValue(hTowPz);
        // Only as many characters as `to` has are compared, so a limit ending in a day takes in
        // all the lots of that day whatever follows in their keys.
        if (!key.startsWith(prefix) || (!to.isEmpty() && z4keyCompare(key.left(to.size()), to) > 0)) break;
        if (z4deleted(hTowPz) != 0) continue;
        recs.push_back(z4recNo(hTowPz));
        if (enough && enough()) break;
    }
    return recs;
}

// Stands on the last key under `tag` that begins with `prefix` and sorts before `below`
// (the end of the prefix when empty): false when there is none.
bool lastBefore(const QString& tag, const QString& prefix, const QString& below)
{
    std::int16_t rc = z4seek(hTowPz, tag, below);
    // The seek stands on `below` or on the first key after it, so the key wanted is one step back.
    // When no key is that high, the walk starts from the last one.
    rc = (rc == 0 || rc == 2) ? z4skip(hTowPz, -1) : z4bottom(hTowPz);
    for (; rc == 0; rc = z4skip(hTowPz, -1)) {
        if (!z4keyValue(hTowPz).startsWith(prefix)) return false;
        if (z4deleted(hTowPz) == 0) return true;
    }
    return false;
}
// The prefix of the next goods number sorts after all keys of this one: for 42 the walk back
// starts below "0000043".
QString pastPrefix(const QString& branch, std::int32_t goods) { return goodsPrefix(branch, goods + 1); }

// The letters a walk goes through: the order's, or one pass over every kind.
QString passes() { return g_order.isEmpty() ? QString(QChar()) : g_order; }
// The null letter stands for the single pass without an order and fits every kind.
bool letterFits(QChar pass) { return pass.isNull() || kindOf() == pass; }

// What is left after a walk: the quantity no lot took, positive in both directions, and whether
// some lot was missed because it could not be locked or logged.
struct Distribution {
    Money unplaced;
    bool passedOver = false;
};

// Sold (positive): the lots with an unsold remainder, by the order's letters, oldest
// first.
Distribution sell(const QString& branch, std::int32_t goods, Money quantity)
{
    Distribution d;
    const QString prefix = goodsPrefix(branch, goods);
    // The lots are taken first: a lot that becomes fully sold leaves this order. Without
    // an order's letters one pass takes them oldest first, so the lots whose unsold
    // remainders cover the quantity are taken first, and the others only when some of
    // those could not give theirs; with letters every lot of the goods item.
    Money covered;
    // Counted without locks, so the cover is only an estimate; take() checks each lot again under
    // its lock.
    const auto covers = [&] {
        if (takesPart()) covered += ile() - sold();
        return covered >= quantity;
    };
    std::vector<std::int32_t> recs
        = lotsFrom(kTagIdtr, prefix, prefix, QString(), g_order.isEmpty() ? std::function<bool()>(covers) : nullptr);
    // False also when the walk reached the end without covering the quantity; the list then holds
    // every lot and a second walk would find nothing new.
    const bool cut = g_order.isEmpty() && covered >= quantity; // the walk ended at the cover
    const auto take = [&](std::int32_t rec, QChar pass) {
        // These tests run before the lock, to spare locking lots that cannot help. They are
        // repeated below, because another workstation may have sold from the lot before the lock
        // was gained.
        if (z4go(hTowPz, rec) != 0 || z4deleted(hTowPz) || !takesPart() || !letterFits(pass)) return;
        if (ile() == sold()) return;
        if (!lockLot(rec)) {
            d.passedOver = true;
            return;
        }
        if (!logBefore(rec)) {
            releaseLot();
            d.passedOver = true;
            return;
        }
        const Money rest = ile() - sold();
        if (rest.isZero() || !takesPart() || !letterFits(pass)) {
            releaseLot();
            return;
        }
        // With remainders of 5 and 10 and a quantity of 8, the first lot is sold out and the
        // second gives 3. A lot sold beyond its quantity has a negative remainder, which raises
        // what is still to be placed: 5 held and 7 sold turns 3 into 5 and sets the sold part to
        // 5.
        if (quantity > rest) {
            setDouble(ile(), F_PZ_ILESPRZ);
            quantity -= rest;
        } else {
            setDouble(sold() + quantity, F_PZ_ILESPRZ);
            quantity = Money();
        }
        writeLot();
    };
    // The letter is the outer loop: with "GFP" every G lot is used, oldest first, before an F lot
    // is touched.
    for (QChar pass : passes())
        for (std::size_t i = 0; i < recs.size() && quantity > Money(); ++i) take(recs[i], pass);
    if (cut && quantity > Money()) {
        // The lots taken first did not give the quantity (one held elsewhere, or changed
        // since): the others follow them.
        const std::set<std::int32_t> taken(recs.begin(), recs.end());
        for (std::int32_t rec : lotsFrom(kTagIdtr, prefix, prefix)) {
            if (quantity <= Money()) break;
            // Lots already tried are left out, so one that is locked elsewhere is not waited for a
            // second time.
            if (taken.count(rec) == 0) take(rec, QChar());
        }
    }
    d.unplaced = quantity;
    return d;
}

// Given back (a positive quantity): the lots with a sold part, by the order's letters
// from the last to the first, newest first.
Distribution giveBack(const QString& branch, std::int32_t goods, Money quantity)
{
    Distribution d;
    const QString prefix = goodsPrefix(branch, goods);
    QString letters = passes();
    // The reverse of selling: under "GFP" the sold parts of P lots are given back first, then F,
    // then G.
    std::reverse(letters.begin(), letters.end());
    for (QChar pass : letters) {
        if (quantity <= Money()) break;
        // Walks the order by goods and date, since a lot sold out is no longer in the order that
        // sell() uses. Each letter starts again from the newest lot.
        bool on = lastBefore(kTagIdt, prefix, pastPrefix(branch, goods));
        while (on && quantity > Money()) {
            const std::int32_t rec = z4recNo(hTowPz);
            if (takesPart() && letterFits(pass) && sold() > Money()) {
                if (!lockLot(rec)) {
                    d.passedOver = true;
                } else if (!logBefore(rec)) {
                    releaseLot();
                    d.passedOver = true;
                } else if (sold() > Money()) {
                    // With 3 sold from the newest lot and 10 from the one before, giving back 5
                    // empties the first and leaves 8 sold in the second.
                    if (quantity > sold()) {
                        quantity -= sold();
                        setDouble(Money(), F_PZ_ILESPRZ);
                    } else {
                        setDouble(sold() - quantity, F_PZ_ILESPRZ);
                        quantity = Money();
                    }
                    writeLot();
                } else {
                    releaseLot();
                }
                // Brings the table back to this lot, so that the step to the older one starts from
                // the right place.
                z4go(hTowPz, rec);
            }
            on = false;
            for (std::int16_t rc = z4skip(hTowPz, -1); rc == 0; rc = z4skip(hTowPz, -1)) {
                if (!z4keyValue(hTowPz).startsWith(prefix)) break;
                if (z4deleted(hTowPz) == 0) {
                    on = true;
                    break;
                }
            }
        }
    }
    d.unplaced = quantity;
    return d;
}

Distribution distribute(const QString& branch, std::int32_t goods, Money quantity)
{
    db4KeepState keep(hTowPz);
    z4hideDeleted(hTowPz, 1);
    // The sign gives the direction: a positive quantity is sold, a negative one is given back as
    // its absolute value.
    if (quantity > Money()) return sell(branch, goods, quantity);
    return giveBack(branch, goods, -quantity);
}

std::int16_t resultOf(const Distribution& d)
{
    // A missed lot is reported before a shortage, and even when other lots took the whole
    // quantity.
    if (d.passedOver) return ROZ4_LOCKED;
    return d.unplaced.isZero() ? std::int16_t(0) : ROZ4_SHORT;
}

// The control record has branch "@" with document and position 0.
bool seekControl() { return z4seek(hTowPz, kTagIdf, kControlBranch + digits(0, 7) + digits(0, 4)) == 0; }

// Fields of the current TOW_DOK line.
struct Line {
    QString branch, expoz, rdok, cdata;
    std::int32_t idf = 0, poz = 0, idt = 0;
};
Line currentLine()
{
    Line l;
    l.branch = z4readStr(hTowDok, F_TD_IDLAN);
    l.idf = z4readLong(hTowDok, F_TD_IDF);
    l.poz = z4readLong(hTowDok, F_TD_POZ);
    l.expoz = subOf(z4readChars(hTowDok, F_TD_EXPOZ));
    l.idt = z4readLong(hTowDok, F_TD_IDT);
    l.rdok = z4readStr(hTowDok, F_TD_RDOK);
    l.cdata = z4readChars(hTowDok, F_TD_CDATA);
    return l;
}
// Copies only what identifies the line, its document and its date. The quantities, supplier, group
// and kind of an existing lot stay as they are.
void takeLine(const Line& l)
{
    z4writeLong(l.idf, hTowPz, F_PZ_IDF);
    z4writeStr(l.branch, hTowPz, F_PZ_IDLAN);
    z4writeLong(l.idt, hTowPz, F_PZ_IDT);
    z4writeLong(l.poz, hTowPz, F_PZ_POZ);
    z4writeChars(l.expoz, hTowPz, F_PZ_EXPOZ);
    z4writeStr(l.rdok, hTowPz, F_PZ_RDOK);
    z4writeChars(l.cdata, hTowPz, F_PZ_CDATA);
}

} // namespace

// --- The settlement order and the switches --------------------------------------------------
void roz4LoadOrder()
{
    if (hTowPz == 0) return;
    db4KeepState keep(hTowPz);
    z4hideDeleted(hTowPz, 1);
    // The usual start finds the record here and takes no lock.
    if (z4recCount(hTowPz) > 0 && seekControl()) {
        g_order = z4readStr(hTowPz, F_PZ_CDATA);
        return;
    }
    // Cleared before the lock is tried, so a start that cannot get it works without letters, not
    // with an order left from before.
    g_order.clear();
    // Made under the file lock and sought again there, so that two workstations starting
    // at once make one record. Without the lock it is made at a later start.
    if (!g_held && !lockWhole()) return;
    if (seekControl()) {
        g_order = z4readStr(hTowPz, F_PZ_CDATA);
    } else if (z4appendStart(hTowPz, 0) == 0) {
        z4blank(hTowPz);
        z4writeStr(kControlBranch, hTowPz, F_PZ_IDLAN);
        z4writeLong(0, hTowPz, F_PZ_IDF);
        z4writeLong(0, hTowPz, F_PZ_POZ);
        z4writeStr(QString(), hTowPz, F_PZ_CDATA);
        for (int f : {F_PZ_ILE, F_PZ_ILEROZ, F_PZ_ILEFAK, F_PZ_ILESPRZ}) z4writeDouble(0, hTowPz, f);
        z4append(hTowPz);
    }
    if (!g_held) {
        z4flush(hTowPz);
        z4unlock(hTowPz);
    }
}

// Answers the order in force afterwards, so a caller sees that a change was refused when the
// answer differs from what it asked for. "*" only asks.
QString roz4Order(const QString& order)
{
    if (order == QLatin1String("*")) return g_order;
    static const QStringList known
        = {QString(), QStringLiteral("GFP"), QStringLiteral("GPF"), QStringLiteral("FPG"), QStringLiteral("PFG")};
    if (!known.contains(order) || hTowPz == 0) return g_order;
    db4KeepState keep(hTowPz);
    z4hideDeleted(hTowPz, 1);
    if (!seekControl()) return g_order;
    std::int32_t rec = z4recNo(hTowPz);
    // An unchanged order needs neither a lock nor a write; only the cached copy is set.
    if (z4readStr(hTowPz, F_PZ_CDATA) == order) {
        g_order = order;
        return g_order;
    }
    if (!g_held && z4lockWait(hTowPz, rec, kOrderCycles) != 0) return g_order;
    z4go(hTowPz, rec);
    z4writeStr(order, hTowPz, F_PZ_CDATA);
    // The cached order changes only after the record is written, so both keep the old one on a
    // failure.
    if (!g_held && z4flush(hTowPz) != 0) return g_order;
    g_order = order;
    return g_order;
}

std::int16_t roz4SetLocked(bool on)
{
    // Answers the state before the call, 1 held or 0 not, which a caller can pass back to restore
    // it; -1 means the lock was not gained and nothing changed.
    const std::int16_t previous = g_held ? 1 : 0;
    if (on == g_held) return previous;
    if (on) {
        if (hTowPz == 0 || !lockWhole()) return -1;
        g_held = true;
        return previous;
    }
    g_held = false;
    if (hTowPz) {
        // The lots changed under the lock are written before it is released, so the next
        // workstation reads them complete.
        z4flush(hTowPz);
        z4unlock(hTowPz);
    }
    return previous;
}

bool roz4IsLocked() { return g_held; }

void roz4SetLine(std::int32_t deliveryId, std::int32_t position)
{
    g_returnDoc = deliveryId;
    g_returnPos = position;
}

// --- A line's lot ---------------------------------------------------------------------------
std::int32_t kw4FindTowRec(std::int32_t rec, bool append, bool write, std::int32_t position, const QString& subPosition)
{
    // Answers -1 without a lot, 0 for an existing one and the record number of an appended one.
    // With `write` the lot comes back locked, unless the table is held, and filled from the line
    // but not yet written, so the caller must finish with writeLot().
    if (hTowPz == 0 || hTowDok == 0 || z4recNo(hTowDok) <= 0) return -1;
    const Line line = currentLine();
    bool found = false;
    if (!roz4ForceNew) {
        if (rec > 0) {
            // A deleted lot belongs to no line any more.
            found = z4go(hTowPz, rec) == 0 && z4deleted(hTowPz) == 0;
        } else {
            // Document 12, position 3 without a sub-position gives the branch, "0000012", "0003"
            // and a blank. A given position replaces the line's own here, but takeLine() still
            // stores the line's.
            const QString key = line.branch + digits(line.idf, 7)
                + (position > 0 ? digits(position, 4) + subOf(subPosition) : digits(line.poz, 4) + line.expoz);
            // The live lot of the line's own goods at the position, else the first live one.
            std::int32_t first = 0;
            for (std::int16_t rc = z4seek(hTowPz, kTagIdf, key); rc == 0 && z4keyValue(hTowPz).startsWith(key);
                 rc = z4skip(hTowPz, 1)) {
                if (z4deleted(hTowPz) != 0) continue;
                if (z4readLong(hTowPz, F_PZ_IDT) == line.idt) {
                    first = z4recNo(hTowPz);
                    break;
                }
                // Kept as a fallback: when no lot at the position has the line's goods, this one
                // is used, and with `write` takes the line's goods number.
                if (first == 0) first = z4recNo(hTowPz);
            }
            found = first > 0 && z4go(hTowPz, first) == 0;
        }
    }
    std::int32_t appended = 0;
    if (!found) {
        // A line without a position of its own gets no new lot.
        if (!append || line.poz <= 0) return -1;
        if (z4appendStart(hTowPz, 0) != 0) return -1;
        z4blank(hTowPz);
        takeLine(line);
        z4writeLong(0, hTowPz, F_PZ_IDD);
        for (int f : {F_PZ_GRUPA, F_PZ_ILE, F_PZ_ILEROZ, F_PZ_ILEFAK, F_PZ_ILESPRZ}) z4writeDouble(0, hTowPz, f);
        // In a journal the entry is on disk before the record is.
        appended = tr4InJournal() ? tr4Append(hTowPz) : z4append(hTowPz);
        if (appended <= 0 || z4go(hTowPz, appended) != 0) return -1;
        // A new lot goes on through the lock below even if the caller did not ask to write, so
        // that it is returned ready to be filled.
        write = true;
    }
    if (!write) return 0;
    std::int32_t lot = z4recNo(hTowPz);
    if (!lockLot(lot)) return -1;
    // A lot just appended has no earlier image to keep.
    if (appended == 0 && !logBefore(lot)) {
        releaseLot();
        return -1;
    }
    z4go(hTowPz, lot);
    takeLine(line);
    return appended;
}

std::int32_t kw4UpdateTowRec(std::int32_t position, std::int32_t goods, Money change, std::int32_t supplier,
                             std::int32_t group, const QString& kind)
{
    if (hTowPz == 0 || hTowDok == 0) return -1;
    QString rdok = z4readStr(hTowDok, F_TD_RDOK).left(1);
    // A "K" line priced 0 or more is handled as a receipt; with a negative price it stays "K" and
    // falls under the sales below.
    if (rdok == QLatin1String("K") && z4readDouble(hTowDok, F_TD_CENA) >= 0) rdok = QStringLiteral("N");
    const QString branch = branchOr(z4readStr(hTowDok, F_TD_IDLAN));
    if (goods == 0) goods = z4readLong(hTowDok, F_TD_IDT);

    if (rdok == QLatin1String("P") || rdok == QLatin1String("J") || rdok == QLatin1String("N")) {
        // Finds or makes the lot and locks it; the fields set below go out together in writeLot().
        if (kw4FindTowRec(0, true, true, position, z4readChars(hTowDok, F_TD_EXPOZ)) < 0) return -1;
        const std::int32_t lot = z4recNo(hTowPz);
        setDouble(ile() + change, F_PZ_ILE);
        z4writeLong(supplier, hTowPz, F_PZ_IDD);
        z4writeDouble(group, hTowPz, F_PZ_GRUPA);
        z4writeStr(kind.trimmed().isEmpty() ? QStringLiteral("G") : kind, hTowPz, F_PZ_TYP);
        writeLot();
        // Read before roz4Resell, which may move the table; the lot is sought again by number
        // afterwards.
        const std::int32_t lotGoods = z4readLong(hTowPz, F_PZ_IDT);
        if (!kind.isEmpty() && kind.at(0) > QLatin1Char('!'))
            roz4Resell(branch, lotGoods, z4readDate(hTowDok, F_TD_CDATA));
        // The lot took position 0 from its line, so it belongs to no place in the document and is
        // deleted. This follows the re-settling, which reads the lots' sold parts while this one
        // is still there.
        if (z4go(hTowPz, lot) == 0 && z4readLong(hTowPz, F_PZ_POZ) == 0 && lockLot(lot)) {
            const Money held = ile();
            z4writeStr(QString(), hTowPz, F_PZ_TYP);
            z4delete(hTowPz);
            writeLot();
            if (!held.isZero()) ib7note(trtext::lotDeleted.arg(QString::number(lotGoods), held.toText()));
        }
        return lot;
    }
    static const QString sales = QStringLiteral("KWHELVRGZ9");
    if (rdok.size() == 1 && sales.contains(rdok)) {
        // The change is one of stock, so its sign turns: -5 sells 5 and +5 gives 5 back. A
        // shortage is answered as 0, and only a locked lot reaches the caller.
        const std::int16_t r = roz4_UpTowSprz(branch, goods, -change);
        return r == ROZ4_LOCKED ? ROZ4_LOCKED : 0;
    }
    if ((rdok == QLatin1String("S") || rdok == QLatin1String("F")) && !change.isZero()) {
        if (roz4_UpTowZwrot(branch, goods, g_returnDoc, change, g_returnPos) != 0) return -1;
        // roz4_UpTowZwrot leaves TOW_PZ on the returned lot, so this is the lot's own date and not
        // that of the return document.
        return roz4Resell(branch, goods, z4readDate(hTowPz, F_PZ_CDATA));
    }
    return 0;
}

// --- Sales, returns and re-settling ---------------------------------------------------------
std::int16_t roz4_UpTowSprz(const QString& branch, std::int32_t goods, Money quantity)
{
    if (hTowPz == 0) return ROZ4_SHORT;
    if (quantity.isZero()) return 0;
    return resultOf(distribute(branchOr(branch), goods, quantity));
}

std::int16_t roz4_UpTowZwrot(const QString& branchIn, std::int32_t goods, std::int32_t deliveryId, Money change,
                             std::int32_t position)
{
    if (change.isZero()) return 0;
    if (hTowPz == 0) return -1;
    const QString branch = branchOr(branchIn);
    const QString doc = branch + digits(deliveryId, 7);
    std::int32_t lot = 0;
    {
        const std::int16_t hidden = z4hideDeleted(hTowPz, 1);
        const QString key = position > 0 ? doc + digits(position, 4) : doc;
        // The walk ends with position 9998 and its sub-positions, since "~" sorts after letters
        // and digits; lots at position 9999 are not considered.
        const QString last = doc + digits(9998, 4) + QLatin1Char('~');
        for (std::int16_t rc = z4seek(hTowPz, kTagIdf, key); rc == 0 || rc == 2; rc = z4skip(hTowPz, 1)) {
            const QString k = z4keyValue(hTowPz);
            if (!k.startsWith(key) || z4keyCompare(k, last) > 0) break;
            if (z4deleted(hTowPz) == 0 && z4readLong(hTowPz, F_PZ_IDT) == goods) {
                lot = z4recNo(hTowPz);
                break;
            }
            // With a position given only the first key there is looked at; a lot of other goods on
            // it means not found.
            if (position > 0) break;
        }
        z4hideDeleted(hTowPz, hidden);
    }
    if (lot == 0) {
        suiteBeep();
        // Pending changes are written before the message is shown.
        if (!g_held) z4flush(hTowPz);
        showPlainMessage(trtext::lotReturnNotFound.arg(QString::number(goods), QString::number(deliveryId)));
        return -1;
    }
    if (!lockLot(lot)) return -1;
    if (!logBefore(lot)) {
        releaseLot();
        return -1;
    }
    z4go(hTowPz, lot);
    // Only the lot's quantity moves here: -2 on a lot of 10 leaves 8. The sold part is untouched,
    // so a caller settles the sales again when the lot may now be oversold.
    setDouble(ile() + change, F_PZ_ILE);
    writeLot();
    return 0;
}

std::int16_t roz4Resell(const QString& branchIn, std::int32_t goods, const QString& date)
{
    if (hTowPz == 0) return 0;
    const QString branch = branchOr(branchIn);
    const QString prefix = goodsPrefix(branch, goods);
    Money sum;
    {
        db4KeepState keep(hTowPz);
        z4hideDeleted(hTowPz, 1);
        // A new lot that is the newest of its goods item moves no sale.
        if (roz4ForceNew && lastBefore(kTagIdt, prefix, prefix + dayKey(kLastDay))
            && fm4dateValue(date) >= fm4dateValue(z4readDate(hTowPz, F_PZ_CDATA)))
            return 0;
        // Adds up what was sold from lots dated from `date` on; earlier lots do not count towards
        // the sum.
        for (std::int32_t rec : lotsFrom(kTagIdt, prefix, prefix + dayKey(date), prefix + dayKey(kLastDay)))
            if (z4go(hTowPz, rec) == 0) sum += sold();
    }
    if (sum.isZero()) return 0;
    // Given back and sold again: the sales then fall on the lots in the settlement order.
    // What could not be given back is not sold again, so the sold total stays.
    const Distribution back = distribute(branch, goods, -sum);
    // If 10 were to be given back and 2 were not, only 8 are sold again.
    const Distribution again = distribute(branch, goods, sum - back.unplaced);
    return back.passedOver || again.passedOver ? ROZ4_LOCKED : std::int16_t(0);
}

// --- Remainders -----------------------------------------------------------------------------
namespace {
Money restOver(const QString& branchIn, std::int32_t goods, bool repair, Money* parts)
{
    if (hTowPz == 0) return Money();
    const QString prefix = goodsPrefix(branchOr(branchIn), goods);
    db4KeepState keep(hTowPz);
    z4hideDeleted(hTowPz, 1);
    Money sum;
    for (std::int32_t rec : lotsFrom(kTagIdtr, prefix, prefix)) {
        if (z4go(hTowPz, rec) != 0) continue;
        if (repair && (ile().isNegative() || sold() > ile()) && lockLot(rec)) {
            // The quantity is mended first because the sold part is then cut to it: -3 held and 2
            // sold become 0 and 0. A lot that cannot be locked is counted as it stands.
            if (ile().isNegative()) setDouble(Money(), F_PZ_ILE);
            if (sold() > ile()) setDouble(ile(), F_PZ_ILESPRZ);
            writeLot();
            z4go(hTowPz, rec);
        }
        const Money rest = ile() - sold();
        sum += rest;
        if (parts) {
            // Gives 0, 1 or 2 for G, F and P. A lot of another kind goes into the sum but into no
            // part, so the three parts can add up to less than the total.
            const int i = QStringLiteral("GFP").indexOf(kindOf());
            if (i >= 0) parts[i] += rest;
        }
    }
    return sum;
}
} // namespace

Money roz4Rest(const QString& branch, std::int32_t goods) { return restOver(branch, goods, false, nullptr); }
Money roz4RestCheck(const QString& branch, std::int32_t goods) { return restOver(branch, goods, true, nullptr); }

Money roz4RestByTyp(const QString& branch, std::int32_t goods, Money& g, Money& f, Money& p)
{
    Money parts[3];
    const Money sum = restOver(branch, goods, false, parts);
    g = parts[0];
    f = parts[1];
    p = parts[2];
    return sum;
}

QString roz4RestText(const QString& branchIn, std::int32_t goods)
{
    if (hTowPz == 0) return QString();
    const QString prefix = goodsPrefix(branchOr(branchIn), goods);
    db4KeepState keep(hTowPz);
    z4hideDeleted(hTowPz, 1);
    QString text;
    Money group;
    std::int32_t expiry = -1;
    // Adds the finished group to the text; it does nothing before the first lot or for a group
    // without a positive remainder.
    auto close = [&] {
        if (expiry < 0 || group <= Money()) return;
        const QString day = (expiry == 0 || expiry > 90000) ? QStringLiteral("?") : fm4dateShort(expiry);
        text += QStringLiteral(" (") + fm4formatMask(group, {}) + QStringLiteral(" x ") + day + QLatin1Char(')');
    };
    for (std::int32_t rec : lotsFrom(kTagIdtr, prefix, prefix)) {
        if (z4go(hTowPz, rec) != 0) continue;
        std::int32_t day = z4readLong(hTowPz, F_PZ_CDATAW);
        if (day == 0) day = kNoExpiry;
        // Only neighbouring lots with the same day are joined, so a day that comes up again later
        // in the walk starts a new group.
        if (day != expiry) {
            close();
            expiry = day;
            group = Money();
        }
        group += ile() - sold();
    }
    // The last group has no following lot to close it.
    close();
    return text;
}

std::int16_t roz4LastTow(int flags, const QString& branchIn, std::int32_t goods)
{
    if (hTowPz == 0) return -1;
    const QString branch = branchOr(branchIn);
    const QString prefix = goodsPrefix(branch, goods);
    const std::int16_t hidden = z4hideDeleted(hTowPz, 1);
    bool found = false;
    // The lots of a receipt not approved yet stand at its unapproved date: not a delivery.
    for (bool on = lastBefore(kTagIdt, prefix, prefix + dayKey(kLastDay)); on && !found;) {
        const QString rdok = z4readStr(hTowPz, F_PZ_RDOK);
        if (rdok == QLatin1String("P") || rdok == QLatin1String("J")) {
            // The newest live lot of a "P" or "J" document is the one wanted; lots of other
            // documents are stepped over towards older dates.
            found = true;
            break;
        }
        on = false;
        for (std::int16_t rc = z4skip(hTowPz, -1); rc == 0; rc = z4skip(hTowPz, -1)) {
            if (!z4keyValue(hTowPz).startsWith(prefix)) break;
            if (z4deleted(hTowPz) == 0) {
                on = true;
                break;
            }
        }
    }
    // Only the hiding of deleted records is put back; the table stays on the lot found, which the
    // reads below and the caller need.
    z4hideDeleted(hTowPz, hidden);
    if (!found) return -1;
    const QString lotBranch = z4readStr(hTowPz, F_PZ_IDLAN);
    const std::int32_t doc = z4readLong(hTowPz, F_PZ_IDF);
    std::int16_t r = 0;
    // Bit 1 places TOW_DOK on the lot's line, bit 2 DOKUMENT on its document, bit 4 OSOBY on its
    // supplier and bit 8 shows a message. Each step runs only when those before it succeeded, so 7
    // answers 0 only with all three tables placed.
    if (flags & 1)
        r = hTowDok ? z4seek(
                hTowDok, QStringLiteral("TDokIdf"),
                dbf4keyTDokIdf(lotBranch, doc, z4readLong(hTowPz, F_PZ_POZ), subOf(z4readChars(hTowPz, F_PZ_EXPOZ))))
                    : std::int16_t(-1);
    if (r == 0 && (flags & 2)) {
        r = hDokument ? z4seek(hDokument, QStringLiteral("DokIDF"), dbf4keyDokIDF(lotBranch, doc, QStringLiteral("P")))
                      : std::int16_t(-1);
        // The document is sought as "P" first and as "J" when there is none.
        if (r != 0 && hDokument)
            r = z4seek(hDokument, QStringLiteral("DokIDF"), dbf4keyDokIDF(lotBranch, doc, QStringLiteral("J")));
    }
    if (r == 0 && (flags & 4))
        r = hOsoby ? z4seek(hOsoby, QStringLiteral("DkIDDK"), dbf4keyDkIDDK(lotBranch, z4readLong(hTowPz, F_PZ_IDD)))
                   : std::int16_t(-1);
    if (r == 0 && (flags & 8)) {
        suiteBeep();
        ib7msg(trtext::lastTowNoWarehouse, 0);
    }
    return r;
}

// Sets only the copy in memory; the control record keeps its order.
void roz4setOrderForTests(const QString& order) { g_order = order; }

Money roz4LineNet(Money qty, Money price)
{
    // Rounds to whole hundredths with halves going to the even one, then scales back to Money
    // units: 1.5 at 8.23 is 12.345 and gives 12.34, while 12.355 would give 12.36.
    const __int128 hundredths = money::divRoundHalfEven(__int128((qty * price).units()), Money::Scale / 100);
    return Money::fromUnits(std::int64_t(hundredths * (Money::Scale / 100)));
}

void roz4resetForTests()
{
    g_order.clear();
    g_held = false;
    g_returnDoc = 0;
    g_returnPos = 0;
    roz4ForceNew = false;
}
