/*
 * Applies the rules of the document, contractor, warehouse and goods fields: it checks typed text,
 * makes the shown text, stores values and opens the lookup lists. A check answers 0 to leave the
 * text as typed, 1 to refuse it, and 2 when evntS[1] holds the text to put in its place. The
 * checks change OpenDok and the current records of the shared tables, so they ask for the edit
 * lock before they store a document value. After a seek the following code reads from the record
 * the table stands on, which makes the order of seeks and reads matter. A record picked in a list
 * waits in dokChosen or towChosen, and further typing discards it.
 */
#include "programs/Dokument/AP_FIELDS.h"

#include "programs/Dokument/AA_INIT.h"
#include "programs/Dokument/AP_EVENT.h"
#include "programs/Dokument/DOK_ARR.h"
#include "programs/Dokument/DOK_FORM.h"
#include "programs/Dokument/MVTblFrm.h"
#include "programs/Dokument/AP_FINDER.h"
#include "programs/Dokument/services6.h"
#include "programs/Dokument/settings.h"

#include "data/BQ_FMT.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/T_PROJ.h"
#include "data/CB_STATE.h"
#include "data/dictionary.h"
#include "trade/AP_DOKUMENT.h"
#include "trade/AP_MEMO.h"
#include "trade/AP_TOWED.h"
#include "trade/AP_UTILS.h"
#include "trade/T3_MAG.h"
#include "trade/T3_TM.h"
#include "trade/T3_VAT.h"
#include "trade/opendok.h"
#include "ui/MV_FRM.h"
#include "ui/MV_UTILS.h"
#include "ui/MV_IBOX.h"
#include "ui/T_ACCESS.h"
#include "views/MV_C7.h"
#include "views/MV_G4.h"
#include "views/MV_LL7.h"
#include "views/g4editor.h"

#include "platform/forms/controls.h"
#include "platform/forms/maskedit.h"
#include "platform/text/cp1250.h"

