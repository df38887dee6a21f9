// Stock and value queries on the history lines: stock at a date (from the nearest
// checkpoint and the lines after it), the current stock from the open receipts, stock and
// value at a date under the valuation order, the value of one line, sales in a period and
// the last line of given kinds. None of them writes.
#include "trade/T3_HIST.h"
#include "trade/histlines.h"
#include "trade/texts.h"

#include "data/BQ_FMT.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/T_PROJ.h"
#include "ui/MV_IBOX.h"

#include <algorithm>

using namespace hist;

namespace {

// Sums the history lines from TOW_DOK's position while the key starts with `prefix` and
// the day is not after `lastDay`.
Money sumLines(const QString& prefix, std::int32_t lastDay)
{
    Money sum;
    // The caller must have placed the table already. A seek that found nothing is harmless here,
    // because keyIn then ends the loop before a line is read.
    for (bool more = keyIn(prefix); more; more = nextIn(prefix)) {
        // Within one prefix the lines come in day order, so the first later day ends the sum.
        // Lines with a sign other than plus or minus leave it unchanged.
        if (lineDay() > lastDay) break;
        const QChar s = lineSign();
        if (s == QLatin1Char('+'))
            sum += readMoney(F_ILOSC);
        else if (s == QLatin1Char('-'))
            sum -= readMoney(F_ILOSC);
    }
    return sum;
}

Money stateAtDay(const QString& branch, std::int32_t idm, std::int32_t idt, std::int32_t day)
{
    if (hTowDok == 0) return Money();
    Borrow keep(true);
    // Without a warehouse the sum runs over the item's lines in all of them, from the first line
    // on, with no checkpoint to start from.
    if (idm <= 0) {
        const QString prefix = goodsKey(branch, idt);
        seekTo(tagH, prefix);
        return sumLines(prefix, day);
    }
    std::int32_t at = 0;
    const Money base = sys4StateBefore(branch, idm, idt, day, at);
    const QString prefix = itemKey(branch, idm, idt);
    // The base already holds everything up to day `at`, so the lines start one day later, or they
    // would count twice. With base 40 at day 100, +5 on day 101 and -3 on day 130, the stock at
    // day 130 is 42.
    seekTo(tagHIdm, dayKey(branch, idm, idt, at + 1));
    return base + sumLines(prefix, day);
}

// One warehouse of his4StateWart: the stock at the end of the day and its value.
Money stateWartMag(const QString& branch, std::int32_t idm, std::int32_t idt, std::int32_t day, Money& value)
{
    value = Money();
    const Money stock = stateAtDay(branch, idm, idt, day);
    // With nothing in stock there is nothing to price. A negative stock keeps value 0 and only
    // shows in the detail with a question mark for its price.
    if (stock <= Money()) {
        if (stock.isNegative()) detailAppend(QStringLiteral(" (!") + numText(stock) + QStringLiteral(" x ?)"));
        return stock;
    }
    Borrow keep(true);
    const QString prefix = itemKey(branch, idm, idt);
    // The stock is priced by walking back from the end of the day until `left` is used up. Take
    // receipts of 10 at 2 and then 10 at 3, and an issue of 4, leaving 16. Under FIFO the newest
    // receipts remain: 10 x 3 + 6 x 2 = 42. Otherwise the issue took from the newest: 6 x 3 + 10 x
    // 2 = 38.
    Money left = stock;
    Money issued;
    const bool fifo = his4IsFifo();
    bool more = seekLastBefore(tagHIdm, prefix, dayKey(branch, idm, idt, day + 1));
    for (; more && left > Money(); more = z4skip(hTowDok, -1) == 0 && keyIn(prefix)) {
        const QChar s = lineSign();
        const Money qty = readMoney(F_ILOSC);
        if (s == QLatin1Char('-')) {
            // Issues met on the way back wait here until older receipts absorb them. Only the
            // branch without FIFO uses the sum.
            issued += qty;
            continue;
        }
        if (s != QLatin1Char('+')) continue;
        Money part;
        if (fifo) {
            part = std::min(qty, left);
        } else if (qty > issued) {
            part = std::min(qty - issued, left);
            issued = Money();
        } else {
            // Later issues took this receipt whole. What they still lack is carried on to the next
            // older one.
            issued -= qty;
            continue;
        }
        if (part.isZero()) continue;
        const Money price = readMoney(F_CENA);
        value += part * price;
        left -= part;
        detailPrepend(takeText(part, price));
    }
    // The receipts did not cover the stock. The remainder counts in the returned quantity but adds
    // nothing to the value.
    if (left > Money()) detailPrepend(unpricedText(left));
    return stock;
}

} // namespace

Money his4StateAtDate(const QString& branchIn, std::int32_t idm, std::int32_t idt, const QString& date)
{
    return stateAtDay(branchOr(branchIn), idm, idt, fm4dateValue(date));
}

