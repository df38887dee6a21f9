#include "trade/AP_TOWZAP.h"
#include "trade/dokconn.h"

#include "trade/AP_DOKUMENT.h"
#include "trade/AP_PZCENA.h"
#include "trade/T3_HIST.h"
#include "trade/T3_ROZL.h"
#include "trade/T3_TM.h"
#include "trade/T3_VAT.h"
#include "trade/T_TRANS.h"
#include "trade/dokfields.h"
#include "trade/dokkinds.h"
#include "data/killpoint.h"
#include "trade/opendok.h"
#include "trade/texts.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_STATE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"
#include "views/g4editor.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

namespace {

// TOW_PZ
enum : int {
    F_PZ_IDLAN = 1,
    F_PZ_IDF,
    F_PZ_RDOK,
    F_PZ_CDATA,
    F_PZ_POZ,
    F_PZ_EXPOZ,
    F_PZ_IDT,
    F_PZ_IDD,
    F_PZ_GRUPA,
    F_PZ_TYP,
    F_PZ_ILE,
    F_PZ_ILEROZ,
    F_PZ_ILEFAK,
    F_PZ_ILESPRZ,
    F_PZ_CDATAW,
    F_PZ_CCENA2
};
// TOW_HURT
constexpr int F_TH_NAZWA = 4;
constexpr int F_TH_GRUPA = 6;
constexpr int F_TH_CENA = 9;
constexpr int F_TH_CENAB = 10;
constexpr int F_TH_CENADET = 11;
constexpr int F_TH_CENADETB = 12;
// TOW_MAG
constexpr int F_TM_IDM = 2;
constexpr int F_TM_IDT = 3;

constexpr std::int16_t kLockRounds = 3;
const QString kNoExpiryDay = QStringLiteral("99999");

bool g_failed = false;
// Records journaled in this save: (handle, record).
std::set<std::pair<dbHndl, std::int32_t>> g_journaled;

// What the save knows of each row before it writes anything. Lots and the lines of a
// transfer in are found by the document and the line's position, so they are looked up
// by the positions the records have on disk before any of them moves: the save then takes
// each one along to its line's new position, and a new line never finds the record of a
// line that stood (or was deleted) at its position.
struct RowPlan {
    std::int16_t diskPoz = 0; // POZ of the line's record as stored (0: a new line)
    std::int16_t newPoz = 0; // POZ the line's records are written with
    std::int32_t lot = 0; // the receipt lot of the line (0: none yet)
    std::int32_t partner = 0; // the line of the transfer in (0: none yet)
};
std::vector<RowPlan> g_plan;

RowPlan& planOf(std::int32_t row)
{
    static RowPlan none;
    if (row <= 0 || row >= static_cast<std::int32_t>(g_plan.size())) {
        none = RowPlan{};
        return none;
    }
    return g_plan[static_cast<std::size_t>(row)];
}

Money toMoney(double v) { return Money::fromDouble(v).value_or(Money()); }
QString at(const QString& s, int i) { return i < s.size() ? s.mid(i, 1) : QString(); }
bool is(const QString& kind, const char* letters)
{
    return kind.size() == 1 && QString::fromLatin1(letters).contains(kind.at(0));
}
// The sign an effect character stands for: "-" -1, "+" +1, anything else 0.
int effectSign(const QString& effect, int i)
{
    const QString c = at(effect, i);
    return c == QLatin1String("-") ? -1 : (c == QLatin1String("+") ? 1 : 0);
}
QString dayOf(const QString& date) { return fm4dayNumber(fm4dateValue(date)); }
QString pad(std::int32_t v, int w) { return QStringLiteral("%1").arg(v, w, 10, QLatin1Char('0')); }

// The record's before-image in the journal, once per save.
bool journalOnce(dbHndl h, std::int32_t rec)
{
    if (g_journaled.count({h, rec}) != 0) return true;
    if (tr4LogRec(h, rec) != 0) return false;
    g_journaled.insert({h, rec});
    return true;
}

void fail() { g_failed = true; }

bool isService(const DokLine& line)
{
    const int digit = line.FLAGS.isEmpty() ? 0 : line.FLAGS.at(0).digitValue();
    return (line.bits & 1) != 0 || (digit > 0 && (digit & 4) != 0);
}

// Whether the goods the line held at its last save are a service: the line's own mark
// while it holds them still, else their card's group (a line replaced by other goods).
bool storedIsService(const DokLine& line)
{
    if (line.storedIDT == 0 || line.storedIDT == line.IDT) return isService(line);
    if (hTowHurt == 0) return false;
    db4KeepState keep(hTowHurt);
    if (z4seek(hTowHurt, QStringLiteral("ThIDT"), dbf4keyThIDT(OpenDok.IDLAN, line.storedIDT)) != 0) return false;
    return tow__IsServiceGroup(z4readLong(hTowHurt, F_TH_GRUPA));
}

// The document's effect of its connected lines for a pair of states.
QString connEffect(const QString& pair)
{
    if (pair.trimmed().isEmpty()) return QStringLiteral("##");
    return dok__LoadModMag(OpenDok.srcKind, pair);
}

// Applies two deltas to the item's stock in the warehouse, its record journaled first.
std::int16_t changeStock(std::int32_t warehouse, std::int32_t goods, Money available, Money physical,
                         std::int32_t* cachedRec)
{
    if (available.isZero() && physical.isZero()) return 0;
    const QString branch = OpenDok.IDLAN;
    std::int32_t rec = 0;
    // A cached record is taken only while it is this item's record in this warehouse (a
    // line kept from another document may still name the other warehouse's).
    if (cachedRec != nullptr && *cachedRec > 0 && z4go(hTowMag, *cachedRec) == 0 && z4deleted(hTowMag) == 0
        && z4readLong(hTowMag, F_TM_IDM) == warehouse && z4readLong(hTowMag, F_TM_IDT) == goods) {
        rec = *cachedRec;
    } else if (tm4Seek(branch, warehouse, goods) == 0) {
        rec = z4recNo(hTowMag);
    } else {
        rec = tm4Append(branch, warehouse, goods, QString());
        if (rec <= 0) return -1;
        // A stock record made by the save goes away again with a roll-back.
        if (tr4LogNew(hTowMag, rec) != 0) return -1;
        g_journaled.insert({hTowMag, rec});
    }
    if (cachedRec != nullptr) *cachedRec = rec;
    if (!journalOnce(hTowMag, rec)) return -1;
    if (z4go(hTowMag, rec) != 0) return -1;
    return tm4ChangeStan(branch, warehouse, 0, physical, available);
}

// The item's history from the date again, TOW_DOK kept on the line.
void historyRecalc(std::int32_t idm, std::int32_t idt, const QString& date)
{
    const std::int32_t rec = z4recNo(hTowDok);
    his4Recalculate(OpenDok.IDLAN, idm, idt, date);
    if (rec > 0) z4go(hTowDok, rec);
}
void historyRecalcIfNeeded(std::int32_t idm, std::int32_t idt, const QString& date)
{
    if (his4NeedsRecalc(OpenDok.IDLAN, idm, idt, date) == -1) historyRecalc(idm, idt, date);
}

// The first live record of the table under the tag whose key begins with `key` and whose
// POZ field is the position: 0 when there is none.
std::int32_t liveAt(dbHndl h, const QString& tag, const QString& key, int pozField, std::int16_t position)
{
    if (h == 0 || position <= 0) return 0;
    for (std::int16_t rc = z4seek(h, tag, key); rc == 0 && z4keyValue(h).startsWith(key); rc = z4skip(h, 1))
        if (z4deleted(h) == 0 && z4readLong(h, pozField) == position) return z4recNo(h);
    return 0;
}

bool receiptKind()
{
    QString kind = OpenDok.RDOK;
    if (kind == QLatin1String("K") && OpenDok.connState == QLatin1String("+")) kind = QStringLiteral("N");
    return is(kind, "PJN");
}

// A new lot for the receipt line, appended through the journal: its record, -1 when the
// append failed.
std::int32_t appendLot(const DokLine& line, std::int16_t position)
{
    if (hTowPz == 0) return -1;
    if (z4appendStart(hTowPz, 0) != 0) return -1;
    z4blank(hTowPz);
    z4writeStr(OpenDok.IDLAN, hTowPz, F_PZ_IDLAN);
    z4writeLong(OpenDok.IDF, hTowPz, F_PZ_IDF);
    z4writeStr(OpenDok.RDOK, hTowPz, F_PZ_RDOK);
    z4writeStr(dayOf(OpenDok.DATA), hTowPz, F_PZ_CDATA);
    z4writeLong(position, hTowPz, F_PZ_POZ);
    z4writeStr(line.EXPOZ, hTowPz, F_PZ_EXPOZ);
    z4writeLong(line.IDT, hTowPz, F_PZ_IDT);
    const std::int32_t rec = tr4Append(hTowPz);
    if (rec <= 0) return -1;
    g_journaled.insert({hTowPz, rec});
    return rec;
}

// The plan of every row of the document's own lines: the positions on disk and to come
// and the lots of stored receipt lines (their lot record, else the lot at the record's
// position). Positions kept on disk (a connected document whose kind keeps them) stay; a
// line that takes a new position takes the one it shows unless a kept line holds it.
void planRows()
{
    const OpenDokRecord& d = OpenDok;
    g_plan.assign(static_cast<std::size_t>(dokLines.count) + 1, RowPlan{});
    const bool keepPositions = d.connMode == 1 && d.prof.renumberConnLines != 0;
    const bool receipt = receiptKind();
    std::set<std::int16_t> used;
    std::vector<std::int32_t> toNumber;
    for (std::int32_t row = 1; row <= dokLines.count; ++row) {
        const DokLine& line = dokLines[row];
        RowPlan& plan = g_plan[static_cast<std::size_t>(row)];
        if (line.lineRec > 0 && z4go(hTowDok, line.lineRec) == 0)
            plan.diskPoz = static_cast<std::int16_t>(z4readLong(hTowDok, F_TD_POZ));
        if (!tow__IsLive(line)) {
            plan.newPoz = plan.diskPoz;
        } else if (keepPositions && plan.diskPoz > 0) {
            plan.newPoz = plan.diskPoz;
            used.insert(plan.newPoz);
        } else {
            toNumber.push_back(row);
        }
        if (receipt && line.lineRec > 0 && !isService(line) && hTowPz != 0) {
            if (line.lotRec > 0 && z4go(hTowPz, line.lotRec) == 0 && z4deleted(hTowPz) == 0
                && z4readLong(hTowPz, F_PZ_IDF) == d.IDF)
                plan.lot = line.lotRec;
            else
                plan.lot = liveAt(hTowPz, QStringLiteral("TPzIDF"),
                                  d.IDLAN + pad(d.IDF, 7) + pad(plan.diskPoz, 4) + line.EXPOZ, F_PZ_POZ, plan.diskPoz);
        }
    }
    for (const std::int32_t row : toNumber) {
        RowPlan& plan = g_plan[static_cast<std::size_t>(row)];
        std::int16_t poz = dokLines[row].POZ;
        if (poz <= 0 || used.count(poz) != 0) poz = static_cast<std::int16_t>(used.empty() ? 1 : *used.rbegin() + 1);
        plan.newPoz = poz;
        used.insert(poz);
    }
}

// The lines of the transfer in that stand for the rows' stored lines, found at the
// positions the own lines have on disk, before any of them is written.
void planPartners()
{
    const OpenDokRecord& d = OpenDok;
    for (std::int32_t row = 1; row <= dokLines.count; ++row) {
        RowPlan& plan = planOf(row);
        plan.partner
            = liveAt(hTowDok, QStringLiteral("TDokIdf"),
                     dbf4keyTDokIdf(d.IDLAN, d.IDF2, 0, QString()) + pad(plan.diskPoz, 4), F_TD_POZ, plan.diskPoz);
    }
}

// The stock record of the item in the warehouse, journaled ahead (cached for own lines);
// one that is still missing is made and journaled by changeStock.
bool journalStockAhead(std::int32_t warehouse, std::int32_t goods, std::int32_t* cachedRec)
{
    if (goods <= 0 || hTowMag == 0) return true;
    std::int32_t rec = 0;
    if (cachedRec != nullptr && *cachedRec > 0 && z4go(hTowMag, *cachedRec) == 0)
        rec = *cachedRec;
    else if (tm4Seek(OpenDok.IDLAN, warehouse, goods) == 0)
        rec = z4recNo(hTowMag);
    if (rec <= 0) return true;
    if (cachedRec != nullptr) *cachedRec = rec;
    return journalOnce(hTowMag, rec);
}

// Every record the document's own lines are about to change goes into the journal before
// any of them is written (they reach the device with the commit's first sync): the stored
// lines, the stock records of their items, the lots of receipt lines; a line to be appended
// takes a blank, deleted record (harmless where it stays) whose NEW entry is among them.
// The records taken, by row (0: none).
bool journalLinesAhead(std::vector<std::int32_t>& taken)
{
    const OpenDokRecord& d = OpenDok;
    taken.assign(static_cast<std::size_t>(dokLines.count) + 1, 0);
    bool ok = true;
    for (std::int32_t row = 1; ok && row <= dokLines.count; ++row) {
        DokLine& line = dokLines[row];
        if (line.lineRec == 0 && (line.deleted != 0 || line.IDT == 0)) continue;
        if (line.lineRec > 0) {
            ok = journalOnce(hTowDok, line.lineRec);
        } else {
            ok = z4appendStart(hTowDok, 0) == 0;
            if (ok) {
                z4blank(hTowDok);
                z4delete(hTowDok);
                const std::int32_t rec = z4append(hTowDok);
                ok = rec > 0 && tr4LogNew(hTowDok, rec) == 0;
                if (ok) {
                    taken[static_cast<std::size_t>(row)] = rec;
                    g_journaled.insert({hTowDok, rec});
                }
            }
        }
        const bool changed = line.storedIDT != 0 && line.storedIDT != line.IDT;
        if (ok && line.storedIDT != 0 && (changed || line.deleted != 0))
            ok = journalStockAhead(d.IDM, line.storedIDT, nullptr);
        if (ok && line.deleted == 0) ok = journalStockAhead(d.IDM, line.IDT, changed ? nullptr : &line.stockRec);
        if (ok && planOf(row).lot > 0) ok = journalOnce(hTowPz, planOf(row).lot);
    }
    return ok;
}

} // namespace

