/*
 * Answers the report functions about documents, their contractors and warehouses, dictionary
 * entries and VAT. ab4named and ab4dok compare the function's name, pass the request to a helper
 * and give back its text, which is empty when nothing is found. The helpers work on the tables the
 * report has borrowed: lookups that must leave the report's place alone hold a db4KeepState, while
 * the #SEEK functions move the table as their purpose. The VAT totals gathered by vat4Sum are
 * shared, so ab4lineSums and the #VATCALC requests act on the same sums.
 */
#include "programs/reportdesk/AB_DOK.h"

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
#include "data/T3_DBF_R.h"
#include "data/T3_DEF.h"
#include "data/T_PROJ.h"
#include "data/dictionary.h"
#include "trade/T3_FIRMY.h"
#include "trade/T3_ROZL.h"
#include "trade/T3_VAT.h"

#include "platform/text/cp1250.h"

#include <set>

namespace {

// Past the end a null character comes back, so a short TYP simply fails the "+" tests. The index
// must not be negative.
QChar charAt(const QString& text, int i) { return i < text.size() ? text.at(i) : QChar(); }
bool oneOf(const QString& letter, const char* letters)
{
    // Exactly one letter is asked for, so an empty field or a longer text matches no list.
    return letter.size() == 1 && QLatin1String(letters).contains(letter.at(0));
}
QString displayDate(dbHndl h) { return fm4dateText(z4readDate(h, ab4field(h, "DATA"))); }

// NUMER or DATA (as a display date) of DOKUMENT's current record.
QString numberOrDate(dbHndl dok, bool date) { return date ? displayDate(dok) : ab4read(dok, "NUMER"); }

// The document that the current one names by IDF2 in its branch, of the kind (none: any):
// NUMER or DATA; "" when none, or, with `notSaved`, when it is only saved.
QString linkedDocument(bool date, const QString& kind, bool notSaved)
{
    const dbHndl dok = ab4borrowed("DOKUMENT");
    if (!dok) return QString();
    // The seek below moves DOKUMENT off the report's record; this object puts it back on every way
    // out.
    const db4KeepState keep(dok);
    const std::int32_t linked = ab4idField(dok, "IDF2");
    // Only kind "I" stops at a zero id; with another kind the seek is still made with 0.
    if (kind == QLatin1String("I") && linked == 0) return QString();
    if (z4seek(dok, QStringLiteral("DokIDF"), dbf4keyDokIDF(ab4read(dok, "IDLAN"), linked, kind)) != 0)
        return QString();
    if (notSaved && ab4read(dok, "TYP").startsWith(QLatin1Char('S'))) return QString();
    // Read while the table stands on the linked document; the old place returns after the text has
    // been made.
    return numberOrDate(dok, date);
}

// The first document of the correction chain that is no correction: NUMER or DATA; ""
// when the chain breaks (no linked id, the linked document missing, or a chain that
// comes back to a document it passed).
QString chainStart(bool date)
{
    const dbHndl dok = ab4borrowed("DOKUMENT");
    if (!dok) return QString();
    const db4KeepState keep(dok);
    // The branch of the starting document serves for the whole chain and is not read again from
    // the linked ones.
    const QString firstBranch = ab4read(dok, "IDLAN");
    QString kind = ab4read(dok, "RDOK");
    // The second character of TYP is the kind used in the key of the linked document. The field is
    // read untrimmed, because trimming leading blanks would shift the positions.
    QString linkedKind = QString(charAt(z4readChars(dok, ab4field(dok, "TYP")), 1)).trimmed();
    // Record numbers already visited, the starting one included; they are what ends a circular
    // chain.
    std::set<std::int32_t> passed{z4recNo(dok)};
    while (oneOf(kind, "ACB")) {
        // Emptied before the lookup, so that each break below leaves the empty answer.
        kind.clear();
        const std::int32_t linked = ab4idField(dok, "IDF2");
        if (linked < 1 || z4seek(dok, QStringLiteral("DokIDF"), dbf4keyDokIDF(firstBranch, linked, linkedKind)) != 0)
            break;
        // insert reports false for a record met before: a chain through records 5, 9 and 5 stops
        // at the second 5.
        if (!passed.insert(z4recNo(dok)).second) break;
        kind = ab4read(dok, "RDOK");
        linkedKind = QString(charAt(z4readChars(dok, ab4field(dok, "TYP")), 1)).trimmed();
    }
    // A document that is no correction never enters the loop and answers with its own number or
    // date.
    return kind.isEmpty() ? QString() : numberOrDate(dok, date);
}

QString person(const QString& request)
{
    const dbHndl dok = ab4borrowed("DOKUMENT"), os = ab4borrowed("OSOBY"), mg = ab4borrowed("MAGAZYNY");
    if (!dok || !os || !mg) return QString();
    // Bits choose the parts of the text: 1 the index in brackets, 2 and 4 the names.
    const std::int16_t flags = ab4to16(ab4number(request, 1));
    const QString recordBranch = ab4read(dok, "IDLAN");
    const auto index = [](dbHndl h) {
        return QLatin1Char('(') + QString::number(z4readLong(h, ab4field(h, "INDEKS"))) + QLatin1Char(')');
    };
    QString text;
    // For kinds O and Y the other side is a warehouse, found by IDDK in MAGAZYNY; for the rest it
    // is a contractor, found by IDDK2 in OSOBY.
    if (oneOf(ab4read(dok, "RDOK"), "OY")) {
        const db4KeepState keep(mg);
        if (z4seek(mg, QStringLiteral("MgIDM"), dbf4keyMgIDM(recordBranch, ab4idField(dok, "IDDK"))) != 0) return text;
        if (flags & 1) text += index(mg);
        // A warehouse has one name here, so 2, 4 or both add NAZWA once.
        if (flags & (2 | 4)) text += QLatin1Char(' ') + ab4read(mg, "NAZWA");
        return text;
    }
    const std::int32_t contractor = ab4idField(dok, "IDDK2");
    if (contractor <= 0) return text;
    const db4KeepState keep(os);
    if (z4seek(os, QStringLiteral("DkIDDK"), dbf4keyDkIDDK(recordBranch, contractor)) != 0) return text;
    // Flags 7 with index 12 give "(12)", NAZWASK and NAZWA with blanks between. Without bit 1 the
    // text begins with a blank.
    if (flags & 1) text += index(os);
    if (flags & 2) text += QLatin1Char(' ') + ab4read(os, "NAZWASK");
    if (flags & 4) text += QLatin1Char(' ') + ab4read(os, "NAZWA");
    return text;
}

QString documentSums(const QString& request)
{
    // The answer itself is only a code, 0, 1 or -1 by kind, and empty when TYP does not begin with
    // "Z". The amounts travel separately, through the two report variables named in the arguments.
    rp4setResultType(RP4_NUMBER);
    const dbHndl dok = ab4borrowed("DOKUMENT"), td = ab4borrowed("TOW_DOK");
    if (!dok || !td) return QString();
    Money net, gross;
    QString code;
    const QString typ = z4readChars(dok, ab4field(dok, "TYP"));
    const QString kind = ab4read(dok, "RDOK");
    if (typ.startsWith(QLatin1Char('Z'))) {
        // These kinds take the totals stored in the document; "K" does so only with "+" as the
        // third character of TYP.
        const bool fromRecord
            = oneOf(kind, "GRVBCADTPJNSF") || (kind == QLatin1String("K") && charAt(typ, 2) == QLatin1Char('+'));
        if (oneOf(kind, "GRVBCA"))
            code = QStringLiteral("0");
        else if (oneOf(kind, "DTPJNSFWEOHZ9LYK"))
            code = QStringLiteral("1");
        else
            code = QStringLiteral("-1");
        if (fromRecord) {
            net = ab4readMoney(dok, "SNETTO");
            gross = ab4readMoney(dok, "SBRUTTO");
        } else if (code == QLatin1String("1")) {
            // Left for summing by lines are W, E, O, H, Z, 9, L, Y and "K" without the "+". A kind
            // with code -1 keeps both amounts at zero.
            ab4lineSums(dok, td, net, gross);
        }
    }
    // Arguments A and B give {A=net:B=gross}. It is sent for zero amounts too, so that the
    // variables do not keep the values of the document before.
    rp7evaluate(QLatin1Char('{') + rp4arg(request, 1) + QLatin1Char('=') + rp4plain(net.toDouble()) + QLatin1Char(':')
                + rp4arg(request, 2) + QLatin1Char('=') + rp4plain(gross.toDouble()) + QLatin1Char('}'));
    return code;
}

QString documentValues(const QString& request)
{
    const dbHndl dok = ab4borrowed("DOKUMENT");
    if (!dok) return QString();
    // Each letter is a kind of document with a pass of its own: "GR" makes two passes whose
    // amounts run into the same sums.
    const QString kinds = rp4arg(request, 1);
    const QString from = ab4eitherDate(rp4arg(request, 2)), to = ab4eitherDate(rp4arg(request, 3));
    const std::int32_t warehouse = ab4to32(ab4number(request, 4));
    const std::int16_t n = ab4to16(ab4number(request, 5));
    Money net, gross;
    std::int32_t count = 0;
    {
        // The block ends before the arrays are sent, so DOKUMENT is back in its place when the
        // engine evaluates them.
        const db4KeepState keep(dok);
        // Taken off so that a filter set for the report does not narrow the sums.
        z4setFilterExpr(dok, QString());
        const int fTyp = ab4field(dok, "TYP"), fFlags = ab4field(dok, "FLAGS");
        for (const QChar k : kinds) {
            const QString kind(k);
            // Tag and keys must be of the same pair. A warehouse number above 0 narrows the range
            // to it; 0, also the value of an absent argument, takes the branch as a whole.
            QString tag = warehouse > 0 ? QStringLiteral("DokMTyp") : QStringLiteral("DokTyp");
            const QString low = warehouse > 0 ? dbf4keyDokMTyp(ab4branch(), warehouse, kind, from)
                                              : dbf4keyDokTyp(ab4branch(), kind, from);
            const QString high = warehouse > 0 ? dbf4keyDokMTyp(ab4branch(), warehouse, kind, to)
                                               : dbf4keyDokTyp(ab4branch(), kind, to);
            for (std::int16_t r = z4setRange(dok, RANGE_KEYS, tag, low, high); r == 0; r = z4skip(dok, 1)) {
                // Documents that are only saved, and those with bit 4 in digit 2 of FLAGS, are
                // neither summed nor counted.
                if (z4readStr(dok, fTyp).startsWith(QLatin1Char('S')) || (db4fieldDigit(dok, fFlags, 2) & 4)) continue;
                net += ab4readMoney(dok, "SNETTO");
                gross += ab4readMoney(dok, "SBRUTTO");
                ++count;
            }
            z4setRange(dok, RANGE_NONE, tag, QString(), QString());
        }
    }
    // With n = 5 the net goes to NTab(5), the gross to NTab(6) and the number of documents to
    // NTab(7).
    ab4Arrays().number(n, net).number(n + 1, gross).number(n + 2, Money::fromWhole(count)).send();
    return QString();
}

// The VAT functions' rate slot, amount and multiplier.
Money vatAmount(const QString& request)
{
    Money amount = ab4money(ab4normalised(request, 3));
    // Without argument 4 the amount stays as given. With it the product is rounded, even for a
    // multiplier of 1, and a product beyond Money's range throws ab4Fail.
    if (!rp4arg(request, 4).isEmpty()) amount = pj4round(3, ab4money(amount.toDouble() * ab4normalised(request, 4)));
    return amount;
}

QString vatAnswer(Money value, bool plain)
{
    // The declared type has to fit the text: a plain number goes out as money, a formatted amount
    // as text.
    rp4setResultType(plain ? RP4_MONEY : RP4_TEXT);
    return plain ? rp4plain(value.toDouble()) : fm4money(fmValue(value));
}

QString vatCalc(const QString& request, bool plain)
{
    std::int16_t mode = ab4to16(ab4number(request, 1));
    // An absent mode reads as 0 and becomes 1002, the mode with which ab4lineSums begins its sums.
    if (mode == 0) mode = 1002;
    const std::int16_t slot = ab4to16(ab4number(request, 2));
    // The sums outlive the request, so the order in which a report makes these calls decides the
    // result.
    const Money result = vat4Sum(mode, slot, vatAmount(request));
    // Modes 1002 to 1004 work on the sums and answer with an empty text; other modes, such as 1011
    // and 1012, give the value back.
    if (mode >= 1002 && mode <= 1004) {
        rp4setResultType(plain ? RP4_MONEY : RP4_TEXT);
        return QString();
    }
    return vatAnswer(result, plain);
}

QString vatCount(const QString& request, bool plain)
{
    const std::int16_t mode = ab4to16(ab4number(request, 1));
    const std::int16_t slot = ab4to16(ab4number(request, 2));
    const Money amount = vatAmount(request);
    // Mode 0 makes no VAT calculation and answers with the amount itself.
    return vatAnswer(mode != 0 ? vat4Calc(mode, slot, amount) : amount, plain);
}

// The value of a line of quantity (argument 1) at a price (argument 2) in the plain form,
// rounded once to the grosz by its table's rule: a document's line an exact half away
// from nought, as the document engine keeps it; a settlement's an exact half to the even
// grosz. A printout's sums add these values, as the window and the stored sums do.
QString lineValue(const QString& request, bool settlement)
{
    rp4setResultType(RP4_MONEY);
    const Money qty = ab4money(ab4normalised(request, 1)), price = ab4money(ab4normalised(request, 2));
    // Quantity 3 at price 0.335 is 1.005, an exact half: a document's line becomes 1.01 and a
    // settlement's 1.00.
    return rp4plain((settlement ? roz4LineNet(qty, price) : vat4Round(qty * price)).toDouble());
}

// The dictionary functions: the group of the code and, for a code with "*", SLOWNIK put
// back as it was after the lookup.
template <class F> QString dictionary(const QString& request, F lookup)
{
    if (!ab4borrowed("SLOWNIK")) return QString();
    QString code = rp4arg(request, 1);
    // Noted before the star is removed, because the code without it no longer tells.
    const bool keepState = code.startsWith(QLatin1Char('*'));
    if (keepState) code.remove(0, 1);
    // Lives until the lookup has returned. Without the star the handle is 0, and SLOWNIK stays
    // where the lookup left it.
    const db4KeepState keep(keepState ? slow4handle() : dbHndl(0));
    // An unknown code gives group 0, and the lookup is still made with it.
    return lookup(ab4dictType(code));
}

QString dictText(const QString& request, int field)
{
    return dictionary(
        request, [&](int group) { return slow4getText(ab4branch(), group, ab4to32(ab4number(request, 2)), field); });
}

// Field numbers in the dictionary: the three #TX_GETTEXT functions read 6, 7 and 8, counted on
// from kText1.
constexpr int kText1 = 6, kFlag = 5;

// A seek of a borrowed table: true when the table is borrowed (the seek made or not).
bool seekIn(const char* alias, const char* tag, const QString& key)
{
    const dbHndl h = ab4borrowed(alias);
    if (h) z4seek(h, QLatin1String(tag), key);
    return h != 0;
}

QString seekContractor(const QString& request)
{
    // The result is the new place in OSOBY, not a text, hence the type for no value.
    rp4setResultType(RP4_NONE);
    const dbHndl os = ab4borrowed("OSOBY");
    if (!os) return QString();
    const std::int32_t id = ab4to32(ab4number(request, 1));
    // An id of 1 or more settles the search; the text in argument 2 is then not looked at, even
    // when the id is not found.
    if (id >= 1) {
        z4seek(os, QStringLiteral("DkIDDK"), dbf4keyDkIDDK(ab4branch(), id));
        return QString();
    }
    const QString text = rp4arg(request, 2).trimmed();
    if (text.isEmpty()) return QString();
    // The text is tried as NAZWASK first and as INDEKS only after that fails, so "25" finds a
    // contractor of that name before the one with index 25.
    if (z4seekField(os, QStringLiteral("DkNAZWASK"), cp1250::upperText(text), ab4field(os, "NAZWASK"), text) != 0
        && rp4number(text) > 0)
        z4seek(os, QStringLiteral("DkINDEKS"), dbf4keyDkINDEKS(ab4branch(), ab4to32(rp4number(text))));
    return QString();
}

QString flag(const QString& request)
{
    rp4setResultType(RP4_NUMBER);
    const QString text = rp4arg(request, 1);
    const std::int16_t position = ab4to16(ab4number(request, 2));
    const std::int16_t mask = ab4to16(ab4number(request, 3));
    // Positions count from 1; one outside the text gives an empty digit instead of a neighbouring
    // one.
    const QString digit = position >= 1 && position <= text.size() ? text.mid(position - 1, 1) : QString();
    // In "052" position 2 holds 5, that is bits 4 and 1: mask 4 answers "1" and mask 2 answers
    // "0".
    return (db4digitValue(digit) & mask) ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

int ab4dictType(const QString& code)
{
    static const std::pair<const char*, int> codes[]
        = {{"RP", 2},       {"RPLATNOSCI", 2}, {"J", 3},     {"JM", 3},      {"JEDNOSTKA", 3},
           {"TR", 5},       {"TRANSPORT", 5},  {"GO", 6},    {"GRUPAOS", 6}, {"GT", 7},
           {"GRUPATOW", 7}, {"K", 8},          {"KONTA", 8}, {"DK", 9},      {"DOKKASA", 9},
           {"GR", 11},      {"GRUPAROZ", 11},  {"SK", 12},   {"REJ", 17}};
    QString c = cp1250::upperText(code);
    // A leading star concerns only the keeping of SLOWNIK's state, so "*JM" and "JM" give the same
    // group.
    if (c.startsWith(QLatin1Char('*'))) c.remove(0, 1);
    // The whole code must match: "GR" and "GRUPAROZ" give 11, while "GRU" falls through to 0.
    for (const auto& [name, group] : codes)
        if (c == QLatin1String(name)) return group;
    return 0;
}

void ab4lineSums(dbHndl dok, dbHndl lines, Money& net, Money& gross)
{
    // Begins the VAT sums anew, so whatever #VATCALC requests had gathered is gone after this
    // call.
    vat4Sum(1002, 0, Money());
    // Set before the early return below, so the caller gets zeros and not its old amounts.
    net = gross = Money();
    const QString kind = ab4read(dok, "RDOK");
    const QString typ = z4readChars(dok, ab4field(dok, "TYP"));
    // The purchase value per unit for the warehouse kinds, the price for "K", otherwise the
    // price when the third character of TYP is "+".
    const bool purchaseValue
        = oneOf(kind, "WEOHL") || (kind != QLatin1String("K") && charAt(typ, 2) != QLatin1Char('+'));
    if (purchaseValue && typ.startsWith(QLatin1Char('S'))) return;
    z4hideDeleted(dok, 1);
    // Neither the filter nor the place in the lines table is put back here; a caller that needs
    // them must keep them itself.
    z4setFilterExpr(lines, QString());
    const int fQty = ab4field(lines, "ILOSC"), fValue = ab4field(lines, purchaseValue ? "EXVAL" : "CENA"),
              fVat = ab4field(lines, "VAT");
    // The same key bounds both ends of the range, which limits the loop to the lines of this one
    // document.
    const QString key = dbf4keyTDokIdf(ab4read(dok, "IDLAN"), ab4idField(dok, "IDF"), 0, QString());
    QString tag = QStringLiteral("TDokIdf");
    for (std::int16_t r = z4setRange(lines, RANGE_KEYS, tag, key, key); r == 0; r = z4skip(lines, 1)) {
        const Money amount = ab4money(z4readDouble(lines, fQty)) * ab4money(z4readDouble(lines, fValue));
        // The line's VAT field is the slot, so that the amounts are gathered by rate and not as
        // one total.
        vat4Sum(1003, ab4to16(z4readDouble(lines, fVat)), amount);
    }
    z4setRange(lines, RANGE_NONE, tag, QString(), QString());
    // Read only after the last line has been added; mode 1012 gives the net and 1011 the gross.
    net = vat4Sum(1012, 0, Money());
    gross = vat4Sum(1011, 0, Money());
}

QString ab4dok(const QString& name, const QString& request)
{
    if (name == QLatin1String("#DOK_PERSON")) return person(request);
    if (name == QLatin1String("#DOK_NAZWA")) {
        const std::int16_t n = ab4to16(ab4number(request, 2));
        const QString kind = rp4arg(request, 1);
        // An absent second argument reads as 0 and therefore gives the same form as 1.
        if (n == 0 || n == 1) return df4kindText(kind, 4);
        if (n == 2) return df4kindText(kind, 3);
        if (n == 3) return df4kindText(kind, 1);
        return QString();
    }
    if (name == QLatin1String("#DOK_NAZWAS") || name == QLatin1String("#FAK_NAZWAS"))
        return df4kindText(rp4arg(request, 1), 3);
    if (name == QLatin1String("#DOK_NAZWA1") || name == QLatin1String("#FAK_NAZWA1"))
        return df4kindText(rp4arg(request, 1), 1);
    if (name == QLatin1String("#DOK_SUM")) return documentSums(request);
    if (name == QLatin1String("#DOKS_WARTOSCI")) return documentValues(request);
    if (name == QLatin1String("#DOK_WARTOSC")) return lineValue(request, false);
    // An unknown name and a lookup without result look alike to the caller here; ab4named tells
    // them apart by its return value.
    return QString();
}

bool ab4named(const QString& name, const QString& request, QString* answer)
{
    // A branch may serve two names; inside it the test for the second one alone decides between
    // number and date, or formatted and plain.
    const auto is = [&](const char* a, const char* b = nullptr) {
        return name == QLatin1String(a) || (b && name == QLatin1String(b));
    };
    QString& out = *answer;
    // Branches that only move a table set no text, so the caller's old answer must not remain.
    out.clear();
    if (is("#FIRMA")) {
        rp4setResultType(RP4_NONE);
        if (ab4borrowed("FIRMY")) firm4Current();
    } else if (is("#FAK_NUMER3", "#FAK_DATA3")) {
        out = linkedDocument(is("#FAK_DATA3"), QString(), true);
    } else if (is("#FAK_NUMERKOR", "#FAK_DATAKOR")) {
        out = chainStart(is("#FAK_DATAKOR"));
    } else if (is("#FAK_NUMERZAM", "#FAK_DATAZAM")) {
        out = linkedDocument(is("#FAK_DATAZAM"), QStringLiteral("I"), false);
    } else if (is("#SEEKDOK")) {
        rp4setResultType(RP4_NONE);
        // The id is not checked first as in the other #SEEK branches, so 0 is sought as well.
        seekIn("DOKUMENT", "DokIDF",
               dbf4keyDokIDF(ab4branch(), ab4to32(ab4number(request, 1)), rp4arg(request, 2).trimmed()));
    } else if (is("#SEEKTH")) {
        rp4setResultType(RP4_NONE);
        const std::int32_t id = ab4to32(ab4number(request, 1));
        // An id of 0 or less leaves TOW_HURT on the record where it stands.
        if (id > 0) seekIn("TOW_HURT", "ThIDT", dbf4keyThIDT(ab4branch(), id));
    } else if (is("#SEEKDK")) {
        out = seekContractor(request);
    } else if (is("#SEEKMG", "#SEEKMAG")) {
        const std::int32_t index = ab4to32(ab4number(request, 1));
        if (index >= 1) seekIn("MAGAZYNY", "MgINDEKS", dbf4keyMgINDEKS(ab4branch(), index));
    } else if (is("#SEEKIDM")) {
        const std::int32_t id = ab4to32(ab4number(request, 1));
        if (id >= 1) seekIn("MAGAZYNY", "MgIDM", dbf4keyMgIDM(ab4branch(), id));
    } else if (is("#SEEKROZ", "#SEEKRZ")) {
        const std::int32_t id = ab4to32(ab4number(request, 1));
        if (id >= 1) seekIn("ROZLICZ", "RzIDR", dbf4keyRzIDR(ab4branch(), id));
    } else if (is("#GETBANK")) {
        const dbHndl bk = ab4borrowed("BANKI");
        if (bk && z4seek(bk, QStringLiteral("BkIDBK"), dbf4keyBkIDBK(ab4branch(), ab4to32(ab4number(request, 1)))) == 0)
            out = ab4read(bk, "NAZWA");
    } else if (is("#TX_GETTEXT")) {
        out = dictText(request, kText1);
    } else if (is("#TX_GETTEXT2")) {
        out = dictText(request, kText1 + 1);
    } else if (is("#TX_GETTEXT3")) {
        out = dictText(request, kText1 + 2);
    } else if (is("#TX_GETFLAG")) {
        out = dictText(request, kFlag);
    } else if (is("#TX_GETDEF")) {
        out = dictionary(request, [](int group) { return slow4defaultText(ab4branch(), group, 0, kText1); });
    } else if (is("#TX_GETNUM")) {
        rp4setResultType(RP4_NUMBER);
        out = dictionary(request, [&](int group) {
            const QString text = rp4arg(request, 2).trimmed();
            // Without a text the default entry's number is taken; with one the entry is sought by
            // the beginning of its first text field.
            int n = text.isEmpty() ? slow4defaultNr(ab4branch(), group, 0)
                                   : slow4findNrPrefix(ab4branch(), group, text, kText1);
            // Nothing found becomes 1 unless argument 3 is given and not zero; then the report
            // receives the 0.
            if (n == 0 && ab4number(request, 3) == 0) n = 1;
            return QString::number(n);
        });
    } else if (is("#VATSTR")) {
        out = vat4RateText(true, ab4to16(ab4number(request, 1)));
    } else if (is("#VATCALC", "#VATCALCVAL")) {
        out = vatCalc(request, is("#VATCALCVAL"));
    } else if (is("#VATCOUNT", "#VATCOUNTVAL")) {
        out = vatCount(request, is("#VATCOUNTVAL"));
    } else if (is("#ROZ_WARTOSC")) {
        out = lineValue(request, true);
    } else if (is("#GETTOWRANGE")) {
        // The same key that ab4lineSums uses for both ends of its range over the document's lines.
        if (const dbHndl dok = ab4borrowed("DOKUMENT"))
            out = dbf4keyTDokIdf(ab4read(dok, "IDLAN"), ab4idField(dok, "IDF"), 0, QString());
    } else if (is("#FLAG")) {
        out = flag(request);
    } else {
        // False means that the name is not known here. A known name that finds nothing returns
        // true with an empty answer.
        return false;
    }
    return true;
}
