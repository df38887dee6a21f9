/*
 * Switches the window between document kinds, makes a new document from the open one, and serves
 * the technical view and repairs of a saved document. Choosing a pocket first saves the open
 * document, then selects the remembered tab, whose command returns through app_PocketCommand to
 * app_SelectKind; there the document list is narrowed to the kind and an empty document begun.
 * These steps share dokKind, which holds the current choice, the choice last applied and the
 * guards that keep the open document during a switch. app_NewDokFrom relies on such a guard while
 * it moves the tabs, then fills the new document from a copy of the old.
 */
#include "programs/Dokument/DOK_SAVE.h"
#include "programs/Dokument/DOK_KIND.h"

#include "programs/Dokument/AA_INIT.h"
#include "programs/Dokument/AP_FINDER.h"
#include "programs/Dokument/DOK_FORM.h"
#include "programs/Dokument/DOK_TOWP.h"
#include "programs/Dokument/MVTblFrm.h"
#include "programs/Dokument/SetDruk.h"
#include "programs/Dokument/settings.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_STATE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/T3_DEF.h"
#include "trade/AP_DOKUMENT.h"
#include "trade/T3_CHECK.h"
#include "trade/T3_HIST.h"
#include "trade/T3_ROZL.h"
#include "trade/T3_VAT.h"
#include "trade/dokconn.h"
#include "trade/dokkinds.h"
#include "trade/opendok.h"
#include "ui/MV_FP.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"
#include "ui/T_ACCESS.h"
#include "views/MV_C7.h"

#include "platform/forms/screen.h"

DokKindState dokKind;

namespace {

DokTblFrm* mainWin() { return mainWindowExists() ? &mainWindow() : nullptr; }

// The repaint lock of the main window for a scope.
struct HoldPaint {
    // Taken once, so the unlock goes to the same window that was locked; null when there is no
    // main window.
    DokTblFrm* w = mainWin();
    HoldPaint() { ut7lockUpdate(w); }
    ~HoldPaint() { ut7unlockUpdate(w); }
};

// Field numbers as the z4 read and write calls take them: F_TD_ for hTowDok, F_TPZ_ for hTowPz and
// F_MG_ for hMagazyny. They must agree with the field order of those tables.
enum : int { F_TD_IDLAN = 1, F_TD_IDF = 2, F_TD_IDT = 4, F_TD_IDM = 5, F_TD_CDATA = 6, F_TD_ILOSC = 8 };
enum : int { F_TD_CENA = 9, F_TD_FLAGS = 12, F_TD_RDOK = 13, F_TD_PM = 14 };
enum : int { F_TPZ_ILE = 11 };
enum : int { F_MG_NAZWA = 4 };

} // namespace

// --- Pockets and kinds ------------------------------------------------------------------------

QString app_CurrentKind() { return dokKind.kind.isEmpty() ? appSettings.ActiveDok : dokKind.kind; }

// Two forms are known: "ZAK_" with a kind, and "S2" to "S6" for pockets 1 to 5, where "S4" gives
// '4' - '1' = 3. Any other word returns 0, and so does a switch that succeeded; -1 means that
// saving the open document did not go through.
std::int16_t app_PocketCommand(const QString& command)
{
    const QString c = command.trimmed().toUpper();
    if (c.startsWith(QLatin1String("ZAK_"))) {
        // Cut from the word as given, not from the upper-case copy, because kinds are compared
        // letter for letter with the table.
        const QString kind = command.trimmed().mid(4).trimmed();
        if (kind.isEmpty()) return 0;
        return app_SelectKind(kind);
    }
    if (c.size() == 2 && c[0] == QLatin1Char('S') && c[1] >= QLatin1Char('2') && c[1] <= QLatin1Char('6'))
        return app_SelectPocket(c[1].unicode() - '1');
    return 0;
}

