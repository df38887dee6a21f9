/*
 * Keeps running stock checkpoints in TOW_SYS, one item's in day order, and books a changed TOW_DOK
 * line into receipts, backlog and checkpoints. In his4UpdateLine a receipt first pays off the
 * backlog, while an issue draws on open receipts in FIFO or LIFO order and leaves what they cannot
 * cover as backlog. A receipt cut below what was drawn from it goes to his4Recalculate. The
 * helpers in hist act on the record hTowDok stands on, so searches either wrap themselves in
 * Borrow or the caller returns to its record number. The table handle and the valuation order must
 * be set before lines are booked.
 */
#include "trade/T3_HIST.h"
#include "trade/T_TRANS.h"

#include "trade/histlines.h"
#include "trade/texts.h"

#include "data/BQ_FMT.h"
#include "data/CB_N4.h"
#include "data/T_PROJ.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_UTILS.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "ui/MV_IBOX.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

dbFieldList sysFields;
dbTagList sysTags;

namespace {

// Field positions in TOW_SYS, in the order sys4Define lists them. The TOW_DOK positions with the
// same names live in hist, which is why the code further down writes hist:: before them.
enum : int { F_IDLAN = 1, F_IDM = 2, F_IDT = 3, F_DC = 4, F_ST = 5, F_C = 6 };
// TOW_DOK
enum : int { F_TD_IDT = 4, F_TD_IDM = 5, F_TD_CDATA = 6, F_TD_ILOSC = 8, F_TD_PM = 14 };

const QString kName = QStringLiteral("TOW_SYS");
const QString kTag = QStringLiteral("SysMTD");
// A search key that sorts behind days up to 99989, so that one step back from it lands on an
// item's last checkpoint.
constexpr std::int32_t kLastDay = 99990;
constexpr int kLinesPerCheckpoint = 20;

dbHndl g_sys = 0;
// sys4Defer: changes are written record by record and brought to the device at its end.
bool g_deferred = false;
// Set by a change made while deferred, so that the end of the deferral flushes when there is
// something to bring to the device.
bool g_changedDeferred = false;

// Ends a checkpoint change: a full flush normally, while deferred just the record, with the full
// flush left to sys4Defer.
void flushChange()
{
    if (!g_deferred) {
        z4flush(g_sys);
        return;
    }
    z4flushRec(g_sys);
    g_changedDeferred = true;
}

// Zeros on the left make text keys sort in number order: 15 at width 7 gives "0000015". A number
// longer than the width is not cut and would shift the rest of the key, so 1234 must not be passed
// for width 3.
QString pad(std::int32_t v, int width) { return QString::number(v).rightJustified(width, QLatin1Char('0')); }
QString branchOr(const QString& b) { return b.isEmpty() ? fl4.branchId : b; }
// Must follow the start of the SysMTD expression, IDLAN+IDM+IDT. Branch "A", idm 2 and idt 15 give
// "A0020000015".
QString itemKey(const QString& branch, std::int32_t idm, std::int32_t idt)
{
    return branch + pad(idm, 3) + pad(idt, 7);
}
// Day 0 or less gives the bare item key. The function of the same name in hist differs here: it
// appends the day whatever its value.
QString dayKey(const QString& branch, std::int32_t idm, std::int32_t idt, std::int32_t day)
{
    return day > 0 ? itemKey(branch, idm, idt) + pad(day, 5) : itemKey(branch, idm, idt);
}
// A number Money cannot take counts as zero.
Money toMoney(double v) { return Money::fromDouble(v).value_or(Money()); }

// Tells whether a seek or skip has landed on a checkpoint of the item. Without it a walk would run
// on into the neighbouring item's checkpoints.
bool ofItem(const QString& key) { return z4eof(g_sys) == 0 && z4recNo(g_sys) > 0 && z4keyValue(g_sys).startsWith(key); }
Money stOf() { return toMoney(z4readDouble(g_sys, F_ST)); }
std::int32_t dcOf() { return static_cast<std::int32_t>(z4readStr(g_sys, F_DC).toInt()); }

// ST is not part of the index key, so a walk along SysMTD may call this and go on skipping from
// the same record.
void writeSt(Money st)
{
    z4writeDouble(st.toDouble(), g_sys, F_ST);
    z4flushRec(g_sys);
}

// Appends a checkpoint: 0, or 50 after the message.
std::int16_t appendCheckpoint(const QString& branch, std::int32_t idm, std::int32_t idt, std::int32_t day, Money st,
                              std::int32_t count)
{
    std::int32_t rec = 0;
    // When the append cannot start, rec stays 0 and the message below is shown just as for a
    // failed append.
    if (z4appendStart(g_sys, 0) == 0) {
        z4blank(g_sys);
        z4writeStr(branch, g_sys, F_IDLAN);
        z4writeStr(pad(idm, 3), g_sys, F_IDM);
        z4writeStr(pad(idt, 7), g_sys, F_IDT);
        z4writeStr(pad(day, 5), g_sys, F_DC);
        z4writeDouble(st.toDouble(), g_sys, F_ST);
        z4writeLong(count, g_sys, F_C);
        rec = z4append(g_sys);
    }
    if (rec <= 0) {
        ib7msg(trtext::sysAppendFailed, 0);
        return 50;
    }
    return 0;
}

} // namespace

