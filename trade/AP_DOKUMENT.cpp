/*
 * Keeps the open document's lines in memory in two tables, dokLines for the document and
 * dokSrcLines for the document it is based on. Lines come from database records, from goods cards,
 * from remembered goods or as copies of source lines; edits then change the row, and renumbering
 * sets the positions and OpenDok.ILEPOZ. Each line carries the stored goods and quantity beside
 * the current ones, and their difference is what the stock checks work on. The database handles
 * are shared and keep a current record, so many helpers depend on the seek made just before them.
 */
#include "trade/AP_DOKUMENT.h"

#include "trade/AP_DOKCHK.h"
#include "trade/AP_PZCENA.h"
#include "trade/AP_UTILS.h"
#include "trade/T3_ROZL.h"
#include "trade/T3_TM.h"
#include "trade/T3_VAT.h"
#include "trade/dokkinds.h"
#include "trade/opendok.h"
#include "trade/texts.h"
#include "trade/warehouse_services.h"

#include "data/BQ_FMT.h"
#include "data/BQ_FILE.h"
#include "data/CB_STATE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/T3_DBUTL.h"
#include "data/T_PROJ.h"
#include "data/dictionary.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"
#include "views/g4editor.h"

#include <algorithm>

// Rows run from 1 to count and slot 0 is a spare. A row with IDT 0 is blank, and a row with
// deleted set stays in the table until it is removed.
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
constexpr int F_TH_IDT = 2;
constexpr int F_TH_NRT = 3;
constexpr int F_TH_NAZWA = 4;
constexpr int F_TH_JEDNOSTKA = 5;
constexpr int F_TH_GRUPA = 6;
constexpr int F_TH_CENA = 9;
constexpr int F_TH_CENAB = 10;
constexpr int F_TH_CENADET = 11;
constexpr int F_TH_CENADETB = 12;
constexpr int F_TH_VAT = 7;
constexpr int F_TH_FLAGS = 18;
constexpr int F_TH_KODPAS = 21;
constexpr int F_TH_WAGA = 23;
// THTMP
constexpr int F_TT_IDLAN = 1;
constexpr int F_TT_IDT = 2;
constexpr int F_TT_THREC = 3;
constexpr int F_TT_NAZWA = 4;
constexpr int F_TT_ILOSC = 6;
constexpr int F_TT_CENA = 7;
// TOW_PZ
constexpr int F_PZ_ILE = 11;
constexpr int F_PZ_ILEROZ = 12;
constexpr int F_PZ_ILESPRZ = 14;
constexpr int F_PZ_CDATAW = 15;
constexpr int F_PZ_CCENA2 = 16;

constexpr int kServiceGroups = 7;
constexpr int kUnitGroup = 3;
constexpr int kUnitDecimals = 7; // the unit entry's field with its number of decimals
const QString kNoExpiry = QStringLiteral("21731013"); // the date "99999" stands for

// A value that Money cannot take becomes zero without any notice.
Money toMoney(double v) { return Money::fromDouble(v).value_or(Money()); }

DokLineHooks g_hooks;

// An unset hook is skipped, so the line operations also work with no grid attached.
template <class F, class... A> void call(const F& f, A&&... a)
{
    if (f) f(std::forward<A>(a)...);
}

// The length test keeps an empty or longer kind from matching by its first letter.
bool kindIn(const QString& kind, const char* letters)
{
    return kind.size() == 1 && QString::fromLatin1(letters).contains(kind.at(0));
}

bool repricing() { return gp__Switch(-5) == -1; }

// Anything but 0 selects the source table here, while tow__AllocRow sends anything but -1 to
// dokLines; callers therefore settle on 0 or -1 first.
DokLineTable& table(int which) { return which == 0 ? dokLines : dokSrcLines; }

// The extra slot makes row numbers usable as indexes. Old lines are dropped, and count stays 0
// until rows are allocated.
void sizeTable(DokLineTable& t, std::int32_t lines)
{
    t.lines.assign(static_cast<std::size_t>(lines) + 1, DokLine{});
    t.count = 0;
}

QString pad(std::int32_t value, int width) { return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0')); }

// The fixed widths keep the parts of the key in place: document 123, position 5 gives the branch,
// "0000123", "0005" and then expoz.
QString lotKey(std::int32_t idf, std::int16_t poz, const QString& expoz)
{
    return fl4.branchId + pad(idf, 7) + pad(poz, 4) + expoz;
}

// On success hTowPz stands on the lot, which is what tow__LotLeft and the field reads after it
// need.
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
    // Reads the card hTowHurt stands on, so the caller must have found it first.
    const int field = retail ? (gross ? F_TH_CENADETB : F_TH_CENADET) : (gross ? F_TH_CENAB : F_TH_CENA);
    return toMoney(z4readDouble(hTowHurt, field));
}

// Only the first character counts, as a set of bits: "3" holds bits 1 and 2, "2" only bit 2. Empty
// or non-digit flags hold none.
bool firstDigitBit(const QString& flags, int bit)
{
    const int digit = flags.isEmpty() ? 0 : flags.at(0).digitValue();
    return digit > 0 && (digit & bit) != 0;
}

bool onCard(std::int32_t rec) { return hTowHurt != 0 && rec > 0 && z4go(hTowHurt, rec) == 0; }