std::int16_t app_SelectPocket(int pocket)
{
    if (pocket < 1 || pocket > 5) return 0;
    const int tab = dokPocketTab[size_t(pocket)] == 0 ? 1 : dokPocketTab[size_t(pocket)];
    // Nothing happens when the pocket is already open on the tab of the current kind, so the user
    // is not asked to save for no reason.
    const bool tabIsCurrent = dokKindCells[size_t(pocket)][size_t(tab)].kind == dokKind.kind;
    if (dokKind.pocket == pocket && tabIsCurrent) return 0;
    // Saving comes before any change of state, so a refusal leaves the pocket and its tabs as they
    // were.
    if (app_SaveDok(0) != 0) return -1;
    HoldPaint hold;
    forms::WaitCursor wait;
    dokKind.pocket = pocket;
    app_DrawPocketTabs(pocket);
    if (dokPocketTab[size_t(pocket)] == 0) dokPocketTab[size_t(pocket)] = 1;
    // The remembered tab selected raises its command: its kind becomes the current one.
    if (DokTblFrm* w = mainWin()) fp7selectTab(*w->funSel[dokPocketTab[size_t(pocket)]]);
    return 0;
}

std::int16_t app_SelectKind(const QString& kind)
{
    // Compared with the pair last applied, not with dokKind.kind: app_SelectDokKind may already
    // have written the new kind there before the tab's command arrives, and the switch would then
    // be skipped.
    if (kind == dokKind.appliedKind && dokKind.pocket == dokKind.appliedPocket) return 0;
    // Under the kind-selection guard (a document made from another one selects its kind's
    // tab) the open document is kept: no save question, no new document.
    const bool keepDocument = dokKind.noNewGuard || dokKind.kindGuard;
    if (!keepDocument && app_SaveDok(0) != 0) return -1;
    forms::WaitCursor wait;
    // The same key at both ends of the range leaves only the documents of this branch and kind in
    // the list. kindGuard skips this step, while noNewGuard only holds back the save question and
    // the new document.
    if (!dokKind.kindGuard && hDokument != 0) {
        z4setFilterExpr(hDokument, QString());
        QString tag = QStringLiteral("DokTyp");
        const QString key = dbf4keyDokTyp(fl4.branchId, kind, QString());
        z4setRange(hDokument, RANGE_KEYS, tag, key, key);
        fnd__SetListTitle(df4kindText(kind, 4));
    }
    // Passing false only records the kind and its tab; true would select the tab again and raise
    // its command once more.
    app_SelectDokKind(kind, false);
    dokKind.appliedKind = kind;
    dokKind.appliedPocket = dokKind.pocket;
    if (!keepDocument) app_NewDok(kind, -1, -1);
    return 0;
}

// Takes the first cell holding the kind and remembers its tab. A kind missing from the table, such
// as a VAT kind when the firm pays no VAT, changes nothing. The pocket itself is switched only
// with `open` and an existing window.
void app_SelectDokKind(const QString& kind, bool open)
{
    if (kind.isEmpty()) return;
    for (int pocket = 1; pocket <= 5; ++pocket) {
        // Starting at 0 is harmless: that cell has an empty kind, and an empty kind was turned
        // away above.
        for (int tab = 0; tab < int(dokKindCells[size_t(pocket)].size()); ++tab) {
            if (dokKindCells[size_t(pocket)][size_t(tab)].kind != kind) continue;
            dokKind.kind = kind;
            dokPocketTab[size_t(pocket)] = tab;
            DokTblFrm* w = mainWin();
            if (open && w) {
                // In the pocket already shown the tab is selected directly. Otherwise the tab is
                // remembered before the pocket opens, because app_SelectPocket goes by the
                // remembered one.
                if (fp7current() == pocket) {
                    fp7selectTab(*w->funSel[tab]);
                } else {
                    dokPocketTab[size_t(pocket)] = tab;
                    fp7openPocket(*w->FunPocket[pocket]);
                }
                dokKind.pocket = pocket;
            }
            return;
        }
    }
}

// --- A document from the open one -----------------------------------------------------------

