/*
 * Turns what the user types into a cell of the lines grid into changes of dokLines, and lines back
 * into cell texts. tow__FieldChange finds the current row through the hooks and passes the text to
 * the routine for that cell, which checks it, changes the line, has the row and totals repainted
 * and returns an answer code; evntS[1] carries a text for the cell. Goods entries go through
 * tow__Find and may expand a kit, take a source line or make a new line. Many steps move the
 * current goods card, so the code goes back to it by record number before relying on it. Choices
 * left in towChosen serve one entry.
 */
#include "trade/AP_TOWED.h"

#include "trade/AP_DOKCHK.h"
#include "trade/AP_DOKUMENT.h"
#include "trade/AP_PZCENA.h"
#include "trade/AP_UTILS.h"
#include "trade/T3_TM.h"
#include "trade/T3_VAT.h"
#include "trade/opendok.h"
#include "trade/texts.h"
#include "trade/AP_V_TOW.h"
#include "trade/warehouse_services.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_STATE.h"
#include "data/CB_USER.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/T_PROJ.h"
#include "data/dictionary.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"
#include "ui/T_ACCESS.h"
#include "views/g4editor.h"

#include <algorithm>
#include <cmath>
#include <vector>

// A goods or lot record picked beforehand. enterGoods and enterReturnReceipt copy their field and
// zero it at once, so that an old choice cannot be applied to a later entry.
TowChosen towChosen;

