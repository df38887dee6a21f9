/*
 * Carries the previous version's tables into the current ones, one function per table: each
 * describes its step in a Kv2Table and hands kv2CopyTable a filter for the records and a writer
 * for the fields. Source fields are read by position, target fields are written by constant or by
 * name. kv2Faktury has to run first, because it fills g_renum, the list of new ids for documents
 * whose id was negative. The line, lot and settlement steps look such ids up through kv2DocumentId
 * and drop a record whose id finds no pair. What one record cannot tell, such as a line's date, is
 * left to the later phases.
 */
#include "programs/upgrader/kv2doc.h"

#include "programs/upgrader/LogForm.h"
#include "programs/upgrader/kv2.h"
#include "programs/upgrader/kv2reg.h"

#include "trade/T3_VAT.h"
#include "trade/dokfields.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DEF.h"
#include "data/killpoint.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"
#include "ui/T_ACCESS.h"

#include <algorithm>
#include <utility>
#include <vector>

using namespace kv2f;

namespace {

// Pairs of old and new id, in the order kv2Faktury meets the documents. Duplicates are not
// checked: if an old id is added twice, kv2RenumFind returns the new id of the first pair.
std::vector<std::pair<std::int32_t, std::int32_t>> g_renum;

// A quantity or a price to four decimals.
double four(dbHndl s, int n) { return Money::fromDouble(number(s, n)).value_or(Money()).toDouble(); }
// A character, "" past the end.
QString at(const QString& t, int i) { return i < t.size() ? t.mid(i, 1) : QString(); }

void putChars(dbHndl t, const char* name, const QString& v) { z4writeChars(v, t, field(t, name)); }
void putDay(dbHndl t, const char* name, std::int32_t day) { putText(t, name, fm4dayNumber(day)); }

// The previous version's operator (packed 5-bit form) in the current 15-character form.
QString operatorName(dbHndl s, int n) { return a4scrambleName(a4unpackName(z4readChars(s, n))); }

// The previous version's document header, field by field.
enum {
    // The values are positions in the source record, so they must follow that table's layout. The
    // jumps from 1 to 3 and from 14 to 16 pass over two fields that are not read.
    FK_IDF = 1,
    FK_NUMER = 3,
    FK_IDDK,
    FK_DATA,
    FK_SNETTO,
    FK_SBRUTTO,
    FK_PLATNOSC,
    FK_DATAP,
    FK_RAB_KOSZT,
    FK_TYP,
    FK_IDF2,
    FK_NUMERDOK,
    FK_DATADOK,
    FK_PARAM = 16,
    FK_TRANS,
    FK_NUMWEW,
    FK_IDM,
    FK_DATAE,
    FK_KW,
    FK_KM,
    FK_IDLAN,
    FK_OPIS,
    FK_GRUPAROZ,
    FK_FK,
    FK_IDDK2
};

bool bit(int value, int mask) { return (value & mask) != 0; }
// A switch holds -1, not 1, for true.
std::int16_t on(bool b) { return b ? -1 : 0; }

// The id passed in is the one the document will carry, already chosen by kv2Faktury; for a
// negative source id it differs from FK_IDF.
void writeDocument(dbHndl s, dbHndl t, std::int32_t id)
{
    bool fromL = false;
    const QString v2Typ = z4readChars(s, FK_TYP);
    const QString typ = kv2DocumentTyp(v2Typ, &fromL);
    const QString kind = at(v2Typ, 1);
    docFlags flags;
    // PARAM is a sum of bits: 8 and 16 together give the word (0 to 3), the others one switch
    // each, and bits 2, 4 and 128 are stored inverted. PARAM 35 (32 + 2 + 1) gives word 0,
    // switches 0, 2, 3 and 5 on, and switches 1 and 4 off.
    const int p = int(ut7val(text(s, FK_PARAM)));
    const QString fk = z4readChars(s, FK_FK);
    flags.word = std::int16_t((p >> 3) & 3);
    flags.sw[0] = on(bit(p, 1));
    flags.sw[1] = on(!bit(p, 2));
    flags.sw[2] = on(!bit(p, 4));
    flags.sw[3] = on(bit(p, 32));
    flags.sw[4] = on(bit(p, 64));
    flags.sw[5] = on(!bit(p, 128));
    // kv2DocumentTyp turns the letter L into Z, so these two switches are what still tells such a
    // document from one that had Z already.
    flags.sw[6] = flags.sw[7] = on(fromL);
    flags.sw[8] = on(true);
    flags.sw[9] = 0;
    // Switches 10 to 13 come from the four characters of FK. A text shorter than four is no
    // problem: at() gives an empty string there, which sorts before "A" and leaves the switch off.
    for (int i = 0; i < 4; ++i) flags.sw[std::size_t(10 + i)] = on(at(fk, i) >= QLatin1String("A"));

    z4writeLong(id, t, F_DK_IDF);
    z4writeStr(text(s, FK_NUMER), t, F_DK_NUMER);
    // In a transfer (kind Y or O) with a second party filled in, IDDK holds a warehouse number and
    // not a customer's, so it has to go through kv2Warehouse like every other warehouse number
    // here.
    const std::int32_t iddk2 = whole(s, FK_IDDK2);
    const bool transfer = kind == QLatin1String("Y") || kind == QLatin1String("O");
    z4writeLong(iddk2 != 0 && transfer ? kv2Warehouse(whole(s, FK_IDDK)) : whole(s, FK_IDDK), t, F_DK_IDDK);
    z4writeLong(iddk2 == 0 || transfer ? 0 : whole(s, FK_IDDK), t, F_DK_IDDK2);
    z4writeDouble(number(s, FK_SNETTO), t, F_DK_SNETTO);
    z4writeDouble(number(s, FK_SBRUTTO), t, F_DK_SBRUTTO);
    z4writeLong(whole(s, FK_PLATNOSC), t, F_DK_PLATNOSC);
    z4writeDate(z4readDate(s, FK_DATAP), t, F_DK_CDATAP);
    z4writeStr(text(s, FK_RAB_KOSZT), t, F_DK_RABAT);
    z4writeStr(kind, t, F_DK_RDOK);
    z4writeStr(typ, t, F_DK_TYP);
    // An approved document of May 1999 or later is dated by the day it was approved.
    const QString data = z4readDate(s, FK_DATA);
    const std::int32_t approved = whole(s, FK_DATAE);
    // The dates are compared as yyyymmdd text with a six-character bound: "19990501" is longer
    // than "199905" and sorts after it, "19990430" sorts before it. The Z tested here includes a
    // converted L.
    z4writeDate(typ.startsWith(QLatin1Char('Z')) && data > QLatin1String("199905") ? fm4dateToDbf(approved) : data, t,
                F_DK_DATA);
    z4writeLong(whole(s, FK_IDF2), t, F_DK_IDF2);
    z4writeStr(text(s, FK_NUMERDOK), t, F_DK_NUMER2);
    z4writeDate(z4readDate(s, FK_DATADOK), t, F_DK_DATA2);
    z4writeLong(whole(s, FK_TRANS), t, F_DK_TRANSPORT);
    z4writeStr(text(s, FK_NUMWEW), t, F_DK_NUMWEW);
    const std::int32_t idm = whole(s, FK_IDM);
    // A document without a warehouse is put in warehouse 1; that default is not passed through
    // kv2Warehouse.
    z4writeLong(idm != 0 ? kv2Warehouse(idm) : 1, t, F_DK_IDM);
    z4writeStr(fm4dayNumber(approved), t, F_DK_CDE);
    z4writeChars(operatorName(s, FK_KW), t, F_DK_KW);
    z4writeChars(operatorName(s, FK_KM), t, F_DK_KM);
    z4writeStr(text(s, FK_IDLAN), t, F_DK_IDLAN);
    z4writeText(z4readText(s, FK_OPIS), t, F_DK_OPIS);
    z4writeLong(whole(s, FK_GRUPAROZ), t, F_DK_KONTO);
    z4writeStr(df4packFlags(flags), t, F_DK_FLAGS);
    z4writeStr(QStringLiteral("X001"), t, F_DK_CHECK);
}

// What the receipt and issue lines share: the line's document, goods, VAT code, correction
// mark and branch.
enum { TL_IDF = 1, TL_POZ = 3, TL_IDT, TL_ILOSC, TL_VAT, TL_CENA, TL_KOR = 9, TL_KIND, TL_IDLAN };

// A negative id without a pair comes back as 0 and fails the test, so the line is dropped along
// with lines that name no goods. A positive id is taken without checking that its header exists.
bool lineAccepted(dbHndl s) { return kv2DocumentId(whole(s, TL_IDF)) > 0 && whole(s, TL_IDT) != 0; }

// The caller writes the price, quantity, PM and EXSTR afterwards. kv2TowSprz may also replace the
// FLAGS digit, so this call has to come before its own writes.
void writeLineCommon(dbHndl s, dbHndl t)
{
    // No grosz to add or take: a blank digit would read as one to add.
    z4writeStr(QStringLiteral("0"), t, F_TD_FLAGS);
    z4writeLong(kv2DocumentId(whole(s, TL_IDF)), t, F_TD_IDF);
    z4writeLong(whole(s, TL_POZ), t, F_TD_POZ);
    z4writeLong(whole(s, TL_IDT), t, F_TD_IDT);
    z4writeLong(whole(s, TL_VAT), t, F_TD_VAT);
    const QString kor = text(s, TL_KOR);
    // A mark that sorts before "A", such as a digit, is not carried over and the field is left
    // empty.
    z4writeStr(kor >= QLatin1String("A") ? kor : QString(), t, F_TD_KOR);
    z4writeStr(text(s, TL_IDLAN), t, F_TD_IDLAN);
}

// The whole text has to match, so a transfer line of kind "M-" is not a stock kind: its quantity
// keeps its sign, and PM stays empty for kv2CompleteLines to fill.
bool stockKind(const QString& kind) { return kind == QLatin1String("C") || kind == QLatin1String("M"); }

// The gross price slot of an issue line's code above 40: 49 is slot 3, 50..54 the slots
// 4, 1, 2, 3, 4; 0 for any other code.
std::int16_t grossSlot(std::int32_t code)
{
    if (code == 49) return 3;
    if (code >= 50 && code <= 54) return std::int16_t(code == 50 ? 4 : code - 50);
    return 0;
}

// The decimal text of a number as the previous version wrote it, a blank before a value
// that is not negative.
QString signedText(double v)
{
    // Up to 15 significant digits are written: 12.5 becomes " 12.5" and -3 becomes "-3", so the
    // sign place is always filled.
    const QString t = QString::number(v, 'g', 15);
    return v < 0 ? t : QLatin1Char(' ') + t;
}

} // namespace