void sys4Define()
{
    sysFields.assign(6, dbFieldDef{});
    fl4defField(sysFields[0], QStringLiteral("IDLAN"), QStringLiteral("C"), 1, 0);
    fl4defField(sysFields[1], QStringLiteral("IDM"), QStringLiteral("C"), 3, 0);
    fl4defField(sysFields[2], QStringLiteral("IDT"), QStringLiteral("C"), 7, 0);
    fl4defField(sysFields[3], QStringLiteral("DC"), QStringLiteral("C"), 5, 0);
    fl4defField(sysFields[4], QStringLiteral("ST"), QStringLiteral("N"), 12, 3);
    fl4defField(sysFields[5], QStringLiteral("C"), QStringLiteral("N"), 4, 0);
    sysTags.assign(1, dbTagDef{});
    // This order puts one item's checkpoints side by side with their days ascending. The steps
    // back to the checkpoint before a day, and the walk over the later ones, depend on it.
    fl4defTag(sysTags[0], kTag, QStringLiteral("IDLAN+IDM+IDT+DC"), QString());
}

dbHndl sys4Open(int options)
{
    sys4Define();
    g_sys = fl4open(kName, fl4.dataFolder, fl4.indexFolder, sysFields, sysTags, options);
    if (g_sys != 0) z4hideDeleted(g_sys, -1);
    return g_sys;
}

dbHndl sys4Handle() { return g_sys; }

// Swaps the handle and gives back the former one, so the caller can put it back. Nothing is opened
// or closed here.
dbHndl sys4adopt(dbHndl h)
{
    const dbHndl before = g_sys;
    g_sys = h;
    return before;
}

// Rebuilds the index of TOW_SYS and answers -1 for another table name. With the table open its
// indexes are closed first and rebuilt on that handle, otherwise the rebuild goes by the file
// names.
std::int16_t sys4Create(const QString& tableName)
{
    if (tableName.compare(kName, Qt::CaseInsensitive) != 0) return -1;
    sys4Define();
    if (g_sys != 0) {
        fl4closeIndexes(g_sys, nullptr, true);
        return static_cast<std::int16_t>(fl4rebuildOpenIndex(g_sys, kName, fl4.indexFolder, sysTags, 1, 1));
    }
    return static_cast<std::int16_t>(fl4rebuildIndex(kName, fl4.dataFolder, kName, fl4.indexFolder, sysTags, 1, 1));
}

// Starts a checkpoint with a count of 1. It does not look whether the day already has one, and it
// leaves the flush to the caller.
std::int16_t sys4_CreatePack(const QString& branch, std::int32_t idm, std::int32_t idt, std::int32_t day, Money stock)
{
    return appendCheckpoint(branchOr(branch), idm, idt, day, stock, 1);
}

// Gives the stock of the nearest checkpoint on or before the day, with its day in atDay. A
// checkpoint on the day itself counts too, so a caller adding lines on top must start after atDay.
// Without a checkpoint both are zero.
Money sys4StateBefore(const QString& branchIn, std::int32_t idm, std::int32_t idt, std::int32_t day,
                      std::int32_t& atDay)
{
    atDay = 0;
    if (g_sys == 0 || day <= 0) return Money();
    const QString branch = branchOr(branchIn);
    const QString item = itemKey(branch, idm, idt);
    // After a miss the position is on the next higher key or past the end, so one step back gives
    // the last checkpoint before the day. ofItem then rejects one that belongs to another item.
    if (z4seek(g_sys, kTag, dayKey(branch, idm, idt, day)) != 0) {
        if (z4skip(g_sys, -1) != 0 || !ofItem(item)) return Money();
    }
    atDay = dcOf();
    return stOf();
}

// The day of the item's last checkpoint as a DBF date, or an empty string when there is none.
QString sys4LastDate(const QString& branchIn, std::int32_t idm, std::int32_t idt)
{
    if (g_sys == 0) return QString();
    const QString branch = branchOr(branchIn);
    z4seek(g_sys, kTag, dayKey(branch, idm, idt, kLastDay));
    if (z4skip(g_sys, -1) != 0 || !ofItem(itemKey(branch, idm, idt))) return QString();
    return fm4dateToDbf(dcOf());
}

