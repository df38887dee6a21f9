/*
 * Judges the open document's lines from OpenDok and dokLines and answers with a code that the
 * caller acts on. The stock checks take a goods item's net change over the whole table from
 * tow__QtyChange, give it the sign of each stock-effect character and compare it with the stock,
 * while blocking is judged line by line. tow__CheckLines also tidies the table before a save: it
 * can mark, remove and renumber rows, so row numbers held from before the call may no longer fit.
 * Building a message can move hTowHurt to another card.
 */
#include "trade/AP_DOKCHK.h"

#include "trade/AP_DOKUMENT.h"
#include "trade/T3_TM.h"
#include "trade/dokkinds.h"
#include "trade/opendok.h"
#include "trade/texts.h"
#include "trade/warehouse_services.h"

#include "data/BQ_FILE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"
#include "views/g4editor.h"

#include <algorithm>

namespace {

// AP_DOKUMENT.cpp holds the same field numbers, so a change of the record layout has to reach both
// places.
constexpr int F_TH_IDT = 2;
constexpr int F_TH_NAZWA = 4;

// The sign of a stock-effect character: "-" -1, "+" +1, anything else 0.
int effectSign(const QString& effect, int i)
{
    // An effect text that is too short counts as no effect for the missing character.
    if (i >= effect.size()) return 0;
    const QChar c = effect.at(i);
    return c == QLatin1Char('-') ? -1 : c == QLatin1Char('+') ? 1 : 0;
}

QString lineName(const DokLine& line)
{
    if (hTowHurt == 0) return QString();
    // The cached record number counts only while the card there still has the line's IDT;
    // otherwise the card is sought by its key.
    if (line.goodsRec > 0 && z4go(hTowHurt, line.goodsRec) == 0 && z4readLong(hTowHurt, F_TH_IDT) == line.IDT)
        return z4readStr(hTowHurt, F_TH_NAZWA);
    if (z4seek(hTowHurt, QStringLiteral("ThIDT"), dbf4keyThIDT(fl4.branchId, line.IDT)) == 0)
        return z4readStr(hTowHurt, F_TH_NAZWA);
    return QString();
}

QString branchOf(const DokLine& line) { return line.IDLAN.isEmpty() ? fl4.branchId : line.IDLAN; }

void refuse(const QString& text, int flags)
{
    suiteBeep();
    g4holdEditor();
    ib7msg(text, flags);
}

bool repricing() { return gp__Switch(-5) == -1; }

} // namespace

// The change is summed over all rows of the goods item, but a shortage is taken off this row
// alone. With the effect "--", available 3, physical 5 and a change of 5, both deltas are -5; the
// lower stock 3 leaves -2, and -2 * -1 takes 2 off, so a quantity of 5 becomes 3.
std::int16_t tow__CheckStan(std::int32_t row, bool show, bool correct)
{
    if (!tow__ValidRow(row)) return 0;
    const OpenDokRecord& d = OpenDok;
    const std::int32_t goods = dokLines[row].IDT;
    const Money change = tow__QtyChange(goods);
    if (repricing()) {
        // covered goes in as the whole change and is read back after the call: if 10 comes back as
        // 7, the line loses 3.
        Money covered = change;
        if (gp__CheckStock(goods, covered) == 0) return -1;
        DokLine& line = dokLines[row];
        if (correct) {
            line.qty -= change - covered;
            if (line.qty.isNegative()) line.qty = Money();
        }
        return 0;
    }
    if (change.isZero()) return -1;
    const int sign1 = effectSign(d.modMag, 0);
    const int sign2 = effectSign(d.modMag, 1);
    const Money availDelta = change * sign1;
    const Money physDelta = change * sign2;
    // A document that adds stock can get past this point too: with "++", a stored quantity of 10
    // lowered to 4 gives -6 on both sides.
    if (!availDelta.isNegative() && !physDelta.isNegative()) return -1;
    // tow__LineStan reads only through stockRec, so without this search goods never looked up
    // would count as having no stock.
    if (dokLines[row].stockRec == 0) tow__FindMagRec(d.IDM, row);
    Money available, physical;
    const std::int16_t r = tow__LineStan(row, available, physical);
    // A kit's 3 is a stock its components could not give (else a service or goods item
    // without stock control): such a kit has no stock to take.
    const bool kitUnknown = r == 3 && (dokLines[row].bits & 4) != 0;
    if (r > 0 && !kitUnknown) return -1;
    // A failed reading gives the same 0 as a shortage, but without a message and with the quantity
    // left as it was.
    if (r < 0) return 0;
    if (kitUnknown) available = physical = Money();
    DokLine& line = dokLines[row];
    const Money lower = std::min(physical, available);
    if ((lower + availDelta).isNegative() && !availDelta.isZero()) {
        if (show) refuse(trtext::stockShortAvailable.arg(lineName(line), QString::number(line.POZ)), 64);
        // The sign decides the direction. Under "+", a delta of -6 on a stock of 4 leaves -2, and
        // the quantity rises by 2, so less is taken back.
        if (correct) line.qty -= (lower + availDelta) * sign1;
    } else if ((available + physDelta).isNegative() && !physDelta.isZero()) {
        if (show) refuse(trtext::stockShortPhysical.arg(lineName(line), QString::number(line.POZ)), 64);
        if (correct) line.qty -= (available + physDelta) * sign2;
    } else {
        return -1;
    }
    // The shortage may come from several rows together and exceed this row's quantity, so the
    // result stops at zero.
    if (correct && line.qty.isNegative()) line.qty = Money();
    return 0;
}