namespace {

// MAGAZYNY
enum : int { F_MG_IDLAN = 1, F_MG_IDM = 2, F_MG_INDEKS = 3, F_MG_NAZWA = 4, F_MG_RABAT = 10, F_MG_FLAGS = 11 };
// OSOBY
enum : int {
    F_OS_IDDK = 2,
    F_OS_INDEKS = 3,
    F_OS_NAZWA = 4,
    F_OS_NAZWASK = 5,
    F_OS_ULNR = 6,
    F_OS_KODMIASTO = 7,
    F_OS_TEL = 8,
    F_OS_FAX = 9,
    F_OS_NIP = 10,
    F_OS_GRUPA = 11,
    F_OS_PLAT = 15,
    F_OS_MAXPLAT = 16,
    F_OS_TYP = 18,
    F_OS_KOD = 27,
};
// Dictionary groups and their texts.
enum : int { G_PAYMENT = 2, G_TRANSPORT = 5, G_GROUP = 6, T_NAME = 6, T_DAYS = 7, T_DISCOUNT = 8 };

// The form fields of the document form the rules read and write.
enum : int { FF_NUMBER = 11, FF_NUMER2 = 12, FF_DATA = 14, FF_DATA2 = 15, FF_GROSS = 17, FF_PAYMENT = 37 };
enum : int { FF_PAYDATE = 40, FF_TOPAY = 43, FF_TRANSPORT = 44, FF_ISSUE = 46, FF_MAG = 47, FF_DISCOUNT = 48 };

// The dictionary groups of the document are read in its own branch. The goods checks further down
// use dokProgram.curBranch, so the two sets of helpers cannot be exchanged.
const QString& branch() { return OpenDok.IDLAN; }

// Bit 2 of the lock answer is the permission to edit. Call this before changing OpenDok, since a
// caller that gets false leaves with 1 and must not have stored anything yet.
bool editGranted() { return (dok__LockCheck(0) & 2) != 0; }

// The answer 2 and the text in evntS[1] belong together: a check that answers 2 must have filled
// evntS[1] first.
std::int16_t replaceWith(const QString& text)
{
    evntS[1] = text;
    return 2;
}

void boxNext(const QString& id) { ib7setNext(0, 1, id); }

bool searchPanelShown()
{
    // An empty std::function throws when called, so it is tested first; with none set the panel
    // counts as hidden.
    const auto& f = dokEventCalls().searchPanelShown;
    return f && f();
}

QString formText(int field) { return c7readJ(1, hDokument, field); }

// The issue date of the form (field 46) as a stored date; today when it is none.
QString issueDateOrToday()
{
    const QString d = fm4dateFromText(formText(FF_ISSUE).trimmed());
    return d.isEmpty() ? fm4today() : d;
}

// A group entry by the start of its name, else the group's default.
int entryByPrefix(int group, const QString& text)
{
    const int n = slow4findNrPrefix(branch(), group, text.trimmed(), T_NAME);
    return n > 0 ? n : slow4defaultNr(branch(), group, 0);
}

// Entry numbers of 0 or less mean no entry and give an empty text. Its toInt() is 0, so a payment
// date worked out from a missing payment form is simply the base date.
QString entryText(int group, int n, int field) { return n > 0 ? slow4getText(branch(), group, n, field) : QString(); }

// The payment date of a payment form: base + its days, cut by the contractor's term
// when the kind shows payment terms.
QString payDateOf(const QString& base, int payment, bool limit)
{
    // An entry with the days text "14" turns 10 March into 24 March; a days text that is not a
    // number adds nothing. The contractor's term is applied to that result afterwards.
    QString d = fm4addDays(base, entryText(G_PAYMENT, payment, T_DAYS).trimmed().toInt());
    if (limit && OpenDok.prof.paymentView == 2) d = ut4CheckTermin(d, OpenDok.DATA, true);
    return d;
}

void showLinesAndTotals()
{
    // Either hook may be unset, and each is tested by itself so that one works without the other.
    if (dok__hooks().grid) dok__hooks().grid(true);
    if (dok__hooks().totals) dok__hooks().totals();
}

QString percentText(Money m) { return m.toText() + QLatin1Char('%'); }

void applyDiscount(Money m)
{
    // The form is given OpenDok.RABAT and not m, so it shows the discount the document really
    // holds after dok__SetRabat, whatever that made of the value.
    dok__SetRabat(m);
    showLinesAndTotals();
    c7writeJ(percentText(OpenDok.RABAT), 1, hDokument, FF_DISCOUNT);
}

// Lines emptied and the returnable goods prepared again (a return prepared from lots).
void prepareReturnAgain()
{
    // The preparation reads the branch, contractor and warehouse from OpenDok, so callers run this
    // after dok__SetMag or dok__SetOsoba. The old lines have to go first, as they belong to the
    // former choice.
    tow__Clear();
    showLinesAndTotals();
    if (dok__hooks().setUp) dok__hooks().setUp();
    vt__PrepareZwrot(OpenDok.IDLAN, OpenDok.IDDK, OpenDok.IDM);
}

bool isKind(std::initializer_list<const char*> kinds)
{
    // The kind must match as a whole; the list is an "any of" test, so {"K", "M"} is true for
    // either kind.
    for (const char* k : kinds)
        if (OpenDok.RDOK == QLatin1String(k)) return true;
    return false;
}

void refuseBox(const QString& id, const QString& text, ib7Flags flags)
{
    // The id applies to the next box opened, so it has to be set before ib7msg. An empty id leaves
    // that setting untouched.
    if (!id.isEmpty()) boxNext(id);
    suiteBeep();
    ib7msg(text, flags);
}

// A warehouse of the document's branch by number (above 0) or name; false when none.
bool seekMag(const QString& text, const QString& inBranch)
{
    if (hMagazyny == 0) return false;
    const QString t = text.trimmed();
    if (t.isEmpty()) return false;
    bool ok = false;
    // "12" is tried as a warehouse number first and, when no warehouse has it, as a name. Names
    // are sought in upper case. On true hMagazyny stands on the warehouse found, and the callers
    // read their values from there.
    const int n = t.toInt(&ok);
    if (ok && n > 0 && z4seek(hMagazyny, QStringLiteral("MgINDEKS"), dbf4keyMgINDEKS(inBranch, n)) == 0) return true;
    return z4seek(hMagazyny, QStringLiteral("MgNAZWA"), t.toUpper()) == 0;
}

// The checks of a warehouse chosen for the document: available, not under stocktaking.
bool magUsable(std::int32_t idm)
{
    // The stocktaking mark below is read from the current record, so hMagazyny must already stand
    // on the warehouse idm, as it does after seekMag.
    if (!mag4IsActive(branch(), idm)) {
        suiteBeep();
        g4holdEditor();
        ib7msg(QStringLiteral("Wybrany magazyn nie jest dostępny..."), 16);
        return false;
    }
    // The first character of FLAGS is "1" during stocktaking. Documents of the kinds K and M may
    // still use such a warehouse, and app_ListPrepare makes the same exception when it filters the
    // list.
    if (z4readStr(hMagazyny, F_MG_FLAGS).left(1) == QLatin1String("1") && !isKind({"K", "M"})) {
        suiteBeep();
        g4holdEditor();
        ib7msg(QStringLiteral("W wybranym magazynie przeprowadzana jest inwentaryzacja..."), 16);
        return false;
    }
    return true;
}

std::int16_t dateCheck(const QString& text)
{
    // With the search panel shown the typed date is not the document's, so it is accepted without
    // touching OpenDok.
    if (searchPanelShown()) return 0;
    const QString sysStart = appSettings.SysStart;
    QString date = fm4dateFromText(text.trimmed());
    std::int16_t result = 0;
    // Text that is not a date is replaced, not refused. A number from 1 to 9 counts days back from
    // today: "3" typed on 10 March gives 7 March. Other text gives today, or the system start date
    // on an archival document.
    if (date.isEmpty()) {
        bool ok = false;
        const int n = text.trimmed().toInt(&ok);
        if (ok && n >= 1 && n <= 9)
            date = fm4addDays(fm4today(), -n);
        else
            date = OpenDok.archival ? sysStart : fm4today();
        result = 2;
    }
    // The open document takes the date only once the edit lock and the range allow it.
    if (date != OpenDok.DATA && !editGranted()) return 1;
    // The dates are compared as strings, which relies on the stored form sorting in date order.
    // The start day itself passes on both kinds of document: an archival one may not be later,
    // another may not be earlier.
    const bool outside = OpenDok.archival ? date > sysStart : date < sysStart;
    if (outside) {
        refuseBox(QStringLiteral("WRONGDATE"),
                  (OpenDok.archival ? QStringLiteral("Na dokumencie archiwalnym data nie może przekroczyć dnia ")
                                    : QStringLiteral("Na dokumencie data nie może być wcześniejsza od dnia "))
                      + fm4dateText(sysStart) + QStringLiteral(" (data podana jako uruchomienie systemu)"),
                  64);
        return 1;
    }
    // From here the date is accepted. An archival document answers 2 even for a date typed
    // correctly, so its field is rewritten in the form fm4dateText gives.
    OpenDok.DATA = date;
    if (OpenDok.archival) result = 2;
    if (result == 2) evntS[1] = fm4dateText(date);
    return result;
}

std::int16_t secondDateCheck(const QString& text)
{
    QString date = fm4dateFromText(text.trimmed());
    // An unchanged date leaves before the lock is asked for, so passing through the field does not
    // need the right to edit.
    if (!date.isEmpty() && date == OpenDok.DATA2) return 0;
    std::int16_t result = 0;
    if (date.isEmpty()) {
        // A blank second date stays blank while the second number is blank too. Once there is a
        // second number, the date is filled with the issue date, or today when the form has none.
        date = formText(FF_NUMER2).trimmed().isEmpty() ? QString() : issueDateOrToday();
        result = 2;
        evntS[1] = fm4dateText(date);
    }
    if (!editGranted()) return 1;
    OpenDok.DATA2 = date;
    return result;
}

std::int16_t secondNumberCheck(const QString& text)
{
    // With prof.ownNumber 0 and a state other than "S", the text typed here is the document's own
    // number as well, so both NUMER and NUMER2 follow it.
    const bool ownNumber = OpenDok.prof.ownNumber == 0 && OpenDok.dokState != QLatin1String("S");
    const bool numberChanges = ownNumber && text != OpenDok.NUMER;
    const bool secondChanges = text != OpenDok.NUMER2;
    // The lock is needed only for a real change. With own numbering either difference counts,
    // because NUMER and NUMER2 can differ from the text separately.
    if ((numberChanges || secondChanges) && !editGranted()) return 1;
    // The number field is written even when NUMER is unchanged, which keeps the two fields of the
    // form alike.
    if (ownNumber) c7writeJ(text, 1, hDokument, FF_NUMBER);
    if (numberChanges) OpenDok.NUMER = text;
    if (secondChanges) OpenDok.NUMER2 = text;
    return 0;
}

std::int16_t paymentCheck(const QString& text)
{
    if (!editGranted()) return 1;
    const int n = entryByPrefix(G_PAYMENT, text);
    // On the kinds R and V, while toReceipt is 0 and bit 1024 of paramRobocze is set, the payment
    // form brings its own discount. A discount text that is not a number counts as zero, so
    // changing to such a form clears the former discount.
    if (isKind({"R", "V"}) && OpenDok.toReceipt == 0 && (dokSettings.paramRobocze & 1024) != 0) {
        applyDiscount(fm4typedNumber(entryText(G_PAYMENT, n, T_DISCOUNT)).value_or(Money()));
    }
    // The payment date is worked out again on each check and overwrites one typed before. The
    // contractor's term is applied only when the document has a contractor.
    const QString due = payDateOf(issueDateOrToday(), n, OpenDok.IDDK > 0);
    c7writeJ(fm4dateText(due), 1, hDokument, FF_PAYDATE);
    return replaceWith(entryText(G_PAYMENT, n, T_NAME).trimmed());
}

std::int16_t payDateCheck(const QString& text)
{
    if (!editGranted()) return 1;
    QString date = fm4dateFromText(text.trimmed());
    if (date.isEmpty()) {
        // The name must match exactly here, without the fallback to the default entry. An unknown
        // payment form therefore gives the issue date itself and not the term of the default form.
        const int n = slow4findNr(branch(), G_PAYMENT, formText(FF_PAYMENT).trimmed(), T_NAME);
        // The limit is passed as false because the line below applies the contractor's term to
        // typed and derived dates alike.
        date = n > 0 ? payDateOf(issueDateOrToday(), n, false) : issueDateOrToday();
    }
    if (OpenDok.prof.paymentView == 2) date = ut4CheckTermin(date, OpenDok.DATA, true);
    return replaceWith(fm4dateText(date));
}

std::int16_t magCheck(const QString& text)
{
    // A record whose IDM is 0 is refused like a warehouse that was not found, since OpenDok.IDM 0
    // stands for no warehouse.
    if (!seekMag(text, OpenDok.IDLAN) || z4readStr(hMagazyny, F_MG_IDM).toInt() == 0) {
        suiteBeep();
        return 1;
    }
    const std::int32_t idm = z4readStr(hMagazyny, F_MG_IDM).toInt();
    const QString name = z4readStr(hMagazyny, F_MG_NAZWA);
    // Typing the present warehouse again just completes its name. It needs neither the lock nor
    // the availability checks, so a document already in a warehouse under stocktaking can pass
    // this field.
    if (idm == OpenDok.IDM) return replaceWith(name);
    if (!magUsable(idm)) return 1;
    if (!editGranted()) return 1;
    // Record number, name and discount are read before dok__SetMag runs, so nothing below depends
    // on where hMagazyny stands afterwards.
    const std::int32_t rec = z4recNo(hMagazyny);
    const Money discount = Money::fromText(z4readStr(hMagazyny, F_MG_RABAT)).value_or(Money());
    if (dok__SetMag(0, rec) != 0) return 1;
    app_ShowDokStatus();
    // Returns (S and F outside connMode 1) go to the other branch, because their goods are
    // prepared for one warehouse and must be made again. Of the other kinds, V, R and G take the
    // warehouse's discount when bit 1 of paramRobocze is set and toReceipt is 0.
    if (!isKind({"S", "F"}) || OpenDok.connMode == 1) {
        if (isKind({"V", "R", "G"}) && OpenDok.toReceipt == 0 && (dokSettings.paramRobocze & 1) != 0)
            applyDiscount(discount);
    } else {
        prepareReturnAgain();
    }
    return replaceWith(name);
}

std::int16_t discountCheck(const QString& text)
{
    if (!editGranted()) return 1;
    g4holdEditor();
    const std::optional<Money> read = z4typedNumber(text, QStringLiteral("DOKUMENT.RABAT"));
    // Text that cannot be read as a number for DOKUMENT.RABAT is refused before the mode matters,
    // even in mode 2, which ignores the typed value.
    if (!read) return 1;
    const Money typed = *read;
    const Money hundred = Money::fromWhole(100);
    Money value;
    // Mode 1 takes the typed discount, mode 2 always puts the document's own back, and mode 3
    // takes the typed one only if it is below 100 and differs. Typing 100 is thus refused in mode
    // 1, where value stays 100 until the test after the switch, while in mode 3 the old discount
    // returns to the field.
    switch (OpenDok.prof.discountMode) {
        case 1:
            value = typed;
            if (value < hundred) {
                dok__SetRabat(value);
                showLinesAndTotals();
            }
            break;
        case 2: value = OpenDok.RABAT; break;
        case 3:
            value = OpenDok.RABAT;
            if (typed < hundred && typed != OpenDok.RABAT && (typed != Money() || OpenDok.RABAT != Money())) {
                value = typed;
                dok__SetRabat(value);
                showLinesAndTotals();
            }
            break;
        default: break;
    }
    if (value >= hundred) {
        suiteBeep();
        return 1;
    }
    return replaceWith(percentText(value));
}

} // namespace

// Fields 14 and 46 share one rule since both show OpenDok.DATA. A field without a rule answers 0
// and keeps its text.
std::int16_t app_DokFieldCheck(int field, const QString& text)
{
    switch (field) {
        case FF_NUMER2: return secondNumberCheck(text);
        case FF_DATA:
        case FF_ISSUE: return dateCheck(text);
        case FF_DATA2: return secondDateCheck(text);
        case FF_PAYMENT: return paymentCheck(text);
        case FF_PAYDATE: return payDateCheck(text);
        case FF_TRANSPORT:
            // Unknown text turns into the default transport entry. Nothing in OpenDok changes
            // here; app_DokFieldWrite stores the entry's number later.
            return replaceWith(entryText(G_TRANSPORT, entryByPrefix(G_TRANSPORT, text), T_NAME).trimmed());
        case FF_MAG: return magCheck(text);
        case FF_DISCOUNT: return discountCheck(text);
        default: return 0;
    }
}