std::int16_t app_NewDokFrom(const QString& kind, std::int16_t mode)
{
    HoldPaint hold;
    forms::WaitCursor wait;
    app_ShowProgress(QStringLiteral("Wczytywanie danych dokumentu"));
    // Selecting the tab raises the kind command. The guard keeps app_SelectKind from saving,
    // changing the list or starting an empty document, so the source is still in OpenDok when it
    // is copied below.
    dokKind.kindGuard = true;
    app_SelectDokKind(kind, true);
    dokKind.kindGuard = false;

    // A full copy is needed because dok__New refills OpenDok in place. The two payment texts live
    // in the form and are read now for the same reason, before the form is cleared.
    const OpenDokRecord src = OpenDok;
    const QString paymentText = dokFormRead(37);
    const QString payDateText = dokFormRead(40);
    const QString sk = src.RDOK;
    // The values nest as bits: 3 for other kinds, 7 adds 4, 15 adds 8 and 31 adds 16. They are
    // handed to dok__New, so a new source kind needs its choice here.
    int flags = 3;
    if (sk == QLatin1String("G"))
        flags = 7;
    else if (sk == QLatin1String("P") || sk == QLatin1String("J") || sk == QLatin1String("D"))
        flags = 31;
    else if (sk == QLatin1String("W") || sk == QLatin1String("V") || sk == QLatin1String("R"))
        flags = 15;
    dok__New(kind, flags);
    OpenDokRecord& d = OpenDok;
    // The source's own number and date become the second number and date of the new document.
    auto fromSource = [&] {
        d.NUMER2 = src.NUMER;
        d.DATA2 = src.DATA;
    };
    // Between a purchase document and its receipt the second number and date are the
    // supplier's document, which both carry: it passes over as typed, never replaced by
    // the source's own date (which the approval of the pair would write back).
    auto fromSupplier = [&] {
        d.NUMER2 = src.NUMER2.trimmed().isEmpty() ? src.NUMER : src.NUMER2;
        d.DATA2 = src.DATA2.isEmpty() ? src.DATA : src.DATA2;
    };
    // A document made from a "G" is reckoned from gross whatever the source says, and is marked as
    // belonging to a receipt; that mark in turn affects the buttons and the payment fields.
    if (sk == QLatin1String("G")) {
        fromSource();
        d.srcKind = QStringLiteral("G");
        d.RABAT = src.RABAT;
        d.vatFromGross = 1;
        d.retailPrices = src.retailPrices;
        d.toReceipt = 1;
        dok__InitModMag();
    } else if (sk == QLatin1String("W")) {
        fromSource();
        d.srcKind = QStringLiteral("W");
        d.vatFromGross = src.vatFromGross;
        d.retailPrices = src.retailPrices;
        d.RABAT = src.RABAT;
        dok__InitModMag();
    } else if (sk == QLatin1String("D")) {
        fromSupplier();
    } else if (sk == QLatin1String("P")) {
        // From a "P" only a "D" takes over the supplier's number and date.
        if (kind == QLatin1String("D")) fromSupplier();
    } else if (sk == QLatin1String("I")) {
        if (!dokSettings.vatPayer) {
            d.vatFromGross = 1;
            d.nonVat = 0;
        }
    } else if (sk == QLatin1String("V") || sk == QLatin1String("R")) {
        // V and R pass on their number, discount and stock setting only with a positive mode; with
        // 0 or a negative one just the link below is made.
        if (mode > 0) {
            fromSource();
            d.RABAT = src.RABAT;
            dok__InitModMag();
        }
    }
    // A negative mode only points back: with source IDF 120 the new document gets IDF2 120.
    // Otherwise it takes IDF 120 itself, so both share one id, and connMode, srcKind and connState
    // record how they are joined and the state the source was in.
    if (mode < 0) {
        d.IDF2 = src.IDF;
    } else {
        d.connMode = std::int16_t(mode);
        d.srcKind = src.RDOK;
        d.connState = src.dokState;
        d.IDF = src.IDF;
    }

    // Empties the entries bound to the document file. What the new document already has, including
    // the payment texts kept from the source, is written back field by field below.
    if (hDokument != 0) c7clearRecord(1, hDokument);
    app_SetupDokForm(-1);
    QString magName;
    if (hMagazyny != 0 && d.magRecNo > 0) {
        // The warehouse file goes back to its former position after the name has been read. If the
        // record cannot be reached, the name stays empty.
        db4KeepState keep(hMagazyny);
        if (z4go(hMagazyny, d.magRecNo) == 0) magName = z4readStr(hMagazyny, F_MG_NAZWA);
    }
    dokFormWrite(magName, 47);
    dokFormWrite(d.NUMER2, 12);
    dokFormWrite(fm4dateText(d.DATA2), 15);
    dokFormWrite(paymentText, 37);
    dokFormWrite(payDateText, 40);
    dokFormWrite(fm4displayNumber(fmValue(d.RABAT)) + QLatin1Char('%'), 48);
    dokFormWrite(QString(), 26);
    // Without a known contractor the entries are cleared, so those of an earlier one do not stay
    // on the screen.
    if (d.prof.partyMode == 1 && hOsoby != 0) {
        if (d.partyRecNo > 0)
            c7readRow(1, hOsoby, d.partyRecNo);
        else
            c7clearRecord(1, hOsoby);
    }
    app_ShowProgress(QStringLiteral("Wczytanie towarów do tabeli"));
    // The hook is tested first because it may not be registered. The lines are renumbered and
    // summed only after the grid has had its turn.
    if (dok__hooks().grid) dok__hooks().grid(false);
    tow__Renumber(false);
    app_ShowSums();
    dokFormWrite(QStringLiteral("0"), 51);
    dok__LockCheck(1);
    app_HideProgress();
    c7setFocus(1, hDokument, 46);
    c7swapEntryText(dokFormRead(46));
    return 0;
}

