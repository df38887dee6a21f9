/*
 * Decides whether the open document may be saved or approved, and fills in some missing header
 * data on the way. app_CheckDok runs its numbered steps over OpenDok and the header form and ends
 * at the first one that fails, usually with a message and the focus on the field concerned. The
 * form is read and written through the app_Form functions, which work only on fields bound to a
 * control. An approval then goes through the fiscal printer and the payment window, whose amount
 * is left in dokPaidAmount.
 */
#include "programs/Dokument/DokSmall.h"
#include "programs/Dokument/DOK_CHECK.h"

#include "programs/Dokument/AA_INIT.h"
#include "programs/Dokument/DOK_FORM.h"
#include "programs/Dokument/DOK_SAVE.h"
#include "programs/Dokument/MVTblFrm.h"
#include "programs/Dokument/SetDruk.h"
#include "programs/Dokument/services6.h"
#include "programs/Dokument/settings.h"

#include "data/BQ_DBLIST.h"
#include "data/BQ_FMT.h"
#include "data/CB_LOCKS.h"
#include "data/CB_STATE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/CB_USER.h"
#include "data/T3_DBF.h"
#include "data/T_PROJ.h"
#include "platform/forms/screen.h"
#include "data/dictionary.h"
#include "trade/AP_DOKCHK.h"
#include "trade/AP_DOKUMENT.h"
#include "trade/AP_UTILS.h"
#include "trade/AP_ZAPIS.h"
#include "trade/dokkinds.h"
#include "trade/opendok.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"
#include "ui/T_ACCESS.h"
#include "views/MV_C7.h"
#include "views/g4editor.h"
#include "views/g7memory.h"

Money dokPaidAmount;

namespace {

// Fields of the header form.
enum : int { OS_NAZWA = 4, OS_ULNR = 6, OS_KODMIASTO = 7, OS_NIP = 10 };
enum : int { DK_NUMER2 = 12, DK_DATA2 = 15, DK_NET = 16, DK_GROSS = 17 };
enum : int { DK_PAYFORM = 37, DK_PAYDATE = 40, DK_TOPAY = 43, DK_TRANSPORT = 44, DK_ISSUE = 46, DK_MAG = 47 };
enum : int { G_PAYMENT = 2, G_TRANSPORT = 5, G_DESK = 12, T_CASH = 5, T_NAME = 6 };
constexpr int F_MG_FLAGS = 11;

// The amount to pay at the last payment call; app_AskPayment compares it with the new one to
// decide whether the earlier payment still fits.
Money g_lastToPay;
std::pair<dbHndl, int> g_focusRequest;
// Tells the first call from a remembered amount, which may itself be zero.
bool g_lastToPaySet = false;

// The letters are a set of one-letter kinds, not a word: V matches "VR", while an empty or longer
// kind matches nothing.
bool is(const QString& kind, const char* letters)
{
    return kind.size() == 1 && QString::fromLatin1(letters).contains(kind.at(0));
}

QString dokField(int field) { return app_FormText(hDokument, field); }
QString osField(int field) { return app_FormText(hOsoby, field); }
void focus(dbHndl h, int field) { app_FormFocus(h, field); }
// A date field's text; a masked box shows an empty date as its placeholders.
QString dateField(int field)
{
    const QString text = app_FormText(hDokument, field).trimmed();
    for (QChar c : text)
        if (c.isDigit()) return text;
    return QString();
}
// Text that cannot be read as a number gives a default Money, not an error.
Money moneyOf(const QString& text) { return fm4typedNumber(text).value_or(Money()); }
QString moneyText(Money m) { return fm4number(m.toDouble(), 6); }
QString crlf() { return QStringLiteral("\r\n"); }

// A message with a beep, the focus on a header field, and the stop.
std::int16_t stop(const QString& text, ib7Flags flags, dbHndl h = 0, int field = 0)
{
    // The result is the value with which app_CheckDok stops, so a step can return this call
    // directly. Without a handle or a field the focus stays where it is.
    suiteBeep();
    ib7msg(text, flags);
    if (h != 0 && field != 0) focus(h, field);
    return -1;
}

// A question answered anything but Yes: the focus on the field and the stop.
bool refused(const QString& text, ib7Flags flags) { return ib7ask(text, flags) != IB7_YES; }

// The first cash payment form of the dictionary, in entry order: its name.
QString firstCashForm()
{
    const QString branch = OpenDok.IDLAN;
    const int size = slow4groupSize(branch, G_PAYMENT);
    int seen = 0;
    // Entry numbers may have gaps, so the loop counts filled entries until it reaches the group's
    // size: with two entries at 1 and 5 it skips 2 to 4 and ends after 5. The bound of 1000 ends
    // the search if that count is not reached.
    for (int n = 1; n < 1000 && seen < size; ++n) {
        const QString name = slow4getText(branch, G_PAYMENT, n, T_NAME);
        const QString cash = slow4getText(branch, G_PAYMENT, n, T_CASH);
        if (name.isEmpty() && cash.isEmpty()) continue;
        ++seen;
        if (!cash.trimmed().isEmpty()) return name.trimmed();
    }
    return QString();
}

// The payment form of the header is a cash form: its entry (by the beginning of its
// name) carries the cash mark.
bool paymentIsCash()
{
    // Reads the form, so a payment form written earlier in the same check counts. An empty text or
    // one without a matching entry means not cash.
    const QString form = dokField(DK_PAYFORM).trimmed();
    if (form.isEmpty()) return false;
    const int n = slow4findNrPrefix(OpenDok.IDLAN, G_PAYMENT, form, T_NAME);
    return n > 0 && !slow4getText(OpenDok.IDLAN, G_PAYMENT, n, T_CASH).trimmed().isEmpty();
}

bool approving() { return (OpenDok.dokFlags & 4) != 0; }

// The totals the form shows.
Money grossTotal() { return moneyOf(dokField(DK_GROSS)); }
Money netTotal() { return moneyOf(dokField(DK_NET)); }

// Steps 18 and 19: the fiscal printer and the payment window of an approval.
std::int16_t approvalSteps()
{
    OpenDokRecord& d = OpenDok;
    if (fis__IsActive()) {
        // Bit 2 of the parameters asks for the drawer. Kind G opens it once the port test has
        // passed, whatever the payment form; V and R open it only for a cash form and with
        // toReceipt at 0.
        const bool drawer = (fisSettings.params & 2) != 0;
        if (d.RDOK == QLatin1String("G")) {
            if (!fis__TestPort(fisSettings.port))
                return stop(QStringLiteral("Urządzenie fiskalne nie jest gotowe. Zatwierdzenie dokumentu nie jest "
                                           "możliwe..."),
                            16);
            if (drawer) fis__OpenDrawer();
        } else if (is(d.RDOK, "VR") && d.toReceipt == 0 && paymentIsCash() && drawer) {
            fis__OpenDrawer();
        }
    }
    if (d.prof.kindClass == 1 && (appSettings.ParamRoboczeProgramu & 32) != 0 && paymentIsCash()) {
        // The two results run opposite ways: -1 from app_AskPayment means go on, while -1 from
        // this function stops the approval.
        if (app_AskPayment() != -1) return -1;
    }
    return 0;
}

} // namespace