// The line's goods card current: by its cached record, else by its id (the record cached).
bool lineCard(DokLine& line)
{
    if (line.goodsRec > 0 && onCard(line.goodsRec) && z4readLong(hTowHurt, F_TH_IDT) == line.IDT) return true;
    if (!seekCard(line.IDT)) return false;
    line.goodsRec = z4recNo(hTowHurt);
    return true;
}

// The card's unit, weight and group into the line.
void cardToLine(DokLine& line)
{
    line.GRUPA = z4readLong(hTowHurt, F_TH_GRUPA);
    line.JEDNOSTKA = z4readLong(hTowHurt, F_TH_JEDNOSTKA);
    line.WAGA = toMoney(z4readDouble(hTowHurt, F_TH_WAGA));
}

// A packed number whose characters are all base-100 digits.
bool packedDigits(const QString& text)
{
    if (text.isEmpty()) return false;
    for (const QChar c : text)
        if (c.unicode() < 48 || c.unicode() > 48 + 99) return false;
    return true;
}

// The keep object guards hDokument's state, since the check may run while that handle is in use
// for the open document.
bool documentExists(std::int32_t idf)
{
    if (hDokument == 0 || idf <= 0) return false;
    db4KeepState keep(hDokument);
    const QString key = pad(idf, 7) + fl4.branchId;
    return z4seek(hDokument, QStringLiteral("DokIDF"), key) == 0 && z4keyValue(hDokument).startsWith(key);
}

// The product is taken in 64 bits so that large counts cannot overflow; an empty total shows as
// 100 percent.
void showProgress(const QString& title, std::int32_t done, std::int32_t total)
{
    ib7progress(112, title, QString(), total > 0 ? static_cast<int>(done * 100LL / total) : 100);
}

} // namespace

void tow__setHooks(DokLineHooks hooks) { g_hooks = std::move(hooks); }

// After a 0 the callers read the price or quantity of the delivery from hTowDok, so code that
// needs its own place there must keep it.
std::int16_t tow__LastDelivery(int flags, std::int32_t goods) { return roz4LastTow(flags, QString(), goods); }

void tow__InitArrays()
{
    sizeTable(dokLines, 0);
    sizeTable(dokSrcLines, 0);
}

// The document gets room for at least 100 lines, limited by towMaxLines; the source table shrinks
// to one free slot. Both end up with no rows.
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

// Existing lines are kept, but the vector may move: a DokLine reference taken before a call that
// can grow the table must not be used after it.
void tow__Grow(int which)
{
    DokLineTable& t = table(which);
    const std::int32_t room = std::min(t.capacity() + towGrowStep, towMaxSlots);
    t.lines.resize(static_cast<std::size_t>(room) + 1);
}

// A row of 0 or less asks for the next free one, and 0 comes back when the limit is reached. A row
// beyond the end also counts the blank rows before it, and a row already in use keeps its old
// content until the caller overwrites it.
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

// The rows behind move up by one, so a loop that removes rows has to run from the last to the
// first. Positions are left alone until tow__Renumber.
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