// Adds delta to the checkpoints from the day on, since a checkpoint holds the stock up to and
// including its day. The first one on or after the day also counts the new line. With none there,
// the item's last earlier checkpoint is moved up to the day or, when full, followed by a new one.
std::int16_t sys4ApplyChange(const QString& branchIn, std::int32_t idm, std::int32_t idt, std::int32_t day, Money delta)
{
    if (g_sys == 0) return 0;
    const QString branch = branchOr(branchIn);
    const QString item = itemKey(branch, idm, idt);
    z4seek(g_sys, kTag, dayKey(branch, idm, idt, day));
    if (!ofItem(item)) {
        // No checkpoint on or after the day: the item's last one before it, if any.
        if (z4skip(g_sys, -1) != 0 || !ofItem(item)) {
            appendCheckpoint(branch, idm, idt, day, delta, 1);
            flushChange();
            return 0;
        }
    }
    // The start record is noted and changed last: its day may be rewritten, and DC is part of the
    // key the loop walks along.
    const std::int32_t start = z4recNo(g_sys);
    bool later = false;
    while (z4skip(g_sys, 1) == 0 && ofItem(item)) {
        later = true;
        writeSt(stOf() + delta);
    }
    z4go(g_sys, start);
    const std::int32_t n = z4readLong(g_sys, F_C) + 1;
    const std::int32_t startDay = dcOf();
    // A checkpoint behind or on the day must take the change whatever its count. The limit matters
    // just for extending the last one: a count of 19 becomes 20 and its day moves up, a count of
    // 20 would become 21 and a new checkpoint is appended instead.
    if (startDay >= day || later || n <= kLinesPerCheckpoint) {
        z4writeLong(n, g_sys, F_C);
        if (startDay < day) z4writeStr(pad(day, 5), g_sys, F_DC);
        writeSt(stOf() + delta);
    } else {
        // The older checkpoint keeps its day and stock, and the new one carries that stock on with
        // delta added.
        appendCheckpoint(branch, idm, idt, day, stOf() + delta, 1);
    }
    flushChange();
    return 0;
}

// Fills an empty TOW_SYS from the lines of TOW_DOK in one pass. It gives 0 when a table is not
// open or TOW_SYS already has records, otherwise -1, also when there are no lines.
std::int16_t sys4RebuildAll()
{
    if (g_sys == 0 || hTowDok == 0) return 0;
    if (z4recCount(g_sys) > 0) {
        ib7msg(trtext::sysNotEmpty, 0);
        return 0;
    }
    const std::int32_t total = z4recCount(hTowDok);
    if (total == 0) return -1;
    // The records are appended with the indexes closed, and they are not reopened here. sys4Create
    // can rebuild them on the open handle.
    fl4closeIndexes(g_sys, nullptr, true);
    ib7progress(112, trtext::sysRebuilding, QString(), 0);
    // Progress moves in steps of about one percent. The floor of 1 keeps the modulo below from
    // dividing by zero: 40 lines would round to a step of 0.
    const std::int32_t step = std::max<std::int32_t>(1, static_cast<std::int32_t>(std::lround(total / 100.0)));
    const QString branch = fl4.branchId;
    std::int32_t curIdm = 0, curIdt = 0, count = 0, walked = 0;
    Money running;
    QString prevDay;
    bool first = true;
    const auto dayOf = [](const QString& text) { return static_cast<std::int32_t>(text.toInt()); };
    const auto checkpoint = [&] { return appendCheckpoint(branch, curIdm, curIdt, dayOf(prevDay), running, count); };
    // z4top takes no tag, so this seek chooses the order. The walk needs lines grouped by
    // warehouse and item with days ascending.
    z4seek(hTowDok, QStringLiteral("TDokHIdm"), QString());
    for (std::int16_t rc = z4top(hTowDok); rc == 0; rc = z4skip(hTowDok, 1)) {
        const std::int32_t idm = z4readLong(hTowDok, F_TD_IDM);
        const std::int32_t idt = z4readLong(hTowDok, F_TD_IDT);
        const QString day = z4readStr(hTowDok, F_TD_CDATA);
        if (first) {
            curIdm = idm;
            curIdt = idt;
            first = false;
        }
        ++count;
        // The first line of another item closes the one before: the checkpoint still uses the old
        // curIdm, curIdt, prevDay and sum, so these may change only after it is written.
        if (idm != curIdm || idt != curIdt) {
            if (checkpoint() == 0) {
                running = Money();
                count = 1;
            }
            curIdm = idm;
            curIdt = idt;
        }
        // A checkpoint is cut only where the day changes, so its stock covers whole days. If the
        // 21st line of an item opens a new day, the checkpoint takes the day of the 20th and the
        // sum without the 21st, which is added below.
        if (count > kLinesPerCheckpoint && dayOf(day) > dayOf(prevDay) && checkpoint() == 0) count = 0;
        const QString pm = z4readChars(hTowDok, F_TD_PM);
        const Money qty = toMoney(z4readDouble(hTowDok, F_TD_ILOSC));
        if (pm == QLatin1String("+H"))
            running += qty;
        else if (pm == QLatin1String("-H"))
            running -= qty;
        prevDay = day;
        if (++walked % step == 0)
            ib7progress(112, trtext::sysRebuilding, QString(), static_cast<int>(walked * 100LL / total));
    }
    // The last item has no following line to close it, so it is closed here unless its stock is
    // zero.
    if (!running.isZero()) checkpoint();
    z4flush(g_sys);
    ib7close();
    return -1;
}