// --- Technical information --------------------------------------------------------------------

QString app_DokInfoText(const OpenDokRecord& d, Money formNet, Money formGross, Money storedNet, Money storedGross)
{
    const QString nl = QStringLiteral("\r\n");
    const QString ten(10, QLatin1Char(' '));
    QString t;
    t += QStringLiteral("Informacja o dokumencie ") + d.NUMER + nl;
    t += QStringLiteral("Numer rekordu ") + QString::number(d.recNo) + nl;
    t += QStringLiteral("IDF= ") + QString::number(d.IDF) + ten + QStringLiteral(" IDF2=") + QString::number(d.IDF2)
        + nl;
    t += QStringLiteral("IDDK=") + QString::number(d.IDDK) + ten + nl;
    t += QStringLiteral("IDM= ") + QString::number(d.IDM) + ten + QStringLiteral(" IDM2=") + QString::number(d.idm2)
        + nl;
    t += QStringLiteral("RDok: ") + d.RDOK + ten + QStringLiteral(" Typ: ") + d.TYP + nl;
    t += QStringLiteral("ModMag: ") + d.modMag + nl;
    // dok__PackFlags takes no record, so this line does not come from `d`; the caller should pass
    // the open document, as app_ShowDokInfo does.
    t += QStringLiteral("Flags: ") + dok__PackFlags() + nl;
    const bool receipt = d.RDOK == QLatin1String("P") || d.RDOK == QLatin1String("J");
    // Each pair is a condition and the line printed when it holds, in this order. A new switch
    // needs only a new row; the texts are UTF-8.
    const struct {
        bool on;
        const char* text;
    } switches[] = {
        {d.connMode == 1, "   połączony"},
        {d.connMode == 2, "   rozłączony"},
        {d.archival != 0, "   archiwalny"},
        {d.vatFromGross != 0, "   Vat od brutto"},
        {d.retailPrices != 0, "   ceny detaliczne"},
        {d.noStockControl != 0, "   bez kontroli stanów"},
        {d.toReceipt != 0, "   do paragonu"},
        {receipt && d.netSalePrices != 0, "   ceny sprzedaży netto (dla PZ/PC)"},
        {d.locked != 0, "   dok. zablokowany"},
        {d.corrected != 0, "   dok. skorygowany"},
        {d.fromOldVersion != 0, "   ze Targomatu v2"},
        {d.posted != 0, "   zaksięgowany"},
        {d.kasaAuto != 0, "   KP/KW wygenerowane automatycznie"},
        {d.fiscalised != 0, "   zafiskalizowany"},
        {d.printed != 0, "   wydrukowany"},
    };
    for (const auto& s : switches)
        if (s.on) t += QString::fromUtf8(s.text) + nl;
    t += QString(46, QLatin1Char('-')) + nl;
    // Checked only for totalsMode 1, where a difference in either net or gross is enough. The
    // amounts are compared exactly, with no tolerance.
    if (d.prof.totalsMode == 1 && (formNet != storedNet || formGross != storedGross))
        t += QStringLiteral("!!! niepoprawna suma dokumentu") + nl;
    t += nl;
    return t;
}