// With rec of 0 or less the record h already stands on is read. The line is built apart and stored
// in the table only at the end; the result is 0, the error of z4go, or -1 when there is no room or
// a service is not allowed.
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
    // The lines of a joined document take their row as position and leave EXPOZ and storedPOZ
    // unset. The setting itself is counted up with each such line.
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
    // Lines of hTowDok find their lot through kw4FindTowRec; for another handle the key is built
    // from the open document's IDF and the record's position.
    const auto takeLot = [&](bool withPrice) {
        const bool found = h == hTowDok
            ? kw4FindTowRec(0, false, false, 0, QString()) == 0
            : seekLot(d.IDF, static_cast<std::int16_t>(z4readLong(h, F_TD_POZ)), z4readStr(h, F_TD_EXPOZ));
        if (!found) return;
        const QString expiry = z4readDate(hTowPz, F_PZ_CDATAW);
        line.expiry = expiry == kNoExpiry ? QString() : expiry;
        if (withPrice) line.price2 = Money::fromUnits(ut7unpackNum(z4readChars(hTowPz, F_PZ_CCENA2)) * 100);
        line.lotRec = z4recNo(hTowPz);
    };
    if (kind == QLatin1String("P") || kind == QLatin1String("J") || kind == QLatin1String("N")) {
        takeLot(true);
    } else if (kind == QLatin1String("K")) {
        if (d.connState != QLatin1String("+")) {
            // The quantity ends up negative whatever sign was stored: 5 and -5 both give -5.
            if (z4readStr(h, F_TD_PM) == QLatin1String("+H")) line.qty = line.qty.isNegative() ? line.qty : -line.qty;
        } else {
            takeLot(false);
        }
    } else if ((kind == QLatin1String("S") || kind == QLatin1String("F")) && source && d.IDF2 != 0) {
        // A return to a supplier can give back only what the lot still has, so the source quantity
        // is replaced by that.
        if (seekLot(d.IDF2, line.POZ, line.EXPOZ)) {
            line.lotRec = z4recNo(hTowPz);
            line.qty = tow__LotLeft();
        }
    }
    if (seekCard(line.IDT)) {
        line.goodsRec = z4recNo(hTowHurt);
        line.GRUPA = z4readLong(hTowHurt, F_TH_GRUPA);
        line.JEDNOSTKA = z4readLong(hTowHurt, F_TH_JEDNOSTKA);
        line.WAGA = toMoney(z4readDouble(hTowHurt, F_TH_WAGA));
        if (tow__IsServiceGroup(line.GRUPA)) {
            if (d.prof.allowServices == 0) {
                // The row was allocated before the service was recognised, so a last row is taken
                // back; otherwise a blank row would stay counted.
                if (row == t.count) {
                    t[row] = DokLine{};
                    --t.count;
                }
                return -1;
            }
            line.bits |= 1;
        }
        if (firstDigitBit(z4readStr(hTowHurt, F_TH_FLAGS), 2)) line.bits |= 4;
        // The card's retail price steps in only when the lot gave none, so this has to follow the
        // lot reading.
        if (line.price2.isZero()) line.price2 = cardPrice(true, d.netSalePrices == 0);
    }
    line.VAT = static_cast<std::int16_t>(z4readLong(h, F_TD_VAT));
    // Taken after the sign and lot adjustments, so an unedited line shows no change in
    // tow__QtyChange.
    line.storedQty = line.qty;
    line.EXVAL = toMoney(z4readDouble(h, F_TD_EXVAL));
    line.KOR = z4readChars(h, F_TD_KOR);
    if (line.KOR.isEmpty()) line.KOR = QStringLiteral(" ");
    line.EXSTR = z4readStr(h, F_TD_EXSTR);
    line.storedEXSTR = line.EXSTR;
    if (!source && d.isReturn && !line.EXSTR.isEmpty()) {
        // A damaged reference is told and the line taken as one without a source.
        if (tow__ValidReference(line.EXSTR)) {
            // The first four characters hold the source document and the rest the row in it, in
            // the order tow__TakeOriginal packs them.
            line.srcDok = static_cast<std::int32_t>(ut7unpackNum(line.EXSTR.left(4)));
            line.srcLine = static_cast<std::int16_t>(ut7unpackNum(line.EXSTR.mid(4)));
        } else {
            suiteBeep();
            ib7msg(trtext::badSourceReference.arg(line.POZ).arg(line.EXSTR), 48);
        }
    }
    line.FLAGS = z4readChars(h, F_TD_FLAGS);
    line.price = toMoney(z4readDouble(h, F_TD_CENA));
    if (source && (kind == QLatin1String("Z") || kind == QLatin1String("9"))) {
        // For these source kinds the reference to IDF2 and the position is rebuilt, and EXVAL
        // becomes the price. EXVAL is cleared only after it has been moved.
        line.EXSTR = ut7packNum(d.IDF2, 4) + ut7packNum(line.POZ, 3) + line.EXPOZ;
        line.price = line.EXVAL;
        line.EXVAL = Money();
    } else if (d.vatFromGross != 0) {
        // The price has to be converted before the rounding is put back, because the flags correct
        // the converted amount.
        line.price = vat4Calc(4, line.VAT, line.price);
        // The stored net price's rounding, kept in the line's flags.
        if (firstDigitBit(line.FLAGS, 1)) line.price += Money::fromUnits(100);
        if (firstDigitBit(line.FLAGS, 2)) line.price -= Money::fromUnits(100);
    }
    t[row] = line;
    return 0;
}

// Appends to dokSrcLines without emptying it, so the caller resets the tables first if the rows
// are to be only this document's. The answer is -1 when the table ends up empty.
std::int16_t tow__LoadLines(std::int32_t srcId, const QString& kind, const QString& korMark)
{
    Q_UNUSED(kind);
    const dbHndl h = hTowDok;
    if (srcId == 0 || h == 0) return -1;
    // A filter left on the shared handle would hide lines of the source document.
    z4setFilterExpr(h, QString());
    QString tag = QStringLiteral("TDokIdf");
    const QString key = fl4.branchId + pad(srcId, 7);
    const QString letter = korMark.trimmed();
    std::int16_t r = z4setRange(h, RANGE_KEYS, tag, key, key);
    for (; r == 0; r = z4skip(h, 1)) {
        if (!z4readStr(h, F_TD_EXPOZ).isEmpty()) continue;
        if (!letter.isEmpty()) {
            const QString kor = z4readStr(h, F_TD_KOR);
            // An unmarked line passes for every letter: with "A" asked for, lines with no mark and
            // with "A" are taken and one with "B" is left out.
            if (!kor.isEmpty() && kor != letter) continue;
        }
        // The result is not looked at, so a line that cannot be taken, such as a service the
        // profile refuses, is simply missing from the source rows.
        tow__ReadLine(h, 0, 0, -1);
    }
    // The range is lifted again, or later users of hTowDok would see only this document's lines.
    z4setRange(h, RANGE_NONE, tag, QString(), QString());
    if (OpenDok.prof.receiptMode != 0) {
        bool missing = false;
        for (std::int32_t row = 1; row <= dokSrcLines.count; ++row) {
            DokLine& line = dokSrcLines[row];
            if (seekLot(srcId, line.POZ, line.EXPOZ)) {
                // In receipt mode the lot's quantity replaces the line's, and a stored quantity of
                // zero makes all of it count as a change. A line without a lot keeps its own
                // quantity; the loss is told once, after the loop.
                line.qty = toMoney(z4readDouble(hTowPz, F_PZ_ILE));
                line.lotRec = z4recNo(hTowPz);
                line.storedQty = Money();
            } else {
                suiteBeep();
                missing = true;
            }
        }
        if (missing) {
            ib7show(64, trtext::sourceLotsDamaged, trtext::sourceLotsDamagedDetail);
            g4holdEditor();
        }
    }
    return dokSrcLines.count == 0 ? -1 : 0;
}

