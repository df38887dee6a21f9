// The recalculation of an item's stock history from a day on: the receipts that hold the
// stock at the day before are rebuilt from the lines, then every line from the day on is
// walked in date order with the receipts held in memory, each issue valued in the
// valuation order, receipts consumed, transfer-in and return receipts repriced, the backlog
// and the checkpoints rewritten. Only values that differ are written.
#include "trade/T3_HIST.h"
#include "trade/histlines.h"
#include "trade/texts.h"

#include "data/BQ_FMT.h"
#include "data/CB_STATE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "platform/forms/screen.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"

#include <algorithm>
#include <vector>

using namespace hist;

namespace {

// TOW_SYS
enum : int { F_SYS_DC = 4, F_SYS_ST = 5, F_SYS_C = 6 };

std::int32_t g_writes = 0;
std::int32_t g_lines = 0;

struct QueueEntry {
    std::int32_t idm = 0;
    QString date; // "" the whole history
};
std::vector<QueueEntry> g_queue;
bool g_inRecalc = false;
// The active warehouses of a recalculation over all of them, read once per program run.
std::vector<std::int32_t> g_active;
QString g_activeBranch;
bool g_activeRead = false;

// An earlier start, the whole history ("") earliest of all.
bool earlier(const QString& a, const QString& b) { return a.isEmpty() || (!b.isEmpty() && a < b); }

void enqueue(std::int32_t idm, const QString& date)
{
    for (QueueEntry& e : g_queue) {
        if (e.idm != idm) continue;
        if (earlier(date, e.date)) e.date = date;
        return;
    }
    g_queue.push_back({idm, date});
}

struct Held {
    std::int32_t rec = 0;
    std::int32_t day = 0;
    Money qty;
    Money used;
    Money price;
    bool touched = false;
};

struct Walk {
    QString branch;
    std::int32_t idm = 0, idt = 0;
    bool fifo = true;
    std::vector<Held> held;
    std::size_t fifoPos = 0;
    Money backlog;
};

// Takes up to `need` from a held receipt: what it gave.
Money take(Held& h, Money& need, Money& value, Walk& w)
{
    if (!h.touched) {
        h.used = Money();
        h.touched = true;
    }
    const Money avail = h.qty - h.used;
    if (need < avail) {
        h.used += need;
        value += need * h.price;
        const Money given = need;
        need = Money();
        return given;
    }
    const Money given = std::max(avail, Money());
    value += given * h.price;
    need -= given;
    h.used = h.qty;
    ++w.fifoPos;
    return given;
}

// Holds the receipt TOW_DOK stands on; `used` given: its consumption from the start state.
void hold(Walk& w, const Money* used)
{
    Held h;
    h.rec = z4recNo(hTowDok);
    h.day = lineDay();
    h.qty = readMoney(F_ILOSC);
    h.price = readMoney(F_CENA);
    h.used = used ? *used : readMoney(F_EXVAL);
    h.touched = used != nullptr;
    const QString kind = lineKind();
    if (kind == QLatin1String("Z") || kind == QLatin1String("9")) {
        // A customer return comes back at the value its issue went out at.
        const std::int32_t issue = findPacked(w.branch, z4readChars(hTowDok, F_EXSTR));
        if (issue > 0) {
            z4go(hTowDok, issue);
            const Money value = readMoney(F_EXVAL);
            z4go(hTowDok, h.rec);
            if (value != h.price) {
                h.price = value;
                if (!h.touched) h.used = Money();
                h.touched = true;
            }
        }
    }
    w.held.push_back(h);
    if (!used && w.backlog > Money()) {
        Money ignored;
        take(w.held.back(), w.backlog, ignored, w);
    }
}

// Values the issue TOW_DOK stands on (his4_UpAll_OutcomAdd).
void valueIssue(Walk& w)
{
    const Money qty = readMoney(F_ILOSC);
    Money need = qty;
    Money value;
    if (w.fifo) {
        for (std::size_t i = w.fifoPos; i < w.held.size() && need > Money(); ++i) take(w.held[i], need, value, w);
    } else {
        for (std::size_t i = w.held.size(); i > 0 && need > Money(); --i) take(w.held[i - 1], need, value, w);
    }
    if (need > Money()) {
        w.backlog += need;
        suiteBeep();
    }
    const Money unit = unitValue(value, qty);
    if (!writeMoney(unit, F_EXVAL)) return;
    ++g_writes;
    z4flushRec(hTowDok);
    if (lineKind() != QLatin1String("O")) return;
    // The transfer in of the pair takes the value as its price, and its warehouse is
    // recalculated from its day.
    const std::int32_t here = z4recNo(hTowDok);
    const QString key = z4keyValue(hTowDok);
    const std::int32_t pair = findLine(w.branch, z4readLong(hTowDok, F_IDF) - 1, z4readLong(hTowDok, F_POZ));
    if (pair > 0) {
        z4go(hTowDok, pair);
        if (lineKind() == QLatin1String("Y") && readMoney(F_CENA) != unit) {
            writeMoney(unit, F_CENA);
            z4flushRec(hTowDok);
            ++g_writes;
            enqueue(z4readLong(hTowDok, F_IDM), fm4dateToDbf(lineDay()));
        }
        z4go(hTowDok, here);
    }
    if (z4keyValue(hTowDok) != key) ib7msg(trtext::transferKeyMismatch, 0);
}

// The receipts that hold a positive start stock, rebuilt from the lines before the day.
void rebuildStart(Walk& w, std::int32_t day, Money stock)
{
    const QString prefix = itemKey(w.branch, w.idm, w.idt);
    Money left = stock;
    Money issued;
    for (bool more = seekLastBefore(tagHIdm, prefix, dayKey(w.branch, w.idm, w.idt, day)); more && left > Money();
         more = z4skip(hTowDok, -1) == 0 && keyIn(prefix)) {
        const QChar s = lineSign();
        const Money qty = readMoney(F_ILOSC);
        if (s == QLatin1Char('-')) {
            issued += qty;
            continue;
        }
        if (s != QLatin1Char('+')) continue;
        Money onHand;
        if (w.fifo) {
            onHand = std::min(qty, left);
        } else if (issued >= qty) {
            issued -= qty;
            continue;
        } else {
            // Only what is still on hand stays in the receipt: the issues after it may
            // have been covered by it as a backlog before the walk reached them.
            onHand = std::min(qty - issued, left);
            issued = Money();
        }
        const Money used = qty - onHand;
        hold(w, &used);
        left -= onHand;
    }
    std::reverse(w.held.begin(), w.held.end());
}

struct Checkpoint {
    std::int32_t rec = 0;
    std::int32_t day = 0;
    Money st;
    std::int32_t count = 0;
};

std::vector<Checkpoint> checkpointsFrom(const QString& branch, std::int32_t idm, std::int32_t idt, std::int32_t day)
{
    std::vector<Checkpoint> out;
    const dbHndl h = sys4Handle();
    if (h == 0) return out;
    db4KeepState keep(h);
    const QString prefix = itemKey(branch, idm, idt);
    const std::int16_t rc = z4seek(h, QStringLiteral("SysMTD"), day > 0 ? dayKey(branch, idm, idt, day) : prefix);
    for (bool more = rc == 0 || rc == 2; more; more = z4skip(h, 1) == 0) {
        if (z4eof(h) != 0 || z4recNo(h) <= 0 || !z4keyValue(h).startsWith(prefix)) break;
        out.push_back({z4recNo(h), static_cast<std::int32_t>(z4readStr(h, F_SYS_DC).toInt()),
                       Money::fromDouble(z4readDouble(h, F_SYS_ST)).value_or(Money()), z4readLong(h, F_SYS_C)});
    }
    return out;
}

void writeCheckpoint(const Checkpoint& old, std::int32_t day, Money st, std::int32_t count, bool withCount)
{
    const dbHndl h = sys4Handle();
    const bool dayChanged = old.day != day;
    const bool stChanged = old.st != st;
    const bool countChanged = withCount && old.count != count;
    if (!dayChanged && !stChanged && !countChanged) return;
    db4KeepState keep(h);
    z4go(h, old.rec);
    if (dayChanged) z4writeStr(day5(day), h, F_SYS_DC);
    if (stChanged) z4writeDouble(st.toDouble(), h, F_SYS_ST);
    if (countChanged) z4writeLong(count, h, F_SYS_C);
    z4flushRec(h);
    g_writes += int(dayChanged) + int(stChanged) + int(countChanged);
}

// The goods item's lines the check reads (receipts still open, every history line) under
// index entries that their records' bytes do not give: a save stopped dead on another
// workstation before its commit wrote the lines whose keys it had moved. The check's two
// sums then read different states; nothing is wrong with the stock.
bool linesBehindTheirKeys(const QString& prefix)
{
    Borrow keep(true);
    for (const QString& tag : {tagIn, tagHIdm})
        for (bool more = seekFirst(tag, prefix, prefix); more; more = nextIn(prefix))
            if (!z4entryAgrees(hTowDok)) return true;
    return false;
}

} // namespace