namespace {
// Text that does not read as a number counts as zero.
Money formMoney(int field) { return fm4typedNumber(dokFormRead(field)).value_or(Money()); }
} // namespace

void app_ShowDokInfo()
{
    if (!a4hasRight(0) || (OpenDok.dokFlags & 1) != 0) return;
    dok__Reposition();
    // The document is saved first, so the stored totals are compared with a form that has no
    // pending changes. A document never saved has no record to show and ends here.
    if (app_SaveDok(0) != 0 || OpenDok.recNo <= 0 || hDokument == 0) return;
    Money storedNet, storedGross;
    {
        // The block ends before the window opens, so the file is back on its record by then. If
        // the record cannot be read, both stored sums stay zero and a form with other totals
        // reports a difference.
        db4KeepState keep(hDokument);
        if (z4go(hDokument, OpenDok.recNo) == 0) {
            storedNet = Money::fromDouble(z4readDouble(hDokument, 16)).value_or(Money());
            storedGross = Money::fromDouble(z4readDouble(hDokument, 17)).value_or(Money());
        }
    }
    const QString text = app_DokInfoText(OpenDok, formMoney(16), formMoney(17), storedNet, storedGross);
    // The pointer becomes null by itself when the form is destroyed. A call made while the window
    // is still open only replaces its text instead of opening a second one.
    static QPointer<ServiceFrm> shown;
    if (shown && shown->visible()) {
        shown->DokInfo->setText(text);
        return;
    }
    auto f = std::make_unique<ServiceFrm>();
    shown = f.get();
    f->load();
    f->DokInfo->setText(text);
    db4KeepState keep(hDokument);
    ut7showForm(*f, 1);
    f->unload();
}

// --- Service repairs --------------------------------------------------------------------------