void tow__BeginSave()
{
    g_journaled.clear();
    g_failed = false;
}

bool tow__SaveFailed() { return g_failed; }

bool tow__Touched(dbHndl h)
{
    for (const auto& [table, rec] : g_journaled)
        if (table == h) return true;
    return false;
}

void towzap_resetForTests() { tow__BeginSave(); }

// --- Lots -----------------------------------------------------------------------------------
std::int16_t tow__ZmienStan_TPz(std::int32_t row, Money physicalDelta, bool reverse)
{
    OpenDokRecord& d = OpenDok;
    DokLine& line = dokLines[row];
    if (reverse ? storedIsService(line) : isService(line)) return 0;
    if (d.isReturn) {
        if (d.returnMode && reverse)
            // What the line took back then: the lot of its stored source.
            roz4SetLine(static_cast<std::int32_t>(ut7unpackNum(line.storedEXSTR.left(4))),
                        static_cast<std::int32_t>(ut7unpackNum(line.storedEXSTR.mid(4, 3))));
        else if (d.returnMode)
            roz4SetLine(line.srcDok, line.srcLine);
        else if (line.srcLine <= 0)
            roz4SetLine(d.IDF2, 0);
        else
            roz4SetLine(d.IDF2, tow__ValidOrigRow(line.srcLine) ? dokSrcLines[line.srcLine].POZ : 0);
    }
    const bool approved = d.dokState != QLatin1String("S");
    if (!receiptKind()) {
        if (!approved || physicalDelta.isZero()) return 0;
        const std::int32_t r = reverse
            ? kw4UpdateTowRec(line.storedPOZ, line.storedIDT, physicalDelta, d.IDDK2, d.pzParams, at(d.TYP, 4))
            : kw4UpdateTowRec(0, line.IDT, physicalDelta, d.IDDK2, d.pzParams, at(d.TYP, 4));
        return reverse ? 0 : static_cast<std::int16_t>(r < 0 ? -1 : 0);
    }
    QString settlement;
    if (approved) {
        settlement = at(d.TYP, 4).trimmed();
        if (settlement.isEmpty()) settlement = QStringLiteral("G");
    }
    RowPlan& plan = planOf(row);
    if (reverse) {
        const std::int32_t rec = plan.lot;
        if (rec <= 0) return 0;
        if (!journalOnce(hTowPz, rec) || z4go(hTowPz, rec) != 0) return -1;
        const Money ile = toMoney(z4readDouble(hTowPz, F_PZ_ILE)) + physicalDelta;
        z4writeDouble(ile.toDouble(), hTowPz, F_PZ_ILE);
        if (!settlement.isEmpty() && !ile.isZero()) {
            ib7note(trtext::lotNote + QString::number(line.storedIDT) + trtext::lotNoteQty + ile.toText());
            roz4Resell(d.IDLAN, line.storedIDT, d.DATA);
            z4go(hTowPz, rec);
        }
        if (line.deleted != 0 || line.IDT == 0) {
            z4writeStr(QString(), hTowPz, F_PZ_TYP);
            z4writeLong(0, hTowPz, F_PZ_POZ);
            z4delete(hTowPz);
            line.lotRec = 0;
            plan.lot = 0;
        }
        return z4flushRec(hTowPz) < 0 ? -1 : 0;
    }
    // A new line opens a lot of its own: the lot of a line that stood at its position
    // went with that line.
    const bool opened = plan.lot <= 0;
    const std::int32_t rec = opened ? appendLot(line, plan.newPoz) : plan.lot;
    if (rec <= 0) return -1;
    if (!journalOnce(hTowPz, rec) || z4go(hTowPz, rec) != 0) return -1;
    plan.lot = rec;
    if (line.deleted == 0) line.lotRec = rec;
    const Money ile = toMoney(z4readDouble(hTowPz, F_PZ_ILE)) + physicalDelta;
    z4writeDouble(ile.toDouble(), hTowPz, F_PZ_ILE);
    // The lot goes with its line: its goods, its position and the document's date.
    z4writeLong(line.IDT, hTowPz, F_PZ_IDT);
    z4writeLong(plan.newPoz, hTowPz, F_PZ_POZ);
    z4writeStr(line.EXPOZ, hTowPz, F_PZ_EXPOZ);
    z4writeStr(dayOf(d.DATA), hTowPz, F_PZ_CDATA);
    z4writeLong(d.IDDK2, hTowPz, F_PZ_IDD);
    z4writeLong(d.pzParams, hTowPz, F_PZ_GRUPA);
    z4writeStr(settlement, hTowPz, F_PZ_TYP);
    z4writeStr(line.expiry.isEmpty() ? kNoExpiryDay : dayOf(line.expiry), hTowPz, F_PZ_CDATAW);
    const std::int64_t cents = std::llround(line.price2.toDouble() * 100.0);
    z4writeStr(ut7packNum(cents, 4), hTowPz, F_PZ_CCENA2);
    if (z4flushRec(hTowPz) < 0) return -1;
    if (!settlement.isEmpty()) {
        // The lot of a new line: the sales move only when it is not the newest of its goods.
        roz4ForceNew = opened;
        roz4Resell(d.IDLAN, line.IDT, d.DATA);
        roz4ForceNew = false;
    }
    return 0;
}

