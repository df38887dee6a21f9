#include "trade/AP_DOKUMENT.h"

#include "trade/T3_VAT.h"
#include "trade/opendok.h"
#include "trade/texts.h"

#include "data/BQ_FILE.h"
#include "data/CB_STATE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/dictionary.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"

#include <algorithm>

DokLineTable dokLines;
DokLineTable dokSrcLines;

namespace {

// TOW_DOK
constexpr int F_TD_IDLAN = 1;
constexpr int F_TD_POZ = 3;
constexpr int F_TD_IDT = 4;
constexpr int F_TD_VAT = 7;
constexpr int F_TD_ILOSC = 8;
constexpr int F_TD_CENA = 9;
constexpr int F_TD_EXVAL = 10;
constexpr int F_TD_EXSTR = 11;
constexpr int F_TD_FLAGS = 12;
constexpr int F_TD_PM = 14;
constexpr int F_TD_EXPOZ = 15;
constexpr int F_TD_KOR = 16;
// TOW_HURT
constexpr int F_TH_JEDNOSTKA = 5;
constexpr int F_TH_GRUPA = 6;
constexpr int F_TH_CENA = 9;
constexpr int F_TH_CENAB = 10;
constexpr int F_TH_CENADET = 11;
constexpr int F_TH_CENADETB = 12;
constexpr int F_TH_FLAGS = 18;
constexpr int F_TH_WAGA = 23;
// TOW_PZ
constexpr int F_PZ_ILE = 11;
constexpr int F_PZ_CDATAW = 15;
constexpr int F_PZ_CCENA2 = 16;

constexpr int kServiceGroups = 7;
const QString kNoExpiry = QStringLiteral("21731013"); // the date "99999" stands for

Money toMoney(double v) { return Money::fromDouble(v).value_or(Money()); }

DokLineTable& table(int which) { return which == 0 ? dokLines : dokSrcLines; }

void sizeTable(DokLineTable& t, std::int32_t lines)
{
    t.lines.assign(static_cast<std::size_t>(lines) + 1, DokLine{});
    t.count = 0;
}

QString pad(std::int32_t value, int width) { return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0')); }

QString lotKey(std::int32_t idf, std::int16_t poz, const QString& expoz)
{
    return fl4.branchId + pad(idf, 7) + pad(poz, 4) + expoz;
}

bool seekLot(std::int32_t idf, std::int16_t poz, const QString& expoz)
{
    return hTowPz != 0 && z4seek(hTowPz, QStringLiteral("TPzIDF"), lotKey(idf, poz, expoz)) == 0;
}

bool seekCard(std::int32_t goods)
{
    return hTowHurt != 0 && z4seek(hTowHurt, QStringLiteral("ThIDT"), dbf4keyThIDT(fl4.branchId, goods)) == 0;
}

// The card's sale price chosen by the document's price switches.
Money cardPrice(bool retail, bool gross)
{
    const int field = retail ? (gross ? F_TH_CENADETB : F_TH_CENADET) : (gross ? F_TH_CENAB : F_TH_CENA);
    return toMoney(z4readDouble(hTowHurt, field));
}

bool firstDigitBit(const QString& flags, int bit)
{
    const int digit = flags.isEmpty() ? 0 : flags.at(0).digitValue();
    return digit > 0 && (digit & bit) != 0;
}

} // namespace

void tow__InitArrays()
{
    sizeTable(dokLines, 0);
    sizeTable(dokSrcLines, 0);
}

void tow__Reset(std::int32_t count)
{
    sizeTable(dokLines, std::min(std::max<std::int32_t>(count, 100), towMaxLines));
    sizeTable(dokSrcLines, 1);
}

void tow__Clear()
{
    OpenDok.ILEPOZ = 0;
    tow__Reset(100);
}

void tow__Grow(int which)
{
    DokLineTable& t = table(which);
    const std::int32_t room = std::min(t.capacity() + towGrowStep, towMaxSlots);
    t.lines.resize(static_cast<std::size_t>(room) + 1);
}

std::int32_t tow__AllocRow(std::int32_t row, int which)
{
    DokLineTable& t = table(which == -1 ? -1 : 0);
    const int w = which == -1 ? -1 : 0;
    if (row <= 0) {
        if (t.count >= towMaxLines) return 0;
        row = t.count + 1;
    }
    if (row > towMaxLines) return 0;
    while (t.capacity() < row) tow__Grow(w);
    t.count = std::max(t.count, row);
    return row;
}

bool tow__ValidRow(std::int32_t row) { return row >= 1 && row <= dokLines.count; }
bool tow__ValidOrigRow(std::int32_t row) { return row >= 1 && row <= dokSrcLines.count; }

void tow__RemoveRow(std::int32_t row)
{
    if (!tow__ValidRow(row)) return;
    for (std::int32_t r = row; r < dokLines.count; ++r) dokLines[r] = dokLines[r + 1];
    dokLines[dokLines.count] = DokLine{};
    --dokLines.count;
}

bool tow__IsLive(const DokLine& line) { return line.IDT != 0 && line.deleted == 0; }

bool tow__IsServiceGroup(std::int32_t group)
{
    if (group <= 0) return false;
    const QString flag = slow4getText(fl4.branchId, kServiceGroups, group, 5).trimmed();
    return !flag.isEmpty() && !flag.startsWith(QLatin1Char('?'));
}

std::int16_t tow__ReadLine(dbHndl h, std::int32_t rec, std::int32_t row, int which)
{
    if (rec > 0) {
        const std::int16_t r = z4go(h, rec);
        if (r != 0) return r;
    }
    const int w = which == -1 ? -1 : 0;
    row = tow__AllocRow(row, w);
    if (row <= 0) return -1;
    DokLineTable& t = table(w);
    const bool source = w == -1;
    const OpenDokRecord& d = OpenDok;
    DokLine line;
    line.lineRec = z4recNo(h);
    line.IDT = z4readLong(h, F_TD_IDT);
    line.storedIDT = line.IDT;
    line.IDLAN = z4readChars(h, F_TD_IDLAN);
    if (d.connMode == 1 && d.prof.renumberConnLines != 0) {
        line.POZ = static_cast<std::int16_t>(row);
        ++OpenDok.prof.renumberConnLines;
    } else {
        line.POZ = static_cast<std::int16_t>(z4readLong(h, F_TD_POZ));
        line.storedPOZ = line.POZ;
        line.EXPOZ = z4readStr(h, F_TD_EXPOZ);
    }
    line.qty = toMoney(z4readDouble(h, F_TD_ILOSC));
    const QString& kind = d.RDOK;
    const auto takeLot = [&](bool withPrice) {
        if (!seekLot(d.IDF, static_cast<std::int16_t>(z4readLong(h, F_TD_POZ)), z4readStr(h, F_TD_EXPOZ))) return;
        const QString expiry = z4readDate(hTowPz, F_PZ_CDATAW);
        line.expiry = expiry == kNoExpiry ? QString() : expiry;
        if (withPrice) line.price2 = Money::fromUnits(ut7unpackNum(z4readChars(hTowPz, F_PZ_CCENA2)) * 100);
        line.lotRec = z4recNo(hTowPz);
    };
    if (kind == QLatin1String("P") || kind == QLatin1String("J") || kind == QLatin1String("N")) {
        takeLot(true);
    } else if (kind == QLatin1String("K")) {
        if (d.connState != QLatin1String("+")) {
            if (z4readStr(h, F_TD_PM) == QLatin1String("+H")) line.qty = line.qty.isNegative() ? line.qty : -line.qty;
        } else {
            takeLot(false);
        }
    } else if ((kind == QLatin1String("S") || kind == QLatin1String("F")) && source && d.IDF2 != 0) {
        if (seekLot(d.IDF2, line.POZ, line.EXPOZ)) {
            line.lotRec = z4recNo(hTowPz);
            const Money ile = toMoney(z4readDouble(hTowPz, F_PZ_ILE));
            line.qty = ile.isNegative() ? Money() : ile;
        }
    }
    if (seekCard(line.IDT)) {
        line.goodsRec = z4recNo(hTowHurt);
        line.GRUPA = z4readLong(hTowHurt, F_TH_GRUPA);
        line.JEDNOSTKA = z4readLong(hTowHurt, F_TH_JEDNOSTKA);
        line.WAGA = toMoney(z4readDouble(hTowHurt, F_TH_WAGA));
        if (tow__IsServiceGroup(line.GRUPA)) {
            if (d.prof.allowServices == 0) {
                if (row == t.count) {
                    t[row] = DokLine{};
                    --t.count;
                }
                return -1;
            }
            line.bits |= 1;
        }
        if (firstDigitBit(z4readStr(hTowHurt, F_TH_FLAGS), 2)) line.bits |= 4;
        if (line.price2.isZero()) line.price2 = cardPrice(true, d.netSalePrices == 0);
    }
    line.VAT = static_cast<std::int16_t>(z4readLong(h, F_TD_VAT));
    line.storedQty = line.qty;
    line.EXVAL = toMoney(z4readDouble(h, F_TD_EXVAL));
    line.KOR = z4readChars(h, F_TD_KOR);
    if (line.KOR.isEmpty()) line.KOR = QStringLiteral(" ");
    line.EXSTR = z4readStr(h, F_TD_EXSTR);
    line.storedEXSTR = line.EXSTR;
    if (!source && d.isReturn && !line.EXSTR.isEmpty()) {
        line.srcDok = static_cast<std::int32_t>(ut7unpackNum(line.EXSTR.left(4)));
        line.srcLine = static_cast<std::int16_t>(ut7unpackNum(line.EXSTR.mid(4)));
    }
    line.FLAGS = z4readChars(h, F_TD_FLAGS);
    line.price = toMoney(z4readDouble(h, F_TD_CENA));
    if (source && (kind == QLatin1String("Z") || kind == QLatin1String("9"))) {
        line.EXSTR = ut7packNum(d.IDF2, 4) + ut7packNum(line.POZ, 3) + line.EXPOZ;
        line.price = line.EXVAL;
        line.EXVAL = Money();
    } else if (d.vatFromGross != 0) {
        line.price = vat4Calc(4, line.VAT, line.price);
        // The stored net price's rounding, kept in the line's flags.
        if (firstDigitBit(line.FLAGS, 1)) line.price += Money::fromUnits(100);
        if (firstDigitBit(line.FLAGS, 2)) line.price -= Money::fromUnits(100);
    }
    t[row] = line;
    return 0;
}

std::int16_t tow__LoadLines(std::int32_t srcId, const QString& kind, const QString& korMark)
{
    Q_UNUSED(kind);
    const dbHndl h = hTowDok;
    if (srcId == 0 || h == 0) return -1;
    z4setFilterExpr(h, QString());
    QString tag = QStringLiteral("TDokIdf");
    const QString key = fl4.branchId + pad(srcId, 7);
    const QString letter = korMark.trimmed();
    std::int16_t r = z4setRange(h, RANGE_KEYS, tag, key, key);
    for (; r == 0; r = z4skip(h, 1)) {
        if (!z4readStr(h, F_TD_EXPOZ).isEmpty()) continue;
        if (!letter.isEmpty()) {
            const QString kor = z4readStr(h, F_TD_KOR);
            if (!kor.isEmpty() && kor != letter) continue;
        }
        tow__ReadLine(h, 0, 0, -1);
    }
    z4setRange(h, RANGE_NONE, tag, QString(), QString());
    if (OpenDok.prof.receiptMode != 0) {
        bool missing = false;
        for (std::int32_t row = 1; row <= dokSrcLines.count; ++row) {
            DokLine& line = dokSrcLines[row];
            if (seekLot(srcId, line.POZ, line.EXPOZ)) {
                line.qty = toMoney(z4readDouble(hTowPz, F_PZ_ILE));
                line.lotRec = z4recNo(hTowPz);
                line.storedQty = Money();
            } else {
                suiteBeep();
                missing = true;
            }
        }
        if (missing) ib7show(64, trtext::sourceLotsDamaged, trtext::sourceLotsDamagedDetail);
    }
    return dokSrcLines.count == 0 ? -1 : 0;
}

Money tow__DefaultPrice(std::int32_t goods)
{
    if (OpenDok.prof.costPrices != 0) {
        if (OpenDok.RDOK == QLatin1String("K") && OpenDok.connState == QLatin1String("-")) return Money::fromWhole(-1);
        // The price of the goods item's last delivery comes with the delivery lots.
        return Money();
    }
    if (!seekCard(goods)) return Money();
    return cardPrice(OpenDok.retailPrices != 0, OpenDok.vatFromGross != 0);
}

std::int32_t tow__KeepLines(int options)
{
    for (std::int32_t row = dokLines.count; row >= 1; --row) {
        const DokLine& line = dokLines[row];
        const bool service = (line.bits & 1) != 0;
        if (line.deleted != 0 || ((options & 8) != 0 && OpenDok.prof.renumberConnLines != 0 && service))
            tow__RemoveRow(row);
    }
    for (std::int32_t row = 1; row <= dokLines.count; ++row) {
        DokLine& line = dokLines[row];
        if ((options & 8) == 0) {
            line.lineRec = 0;
            line.storedIDT = 0;
            line.storedQty = Money();
            line.EXVAL = Money();
            line.KOR = QStringLiteral(" ");
        }
        if ((options & 4) == 0) line.price = tow__DefaultPrice(line.IDT);
        if ((options & 16) != 0 && seekCard(line.IDT))
            line.EXSTR = (cardPrice(false, OpenDok.netSalePrices == 0) * 100).toText();
    }
    return dokLines.count;
}

void tow__FindMagRec(std::int32_t warehouse, std::int32_t row)
{
    const auto find = [warehouse](DokLine& line) {
        line.stockRec = 0;
        if (hTowMag == 0 || line.IDT == 0) return;
        const QString branch = line.IDLAN.isEmpty() ? fl4.branchId : line.IDLAN;
        if (z4seek(hTowMag, QStringLiteral("TmIDT"), dbf4keyTmIDT(branch, line.IDT, warehouse)) == 0)
            line.stockRec = z4recNo(hTowMag);
    };
    if (tow__ValidRow(row)) {
        find(dokLines[row]);
        return;
    }
    for (std::int32_t r = 1; r <= dokLines.count; ++r)
        if (dokLines[r].IDT != 0) find(dokLines[r]);
}