Money his4StateAct(const QString& branchIn, std::int32_t idm, std::int32_t idt, Money& value)
{
    value = Money();
    // The detail is this computation's, even when it ends at once: a reader never gets
    // the previous request's breakdown beside another goods item.
    detailClear();
    if (idm <= 0) {
        ib7msg(trtext::stateActNoWarehouse, 0);
        return Money();
    }
    if (hTowDok == 0) return Money();
    const QString branch = branchOr(branchIn);
    Money stock;
    {
        Borrow keep(true);
        const QString prefix = itemKey(branch, idm, idt);
        for (bool more = seekFirst(tagIn, prefix, prefix); more; more = nextIn(prefix)) {
            // On a receipt line EXVAL is the part already used up, so 10 with EXVAL 4 at price 2
            // adds 6 to the stock and 12 to the value.
            const Money rest = readMoney(F_ILOSC) - readMoney(F_EXVAL);
            const Money price = readMoney(F_CENA);
            stock += rest;
            value += rest * price;
            detailAppend(takeText(rest, price));
        }
    }
    // The backlog lowers the stock but has no price, so the value stays: 6 left on receipts less a
    // backlog of 2 gives stock 4.
    const Money owed = backlog(branch, idm, idt);
    if (!owed.isZero()) {
        stock -= owed;
        detailAppend(QStringLiteral(" (!") + numText(-owed) + QStringLiteral(" x ?)"));
    }
    return stock;
}

Money his4StateWart(const QString& branchIn, std::int32_t idm, std::int32_t idt, const QString& date, Money& value)
{
    const QString branch = branchOr(branchIn);
    const std::int32_t day = fm4dateValue(date);
    detailClear();
    if (idm != 0) return stateWartMag(branch, idm, idt, day, value);
    value = Money();
    Money stock;
    // Each warehouse's breakdown is built on its own (its parts are put in front of one
    // another) and then follows the previous warehouses', in the table's order.
    QString text;
    for (const std::int32_t mag : activeWarehouses(branch)) {
        Money v;
        stock += stateWartMag(branch, mag, idt, day, v);
        value += v;
        text += his4Detail();
        detailClear();
    }
    detailAppend(text);
    return stock;
}

std::int16_t his4LineWart(Money& stockValue, QString& stockText, Money& lineValue, QString& lineText)
{
    // The results are emptied first because the return value is 0 also when there is no current
    // line.
    stockValue = Money();
    lineValue = Money();
    stockText.clear();
    lineText.clear();
    if (!onLine()) return 0;
    // Everything needed from the line is read now, since the walks below move the table away from
    // it.
    const std::int32_t rec = z4recNo(hTowDok);
    const QString branch = z4readStr(hTowDok, F_IDLAN);
    const std::int32_t idm = z4readLong(hTowDok, F_IDM);
    const std::int32_t idt = z4readLong(hTowDok, F_IDT);
    const std::int32_t day = lineDay();
    const QChar sign = lineSign();
    const Money qty = readMoney(F_ILOSC);
    const QString prefix = itemKey(branch, idm, idt);

    Borrow keep(true);
    // The stock right after the line.
    Money after = stateAtDay(branch, idm, idt, day - 1);
    const QString key = dayKey(branch, idm, idt, day);
    for (bool more = seekFirst(tagHIdm, key, key); more; more = nextIn(key)) {
        const QChar s = lineSign();
        if (s == QLatin1Char('+'))
            after += readMoney(F_ILOSC);
        else if (s == QLatin1Char('-'))
            after -= readMoney(F_ILOSC);
        if (z4recNo(hTowDok) == rec) break;
    }
    Money need = qty;
    if (sign == QLatin1Char('+')) {
        z4go(hTowDok, rec);
        const Money price = readMoney(F_CENA);
        lineValue = pj4round(3, qty * price);
        lineText = takeText(qty, price);
        need = Money();
    } else if (after.isNegative()) {
        // Only the part of the issue that stock covered can be priced. An issue of 10 that leaves
        // -4 needs 6 priced; one that leaves -15 was not covered at all and needs 0.
        need = std::max(Money(), qty - std::min(qty, -after));
    }
    Money left = std::max(after, Money());
    const bool fifo = his4IsFifo();
    // Issues waiting for older receipts, kept twice: without this line to price the line itself,
    // and with it to price the stock left after it. FIFO does not use them.
    Money sumWithout, sumWith;
    // From the line itself backwards.
    z4go(hTowDok, rec);
    for (bool more = keyIn(prefix); more && (left > Money() || need > Money());
         more = z4skip(hTowDok, -1) == 0 && keyIn(prefix)) {
        const QChar s = lineSign();
        const Money q = readMoney(F_ILOSC);
        if (s == QLatin1Char('-')) {
            if (z4recNo(hTowDok) != rec) sumWithout += q;
            sumWith += q;
            continue;
        }
        if (s != QLatin1Char('+')) continue;
        const Money price = readMoney(F_CENA);
        if (fifo) {
            const Money toStock = std::min(q, left);
            if (!toStock.isZero()) {
                stockValue += toStock * price;
                stockText.prepend(takeText(toStock, price));
                left -= toStock;
            }
            // Under FIFO the newest receipts are the stock and the line took the ones just before.
            // With 10 at 2, 10 at 3 and an issue of 12, stock takes 8 at 3, and the line gets 2 at
            // 3 and 10 at 2, worth 26.
            const Money toLine = left.isZero() ? std::min(q - toStock, need) : Money();
            if (!toLine.isZero()) {
                lineValue += toLine * price;
                lineText.prepend(takeText(toLine, price));
                need -= toLine;
            }
            continue;
        }
        // Without FIFO the line takes the newest goods that other issues had left. In the same
        // case it gets 10 at 3 and 2 at 2, worth 34, and the stock keeps 8 at 2.
        if (need > Money()) {
            if (q > sumWithout) {
                const Money toLine = std::min(q - sumWithout, need);
                lineValue += toLine * price;
                // Appended, not prepended as under FIFO, so that in both orders the text lists
                // receipts in the order the line used them up.
                lineText += takeText(toLine, price);
                need -= toLine;
                sumWithout = Money();
            } else {
                sumWithout -= q;
            }
        }
        if (q > sumWith) {
            const Money toStock = std::min(q - sumWith, left);
            if (!toStock.isZero()) {
                stockValue += toStock * price;
                stockText.prepend(takeText(toStock, price));
                left -= toStock;
            }
            sumWith = Money();
        } else {
            sumWith -= q;
        }
    }
    if (left > Money()) stockText.prepend(unpricedText(left));
    if (need > Money()) lineText += unpricedText(need);
    return 0;
}