// --- The stock effect of one line --------------------------------------------------------------
std::int16_t tow__ZmienStan(std::int32_t row, std::int32_t warehouse, bool connected)
{
    OpenDokRecord& d = OpenDok;
    DokLine& line = dokLines[row];
    QString oldEffect, newEffect, historyDate;
    if (!connected) {
        oldEffect = d.modMagPrev;
        newEffect = d.modMag;
        historyDate = d.dataLoaded.isEmpty() ? d.DATA : std::min(d.DATA, d.dataLoaded);
    } else {
        newEffect = connEffect(d.connState + d.dokState);
        const QString prev = d.statePair.size() >= 2 ? d.statePair.mid(1, 1) + d.statePair.left(1) : QString();
        oldEffect = connEffect(prev);
        historyDate = d.DATA2.isEmpty() ? d.DATA : d.DATA2;
    }
    const bool changed
        = (line.storedIDT != 0 && line.storedIDT != line.IDT) || (d.returnMode && line.EXSTR != line.storedEXSTR);
    std::int16_t result = 0;
    std::int32_t* cache = connected ? nullptr : &line.stockRec;
    // The line's TOW_DOK record, which the history and the lots read.
    const std::int32_t lineRec = connected ? z4recNo(hTowDok) : line.lineRec;
    if (line.deleted != 0 || changed) {
        if (line.storedIDT != 0) {
            const Money avail = line.storedQty * static_cast<std::int64_t>(-effectSign(oldEffect, 0));
            const Money phys = line.storedQty * static_cast<std::int64_t>(-effectSign(oldEffect, 1));
            result = changeStock(warehouse, line.storedIDT, avail, phys, changed ? nullptr : cache);
            if (result != 0) return result;
            if (!phys.isZero()) historyRecalcIfNeeded(warehouse, line.storedIDT, historyDate);
            // A deleted line's lot goes with it, also when its document had no stock effect
            // yet (a saved receipt): else it would share its position with a later line's.
            if (!phys.isZero() || line.deleted != 0) {
                if (lineRec > 0) z4go(hTowDok, lineRec);
                if (!storedIsService(line) && tow__ZmienStan_TPz(row, phys, true) != 0) return -1;
            }
        }
        if (changed) line.stockRec = 0;
    }
    if (line.deleted != 0 || line.IDT == 0) return result;
    const bool same = !changed;
    Money availQty = line.qty;
    Money physQty = line.qty;
    if (same && at(oldEffect, 0) == at(newEffect, 0)) availQty -= line.storedQty;
    if (same && at(oldEffect, 1) == at(newEffect, 1)) physQty -= line.storedQty;
    const Money avail = availQty * static_cast<std::int64_t>(effectSign(newEffect, 0));
    const Money phys = physQty * static_cast<std::int64_t>(effectSign(newEffect, 1));
    result = changeStock(warehouse, line.IDT, avail, phys, cache);
    if (result != 0) return result;
    if (lineRec > 0) z4go(hTowDok, lineRec);
    const bool approved = d.dokState != QLatin1String("S");
    const bool receipt = at(newEffect, 1) == QLatin1String("+");
    if (!approved || (phys.isZero() && d.DATA == d.dataLoaded)) {
        if (receipt) historyRecalcIfNeeded(warehouse, line.IDT, historyDate);
        if (connected) return result;
        return tow__ZmienStan_TPz(row, phys, false) != 0 ? -1 : result;
    }
    his4UpdateLine(phys);
    // The incremental update never gives back what an issue took: a smaller issue is
    // recalculated at once.
    if (phys > Money() && at(newEffect, 1) == QLatin1String("-"))
        historyRecalc(warehouse, line.IDT, historyDate);
    else
        historyRecalcIfNeeded(warehouse, line.IDT, historyDate);
    if (connected) return result;
    return tow__ZmienStan_TPz(row, phys, false) != 0 ? -1 : result;
}