std::int16_t app_MagTargetCheck(int field, const QString& text)
{
    if (field != F_OS_INDEKS && field != 30) return 0;
    // A document that already has a record and a target warehouse keeps that target, so the typed
    // text is not looked at again.
    if (OpenDok.recNo >= 1 && OpenDok.idm2 >= 1) return 0;
    dok__LockCheck(0);
    if (hMagazyny == 0) return 1;
    z4setFilterExpr(hMagazyny, QStringLiteral("IDLAN='") + OpenDok.IDLAN + QLatin1Char('\''));
    const QString t = text.trimmed();
    bool found = false;
    if (!t.isEmpty()) {
        // Field 3 holds the warehouse number and field 30 its name. Text that is not a number
        // gives 0 in the number field and is then sought as warehouse 0.
        if (field == F_OS_INDEKS)
            found = z4seek(hMagazyny, QStringLiteral("MgINDEKS"), dbf4keyMgINDEKS(OpenDok.IDLAN, t.toInt())) == 0;
        else
            found = z4seek(hMagazyny, QStringLiteral("MgNAZWA"), t.toUpper()) == 0;
    }
    if (!found) return 1;
    g4holdEditor();
    // Without a source warehouse the target cannot be compared with it. The focus moves to the
    // source field and the typed target is emptied by the blank replacement.
    if (OpenDok.IDM == 0) {
        refuseBox(QStringLiteral("NOMAG"), QStringLiteral("Proszę najpierw podać magazyn źródłowy (CTRL+M)."), 48);
        c7setFocus(1, hDokument, FF_MAG);
        fr7keepFocus();
        return replaceWith(QString());
    }
    const std::int32_t idm = z4readStr(hMagazyny, F_MG_IDM).toInt();
    // The refusals below share one ending: the message, the focus back on the name field 30, and
    // 1. An empty id gives a box without an id of its own.
    const auto refuse = [](const QString& id, const QString& msg, ib7Flags flags) {
        refuseBox(id, msg, flags);
        c7setFocus(1, hOsoby, 30);
        fr7keepFocus();
        return std::int16_t(1);
    };
    if (idm == OpenDok.IDM)
        return refuse(QStringLiteral("WRONGMAG"),
                      QStringLiteral("Magazyn docelowy powinien być różny od magazynu źródłowego."), 64);
    if (!mag4IsActive(OpenDok.IDLAN, idm))
        return refuse(QString(), QStringLiteral("Wybrany magazyn nie jest dostępny..."), 16);
    if (z4readStr(hMagazyny, F_MG_FLAGS).left(1) == QLatin1String("1") && !isKind({"K", "M"}))
        return refuse(QString(), QStringLiteral("W wybranym magazynie przeprowadzana jest inwentaryzacja..."), 16);
    const QString name = z4readStr(hMagazyny, F_MG_NAZWA);
    const QString number = QString::number(z4readLong(hMagazyny, F_MG_INDEKS));
    c7writeJ(name, 1, hOsoby, F_OS_NAZWA);
    c7writeJ(number, 1, hOsoby, F_OS_INDEKS);
    // MAGAZYNY: ULNR 5, KODMIASTO 6, TEL 7, FAX 8 into the block's 6 to 9.
    for (int f = 5; f <= 8; ++f) c7writeJ(z4readStr(hMagazyny, f), 1, hOsoby, f + 1);
    // In this mode partyRecNo is a record of MAGAZYNY, while with a contractor it is a record of
    // OSOBY. Code that goes to partyRecNo must look at prof.partyMode first to pick the right
    // table.
    OpenDok.idm2 = idm;
    OpenDok.partyRecNo = z4recNo(hMagazyny);
    fr7keepFocus();
    // A non-zero answer means the focus could not be set; the city field is then the second
    // choice.
    if (c7setFocus(1, hDokument, FF_TRANSPORT) != 0) c7setFocus(1, hOsoby, F_OS_KODMIASTO);
    // The answer has the form of the field typed in, a name for field 30 and a number for field 3;
    // the other one was written to the block above.
    return replaceWith(field == 30 ? name : number);
}

std::int16_t app_SearchMagCheck(int field, const QString& text)
{
    if (field != F_MG_NAZWA || text.trimmed().isEmpty()) return 0;
    // A warehouse that is not found leaves the search text as typed, without a beep or a refusal,
    // unlike the same text in the document's warehouse field.
    if (!seekMag(text, dokProgram.curBranch)) return 0;
    return replaceWith(z4readStr(hMagazyny, F_MG_NAZWA));
}

QString app_DokFieldText(int field)
{
    switch (field) {
        case FF_PAYMENT:
            if (OpenDok.prof.partyMode != 0)
                return entryText(G_PAYMENT, z4readLong(hDokument, z4fieldNumber(hDokument, QStringLiteral("PLATNOSC"))),
                                 T_NAME)
                    .trimmed();
            // With partyMode 0 there is no payment form to show. Asking for this field then
            // refills the contractor block with the target warehouse as a side effect, and the
            // payment text itself is empty.
            if (OpenDok.idm2 > 0 && OpenDok.partyRecNo > 0 && hMagazyny != 0) {
                db4KeepState keep(hMagazyny);
                if (z4go(hMagazyny, OpenDok.partyRecNo) == 0) {
                    c7writeJ(QString::number(z4readLong(hMagazyny, F_MG_INDEKS)), 1, hOsoby, F_OS_INDEKS);
                    c7writeJ(z4readStr(hMagazyny, F_MG_NAZWA), 1, hOsoby, F_OS_NAZWA);
                    for (int f = 5; f <= 8; ++f) c7writeJ(z4readStr(hMagazyny, f), 1, hOsoby, f + 1);
                }
            }
            return QString();
        case FF_PAYDATE: {
            // A blank or zero CDATAP means no payment date and shows as empty text instead of
            // being turned into a date.
            const std::int32_t day = z4readStr(hDokument, z4fieldNumber(hDokument, QStringLiteral("CDATAP"))).toInt();
            return day > 0 ? fm4dateShort(day) : QString();
        }
        case FF_TOPAY: return formText(FF_GROSS);
        case FF_TRANSPORT:
            return entryText(G_TRANSPORT, z4readLong(hDokument, z4fieldNumber(hDokument, QStringLiteral("TRANSPORT"))),
                             T_NAME)
                .trimmed();
        // A document without a number shows no issue date, although OpenDok.DATA may already hold
        // one.
        case FF_ISSUE: return OpenDok.NUMER.trimmed().isEmpty() ? QString() : fm4dateText(OpenDok.DATA);
        case FF_MAG: {
            if (OpenDok.magRecNo <= 0 || hMagazyny == 0) return QString();
            db4KeepState keep(hMagazyny);
            return z4go(hMagazyny, OpenDok.magRecNo) == 0 ? z4readStr(hMagazyny, F_MG_NAZWA) : QString();
        }
        case FF_DISCOUNT: return percentText(OpenDok.RABAT);
        // The finder list's columns.
        case 45:
        case 70:
        case 71:
        case 72:
        case 73:
        case 74:
        case 75:
        case 76: return fnd__CellText(field);
        default: return QString();
    }
}

void app_DokFieldWrite(int field, const QString& text)
{
    // The record holds the entry's number and not its text, so the name is matched again here.
    // Text that matches nothing stores the number of the group's default entry.
    if (field == FF_TRANSPORT)
        z4writeLong(entryByPrefix(G_TRANSPORT, text), hDokument, z4fieldNumber(hDokument, QStringLiteral("TRANSPORT")));
    else if (field == FF_PAYMENT)
        z4writeLong(entryByPrefix(G_PAYMENT, text), hDokument, z4fieldNumber(hDokument, QStringLiteral("PLATNOSC")));
    else if (field == FF_PAYDATE) {
        // The date is stored as the text of a day number. Text that is not a date gives no
        // positive value and is stored blank, which app_DokFieldText shows as no date.
        const std::int32_t v = fm4textDateValue(text.trimmed());
        z4writeStr(v > 0 ? fm4dayNumber(v) : QString(), hDokument, z4fieldNumber(hDokument, QStringLiteral("CDATAP")));
    }
}

std::int16_t app_DokTextChanged(int field)
{
    if (field == 26) {
        if (editGranted() && mainWindowExists()) memo4Edit(mainWindow(), 26);
    } else if (field == 51) {
        // The change is paid minus due: 100 paid on 80 shows 20. Paying 50 on 80 gives -30, which
        // has not the sign of the amount due, so dashes are shown. On a negative document -100
        // against -80 gives -20 and is shown. An unreadable payment shows dashes too.
        const std::optional<Money> paid = fm4typedNumber(c7readJ(5, hDokument, 51));
        const Money toPay = fm4typedNumber(formText(FF_TOPAY)).value_or(Money());
        const Money change = paid.value_or(Money()) - toPay;
        const bool shown = paid && ((change >= Money() && toPay >= Money()) || (change < Money() && toPay < Money()));
        c7writeJ(shown ? fm4money(change) : QStringLiteral(" - - - - -"), 5, hDokument, 52);
    } else {
        app_ListPrepare(hDokument, field);
    }
    return 0;
}