// Works on the lot hTowPz stands on. The larger of the two used amounts counts, not their sum:
// with ILE 10, ILESPRZ 4 and ILEROZ 6 there are 4 left. The result never falls below zero.
Money tow__LotLeft()
{
    const Money used
        = std::max(toMoney(z4readDouble(hTowPz, F_PZ_ILESPRZ)), toMoney(z4readDouble(hTowPz, F_PZ_ILEROZ)));
    const Money left = toMoney(z4readDouble(hTowPz, F_PZ_ILE)) - used;
    return left.isNegative() ? Money() : left;
}

// At cost prices the last delivery decides, provided the setting's bit 4 is on; otherwise the
// price is zero. A kind "K" document with the state "-" gets -1 in place of a price. Sale prices
// come from the card, or are zero without one.
Money tow__DefaultPrice(std::int32_t goods)
{
    if (OpenDok.prof.costPrices != 0) {
        if (OpenDok.RDOK == QLatin1String("K") && OpenDok.connState == QLatin1String("-")) return Money::fromWhole(-1);
        if ((dokSettings.paramRobocze & 4) == 0) return Money();
        db4KeepState keep(hTowDok);
        return tow__LastDelivery(1, goods) == 0 ? toMoney(z4readDouble(hTowDok, F_TD_CENA)) : Money();
    }
    if (!seekCard(goods)) return Money();
    return cardPrice(OpenDok.retailPrices != 0, OpenDok.vatFromGross != 0);
}

// The option bits combine: 8 keeps the link to the stored records and may drop services, 4 keeps
// the prices, 16 takes sale prices from the card. Deleted lines go in any case. It returns the
// number of rows left.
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
            // Without the stored goods and quantity the line counts as new, so tow__QtyChange
            // takes its full quantity as the change.
            line.lineRec = 0;
            line.storedIDT = 0;
            line.storedQty = Money();
            line.EXVAL = Money();
            line.KOR = QStringLiteral(" ");
        }
        if ((options & 4) == 0) line.price = tow__DefaultPrice(line.IDT);
        if ((options & 16) != 0 && seekCard(line.IDT)) {
            line.EXSTR = (cardPrice(false, OpenDok.netSalePrices == 0) * 100).toText();
            // A receipt's line carries the retail price its approval gives the card: the
            // card's own until the user prices it (a purchase document's line has none).
            if (OpenDok.prof.receiptMode != 0) line.price2 = cardPrice(true, OpenDok.netSalePrices == 0);
        }
    }
    // The kept lines' stock records are those of the new document's warehouse.
    tow__FindMagRec(OpenDok.IDM, 0);
    return dokLines.count;
}