// Turning the deferral off flushes what was changed meanwhile and returns that flush's result;
// otherwise the answer is 0. Whoever turns it on must turn it off, or the changes stay flushed by
// record alone.
std::int16_t sys4Defer(bool on)
{
    std::int16_t r = 0;
    if (!on && g_deferred && g_changedDeferred && g_sys != 0) r = z4flush(g_sys);
    if (!on) g_changedDeferred = false;
    g_deferred = on;
    return r;
}

void sys4resetForTests()
{
    g_sys = 0;
    g_deferred = g_changedDeferred = false;
}

// ==========================================================================================
// What the history's sources share
// ==========================================================================================
namespace hist {

const QString tagHIdm = QStringLiteral("TDokHIdm");
const QString tagH = QStringLiteral("TDokH");
const QString tagIn = QStringLiteral("TDokIn");
const QString tagIdf = QStringLiteral("TDokIdf");

namespace {
bool g_trace = false;
QString g_detail;
} // namespace

// Worked out once and kept. his4UpdateLine uses it as the upper end of its search for receipts
// dated after the issue.
std::int32_t unapprovedDay()
{
    static const std::int32_t day = fm4dateValue(u"20991230");
    return day;
}

QString branchOr(const QString& b) { return b.isEmpty() ? fl4.branchId : b; }
QString day5(std::int32_t day) { return pad(day, 5); }
QString itemKey(const QString& branch, std::int32_t idm, std::int32_t idt)
{
    return branch + pad(idm, 3) + pad(idt, 7);
}
QString dayKey(const QString& branch, std::int32_t idm, std::int32_t idt, std::int32_t day)
{
    return itemKey(branch, idm, idt) + day5(day);
}
// A key without the warehouse, for tags that run across an item's warehouses.
QString goodsKey(const QString& branch, std::int32_t idt) { return branch + pad(idt, 7); }
QString goodsDayKey(const QString& branch, std::int32_t idt, std::int32_t day)
{
    return goodsKey(branch, idt) + day5(day);
}

Money readMoney(int field) { return toMoney(z4readDouble(hTowDok, field)); }

// Tells whether the stored value differed and was written. The record is not flushed here, so the
// caller does that when the answer is true, often after several fields.
bool writeMoney(Money value, int field)
{
    if (readMoney(field) == value) return false;
    z4writeDouble(value.toDouble(), hTowDok, field);
    return true;
}

// A day field that holds no number, such as "SET" in the control record, gives 0.
std::int32_t lineDay() { return static_cast<std::int32_t>(z4readStr(hTowDok, F_CDATA).toInt()); }
QString linePm() { return z4readStr(hTowDok, F_PM); }
// A blank stands for a line that moves no stock, among them the "**" backlog record.
QChar lineSign()
{
    const QString pm = linePm();
    if (pm.startsWith(QLatin1Char('+'))) return QLatin1Char('+');
    if (pm.startsWith(QLatin1Char('-'))) return QLatin1Char('-');
    return QLatin1Char(' ');
}
QString lineKind() { return z4readStr(hTowDok, F_RDOK); }
bool onLine() { return hTowDok != 0 && z4recNo(hTowDok) > 0 && z4eof(hTowDok) == 0; }

// Tests the key of the tag in use, so the prefix must be built for the tag of the last seek.
bool keyIn(const QString& prefix) { return onLine() && z4keyValue(hTowDok).startsWith(prefix); }

std::int16_t seekTo(const QString& tag, const QString& key) { return z4seek(hTowDok, tag, key); }

// Code 0 is an exact hit and 2 a stop on the next higher key. The second is good enough when that
// key still starts with the prefix, which is how a search from a day finds the first line after
// it.
bool seekFirst(const QString& tag, const QString& key, const QString& prefix)
{
    const std::int16_t rc = seekTo(tag, key);
    return (rc == 0 || rc == 2) && keyIn(prefix);
}

bool nextIn(const QString& prefix) { return z4skip(hTowDok, 1) == 0 && keyIn(prefix); }

// Finds the last entry below keyAfter. For the last line up to a day, pass the key of the
// following day. Code 3 means the seek ran past the end, where the bottom entry is the one wanted.
bool seekLastBefore(const QString& tag, const QString& prefix, const QString& keyAfter)
{
    const std::int16_t rc = z4seek(hTowDok, tag, keyAfter);
    const std::int16_t moved = (rc == 3) ? z4bottom(hTowDok) : z4skip(hTowDok, -1);
    return moved == 0 && keyIn(prefix);
}

// Finds a line from its packed reference: four characters for F_IDF, three for F_POZ and, if
// present, one more for the sub-key, a space otherwise. A short or non-positive reference gives 0.
// The record number is read before Borrow puts the caller's position back.
std::int32_t findPacked(const QString& branch, const QString& packed)
{
    if (packed.size() < 7) return 0;
    const auto idf = static_cast<std::int32_t>(ut7unpackNum(packed.left(4)));
    const auto poz = static_cast<std::int32_t>(ut7unpackNum(packed.mid(4, 3)));
    const QString sub = packed.size() > 7 ? packed.mid(7, 1) : QStringLiteral(" ");
    if (idf <= 0 || poz <= 0) return 0;
    Borrow keep(true);
    const QString key = dbf4keyTDokIdf(branch, idf, poz, sub);
    if (!seekFirst(tagIdf, key, key)) return 0;
    return z4recNo(hTowDok);
}

std::int32_t findLine(const QString& branch, std::int32_t idf, std::int32_t poz)
{
    if (idf <= 0 || poz <= 0) return 0;
    Borrow keep(true);
    const QString key = dbf4keyTDokIdf(branch, idf, poz, QString());
    if (!seekFirst(tagIdf, key, key)) return 0;
    return z4recNo(hTowDok);
}

// The backlog is the quantity issued without a receipt to cover it, kept in EXVAL of a "**" record
// on day 1 of the item. Other lines could share that key, hence the test of the mark. No record
// means zero, with rec set to 0.
Money backlog(const QString& branch, std::int32_t idm, std::int32_t idt, std::int32_t* rec)
{
    if (rec) *rec = 0;
    Borrow keep(true);
    const QString key = dayKey(branch, idm, idt, 1);
    for (bool more = seekFirst(tagHIdm, key, key); more; more = nextIn(key)) {
        if (linePm() != QLatin1String("**")) continue;
        if (rec) *rec = z4recNo(hTowDok);
        return readMoney(F_EXVAL);
    }
    return Money();
}

void storeBacklog(const QString& branch, std::int32_t idm, std::int32_t idt, Money value)
{
    std::int32_t rec = 0;
    const Money old = backlog(branch, idm, idt, &rec);
    // A zero backlog creates no record, but one that exists is kept and set to zero, so it can be
    // used again.
    if (rec == 0 && value.isZero()) return;
    if (rec != 0 && old == value) return;
    Borrow keep(true);
    if (rec != 0) {
        z4go(hTowDok, rec);
        z4writeDouble(value.toDouble(), hTowDok, F_EXVAL);
        z4flushRec(hTowDok);
        return;
    }
    if (z4appendStart(hTowDok, 0) != 0) return;
    z4blank(hTowDok);
    z4writeStr(branch, hTowDok, F_IDLAN);
    z4writeLong(idt, hTowDok, F_IDT);
    z4writeLong(idm, hTowDok, F_IDM);
    z4writeStr(day5(1), hTowDok, F_CDATA);
    z4writeStr(QStringLiteral("**"), hTowDok, F_PM);
    z4writeDouble(value.toDouble(), hTowDok, F_EXVAL);
    // Made inside a save, the record goes again with a roll-back of it.
    if (tr4InJournal())
        tr4Append(hTowDok);
    else
        z4append(hTowDok);
    z4flushRec(hTowDok);
}

// The value of one unit. Both amounts are scaled integers, so the value is multiplied by Scale
// before the division to keep the result in scale: 10 for a quantity of 4 gives 2.5. The product
// may exceed 64 bits, hence the wide type. A zero quantity or a result Money cannot hold gives
// zero.
Money unitValue(Money value, Money qty)
{
    if (qty.isZero()) return Money();
    const __int128 units = money::divRoundHalfEven(__int128(value.units()) * Money::Scale, qty.units());
    return pj4round(3, money::fromWideUnits(units).value_or(Money()));
}

bool tracing() { return g_trace; }
void detailClear() { g_detail.clear(); }
// Gathers text only while tracing is on, so bookings without a trace leave the detail empty once
// it has been cleared.
void detailAppend(const QString& part)
{
    if (g_trace) g_detail += part;
}
void detailPrepend(const QString& part)
{
    if (g_trace) g_detail.prepend(part);
}

QString numText(Money v) { return fm4formatMask(v, {}); }

// Prices with at least two decimals, as they are kept.
QString priceText(Money v)
{
    // Counts the digits behind the dot before the separator is exchanged: "5" becomes "5.00",
    // "2.5" becomes "2.50", and "2.125" stays as it is.
    QString t = v.toText();
    const qsizetype dot = t.indexOf(QLatin1Char('.'));
    if (dot < 0)
        t += QStringLiteral(".00");
    else if (t.size() - dot - 1 < 2)
        t += QString(2 - (t.size() - dot - 1), QLatin1Char('0'));
    t.replace(QLatin1Char('.'), fm4decimalSep.isNull() ? QChar(u',') : fm4decimalSep);
    return t;
}

QString takeText(Money qty, Money price)
{
    return QStringLiteral(" (") + numText(qty) + QStringLiteral(" x ") + priceText(price) + QStringLiteral(")");
}
QString unpricedText(Money qty) { return QStringLiteral(" (") + numText(qty) + QStringLiteral(" x ?)"); }

// Frees hTowDok from the caller's range and filter so that a search sees the whole table. The
// state is saved before the range is cleared. With restore off, the position is not brought back
// at the end.
Borrow::Borrow(bool hideDeleted, bool restore)
{
    if (hTowDok == 0) return;
    if (restore) cell_ = db4StateSave(hTowDok);
    dbRange& r = dbRanges[hTowDok];
    prefixOn_ = r.prefixOn;
    prefix_ = r.prefix;
    r.mode = 0;
    r.filterOn = 0;
    r.prefixOn = 0;
    z4hideDeleted(hTowDok, hideDeleted ? std::int16_t(-1) : std::int16_t(0));
}

// The saved state is loaded first and the prefix put back after it. hTowDok must still be the
// handle of the constructor. Record changes made in between stay.
Borrow::~Borrow()
{
    if (hTowDok == 0) return;
    if (cell_ != 0) db4StateLoad(cell_);
    dbRanges[hTowDok].prefixOn = prefixOn_;
    dbRanges[hTowDok].prefix = prefix_;
}

// Walks the warehouse table by record number and leaves it on the last record visited. Flags
// starting with "2" take a warehouse out of the list, as does a number that is not positive.
std::vector<std::int32_t> activeWarehouses(const QString& branch)
{
    enum : int { F_MG_IDLAN = 1, F_MG_IDM = 2, F_MG_FLAGS = 11 };
    std::vector<std::int32_t> out;
    if (hMagazyny == 0) return out;
    const std::int32_t count = z4recCount(hMagazyny);
    for (std::int32_t rec = 1; rec <= count; ++rec) {
        if (z4go(hMagazyny, rec) != 0) break;
        if (z4readStr(hMagazyny, F_MG_IDLAN) != branch) continue;
        const std::int32_t idm = z4readLong(hMagazyny, F_MG_IDM);
        if (idm <= 0 || z4readChars(hMagazyny, F_MG_FLAGS).left(1) == QLatin1String("2")) continue;
        out.push_back(idm);
    }
    return out;
}

} // namespace hist