bool app_FormBinds(dbHndl h, int field)
{
    // Handle 0 and a missing binding both give false, and the field number is tested for range
    // before it indexes fieldMap.
    const c7Binding* b = h != 0 ? c7binding(1, h) : nullptr;
    return b && field > 0 && field <= maxDbFields && b->fieldMap[static_cast<std::size_t>(field)] > 0;
}
// An unbound field reads as empty text, so the checks treat it as not filled in.
QString app_FormText(dbHndl h, int field) { return app_FormBinds(h, field) ? c7readJ(1, h, field) : QString(); }
void app_FormWrite(dbHndl h, int field, const QString& text)
{
    // Without a binding the text is dropped silently; a value the record needs must be assigned
    // there separately.
    if (app_FormBinds(h, field)) c7writeJ(text, 1, h, field);
}
void app_FormFocus(dbHndl h, int field)
{
    // Remembered before the binding test, so app_LastFocusRequest reports the request even when
    // the field cannot take the focus.
    g_focusRequest = {h, field};
    if (app_FormBinds(h, field)) c7setFocus(1, h, field);
}
std::pair<dbHndl, int> app_LastFocusRequest() { return g_focusRequest; }

// Returns 0 to go on and -1 to stop. The order of the steps matters: later ones read the dates,
// the kind and the payment form that earlier ones may have changed. What a step has written stays
// even if a later one stops.
std::int16_t app_CheckDok()
{
    // A reference, like p below, so the steps after app_TurnIntoBill see whatever it changed in
    // OpenDok.
    OpenDokRecord& d = OpenDok;
    DokProfile& p = d.prof;
    const QString branch = d.IDLAN;
    // 0. A WZ made from a receipt, still unapproved, needs no contractor data.
    if (d.RDOK == QLatin1String("W") && d.srcKind == QLatin1String("G") && d.dokState == QLatin1String("S"))
        p.fullParty = 0;
    // 1. The warehouse.
    if (d.IDM <= 0 || d.magRecNo <= 0) {
        g4holdEditor();
        return stop(QStringLiteral("Nie podano magazynu !"), 16, hDokument, DK_MAG);
    }
    // A "1" as the first character of the field marks a stocktake in progress, which blocks the
    // document unless its kind is K or M.
    if (hMagazyny != 0) {
        db4KeepState keep(hMagazyny);
        if (z4go(hMagazyny, d.magRecNo) == 0 && z4readChars(hMagazyny, F_MG_FLAGS).left(1) == QLatin1String("1")
            && !is(d.RDOK, "KM")) {
            g4holdEditor();
            return stop(QStringLiteral("W wybranym magazynie przeprowadzana jest inwentaryzacja... zapis dokumentu "
                                       "nie jest możliwy."),
                        16);
        }
    }
    // 2. A contractor typed as new; 3. the target warehouse; 4. a blocked contractor.
    if (p.partyMode == 1 && d.IDDK <= 0 && p.fullParty != 0) {
        struct Need {
            int field;
            const char* text;
        };
        const Need needs[] = {
            {OS_NAZWA, "Kontrahent bez nazwy ... proszę podać nazwę kontrahenta !"},
            {OS_KODMIASTO, "Dane kontrahenta niekompletne ... proszę podać kod i miasto !"},
            {OS_ULNR, "Dane kontrahenta niekompletne ... proszę podać ulicę i numer !"},
        };
        // The first empty field stops the check and takes the focus, in the order of the table:
        // name, code and town, street.
        for (const Need& n : needs)
            if (osField(n.field).trimmed().isEmpty()) return stop(QString::fromUtf8(n.text), 16, hOsoby, n.field);
    } else {
        if (p.partyMode == 0 && d.idm2 <= 0)
            return stop(QStringLiteral("Nie podano magazynu ... proszę podać ") + d.partyCaption + QStringLiteral(" !"),
                        16, hOsoby, OS_NAZWA);
        // ut4OsobaBlocked is given no record number, so the move to the contractor's record comes
        // first; if that move fails, the block is not tested.
        if (p.partyMode == 1 && d.partyRecNo > 0 && hOsoby != 0) {
            db4KeepState keep(hOsoby);
            if (z4go(hOsoby, d.partyRecNo) == 0 && ut4OsobaBlocked(true)) return -1;
        }
    }
    // 5. The NIP of an invoice being approved.
    if (approving() && d.RDOK == QLatin1String("V") && osField(OS_NIP).trimmed().isEmpty()) {
        if (refused(QStringLiteral("Brak numeru NIP przy kontrahencie, czy zamienić fakturę na rachunek uproszczony?"),
                    36)) {
            focus(hOsoby, OS_NIP);
            return -1;
        }
        app_TurnIntoBill();
    }
    // 6. The issue date.
    if (d.dokState != QLatin1String("S") && (d.DATA.trimmed().isEmpty() || d.DATA.trimmed() > QLatin1String("2099"))) {
        if (d.archival != 0)
            return stop(QStringLiteral("Niekompletny dokument archiwalny (brak daty wystawienia)."), 64, hDokument,
                        DK_ISSUE);
        if (refused(QStringLiteral("Niekompletny dokument (brak daty wystawienia).") + crlf()
                        + QStringLiteral("Czy wpisać dzisiejszą datę ?"),
                    100)) {
            focus(hDokument, DK_ISSUE);
            return -1;
        }
        // The date goes into the record as well as the form, because steps 7, 8 and 10 read it
        // from d.DATA.
        d.DATA = fm4today();
        app_FormWrite(hDokument, DK_ISSUE, fm4dateText(d.DATA));
    }
    // 7. The payment date.
    QString payDate = dateField(DK_PAYDATE);
    // Without a payment view the payment date follows the issue date, which is why step 6 comes
    // first. Kinds G and B also take the first cash form, if the dictionary has one.
    if (p.paymentView == 0) {
        payDate = fm4dateText(d.DATA);
        app_FormWrite(hDokument, DK_PAYDATE, payDate);
        if (is(d.RDOK, "GB")) {
            const QString cash = firstCashForm();
            if (!cash.isEmpty()) app_FormWrite(hDokument, DK_PAYFORM, cash);
        }
    } else if (payDate.isEmpty()) {
        if (d.dokState == QLatin1String("Z"))
            return stop(QStringLiteral("Niekompletny dokument (brak daty płatności) !"), 16, hDokument, DK_PAYDATE);
        // payDate itself stays empty, so step 8 does not test the date put in here.
        app_FormWrite(hDokument, DK_PAYDATE, fm4todayText());
    }
    // 8. The contractor's payment term.
    if (p.paymentView == 2 && d.IDDK > 0 && d.dokFlags != 0 && !payDate.isEmpty()) {
        const QString typed = fm4dateFromText(payDate);
        const QString cut = ut4CheckTermin(typed, d.DATA, false);
        // A different date from ut4CheckTermin stops the check only when the user lacks right 29;
        // with that right the typed date stays in the form.
        if (cut != typed && !a4checkRight(29)) {
            focus(hDokument, DK_PAYDATE);
            return -1;
        }
    }
    // 9. The outside document.
    if (p.secondNumber == 1 && d.archival == 0) {
        if (dokField(DK_NUMER2).trimmed().isEmpty())
            return stop(QStringLiteral("Niekompletny dokument (") + d.secondCaption + QStringLiteral(") !"), 16,
                        hDokument, DK_NUMER2);
        // A date in either the form or the record is enough.
        if (dateField(DK_DATA2).isEmpty() && d.DATA2.trimmed().isEmpty())
            return stop(QStringLiteral("Niekompletny dokument (brak daty wystawienia dokumentu pomocniczego) !"), 16,
                        hDokument, DK_DATA2);
    }
    // 10. The order of the dates.
    const std::int32_t issue = fm4dateValue(d.DATA);
    // A document in state S skips step 6 and may still have no date. The comparison is of text, so
    // 20991231 is greater than 2099 and counts as unknown.
    const bool issueKnown = !d.DATA.trimmed().isEmpty() && d.DATA.trimmed() <= QLatin1String("2099");
    if (p.secondNumber == 1 && issueKnown && issue < fm4dateValue(d.DATA2)) {
        if (refused(QStringLiteral("Data wystawienia dokumentu jest wcześniejsza od podanej daty wystawienia "
                                   "dokumentu uzupełniającego. Czy kontynuować?"),
                    36)) {
            focus(hDokument, DK_DATA2);
            return -1;
        }
    } else if (p.kindClass == 1 && d.dokState == QLatin1String("Z") && d.toReceipt == 0 && p.paymentView != 0
               && !payDate.isEmpty() && fm4textDateValue(payDate) < issue) {
        // The comparison is strict, so payment on the issue date itself passes.
        return stop(QStringLiteral("Data płatności nie może być datą wcześniejszą od daty wystawienia dokumentu."), 64,
                    hDokument, DK_PAYDATE);
    }
    // 11. The defaults of the payment form and the transport.
    if (dokField(DK_PAYFORM).trimmed().isEmpty())
        app_FormWrite(hDokument, DK_PAYFORM, slow4defaultText(branch, G_PAYMENT, 0, T_NAME).trimmed());
    if (dokField(DK_TRANSPORT).trimmed().isEmpty())
        app_FormWrite(hDokument, DK_TRANSPORT, slow4defaultText(branch, G_TRANSPORT, 0, T_NAME).trimmed());
    // 12. The cash station of the user: one entry whose text equals the login exactly.
    const bool station = dok__CashDesk(a4User.USERNAME) > 0;
    // Read after step 11, so a default payment form just written is taken into account.
    const bool cash = paymentIsCash();
    if (d.dokState == QLatin1String("Z") && !station) {
        // With payMode 2 a cash station is needed whatever the payment form; with other values
        // except 0, only for a cash form.
        if (p.payMode != 0) {
            if ((cash || p.payMode == 2) && !dok__HasKasa()) {
                suiteBeep();
                ib7msgSized(QStringLiteral("Bieżący użytkownik nie ma przypisanego stanowiska kasowego. Zapis "
                                           "dokumentu z płatnością gotówkową i stworzenie dokumentu kasowego nie jest "
                                           "możliwe!"),
                            16, 0, 1600);
                return -1;
            }
        } else if (d.RDOK == QLatin1String("P") && cash && !d.rozlCode.startsWith(QLatin1Char('F'))
                   && !dok__HasKasa()) {
            suiteBeep();
            ib7msgSized(QStringLiteral("Bieżący użytkownik nie ma przypisanego stanowiska kasowego. Zapis dokumentu "
                                       "dostawcy (do PZ) z płatnością gotówkową i stworzenie dokumentu kasowego nie "
                                       "jest możliwe!"),
                        16, 0, 1600);
            return -1;
        }
    }
    // 13. The cash limit.
    const int work = appSettings.ParamRoboczeDokumentow;
    // Bit 16 forbids going over the limit and bit 8 only asks; with both set, the ban wins. With a
    // limit of 1000, a gross total of exactly 1000 passes.
    if (cash && d.dokState == QLatin1String("Z") && (work & (8 | 16)) != 0 && grossTotal() > appSettings.MaxGotowka) {
        const QString limit = moneyText(appSettings.MaxGotowka);
        if ((work & 16) != 0)
            return stop(QStringLiteral("Wartość brutto dokumentu gotówkowego nie może być wyższa niż ") + limit
                            + QStringLiteral(" zł."),
                        16);
        if (refused(QStringLiteral("Wartość brutto dokumentu gotówkowego przekroczyła graniczną wartość ") + limit
                        + QStringLiteral(" zł.") + crlf() + QStringLiteral("Czy kontynuować?"),
                    36))
            return -1;
    }
    // 14. The invoice minimum.
    if (d.RDOK == QLatin1String("V") && d.dokState == QLatin1String("Z") && (work & (32 | 64)) != 0
        && netTotal() < appSettings.MinFaktura) {
        // The stronger bit wins here too: 64 forbids and 32 asks. A net total equal to the minimum
        // passes.
        const QString minimum = moneyText(appSettings.MinFaktura);
        if ((work & 64) != 0)
            return stop(QStringLiteral("Wartość netto faktury VAT nie może być niższa niż ") + minimum
                            + QStringLiteral(" zł."),
                        16);
        if (refused(QStringLiteral("Wartość netto faktury VAT jest niższa od wartości granicznej ") + minimum
                        + QStringLiteral(" zł.") + crlf() + QStringLiteral("Czy kontynuować?"),
                    36))
            return -1;
    }
    // 15. The price list of a receipt.
    if (!is(d.RDOK, "PJ") || d.dokState != QLatin1String("Z"))
        d.loadedUnapproved = false;
    else if (approving())
        d.loadedUnapproved = true;
    else
        d.loadedUnapproved
            = ib7ask(QStringLiteral("Powtórny zapis zatwierdzonego dokumentu PZ/PC. Czy uaktualniać cennik?"), 36)
            == IB7_YES;
    // 16. The lines.
    if (dokLines.count <= 0)
        return stop(QStringLiteral("Dokument bez towarów !") + crlf() + QStringLiteral("Zapis wstrzymany."), 16);
    // State S skips this test of the lines, but not the one above for at least one line.
    if (d.dokState != QLatin1String("S")) {
        // A result of 0 stops the save. A negative one lets it go on after the lines grid has been
        // read again, and a positive one goes on directly.
        const std::int32_t r = tow__CheckLines(true, true);
        if (r == 0) return -1;
        if (r < 0 && dokLinesTable != 0) g7ReadTable(dokLinesTable, false);
    }
    // 17. - 20.
    if (!approving()) return 0;
    try {
        return approvalSteps();
    } catch (...) {
        return 0;
    }
}