void kv2RenumReset() { g_renum.clear(); }

void kv2RenumAdd(std::int32_t oldId, std::int32_t newId) { g_renum.emplace_back(oldId, newId); }

std::int32_t kv2RenumFind(std::int32_t oldId)
{
    for (const auto& [o, n] : g_renum)
        if (o == oldId) return n;
    return 0;
}

std::int32_t kv2DocumentId(std::int32_t v2Id) { return v2Id < 0 ? kv2RenumFind(v2Id) : v2Id; }

// The new text takes the old characters 3, 2, 4 and 5 (counted from 0) in that order, with "-" for
// a blank in the last three. "FVAL-7" gives "ZA--" and sets fromL: L turns into Z, A stays, and
// the 7 is dropped because it sorts before "A".
QString kv2DocumentTyp(const QString& v2Typ, bool* fromL)
{
    const auto trimmedAt = [&](int i) { return at(v2Typ, i).trimmed(); };
    QString s = at(v2Typ, 3);
    const bool l = s == QLatin1String("L");
    if (l) s = QStringLiteral("Z");
    if (fromL) *fromL = l;
    QString c3 = trimmedAt(2);
    if (c3.isEmpty()) c3 = QStringLiteral("-");
    QString c5 = trimmedAt(4);
    if (c5 == QLatin1String("L")) c5 = QStringLiteral("Z");
    if (c5.isEmpty()) c5 = QStringLiteral("-");
    QString c6 = trimmedAt(5);
    if (c6.isEmpty() || c6 < QLatin1String("A")) c6 = QStringLiteral("-");
    // For these two kinds a letter in the last place is widened to three characters, so the result
    // is six long: "MPAZ-B" gives "ZA--B0".
    if ((v2Typ.startsWith(QLatin1String("MP")) || v2Typ.startsWith(QLatin1String("MJ"))) && c6 != QLatin1String("-"))
        c6 = QLatin1Char('-') + c6 + QLatin1Char('0');
    return s + c3 + c5 + c6;
}