Money his4SprzSum(const QString& branchIn, std::int32_t idm, std::int32_t idt, std::int32_t firstDay,
                  std::int32_t lastDay, Money& purchase, Money& sales)
{
    const QString branch = branchOr(branchIn);
    // `sales` is also an input: a negative amount asks for no sales sum. It has to be read before
    // it is zeroed below.
    const bool withSales = !sales.isNegative();
    purchase = Money();
    sales = Money();
    detailClear();
    if (hTowDok == 0) return Money();
    Borrow walk(true, false);
    const std::int32_t last = lastDay == 0 ? kLastDay : lastDay;
    const QString prefix = idm > 0 ? itemKey(branch, idm, idt) : goodsKey(branch, idt);
    const QString from
        = idm > 0 ? dayKey(branch, idm, idt, std::max(firstDay, 1)) : goodsDayKey(branch, idt, std::max(firstDay, 1));
    Money qty;
    for (bool more = seekFirst(idm > 0 ? tagHIdm : tagH, from, prefix); more; more = nextIn(prefix)) {
        if (lineDay() > last) break;
        const QString kind = lineKind();
        const Money q = readMoney(F_ILOSC);
        if (kind == QLatin1String("W") || kind == QLatin1String("H")) {
            qty += q;
            // On these kinds EXVAL is the purchase price and CENA the selling price. A line of 5
            // with EXVAL 2 and CENA 3 adds 10 to purchase and 15 to sales.
            purchase += q * readMoney(F_EXVAL);
            if (withSales) sales += q * readMoney(F_CENA);
            detailAppend(QStringLiteral(" ") + numText(q));
        } else if (kind == QLatin1String("Z") || kind == QLatin1String("9")) {
            qty -= q;
            // Here CENA is the purchase price. The selling price is on the issue line that EXSTR
            // points to, and sales is reduced only when that line is found.
            purchase -= q * readMoney(F_CENA);
            if (withSales) {
                const std::int32_t here = z4recNo(hTowDok);
                const std::int32_t issue = findPacked(branch, z4readChars(hTowDok, F_EXSTR));
                if (issue > 0) {
                    z4go(hTowDok, issue);
                    const Money price = readMoney(F_CENA);
                    // The walk has to stand on its own line again, or nextIn would go on from the
                    // issue.
                    z4go(hTowDok, here);
                    sales -= q * price;
                }
            }
            detailAppend(QStringLiteral(" ") + numText(-q));
        }
    }
    return qty;
}

std::int16_t his4LastDok(const QString& branchIn, std::int32_t idt, std::int32_t idm, const QString& kinds)
{
    if (hTowDok == 0) return 3;
    const QString branch = branchOr(branchIn);
    Borrow walk(true, false);
    const QString prefix = idm > 0 ? itemKey(branch, idm, idt) : goodsKey(branch, idt);
    const QString after = idm > 0 ? dayKey(branch, idm, idt, kLastDay + 1) : goodsDayKey(branch, idt, kLastDay + 1);
    // Starts at the item's latest line, so going backwards the first match is the last document.
    // No line at all gives 3, lines but none of the wanted kinds give 4.
    if (!seekLastBefore(idm > 0 ? tagHIdm : tagH, prefix, after)) return 3;
    do {
        const QString kind = lineKind();
        // The empty kind is ruled out because a QString contains the empty string, which would
        // make such a line match.
        if (!kind.isEmpty() && kinds.contains(kind)) return 0;
    } while (z4skip(hTowDok, -1) == 0 && keyIn(prefix));
    return 4;
}