std::int16_t his4RecalcMag(const QString& branchIn, std::int32_t idm, std::int32_t idt, const QString& date)
{
    if (hTowDok == 0 || idm == 0 || idt == 0) return 0;
    Walk w;
    w.branch = branchOr(branchIn);
    w.idm = idm;
    w.idt = idt;
    w.fifo = his4IsFifo();
    const bool whole = date.isEmpty();
    const std::int32_t day = whole ? 0 : fm4dateValue(date);

    Borrow keep(true);
    Money running;
    if (!whole) {
        running = his4StateAtDate(w.branch, idm, idt, fm4dateToDbf(day - 1));
        if (running > Money())
            rebuildStart(w, day, running);
        else if (running.isNegative())
            w.backlog = -running;
    }

    std::vector<Checkpoint> cps = checkpointsFrom(w.branch, idm, idt, day);
    std::size_t cp = 0;
    std::int32_t counted = 0;
    std::int32_t lastDay = 0;
    std::int32_t walked = 0;
    const QString prefix = itemKey(w.branch, idm, idt);
    for (bool more = seekFirst(tagHIdm, whole ? prefix : dayKey(w.branch, idm, idt, day), prefix); more;
         more = nextIn(prefix)) {
        const std::int32_t lday = lineDay();
        for (; cp < cps.size() && cps[cp].day < lday; ++cp) {
            writeCheckpoint(cps[cp], cps[cp].day, running, counted, whole);
            counted = 0;
        }
        const QString pm = linePm();
        if (pm == QLatin1String("+H"))
            hold(w, nullptr);
        else if (pm == QLatin1String("-H"))
            valueIssue(w);
        const QChar s = lineSign();
        if (s == QLatin1Char('+') || s == QLatin1Char('-')) {
            running += s == QLatin1Char('+') ? readMoney(F_ILOSC) : -readMoney(F_ILOSC);
            ++counted;
            lastDay = lday;
        }
        ++walked;
    }

    for (const Held& h : w.held) {
        z4go(hTowDok, h.rec);
        const Money used = h.touched ? h.used : Money();
        bool changed = false;
        if (writeMoney(used, F_EXVAL)) {
            changed = true;
            ++g_writes;
        }
        if (writeMoney(h.price, F_CENA)) {
            changed = true;
            ++g_writes;
        }
        if (changed) z4flushRec(hTowDok);
    }
    // Checkpoints after the last line take its day and the final stock; when no line was
    // walked they keep their day (no line follows them either way).
    for (; cp < cps.size(); ++cp) {
        writeCheckpoint(cps[cp], lastDay > 0 ? lastDay : cps[cp].day, running, counted, whole);
        counted = 0;
    }
    if (w.backlog > Money()) suiteBeep();
    const Money oldBacklog = backlog(w.branch, idm, idt);
    if (oldBacklog != w.backlog) ++g_writes;
    storeBacklog(w.branch, idm, idt, w.backlog);
    z4flush(hTowDok);
    if (sys4Handle() != 0) z4flush(sys4Handle());
    g_lines += walked;

    Money value;
    const Money open = his4StateAct(w.branch, idm, idt, value);
    if (open != running) {
        suiteBeep();
        ++g_writes;
        const QString item = QString::number(idm) + QStringLiteral(" idt=") + QString::number(idt);
        if (linesBehindTheirKeys(prefix))
            ib7note(trtext::finalStateUnfinished + item + trtext::finalStateUnfinishedEnd);
        else
            ib7note(trtext::finalStateError + item + trtext::finalStateErrorEnd);
    }
    return 0;
}