std::int16_t tow__CheckStanAll()
{
    const OpenDokRecord& d = OpenDok;
    if (d.isCorrection) return 0;
    const QString first = d.modMag.left(1);
    // A stored document is passed over only for "#", because lowering a stored "+" quantity also
    // takes stock; a new one needs checking only if it starts with "-".
    if (d.recNo > 0 && first == QLatin1String("#")) return 0;
    if (d.recNo <= 0 && first != QLatin1String("-")) return 0;
    for (std::int32_t row = 1; row <= dokLines.count; ++row) {
        if (dokLines[row].IDT == 0) continue;
        if (tow__CheckStan(row, true, false) == 0) return 1;
    }
    return 0;
}

std::int16_t tow__CheckStanTarget(bool show)
{
    const OpenDokRecord& d = OpenDok;
    if (d.idm2 == 0) return 0;
    // The effect is loaded for the source kind and the joined states, since d.modMag is the one
    // tow__CheckStan applies to the document's own warehouse.
    const QString effect = dok__LoadModMag(d.srcKind, d.connState + d.dokState);
    if (effect.left(1) == QLatin1String("#")) return 0;
    for (std::int32_t row = 1; row <= dokLines.count; ++row) {
        const DokLine& line = dokLines[row];
        if (line.IDT == 0) continue;
        const Money change = tow__QtyChange(line.IDT);
        if (change.isZero()) continue;
        const Money availDelta = change * effectSign(effect, 0);
        const Money physDelta = change * effectSign(effect, 1);
        if (!availDelta.isNegative() && !physDelta.isNegative()) continue;
        Money available, physical;
        // Here any answer but 0 lets the line pass, while tow__CheckStan treats a negative answer
        // as a failure.
        if (tm4Stan(branchOf(line), d.idm2, line.IDT, available, physical) != 0) continue;
        const Money lower = std::min(physical, available);
        QString text;
        if ((lower + availDelta).isNegative())
            text = trtext::targetShortAvailable;
        else if ((available + physDelta).isNegative())
            text = trtext::targetShortPhysical;
        else
            continue;
        if (show) refuse(text.arg(lineName(line), QString::number(line.POZ)), 64);
        return 1;
    }
    return 0;
}

std::int16_t tow__CheckBlocked(const QString& kind, std::int32_t warehouse, bool show)
{
    const bool approving = (OpenDok.dokFlags & 4) != 0;
    for (std::int32_t row = 1; row <= dokLines.count; ++row) {
        const DokLine& line = dokLines[row];
        if (line.IDT == 0) continue;
        // After a change of goods the stored quantity belongs to another item, so the whole
        // quantity counts. Deleted rows are not skipped: a quantity set to zero still differs from
        // the stored one.
        const Money change = line.IDT != line.storedIDT ? line.qty : line.qty - line.storedQty;
        if (!approving && change.isZero()) continue;
        if (!tow__IsBlocked(kind, tm4Blok(branchOf(line), warehouse, line.IDT))) continue;
        if (show) refuse(trtext::lineBlockedOnSave.arg(lineName(line), QString::number(line.POZ)), 16);
        return -1;
    }
    return 0;
}