QString app_OsobaFieldText(int field)
{
    switch (field) {
        case 35: return slow4getText(z4readStr(hOsoby, 1), G_GROUP, z4readLong(hOsoby, F_OS_GRUPA), T_NAME).trimmed();
        case 31:
            // The third character of TYP marks a producer: "--P-" gives "Pr", while "---" or a
            // text shorter than three characters gives nothing.
            return z4readChars(hOsoby, F_OS_TYP).toUpper().mid(2, 1) > QLatin1String("-") ? QStringLiteral("Pr")
                                                                                          : QString();
        case 43: {
            const QString city = z4readStr(hOsoby, F_OS_KODMIASTO), street = z4readStr(hOsoby, F_OS_ULNR);
            return city.isEmpty() ? street : city + QStringLiteral(", ") + street;
        }
        default: return QString();
    }
}

void app_OsobaFieldWrite(int field, const QString& text)
{
    if (field == 35) z4writeLong(entryByPrefix(G_GROUP, text), hOsoby, F_OS_GRUPA);
}

void app_ListPrepare(dbHndl table, int field)
{
    // The prefix narrows a list over the whole dictionary to one group of the document's branch. A
    // handle of 0 is a list not yet declared and is passed over.
    const auto prefix = [](std::int16_t list, int group) {
        if (list != 0) ll7setPrefix(list, slow4keyNr(branch(), group, -1));
    };
    // FLAGS<'1' leaves out warehouses under stocktaking, the same mark that magUsable tests. A
    // filter stays on its table until another call sets a new one, so each case sets the whole
    // filter it needs, and kinds M and K set an empty one.
    const QString active = QStringLiteral("FLAGS<'1'");
    if (table == hOsoby && field == 35)
        prefix(dokLists.contractorGroup, G_GROUP);
    else if (table == hDokument && field == FF_PAYMENT)
        prefix(dokLists.paymentForm, G_PAYMENT);
    else if (table == hDokument && field == FF_TRANSPORT)
        prefix(dokLists.transport, G_TRANSPORT);
    else if ((table == hMagazyny && field == 4) || (table == hOsoby && field == 30))
        z4setFilterExpr(hMagazyny, active);
    else if (table == hDokument && field == FF_MAG)
        z4setFilterExpr(hMagazyny, isKind({"M", "K"}) ? QString() : active);
    else if (table == hDokument && field == 45)
        z4setFilterExpr(hDokument, QStringLiteral("TYP<>'S'"));
    else if (table == hOsoby && field == 34)
        z4setFilterExpr(hOsoby, QString());
}

namespace {

void unlockContractorControls()
{
    for (int f : std::initializer_list<int>{F_OS_INDEKS, F_OS_NAZWA, F_OS_NAZWASK, F_OS_ULNR, F_OS_KODMIASTO, F_OS_TEL,
                                            F_OS_FAX, F_OS_NIP, int(35)})
        c7setLocked(1, hOsoby, f, false);
}

bool formHoldsNewContractor()
{
    // Record 0 under edit is a block being filled in for a new contractor. The check then lets the
    // further fields be typed without starting the new contractor over again.
    const c7Binding* b = c7binding(1, hOsoby);
    return b && b->recNo == 0 && b->editState != 0;
}

// The stored text of a contractor field, as the block compares it.
QString contractorValue(int field)
{
    // The number is read as a number and written out again, so blanks that pad it in the record do
    // not spoil the comparison with the typed text.
    if (field == F_OS_INDEKS) return QString::number(z4readLong(hOsoby, F_OS_INDEKS));
    return z4readStr(hOsoby, field).toUpper();
}

// The text must come trimmed and in upper case. On true hOsoby stands on the record found, which
// may match only the beginning of the text's key, so the caller still compares the whole value.
bool seekContractor(int field, QString& text)
{
    const auto byNumber = [&] {
        bool ok = false;
        const int n = text.toInt(&ok);
        return ok && n > 0 && z4seek(hOsoby, QStringLiteral("DkINDEKS"), dbf4keyDkINDEKS(OpenDok.IDLAN, n)) == 0;
    };
    switch (field) {
        case F_OS_INDEKS: return byNumber();
        case F_OS_NAZWA:
            // The name field also accepts a number or a code. After a hit by code the text is
            // changed to the contractor's name; without that the caller's comparison of name with
            // typed text would reject the record.
            if (byNumber()) return true;
            if (z4seek(hOsoby, QStringLiteral("DkKOD"), text) == 0) {
                text = z4readStr(hOsoby, F_OS_NAZWA).toUpper();
                return true;
            }
            return z4seek(hOsoby, QStringLiteral("DkNAZWA"), text) == 0;
        case F_OS_NAZWASK: return z4seek(hOsoby, QStringLiteral("DkNAZWASK"), text) == 0;
        case F_OS_ULNR:
            // An address finds a contractor only while the name is blank, so correcting the street
            // of a named contractor does not swap it for another one.
            return c7readJ(1, hOsoby, F_OS_NAZWA).trimmed().isEmpty()
                && z4seek(hOsoby, QStringLiteral("DkADRES"), text) == 0;
        case F_OS_NIP: return z4seek(hOsoby, QStringLiteral("DkNIP"), text) == 0;
        default: return false;
    }
}

// The document without contractor and the block cleared for a new one.
void beginNewContractor()
{
    c7clearRecord(1, hOsoby);
    c7startEdit(1, hOsoby);
    dok__SetOsoba(0);
}

void takeContractorPayment()
{
    if (OpenDok.toReceipt != 0) return;
    const std::int32_t plat = z4readLong(hOsoby, F_OS_PLAT);
    if (plat > 0) {
        c7writeJ(entryText(G_PAYMENT, plat, T_NAME).trimmed(), 1, hDokument, FF_PAYMENT);
        int days = entryText(G_PAYMENT, plat, T_DAYS).trimmed().toInt();
        const QString max = z4readStr(hOsoby, F_OS_MAXPLAT);
        // MAXPLAT caps the days of the payment form: 30 days with a MAXPLAT of 14 gives 14, so an
        // issue date of 10 March is due on 24 March. A blank MAXPLAT sets no cap.
        if (!max.isEmpty()) days = std::min(days, max.toInt());
        c7writeJ(fm4dateText(fm4addDays(issueDateOrToday(), days)), 1, hDokument, FF_PAYDATE);
    } else if (OpenDok.prof.paymentView == 2) {
        // A contractor without a payment form of its own clears both fields when paymentView is 2,
        // so the former contractor's terms do not stay on the document.
        c7writeJ(QString(), 1, hDokument, FF_PAYMENT);
        c7writeJ(QString(), 1, hDokument, FF_PAYDATE);
    }
}

std::int16_t searchWindowContractor(const QString& text)
{
    const QString t = text.trimmed().toUpper();
    if (t.isEmpty() || hOsoby == 0) return 0;
    bool ok = false;
    const int n = t.toInt(&ok);
    // The first hit wins, in the order number, code, short name. The number is sought in the
    // program's branch, since the search window does not depend on the open document. A miss
    // leaves the text as typed.
    const bool found
        = (ok && n > 0 && z4seek(hOsoby, QStringLiteral("DkINDEKS"), dbf4keyDkINDEKS(dokProgram.curBranch, n)) == 0)
        || z4seek(hOsoby, QStringLiteral("DkKOD"), t) == 0 || z4seek(hOsoby, QStringLiteral("DkNAZWASK"), t) == 0;
    return found ? replaceWith(z4readStr(hOsoby, F_OS_NAZWA)) : 0;
}

} // namespace