namespace {

// TOW_HURT
constexpr int F_TH_IDT = 2;
constexpr int F_TH_NRT = 3;
constexpr int F_TH_NAZWA = 4;
constexpr int F_TH_GRUPA = 6;
constexpr int F_TH_FLAGS = 18;
constexpr int F_TH_KODPAS = 21;
// TOW_DOK
constexpr int F_TD_ILOSC = 8;
constexpr int F_TD_CENA = 9;
// TOW_KPL
constexpr int F_KP_IDT = 2;
constexpr int F_KP_ILOSC = 4;
// OSOBY
constexpr int F_OS_KOD = 27;
// DOKUMENT
constexpr int F_DK_NUMER = 11;

constexpr int kUnitGroup = 3;
constexpr int kUnitSymbol = 6;
constexpr int kUnitDecimals = 7;
constexpr int kPriceField = 36;

// The answers.
const QString kAccepted = QStringLiteral("2");
// A refusal does not always mean that nothing happened: a bar code read again raises the quantity
// of another line and still gives this answer, because the row being typed in was not filled.
const QString kRefused = QStringLiteral("5");
// Given after the cursor was sent to a line that already holds the goods or source position.
const QString kMoved = QStringLiteral("134");
const QString kBeep = QStringLiteral("1");
// For cells not handled here, and for the return receipt, whose routine has already repainted the
// row.
const QString kNothing = QStringLiteral("0");

// Set by tow__setEdHooks. A hook may be empty; call skips it and the other uses test it first.
TowEdHooks g_hooks;

template <class F, class... A> void call(const F& f, A&&... a)
{
    if (f) f(std::forward<A>(a)...);
}

Money toMoney(double v) { return Money::fromDouble(v).value_or(Money()); }

// Zero-filled for index keys: 42 with width 7 gives "0000042". A longer number is not cut.
QString pad(std::int32_t value, int width) { return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0')); }

// A line without a branch of its own belongs to the current one.
QString branchOf(const DokLine& line) { return line.IDLAN.isEmpty() ? fl4.branchId : line.IDLAN; }

bool seekCard(std::int32_t goods)
{
    return hTowHurt != 0 && z4seek(hTowHurt, QStringLiteral("ThIDT"), dbf4keyThIDT(fl4.branchId, goods)) == 0;
}

// The line's goods card current: by its record, else by its id.
bool lineCard(DokLine& line)
{
    if (hTowHurt == 0 || line.IDT == 0) return false;
    // The stored record number is a short cut, trusted when the card there has the line's id.
    // After a seek the number found is kept in the line, which is why the line is not const.
    if (line.goodsRec > 0 && z4go(hTowHurt, line.goodsRec) == 0 && z4readLong(hTowHurt, F_TH_IDT) == line.IDT)
        return true;
    if (!seekCard(line.IDT)) return false;
    line.goodsRec = z4recNo(hTowHurt);
    return true;
}

QString cardName(DokLine& line) { return lineCard(line) ? z4readStr(hTowHurt, F_TH_NAZWA) : QString(); }

// Reads the card that is current, so the caller must have positioned hTowHurt on the goods in
// question.
bool cardIsKit() { return (static_cast<int>(ut7val(z4readStr(hTowHurt, F_TH_FLAGS).left(1))) & CARD_KIT) != 0; }

int unitDecimals(std::int32_t unit)
{
    bool ok = false;
    const int n = slow4getText(fl4.branchId, kUnitGroup, unit, kUnitDecimals).trimmed().toInt(&ok);
    // Held to 0 to 4, as Money carries four decimals; a text that is no number means whole units.
    return ok ? std::clamp(n, 0, 4) : 0;
}

// A price or value in number-format kind 6 (the money kind while a program has not
// defined kind 6).
QString priceText(Money v)
{
    const QString text = fm4number(v, 6);
    return fm4format(6).defined ? text : fm4money(v);
}

// A number as it stands, with the regional decimal separator and no trailing zeros.
QString plainNumber(Money v) { return v.toText().replace(QLatin1Char('.'), fm4regional().decimalSep); }

// What the refusal box names for a cell of the lines grid.
QString cellName(int field)
{
    switch (field) {
        case 35: return QStringLiteral("TOW_DOK.ILOSC");
        case 36: return QStringLiteral("TOW_DOK.CENA");
        case 37: return QStringLiteral("% Rabat");
        case 29: return QStringLiteral("% Marża");
        case 45: return QStringLiteral("Cena sprzedaży");
        case 46: return QStringLiteral("Cena detaliczna");
        case 47: return QStringLiteral("% Marża detaliczna");
        default: return QStringLiteral("Ilość");
    }
}

// A typed number by the data layer's one reader; a text that is no number is refused
// with its box (the editor held, so the box is not covered) and gives no value. A value
// outside the money range is 0 with a beep.
std::optional<Money> typedNumber(const QString& text, int field)
{
    const std::optional<Money> v = g4typedNumber(text, cellName(field));
    if (!v) return std::nullopt;
    return Money::fromUnits(ut7checkMoney(v->units()));
}

// A line's value to the hundredth as the document's sums add it (vat4Sum), so that the
// lines shown add up to the sums shown.
Money round2(Money v) { return vat4Round(v); }

// The percent of the discount from base to price, to 0.01.
Money discountOf(Money base, Money price)
{
    if (base.isZero()) return Money();
    // Worked in hundredths of a percent: base 50 and price 40 give 10 x 10000 / 50 = 2000, that is
    // 20.00. One hundredth is 100 money units. A price above the base gives a negative discount.
    const long double hundredths = std::round(10000.0L * static_cast<long double>((base - price).units())
                                              / static_cast<long double>(base.units()));
    return Money::fromUnits(static_cast<std::int64_t>(hundredths) * 100);
}

void refuse(const QString& text, int flags = 16, bool beep = false)
{
    if (beep) suiteBeep();
    g4holdEditor();
    ib7msg(text, static_cast<ib7Flags>(flags));
}

bool blockedIn(const QString& kind, std::int32_t warehouse, const DokLine& line, std::int32_t goods)
{
    // The block is looked up in the line's own branch, then judged for the given document kind.
    return tow__IsBlocked(kind, tm4Blok(branchOf(line), warehouse, goods));
}

// The base price of a discount: the source line's price on kinds that show them, else the
// card's sale price (0 when the card cannot be read).
Money discountBase(DokLine& line)
{
    const OpenDokRecord& d = OpenDok;
    // On kinds with source lines the card is not a fallback: without a valid source line the base
    // is 0.
    if (d.prof.sourceLines != 0) return tow__ValidOrigRow(line.srcLine) ? dokSrcLines[line.srcLine].price : Money();
    if (!lineCard(line)) return Money();
    // The call names no goods, so lineCard must have made the card current first.
    return toMoney(ut4TowCena(d.retailPrices != 0, d.vatFromGross != 0));
}

// The price of the goods item's last delivery; false when it has none.
bool lastDeliveryPrice(std::int32_t goods, Money& price)
{
    // Leaves hTowDok on the delivery's line; the position is not restored here.
    if (tow__LastDelivery(1, goods) != 0) return false;
    price = toMoney(z4readDouble(hTowDok, F_TD_CENA));
    return true;
}

// Called after a line's figures change, so that the row and the document's sums are shown from the
// same data.
void afterChange(std::int32_t row)
{
    tow__PaintRow(row);
    call(dok__hooks().totals);
}

DokLine* rowLine(std::int32_t row, int source)
{
    if (source != 0) return tow__ValidOrigRow(row) ? &dokSrcLines[row] : nullptr;
    return tow__ValidRow(row) ? &dokLines[row] : nullptr;
}

// --- Goods entered by number or name -------------------------------------------------------
QString enterGoods(int field, std::int32_t row, const QString& text)
{
    OpenDokRecord& d = OpenDok;
    const std::int32_t chosen = towChosen.goodsRec;
    towChosen.goodsRec = 0;
    const std::int16_t how = tow__Find(chosen, field, text);
    if (how == 0) return kRefused;
    // The card's details are copied now because later calls move hTowHurt; goodsRec is the way
    // back to it.
    const std::int32_t goodsRec = z4recNo(hTowHurt);
    const std::int32_t goods = z4readLong(hTowHurt, F_TH_IDT);
    const QString name = z4readStr(hTowHurt, F_TH_NAZWA);
    const bool service = tow__IsServiceGroup(z4readLong(hTowHurt, F_TH_GRUPA));
    const bool kit = cardIsKit();
    const bool barCode = how == 21;
    const bool existing = tow__ValidRow(row);
    // The same goods entered again must not rebuild the line and lose its quantity and price.
    if (existing && dokLines[row].IDT == goods) return kRefused;

    // There is no line for these goods yet, so an empty one lends blockedIn the document's branch.
    DokLine probe;
    probe.IDLAN = d.IDLAN;
    if (blockedIn(d.RDOK, d.IDM, probe, goods)) {
        refuse(trtext::goodsBlockedEntry.arg(name));
        return kRefused;
    }
    // Kind "O" has a second warehouse: it must be chosen, and the goods must be free there as
    // well, checked as kind "Y".
    if (d.RDOK == QLatin1String("O")) {
        if (d.idm2 == 0) {
            refuse(trtext::noTargetWarehouse);
            return kRefused;
        }
        if (blockedIn(QStringLiteral("Y"), d.idm2, probe, goods)) {
            refuse(trtext::goodsBlockedTarget.arg(name));
            return kRefused;
        }
    }
    if (service && d.prof.allowServices == 0) {
        refuse(trtext::serviceOnStockDocument.arg(name));
        return kRefused;
    }
    if (d.prof.allowRepeat == 0) {
        const std::int32_t other = tow__LineOfGoods(goods, 0, row);
        if (other > 0) {
            // Scanning goods that are already listed counts one more piece: 3 becomes 4. If
            // tow__SetQty leaves the quantity as it was, the cursor is moved to that line instead.
            if (barCode) {
                const Money before = dokLines[other].qty;
                const Money after = tow__SetQty(other, before + Money::fromWhole(1), true);
                if (after != before) {
                    afterChange(other);
                    suiteBeep();
                    return kRefused;
                }
            }
            evntS[1] = tow__CellText(field, row, 0);
            call(g_hooks.gotoCell, other, 35);
            suiteBeep();
            return kMoved;
        }
    }

    // A refusal from here on leaves the row as it was.
    const DokLine before = existing ? dokLines[row] : DokLine{};
    const std::int32_t countBefore = dokLines.count;
    // Undoes a partial entry: the old row is restored, rows appended since are removed from the
    // end, and the card found is made current again.
    const auto putBack = [&] {
        if (existing) dokLines[row] = before;
        while (dokLines.count > countBefore) tow__RemoveRow(dokLines.count);
        z4go(hTowHurt, goodsRec);
    };
    // The row stands for goods already saved in the document, so the save must be able to reverse
    // the old goods.
    const bool replacing = existing && dokLines[row].IDT != 0 && dokLines[row].storedIDT != 0;
    if (replacing) {
        DokLine& old = dokLines[row];
        // Replacing goods also changes the stock of the stored ones, so a block on those stops it
        // too. The copy with storedIDT serves to show their name, not that of the goods now in the
        // row.
        if (blockedIn(d.RDOK, d.IDM, old, old.storedIDT)) {
            DokLine stored = old;
            stored.IDT = old.storedIDT;
            refuse(trtext::replacedGoodsBlocked.arg(cardName(stored)));
            z4go(hTowHurt, goodsRec);
            return kRefused;
        }
        // The old goods' quantity goes to zero through tow__SetQty before the row is taken over;
        // the copy made above still has the old figure for putBack.
        tow__SetQty(row, Money(), true);
        z4go(hTowHurt, goodsRec);
    }

    const int nextField = barCode && d.prof.kindClass == 1 ? 35 : 33;
    u4setField(hTowDok, kPriceField, QStringLiteral("VŁ "), tow__PriceFlags(goods), QString());
    // tow__PriceFlags may look up the default price, so the card is made current again before
    // tow__ExpandKit reads it.
    z4go(hTowHurt, goodsRec);

    if (kit) {
        // Below 0 the kit was refused or cancelled, 0 means its components are now lines of their
        // own, and 1 lets the goods go on as an ordinary line.
        const std::int16_t k = tow__ExpandKit();
        if (k < 0) {
            putBack();
            return kRefused;
        }
        if (k == 0) {
            evntS[1] = tow__CellText(field, row, 0);
            call(g_hooks.gotoCell, dokLines.count, 35);
            return kAccepted;
        }
        z4go(hTowHurt, goodsRec);
    }

    const bool fromSource = d.connMode == 1 && d.prof.sourceLines != 0;
    if (fromSource) {
        // Asks by goods, with position 0. The answer is the row filled, 0 when no source line has
        // the goods, or a negative number when the line is already taken. Row 0 asks for a new
        // row.
        const std::int32_t taken = tow__TakeOriginal(existing ? row : 0, 0, goods);
        if (taken == 0) {
            putBack();
            refuse(trtext::notAmongSourceLines);
            return kRefused;
        }
        if (taken < 0) {
            putBack();
            suiteBeep();
            return kRefused;
        }
        row = taken;
        // The source line has overwritten the row, so the link to its saved record is put back
        // from the copy; without it the save could not reverse the stored goods.
        if (replacing) {
            dokLines[row].lineRec = before.lineRec;
            dokLines[row].storedIDT = before.storedIDT;
            dokLines[row].storedQty = before.storedQty;
            dokLines[row].storedPOZ = before.storedPOZ;
            dokLines[row].storedEXSTR = before.storedEXSTR;
        }
        call(g_hooks.showSourceRow, dokLines[row].srcLine);
        tow__CheckStan(row, false, true);
    } else {
        const Money price = tow__DefaultPrice(goods);
        // Row 0 appends a line; an existing row is filled anew with the goods' default price.
        const std::int32_t made = tow__NewLine(goodsRec, existing ? row : 0, price);
        if (made <= 0) {
            putBack();
            suiteBeep();
            return kRefused;
        }
        row = made;
        if (replacing) {
            // The row keeps its line record and stored goods, so that the save reverses them;
            // its marks (a service's) are the new goods' own.
            DokLine& l = dokLines[row];
            l.lineRec = before.lineRec;
            l.storedIDT = before.storedIDT;
            l.storedQty = before.storedQty;
            l.storedPOZ = before.storedPOZ;
            l.storedEXSTR = before.storedEXSTR;
            l.EXPOZ = before.EXPOZ;
            l.KOR = before.KOR;
        }
        tow__DefaultDiscount(row);
        Money qty;
        bool setQty = false;
        // Kind "U" proposes the quantity of the last delivery. Otherwise a bar code or kind "G"
        // means one piece, and in other cases the quantity is left as tow__NewLine made it.
        if (d.RDOK == QLatin1String("U") && tow__LastDelivery(1, goods) == 0) {
            qty = toMoney(z4readDouble(hTowDok, F_TD_ILOSC));
            setQty = true;
        } else if (barCode || d.RDOK == QLatin1String("G")) {
            qty = Money::fromWhole(1);
            setQty = true;
        }
        if (setQty) tow__SetQty(row, qty, true);
    }

    // Numbers are settled before painting, and the cell text is read last, when the line is
    // complete.
    tow__Renumber(true);
    afterChange(row);
    call(dok__hooks().goodsPanel);
    TInfo_Update(goods, false, 0);
    call(g_hooks.gotoCell, row, nextField);
    evntS[1] = tow__CellText(field, row, 0);
    return kAccepted;
}

// --- The position of a source line ---------------------------------------------------------
QString enterPosition(std::int32_t row, const QString& text)
{
    const OpenDokRecord& d = OpenDok;
    // Positions have a meaning just for a document connected to a source whose lines are shown.
    if (d.connMode != 1 || d.prof.sourceLines == 0) return kRefused;
    const std::int32_t pos = static_cast<std::int32_t>(ut7val(text.trimmed()));
    if (pos <= 0) return kRefused;
    const bool existing = tow__ValidRow(row) && dokLines[row].IDT != 0;
    const DokLine before = existing ? dokLines[row] : DokLine{};
    // Asks by position, with goods 0, and fills the current row when it already has goods.
    const std::int32_t taken = tow__TakeOriginal(existing ? row : 0, pos, 0);
    if (taken > 0 && existing && before.storedIDT != 0) {
        // The row keeps its line record and stored goods, so that the save reverses them
        // over the same record instead of leaving it live beside a new one.
        DokLine& l = dokLines[taken];
        l.lineRec = before.lineRec;
        l.storedIDT = before.storedIDT;
        l.storedQty = before.storedQty;
        l.storedPOZ = before.storedPOZ;
        l.storedEXSTR = before.storedEXSTR;
    }
    if (taken < 0) {
        evntS[1] = tow__CellText(31, row, 0);
        call(g_hooks.gotoCell, -taken, 35);
        suiteBeep();
        return kMoved;
    }
    if (taken == 0) return kRefused;
    call(g_hooks.showSourceRow, dokLines[taken].srcLine);
    tow__CheckStan(taken, false, true);
    tow__Renumber(true);
    afterChange(taken);
    call(dok__hooks().goodsPanel);
    TInfo_Update(dokLines[taken].IDT, false, 0);
    call(g_hooks.gotoCell, taken, 33);
    evntS[1] = tow__CellText(31, taken, 0);
    return kAccepted;
}

// --- The quantity ------------------------------------------------------------------------
QString enterQty(std::int32_t row, const QString& text)
{
    OpenDokRecord& d = OpenDok;
    DokLine& line = dokLines[row];
    // A return needs its receipt first, since the price and the quantity limit come from it. The
    // cell is emptied and the entry counted as done.
    if (d.returnMode && line.srcDok == 0) {
        refuse(trtext::noReturnReceipt);
        evntS[1] = QString();
        return kAccepted;
    }
    // The block is tested when the document has already been stored.
    if (d.recNo > 0 && blockedIn(d.RDOK, d.IDM, line, line.IDT)) {
        refuse(trtext::qtyBlocked.arg(cardName(line)));
        return kRefused;
    }
    const std::optional<Money> typed = typedNumber(text, 35);
    if (!typed) return kRefused;
    Money v = typed->isNegative() ? Money() : *typed;
    // Lowers the quantity to a limit with a beep instead of refusing it. The limits below apply in
    // turn, so the smallest one wins.
    const auto cut = [&v](Money top) {
        if (v > top) {
            v = top;
            suiteBeep();
        }
    };
    const bool hasSource = tow__ValidOrigRow(line.srcLine);
    if (d.isReturn && d.connMode == 1 && d.prof.sourceLines != 0 && hasSource) cut(dokSrcLines[line.srcLine].qty);
    // A correction cannot raise the quantity above the source line. Lowering it is refused as well
    // when bit 1 of the line is off and the document has no source WZ record.
    if (d.prof.kindClass == 1 && d.isCorrection && hasSource) {
        const Money source = dokSrcLines[line.srcLine].qty;
        cut(source);
        if ((line.bits & 1) == 0 && v < source && d.sourceWzRecNo == 0) {
            refuse(trtext::correctionWithoutWz);
            return kRefused;
        }
    }
    if (d.returnMode && line.lotRec > 0 && hTowPz != 0 && z4go(hTowPz, line.lotRec) == 0) {
        Money top = tow__LotLeft();
        // In state "Z" the line's stored quantity is added back to what the lot has left: 2 left
        // and 5 stored allow 7.
        if (d.dokState == QLatin1String("Z")) top += line.storedQty;
        cut(top);
    }
    tow__SetQty(row, v, true);
    afterChange(row);
    evntS[1] = tow__CellText(35, row, 0);
    return kAccepted;
}

// --- Price and discount ------------------------------------------------------------------
QString enterPrice(std::int32_t row, const QString& text)
{
    const OpenDokRecord& d = OpenDok;
    DokLine& line = dokLines[row];
    const std::optional<Money> typed = typedNumber(text, 36);
    if (!typed) return kRefused;
    const Money v = typed->isNegative() ? Money() : *typed;
    // On these kinds EXSTR holds the discount percent, so a typed price sets it anew: base 50 and
    // price 40 store 20. With no base it is "0".
    if (d.prof.discountMode != 0) {
        const Money base = discountBase(line);
        line.EXSTR = base.isZero() ? QStringLiteral("0") : discountOf(base, v).toText();
    }
    // On receipts the other prices may follow the purchase price, so tow__PzPrice stores it;
    // elsewhere it is stored as typed.
    if (d.prof.receiptMode != 0)
        tow__PzPrice(row, 1, v);
    else
        dokLines[row].price = v;
    afterChange(row);
    evntS[1] = tow__CellText(36, row, 0);
    return kAccepted;
}

QString enterDiscount(std::int32_t row, const QString& text)
{
    DokLine& line = dokLines[row];
    const std::optional<Money> typed = typedNumber(text, 37);
    if (!typed) return kRefused;
    const Money v = *typed;
    // A discount of 100 or more is turned away before anything changes. A negative one passes and
    // raises the price.
    if (v >= Money::fromWhole(100)) {
        suiteBeep();
        return kBeep;
    }
    Money base = discountBase(line);
    // With no base price at hand, it is worked back from the line's present price and discount.
    // This must come before both are overwritten.
    if (base.isZero()) base = pj4grossUp(Money::fromText(line.EXSTR.trimmed()).value_or(Money()), line.price);
    DokLine& l = dokLines[row];
    l.price = pj4discount2(v, Money(), base);
    l.EXSTR = v.toText();
    afterChange(row);
    evntS[1] = tow__CellText(37, row, 0);
    return kAccepted;
}

// Maps the cell to the entry number of tow__PzPrice, which decides what other prices move. Cell
// 47, the retail margin, is the default case.
QString enterReceiptPrice(int field, std::int32_t row, const QString& text)
{
    const std::optional<Money> typed = typedNumber(text, field);
    if (!typed) return kRefused;
    Money v = *typed;
    int entry = 0;
    switch (field) {
        case 29:
            entry = 3;
            // The sale price is the purchase price x 100 / (100 - margin), so 100 would divide by
            // zero and more would turn it negative.
            if (v >= Money::fromWhole(100)) v = Money::fromWhole(99);
            break;
        case 45: entry = 2; break;
        case 46: entry = 4; break;
        default: entry = 5; break;
    }
    const Money before = dokLines[row].price;
    tow__PzPrice(row, entry, v);
    // The document's value rests on the purchase price, so repainting and new sums are needed when
    // that one moved.
    if (dokLines[row].price != before) afterChange(row);
    // Prices are shown as entered; margins are read back from the line, where rounding may have
    // changed them slightly.
    evntS[1] = field == 45 || field == 46 ? priceText(v) : tow__CellText(field, row, 0);
    return kAccepted;
}

// The length of the text decides how it is read: empty clears the date, the length of the sample
// date means a date, and another length means a number of days. "30" is thus 30 days after the
// document's date, or after today when it has none. Bad input leaves the old date.
QString enterExpiry(std::int32_t row, const QString& textIn)
{
    DokLine& line = dokLines[row];
    const QString text = textIn.trimmed();
    if (text.isEmpty()) {
        line.expiry.clear();
    } else if (text.size() == fm4sampleDate.size()) {
        const QString date = fm4dateFromText(text);
        if (date.isEmpty()) {
            refuse(trtext::badExpiryDate, 16, true);
            return kRefused;
        }
        line.expiry = date;
    } else {
        bool ok = false;
        const int days = text.toInt(&ok);
        if (!ok || days <= 0) {
            refuse(trtext::badExpiryDate, 16, true);
            return kRefused;
        }
        const QString from = OpenDok.DATA.trimmed().isEmpty() ? fm4today() : OpenDok.DATA;
        line.expiry = fm4addDays(from, days);
    }
    evntS[1] = tow__CellText(48, row, 0);
    return kAccepted;
}

QString enterReturnReceipt(std::int32_t row, const QString& text)
{
    const OpenDokRecord& d = OpenDok;
    if (!d.returnMode) return kNothing;
    DokLine& line = dokLines[row];
    const dbHndl h = hVPz;
    if (h == 0) return kRefused;
    const std::int32_t chosen = towChosen.lotRec;
    towChosen.lotRec = 0;
    // A lot picked beforehand is reached by its record. A typed number is sought together with the
    // goods id, and the id is checked again on the record found.
    bool found = false;
    if (chosen > 0)
        found = z4go(h, chosen) == 0;
    else
        found = z4seekField(h, QStringLiteral("PzNum"), vt__PzKey(line.IDT, text.trimmed()), 4, text.trimmed()) == 0
            && z4readLong(h, 1) == line.IDT;
    if (!found) return kRefused;
    // The view's fields are copied together, before later calls can move its current record.
    const std::int32_t receipt = z4readLong(h, F_VP_IDF);
    const std::int32_t receiptLine = z4readLong(h, F_VP_POZ);
    // The larger of the sold and settled quantities counts as used, and the rest never falls below
    // zero: 10 received, 4 sold and 6 settled leave 4.
    const Money used = std::max(toMoney(z4readDouble(h, F_VP_SOLD)), toMoney(z4readDouble(h, F_VP_SETTLED)));
    const Money left = std::max(Money(), toMoney(z4readDouble(h, F_VP_ILE)) - used);
    const Money price = toMoney(z4readDouble(h, F_VP_CENA));
    const std::int32_t lot = z4readLong(h, F_VP_LOT);
    // A receipt may serve the same goods on one line. If it is this very row there is nothing to
    // do; another row is named in the refusal.
    const std::int32_t held = tow__LineOfGoods(line.IDT, receipt, 0);
    if (held == row) return kNothing;
    if (held > 0) {
        refuse(trtext::receiptLineTwice.arg(dokLines[held].POZ));
        return kRefused;
    }
    line.srcDok = receipt;
    line.srcLine = static_cast<std::int16_t>(receiptLine);
    // On returns EXSTR holds neither discount nor price but the receipt and its line, packed to
    // widths 4 and 3.
    line.EXSTR = ut7packNum(receipt, 4) + ut7packNum(receiptLine, 3);
    line.lotRec = lot;
    line.price = price;
    // Starts with what can still be returned; enterQty lets the user lower it afterwards.
    tow__SetQty(row, left, false);
    tow__CheckStan(row, false, true);
    afterChange(row);
    return kNothing;
}

// --- Cell texts --------------------------------------------------------------------------
QString qtyText(Money v, std::int32_t unit) { return pj4moneyText(v, unitDecimals(unit)); }

// The wholesale sale price of a receipt line: EXSTR / 100.
Money wholesaleOf(const DokLine& line)
{
    const Money s = Money::fromText(line.EXSTR.trimmed()).value_or(Money());
    // EXSTR holds the price times 100, so the units are divided: "1250" is 12.50.
    return Money::fromUnits(s.units() / 100);
}

QString percentText(Money v) { return plainNumber(v) + QStringLiteral("%"); }

// The lot of a returned line: its record or the one of its source line, kept in the line.
bool lineLot(DokLine& line)
{
    if (hTowPz == 0) return false;
    if (line.lotRec > 0 && z4go(hTowPz, line.lotRec) == 0) return true;
    if (line.srcDok == 0) return false;
    const QString key = fl4.branchId + pad(line.srcDok, 7) + pad(line.srcLine, 4);
    if (z4seek(hTowPz, QStringLiteral("TPzIDF"), key) != 0) return false;
    line.lotRec = z4recNo(hTowPz);
    return true;
}

} // namespace

void tow__setEdHooks(TowEdHooks hooks) { g_hooks = std::move(hooks); }

void tow__edResetForTests()
{
    g_hooks = TowEdHooks{};
    towChosen = TowChosen{};
}

// The tests have an order: a return comes first, then cost prices or a missing default price. The
// access test runs last and overrides them, so that a user without right 32 gets 16 on sales kinds
// and kind "O". May move the current goods card through tow__DefaultPrice.
std::int16_t tow__PriceFlags(std::int32_t goods)
{
    const OpenDokRecord& d = OpenDok;
    std::int16_t flags = 32;
    if (d.isReturn)
        flags = 256;
    else if (d.prof.costPrices != 0 || tow__DefaultPrice(goods).isZero())
        flags = 0;
    if ((d.prof.kindClass == 1 || d.RDOK == QLatin1String("O")) && !a4hasRight(32)) flags = 16;
    return flags;
}

QString tow__FieldChange(int field, const QString& text)
{
    // Runs before the row is looked up, ahead of any change to the document.
    dok__LockCheck(0);
    // Without the hook the row is 0, which the goods entry treats as a new line.
    const std::int32_t row = g_hooks.currentRow ? g_hooks.currentRow() : 0;
    // Goods and position may create a line, so they are handled before the test for an existing
    // one. The cells that merely change a line wait for the second switch.
    switch (field) {
        case 32:
        case 33: return enterGoods(field, row, text);
        case 31: return enterPosition(row, text);
        case 29:
        case 35:
        case 36:
        case 37:
        case 45:
        case 46:
        case 47:
        case 48:
        case 51: break;
        default: return kNothing;
    }
    if (!tow__ValidRow(row) || dokLines[row].IDT == 0) {
        refuse(trtext::noGoodsOnLine);
        evntS[1] = QString();
        return kAccepted;
    }
    switch (field) {
        case 35: return enterQty(row, text);
        case 36: return enterPrice(row, text);
        case 37: return enterDiscount(row, text);
        case 48: return enterExpiry(row, text);
        case 51: return enterReturnReceipt(row, text);
        default: return enterReceiptPrice(field, row, text);
    }
}

// Gives the text of a cell from the document's line, or from the source line when source is not 0.
// A missing row or a line without goods gives an empty text. Reading is not free of effects: the
// card's record, the lot's record and in one case EXVAL are kept in the line, and current records
// move.
QString tow__CellText(int field, std::int32_t row, int source)
{
    DokLine* p = rowLine(row, source);
    if (!p || p->IDT == 0) return QString();
    DokLine& line = *p;
    const OpenDokRecord& d = OpenDok;
    const bool gross = d.vatFromGross != 0;
    switch (field) {
        case 29: {
            const PzParams pz = tow__PzParams();
            // Uses the same pair of prices as tow__PzPrice does for its margin, so the percent
            // shown is the one a new price will keep.
            const Money sale = pz.input == 2 && !pz.overWholesale ? line.price2 : wholesaleOf(line);
            return percentText(tow__PzMargin(line.price, sale, row, 0));
        }
        case 30: return QString::number(line.IDT);
        case 31: return line.POZ > 0 ? QString::number(line.POZ) : QString();
        case 32: return lineCard(line) ? z4readStr(hTowHurt, F_TH_NRT) : QString();
        case 33: {
            const QString name = lineCard(line) ? z4readStr(hTowHurt, F_TH_NAZWA) : QString();
            // A letter at the start of KOR puts the mark "(K) " before the name.
            const QChar k = line.KOR.isEmpty() ? QChar(' ') : line.KOR.at(0);
            return (k.isLetter() ? QStringLiteral("(K) ") : QString()) + name;
        }
        case 34: return slow4getText(fl4.branchId, kUnitGroup, line.JEDNOSTKA, kUnitSymbol).trimmed();
        case 35: {
            // A zero quantity shows as an empty cell, except where it has a meaning: on
            // corrections and on kinds that keep zero lines.
            const bool shown = !line.qty.isZero() || d.isCorrection || d.prof.keepZeroQty != 0;
            return shown ? qtyText(line.qty, line.JEDNOSTKA) : QString();
        }
        case 36: return priceText(line.price);
        case 37: {
            const QString t = line.EXSTR.trimmed();
            return t.isEmpty() ? QString() : percentText(Money::fromText(t).value_or(Money()));
        }
        case 38:
        case 40:
        case 41: {
            // The value is rounded before tax is reckoned, so 38, 40 and 41 start from the same
            // amount. It is gross or net as the document counts; the tax is added or taken out
            // accordingly.
            const Money value = round2(line.price * line.qty);
            Money shown;
            if (field == 38) shown = gross ? vat4Calc(3, line.VAT, value) : value;
            if (field == 40) shown = gross ? value : vat4Calc(4, line.VAT, value);
            if (field == 41) shown = vat4Calc(gross ? 2 : 1, line.VAT, value);
            return priceText(shown);
        }
        case 39: return vat4RateText(false, line.VAT);
        case 42: return line.EXVAL.isZero() ? QString() : qtyText(line.EXVAL, line.JEDNOSTKA);
        case 43: {
            // In state "S" an empty EXVAL is filled from the last delivery and stays in the line,
            // which spares the search next time.
            if (line.EXVAL.isZero() && d.dokState == QLatin1String("S")) {
                Money last;
                if (lastDeliveryPrice(line.IDT, last)) line.EXVAL = last;
            }
            return priceText(gross ? vat4Calc(4, line.VAT, line.EXVAL) : line.EXVAL);
        }
        case 44: {
            Money unit = line.EXVAL;
            // Here the last delivery's price is looked up afresh and not kept; goods without a
            // delivery show 0.
            if (d.dokState == QLatin1String("S")) {
                unit = Money();
                lastDeliveryPrice(line.IDT, unit);
            }
            if (gross) unit = vat4Calc(4, line.VAT, unit);
            return priceText(round2(line.qty * unit));
        }
        case 45: return fm4number(wholesaleOf(line), 5);
        case 46: return priceText(line.price2);
        case 47: return percentText(tow__PzMargin2(line.price, wholesaleOf(line), line.price2, row));
        case 48: return fm4dateText(line.expiry);
        case 51: {
            if (line.srcDok == 0 || hDokument == 0) return QString();
            // The number is read from another document, so the keeper guards the position of the
            // open one.
            db4KeepState keep(hDokument);
            const QString kind = d.RDOK == QLatin1String("S") ? QStringLiteral("P") : QStringLiteral("J");
            if (z4seek(hDokument, QStringLiteral("DokIDF"), dbf4keyDokIDF(fl4.branchId, line.srcDok, kind)) != 0)
                return QStringLiteral("???");
            return z4readStr(hDokument, F_DK_NUMER);
        }
        case 55: {
            if (!lineLot(line)) return QString();
            Money left = tow__LotLeft();
            // The same allowance as in enterQty, so the cell shows the limit that the entry will
            // apply.
            if (d.dokState == QLatin1String("Z")) left += line.storedQty;
            return qtyText(left, line.JEDNOSTKA);
        }
        default: return QString();
    }
}

// Makes the wanted goods card current and tells how it was found: 21 by bar code, 3 by number, 4
// by name, or the field itself for a card already chosen; 0 means no goods. Exact matches on bar
// code and number come before a prefix match, so a full code is never taken for the start of
// another.
std::int16_t tow__Find(std::int32_t goodsRec, int field, const QString& textIn)
{
    const QString text = textIn.trimmed();
    if (text.isEmpty() || hTowHurt == 0) return 0;
    if (goodsRec > 0) {
        if (z4go(hTowHurt, goodsRec) == 0) return static_cast<std::int16_t>(field);
        suiteBeep();
        return 0;
    }
    const QString code = pj4pad6(text);
    if (z4seekField(hTowHurt, QStringLiteral("ThKODPAS"), code.toUpper(), F_TH_KODPAS, code) == 0) return 21;
    if (z4seekField(hTowHurt, QStringLiteral("ThNRT"), text.toUpper(), F_TH_NRT, text) == 0) return 3;
    const auto prefixSeek = [&](const QString& tag) {
        const QString key = text.toUpper();
        const std::int16_t r = z4seek(hTowHurt, tag, key);
        // Result 2 is accepted when the key reached starts with the typed text: "AB" landing on
        // "ABC1" counts, landing on "AC" does not.
        return r == 0 || (r == 2 && z4keyValue(hTowHurt).startsWith(key));
    };
    if (field == 32) {
        // On kind "G" a contractor's code typed as a goods number assigns the client. The 0 then
        // ends the goods entry, since no goods were meant.
        if (OpenDok.RDOK == QLatin1String("G") && hOsoby != 0
            && z4seekField(hOsoby, QStringLiteral("DkKOD"), text.toUpper(), F_OS_KOD, text) == 0) {
            dok__AssignClient(z4recNo(hOsoby));
            return 0;
        }
        if (prefixSeek(QStringLiteral("ThNRT"))) return 3;
    } else if (field == 33) {
        if (prefixSeek(QStringLiteral("ThNAZWA"))) return 4;
    } else {
        ib7msg(trtext::findUnexpected, 16);
        return 0;
    }
    const bool byName = field == 33;
    suiteBeep();
    // The editor is held before a box appears, as in refuse.
    g4holdEditor();
    if (OpenDok.prof.askNewGoods != 0) {
        const QString question = (byName ? trtext::askNewGoodsName : trtext::askNewGoodsNumber).arg(text);
        if (ib7ask(question, 100) == IB7_YES && g_hooks.newGoods) {
            // The new card counts as found when its record can be reached; a cancelled one leaves
            // the entry without goods.
            const std::int32_t rec = g_hooks.newGoods(text, byName);
            if (rec > 0 && z4go(hTowHurt, rec) == 0) return byName ? 4 : 3;
        }
        return 0;
    }
    ib7msg((byName ? trtext::noGoodsName : trtext::noGoodsNumber).arg(text), 64);
    return 0;
}

// Works on the current goods card and replaces it by lines for its components. Returns 1 when the
// goods should be entered as an ordinary line (no kit, or a count of zero or less), -1 when
// refused or given up, and 0 when the lines were made.
std::int16_t tow__ExpandKit()
{
    if (hTowHurt == 0 || !cardIsKit()) return 1;
    const OpenDokRecord& d = OpenDok;
    if (d.prof.expandKits == 0) {
        suiteBeep();
        ib7msg(trtext::kitNotAllowed, 16);
        return -1;
    }
    // Read now, because the checks and look-ups that follow may move the card.
    const std::int32_t kit = z4readLong(hTowHurt, F_TH_IDT);
    const std::int32_t unit = z4readLong(hTowHurt, 5);
    // A kit found again among its own components would be expanded without end.
    if (kpl_ContainsItself(QString(), kit)) {
        suiteBeep();
        ib7msg(trtext::kitContainsItself.arg(z4readStr(hTowHurt, F_TH_NAZWA).trimmed()), 16);
        return -1;
    }
    const QString typed = ib7input(trtext::kitCountTitle, trtext::kitCountDescription, QStringLiteral("1"));
    const std::optional<Money> count = z4typedNumber(typed, QStringLiteral("Ilość kompletów"));
    if (!count) return -1;
    Money n = *count;
    if (n <= Money()) return 1;
    n = std::min(n, Money::fromWhole(999999));
    // Passing through the text brings the count to the decimals of the kit's unit, so the
    // components are multiplied by the number the user would see.
    n = fm4typedNumber(pj4moneyText(n, unitDecimals(unit))).value_or(n);
    const QString effect = d.modMag;
    const bool lowers = effect.contains(QLatin1Char('-'));
    if (lowers) {
        Money available, physical;
        tm4Stan(QString(), d.IDM, kit, available, physical);
        // The first sign of modMag stands for the available stock, the second for the physical.
        // With "-" first, 3 available and 5 wanted, the user is asked whether to go on.
        const bool shortAvailable = effect.size() > 0 && effect.at(0) == QLatin1Char('-') && available < n;
        const bool shortPhysical = effect.size() > 1 && effect.at(1) == QLatin1Char('-') && physical < n;
        if ((shortAvailable || shortPhysical) && ib7ask(trtext::kitComponentsShort, 36) != IB7_YES) return -1;
    }
    const std::int32_t last = tow__AddKitItems(0, kit, n);
    tow__Renumber(true);
    {
        // The grid is read again while frozen, and the earlier state is put back rather than
        // simply switched off, in case a caller had frozen it already.
        const bool frozen = slow4freeze(true);
        call(g_hooks.readGrid);
        slow4freeze(frozen);
    }
    call(dok__hooks().totals);
    if (last > 0) call(g_hooks.gotoCell, last, 35);
    return 0;
}

// Adds the kit's components as lines and returns the last row made, or 0. A row other than 0 is
// filled by the first component, the rest are appended. It calls itself for kits within kits and
// relies on tow__ExpandKit having ruled out a kit that contains itself.
std::int32_t tow__AddKitItems(std::int32_t row, std::int32_t kit, Money kits)
{
    if (hTowKpl == 0 || hTowHurt == 0) return 0;
    struct Part {
        std::int32_t goods;
        Money qty;
    };
    // The components are gathered before any line is made, because a nested kit sets its own range
    // on the same table and would break a loop still reading it.
    std::vector<Part> parts;
    {
        db4KeepState keep(hTowKpl);
        const QString key = fl4.branchId + pad(kit, 7);
        QString tag = QStringLiteral("KplIDTK");
        for (std::int16_t r = z4setRange(hTowKpl, RANGE_KEYS, tag, key, key); r == 0; r = z4skip(hTowKpl, 1))
            parts.push_back({z4readLong(hTowKpl, F_KP_IDT), toMoney(z4readDouble(hTowKpl, F_KP_ILOSC)) * kits});
        // The range is lifted while the keeper is still in place, so later searches of the table
        // are not confined to this kit.
        z4setRange(hTowKpl, RANGE_NONE, tag, QString(), QString());
    }
    std::int32_t last = 0;
    for (const Part& part : parts) {
        // A component without a goods card is passed over and the others are still added.
        if (!seekCard(part.goods)) continue;
        if (cardIsKit()) {
            // The quantity is already multiplied: 3 kits with 2 inner kits each expand 6 inner
            // kits.
            const std::int32_t r = tow__AddKitItems(row, part.goods, part.qty);
            if (r > 0) {
                last = r;
                // The given row is used up once a line was made in it; using it again would
                // overwrite that component.
                row = 0;
            }
            continue;
        }
        const std::int32_t card = z4recNo(hTowHurt);
        const Money price = tow__DefaultPrice(part.goods);
        const std::int32_t r = tow__NewLine(card, row, price);
        // When no line can be made the expansion stops; the lines made so far remain and the last
        // of them is returned.
        if (r <= 0) {
            suiteBeep();
            break;
        }
        row = 0;
        tow__DefaultDiscount(r);
        tow__SetQty(r, part.qty, true);
        last = r;
    }
    return last;
}