std::int32_t tow__CheckLines(bool interactive, bool remove)
{
    const OpenDokRecord& d = OpenDok;
    const DokProfile& p = d.prof;
    const bool zeroAllowed = p.keepZeroQty == 1 || (p.keepZeroQty == 2 && d.dokState != QLatin1String("Z"));
    const bool supplierReturn = d.RDOK == QLatin1String("S") || d.RDOK == QLatin1String("F");
    // Indexed by row like dokLines, with slot 0 unused. It holds only until rows are removed
    // below.
    std::vector<char> valid(static_cast<std::size_t>(dokLines.count) + 1, 0);
    std::int32_t live = 0, validCount = 0, zeroQty = 0, deleted = 0;
    for (std::int32_t row = 1; row <= dokLines.count; ++row) {
        const DokLine& line = dokLines[row];
        if (line.IDT == 0) continue;
        if (line.deleted != 0) {
            ++deleted;
            continue;
        }
        ++live;
        bool ok;
        if (d.isCorrection) {
            const bool hasSource = tow__ValidOrigRow(line.srcLine);
            const Money srcQty = hasSource ? dokSrcLines[line.srcLine].qty : Money();
            const Money srcPrice = hasSource ? dokSrcLines[line.srcLine].price : Money();
            // A correction line is valid only if it changes something; a new price alone does not
            // count when the quantity is zero.
            ok = line.qty != srcQty || (line.price != srcPrice && !line.qty.isZero());
        } else if (supplierReturn) {
            ok = !line.qty.isZero() && line.srcDok != 0;
        } else {
            ok = (line.price > Money() || p.totalsMode != 1) && (zeroAllowed || !line.qty.isZero());
        }
        if (line.qty.isZero()) ++zeroQty;
        valid[static_cast<std::size_t>(row)] = ok ? 1 : 0;
        if (ok) ++validCount;
    }
    const std::int32_t invalid = live - validCount;

    if (p.allowRepeat == 0 && interactive) {
        for (std::int32_t row = 1; row <= dokLines.count; ++row) {
            const DokLine& line = dokLines[row];
            if (!tow__IsLive(line)) continue;
            for (std::int32_t later = row + 1; later <= dokLines.count; ++later) {
                const DokLine& other = dokLines[later];
                if (!tow__IsLive(other) || other.IDT != line.IDT) continue;
                // The same goods may be returned twice if the two lines come from different source
                // documents.
                if (line.srcDok != 0 && other.srcDok != line.srcDok) continue;
                suiteBeep();
                ib7msg(trtext::goodsTwice.arg(line.POZ).arg(other.POZ), 16);
                return 0;
            }
        }
    }

    bool removedInvalid = false;
    // With no valid line nothing is marked or removed, so a refused document keeps its rows.
    if (validCount > 0 && (deleted > 0 || (remove && invalid > 0))) {
        if (remove && invalid > 0 && interactive) {
            const ib7Answer a = ib7ask(trtext::removeInvalidLines.arg(live).arg(invalid), 36);
            if (a != IB7_YES) return 0;
        }
        if (remove)
            for (std::int32_t row = 1; row <= dokLines.count; ++row) {
                DokLine& line = dokLines[row];
                if (line.IDT == 0 || line.deleted != 0 || valid[static_cast<std::size_t>(row)] != 0) continue;
                line.deleted = 1;
                removedInvalid = true;
            }
        // Lines never stored go; stored ones stay marked so that the save deletes their records.
        for (std::int32_t row = dokLines.count; row >= 1; --row)
            if (dokLines[row].IDT != 0 && dokLines[row].deleted != 0 && dokLines[row].lineRec == 0) tow__RemoveRow(row);
        tow__Renumber(true);
    } else if (validCount > 0 || !interactive) {
        if (zeroQty > 0 && p.keepZeroQty != 0 && !d.isCorrection) {
            if (ib7ask(trtext::zeroQtyLines.arg(zeroQty), 36) != IB7_YES) return 0;
        }
    }

    if (validCount == 0) {
        if (interactive) {
            const QString& text = live == 0 ? trtext::noGoods
                : d.isCorrection            ? trtext::noGoodsAfterCorrection
                                            : trtext::noGoodsAfterRemoval;
            refuse(text + QStringLiteral("\n") + trtext::saveStopped, 16);
        }
        return 0;
    }
    // The sign tells the caller that the table needs attention: 5 live lines with 2 invalid ones
    // removed give -3, while 4 valid lines beside 1 deleted line give -1.
    if (removedInvalid) return -validCount;
    if (deleted > 0) return -deleted;
    return validCount;
}
