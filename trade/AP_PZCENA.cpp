/*
 * Keeps the purchase, wholesale and retail prices of a receipt line linked by margins.
 * tow__PzPrice does the central work: it takes the row from dokLines, finds the margins its old
 * prices imply, puts in the entered value, derives the prices that follow and writes the line
 * back. The rules are decoded from OpenDok by tow__PzParams at each use, so nothing is cached
 * here. A margin the prices cannot give is looked up in the document, the goods card, the
 * contractor or the last delivery, and these look-ups move the current records of shared tables.
 * Margins are reckoned on net sale prices; gross ones are converted on the way in and back on the
 * way out.
 */
#include "trade/AP_PZCENA.h"

#include "trade/AP_DOKUMENT.h"
#include "trade/T3_VAT.h"
#include "trade/opendok.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_STATE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/T_PROJ.h"
#include "ui/MV_UTILS.h"

#include <optional>

namespace {

// TOW_HURT
constexpr int F_TH_IDT = 2;
constexpr int F_TH_CENA = 9;
constexpr int F_TH_CENAB = 10;
constexpr int F_TH_CENADET = 11;
constexpr int F_TH_CENADETB = 12;
constexpr int F_TH_MARZA = 20;
// OSOBY
constexpr int F_OS_MARZA = 26;
// TOW_DOK
constexpr int F_TD_VAT = 7;
constexpr int F_TD_CENA = 9;
constexpr int F_TD_EXSTR = 11;
// DOKUMENT
constexpr int F_DK_FLAGS = 10;
// TOW_PZ
constexpr int F_PZ_CCENA2 = 16;

const Money kHundred = Money::fromWhole(100);

// A value that Money cannot take becomes 0, which the margin code below treats as a missing price.
Money toMoney(double v) { return Money::fromDouble(v).value_or(Money()); }
Money textMoney(const QString& t) { return Money::fromText(t.trimmed()).value_or(Money()); }
// A goods card's margin as cards carry it: "25", or "12,5%" as converted cards have it
// (a per cent sign, a decimal comma); anything else is no margin.
Money cardMargin(const QString& t) { return fm4typedNumber(t).value_or(Money()); }

// a / b to four decimals; nothing for b = 0.
std::optional<Money> divide(Money a, Money b)
{
    // A zero divisor gives no value instead of a number, so that up and down can leave their
    // target as it was.
    if (b.isZero()) return std::nullopt;
    // The product is formed in 128 bits because units times Scale may pass 64 bits before the
    // division brings it down again.
    const __int128 num = static_cast<__int128>(a.units()) * Money::Scale;
    return money::fromWideUnits(money::divRoundHalfUp(num, b.units()));
}

Money round2(Money v) { return vat4Round(v); }

// base x 100 / (100 - m): a price whose margin over base is m; the target unchanged for m = 100.
void up(Money& target, Money base, Money m)
{
    // For example base 80 and margin 20 give 8000 / 80 = 100. This is the inverse of down with the
    // same margin.
    if (const auto v = divide(base * 100, kHundred - m)) target = *v;
}
// base x (100 - m) / 100.
void down(Money& target, Money base, Money m)
{
    // For example base 100 and margin 20 give 100 x 80 / 100 = 80.
    if (const auto v = divide(base * (kHundred - m), kHundred)) target = *v;
}

// Reads one character of the parameter code as a number, counted from '0': '5' gives 5 and '='
// gives 13, so one character can carry more than a decimal digit. A position past the end or a
// character below '0' gives 0, which leaves its flags off.
int code(const QString& s, int i)
{
    if (i >= s.size()) return 0;
    return std::max(0, static_cast<int>(s.at(i).unicode()) - 48);
}

bool netPrices() { return OpenDok.netSalePrices != 0; }

// A line's card current (by its record, else by its id).
bool lineCard(const DokLine& line)
{
    if (hTowHurt == 0 || line.IDT == 0) return false;
    // The remembered record number is accepted when the card found there still has the line's id;
    // otherwise the index decides.
    if (line.goodsRec > 0 && z4go(hTowHurt, line.goodsRec) == 0 && z4readLong(hTowHurt, F_TH_IDT) == line.IDT)
        return true;
    return z4seek(hTowHurt, QStringLiteral("ThIDT"), dbf4keyThIDT(fl4.branchId, line.IDT)) == 0;
}

// The margin of the item's last delivery: purchase and sale price of that receipt line.
Money lastDeliveryMargin(const DokLine& line, int source)
{
    // tow__LastDelivery leaves the delivery's line and document current, and the reads below rely
    // on that. The keepers span the whole function because these are the tables the open document
    // itself uses.
    db4KeepState keepLines(hTowDok);
    db4KeepState keepDocs(hDokument);
    if (tow__LastDelivery(1 | 2, line.IDT) != 0) return Money();
    const std::int16_t vat = static_cast<std::int16_t>(z4readLong(hTowDok, F_TD_VAT));
    const QString flags = z4readChars(hDokument, F_DK_FLAGS);
    const int digit2 = flags.size() > 1 ? flags.at(1).digitValue() : 0;
    // Bit 8 of the second flag digit (digits 8 and 9) marks the delivery's sale prices as net.
    // Otherwise makeNet takes the tax out at the rate of that delivery's line, not of the line
    // being entered.
    const bool net = digit2 > 0 && (digit2 & 8) != 0;
    const auto makeNet = [&](Money x) { return net ? x : vat4Calc(3, vat, x); };
    Money purchase = toMoney(z4readDouble(hTowDok, F_TD_CENA));
    // EXSTR holds the price times 100, hence the division of its units.
    const Money exstr = makeNet(Money::fromUnits(textMoney(z4readStr(hTowDok, F_TD_EXSTR)).units() / 100));
    Money sale;
    // Source 0 sets the wholesale price against the purchase price, 1 the retail price against the
    // purchase price, and 2 the retail price against the wholesale price. For 1 and 2 the goods
    // card fills in a price the delivery lacks.
    if (source == 0) {
        sale = exstr;
    } else {
        sale = makeNet(Money::fromUnits(ut7unpackNum(z4readChars(hTowPz, F_PZ_CCENA2)) * 100));
        if (sale.isZero() && lineCard(line)) sale = toMoney(z4readDouble(hTowHurt, F_TH_CENADET));
        if (source == 2) {
            purchase = exstr;
            if (purchase.isZero() && lineCard(line)) purchase = toMoney(z4readDouble(hTowHurt, F_TH_CENA));
        }
    }
    // With a price still missing there is no margin to copy, and 0 is given.
    if (purchase.isZero() || sale.isZero()) return Money();
    return tow__MarginOf(purchase, sale);
}

Money saleOf(const DokLine& line) { return Money::fromUnits(textMoney(line.EXSTR).units() / 100); }

int roundMode(int rounding)
{
    switch (rounding) {
        case 1: return 4; // to 0.1
        case 2: return 5; // to whole units
        default: return 3; // to 0.01
    }
}

} // namespace