std::int16_t app_OsobaFieldCheck(int field, const QString& typed)
{
    // Field 34 belongs to the search window and is handled before the document's mode and lock are
    // considered. With partyMode 0 the same block names a target warehouse, and with 2 it is not
    // checked.
    if (field == 34) return searchWindowContractor(typed);
    if (OpenDok.prof.partyMode == 0) return app_MagTargetCheck(field, typed);
    if (OpenDok.prof.partyMode == 2) return 0;
    if (!editGranted()) return 1;
    if (field == 35) {
        const int n = entryByPrefix(G_GROUP, typed);
        OpenDok.rabatGroup = n;
        return replaceWith(entryText(G_GROUP, n, T_NAME).trimmed());
    }
    if (field != F_OS_INDEKS && field != F_OS_NAZWA && field != F_OS_NAZWASK && field != F_OS_ULNR && field != F_OS_NIP)
        return 0;
    if (isKind({"S", "F"}) && OpenDok.connMode == 1) return 0;
    QString text = typed;
    while (!text.isEmpty() && text.front().isSpace()) text.remove(0, 1);
    text = text.toUpper();
    // A field that was blank on entry and is still blank says nothing about the contractor, so the
    // one on the document stays.
    if (text.trimmed().isEmpty() && OpenDok.IDDK > 0 && c7getEntryText().trimmed().isEmpty()) return 0;
    const QString wanted = text.trimmed();

    bool found = false;
    // The contractor comes from one of three places: the record picked in a list, the document's
    // present one if the text still fits it, or a seek by the typed text. The pick is used once
    // and then forgotten. Its stored value replaces the text, so a user who typed only the first
    // letters still passes the comparison below.
    if (dokChosen.contractor > 0) {
        found = z4go(hOsoby, dokChosen.contractor) == 0;
        dokChosen.contractor = 0;
        if (found) text = contractorValue(field);
    } else if (OpenDok.partyRecNo > 0 && z4go(hOsoby, OpenDok.partyRecNo) == 0
               && contractorValue(field).trimmed() == wanted) {
        found = true;
    } else {
        text = wanted;
        found = !wanted.isEmpty() && seekContractor(field, text);
    }

    // The whole value is compared because a seek also succeeds on a key that merely begins with
    // the text. "KOW" does not select a contractor named "KOWALSKI"; it counts as not found and
    // may start a new contractor.
    if (!found || contractorValue(field).trimmed() != text.trimmed()) {
        // A contractor typed as new.
        if (OpenDok.IDDK <= 0) {
            unlockContractorControls();
            if (formHoldsNewContractor()) return 0;
        }
        // A new contractor needs the state "S", a profile that allows editing the party, and right
        // 14. If one of them is lacking the text is refused.
        if (OpenDok.dokState != QLatin1String("S") || OpenDok.prof.editParty == 0) return 1;
        if (!a4checkRight(14)) return 1;
        beginNewContractor();
        return 0;
    }

    // The contractor already on the document is not set again, since that would overwrite its
    // payment form and, on a return, empty the lines.
    if (searchPanelShown() || z4readStr(hOsoby, F_OS_IDDK).toInt() == OpenDok.IDDK) return 0;
    if (ut4OsobaBlocked(true)) {
        z4unlock(hOsoby);
        return 1;
    }
    const std::int32_t rec = z4recNo(hOsoby);
    c7readRow(1, hOsoby, rec);
    if (z4lockCurrent(hOsoby) != 0) {
        refuseBox(QStringLiteral("NEWPERSONLOCKED"),
                  QStringLiteral("Dany kontrahent jest w tej chwili zablokowany przez innego użytkownika. Nie można "
                                 "wpisać go na dokument."),
                  144);
        // The block was already filled from the record above, so a failed lock has to undo that.
        // The document is left without a contractor, not with the former one.
        c7clearRecord(1, hOsoby);
        dok__SetOsoba(0);
        c7swapEntryText(QString());
        z4unlock(hOsoby);
        return 1;
    }
    // The payment terms are read from the current record of hOsoby, so they are taken while it
    // still stands on the contractor found. The id and the reply text below are read before
    // dok__SetOsoba for the same reason.
    takeContractorPayment();
    const std::int32_t iddk = z4readStr(hOsoby, F_OS_IDDK).toInt();
    const QString stored = field == F_OS_INDEKS ? QString::number(z4readLong(hOsoby, field)) : z4readStr(hOsoby, field);
    dok__SetOsoba(iddk, rec);
    fr7keepFocus();
    // The focus goes to the first place that accepts it: payment form, transport, then the lines
    // grid.
    if (c7setFocus(1, hDokument, FF_PAYMENT) != 0 && c7setFocus(1, hDokument, FF_TRANSPORT) != 0)
        if (LiveTbl* l = g4tbl(dokLinesTable); l && l->grid) l->grid->setFocus();
    // The goods that can be returned depend on the contractor, so the lines are made again after
    // dok__SetOsoba has put the new one on the document.
    if (isKind({"S", "F"}) && OpenDok.connMode != 1) prepareReturnAgain();
    return replaceWith(stored);
}

std::int16_t app_OsobaTextChanged(int field)
{
    // Typing cancels a pick from the list. Otherwise the next check would take the picked record
    // in place of the text typed after it.
    dokChosen.contractor = 0;
    if (OpenDok.prof.partyMode == 1 && OpenDok.prof.editParty != 0
        && (field == F_OS_INDEKS || field == F_OS_NAZWA || field == F_OS_NAZWASK || field == F_OS_ULNR
            || field == F_OS_NIP)) {
        const c7Binding* b = c7binding(1, hOsoby);
        // Emptying one of the identifying fields of a stored contractor takes the contractor off
        // the document at once. The text kept from entering the field is emptied as well, so the
        // later check does not compare with the contractor just removed.
        if (c7readJ(1, hOsoby, field).isEmpty() && b && b->recNo > 0) {
            c7clearRecord(1, hOsoby);
            unlockContractorControls();
            c7swapEntryText(QString());
            dok__SetOsoba(0);
        }
    }
    app_ListPrepare(hOsoby, field);
    return 0;
}

// --- Goods -------------------------------------------------------------------------------

namespace {

// TOW_HURT
enum : int {
    F_TH_IDLAN = 1,
    F_TH_IDT = 2,
    F_TH_NRT = 3,
    F_TH_NAZWA = 4,
    F_TH_JEDNOSTKA = 5,
    F_TH_GRUPA = 6,
    F_TH_VAT = 7,
    F_TH_PROD = 14,
    F_TH_FLAGS = 18,
    F_TH_MARZA = 20,
    F_TH_KODPAS = 21,
    F_TH_KSIEG = 26,
    F_TH_NUM2 = 27,
    F_TH_NAZWA2 = 28,
};
// The goods lists' picture column and the program's picture strip.
constexpr std::int16_t kGoodsPicColumn = 1;
constexpr std::int16_t kGoodsPicStrip = 10;
enum : int { G_UNIT = 3, G_GOODS = 7, G_ACCOUNT = 16 };

// A stored number is read in the branch of the goods record itself; goodsEntry and goodsEntryName
// work on typed text and use the program's branch.
QString goodsBranchText(int group, int n)
{
    return n > 0 ? slow4getText(z4readStr(hTowHurt, F_TH_IDLAN), group, n, T_NAME).trimmed() : QString();
}

int goodsEntry(int group, const QString& text)
{
    const int n = slow4findNrPrefix(dokProgram.curBranch, group, text.trimmed(), T_NAME);
    return n > 0 ? n : slow4defaultNr(dokProgram.curBranch, group, 0);
}

QString goodsEntryName(int group, int n)
{
    return n > 0 ? slow4getText(dokProgram.curBranch, group, n, T_NAME).trimmed() : QString();
}

// The record of the new-goods window (0 for a new goods item).
std::int32_t windowRecord()
{
    const c7Binding* b = c7binding(2, hTowHurt);
    return b ? b->recNo : 0;
}

// A key without the blanks that pad it.
QString unpadded(const QString& key)
{
    qsizetype n = key.size();
    while (n > 0 && key.at(n - 1) == QLatin1Char(' ')) --n;
    return key.left(n);
}

// The goods of the program's branch whose whole key in the tag is the key, other than the
// window's. The seek finds a key that only begins with the one sought ("A-100" for "A-1"),
// so every record from the one found on is compared whole, and the window's own record is
// passed over.
bool otherGoodsWith(const QString& tag, const QString& key, QString& name)
{
    db4KeepState keep(hTowHurt);
    z4setFilterExpr(hTowHurt, QStringLiteral("IDLAN='") + dokProgram.curBranch + QLatin1Char('\''));
    // Both sides are compared without trailing blanks, and the typed key in upper case. A blank
    // key is never a duplicate, so goods without a number or bar code do not clash with each
    // other.
    const QString wanted = unpadded(cp1250::upperText(key));
    bool found = false;
    if (!wanted.isEmpty()) {
        const std::int32_t own = windowRecord();
        for (std::int16_t r = z4seek(hTowHurt, tag, wanted); r == 0 && z4eof(hTowHurt) == 0; r = z4skip(hTowHurt, 1)) {
            // Equal keys stand together in the tag, so the first different key ends the run.
            // Seeking "A-1" over "A-1" (the window's own), "A-1" and "A-100" skips the first
            // record and reports the second; without the second it stops at "A-100" with nothing
            // found.
            if (unpadded(z4keyValue(hTowHurt)) != wanted) break;
            if (z4recNo(hTowHurt) != own) {
                found = true;
                break;
            }
        }
    }
    // The name is read while the table still stands on the duplicate, before the filter is taken
    // off.
    if (found) name = z4readStr(hTowHurt, F_TH_NAZWA);
    z4setFilterExpr(hTowHurt, QString());
    return found;
}

std::int16_t goodsRefusal(const QString& id, const QString& text)
{
    // The goods checks answer 5 after their message, not the 1 used by the document's checks.
    if (!id.isEmpty()) boxNext(id);
    suiteBeep();
    ib7msg(text, 64);
    return 5;
}

} // namespace

// The margin as typed: the digits before the first other character of its first 7, with
// a point for the decimals, to one decimal place (a half to the even neighbour).
QString app_MarginText(const QString& typed)
{
    const QString head = typed.trimmed().left(7);
    QString whole, frac;
    bool point = false;
    for (QChar c : head) {
        if (c.isDigit())
            (point ? frac : whole) += c;
        else if (c == QLatin1Char('.') && !point)
            point = true;
        else
            break;
    }
    // "12.25" gives 122 tenths with the rest "5": an exact half on an even digit, so 12.2%.
    // "12.35" has 123 and goes up to 12.4%, and "12.251" is above the half and gives 12.3%. A
    // comma ends the reading, so "7,5" becomes 7%, and blank text becomes 0%.
    std::int64_t tenths = whole.toLongLong() * 10 + (frac.isEmpty() ? 0 : frac.at(0).digitValue());
    const QString rest = frac.mid(1);
    if (!rest.isEmpty()) {
        // The half is padded to the length of the rest, "50" for "51", because only strings of
        // equal length compare like the numbers they show.
        const QString half = QStringLiteral("5") + QString(rest.size() - 1, QLatin1Char('0'));
        if (rest > half || (rest == half && tenths % 2 != 0)) ++tenths;
    }
    const QString text = tenths % 10 == 0
        ? QString::number(tenths / 10)
        : QString::number(tenths / 10) + QLatin1Char('.') + QString::number(tenths % 10);
    return text + QLatin1Char('%');
}