void app_TurnIntoBill()
{
    // Both conditions are tested here as well, so a call for another kind or outside an approval
    // changes nothing.
    if (OpenDok.RDOK != QLatin1String("V") || !approving()) return;
    dok__SetKind(QStringLiteral("R"));
    app_SelectKindGuarded(QStringLiteral("R"), false);
    app_SetupDokForm(0);
    // The suffix is added to the caption as it stands once the form has been set up for the new
    // kind, so this line comes last.
    if (mainWindowExists()) mainWindow().setCaption(mainWindow().caption() + QStringLiteral(" (edycja)"));
}

// Returns -1 when the approval may go on and 0 when it may not, the reverse of app_CheckDok.
std::int16_t app_AskPayment()
{
    const OpenDokRecord& d = OpenDok;
    if (!dok__IsLoaded() || d.prof.kindClass != 1) return 0;
    // With toReceipt set the approval goes on without the window, and dokPaidAmount is left as it
    // was.
    if (d.toReceipt != 0) return -1;
    const Money toPay = moneyOf(dokField(DK_TOPAY));
    // An earlier payment is offered again only for an unchanged amount to pay: 100 after 100 keeps
    // it, while 120 after 100 starts from a default Money.
    const bool keep = g_lastToPaySet && toPay == g_lastToPay;
    g_lastToPay = toPay;
    g_lastToPaySet = true;
    Money paid = keep ? dokPaidAmount : Money();
    if (Wplata_Show(toPay, keep, paid) != QLatin1String("OK")) {
        dokPaidAmount = Money();
        return 0;
    }
    dokPaidAmount = paid;
    return -1;
}

void app_CheckResetForTests()
{
    g_lastToPay = Money();
    // With the flag cleared, the next payment call counts as the first, even for an amount of
    // zero.
    g_lastToPaySet = false;
    g_focusRequest = {};
    dokPaidAmount = Money();
}