// Only the first character can change: if its distance from 64 has bit 8 set, bit 16 is set as
// well. "H12" becomes "X12" (72 is 64 + 8, 88 is 64 + 24), while "A12" stays, as 65 is 64 + 1.
QString kv2BlockLetters(const QString& v2Block)
{
    if (v2Block.isEmpty()) return v2Block;
    const QChar c = v2Block.at(0);
    const int code = c.unicode();
    if (c == QLatin1Char(' ') || c == QLatin1Char('_') || c == QLatin1Char('-') || code < 65 || code > 255
        || !bit(code - 64, 8))
        return v2Block;
    return QChar(64 + ((code - 64) | 16)) + v2Block.mid(1);
}

// Reads the source twice, because a new id can be given out only when the highest existing one is
// known. If the source does not open, the list stays empty and later steps drop their records of
// negative id.
void kv2Faktury()
{
    upgLog(QStringLiteral("Początek sprawdzania nagłówków dokumentów"));
    kv2RenumReset();
    dbHndl s = kv2OpenSource(QStringLiteral("Faktury"));
    if (s == 0) return;
    // The first pass finds the highest id: the documents of negative id get the next ones.
    ib7progress(112, QStringLiteral("Konwersja Dokumentów."), QStringLiteral("Sprawdzanie numeracji..."), 0);
    const std::int32_t count = z4recCount(s);
    const std::int32_t every = kv2ProgressStep(count);
    // Starting from 0 keeps negative ids out of the maximum; a table holding only such ids is
    // numbered from 1.
    std::int32_t highest = 0;
    for (std::int32_t rec = 1; rec <= count; ++rec) {
        if (rec % every == 0)
            ib7progress(112, QStringLiteral("Konwersja dokumentów."), QStringLiteral("Sprawdzanie numeracji..."),
                        int(std::lround(rec * 100.0 / count)));
        if (z4go(s, rec) == 0) highest = std::max(highest, whole(s, FK_IDF));
    }
    ib7close();
    fl4close(s);
    // With a highest id of 1200, the negative ids -5 and -9 become 1201 and 1202 if their records
    // come in that order.
    std::int32_t next = highest + 1;
    const Kv2Table step{"Początek przenoszenia nagłówków dokumentów",
                        "Konwersja Dokumentów.",
                        "Faktury",
                        "DOKUMENT",
                        false,
                        "Konwersja dokumentów."};
    std::int32_t written = 0;
    // Headers of id 0 are not copied. The others are written in source order, and the pair is
    // added to the list in the same step that gives out the number, so the two cannot drift apart.
    kv2CopyTable(
        step, [](dbHndl src) { return whole(src, FK_IDF) != 0; },
        [&](dbHndl src, dbHndl t) {
            std::int32_t id = whole(src, FK_IDF);
            if (id < 0) {
                kv2RenumAdd(id, next);
                id = next++;
            }
            writeDocument(src, t, id);
            killpoint::reached("document-header", ++written);
        });
}