// --- Writing the lines ------------------------------------------------------------------------
std::int16_t tow__Zapisz(int mode)
{
    OpenDokRecord& d = OpenDok;
    const bool connected = mode == -1;
    if (connected && !(d.connMode == 1 && d.dokState == QLatin1String("Z"))) return 0;
    if (hTowDok == 0) {
        fail();
        return -1;
    }
    roz4SetLine(0, 0);
    const std::int32_t idf = connected ? d.IDF2 : d.IDF;
    QString kind = d.RDOK;
    if (connected)
        kind = d.srcKind;
    else if (d.prof.kindClass != 3 && d.connMode == 1 && !d.srcKind.trimmed().isEmpty() && !d.isCorrection)
        kind = d.srcKind;
    const std::int32_t warehouse = connected ? (d.idm2 != 0 ? d.idm2 : d.IDM) : d.IDM;
    const QString effect = connected ? connEffect(d.connState + d.dokState) : d.modMag;
    const QString date = connected ? (d.DATA2.isEmpty() ? d.DATA : d.DATA2) : d.DATA;
    const QString physChar = at(effect, 1);
    const QString pm = (physChar == QLatin1String("-") || physChar == QLatin1String("+")) ? physChar + "H" : QString();
    const std::int32_t step = std::max<std::int32_t>(7, dokLines.count / 50);
    const QString progressText = connected ? trtext::linesProgressConn : trtext::linesProgress;
    const auto progress = [&](int percent) {
        if (dok__hooks().progress) dok__hooks().progress(progressText + QStringLiteral(" %1%").arg(percent));
    };

    std::vector<std::int32_t> taken;
    if (!connected) planRows();
    if (!connected && !journalLinesAhead(taken)) {
        fail();
        return -1;
    }
    if (connected) planPartners();
    std::set<std::pair<QString, std::int32_t>> marked; // the documents whose lines got a correction letter
    for (std::int32_t row = 1; row <= dokLines.count; ++row) {
        DokLine& line = dokLines[row];
        // A deleted line of the transfer out no longer has its record (the own lines
        // were written first), but its transfer-in line still stands.
        if (!connected && line.lineRec == 0 && line.deleted != 0) continue;
        if (connected && line.deleted != 0 && planOf(row).partner == 0) continue;
        if (line.IDT == 0 && line.storedIDT == 0 && line.lineRec == 0 && planOf(row).partner == 0) continue;
        // The record the line goes into.
        bool appending = false;
        std::int32_t rec = 0;
        if (!connected) {
            if (line.IDT == 0 && line.lineRec == 0) continue;
            if (line.lineRec > 0) {
                if (z4go(hTowDok, line.lineRec) != 0) {
                    fail();
                    return -1;
                }
                rec = line.lineRec;
            }
        } else {
            // The transfer in's line of this row, as found before any was written.
            rec = planOf(row).partner;
            if (rec == 0 && !tow__IsLive(line)) continue;
        }
        const std::int32_t placeholder = connected ? 0 : taken[static_cast<std::size_t>(row)];
        if (placeholder > 0) {
            // The record journaled ahead for the line.
            if (z4go(hTowDok, placeholder) != 0) {
                fail();
                return -1;
            }
            z4recall(hTowDok);
            rec = placeholder;
            appending = true;
        } else if (rec == 0) {
            if (line.deleted != 0) continue;
            if (z4appendStart(hTowDok, 0) != 0) {
                suiteBeep();
                ib7msg(trtext::linesAppendStartFailed, 16);
                line.lineRec = 0;
                fail();
                return -1;
            }
            z4blank(hTowDok);
            appending = true;
        } else if (!journalOnce(hTowDok, rec) || z4go(hTowDok, rec) != 0) {
            fail();
            return -1;
        }
        // The fields.
        z4writeStr(d.IDLAN, hTowDok, F_TD_IDLAN);
        z4writeLong(idf, hTowDok, F_TD_IDF);
        z4writeStr(kind, hTowDok, F_TD_RDOK);
        z4writeLong(planOf(row).newPoz, hTowDok, F_TD_POZ);
        z4writeStr(line.EXPOZ, hTowDok, F_TD_EXPOZ);
        z4writeLong(line.deleted != 0 && line.IDT == 0 ? line.storedIDT : line.IDT, hTowDok, F_TD_IDT);
        z4writeLong(warehouse, hTowDok, F_TD_IDM);
        z4writeStr(dayOf(date), hTowDok, F_TD_CDATA);
        z4writeLong(line.VAT, hTowDok, F_TD_VAT);
        z4writeDouble(line.qty.toDouble(), hTowDok, F_TD_ILOSC);
        z4writeStr(pm, hTowDok, F_TD_PM);
        z4writeStr(line.KOR, hTowDok, F_TD_KOR);
        z4writeStr(line.EXSTR, hTowDok, F_TD_EXSTR);
        if (line.storedIDT != 0 && line.storedIDT != line.IDT) z4writeDouble(0.0, hTowDok, F_TD_EXVAL);
        Money price = connected ? line.EXVAL : line.price;
        int flagBits = isService(line) ? 4 : 0;
        if (d.vatFromGross != 0) {
            price = vat4Calc(3, line.VAT, line.price);
            const Money gross = vat4Calc(4, line.VAT, price);
            if (line.price < gross) flagBits |= 2;
            if (line.price > gross) flagBits |= 1;
        }
        z4writeDouble(price.toDouble(), hTowDok, F_TD_CENA);
        z4writeStr(db4digitChar(static_cast<std::int16_t>(flagBits)), hTowDok, F_TD_FLAGS);
        z4writeStr(QString(), hTowDok, F_TD_EXPOZ);
        if (line.deleted != 0) { z4delete(hTowDok); }
        if (placeholder > 0) {
            if (z4flushRec(hTowDok) < 0) {
                fail();
                return -1;
            }
            line.lineRec = rec;
        } else if (appending) {
            rec = tr4Append(hTowDok);
            if (rec < 1) {
                suiteBeep();
                ib7msg(trtext::linesAppendFailed, 16);
                line.lineRec = 0;
                fail();
                return -1;
            }
            if (!connected) line.lineRec = rec;
        } else if (z4flushRec(hTowDok) < 0) {
            fail();
            return -1;
        }
        killpoint::reached("line-written");
        const std::int16_t r = tow__ZmienStan(row, warehouse, connected);
        if (r != 0) {
            ib7msg(trtext::linesStockFailed1 + QString::number(r) + trtext::linesStockFailed2, 16);
            fail();
            return -1;
        }
        if (line.deleted != 0 && !connected) {
            line.lineRec = 0;
            line.lotRec = 0;
        } else if (!connected && d.dokState != QLatin1String("S") && line.lineRec > 0
                   && z4go(hTowDok, line.lineRec) == 0) {
            line.EXVAL = toMoney(z4readDouble(hTowDok, F_TD_EXVAL));
        }
        // A correction marks the line it corrects.
        if (!connected && d.isCorrection && line.srcLine > 0 && tow__ValidOrigRow(line.srcLine)) {
            DokLine& src = dokSrcLines[line.srcLine];
            if (src.lineRec > 0 && z4go(hTowDok, src.lineRec) == 0 && z4readChars(hTowDok, F_TD_KOR) != d.korMark) {
                std::int32_t srcRec = src.lineRec;
                if (z4lockWait(hTowDok, srcRec, kLockRounds) != 0 || tr4LogRec(hTowDok, srcRec) != 0) {
                    fail();
                    return -1;
                }
                z4go(hTowDok, srcRec);
                z4writeStr(d.korMark, hTowDok, F_TD_KOR);
                marked.emplace(z4readStr(hTowDok, F_TD_IDLAN), z4readLong(hTowDok, F_TD_IDF));
                if (z4flushRec(hTowDok) < 0) {
                    fail();
                    return -1;
                }
            }
        }
        if (row % step == 0) progress(static_cast<int>(row * 100 / std::max<std::int32_t>(1, dokLines.count)));
    }
    progress(100);
    // The corrected document's copies loaded before its lines got the letter are not saved
    // over them.
    for (const auto& [branch, id] : marked)
        if (!dok__RaiseVersions(branch, id, d.recNo)) {
            fail();
            return -1;
        }
    if (!connected && kind == QLatin1String("O") && tow__Zapisz(-1) != 0) return -1;
    if (connected) return 0;
    if (z4flush(hTowDok) < 0) {
        fail();
        return -1;
    }
    // Every line's stored fields now equal its current ones.
    for (std::int32_t row = 1; row <= dokLines.count; ++row) {
        DokLine& line = dokLines[row];
        line.storedIDT = line.deleted != 0 ? 0 : line.IDT;
        line.storedQty = line.deleted != 0 ? Money() : line.qty;
        line.storedEXSTR = line.EXSTR;
        line.storedPOZ = line.POZ;
    }
    return tow__UpdateSalePrice();
}