// ==========================================================================================
// The valuation order, the detail text and the incremental update
// ==========================================================================================
using namespace hist;

namespace {

bool g_fifo = true;

// The control record of the valuation order: its FLAGS, or no value when it is missing.
std::optional<QString> controlFlags()
{
    // Deleted records are let through by this Borrow, so the test of z4deleted below is what keeps
    // a deleted control record from counting.
    Borrow keep(false);
    const QString key = QStringLiteral("X") + pad(0, 7);
    for (bool more = seekFirst(tagIdf, key, key); more; more = nextIn(key)) {
        if (z4readStr(hTowDok, hist::F_EXSTR) == QLatin1String("FifoLifo") && z4deleted(hTowDok) == 0)
            return z4readStr(hTowDok, hist::F_FLAGS);
    }
    return std::nullopt;
}

// TOW_DOK's file lock, waited for as long as another station holds it (the wait box lets
// the user give up): false when given up or on an engine error.
bool lockTowDok()
{
    std::int16_t r = z4lockFile(hTowDok);
    // Code 50 means another station holds the lock. A round of paced retries comes first, then the
    // wait box. An answer of 0 there leaves r at 50, so the result is false.
    while (r == 50) {
        n4retryReset();
        while (r == 50 && n4retryNext()) {
            n4lockBackoff();
            r = z4lockFile(hTowDok);
        }
        if (r == 50 && n4waitBox(dbTables[hTowDok], QStringLiteral("his4LoadFifoLifo")) == 0) break;
        if (r == 50) r = z4lockFile(hTowDok);
    }
    n4waitBoxClose();
    return r == 0;
}

// Asks for the order: FIFO or LIFO when confirmed, no value otherwise.
std::optional<bool> askOrder()
{
    const ib7Answer a = ib7show(51, trtext::fifoQuestion, trtext::fifoQuestionDetail);
    // Yes chooses FIFO and No chooses LIFO; another answer, or a confirmation that is not Yes,
    // chooses nothing.
    if (a != IB7_YES && a != IB7_NO) return std::nullopt;
    const bool fifo = a == IB7_YES;
    const ib7Answer c = fifo ? ib7show(36, trtext::fifoConfirm, trtext::fifoConfirmDetail)
                             : ib7show(36, trtext::lifoConfirm, trtext::lifoConfirmDetail);
    if (c != IB7_YES) return std::nullopt;
    return fifo;
}

// Writes what controlFlags looks for: branch "X", zero numbers and "FifoLifo". Empty flags mean
// FIFO and "1" means LIFO. The caller must hold the file lock, or two stations could both add a
// record.
void appendControl(bool fifo)
{
    if (z4appendStart(hTowDok, 0) != 0) return;
    z4blank(hTowDok);
    z4writeStr(QStringLiteral("X"), hTowDok, hist::F_IDLAN);
    z4writeLong(0, hTowDok, hist::F_IDF);
    z4writeLong(0, hTowDok, hist::F_POZ);
    z4writeLong(0, hTowDok, hist::F_IDT);
    z4writeLong(0, hTowDok, hist::F_IDM);
    z4writeStr(QStringLiteral("SET"), hTowDok, hist::F_CDATA);
    z4writeStr(QStringLiteral("FifoLifo"), hTowDok, hist::F_EXSTR);
    z4writeStr(fifo ? QString() : QStringLiteral("1"), hTowDok, hist::F_FLAGS);
    z4append(hTowDok);
}

} // namespace