void kv2TowDost()
{
    const Kv2Table step{"Początek przenoszenia towarów z dokumentów (dost)", "Konwersja towarów z przychodów.",
                        "Tow_dost", "TOW_DOK"};
    // For stock kinds the sign moves from the quantity into PM: a receipt of -3 is written as 3
    // with "-H", a receipt of 3 or of 0 with "+H". Other kinds keep the signed quantity.
    kv2CopyTable(step, lineAccepted, [](dbHndl s, dbHndl t) {
        writeLineCommon(s, t);
        z4writeDouble(number(s, TL_CENA), t, F_TD_CENA);
        double q = four(s, TL_ILOSC);
        const QString kind = text(s, TL_KIND);
        if (stockKind(kind)) {
            z4writeStr(q < 0 ? QStringLiteral("-H") : QStringLiteral("+H"), t, F_TD_PM);
            if (q < 0) q = -q;
        }
        z4writeDouble(q, t, F_TD_ILOSC);
        // A transfer's receipt line names the issued line it came from.
        const QString high = text(s, 16);
        if (kind == QLatin1String("M-") && !high.isEmpty() && !high.contains(QLatin1Char('%'))) {
            // The issued document's id is split over two fields whose texts are joined, not added:
            // "12" in field 16 and "3456" in field 15 give 123456. The joined id then goes through
            // the renumbering, and EXSTR takes the same packed form, document then line, that
            // kv2LinkReturnLine writes.
            const auto line = std::int64_t(ut7val(text(s, 17)));
            const auto linked = kv2DocumentId(std::int32_t(ut7val(high + text(s, 15))));
            z4writeStr(ut7packNum(linked, 4) + ut7packNum(line, 3), t, F_TD_EXSTR);
        }
    });
}