// Unpacks bit fields from two characters of the code. With '=' (13) as the first, grossSale is on,
// input is (13 / 2) % 4 = 2 and marginSource is 13 / 8 = 1. With '5' as the second, rounding is 5
// % 4 = 1 and automatic is on. A missing character reads as 0.
PzParams tow__PzParams()
{
    const QString& r = OpenDok.rozlCode; // TYP characters 5 to 7
    const int t6 = code(r, 1);
    const int t7 = code(r, 2);
    PzParams p;
    p.grossSale = (t6 & 1) != 0;
    p.input = (t6 / 2) % 4;
    p.marginSource = (t6 / 8) % 8;
    p.rounding = t7 % 4;
    p.automatic = (t7 & 4) != 0;
    p.overWholesale = (t7 & 8) != 0;
    p.noRetail = (t7 & 16) != 0;
    return p;
}

Money tow__MarginOf(Money purchase, Money sale)
{
    // Purchase 80 and sale 100 give 100 - 80 = 20; purchase 120 and sale 100 give -20, a loss. A
    // zero sale price gives 0.
    const auto share = divide(purchase * 100, sale);
    return share ? round2(kHundred - *share) : Money();
}

Money tow__PzMargin(Money purchase, Money sale, std::int32_t row, int defaultSource)
{
    const OpenDokRecord& d = OpenDok;
    const DokLine* line = tow__ValidRow(row) ? &dokLines[row] : nullptr;
    const std::int16_t vat = line ? line->VAT : 0;
    // The purchase price is taken as net already; just the sale price may need its tax removed. An
    // invalid row uses rate code 0.
    const Money saleNet = netPrices() ? sale : vat4Calc(3, vat, sale);
    if (!purchase.isZero() && !saleNet.isZero()) return tow__MarginOf(purchase, saleNet);
    const PzParams p = tow__PzParams();
    if (!p.automatic) return Money();
    // A non-zero defaultSource overrides the receipt's own choice and is passed on to
    // lastDeliveryMargin, where it picks the pair of prices to compare. marginSource can be up to
    // 7; values above 3 give 0.
    switch (defaultSource != 0 ? 3 : p.marginSource) {
        case 0: return d.RABAT;
        case 1:
            if (line && lineCard(*line)) return cardMargin(z4readStr(hTowHurt, F_TH_MARZA));
            return Money();
        case 2:
            if (hOsoby != 0 && d.partyRecNo > 0 && d.IDDK > 0 && z4go(hOsoby, d.partyRecNo) == 0)
                return toMoney(z4readDouble(hOsoby, F_OS_MARZA));
            return Money();
        case 3:
            if (line) return lastDeliveryMargin(*line, defaultSource);
            return Money();
        default: return Money();
    }
}