// Reads the valuation order from the control record, or creates that record. Tracing is switched
// off as well. When the lock or the choice is given up, the program is told to end and the order
// stays FIFO.
void his4LoadFifoLifo()
{
    g_trace = false;
    g_fifo = true;
    if (hTowDok == 0) return;
    if (auto flags = controlFlags()) {
        g_fifo = flags->toInt() != 1;
        return;
    }
    // The control record is made once: under the file lock, looked for again.
    if (!lockTowDok()) {
        appEnd();
        return;
    }
    if (auto flags = controlFlags()) {
        z4unlock(hTowDok);
        g_fifo = flags->toInt() != 1;
        return;
    }
    bool fifo = true;
    // The user is asked only while the table is empty. With records already there, FIFO is
    // recorded without a question.
    if (z4recCount(hTowDok) == 0) {
        const std::optional<bool> chosen = askOrder();
        if (!chosen) {
            z4unlock(hTowDok);
            appEnd();
            return;
        }
        fifo = *chosen;
    }
    appendControl(fifo);
    // The record is flushed before the lock goes, so a station waiting for the lock finds it in
    // its second look.
    z4flush(hTowDok);
    z4unlock(hTowDok);
    g_fifo = fifo;
}

bool his4IsFifo() { return g_fifo; }

// Returns the former setting, so that a caller can put it back.
std::int16_t his4SetTrace(std::int16_t on)
{
    const std::int16_t previous = g_trace ? 1 : 0;
    g_trace = on != 0;
    return previous;
}