// A row outside the table, 0 included, means all rows.
void tow__FindMagRec(std::int32_t warehouse, std::int32_t row)
{
    const auto find = [warehouse](DokLine& line) {
        // Cleared before the search, so that a record of the former warehouse cannot stay on the
        // line when the new one has none.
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

// The letter's distance from "@" is a set of bits. "A" is 1 and blocks the kinds J, P, D and T;
// "C" is 3 and blocks those and the second list, but not O; "G" is 7 and blocks every kind, even
// an empty one.
bool tow__IsBlocked(const QString& kind, const QString& letterIn)
{
    const QString letter = letterIn.trimmed();
    // The underscore has to be caught first: its code 95 gives 31, whose low three bits are all
    // set, and it would block everything.
    if (letter.isEmpty() || letter.at(0) == QLatin1Char('_')) return false;
    const int bits = letter.at(0).unicode() - 64;
    if (bits <= 0) return false;
    if ((bits & 7) == 7) return true;
    if (kind.isEmpty()) return false;
    const QChar k = kind.at(0);
    const auto in = [k](const char* kinds) { return QString::fromLatin1(kinds).contains(k); };
    return ((bits & 1) && in("JPDT")) || ((bits & 2) && in("VRGWCABH")) || ((bits & 4) && k == QLatin1Char('O'))
        || ((bits & 8) && k == QLatin1Char('Y'));
}

// The digits are tested before unpacking, and the document must exist. The line number is checked
// only for its form, not against the source document's rows.
bool tow__ValidReference(const QString& packed)
{
    if (packed.size() < 5 || !packedDigits(packed.left(4)) || !packedDigits(packed.mid(4, 3))) return false;
    return documentExists(static_cast<std::int32_t>(ut7unpackNum(packed.left(4))));
}

// Mode 0 copies the rows out with slot 0 in front; mode 2 replaces the source table and any other
// mode the document's. A vector of 6 slots therefore comes in as 5 rows, and an empty one is given
// a slot 0.
void tow__ExchangeLines(int mode, std::vector<DokLine>& lines)
{
    if (mode == 0) {
        lines.assign(dokLines.lines.begin(), dokLines.lines.begin() + dokLines.count + 1);
        return;
    }
    DokLineTable& t = mode == 2 ? dokSrcLines : dokLines;
    t.lines = lines;
    if (t.lines.empty()) t.lines.resize(1);
    t.count = std::min<std::int32_t>(t.capacity(), towMaxLines);
}

// --- The rows of the lines grid ---------------------------------------------------------------
std::int16_t tow__RowCount(bool source)
{
    evntI[1] = static_cast<int16>(source ? dokSrcLines.count : dokLines.count);
    return 2;
}

std::int16_t tow__RowRecNo()
{
    const std::int32_t row = evntI[1];
    // For a blank or invalid row evntL[0] is left as it was. A deleted line answers -1 even if it
    // has a stored record, and a line never stored answers 0.
    if (tow__ValidRow(row) && dokLines[row].IDT != 0)
        evntL[0] = dokLines[row].deleted != 0 ? -1 : dokLines[row].lineRec;
    return 2;
}

std::int32_t tow__RowData(std::int32_t row, std::int32_t& lineRec, QString& expoz)
{
    lineRec = 0;
    expoz.clear();
    if (!tow__ValidRow(row)) return 0;
    const DokLine& line = dokLines[row];
    lineRec = line.lineRec;
    expoz = line.EXPOZ;
    return line.IDT;
}

namespace {
// Uses the cached record only, without a search, and leaves hTowHurt on that card.
QString rowCardField(std::int32_t row, bool source, int field)
{
    if (source ? !tow__ValidOrigRow(row) : !tow__ValidRow(row)) return QString();
    DokLine& line = source ? dokSrcLines[row] : dokLines[row];
    if (line.IDT == 0 || line.goodsRec <= 0 || !onCard(line.goodsRec)) return QString();
    return z4readStr(hTowHurt, field);
}
} // namespace

QString tow__RowName(std::int32_t row, bool source) { return rowCardField(row, source, F_TH_NAZWA); }
QString tow__RowNumber(std::int32_t row, bool source) { return rowCardField(row, source, F_TH_NRT); }

void tow__PaintRow(std::int32_t row)
{
    if (!g_hooks.paintRow) return;
    // The state returned by the first call is passed back, so a freeze set by a caller is not
    // lifted here.
    const bool frozen = slow4freeze(true);
    g_hooks.paintRow(row);
    slow4freeze(frozen);
}

// --- Line operations -------------------------------------------------------------------------
std::int32_t tow__NewLine(std::int32_t goodsRec, std::int32_t row, Money price)
{
    // A goodsRec of 0 or less takes the card hTowHurt already stands on. The row is overwritten
    // completely, with no quantity and no stored goods, so it counts as new; tow__SetQty gives it
    // a quantity. The answer is the row, or -1 if there is no card or no room.
    if (hTowHurt == 0) return -1;
    if (goodsRec > 0 && !onCard(goodsRec)) return -1;
    row = tow__AllocRow(row, 0);
    if (row <= 0) return -1;
    DokLine line;
    line.IDT = z4readLong(hTowHurt, F_TH_IDT);
    line.IDLAN = OpenDok.IDLAN.isEmpty() ? fl4.branchId : OpenDok.IDLAN;
    line.POZ = static_cast<std::int16_t>(row);
    line.goodsRec = z4recNo(hTowHurt);
    cardToLine(line);
    if (tow__IsServiceGroup(line.GRUPA)) line.bits |= 1;
    if (firstDigitBit(z4readStr(hTowHurt, F_TH_FLAGS), 2)) line.bits |= 4;
    line.VAT = static_cast<std::int16_t>(z4readLong(hTowHurt, F_TH_VAT));
    line.price = price;
    dokLines[row] = line;
    return row;
}

// A srcDok of 0 accepts lines of any source, and skipRow leaves out the row that is being edited.
std::int32_t tow__LineOfGoods(std::int32_t goods, std::int32_t srcDok, std::int32_t skipRow)
{
    for (std::int32_t row = 1; row <= dokLines.count; ++row) {
        const DokLine& line = dokLines[row];
        // A deleted line holds its goods no more.
        if (row == skipRow || line.IDT != goods || line.deleted != 0) continue;
        if (srcDok != 0 && line.srcDok != srcDok) continue;
        return row;
    }
    return 0;
}

// Searches by position when srcPos is given, otherwise by the first row with the goods. It returns
// the row filled, 0 when nothing was found or there is no room, or minus the row that already
// holds the goods: -4 means row 4.
std::int32_t tow__TakeOriginal(std::int32_t row, std::int32_t srcPos, std::int32_t goods)
{
    std::int32_t src = 0;
    for (std::int32_t r = 1; r <= dokSrcLines.count && src == 0; ++r) {
        const DokLine& s = dokSrcLines[r];
        if (srcPos > 0 ? s.POZ == srcPos : (s.IDT == goods && goods != 0)) src = r;
    }
    if (!tow__ValidOrigRow(src)) return 0;
    const OpenDokRecord& d = OpenDok;
    const bool supplierReturn = kindIn(d.RDOK, "SF");
    if (d.prof.allowRepeat == 0) {
        const std::int32_t held = tow__LineOfGoods(dokSrcLines[src].IDT, supplierReturn ? d.IDF2 : 0, row);
        if (held > 0 && dokLines[held].deleted == 0) return -held;
    }
    row = tow__AllocRow(row, 0);
    if (row <= 0) return 0;
    DokLine line = dokSrcLines[src];
    line.srcLine = static_cast<std::int16_t>(src);
    // The copy must not keep the source's record numbers, or it would pass for a line already
    // stored.
    line.lineRec = 0;
    line.lotRec = 0;
    line.srcDok = 0;
    if (supplierReturn) {
        line.srcDok = d.IDF2;
        line.EXSTR = ut7packNum(d.IDF2, 4) + ut7packNum(src, 3);
    } else if (d.isCorrection) {
        line.EXSTR = QStringLiteral("0");
    }
    // In a return the full quantity counts as the change. A correction keeps the source's stored
    // quantity, so 10 corrected to 8 counts as -2.
    if (d.isReturn) line.storedQty = Money();
    dokLines[row] = line;
    return row;
}

// Caps the quantity at 999999 and brings it to the unit's number of decimals by way of text, with
// none if the unit tells no number. The value returned is read from the row again, since the stock
// check may have lowered it.
Money tow__SetQty(std::int32_t row, Money qty, bool check)
{
    if (!tow__ValidRow(row)) return qty;
    DokLine& line = dokLines[row];
    const Money top = Money::fromWhole(999999);
    if (qty > top) qty = top;
    bool ok = false;
    const int decimals = slow4getText(fl4.branchId, kUnitGroup, line.JEDNOSTKA, kUnitDecimals).trimmed().toInt(&ok);
    qty = fm4typedNumber(pj4moneyText(qty, ok ? std::clamp(decimals, 0, 4) : 0)).value_or(qty);
    line.qty = qty;
    if (check && line.deleted == 0) tow__CheckStan(row, true, true);
    return dokLines[row].qty;
}

// Switches the mark, so a second call brings the line back. Its quantity is not restored, however:
// it stays at zero, or at the source's quantity in a correction, until it is entered again.
void tow__DelLine(std::int32_t row)
{
    if (!tow__ValidRow(row)) return;
    OpenDokRecord& d = OpenDok;
    if (d.prof.editLines == 0 || (dok__LockCheck(0) & 2) == 0) return;
    DokLine& line = dokLines[row];
    if (line.goodsRec <= 0) return;
    if (repricing() && !d.returnMode) return;
    // Blocking matters for a stored document and whenever a deleted line is brought back; deleting
    // a line from a new document needs no such test.
    if (d.recNo > 0 || line.deleted != 0) {
        const QString branch = line.IDLAN.isEmpty() ? fl4.branchId : line.IDLAN;
        if (tow__IsBlocked(d.RDOK, tm4Blok(branch, d.IDM, line.IDT))) {
            suiteBeep();
            g4holdEditor();
            const QString name = onCard(line.goodsRec) ? z4readStr(hTowHurt, F_TH_NAZWA) : QString();
            ib7msg(trtext::lineBlocked.arg(name), 16);
            return;
        }
    }
    line.deleted = line.deleted != 0 ? 0 : 1;
    if (line.deleted != 0) {
        line.qty = Money();
        // In a correction the source's quantity means no change, while zero would mean taking the
        // whole line back.
        if (d.isCorrection && tow__ValidOrigRow(line.srcLine)) line.qty = dokSrcLines[line.srcLine].qty;
    }
    tow__Renumber(true);
    tow__PaintRow(row);
    call(dok__hooks().totals);
}

// Live lines are counted from 1 and others get 0: live, deleted, live gives 1, 0, 2 and an ILEPOZ
// of 2. Correction lines keep their source's position instead, though ILEPOZ still counts them.
// The result is the number of positions changed.
std::int32_t tow__Renumber(bool refresh)
{
    const OpenDokRecord& d = OpenDok;
    std::int32_t changed = 0;
    std::int16_t n = 0;
    for (std::int32_t row = 1; row <= dokLines.count; ++row) {
        DokLine& line = dokLines[row];
        std::int16_t poz = 0;
        if (tow__IsLive(line)) {
            ++n;
            poz = d.isCorrection && tow__ValidOrigRow(line.srcLine) ? dokSrcLines[line.srcLine].POZ : n;
        }
        if (line.POZ != poz) {
            line.POZ = poz;
            ++changed;
        }
    }
    OpenDok.ILEPOZ = n;
    if (changed > 0 && refresh) call(g_hooks.paintPositions);
    return changed;
}

// Replaces the document's rows with the source's, row for row, so srcLine equals the row.
void tow__CopyLines(int options)
{
    OpenDokRecord& d = OpenDok;
    dokLines.lines.assign(static_cast<std::size_t>(std::max<std::int32_t>(dokSrcLines.count, 100)) + 1, DokLine{});
    dokLines.count = dokSrcLines.count;
    for (std::int32_t row = 1; row <= dokSrcLines.count; ++row) {
        DokLine line = dokSrcLines[row];
        line.srcLine = static_cast<std::int16_t>(row);
        line.lineRec = 0;
        line.lotRec = 0;
        line.srcDok = 0;
        dokLines[row] = line;
    }
    // A second pass, because tow__CheckStan adds up the whole table and needs every row in place.
    for (std::int32_t row = 1; row <= dokLines.count; ++row) {
        DokLine& line = dokLines[row];
        if ((options & 1) != 0) {
            line.price = pj4discount2(d.RABAT, Money(), line.price);
            line.EXSTR = d.RABAT.toText();
        } else if ((options & 2) != 0 && d.isCorrection) {
            if ((line.bits & 1) != 0 || d.sourceWzRecNo != 0) line.qty = Money();
            line.EXSTR = QStringLiteral("0");
        } else if ((options & 2) != 0 && d.isReturn) {
            line.storedQty = Money();
            tow__CheckStan(row, false, true);
        }
        // Comes last on purpose: for these kinds the source reference has to replace whatever the
        // options wrote to EXSTR.
        if (kindIn(d.RDOK, "SF")) {
            line.srcDok = d.IDF2;
            line.EXSTR = ut7packNum(d.IDF2, 4) + ut7packNum(row, 3);
        }
    }
    d.ILEPOZ = static_cast<std::int16_t>(dokSrcLines.count);
}

// Appends the live lines to the file behind hThTmp under a lock. A failure ends the loop and gives
// -1, but records already added stay; the unlocking and closing at the end run in either case.
std::int16_t tow__Remember()
{
    const dbHndl h = hThTmp;
    if (h == 0) return -1;
    if (z4lockFile(h) != 0) return -1;
    const std::int32_t total = dokLines.count;
    // At least 5, so the remainder below never divides by zero; 1000 rows give a step of 20.
    const std::int32_t step = std::max<std::int32_t>(5, total / 50);
    std::int16_t result = 0;
    for (std::int32_t row = 1; row <= total; ++row) {
        const DokLine& line = dokLines[row];
        if (tow__IsLive(line)) {
            if (z4appendStart(h, 0) != 0) {
                result = -1;
                break;
            }
            z4blank(h);
            z4writeStr(line.IDLAN.isEmpty() ? fl4.branchId : line.IDLAN, h, F_TT_IDLAN);
            z4writeLong(line.IDT, h, F_TT_IDT);
            z4writeLong(line.goodsRec, h, F_TT_THREC);
            // The row number is padded so that text order equals document order: "0002" sorts
            // before "0010", which tow__LoadRemembered relies on.
            z4writeStr(pad(row, 4), h, F_TT_NAZWA);
            z4writeDouble(line.qty.toDouble(), h, F_TT_ILOSC);
            z4writeDouble(line.price.toDouble(), h, F_TT_CENA);
            if (z4append(h) <= 0) {
                result = -1;
                break;
            }
        }
        if (row % step == 0) showProgress(trtext::rememberingGoods, row, total);
    }
    if (result == 0) showProgress(trtext::rememberingGoods, total, total);
    z4flush(h);
    z4unlock(h);
    ib7close();
    return result;
}

// A negative qty is a mode: -2 takes the last delivered quantity, any other negative value the
// remembered one. Price mode 0 takes the remembered price, 2 that of the last delivery, others the
// card's. A locked document gives 0 with nothing loaded.
std::int16_t tow__LoadRemembered(int options, int priceMode, Money qty, std::int32_t from, std::int32_t to)
{
    const dbHndl h = hThTmp;
    if (h == 0) return -1;
    if ((dok__LockCheck(0) & (2 | 8)) == 0) return 0;
    // Emptied only after the lock test, so a document that may not be changed keeps its lines.
    if ((options & 1) != 0) tow__Clear();
    const OpenDokRecord& d = OpenDok;
    const std::int32_t records = z4recCount(h);
    const bool progress = records > 50;
    const std::int32_t step = std::max<std::int32_t>(5, records / 25);
    std::int32_t i = 0;
    db4KeepState keep(h);
    db4KeepState keepLines(hTowDok); // the last deliveries are read on it
    QString tag = QStringLiteral("TTNAZ"); // the document order of the remembered lines
    z4setRange(h, RANGE_NONE, tag, QString(), QString());
    for (std::int16_t r = z4top(h); r == 0; r = z4skip(h, 1)) {
        // Counted before the tests below, so from and to number the records in file order, with
        // the skipped ones included.
        ++i;
        if (i > to) break;
        if (progress && i % step == 0) showProgress(trtext::loadingRemembered, i, records);
        const std::int32_t goodsRec = z4readLong(h, F_TT_THREC);
        if (i < from || z4deleted(h) != 0 || goodsRec <= 0) continue;
        const std::int32_t goods = z4readLong(h, F_TT_IDT);
        const Money rememberedQty = toMoney(z4readDouble(h, F_TT_ILOSC));
        Money price;
        if (priceMode == 0) {
            price = toMoney(z4readDouble(h, F_TT_CENA));
        } else if (priceMode == 2) {
            if (tow__LastDelivery(1, goods) == 0) price = toMoney(z4readDouble(hTowDok, F_TD_CENA));
        } else if (onCard(goodsRec)) {
            price = toMoney(ut4TowCena(d.retailPrices != 0, d.vatFromGross != 0));
        }
        const std::int32_t row = tow__NewLine(goodsRec, 0, price);
        if (row <= 0) {
            suiteBeep();
            break;
        }
        Money q = qty;
        if (qty.isNegative()) {
            if (qty == Money::fromWhole(-2))
                q = tow__LastDelivery(1, goods) == 0 ? toMoney(z4readDouble(hTowDok, F_TD_ILOSC)) : Money();
            else
                q = rememberedQty;
        }
        // The quantity must be set before the stock check can lower it, and the discount follows
        // because it works on the price given above.
        tow__SetQty(row, q, false);
        if ((options & 2) != 0) tow__CheckStan(row, false, true);
        tow__DefaultDiscount(row);
    }
    if (progress) ib7close();
    tow__Renumber(false);
    return 0;
}

// Only the unit, weight and group are renewed; price and VAT rate stay as entered. The totals are
// redone only for a changed weight.
void tow__RefreshFromCard(std::int32_t goods)
{
    bool weight = false;
    for (std::int32_t row = 1; row <= dokLines.count; ++row) {
        DokLine& line = dokLines[row];
        if (line.IDT != goods || line.goodsRec <= 0 || !onCard(line.goodsRec)) continue;
        const Money before = line.WAGA;
        cardToLine(line);
        weight = weight || before != line.WAGA;
        tow__PaintRow(row);
    }
    if (weight) call(dok__hooks().totals);
}

// Returns the first row whose name or number starts with the text, or whose KODPAS equals the
// padded text as a whole. Deleted lines are found too.
std::int32_t tow__FindOnDok(const QString& textIn, bool show)
{
    const QString text = textIn.trimmed().toUpper();
    if (text.isEmpty() || hTowHurt == 0) return 0;
    const QString code = pj4pad6(text);
    for (std::int32_t row = 1; row <= dokLines.count; ++row) {
        DokLine& line = dokLines[row];
        if (line.IDT == 0 || !lineCard(line)) continue;
        const bool match = z4readStr(hTowHurt, F_TH_NAZWA).toUpper().startsWith(text)
            || z4readStr(hTowHurt, F_TH_NRT).toUpper().startsWith(text)
            || z4readStr(hTowHurt, F_TH_KODPAS).toUpper() == code;
        if (!match) continue;
        if (show) {
            call(g_hooks.scrollTop, row);
            call(dok__hooks().goodsPanel);
            TInfo_Update(line.IDT, false, 0);
        }
        return row;
    }
    return 0;
}

// Nets all rows that hold or held the goods. A stored 5 raised to 8 gives +3, a new row of 2 gives
// +2, and a row that stored 4 but now has other goods gives -4: together 1. A deleted row with
// quantity zero gives back its stored amount.
Money tow__QtyChange(std::int32_t goods)
{
    Money change;
    for (std::int32_t row = 1; row <= dokLines.count; ++row) {
        const DokLine& line = dokLines[row];
        if (line.IDT == goods && line.storedIDT == goods)
            change += line.qty - line.storedQty;
        else if (line.IDT == goods)
            change += line.qty;
        else if (line.storedIDT == goods)
            change -= line.storedQty;
    }
    return change;
}

// Row 0 means all rows and warehouse 0 the current one. The answer is 1 for an invalid row and 2
// if any record could not be made; the other rows still get theirs.
std::int16_t tow__CreateMagRec(std::int32_t row, std::int32_t warehouse)
{
    if (warehouse == 0) warehouse = dokProgram.curMag;
    if (row != 0 && !tow__ValidRow(row)) return 1;
    std::int16_t result = 0;
    const auto make = [&](DokLine& line) {
        // Only the cached stockRec tells whether a record exists, so tow__FindMagRec has to have
        // run for the same warehouse.
        if (line.IDT == 0 || line.stockRec != 0) return;
        const QString branch = line.IDLAN.isEmpty() ? fl4.branchId : line.IDLAN;
        const std::int32_t rec = tm4Append(branch, warehouse, line.IDT, QString());
        if (rec <= 0)
            result = 2;
        else
            line.stockRec = rec;
    };
    if (row != 0) {
        make(dokLines[row]);
        return result;
    }
    for (std::int32_t r = 1; r <= dokLines.count; ++r) make(dokLines[r]);
    return result;
}

// Without a stock record both amounts are zero and the answer is 1 for a service, which passes the
// stock check, or 0 for goods, which then count as having none.
std::int16_t tow__LineStan(std::int32_t row, Money& available, Money& physical)
{
    available = Money();
    physical = Money();
    if (!tow__ValidRow(row) || dokLines[row].IDT == 0) return -1;
    const DokLine& line = dokLines[row];
    if (line.stockRec > 0 && hTowMag != 0 && z4go(hTowMag, line.stockRec) == 0)
        return tm4Stan(QString(), 0, 0, available, physical);
    return (line.bits & 1) != 0 ? 1 : 0;
}

// Starts from the line's present price, so it must run once after each new price; a second run
// would discount again. The percentage used is kept in EXSTR.
void tow__DefaultDiscount(std::int32_t row)
{
    if (!tow__ValidRow(row)) return;
    const OpenDokRecord& d = OpenDok;
    DokLine& line = dokLines[row];
    if (d.prof.discountMode == 1) {
        Money percent = d.RABAT;
        if (d.IDDK > 0 && (dokSettings.paramRobocze & 2) != 0)
            percent = du4discountPct(fl4.branchId, line.GRUPA, d.rabatGroup);
        line.price = pj4discount2(percent, Money(), line.price);
        line.EXSTR = percent.toText();
    }
    if (d.prof.receiptMode != 0) tow__PzFirstPrices(row);
}