std::int16_t his4Recalculate(const QString& branchIn, std::int32_t idm, std::int32_t idt, const QString& date)
{
    g_writes = 0;
    g_lines = 0;
    if (idt == 0 || hTowDok == 0) return 0;
    const QString branch = branchOr(branchIn);
    forms::WaitCursor hourglass;
    g_queue.clear();
    if (idm > 0) {
        enqueue(idm, date);
    } else {
        if (!g_activeRead || g_activeBranch != branch) {
            g_active = activeWarehouses(branch);
            g_activeBranch = branch;
            g_activeRead = true;
        }
        for (const std::int32_t mag : g_active) enqueue(mag, date);
    }
    const bool outer = !g_inRecalc;
    g_inRecalc = true;
    std::size_t next = 0;
    while (!g_queue.empty()) {
        if (next >= g_queue.size()) next = 0;
        const QueueEntry e = g_queue[next];
        g_queue.erase(g_queue.begin() + static_cast<std::ptrdiff_t>(next));
        his4RecalcMag(branch, e.idm, idt, e.date);
    }
    if (outer) g_inRecalc = false;
    return 0;
}

std::int32_t his4RecalcWrites() { return g_writes; }
std::int32_t his4RecalcLines() { return g_lines; }

// --- After a roll-back ------------------------------------------------------------------------
namespace {
struct Undone {
    QString branch;
    std::int32_t idm = 0, idt = 0;
    QString date;
};
std::vector<Undone> g_undone;
} // namespace