std::int16_t app_TowFieldCheck(int field, const QString& text)
{
    QString name;
    switch (field) {
        case F_TH_NRT:
            if (otherGoodsWith(QStringLiteral("ThNRT"), text.trimmed(), name))
                return goodsRefusal(QStringLiteral("WRONGTOWNUM"),
                                    QStringLiteral("Numer, który właśnie podano jest już przypisany do towaru ") + name
                                        + QLatin1Char('.'));
            return 0;
        case F_TH_MARZA: return replaceWith(app_MarginText(text));
        case F_TH_KODPAS: {
            // The code is padded before the search so that it is compared in the form it will be
            // stored in. It must differ from other goods' bar codes and also from their numbers.
            const QString code = pj4pad6(text);
            if (otherGoodsWith(QStringLiteral("ThKODPAS"), code, name))
                return goodsRefusal(QString(),
                                    QStringLiteral("Kod kreskowy, który właśnie podano jest już przypisany do towaru '")
                                        + name + QStringLiteral("'."));
            if (otherGoodsWith(QStringLiteral("ThNRT"), code, name))
                return goodsRefusal(
                    QString(),
                    QStringLiteral("Kod kreskowy, który właśnie podano jest identyczny z numerem towaru '") + name
                        + QStringLiteral("'. Kod taki nie może zostać przypisany do bieżącego towaru."));
            return replaceWith(code);
        }
        case 36: return replaceWith(goodsEntryName(G_UNIT, goodsEntry(G_UNIT, text)));
        case 38: return replaceWith(text.trimmed().isEmpty() ? vat4DefaultName() : vat4RateText(true, vat4Find(text)));
        case 54: {
            const int n = goodsEntry(G_GOODS, text);
            // The goods group brings its margin, kept in text 7 of the entry, only into a blank
            // field; a margin already typed is not overwritten.
            if (c7readJ(2, hTowHurt, F_TH_MARZA).trimmed().isEmpty())
                c7writeJ(slow4getText(dokProgram.curBranch, G_GOODS, n, T_DAYS).trimmed() + QLatin1Char('%'), 2,
                         hTowHurt, F_TH_MARZA);
            return replaceWith(goodsEntryName(G_GOODS, n));
        }
        case 55: {
            if (hOsoby == 0) return replaceWith(QString());
            db4KeepState keep(hOsoby);
            const QString t = text.trimmed().toUpper();
            bool ok = false;
            const int n = t.toInt(&ok);
            // Digits are taken as a contractor number and anything else as a short name; neither
            // is retried as the other. A producer that is not found keeps its text, since
            // app_TowFieldWrite offers to add it.
            const bool found = !t.isEmpty()
                && ((ok && z4seek(hOsoby, QStringLiteral("DkINDEKS"), dbf4keyDkINDEKS(dokProgram.curBranch, n)) == 0)
                    || (!ok && z4seek(hOsoby, QStringLiteral("DkNAZWASK"), t) == 0));
            if (found) return replaceWith(z4readStr(hOsoby, F_OS_NAZWASK));
            evntS[1] = QString();
            return 0;
        }
        case 58: return replaceWith(goodsEntryName(G_ACCOUNT, goodsEntry(G_ACCOUNT, text)));
        default: return 0;
    }
}

namespace {

bool goodsIsService()
{
    const std::int32_t g = z4readLong(hTowHurt, F_TH_GRUPA);
    // Goods are a service when text 5 of their group is not blank. Goods without a group are never
    // a service.
    return g > 0 && !slow4getText(z4readStr(hTowHurt, F_TH_IDLAN), G_GOODS, g, 5).trimmed().isEmpty();
}

// The physical stock in the document's warehouse, the available one in brackets when it
// differs.
QString goodsStockText()
{
    Money available, physical;
    tm4Stan(z4readStr(hTowHurt, F_TH_IDLAN), OpenDok.IDM, z4readStr(hTowHurt, F_TH_IDT).toInt(), available, physical);
    // With 10 in stock and 7 available the text reads like "10 (7)"; with both equal the brackets
    // are left out.
    QString t = fm4formatMask(physical, {});
    if (available != physical) t += QStringLiteral(" (") + fm4formatMask(available, {}) + QLatin1Char(')');
    return t;
}

QString goodsPriceText()
{
    return fm4money(ut4TowCena(OpenDok.retailPrices != 0, OpenDok.vatFromGross != 0)) + QStringLiteral(" zł");
}

bool isGoodsList(std::int16_t list)
{
    // Lists not yet declared hold the handle 0, so without this test a list number of 0 would
    // match them.
    if (list == 0) return false;
    for (std::int16_t l :
         {dokLists.goodsByName, dokLists.goodsByNumber, dokLists.goodsByNameWide, dokLists.goodsByNumberWide})
        if (l == list) return true;
    return false;
}

// The picture of the goods list row being filled (evntI(6), list evntI(7)): a service, a
// goods item in stock, a kit; a goods item blocked for the kind in the document's
// warehouse shows its own picture. The cells of the layout with the goods panel are 2
// further on.
void goodsRowPicture(int field)
{
    if (!isGoodsList(evntI[7])) return;
    const std::int16_t row = evntI[6];
    const QString branch = z4readStr(hTowHurt, F_TH_IDLAN);
    const std::int32_t idt = z4readStr(hTowHurt, F_TH_IDT).toInt();
    // Later tests override earlier ones: a service gives 23, available stock 20, the kit mark 34,
    // and nothing leaves -1. The goods panel then moves these to 25, 22 and 36, while -1 is not
    // moved.
    int cell = -1;
    if (goodsIsService()) {
        cell = 23;
    } else {
        Money available, physical;
        tm4Stan(branch, OpenDok.IDM, idt, available, physical);
        if (available > Money()) cell = 20;
    }
    if ((z4readStr(hTowHurt, F_TH_FLAGS).left(1).toInt() & 2) != 0) cell = 34;
    if (cell >= 0 && dokGoodsPanelShown) cell += 2;
    // The block picture comes last, so it wins over the others and is not shifted by the panel;
    // its two values already depend on the field. Without a chosen warehouse there is nothing to
    // look up.
    if (OpenDok.IDM > 0 && tow__IsBlocked(OpenDok.RDOK, tm4Blok(branch, OpenDok.IDM, idt)))
        cell = field == 39 ? 28 : 32;
    ll7setRowPic(row, kGoodsPicColumn, kGoodsPicStrip, static_cast<std::int16_t>(cell));
}

// The producer typed as new: asked, then appended to OSOBY. True when appended (OSOBY
// stands on it).
bool appendProducer(const QString& text, const QString& typ)
{
    boxNext(QString());
    if (ib7ask(QStringLiteral("Czy dopisać nowego producenta '") + text + QStringLiteral("' ?\r\n")
                   + QStringLiteral("(dane producenta będą do uzupełnienia w kartotece kontrahentów)"),
               36)
        != IB7_YES)
        return false;
    const std::int32_t number = ut4NextOsobaIndeks();
    if (z4appendBlank(hOsoby) <= 0) return false;
    z4writeStr(dokProgram.curBranch, hOsoby, 1);
    z4writeLong(number, hOsoby, F_OS_INDEKS);
    z4writeLong(1, hOsoby, F_OS_GRUPA);
    z4writeStr(dokBookselling ? QStringLiteral("Wydawnictwo ") + cp1250::upperText(text) : text, hOsoby, F_OS_NAZWA);
    z4writeStr(text, hOsoby, F_OS_NAZWASK);
    z4writeStr(typ, hOsoby, F_OS_TYP);
    // The record is flushed before its lock is dropped, so others do not get at it half filled.
    z4flush(hOsoby);
    z4unlock(hOsoby);
    return true;
}

// A producer by short name; false when none.
bool seekProducer(const QString& text)
{
    return !text.isEmpty() && z4seek(hOsoby, QStringLiteral("DkNAZWASK"), cp1250::upperText(text)) == 0;
}

} // namespace