Money tow__PzMargin2(Money purchase, Money wholesale, Money retail, std::int32_t row)
{
    if ((fl4.tradingProfile & 8) != 0) return Money();
    const PzParams p = tow__PzParams();
    const std::int16_t vat = tow__ValidRow(row) ? dokLines[row].VAT : 0;
    // Both sale prices go through the same conversion, so their ratio is taken net to net.
    const auto net = [&](Money x) { return netPrices() ? x : vat4Calc(3, vat, x); };
    const Money sn = net(wholesale);
    const Money rn = net(retail);
    Money m;
    if (p.overWholesale) {
        // When a price is missing, tow__PzMargin falls through to the default: source 2 compares
        // retail with wholesale, source 1 below compares retail with purchase.
        m = !wholesale.isZero() && !retail.isZero() ? tow__MarginOf(sn, rn) : tow__PzMargin(wholesale, retail, row, 2);
    } else if (p.input == 2) {
        m = !sn.isZero() && !rn.isZero() ? tow__MarginOf(sn, rn) : tow__PzMargin(purchase, retail, row, 1);
    } else {
        m = !purchase.isZero() && !retail.isZero() ? tow__MarginOf(purchase, rn)
                                                   : tow__PzMargin(purchase, retail, row, 1);
    }
    return round2(m);
}