void kv2TowSprz()
{
    const Kv2Table step{"Początek przenoszenia towarów z dokumentów (sprz)", "Konwersja towarów z rozchodów.",
                        "Tow_sprz", "TOW_DOK"};
    kv2CopyTable(step, lineAccepted, [](dbHndl s, dbHndl t) {
        writeLineCommon(s, t);
        double p = four(s, TL_CENA);
        // Codes up to 40 mean that the price is already net and is written as it is.
        const std::int32_t code = whole(s, TL_VAT);
        if (code > 40) {
            // A gross price: the net one is kept, FLAGS says which way the net price regrossed
            // misses the gross one.
            if (const std::int16_t slot = grossSlot(code); slot != 0) {
                // The digit records the error of going to net and back, for kv2CompleteLines to
                // undo. If a gross price of 10.00 comes back as 10.01, FLAGS becomes "2" and a
                // grosz is taken off there; if it comes back as 9.99, FLAGS becomes "1" and a
                // grosz is added.
                const Money gross = Money::fromDouble(p).value_or(Money());
                const Money net = vat4Calc(3, slot, gross);
                const Money again = vat4Calc(4, slot, net);
                // "0" where the prices agree: the suite reads a blank digit as one with bit 1
                // set, which would add a grosz to every such line's gross price.
                z4writeStr(gross < again       ? QStringLiteral("2")
                               : again < gross ? QStringLiteral("1")
                                               : QStringLiteral("0"),
                           t, F_TD_FLAGS);
                p = net.toDouble();
            } else {
                // No rate stands behind the code: the price stays as it was written.
                upgLog(QStringLiteral("Tow_sprz rekord %1: nieznana stawka VAT %2, cena bez zmian")
                           .arg(z4recNo(s))
                           .arg(code));
            }
        }
        z4writeDouble(p, t, F_TD_CENA);
        z4writeStr(signedText(ut7val(text(s, 12))), t, F_TD_EXSTR);
        double q = four(s, TL_ILOSC);
        if (stockKind(text(s, TL_KIND))) {
            // The signs are the reverse of those in kv2TowDost: an issue of 3 takes goods out and
            // gets "-H", an issue of -3 brings them back as 3 with "+H". Zero counts as an issue.
            z4writeStr(q >= 0 ? QStringLiteral("-H") : QStringLiteral("+H"), t, F_TD_PM);
            if (q < 0) q = -q;
        }
        z4writeDouble(q, t, F_TD_ILOSC);
    });
}