QString app_TowFieldText(int field)
{
    switch (field) {
        case 39:
            // Asking for the text of field 39 or 44 also sets the picture of the row being filled,
            // so these two cases are meant for a list that is drawing its rows.
            goodsRowPicture(field);
            return goodsIsService() ? QStringLiteral("(usługa)") : QStringLiteral("ilość: \n\r") + goodsStockText();
        case 40: {
            QString t = goodsPriceText();
            const std::int32_t pack = z4readLong(hTowHurt, z4fieldNumber(hTowHurt, QStringLiteral("JMOP")));
            if (pack > 0 && !dokRetail) t += QStringLiteral("\r\n pak: ") + QString::number(pack);
            return t;
        }
        case 44: {
            goodsRowPicture(field);
            const QString producer = app_TowFieldText(55);
            QString t = z4readStr(hTowHurt, F_TH_NAZWA) + QStringLiteral("\r\n");
            if (!producer.isEmpty()) t += QLatin1Char('(') + producer + QStringLiteral(") ");
            t += z4readStr(hTowHurt, F_TH_NAZWA2) + QStringLiteral("\r\n") + goodsPriceText() + QStringLiteral(" ,");
            return t + (goodsIsService() ? QStringLiteral("(usługa)") : QStringLiteral(" ilość: ") + goodsStockText());
        }
        case 36: return goodsBranchText(G_UNIT, z4readLong(hTowHurt, F_TH_JEDNOSTKA));
        case 38: return vat4RateText(true, static_cast<std::int16_t>(z4readLong(hTowHurt, F_TH_VAT)));
        case 45: {
            const QString producer = app_TowFieldText(55);
            const QString name2 = z4readStr(hTowHurt, F_TH_NAZWA2);
            return z4readStr(hTowHurt, F_TH_NAZWA) + QStringLiteral("\r\n")
                + (producer.isEmpty() ? name2 : QLatin1Char('(') + producer + QStringLiteral(") ") + name2);
        }
        case 54: return goodsBranchText(G_GOODS, z4readLong(hTowHurt, F_TH_GRUPA));
        case 55: {
            const std::int32_t prod = z4readStr(hTowHurt, F_TH_PROD).toInt();
            if (prod == 0) return QString();
            // hOsoby serves as a one-record cache: it is sought only when it does not already
            // stand on the producer, which saves a seek for neighbouring rows. The table may be
            // left on another record afterwards. A producer that is not found shows its id, as in
            // "(? 15)".
            if (hOsoby != 0 && z4readStr(hOsoby, F_OS_IDDK).toInt() != prod
                && z4seek(hOsoby, QStringLiteral("DkIDDK"), dbf4keyDkIDDK(z4readStr(hTowHurt, F_TH_IDLAN), prod)) != 0)
                return QStringLiteral("(? ") + QString::number(prod) + QLatin1Char(')');
            return z4readStr(hOsoby, F_OS_NAZWASK);
        }
        case 56: {
            const QString nrt = z4readStr(hTowHurt, F_TH_NRT);
            // A long number is broken after six characters to fit the narrow column: "12345678"
            // shows "123456" with "78" below it.
            return nrt.size() > 6 ? nrt.left(6) + QStringLiteral("\r\n") + nrt.mid(6) : nrt;
        }
        case 57: return z4readStr(hTowHurt, F_TH_NRT);
        case 58: {
            const std::int32_t n = z4readLong(hTowHurt, F_TH_KSIEG);
            // Goods without an account group show the name of entry 4.
            return goodsBranchText(G_ACCOUNT, n == 0 ? 4 : n);
        }
        default: return QString();
    }
}

QString app_TowMagFieldText(int field)
{
    if (field != 21 || hTowMag == 0) return QString();
    const QString idm = z4readChars(hTowMag, 2);
    if (hMagazyny != 0) {
        db4KeepState keep(hMagazyny);
        if (z4seek(hMagazyny, QStringLiteral("MgIDM"), dbf4keyMgIDM(z4readStr(hTowMag, 1), idm.trimmed().toInt())) == 0)
            return z4readStr(hMagazyny, F_MG_NAZWA);
    }
    // A warehouse that is gone: its id.
    return QLatin1Char('?') + QString::number(idm.trimmed().toInt());
}

void app_TowFieldWrite(int field, const QString& text)
{
    switch (field) {
        case 36: z4writeLong(goodsEntry(G_UNIT, text), hTowHurt, F_TH_JEDNOSTKA); break;
        case 38: z4writeLong(vat4Find(text.trimmed().isEmpty() ? vat4DefaultName() : text), hTowHurt, F_TH_VAT); break;
        case 54: {
            const std::int32_t old = z4readLong(hTowHurt, F_TH_GRUPA);
            const int n = goodsEntry(G_GOODS, text);
            z4writeLong(n, hTowHurt, F_TH_GRUPA);
            const auto service = [](std::int32_t group) {
                return group > 0 && !slow4getText(dokProgram.curBranch, G_GOODS, group, 5).trimmed().isEmpty();
            };
            // The stock records are changed only when the service mark really differs between the
            // old and the new group; a move between two ordinary groups leaves them alone. That is
            // why the old group is read before the new one is written.
            if (n != old && service(n) != service(old)) {
                // The stock records carry the service mark of the goods' group.
                const int kit = z4readStr(hTowHurt, F_TH_FLAGS).left(1).toInt() & 2;
                // The goods' kit bit 2 becomes 4 in the stock flags and a service adds 1: a kit in
                // a service group gets 5, a kit in an ordinary group 4, and plain goods 0.
                tm4SetFlags(z4readStr(hTowHurt, F_TH_IDLAN), z4readStr(hTowHurt, F_TH_IDT).toInt(),
                            db4digitChar(static_cast<std::int16_t>((kit ? 4 : 0) + (service(n) ? 1 : 0))));
            }
            break;
        }
        case 55: {
            if (hOsoby == 0) break;
            db4KeepState keep(hOsoby);
            const QString t = text.trimmed();
            bool found = seekProducer(t);
            // Declining the question, or a failed append, leaves the goods without a producer:
            // F_TH_PROD is set to 0 below.
            if (!found && !t.isEmpty()) found = appendProducer(t, QStringLiteral("--P-"));
            if (!found) {
                z4writeLong(0, hTowHurt, F_TH_PROD);
                break;
            }
            QString typ = z4readChars(hOsoby, F_OS_TYP);
            // A contractor used as a producer gets the mark P in TYP. If its record is locked
            // elsewhere the mark is skipped, but the goods still receive the producer.
            if (typ.mid(2, 1) != QLatin1String("P") && z4lockCurrent(hOsoby) == 0) {
                // TYP is padded to three characters first, because writing typ[2] in a shorter
                // string would be out of range.
                typ = typ.leftJustified(3, QLatin1Char(' '));
                typ[2] = QLatin1Char('P');
                z4writeStr(typ, hOsoby, F_OS_TYP);
                z4flush(hOsoby);
                z4unlock(hOsoby);
            }
            z4writeStr(z4readStr(hOsoby, F_OS_IDDK), hTowHurt, F_TH_PROD);
            break;
        }
        case 58: {
            const int n = slow4findNrPrefix(dokProgram.curBranch, G_ACCOUNT, text.trimmed(), T_NAME);
            z4writeLong(n > 0 ? n : 1, hTowHurt, F_TH_KSIEG);
            break;
        }
        default: break;
    }
}

namespace {

// The window's field text, and a refusal of the OK check: the box, the focus on the field.
QString goodsText(int field) { return c7readJ(2, hTowHurt, field); }

// The answer 0 stops the OK check; the box comes before the focus so that the user lands on the
// field at fault after closing it.
std::int16_t newTowRefused(const QString& id, const QString& text, ib7Flags flags, int field)
{
    boxNext(id);
    suiteBeep();
    ib7msg(text, flags);
    c7setFocus(2, hTowHurt, field);
    return 0;
}

// A question of the OK check (flags 36): true to go on; No puts the focus on the field.
bool newTowGoesOn(const QString& text, int field)
{
    boxNext(QStringLiteral("WRONGTOWNUM"));
    suiteBeep();
    if (ib7ask(text, 36) == IB7_YES) return true;
    c7setFocus(2, hTowHurt, field);
    return false;
}

} // namespace

// Answers -1 when the goods may be saved and 0 after a refusal or a No. Defaults are filled in
// first, so the tests see the values that will be stored.
std::int16_t app_NewTowCheck()
{
    const c7Binding* b = c7binding(2, hTowHurt);
    // A bound control is needed only to reach its form. Flushing the active field there brings in
    // text still being typed, which the checks below would otherwise miss.
    forms::Control* any = nullptr;
    if (b)
        for (const auto& c : b->CtrlTbl)
            if (c) {
                any = c;
                break;
            }
    if (any) c7flushActive(any->parentForm());
    if (goodsText(38).trimmed().isEmpty()) c7writeJ(vat4DefaultName(), 2, hTowHurt, 38);
    for (const auto& [field, group] : {std::pair{54, int(G_GOODS)}, {36, int(G_UNIT)}, {58, int(G_ACCOUNT)}})
        if (goodsText(field).trimmed().isEmpty())
            c7writeJ(slow4defaultText(dokProgram.curBranch, group, 0, T_NAME).trimmed(), 2, hTowHurt, field);

    const bool isNew = windowRecord() == 0;
    const QString name = goodsText(F_TH_NAZWA).trimmed();
    if (name.isEmpty())
        return newTowRefused(QStringLiteral("NOTOW"), QStringLiteral("Nie podano nazwy towaru."), 16, F_TH_NAZWA);
    QString other;
    // The name is tested for new goods only and by its first 40 characters, so two names that
    // differ later than that count as the same. A duplicate name is refused, whereas duplicate
    // codes and numbers below only raise a question.
    if (isNew && otherGoodsWith(QStringLiteral("ThNAZWA"), name.left(40), other))
        return newTowRefused(QStringLiteral("WRONGTOWNUM"), QStringLiteral("Nazwa towaru powinna być nazwą unikalną!"),
                             64, F_TH_NAZWA);
    const QString code = goodsText(F_TH_KODPAS).trimmed();
    if (!code.isEmpty() && otherGoodsWith(QStringLiteral("ThKODPAS"), code, other)
        && !newTowGoesOn(QStringLiteral("Kod paskowy, który podano jest już przypisany do towaru '") + other
                             + QStringLiteral("', czy kontynuować?"),
                         F_TH_KODPAS))
        return 0;
    const QString num2 = goodsText(F_TH_NUM2).trimmed();
    // Not every table has the tag ThNum2, so its existence is tested before the search uses it.
    if (!num2.isEmpty() && z4tagExists(hTowHurt, QStringLiteral("ThNum2"))
        && otherGoodsWith(QStringLiteral("ThNum2"), num2, other)) {
        QString caption;
        std::int16_t len = 0, indexLen = 0;
        fl4extraField(fl4extraFind(QStringLiteral("NUM2")), caption, len, indexLen);
        if (!newTowGoesOn(caption + QStringLiteral(" który podano jest już przypisany do pozycji ") + other
                              + QStringLiteral(", czy kontynuować?"),
                          F_TH_NUM2))
            return 0;
    }
    const QString number = goodsText(F_TH_NRT).trimmed().toUpper();
    if (isNew && !number.isEmpty() && otherGoodsWith(QStringLiteral("ThNRT"), number, other)
        && !newTowGoesOn(QStringLiteral("Numer, który właśnie podano jest już przypisany do towaru ") + other
                             + QStringLiteral(". Czy kontynuować?"),
                         F_TH_NRT))
        return 0;
    // New goods may have a blank number only when AutoNumTow is on.
    if (isNew && number.isEmpty() && !appSettings.AutoNumTow)
        return newTowRefused(QStringLiteral("NOTOW"), QStringLiteral("Nie podano numeru towaru."), 16, F_TH_NRT);

    if (hOsoby != 0) {
        db4KeepState keep(hOsoby);
        const QString producer = goodsText(55).trimmed();
        // A producer that is neither found nor added is cleared from the window, and the check
        // still passes: the goods can be saved without one.
        if (!seekProducer(producer) && !producer.isEmpty() && !appendProducer(producer, QStringLiteral("--P")))
            c7writeJ(QString(), 2, hTowHurt, 55);
    }
    return -1;
}