bool his4LineItem(his4Item& item)
{
    if (!onLine() || lineSign() == QLatin1Char(' ')) return false;
    item = his4Item{z4readStr(hTowDok, F_IDLAN), static_cast<std::int32_t>(z4readLong(hTowDok, F_IDM)),
                    static_cast<std::int32_t>(z4readLong(hTowDok, F_IDT)), fm4dateToDbf(lineDay())};
    return item.idt > 0;
}

bool his4ImageItem(const QString& image, his4Item& item)
{
    if (hTowDok == 0) return false;
    // The fields stand one after another behind the deletion mark.
    const auto field = [&](int n) {
        int at = 1;
        for (int i = 1; i < n; ++i) at += dbFldLen(hTowDok, i);
        return image.mid(at, dbFldLen(hTowDok, n)).trimmed();
    };
    const QString pm = field(F_PM);
    if (!pm.startsWith(QLatin1Char('+')) && !pm.startsWith(QLatin1Char('-'))) return false;
    item = his4Item{field(F_IDLAN), field(F_IDM).toInt(), field(F_IDT).toInt(), fm4dateToDbf(field(F_CDATA).toInt())};
    return item.idt > 0;
}

void his4NoteItem(const his4Item& item)
{
    if (item.idt <= 0) return;
    for (Undone& e : g_undone) {
        if (e.branch != item.branch || e.idm != item.idm || e.idt != item.idt) continue;
        if (earlier(item.date, e.date)) e.date = item.date;
        return;
    }
    g_undone.push_back(Undone{item.branch, item.idm, item.idt, item.date});
}

void his4NoteUndone(dbHndl h)
{
    his4Item item;
    if (h != 0 && h == hTowDok && his4LineItem(item)) his4NoteItem(item);
}

std::int32_t his4RecalcUndone()
{
    const std::vector<Undone> items = std::move(g_undone);
    g_undone.clear();
    if (hTowDok == 0) return 0;
    db4KeepState keep(hTowDok);
    for (const Undone& u : items) his4Recalculate(u.branch, u.idm, u.idt, u.date);
    return static_cast<std::int32_t>(items.size());
}

void his4resetForTests()
{
    g_undone.clear();
    g_writes = 0;
    g_lines = 0;
    g_queue.clear();
    g_inRecalc = false;
    g_active.clear();
    g_activeRead = false;
}