QString his4Detail() { return g_detail; }

namespace {

// What is still to be drawn for one issue, and the value of what was drawn so far.
struct Take {
    Money need;
    Money value;
};

// Takes from the open receipt TOW_DOK stands on: the record number of the receipt to go
// on with (the next one in the walk's direction, noted before a write that drops this one
// from the open receipts), 0 at the end of the item's receipts.
std::int32_t takeFrom(Take& t, std::int32_t issueDay, bool valued, int direction, const QString& prefix)
{
    const std::int32_t rec = z4recNo(hTowDok);
    const Money qty = readMoney(hist::F_ILOSC);
    const Money used = readMoney(hist::F_EXVAL);
    const Money rest = qty - used;
    // An overdrawn receipt gives nothing, and as its negative rest differs from 0 it is not closed
    // but stepped over.
    const Money take = rest.isNegative() ? Money() : std::min(rest, t.need);
    // A receipt closes when its whole rest is taken: with 10 received, 4 used and 6 needed, the
    // rest of 6 goes. With 5 needed, used becomes 9, the receipt stays open and the need is met.
    const bool closes = take == rest;
    std::int32_t next = 0;
    if (closes) {
        if (z4skip(hTowDok, direction) == 0 && keyIn(prefix)) next = z4recNo(hTowDok);
        z4go(hTowDok, rec);
    }
    if (!take.isZero()) {
        const Money price = readMoney(hist::F_CENA);
        const std::int32_t day = lineDay();
        z4writeDouble((used + take).toDouble(), hTowDok, hist::F_EXVAL);
        z4flushRec(hTowDok);
        t.need -= take;
        // Receipts dated after the issue are used up like others but add no value, so that part of
        // the issue counts at zero.
        if (valued && day <= issueDay) {
            t.value += take * price;
            detailAppend(takeText(take, price));
        }
    }
    if (closes) return next;
    if (t.need.isZero()) return 0;
    return (z4skip(hTowDok, direction) == 0 && keyIn(prefix)) ? z4recNo(hTowDok) : 0;
}

// Walks the open receipts from TOW_DOK's position in one direction while quantity is needed.
void walkOpen(Take& t, std::int32_t issueDay, bool valued, int direction, const QString& prefix,
              std::int32_t stopDayAbove = 0)
{
    // Goes on by the record number takeFrom returns, because a closed receipt has left the tag and
    // cannot be skipped from.
    if (!keyIn(prefix)) return;
    for (std::int32_t rec = z4recNo(hTowDok); rec > 0 && t.need > Money();) {
        if (z4recNo(hTowDok) != rec) z4go(hTowDok, rec);
        // Ends the walk at receipts that an earlier walk up to this day has already offered.
        if (stopDayAbove > 0 && lineDay() <= stopDayAbove) return;
        rec = takeFrom(t, issueDay, valued, direction, prefix);
    }
}

} // namespace