// --- Sale prices after a receipt ------------------------------------------------------------
std::int16_t tow__UpdateSalePrice()
{
    const OpenDokRecord& d = OpenDok;
    if (d.dokState == QLatin1String("S") || !d.loadedUnapproved || d.prof.receiptMode != 1 || hTowHurt == 0) return 0;
    // TYP character 7 holds the receipt's flags as the character of code 48 + their value.
    const bool withoutRetail = tow__PzParams().noRetail;
    for (std::int32_t row = 1; row <= dokLines.count; ++row) {
        const DokLine& line = dokLines[row];
        if (line.deleted != 0 || line.IDT == 0) continue;
        if (z4seek(hTowHurt, QStringLiteral("ThIDT"), dbf4keyThIDT(d.IDLAN, line.IDT)) != 0) continue;
        // EXSTR holds 100 x the sale price: divided exactly, then rounded to the card's cents.
        const Money s = Money::fromUnits(Money::fromText(line.EXSTR.trimmed()).value_or(Money()).units() / 100);
        const Money r = line.price2;
        Money netS, grossS, netR, grossR;
        if (d.netSalePrices != 0) {
            netS = vat4Round(s);
            netR = vat4Round(r);
            grossS = vat4Calc(4, line.VAT, s);
            grossR = vat4Calc(4, line.VAT, r);
        } else {
            grossS = vat4Round(s);
            grossR = vat4Round(r);
            netS = vat4Calc(3, line.VAT, s);
            netR = vat4Calc(3, line.VAT, r);
        }
        const auto card = [](int f) { return toMoney(z4readDouble(hTowHurt, f)); };
        // A price the line does not carry (0), or the card's own price of the kind the receipt
        // sets (net or gross), leaves the card's pair as it is: not worked out again from
        // the other one.
        const bool net = d.netSalePrices != 0;
        const bool wholesale = !s.isZero() && card(net ? F_TH_CENA : F_TH_CENAB) != (net ? netS : grossS);
        const bool retail
            = !withoutRetail && !r.isZero() && card(net ? F_TH_CENADET : F_TH_CENADETB) != (net ? netR : grossR);
        if (!wholesale && !retail) continue;
        std::int32_t rec = z4recNo(hTowHurt);
        if (z4lockWait(hTowHurt, rec, kLockRounds) != 0) {
            suiteBeep();
            ib7msg(trtext::priceLocked1 + z4readStr(hTowHurt, F_TH_NAZWA) + trtext::priceLocked2
                       + QString::number(line.POZ) + trtext::priceLocked3,
                   48);
            g4holdEditor();
            continue;
        }
        // The card's prices go back with a roll-back of the save.
        if (!journalOnce(hTowHurt, rec) || z4go(hTowHurt, rec) != 0) {
            fail();
            return -1;
        }
        if (wholesale) {
            z4writeDouble(netS.toDouble(), hTowHurt, F_TH_CENA);
            z4writeDouble(grossS.toDouble(), hTowHurt, F_TH_CENAB);
        }
        if (retail) {
            z4writeDouble(netR.toDouble(), hTowHurt, F_TH_CENADET);
            z4writeDouble(grossR.toDouble(), hTowHurt, F_TH_CENADETB);
        }
        if (z4flushRec(hTowHurt) < 0) {
            fail();
            return -1;
        }
    }
    if (tow__Touched(hTowHurt) && z4flush(hTowHurt) < 0) {
        fail();
        return -1;
    }
    return 0;
}
