/*
 * Answers the report functions on goods and warehouses: stock, lots, sales, values and the
 * positioning of tables. ab4tow and ab4mag choose a helper by exact name; the helper reads its
 * arguments by position and either asks the stock engine or walks the borrowed tables itself. A
 * single result is returned as text, while groups of figures go through ab4Arrays to the positions
 * named in the request. The engine's trace switch, the VAT accumulator and the current records of
 * the tables are shared state, so the order of calls matters throughout.
 */
#include "programs/reportdesk/AB_TOW.h"

#include "programs/reportdesk/AB_ARGS.h"
#include "programs/reportdesk/RP_DLL.h"
#include "programs/reportdesk/RP_PARSE.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_STATE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/T_PROJ.h"
#include "trade/T3_HIST.h"
#include "trade/T3_ROZL.h"
#include "trade/T3_TM.h"
#include "trade/T3_VAT.h"
#include "ui/MV_UTILS.h"

#include "platform/text/cp1250.h"

#include <cmath>

namespace {

QString trimmed(Money m) { return rp4trimmed(m.toDouble()); }

// The stock engine's computation with its detail text collected: the text.
template <class F> QString traced(F computation)
{
    // The guard switches the trace off even when the computation throws. It sets 0 rather than an
    // earlier state, so traced calls must not be nested.
    struct Trace {
        Trace() { his4SetTrace(1); }
        ~Trace() { his4SetTrace(0); }
    } trace;
    computation();
    // The text is fetched before the guard's destructor runs, that is, while the trace is still
    // on.
    return his4Detail();
}

// The line of TOW_DOK a return names by EXSTR (document id and line in base-100 digits,
// then the sub-line): true with TOW_DOK on it.
bool seekSourceLine(dbHndl td, const QString& lineBranch, const QString& reference)
{
    // Characters 0 to 3 hold the document, 4 to 6 the line and 7 the sub-line. A successful seek
    // leaves TOW_DOK on the source line, so a caller that still needs its own line must keep the
    // state first.
    const std::int32_t document = std::int32_t(ut7unpackNum(reference.left(4)));
    const std::int32_t line = std::int32_t(ut7unpackNum(reference.mid(4, 3)));
    return z4seek(td, QStringLiteral("TDokIdf"), dbf4keyTDokIdf(lineBranch, document, line, reference.mid(7, 1))) == 0;
}

// The CENA of the source line of the current return line; 0 when it is missing. TOW_DOK
// is put back as it was.
Money sourcePrice(dbHndl td)
{
    // Must stand before the seek: kindSales calls this in the middle of a walk over TOW_DOK, and
    // its next skip has to go on from the return line.
    const db4KeepState keep(td);
    if (!seekSourceLine(td, ab4read(td, "IDLAN"), z4readChars(td, ab4field(td, "EXSTR")))) return Money();
    return ab4readMoney(td, "CENA");
}

QString stock(const QString& request)
{
    rp4setResultType(RP4_MONEY);
    const std::int32_t warehouse = ab4id(request, 1), goods = ab4id(request, 2);
    const QString date = ab4eitherDate(rp4arg(request, 3));
    // A date asks the engine for the stock of that day, which needs TOW_DOK. Without one the
    // current physical stock is given, and the available quantity is fetched but not used.
    if (!date.isEmpty()) {
        if (!ab4borrowed("TOW_DOK")) return QString();
        return trimmed(his4StateAtDate(ab4branch(), warehouse, goods, date));
    }
    Money available, physical;
    if (tm4Stan(ab4branch(), warehouse, goods, available, physical) != 0) return QString();
    return trimmed(physical);
}

QString stockValue(const QString& request)
{
    if (!ab4borrowed("TOW_DOK")) return QString();
    const std::int32_t warehouse = ab4id(request, 1), goods = ab4id(request, 2);
    const QString date = ab4eitherDate(rp4arg(request, 3));
    const std::int16_t n = ab4to16(ab4number(request, 4));
    Money quantity, value;
    // The lambda fills quantity and value by reference while the trace runs. The detail text
    // becomes the answer, and the two figures travel by the arrays.
    const QString detail = traced([&] {
        quantity = date.isEmpty() ? his4StateAct(ab4branch(), warehouse, goods, value)
                                  : his4StateWart(ab4branch(), warehouse, goods, date, value);
    });
    ab4Arrays().number(n, quantity).number(n + 1, value).send();
    return detail;
}

QString correctedLine(const QString& request)
{
    rp4setResultType(RP4_NONE);
    const dbHndl td = ab4borrowed("TOW_DOK");
    if (!td) return QString();
    const std::int32_t document = ab4id(request, 1), line = ab4id(request, 2);
    const std::int16_t n = ab4to16(ab4number(request, 3));
    Money quantity, price;
    QString flags;
    {
        // The inner block ends the keeping of the state before the arrays are sent, so TOW_DOK is
        // back on the report's record by then.
        const db4KeepState keep(td);
        // A line number of 0 or less is not sought. The zeros and the empty flags are still sent,
        // so the positions are written for a missing line too.
        if (line > 0
            && z4seek(td, QStringLiteral("TDokIdf"), dbf4keyTDokIdf(ab4branch(), document, line, QString())) == 0) {
            quantity = ab4readMoney(td, "ILOSC");
            price = ab4readMoney(td, "CENA");
            flags = ab4read(td, "FLAGS");
        }
    }
    // The flags go to text position n, beside the quantity at number position n.
    ab4Arrays().number(n, quantity).number(n + 1, price).text(n, flags).send();
    return QString();
}

QString sales(const QString& request)
{
    if (!ab4borrowed("TOW_DOK")) return QString();
    const std::int32_t warehouse = ab4id(request, 1), goods = ab4id(request, 2);
    const std::int32_t first = fm4dateValue(ab4eitherDate(rp4arg(request, 3)));
    const std::int32_t last = fm4dateValue(ab4eitherDate(rp4arg(request, 4)));
    const std::int16_t n = ab4to16(ab4number(request, 5));
    Money quantity, purchase, value;
    const QString detail
        = traced([&] { quantity = his4SprzSum(ab4branch(), warehouse, goods, first, last, purchase, value); });
    // The answer is the detail text in any case; an n of 0 or less just leaves out the figures.
    // The last one is the margin: sales of 130 on purchases of 100 give 30.
    if (n > 0)
        ab4Arrays()
            .number(n, quantity)
            .number(n + 1, purchase)
            .number(n + 2, value)
            .number(n + 3, value - purchase)
            .send();
    return detail;
}

QString packages(const QString& request)
{
    const Money quantity = ab4money(ab4number(request, 1)), perPackage = ab4money(ab4number(request, 2));
    // Amounts that are not positive give empty text, which also keeps the division below from a
    // zero divisor.
    if (quantity <= Money() || perPackage <= Money()) return QString();
    // Dividing the integer units drops the fraction: 25 in packages of 10 gives 2 whole and a rest
    // of 5, written as "2 (+", the rest and ")". With 7 in packages of 10 there is no whole number
    // and no plus sign, just the rest in parentheses. An exact 20 gives "2".
    const std::int64_t whole = quantity.units() / perPackage.units();
    const Money rest = quantity - perPackage * whole;
    QString text = whole > 0 ? QString::number(whole) : QString();
    if (rest > Money())
        text += QStringLiteral(" (") + (whole > 0 ? QStringLiteral("+") : QString()) + rp4local(rest.toDouble())
            + QLatin1Char(')');
    return text;
}

QString lotRemainders(const QString& request)
{
    rp4setResultType(RP4_MONEY);
    const dbHndl pz = ab4borrowed("TOW_PZ");
    if (!pz) return QString();
    // TOW_DOK is optional here: without it m becomes 0, so no prices are sought and no values
    // sent, while the quantities are still counted.
    const dbHndl td = ab4borrowed("TOW_DOK");
    const std::int32_t goods = ab4id(request, 1), supplier = ab4id(request, 2);
    const std::int16_t n = ab4to16(ab4number(request, 3));
    const std::int16_t m = td ? ab4to16(ab4number(request, 4)) : std::int16_t(0);
    // Only the lowest bit of the fifth argument counts: 5 turns settling on, 4 does not.
    const bool settling = (ab4to16(ab4number(request, 5)) & 1) != 0;
    Money sumG, sumF, sumP, sumSettling, valueG, valueF, valueP;
    // Settling walks the lots by another tag, with the same goods key as both ends of the range.
    QString tag = settling ? QStringLiteral("TPzIDT") : QStringLiteral("TPzIDTR");
    const QString key = dbf4keyTPzIDT(ab4branch(), goods, QString());
    for (std::int16_t r = z4setRange(pz, RANGE_KEYS, tag, key, key); r == 0; r = z4skip(pz, 1)) {
        if (supplier != 0 && ab4idField(pz, "IDD") != supplier) continue;
        const Money delivered = ab4readMoney(pz, "ILE");
        // With ILE 10, ILESPRZ 4 and ILEROZ 7, the rest is 6 and the amount to settle is 3.
        // Without settling the latter stays zero for each lot.
        const Money rest = delivered - ab4readMoney(pz, "ILESPRZ");
        const Money toSettle = settling ? delivered - ab4readMoney(pz, "ILEROZ") : Money();
        // Declared inside the loop, so a lot whose document line is not found is valued at zero
        // and not at the price of the lot before.
        Money price;
        if (m > 0
            && z4seek(td, QStringLiteral("TDokIdf"),
                      dbf4keyTDokIdf(ab4read(pz, "IDLAN"), ab4idField(pz, "IDF"), ab4idField(pz, "POZ"),
                                     z4readChars(pz, ab4field(pz, "EXPOZ"))))
                == 0)
            price = ab4readMoney(td, "CENA");
        const QString typ = ab4read(pz, "TYP");
        // The first letter of TYP chooses the sums. Lots of kind G add nothing to the settling
        // sum, and a lot with another first letter is left out altogether.
        if (typ.startsWith(QLatin1Char('F'))) {
            sumF += rest;
            sumSettling += toSettle;
            valueF += rest * price;
        } else if (typ.startsWith(QLatin1Char('P'))) {
            sumP += rest;
            sumSettling += toSettle;
            valueP += rest * price;
        } else if (typ.startsWith(QLatin1Char('G'))) {
            sumG += rest;
            valueG += rest * price;
        }
    }
    z4setRange(pz, RANGE_NONE, tag, QString(), QString());
    ab4Arrays tabs;
    // The quantities and the values have separate starting positions, and either group can be left
    // out by giving 0. The order is G, F, P, unlike the order of the tests above.
    if (n > 0) tabs.number(n, sumG).number(n + 1, sumF).number(n + 2, sumP).number(n + 3, sumSettling);
    if (m > 0) tabs.number(m, valueG).number(m + 1, valueF).number(m + 2, valueP);
    tabs.send();
    // The answer joins the rests of the three kinds; the settling sum is not part of it.
    return rp4local((sumG + sumP + sumF).toDouble());
}

QString lineValuation(const QString& request)
{
    rp4setResultType(RP4_NONE);
    if (!ab4borrowed("TOW_DOK")) return QString();
    const std::int16_t n = ab4to16(ab4number(request, 1)), m = ab4to16(ab4number(request, 2));
    Money value1, value2;
    QString text1, text2;
    his4LineWart(value1, text1, value2, text2);
    ab4Arrays tabs;
    // Numbers start at n and texts at m, each pair sent only for a positive position.
    if (n > 0) tabs.number(n, value1).number(n + 1, value2);
    if (m > 0) tabs.text(m, text1).text(m + 1, text2);
    tabs.send();
    return QString();
}

QString returnSourcePrice()
{
    rp4setResultType(RP4_MONEY);
    const dbHndl td = ab4borrowed("TOW_DOK");
    if (!td) return QString();
    const QString kind = ab4read(td, "RDOK");
    // Only the kinds "Z" and "9" have a source line to look up; kindSales treats the same two as
    // returns.
    if (kind != QLatin1String("Z") && kind != QLatin1String("9")) return QString();
    const db4KeepState keep(td);
    // A missing source line gives empty text here, whereas sourcePrice gives zero. The price below
    // is read before the kept state puts TOW_DOK back.
    if (!seekSourceLine(td, ab4read(td, "IDLAN"), z4readChars(td, ab4field(td, "EXSTR")))) return QString();
    return rp4plain(z4readDouble(td, ab4field(td, "CENA")));
}

// "#MAGAZYN": MAGAZYNY filtered to the branch, on warehouse 1, the named one or the one
// of that index.
void positionWarehouse(const QString& request)
{
    const dbHndl mg = ab4borrowed("MAGAZYNY");
    if (!mg) return;
    // The filter and the position are the result of this function, so neither is put back on
    // return.
    z4setFilterExpr(mg, QStringLiteral("IDLAN='") + ab4branch() + QLatin1Char('\''));
    QString text = rp4arg(request, 1);
    while (!text.isEmpty() && text.front() == QLatin1Char(' ')) text.remove(0, 1);
    // Empty text stands for warehouse 1. If that record is missing, the seeks by name and by index
    // are still tried.
    if (text.isEmpty() && z4seek(mg, QStringLiteral("MgIDM"), dbf4keyMgIDM(ab4branch(), 1)) == 0) return;
    if (z4seek(mg, QStringLiteral("MgNAZWA"), cp1250::upperText(text)) == 0) return;
    // Reached when no name matches, so a warehouse whose name is "12" wins over the one with index
    // 12.
    z4seek(mg, QStringLiteral("MgINDEKS"), dbf4keyMgINDEKS(ab4branch(), ab4to32(rp4number(text))));
}

void warehouseValue(const QString& request)
{
    const dbHndl tm = ab4borrowed("TOW_MAG"), th = ab4borrowed("TOW_HURT");
    if (!tm || !th) return;
    const std::int32_t warehouse = ab4id(request, 1);
    const std::int16_t mode = ab4to16(ab4number(request, 2)), n = ab4to16(ab4number(request, 3));
    if (warehouse == 0 || n <= 0) return;
    z4hideDeleted(tm, 1);
    // The accumulator is shared, so this call must come before the loop, the values go in row by
    // row, and the sums are read after the last row.
    vat4Sum(1002, 0, Money());
    QString tag = QStringLiteral("TmIDM");
    const QString key = dbf4keyTmIDM(ab4branch(), warehouse);
    for (std::int16_t r = z4setRange(tm, RANGE_KEYS, tag, key, key); r == 0; r = z4skip(tm, 1)) {
        const Money quantity = ab4readMoney(tm, "ILOSC");
        if (quantity <= Money()) continue;
        const std::int32_t goods = ab4idField(tm, "IDT");
        // Goods without a TOW_HURT record are skipped, because the prices and the VAT slot are
        // read from there.
        if (z4seek(th, QStringLiteral("ThIDT"), dbf4keyThIDT(ab4branch(), goods)) != 0) continue;
        // A mode other than 0, 1 and 2 leaves the quantity itself as the value. In mode 0 a
        // quantity of 4 at CENA 2.50 gives 10; in mode 2 the stock engine replaces the value.
        Money value = quantity;
        if (mode == 0)
            value = quantity * ab4readMoney(th, "CENA");
        else if (mode == 1)
            value = quantity * ab4readMoney(th, "CENADET");
        else if (mode == 2)
            his4StateAct(ab4branch(), warehouse, goods, value);
        vat4Sum(1003, ab4to16(z4readDouble(th, ab4field(th, "VAT"))), value);
    }
    z4setRange(tm, RANGE_NONE, tag, QString(), QString());
    ab4Arrays()
        .number(n, vat4Sum(1012, 0, Money()))
        .number(n + 1, vat4Sum(1011, 0, Money()))
        .number(n + 2, vat4Sum(1013, 0, Money()))
        .send();
}

QString lastDocument(const QString& request)
{
    rp4setResultType(RP4_NUMBER);
    const dbHndl td = ab4borrowed("TOW_DOK"), dok = ab4borrowed("DOKUMENT");
    if (!td || !dok) return QString();
    const QString kinds = rp4arg(request, 3);
    // The second argument is passed ahead of the first. The answer "0" means found and "1" not
    // found; empty text means that a table is not borrowed.
    if (his4LastDok(ab4branch(), ab4id(request, 2), ab4id(request, 1), kinds) != 0) return QStringLiteral("1");
    // The key comes from the current record of TOW_DOK, so the engine's search has to run first.
    // DOKUMENT is not put back afterwards, so after a find it stays on that document.
    const QString key = dbf4keyDokIDF(ab4read(td, "IDLAN"), ab4idField(td, "IDF"), kinds);
    return z4seek(dok, QStringLiteral("DokIDF"), key) == 0 ? QStringLiteral("0") : QStringLiteral("1");
}

// "#MAG_SPRZEDAZ": the purchase and sales values, net and gross, of the documents of the
// kinds in the period.
void kindSales(const QString& request)
{
    rp4setResultType(RP4_NONE);
    const std::int16_t n = ab4to16(ab4number(request, 5));
    if (n == 0) return;
    const dbHndl td = ab4borrowed("TOW_DOK"), dok = ab4borrowed("DOKUMENT");
    if (!td || !dok) return;
    const QString from = fm4dateFromText(rp4arg(request, 2).trimmed()),
                  to = fm4dateFromText(rp4arg(request, 3).trimmed());
    const std::int32_t warehouse = ab4id(request, 4);
    Money purchaseNet, purchaseGross, salesNet, salesGross;
    const int fQty = ab4field(td, "ILOSC"), fPrice = ab4field(td, "CENA"), fValue = ab4field(td, "EXVAL"),
              fVat = ab4field(td, "VAT"), fFlags = ab4field(td, "FLAGS"), fPm = ab4field(td, "PM");
    // Each character of the first argument is a kind of its own: "FZ" makes a pass for F and a
    // pass for Z, and a repeated letter would be counted twice.
    for (const QChar k : rp4arg(request, 1)) {
        const QString kind(k);
        const bool returns = kind == QLatin1String("Z") || kind == QLatin1String("9");
        // With a warehouse the documents are walked by the tag whose key includes it; without one
        // the key has just the branch, kind and date.
        QString tag = warehouse != 0 ? QStringLiteral("DokMTyp") : QStringLiteral("DokTyp");
        const QString low = warehouse != 0 ? dbf4keyDokMTyp(ab4branch(), warehouse, kind, from)
                                           : dbf4keyDokTyp(ab4branch(), kind, from);
        const QString high
            = warehouse != 0 ? dbf4keyDokMTyp(ab4branch(), warehouse, kind, to) : dbf4keyDokTyp(ab4branch(), kind, to);
        for (std::int16_t r = z4setRange(dok, RANGE_KEYS, tag, low, high); r == 0; r = z4skip(dok, 1)) {
            // Bit 2 of the digit in FLAGS decides: 3 contains it and means counting from gross, 4
            // does not.
            const bool fromGross = (db4fieldDigit(dok, ab4field(dok, "FLAGS"), 1) & 2) != 0;
            QString lineTag = QStringLiteral("TDokIdf");
            const QString key = dbf4keyTDokIdf(ab4branch(), ab4idField(dok, "IDF"), 0, QString());
            for (std::int16_t l = z4setRange(td, RANGE_KEYS, lineTag, key, key); l == 0; l = z4skip(td, 1)) {
                // An issue of 3 at CENA 10 and EXVAL 6 gives sales of 30 and purchases of 18. A
                // return of 2 with CENA 7 and a source price of 10 gives -20 and -14, so returns
                // lower both sums.
                const bool issue = z4readStr(td, fPm) == QLatin1String("-H");
                const Money quantity = ab4money(z4readDouble(td, fQty));
                const Money price = ab4money(z4readDouble(td, fPrice));
                const std::int16_t slot = ab4to16(z4readDouble(td, fVat));
                // 1. The sales price per unit.
                Money unit;
                // A line that is neither an issue nor in a return document keeps a zero unit
                // price: it adds nothing to sales but still counts in the purchase value.
                if (issue)
                    unit = price;
                else if (returns)
                    unit = -sourcePrice(td);
                // 2. The sales value from gross or from net unit prices.
                Money net, gross;
                // The side counted from is rounded first and the other is derived from it, so the
                // two paths can differ by small amounts.
                if (fromGross) {
                    Money grossUnit = vat4Calc(4, slot, unit);
                    const std::int16_t lineFlags = db4fieldDigit(td, fFlags, 1);
                    // The line's flags shift the gross unit price by 0.01 before multiplying:
                    // 12.29 with bit 1 becomes 12.30, and 3 pieces give 36.90. With both bits set
                    // the shifts cancel out.
                    if (lineFlags & 1) grossUnit += Money::fromUnits(Money::Scale / 100);
                    if (lineFlags & 2) grossUnit -= Money::fromUnits(Money::Scale / 100);
                    gross = pj4round(3, grossUnit * quantity);
                    net = vat4Calc(3, slot, gross);
                } else {
                    net = pj4round(3, unit * quantity);
                    gross = vat4Calc(4, slot, net);
                }
                salesNet += net;
                salesGross += gross;
                // 3. The purchase value.
                const Money purchase
                    = pj4round(3, issue ? quantity * ab4money(z4readDouble(td, fValue)) : quantity * -price);
                purchaseNet += purchase;
                // The purchase is rounded as net first, and its gross is derived with the line's
                // own VAT slot, whichever side the sales were counted from.
                purchaseGross += vat4Calc(4, slot, purchase);
            }
            // Lifted after each document, before the walk over DOKUMENT moves on.
            z4setRange(td, RANGE_NONE, lineTag, QString(), QString());
        }
        z4setRange(dok, RANGE_NONE, tag, QString(), QString());
    }
    // The sums cover all the kinds together; nothing is sent per kind.
    ab4Arrays()
        .number(n, purchaseNet)
        .number(n + 1, purchaseGross)
        .number(n + 2, salesNet)
        .number(n + 3, salesGross)
        .send();
}

} // namespace