// The row must be valid and the kind must use receipt pricing, or nothing happens. The value is a
// price for entries 1, 2 and 4 and a percentage for 3 and 5.
void tow__PzPrice(std::int32_t row, int entry, Money value)
{
    if (OpenDok.prof.receiptMode == 0 || !tow__ValidRow(row)) return;
    DokLine& line = dokLines[row];
    const PzParams p = tow__PzParams();
    Money P = line.price;
    Money S = saleOf(line);
    Money R = line.price2;
    // Both margins are taken before the new value goes in, so that the dependent prices keep the
    // relation they had: 80 and 100 give 20, and a new purchase price of 88 then gives 110. Taken
    // afterwards, they would just confirm the mismatch. M ties P to R when retail is typed and is
    // not over wholesale, otherwise P to S.
    const Money M = p.input == 2 && !p.overWholesale ? tow__PzMargin(P, R, row, 0) : tow__PzMargin(P, S, row, 0);
    const Money W = tow__PzMargin2(P, S, R, row);
    if (entry == 1) P = value;
    if (entry == 2) S = value;
    if (entry == 4) R = value;
    const bool net = netPrices();
    Money Sn = net ? S : vat4Calc(3, line.VAT, S);
    Money Rn = net ? R : vat4Calc(3, line.VAT, R);
    const Money v = value;
    // These mark the sale prices calculated here; a price the user typed keeps its own decimals.
    bool roundS = false, roundR = false;
    const bool ow = p.overWholesale;
    // Without automatic recalculation a typed price moves no other price, and a typed margin moves
    // one.
    if (!p.automatic) {
        if (entry == 3) {
            if (p.input == 0) {
                up(Sn, P, v);
                roundS = true;
            } else if (p.input == 1) {
                down(P, Sn, v);
            } else {
                down(P, ow ? Sn : Rn, v);
            }
        } else if (entry == 5) {
            if (p.input == 2) {
                if (const auto x = divide(Rn * 100, kHundred + v)) Sn = *x;
                roundS = true;
            } else {
                if (ow) {
                    if (const auto x = divide(Sn * (kHundred + v), kHundred)) Rn = *x;
                } else {
                    up(Rn, P, v);
                }
                roundR = true;
            }
        }
    } else {
        switch (entry) {
            case 1:
                if (p.input == 0) {
                    // S must come first: with the margin over wholesale, R is built on the new Sn.
                    up(Sn, P, M);
                    up(Rn, ow ? Sn : P, W);
                    roundS = roundR = true;
                }
                break;
            case 2:
                if (p.input == 1) {
                    down(P, Sn, M);
                    up(Rn, ow ? Sn : P, W);
                    roundR = true;
                } else if (p.input == 2) {
                    if (ow) down(P, Sn, M);
                } else if (ow) {
                    up(Rn, Sn, W);
                    roundR = true;
                }
                break;
            case 3:
                if (p.input == 0) {
                    up(Sn, P, v);
                    roundS = true;
                    if (ow) {
                        up(Rn, Sn, W);
                        roundR = true;
                    }
                } else if (p.input == 1) {
                    down(P, Sn, v);
                } else {
                    down(P, ow ? Sn : Rn, v);
                }
                break;
            case 4:
                if (p.input == 2) {
                    if (ow) {
                        // The chain runs downwards: R 200 with W 50 gives S 100, and M 20 then
                        // gives P 80. In the other branch both prices come straight from R, so
                        // their order does not matter.
                        down(Sn, Rn, W);
                        down(P, Sn, M);
                    } else {
                        down(P, Rn, M);
                        down(Sn, Rn, W);
                    }
                    roundS = true;
                }
                break;
            case 5:
                if (p.input == 2) {
                    down(Sn, Rn, v);
                    if (ow) down(P, Sn, M);
                    roundS = true;
                } else {
                    up(Rn, ow ? Sn : P, v);
                    roundR = true;
                }
                break;
            default: break;
        }
    }
    // Rounding follows the return to gross, so that the price as the document keeps it is the
    // round one.
    S = net ? Sn : vat4Calc(4, line.VAT, Sn);
    R = net ? Rn : vat4Calc(4, line.VAT, Rn);
    const int mode = roundMode(p.rounding);
    if (roundS) S = pj4round(mode, S);
    if (roundR) R = pj4round(mode, R);
    line.price = round2(P);
    line.EXSTR = (S * 100).toText();
    line.price2 = R;
}

// Expects the line's goods and purchase price to be set. Automatic receipts blank a price before
// calling tow__PzPrice, which then finds no margin in the old prices and takes the default one.
void tow__PzFirstPrices(std::int32_t row)
{
    if (!tow__ValidRow(row)) return;
    DokLine& line = dokLines[row];
    const PzParams p = tow__PzParams();
    const bool gross = !netPrices();
    Money wholesale, retail;
    if (lineCard(line)) {
        wholesale = toMoney(z4readDouble(hTowHurt, gross ? F_TH_CENAB : F_TH_CENA));
        retail = toMoney(z4readDouble(hTowHurt, gross ? F_TH_CENADETB : F_TH_CENADET));
    }
    if (!p.automatic) {
        // Without automatic recalculation the line starts with the card's own prices, and the call
        // that follows derives nothing further.
        line.EXSTR = (wholesale * 100).toText();
        line.price2 = retail;
        if (p.input == 0) tow__PzPrice(row, 1, line.price);
        if (p.input == 1) tow__PzPrice(row, 2, wholesale);
        if (p.input == 2) tow__PzPrice(row, 4, retail);
    } else if (p.input == 0) {
        line.EXSTR = QStringLiteral("0");
        tow__PzPrice(row, 1, line.price);
    } else if (p.input == 2) {
        line.price2 = retail;
        if (p.overWholesale)
            line.EXSTR = QStringLiteral("0");
        else
            line.price = Money();
        tow__PzPrice(row, 4, retail);
    } else {
        // A zero purchase price forces the default margin, from which P is then worked down from
        // the card's wholesale price.
        line.price = Money();
        tow__PzPrice(row, 2, wholesale);
    }
}