// Books a change of the line hTowDok stands on. The line must already hold its new quantity. delta
// is the change in stock: positive for a larger receipt, negative for a larger issue.
void his4UpdateLine(Money delta)
{
    if (!onLine()) return;
    const std::int32_t rec = z4recNo(hTowDok);
    const QString branch = z4readStr(hTowDok, hist::F_IDLAN);
    const QChar sign = lineSign();
    const std::int32_t idt = z4readLong(hTowDok, hist::F_IDT);
    const std::int32_t idm = z4readLong(hTowDok, hist::F_IDM);
    const std::int32_t day = lineDay();
    const QString date = fm4dateToDbf(day);
    if (sign == QLatin1Char(' ')) return;

    if (sign == QLatin1Char('+')) {
        const Money qty = readMoney(hist::F_ILOSC);
        const Money used = readMoney(hist::F_EXVAL);
        Money owed = backlog(branch, idm, idt);
        z4go(hTowDok, rec);
        // An open backlog is paid from the receipt's rest. A receipt of 10 against a backlog of 4
        // gets 4 used and clears it; against 15 it is used up and 5 stay owed.
        if (owed > Money()) {
            const Money rest = qty - used;
            if (rest < owed) {
                writeMoney(qty, hist::F_EXVAL);
                owed -= rest;
            } else {
                writeMoney(used + owed, hist::F_EXVAL);
                owed = Money();
            }
            z4flushRec(hTowDok);
            storeBacklog(branch, idm, idt, owed);
        } else if (qty < used) {
            // Issues have drawn more than the receipt now holds. Its use is capped, and the
            // recalculation from its day deals the issues out again.
            writeMoney(qty, hist::F_EXVAL);
            z4flushRec(hTowDok);
            // The checkpoints take the change first: the recalculation sets those from the
            // line's day on from the lines, which already hold it.
            sys4ApplyChange(branch, idm, idt, day, delta);
            his4Recalculate(branch, idm, idt, date);
            z4go(hTowDok, rec);
            return;
        }
        sys4ApplyChange(branch, idm, idt, day, delta);
        z4go(hTowDok, rec);
        return;
    }

    // An issue takes -delta from the open receipts.
    detailClear();
    Take t{-delta, Money()};
    if (t.need > Money()) {
        Borrow keep(true);
        const QString prefix = hist::itemKey(branch, idm, idt);
        // FIFO starts at the oldest open receipt and may run past the issue's day. LIFO first goes
        // back from the issue's day, then, if quantity is still needed, from the latest receipt
        // down to the day after the issue. Those later receipts carry no value.
        if (g_fifo) {
            if (seekFirst(tagIn, prefix, prefix)) walkOpen(t, day, true, 1, prefix);
        } else {
            if (seekLastBefore(tagIn, prefix, hist::dayKey(branch, idm, idt, day + 1)))
                walkOpen(t, day, true, -1, prefix);
            if (t.need > Money() && seekLastBefore(tagIn, prefix, hist::dayKey(branch, idm, idt, unapprovedDay() + 1)))
                walkOpen(t, day, false, -1, prefix, day);
        }
    }
    if (t.need > Money()) {
        // The uncovered quantity is added to the backlog for a later receipt to pay off. It brings
        // no value, so it lowers the unit value worked out below.
        storeBacklog(branch, idm, idt, backlog(branch, idm, idt) + t.need);
        detailAppend(QStringLiteral(" (!") + numText(t.need) + QStringLiteral(" x 0)"));
    }
    sys4ApplyChange(branch, idm, idt, day, delta);

    z4go(hTowDok, rec);
    const Money qty = readMoney(hist::F_ILOSC);
    Money unit;
    if (!qty.isZero()) {
        // qty + delta is the quantity before the change. An issue raised from 3 to 5 has delta -2:
        // at an old unit value of 10 and 2 more taken at 13, the value is 30 + 26 = 56, and 56 / 5
        // gives 11.2 as the new unit value.
        const Money before = readMoney(hist::F_EXVAL) * (qty + delta);
        unit = unitValue(before + t.value, qty);
        if (unit.isNegative()) unit = Money();
    }
    if (writeMoney(unit, hist::F_EXVAL)) z4flushRec(hTowDok);
}

// Gives 0 when the current line is the item's latest, so that nothing after it was valued on the
// old stock, and -1 when a recalculation is needed. A deleted line, or one that does not match the
// arguments, gives -1 too.
std::int16_t his4NeedsRecalc(const QString& branchIn, std::int32_t idm, std::int32_t idt, const QString& date)
{
    if (!onLine() || z4deleted(hTowDok) != 0) return -1;
    const QString branch = hist::branchOr(branchIn);
    const std::int32_t day = fm4dateValue(date);
    if (z4readStr(hTowDok, hist::F_IDLAN) != branch || z4readLong(hTowDok, hist::F_IDM) != idm
        || z4readLong(hTowDok, hist::F_IDT) != idt || lineDay() != day)
        return -1;
    const QString last = sys4LastDate(branch, idm, idt);
    // sys4ApplyChange brings the last checkpoint up to the day of the newest line, so a later date
    // here tells of later lines. DBF dates are year, month, day, so comparing them as text is
    // right.
    if (!last.isEmpty() && last > date) return -1;
    // The line must be the item's last of its day: the order keeps the lines of one day
    // by record number, so the entry just before the next day's first is looked at alone
    // (an item with many lines on one day is not walked).
    const std::int32_t rec = z4recNo(hTowDok);
    Borrow keep(true);
    if (!seekLastBefore(tagHIdm, hist::dayKey(branch, idm, idt, day), hist::dayKey(branch, idm, idt, day + 1)))
        return -1;
    return z4recNo(hTowDok) == rec ? 0 : -1;
}