void app_ServiceRepair(int operation)
{
    // Operation 1 recalculates the stored totals, 0 the lines and stock of the goods; other values
    // do nothing. The reference follows OpenDok, so changes made to it by the calls below are seen
    // here.
    const OpenDokRecord& d = OpenDok;
    if (operation == 1) {
        if (d.prof.totalsMode == 0) {
            ib7msg(QStringLiteral("Dla tego dokumentu możliwość przeliczenia wartości nie została przewidziana."), 64);
            return;
        }
        // The tests run from left to right: the lock is tried only once the file stands on the
        // right record. Any of them failing gives the same message.
        if (hDokument == 0 || d.recNo <= 0 || z4go(hDokument, d.recNo) != 0 || z4lockCurrent(hDokument) != 0) {
            ib7msg(QStringLiteral("Dane dokumentu są w tej chwili zablokowane przez innego użytkownika. Ukatulanienie "
                                  "wartości nie jest możliwe."),
                   16);
            return;
        }
        // The form sums are refreshed before vat4Sum is asked; its 1011 goes to the gross field
        // and 1012 to the net field.
        app_ShowSums();
        z4writeDouble(vat4Sum(1011, 0, Money()).toDouble(), hDokument, 17);
        z4writeDouble(vat4Sum(1012, 0, Money()).toDouble(), hDokument, 16);
        // Must be asked before the version is raised. If the record and the open document both
        // have 4, both become 5. If the record already has 6, it becomes 7 while the open document
        // keeps 4, so it still shows as out of date.
        const bool current = dbf4dokVersion(hDokument) == d.saveCount;
        const std::int16_t version = dbf4raiseDokVersion(hDokument);
        if (current) OpenDok.saveCount = version;
        z4flushRec(hDokument);
        app_ShowDokInfo();
        return;
    }
    // The goods repair needs the lines file and a document id. From the notice below to ib7close
    // there must be no early return, or the notice would stay on the screen.
    if (operation != 0 || hTowDok == 0 || d.IDF <= 0) return;
    // A notice without buttons or icon that stays open meanwhile.
    ib7box(static_cast<ib7Flags>(0x800000FFu), QStringLiteral("Trwa przeliczanie stanów towarów z dokumentu..."),
           QString(), 0, 0);
    forms::WaitCursor wait;
    {
        db4KeepState keep(hTowDok);
        // When the document came from a W or P, its lines carry the kind of that slip and the
        // second date; otherwise its own kind and date.
        const bool fromWp = d.srcKind == QLatin1String("W") || d.srcKind == QLatin1String("P");
        const QString kind = fromWp ? d.srcKind : d.RDOK;
        QString date = fromWp ? d.DATA2 : d.DATA;
        // A blank date is replaced by one far ahead, so the line still has a valid date that sorts
        // after the ordinary ones.
        if (date.trimmed().isEmpty()) date = QStringLiteral("20991230");
        // The second character of modMag gives the direction: "+" becomes "+H" and "-" becomes
        // "-H". Anything else clears the field.
        const QString physical = d.modMag.mid(1, 1);
        const QString pm = physical == QLatin1String("+") || physical == QLatin1String("-")
            ? physical + QLatin1Char('H')
            : QString();
        QString tag = QStringLiteral("TDokIdf");
        // The id is padded to seven digits to match the index key: 123 becomes "0000123" after the
        // branch id.
        const QString key = d.IDLAN + QStringLiteral("%1").arg(d.IDF, 7, 10, QLatin1Char('0'));
        z4setRange(hTowDok, RANGE_KEYS, tag, key, key);
        // The fields rewritten in the loop are not the two ids that make up the range key, so a
        // line stays in the range while it is being walked.
        for (std::int16_t r = z4top(hTowDok); r == 0 && z4eof(hTowDok) == 0; r = z4skip(hTowDok, 1)) {
            z4writeStr(kind, hTowDok, F_TD_RDOK);
            z4writeDate(date, hTowDok, F_TD_CDATA);
            z4writeLong(d.IDM, hTowDok, F_TD_IDM);
            z4writeStr(pm, hTowDok, F_TD_PM);
            // Written out before the recalculations below, so that they meet the new kind, date
            // and warehouse.
            z4flushRec(hTowDok);
            // The first character of the flags is read as a number whose bit 4 keeps the line away
            // from the lots: '5' skips them, '1' does not. A blank reads as 0.
            const int lineFlag = z4readChars(hTowDok, F_TD_FLAGS).left(1).toInt();
            const std::int32_t goods = z4readLong(hTowDok, F_TD_IDT);
            // P, J and N lines have lots, and K lines only when their price is not negative.
            const bool lotKind = kind == QLatin1String("P") || kind == QLatin1String("J") || kind == QLatin1String("N")
                || (kind == QLatin1String("K") && z4readDouble(hTowDok, F_TD_CENA) >= 0);
            if ((lineFlag & 4) == 0 && lotKind) {
                db4KeepState keepLot(hTowPz);
                // The quantity is copied only into a lot that was found, but the update after it
                // runs in both cases.
                if (kw4FindTowRec(0, false, false, 0, QString()) == 0 && hTowPz != 0) {
                    z4writeDouble(z4readDouble(hTowDok, F_TD_ILOSC), hTowPz, F_TPZ_ILE);
                    z4flushRec(hTowPz);
                }
                kw4UpdateTowRec(0, goods, Money(), d.IDDK2, d.pzParams, d.rozlCode.left(1));
            }
            const QString branch = z4readChars(hTowDok, F_TD_IDLAN);
            const std::int32_t idm = z4readLong(hTowDok, F_TD_IDM);
            {
                // Each of the three calls gets its own guard because it may move the lines file,
                // and the loop's z4skip has to continue from the current line.
                db4KeepState k(hTowDok);
                his4Recalculate(branch, idm, goods, QString());
            }
            {
                db4KeepState k(hTowDok);
                chk4Stan(branch, idm, goods);
            }
            {
                db4KeepState k(hTowDok);
                chk4Rezerwacja(branch, idm, goods);
            }
        }
        // The document's lines were written: its copies loaded before are not saved over them.
        dok__RaiseVersions(d.IDLAN, d.IDF);
        z4flush(0);
    }
    ib7close();
}

// Resets only dokKind; the kind table and the remembered tabs keep their contents.
void dokKindResetForTests() { dokKind = DokKindState{}; }