QString ab4tow(const QString& name, const QString& request)
{
    const auto is = [&](const char* n) { return name == QLatin1String(n); };
    if (is("#TOW_STAN")) return stock(request);
    if (is("#TOW_WART")) return stockValue(request);
    if (is("#TOW_LOKAL"))
        return ab4borrowed("TOW_MAG") ? tm4Lokal(ab4branch(), ab4id(request, 1), ab4id(request, 2)) : QString();
    if (is("#TOW_KORDATA")) return correctedLine(request);
    // The quantity is read from the record the engine's search leaves TOW_DOK on, so it must
    // follow a successful search. No find gives "0", a missing table empty text.
    if (is("#TOW_LASTPZ")) {
        rp4setResultType(RP4_MONEY);
        if (!ab4borrowed("TOW_DOK") || !ab4borrowed("DOKUMENT")) return QString();
        if (roz4LastTow(3, ab4branch(), ab4id(request, 1)) != 0) return QStringLiteral("0");
        return trimmed(ab4readMoney(ab4borrowed("TOW_DOK"), "ILOSC"));
    }
    if (is("#TOW_SPRZEDAZ")) return sales(request);
    if (is("#TOW_ILEOPAKOWAN")) return packages(request);
    if (is("#TOW_STANPZ")) return lotRemainders(request);
    if (is("#TOW_HIST")) return lineValuation(request);
    if (is("#TOW_ZZ_CENASP")) return returnSourcePrice();
    if (is("#TOW_DATYWAZ")) return ab4borrowed("TOW_PZ") ? roz4RestText(ab4branch(), ab4id(request, 1)) : QString();
    return QString();
}

bool ab4mag(const QString& name, const QString& request, QString* answer)
{
    // Cleared first, because "#MAGAZYN", "#MAG_WARTALL" and "#MAG_SPRZEDAZ" work through table
    // positions or arrays and return true with empty text. False tells the dispatcher to answer
    // with "?(...)".
    answer->clear();
    if (name == QLatin1String("#MAGAZYN"))
        positionWarehouse(request);
    else if (name == QLatin1String("#MAG_LOKAL"))
        *answer = ab4borrowed("TOW_MAG") ? tm4Lokal(ab4branch(), ab4id(request, 1), ab4id(request, 2)) : QString();
    else if (name == QLatin1String("#MAG_WARTALL"))
        warehouseValue(request);
    else if (name == QLatin1String("#MAG_LASTDOK"))
        *answer = lastDocument(request);
    else if (name == QLatin1String("#MAG_SPRZEDAZ"))
        kindSales(request);
    else
        return false;
    return true;
}