namespace {

// The open goods or lot list and the field it was opened for (-1: none).
struct OpenList {
    std::int16_t list = -1;
    int field = -1;
};
OpenList g_openList;

forms::Control* linesGrid()
{
    LiveTbl* l = g4tbl(dokLinesTable);
    return l ? l->grid.data() : nullptr;
}

// The cell editor that raised the change (event 11 names it in evntO(0)), else the lines
// grid's editor of the main window.
forms::Control* cellEditor()
{
    // qobject_cast gives null for a null pointer or another class, which leads to the grid's own
    // editor; without a main window the result is null and the callers open nothing.
    if (auto* c = qobject_cast<forms::Control*>(evntO[0])) return c;
    return mainWindowExists() ? mainWindow().TEdit[1] : nullptr;
}

} // namespace

// The lookup lists over the returns work tables, declared the first time each table is made
// and turned to the table's handle whenever it is opened again.
void app_DefReturnLists(dbHndl table, bool goods)
{
    VtLists& v = vt__Lists();
    constexpr std::int32_t grey = 0x00C0C0C0; // RGB(192, 192, 192)
    constexpr std::int32_t yellow = 0x00EAFFFF; // RGB(255, 255, 234)
    // The definitions outlive the work table. Reopening may give it a new handle, so the stored
    // one has to be replaced or the lists would still point at the old table.
    auto turn = [table](std::int16_t list) {
        if (list > 0 && size_t(list) < ll7Def.size()) ll7Def[size_t(list)].table = table;
    };
    if (!goods) {
        // A handle of 0 means the lists were never declared. This test keeps a second call from
        // adding them again; such a call goes straight on to the handle change.
        if (v.lots == 0) {
            v.lots = ll7addDef(table, QStringLiteral("PzNum"), 1, 4020, 590);
            ll7setLook(v.lots, 3, 0, 3, grey, 0);
            ll7addCols(v.lots, 25, 1920, 26, 900, 27, 1200);
            v.lotsWide = ll7addDef(table, QStringLiteral("PzNum"), 1, 3620, 2164302);
            ll7setLook(v.lotsWide, 8, 0, 3, yellow, 0);
            ll7setPanel(v.lotsWide, 1);
            ll7addCols(v.lotsWide, 30, 1650, 28, 1500);
        }
        turn(v.lots);
        turn(v.lotsWide);
        return;
    }
    if (v.goodsByName == 0) {
        auto def = [table](const char* tag, std::int16_t ret, std::int16_t width, std::int32_t options,
                           std::int16_t rows, std::int16_t lines, std::int32_t back, bool panel) {
            const std::int16_t l = ll7addDef(table, QString::fromLatin1(tag), ret, width, options);
            ll7setLook(l, rows, 1, lines, back, 0);
            if (panel) ll7setPanel(l, 1);
            return l;
        };
        v.goodsByNameWide = def("TzNazwa", 3, 3020, 2164302, 8, 3, yellow, true);
        ll7addCols(v.goodsByNameWide, 23, 320, 26, 700, 20, 6000);
        v.goodsByNumberWide = def("TzNRT", 2, 3020, 2164236, 8, 3, yellow, true);
        ll7addCols(v.goodsByNumberWide, 23, 320, 27, 700, 20, 6000);
        v.goodsByName = def("TzNazwa", 3, 5910, 590, 5, 2, grey, false);
        v.goodsByNumber = def("TzNRT", 2, 5910, 520, 5, 2, grey, false);
        // The two narrow lists differ in their second column: field 26 for the list by name, 27
        // for the list by number.
        for (std::int16_t l : {v.goodsByName, v.goodsByNumber}) {
            ll7addCol(l, 1, 23, 320, {}, {});
            ll7addCol(l, 2, l == v.goodsByName ? 26 : 27, 1200, {}, {});
            ll7addCol(l, 3, 21, 3300, {}, {});
            ll7addCol(l, 4, 22, 1700, {}, {});
        }
    }
    for (std::int16_t l : {v.goodsByNameWide, v.goodsByNumberWide, v.goodsByName, v.goodsByNumber}) turn(l);
}

void app_ReturnRowPicture(std::int16_t cell) { ll7setRowPic(evntI[6], kGoodsPicColumn, kGoodsPicStrip, cell); }

void app_OpenTowList(int field, std::int16_t numberList, std::int16_t nameList, forms::Control* edit)
{
    // Two zeros mean the field has no list; the note of the open list is dropped here without
    // closing a box.
    if (numberList == 0 && nameList == 0) {
        g_openList = {};
        return;
    }
    if (!edit) return;
    QString text;
    if (auto* m = dynamic_cast<forms::MaskEdBox*>(edit))
        text = m->text();
    else if (auto* t = dynamic_cast<forms::TextBox*>(edit))
        text = t->text();
    // The first character picks the list: "12" opens the one by number, "ab" or blank text the one
    // by name.
    const std::int16_t list = !text.isEmpty() && text.at(0).isDigit() ? numberList : nameList;
    if (list == 0) return;
    // When the text moves from one list to the other, or the user to another field, the former box
    // is closed first so that two are not open together.
    if (g_openList.list > 0 && (g_openList.list != list || g_openList.field != field))
        ll7boxClose(g_openList.list, *edit);
    dokLookupGridsBold(!appSettings.DrobnaCzcionka);
    ll7setBackCtrl(list, linesGrid());
    ll7boxOpen(list, *edit, 0);
    g_openList = {list, field};
}

std::int16_t app_TowListOf(int field)
{
    const bool panel = dokGoodsPanelShown;
    const bool goodsColumn = field == 33;
    // Of each layout's pair the first serves the goods column, the second the number column.
    if (hVTow != 0) {
        // With the returns work table open the lists over it are used, so only returnable goods
        // are offered. Here the wide lists go with the goods panel.
        const VtLists& v = vt__Lists();
        if (panel) return goodsColumn ? v.goodsByNameWide : v.goodsByNumberWide;
        return goodsColumn ? v.goodsByName : v.goodsByNumber;
    }
    // The names run the other way here: with the goods panel shown the plain lists are used, and
    // the wide ones without it.
    if (panel) return goodsColumn ? dokLists.goodsByName : dokLists.goodsByNumber;
    return goodsColumn ? dokLists.goodsByNameWide : dokLists.goodsByNumberWide;
}

void app_LineTextChanged(int field)
{
    // Each change of the text drops the goods or lot picked before, which would otherwise be taken
    // for the new text.
    towChosen = {};
    const bool panel = dokGoodsPanelShown;
    if (field == 33 || field == 32) {
        const std::int16_t list = app_TowListOf(field);
        if (field == 33 && list > 0) {
            // The flags are set again on each change, since the right and the profile may differ
            // by document. Without right 10 or askNewGoods both bits are on; a user who may add
            // goods gets them cleared, so a name not in the list can be typed.
            const std::int32_t bits = LL7_COMPLETE | LL7_REFUSE;
            const std::int32_t flags = ll7getFlags(list);
            const bool mayAdd = OpenDok.prof.askNewGoods != 0 && a4hasRight(10);
            ll7setFlags(list, mayAdd ? flags & ~bits : flags | bits);
        }
        // One list is passed for both parts, so the choice by first character makes no difference
        // here.
        app_OpenTowList(field, list, list, cellEditor());
        return;
    }
    if (field == 51) {
        const std::int16_t list = panel ? vt__Lists().lotsWide : vt__Lists().lots;
        if (list <= 0 || hVPz == 0) return;
        // With bit 256 set, lots whose ILE equals ILEROZ are left out; otherwise the empty filter
        // brings them all back.
        z4setFilterExpr(hVPz, (dokSettings.paramRobocze & 256) != 0 ? QStringLiteral("ILE<>ILEROZ") : QString());
        dokLookupGridsBold(!appSettings.DrobnaCzcionka);
        // The prefix comes from the goods id in column 30 of the current line and limits the list
        // to that goods' lots. It must be set before the box opens.
        ll7setPrefix(list, vt__PzKey(g4getCell(dokLinesTable, 30).trimmed().toInt(), QString()));
        forms::Control* edit = cellEditor();
        if (!edit) return;
        ll7setBackCtrl(list, linesGrid());
        ll7boxOpen(list, *edit, 0);
        return;
    }
    app_ListPrepare(hTowDok, field);
}