void kv2TowMag()
{
    const Kv2Table step{"Początek przenoszenia stanów magazynowych", "Konwersja stanów magazynowych.", "Tow_mag",
                        "Tow_mag"};
    kv2CopyTable(
        step, [](dbHndl) { return true; },
        [](dbHndl s, dbHndl t) {
            putText(t, "IDLAN", text(s, 5));
            putWhole(t, "IDM", kv2Warehouse(whole(s, 1)));
            putWhole(t, "IDT", whole(s, 2));
            // Mind the crossed order: ILOSC comes from field 4 and DYSP from field 3.
            putNumber(t, "ILOSC", whole(s, 4));
            putNumber(t, "DYSP", whole(s, 3));
            putText(t, "LOKAL", text(s, 6));
            putText(t, "BLOK", kv2BlockLetters(text(s, 7)));
        });
}

void kv2TowDst2()
{
    const Kv2Table step{"Początek przenoszenia stanów do rozliczeń", "Konwersja Tow_Pz", "Tow_dst2", "Tow_Pz"};
    // A lot needs both a type in field 8 and a document that can be found; otherwise it is left
    // out.
    kv2CopyTable(
        step, [](dbHndl s) { return !text(s, 8).isEmpty() && kv2DocumentId(whole(s, 2)) > 0; },
        [](dbHndl s, dbHndl t) {
            // The document kind is the second character of field 4, and it decides TYP below:
            // kinds P and J keep the first letter of field 8, any other kind gets "G".
            const QString r = at(z4readChars(s, 4), 1);
            putText(t, "IDLAN", text(s, 1));
            putWhole(t, "IDF", kv2DocumentId(whole(s, 2)));
            putWhole(t, "POZ", whole(s, 3));
            putText(t, "RDOK", r);
            putWhole(t, "IDT", whole(s, 5));
            putWhole(t, "IDD", whole(s, 6));
            putWhole(t, "GRUPA", whole(s, 7));
            putText(t, "TYP",
                    r == QLatin1String("P") || r == QLatin1String("J") ? text(s, 8).left(1) : QStringLiteral("G"));
            // ILE is never negative, and ILESPRZ is held to it: 10 with 12 sold is written as 10
            // and 10, and -2 with 5 sold as 0 and 0.
            const double ile = std::max(0.0, four(s, 9));
            putNumber(t, "ILE", ile);
            putNumber(t, "ILEROZ", four(s, 11));
            putNumber(t, "ILEFAK", four(s, 10));
            putNumber(t, "ILESPRZ", std::min(ile, four(s, 12)));
            putDay(t, "CDATA", whole(s, 13));
            putText(t, "CDATAW", QStringLiteral("99999"));
        });
}

void kv2Kasa()
{
    const Kv2Table step{"Początek przenoszenia dokumentów kasowych", "Konwersja Płatności.", "Kasa", "Kasa"};
    // Only kinds starting with K or P are cash documents. The N records of the same table are
    // receivables, which kv2Receivables reads in a later pass.
    kv2CopyTable(
        step,
        [](dbHndl s) {
            const QString kind = text(s, 7);
            return kind.startsWith(QLatin1Char('K')) || kind.startsWith(QLatin1Char('P'));
        },
        [](dbHndl s, dbHndl t) {
            putText(t, "TYP", text(s, 7));
            putText(t, "IDLAN", text(s, 2));
            putWhole(t, "IDKP", whole(s, 17));
            putWhole(t, "IDDK", whole(s, 3));
            putDay(t, "CDATA", whole(s, 5));
            putText(t, "NUMER", text(s, 6));
            putText(t, "NUMWEW", text(s, 8));
            putWhole(t, "IDF", whole(s, 1));
            putText(t, "RDOK", text(s, 18));
            putWhole(t, "KONTO", whole(s, 13));
            putWhole(t, "STKAS", whole(s, 12));
            putNumber(t, "KWOTA", number(s, 4));
            putText(t, "OPIS", text(s, 11));
            // FLAGS is a digit made of two bits: 1 when field 15 is filled and 2 when field 14 is,
            // so "3" means both.
            putText(t, "FLAGS", QString::number((text(s, 15).isEmpty() ? 0 : 1) + (text(s, 14).isEmpty() ? 0 : 2)));
            putChars(t, "KW", z4readChars(s, 16));
            putDay(t, "CDATAW", whole(s, 10));
        });
}

void kv2Rozlicz()
{
    Kv2Table step{"Początek przenoszenia nagłówków rozliczeń", "Konwersja bazy Rozliczeń", "rozlicz", "Rozlicz"};
    step.shortStep = true;
    kv2CopyTable(
        step, [](dbHndl) { return true; },
        [](dbHndl s, dbHndl t) {
            putText(t, "IDLAN", text(s, 2));
            putWhole(t, "IDR", whole(s, 1));
            z4writeDate(z4readDate(s, 3), t, field(t, "DATA"));
            putText(t, "NUMER", text(s, 4));
            // The number gets a leading zero: "123" is written as "0123".
            putText(t, "NUMWEW", QLatin1Char('0') + text(s, 5));
            putWhole(t, "IDD", whole(s, 6));
            putWhole(t, "GRUPA", whole(s, 7));
            putWhole(t, "PLAT", whole(s, 8));
            putText(t, "STATUS", text(s, 9));
            putMemo(t, "OPIS", memo(s, 10));
            putNumber(t, "SUMBF", number(s, 11));
            putNumber(t, "SUMNF", number(s, 12));
            putNumber(t, "SUMBKW", number(s, 13));
            putWhole(t, "IDR2", whole(s, 14));
            putChars(t, "KW", z4readChars(s, 16));
        });
}

void kv2TowRoz()
{
    const Kv2Table step{"Początek przenoszenia towarów z rozliczeń", "Konwersja bazy Tow_Roz", "Tow_Roz", "Tow_Roz"};
    // Lines of zero quantity are dropped only when the option skipZeroSettlementLines is set; a
    // line without a known document is dropped either way.
    kv2CopyTable(
        step,
        [](dbHndl s) { return kv2DocumentId(whole(s, 5)) > 0 && !(kv2.skipZeroSettlementLines && number(s, 8) == 0); },
        [](dbHndl s, dbHndl t) {
            putText(t, "IDLAN", text(s, 2));
            putWhole(t, "IDR", whole(s, 1));
            putWhole(t, "IDT", whole(s, 3));
            putDay(t, "CDATA", whole(s, 4));
            putWhole(t, "IDF", kv2DocumentId(whole(s, 5)));
            putWhole(t, "POZ", whole(s, 6));
            putText(t, "STATUS", text(s, 7).left(1));
            putNumber(t, "ILOSC", four(s, 8));
            putNumber(t, "ILEDOST", four(s, 9));
            putNumber(t, "ILEROZ", four(s, 10));
            putNumber(t, "ILESPRZ", four(s, 11));
            putNumber(t, "CENA", four(s, 12));
            putWhole(t, "VAT", whole(s, 13));
            putWhole(t, "LP", whole(s, 14));
            putText(t, "KOR", text(s, 15));
        });
}
