/*
 * Command words arrive in one dispatcher, which tidies them and hands each to a small handler; the
 * handlers act on the shared open document record, the application settings and the open tables.
 * Handlers that create or export a document save the current one first and stop when that save
 * does not return 0. Goods pass from one document to another through a temporary table and a
 * stored criteria text, which one command fills and another reads back through a dialog. Changing
 * a goods receipt's parameters follows a fixed order: questions, locks, journalled writes, commit
 * or roll back, unlocking, and a reload of the document.
 */
#include "programs/Dokument/DOK_PRINT.h"
#include "programs/Dokument/DOK_SAVE.h"
#include "programs/Dokument/AP_MENU.h"

#include "programs/Dokument/AA_INIT.h"
#include "programs/Dokument/AP_EVENT.h"
#include "programs/Dokument/AP_FINDER.h"
#include "programs/Dokument/DOK_ARR.h"
#include "programs/Dokument/DOK_FORM.h"
#include "programs/Dokument/DOK_KIND.h"
#include "programs/Dokument/DOK_TOWP.h"
#include "programs/Dokument/DokSmall.h"
#include "programs/Dokument/MVTblFrm.h"
#include "programs/Dokument/SetAppParams.h"
#include "programs/Dokument/SetDokCreate.h"
#include "programs/Dokument/SetDokParams.h"
#include "programs/Dokument/SetDruk.h"
#include "programs/Dokument/services6.h"
#include "programs/Dokument/settings.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_LOCKS.h"
#include "data/CB_STATE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/T3_DEF.h"
#include "data/dictionary.h"
#include "trade/T_NUMDOK.h"
#include "trade/AP_TOWED.h"
#include "trade/AP_ZAPIS.h"
#include "trade/kasfields.h"
#include "trade/T_TRANS.h"
#include "trade/texts.h"
#include "trade/AP_DOKUMENT.h"
#include "trade/opendok.h"
#include "trade/warehouse_services.h"
#include "ui/MV_FRM.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_TIMER.h"
#include "ui/MV_UTILS.h"
#include "ui/T_ACCESS.h"
#include "views/MV_C7.h"
#include "views/MV_G4.h"
#include "views/g4editor.h"

#include "platform/forms/grid.h"

#include "platform/forms/screen.h"
#include "platform/system/sysproc.h"
#include "platform/text/winpath.h"

#include <QApplication>
#include <vector>

namespace {

// Field numbers for the z4 calls. The F_DOK_ values go with hDokument and the F_OS_ values with
// hOsoby; all are plain ints, so the compiler does not notice when a number is used with the wrong
// table.
enum : int { F_DOK_NUMER2 = 12, F_DOK_NUMER = 11, F_DOK_FLAGS = 10, F_DOK_KM = 28, F_DOK_KW = 29 };
enum : int { F_DOK_CDE = 27, F_DOK_CHECK = 30, F_DOK_GE = 31 };
enum : int { F_OS_INDEKS = 3, F_OS_NAZWASK = 5, F_OS_NIP = 10, F_OS_KOD = 27 };

// Bit 0 of dokFlags means not open: with flags 6 the result is true, with 7 it is false.
bool documentOpen() { return (OpenDok.dokFlags & 1) == 0; }
// Null while the main window does not exist, so callers test the pointer before touching a
// control.
DokTblFrm* mainWin() { return mainWindowExists() ? &mainWindow() : nullptr; }

// A grid row that cannot be written blocks the goods commands.
bool pendingRowBlocks() { return dokLinesTable > 0 && (g4flushRow(dokLinesTable) & 4) != 0; }

// Starts a search or import program of the program folder; a beep when it is not there.
void startProgram(const char* file)
{
    const QString name = QString::fromLatin1(file);
    // The two failures are told apart: a program that is not in the folder gives a beep, one that
    // is there but does not start gives a message.
    if (!sysproc::programExists(winpath::toPosix(fl4programFolder()), name)) {
        suiteBeep();
        return;
    }
    if (!sysproc::startProgram(winpath::toPosix(fl4programFolder()), name)) {
        ib7msg(QStringLiteral("Problemy z uruchomieniem aplikacji, proszę spróbować zamknąć nieużywane aplikacje i "
                              "ponowić próbę."),
               16);
        return;
    }
    // Lets Qt work through its waiting events, such as repaints, before the command returns.
    QApplication::processEvents();
}

// Flips the setting before looking for the window, so the choice changes even when there is no
// window to show it on. Bold is the opposite of the small font: setting true gives bold false on
// the grids, lists and sums.
void toggleSmallFonts()
{
    appSettings.DrobnaCzcionka = !appSettings.DrobnaCzcionka;
    DokTblFrm* w = mainWin();
    if (!w) return;
    const bool bold = !appSettings.DrobnaCzcionka;
    for (int i : {1, 2}) w->DTable[i]->setFontBold(bold);
    for (int i = 0; i <= 2; ++i)
        if (forms::Control* g = w->control(QStringLiteral("LibList"), i)) g->setFontBold(bold);
    w->SumaN[0]->setFontBold(bold);
    w->SumaB[0]->setFontBold(bold);
    w->WarVat[0]->setFontBold(bold);
    w->DokStatus0->setFontBold(bold);
    w->mnuSmall->setChecked(appSettings.DrobnaCzcionka);
}

// Here the menu's check mark leads and the setting is copied from it, so without a main window
// nothing changes at all.
void toggleIcons()
{
    DokTblFrm* w = mainWin();
    if (!w) return;
    w->mnuFION->setChecked(!w->mnuFION->checked());
    appSettings.PodreczneIkony = w->mnuFION->checked();
    if (w->windowState() == 2) w->setWindowState(0);
    app_ArrangeWindow();
}

// Hiding works at any screen width. Showing needs more than 640 pixels; on a narrower screen the
// function returns before the check mark or the setting is touched.
void toggleGoodsPanel()
{
    DokTblFrm* w = mainWin();
    if (!w) return;
    // Repeats until the call stops returning a positive value, so that more than one queued
    // TOWINFO action is cleared before the panel is switched.
    while (tim7delAction(QStringLiteral("TOWINFO")) > 0) { }
    bool show = false;
    if (w->mnu_ShowTow->checked()) {
        w->mnu_ShowTow->setChecked(false);
    } else {
        if (app_screenPixels() <= 640) return;
        w->mnu_ShowTow->setChecked(true);
        show = true;
    }
    appSettings.TabelaTowarow = show;
    app_ShowGoodsPanel(show);
}

// Shows the information window first and then fills it with the goods of the current row of the
// second grid. The goods number is read from cell column 30; without a main window it stays 0 and
// the update runs with 0.
void goodsInfo(bool pictures)
{
    if (fnd__IsListShown()) {
        suiteBeep();
        return;
    }
    TInfo_Show(!pictures, false);
    std::int32_t goods = 0;
    DokTblFrm* w = mainWin();
    if (w) goods = std::int32_t(ut7val(tow__CellText(30, w->DTable[1]->row(), 0)));
    TInfo_Update(goods, false, pictures ? 1 : 0);
}

void exportDok()
{
    if (!documentOpen() || OpenDok.dokState == QLatin1String("S")) return;
    // The save comes before recNo is used below, so the export is given the record number as it
    // stands after the save.
    if (app_SaveDok(0) != 0) return;
    if (exp4FirmaOk(true) == 0) return;
    exp4Dok(OpenDok.recNo);
}

// An archival document of the open document's kind, after the question.
void archivalNew()
{
    if (app_SaveDok(0) != 0) return;
    ib7setNext(0, 1, QStringLiteral("NEWDOKASK"));
    const QString text
        = QStringLiteral("   Dokument, który ma zostać utworzony musi posiadać datę wystawienia z okresu "
                         "poprzedzającego uruchomienie ninejszego systemu (")
        + fm4dateText(appSettings.SysStart) + QStringLiteral(")\n\r")
        + QStringLiteral("   Dokument archiwalny nie ma wpływu na stany magazynowe i nie obciąża konta rozliczeń "
                         "towarowych kontrahenta. Możliwe jest wystawienie jego korekty lub dokonanie zwrotu "
                         "towarów.");
    if (ib7box(68 | IB7_DESC, QStringLiteral("Wystawienie dokumentu archiwalnego. Czy kontynuować?"), text, 0, 0)
        == IB7_NO) {
        // Answering No does not return to the saved document directly but opens the list. The same
        // happens in repricingNew.
        fnd__ShowList();
        return;
    }
    app_NewDok(OpenDok.RDOK, 0, -1);
}

// A global re-pricing: only for the kinds S and F.
void repricingNew()
{
    // The save runs before the kind is tested, so a document of another kind has already been
    // saved when the beep comes.
    if (app_SaveDok(0) != 0) return;
    if (dokKind.kind != QLatin1String("S") && dokKind.kind != QLatin1String("F")) {
        suiteBeep();
        return;
    }
    ib7setNext(0, 1, QStringLiteral("NEWDOKASK"));
    if (gp__AskStart() == IB7_NO) {
        fnd__ShowList();
        return;
    }
    gp__Switch(-1);
    app_NewDok(dokKind.kind, 0, -1);
}

} // namespace

// Accepts a word in any case, with blanks around it and one leading equals sign: " = towinfo "
// becomes "TOWINFO". A word that matches no branch does nothing, and the result is 0 either way.
std::int16_t app_MenuCommand(const QString& command)
{
    // A command that comes while either flag is set is dropped, not kept for later.
    if (dokBusy || fr7unlockPending) return 0;
    QString c = command.trimmed();
    if (c.startsWith(QLatin1Char('='))) c.remove(0, 1);
    c = c.trimmed().toUpper();
    if (c == QLatin1String("FION"))
        toggleIcons();
    else if (c == QLatin1String("SETUPDOK"))
        app_SetupAutoDok();
    else if (c == QLatin1String("DOKPARAMS"))
        app_SetupDokParams();
    else if (c == QLatin1String("APPPARAMS"))
        app_SetupAppParams();
    else if (c == QLatin1String("SETUPPZ"))
        AskPz_Show(0);
    else if (c == QLatin1String("PARKLIENT")) {
        // The open-document test is made here because app_ReceiptClient does not make it itself;
        // the same holds for app_RememberGoods, app_LoadGoods and app_HistAdd. Code that calls
        // them directly has to test first.
        if (documentOpen()) app_ReceiptClient();
    } else if (c == QLatin1String("SAVETOW")) {
        if (documentOpen()) app_RememberGoods();
    } else if (c == QLatin1String("LOADTOW")) {
        if (documentOpen() && OpenDok.prof.loadGoods != 0) app_LoadGoods();
    } else if (c == QLatin1String("HISTADD")) {
        if (documentOpen()) app_HistAdd();
    } else if (c == QLatin1String("NOVAT"))
        app_ToggleNonVat();
    else if (c == QLatin1String("TOWINFO"))
        goodsInfo(false);
    else if (c == QLatin1String("TOWINFOPIC"))
        goodsInfo(true);
    else if (c == QLatin1String("ROZPZCHANGE"))
        app_ChangePzParams();
    else if (c == QLatin1String("ROZPZDOKCHANGE"))
        app_ChangePzSupplierNo();
    else if (c == QLatin1String("SHOWTABLE"))
        toggleGoodsPanel();
    else if (c == QLatin1String("SMALL_FONTS"))
        toggleSmallFonts();
    else if (c == QLatin1String("DOKINFO")) {
        if (OpenDok.IDF > 0 && a4checkRight(41)) {
            ib7setNext(0, 1, QStringLiteral("EDITINFO"));
            // The edit information is the box's description (0x100), the box as large as its texts.
            ib7box(160 | IB7_DESC, QStringLiteral("Informacja o edycji bieżącego dokumentu"), app_EditInfoText(), 0, 0);
        }
    } else if (c == QLatin1String("EXPORT"))
        exportDok();
    else if (c == QLatin1String("MPRINTREP")) {
        if (documentOpen() && a4checkRight(33)) app_PrintDokument(-1, -1);
    } else if (c == QLatin1String("MARCHNEW"))
        archivalNew();
    else if (c == QLatin1String("PRZECENA"))
        repricingNew();
    else if (c == QLatin1String("SETUPPRINT"))
        app_SetupPrint();
    else if (c == QLatin1String("GOODSFIND"))
        startProgram("goodsfind.exe");
    else if (c == QLatin1String("PARTYFIND"))
        startProgram("partyfind.exe");
    else if (c == QLatin1String("IMPORT"))
        startProgram("import.exe");
    return 0;
}

void app_MenuRegister()
{
    // Until this has run, the event hook does not lead to app_MenuCommand.
    dokEventCalls().menuCommand = [](const QString& text) { return app_MenuCommand(text); };
}

// --- The receipt's client ---------------------------------------------------------------------

void app_ReceiptClient()
{
    // Only the kind G takes a client this way, and the search needs the hOsoby table open;
    // otherwise the command ends silently.
    if (OpenDok.RDOK != QLatin1String("G") || hOsoby == 0) return;
    dok__Reposition();
    QString def;
    if (OpenDok.IDDK > 0 && OpenDok.partyRecNo > 0 && z4go(hOsoby, OpenDok.partyRecNo) == 0) {
        // The suggested answer is the first of three that is not empty: the code, the short name,
        // then the index as a number. All three are values the search below can find again.
        def = z4readStr(hOsoby, F_OS_KOD);
        if (def.isEmpty()) def = z4readStr(hOsoby, F_OS_NAZWASK);
        if (def.isEmpty()) def = QString::number(z4readLong(hOsoby, F_OS_INDEKS));
    }
    g4holdEditor();
    const QString answer = ib7input(QStringLiteral("Podaj kontrahenta, który ma zostać przypisany do paragonu."),
                                    QStringLiteral("Można wpisać skrót nazwy, NIP, numer (indeks) lub identyfikator "
                                                   "kontrahenta."),
                                    def)
                               .trimmed();
    // A lambda, so the lock check runs at the moment of assignment and not while the question is
    // on screen. Either bit, 2 or 8, is enough to go on.
    auto granted = [] { return (dok__LockCheck(0) & (2 | 8)) != 0; };
    if (answer.isEmpty()) {
        // An empty answer takes the present client off by assigning 0. With no client on the
        // receipt there is nothing to take off, and the lock check is not even made.
        if (OpenDok.IDDK > 0 && granted()) dok__AssignClient(0);
        return;
    }
    const QString up = answer.toUpper();
    std::int32_t found = 0;
    // The first tag that gives an exact hit wins, so a code is preferred to a NIP and a NIP to a
    // short name. The NIP is sought as typed, the other two in upper case: "abc" is looked up as
    // "ABC".
    for (const char* tag : {"DkKOD", "DkNIP", "DkNAZWASK"}) {
        const QString key = QLatin1String(tag) == QLatin1String("DkNIP") ? answer : up;
        if (z4seek(hOsoby, QString::fromLatin1(tag), key) == 0) {
            found = z4recNo(hOsoby);
            break;
        }
    }
    // The index is the last resort: an answer of 15 that is also somebody's code has already been
    // matched as a code. The key includes the branch, so the number is looked up within
    // fl4.branchId only.
    bool isNumber = false;
    const int n = answer.toInt(&isNumber);
    if (found == 0 && isNumber && n > 0
        && z4seek(hOsoby, QStringLiteral("DkINDEKS"), dbf4keyDkINDEKS(fl4.branchId, n)) == 0)
        found = z4recNo(hOsoby);
    if (found == 0) {
        suiteBeep();
        ib7msg(QStringLiteral("Kontrahent nie został zidentyfikowany, przypisanie anulowane."), 16);
        return;
    }
    if (granted()) dok__AssignClient(found);
}

// --- Remembered goods ---------------------------------------------------------------------------

std::int16_t app_RememberGoods()
{
    // The pending grid row is written first, so that what is remembered agrees with what the grid
    // shows; a row that cannot be written stops the command.
    if (pendingRowBlocks()) return -1;
    if (dokLines.count <= 0) {
        suiteBeep();
        ib7msg(QStringLiteral("Dokument nie zawiera towarów..."), 64);
        return -1;
    }
    // On success hThTmp is open and stays so until the fl4close at the end, which both outcomes
    // below reach. A failed creation returns 0 like a success, so -1 stands only for a pending row
    // or an empty document.
    if (dbf4createThTmp(QStringLiteral("THTMP")) == 0) {
        suiteBeep();
        ib7box(16, QStringLiteral("Towary nie mogą zostać zapamiętane w  tej chwili."),
               QStringLiteral("Wystąpiły problemy z utworzeniem bazy danych do przechowania towarów z dokumentu. "
                              "Powodem może być np. uaktywnienie w Kartotece Towarów przeglądania towarów wybranych "
                              "wg kryterium użytkownika. Aby zapis towarów mógł zostać wykonane musi zostać usunięta "
                              "informacja o ostatnio wybranych towarach, więc żaden program nie może z niej w tej "
                              "chwili korzytać."),
               0, 0);
        return 0;
    }
    {
        forms::WaitCursor wait;
        if (tow__Remember() != 0) {
            // After a failed copy the criteria are blanked, so the stored text does not describe
            // goods that were not all remembered.
            dbf4writeThCriteria(QString(), QString(), 0);
        } else {
            QString text = df4kindText(OpenDok.RDOK, 0);
            if (OpenDok.dokState == QLatin1String("Z"))
                text += QStringLiteral(": ") + OpenDok.NUMER.trimmed() + QStringLiteral(", z dnia ")
                    + fm4dateText(OpenDok.DATA);
            else
                text += QStringLiteral(" (bez zatwierdzenia)");
            // The 3 is two bits that app_LoadGoods reads back: bit 1 preselects quantity option 0
            // and bit 2 preselects price option 5.
            dbf4writeThCriteria(text, QStringLiteral("Towary wg numerów pozycji na dokumencie"), 3);
            ib7msg(QStringLiteral("Towary z bieżącego dokumentu zostały zapamiętane ..."), 64);
        }
    }
    fl4close(hThTmp);
    return 0;
}

std::int16_t app_LoadGoods()
{
    // These live as long as the program runs and hold the last table size and range. The -1
    // matches no real count, so the first call offers the whole table.
    static int lastCount = -1;
    static std::int32_t lastFrom = 0, lastTo = 0;
    if (pendingRowBlocks()) return -1;
    QString description, criteria;
    std::int32_t flags = 0;
    dbf4readThCriteria(description, criteria, flags);
    if (dbf4openThTmp(QStringLiteral("THTMP")) == 0) {
        suiteBeep();
        ib7msg(QStringLiteral("Brak zapamiętanych towarów do wstawienia na bieżący dokument..."), 64);
        return 0;
    }
    const int count = int(z4recCount(hThTmp));
    PasteTow f;
    f.load();
    // Stays true while the controls receive their starting values and is dropped just before the
    // window is shown.
    f.filling = true;
    f.Opis->setText(description + QStringLiteral("\r\n\r\n") + criteria);
    const QString k = OpenDok.RDOK;
    const bool sales = OpenDok.prof.kindClass == 1;
    // The option number is turned into a price mode after the dialog: 5 gives 0, 6 gives 1, 7
    // gives 2. With flags 3 the choice is 5 whatever the document; with flags 0 it is 6 for
    // kindClass 1 and 7 for the rest.
    const int price = (flags & 2) != 0 ? 5 : sales ? 6 : 7;
    f.RadioOpt[price]->setValue(true);
    const bool lastDeliveryQty
        = k == QLatin1String("P") || k == QLatin1String("J") || k == QLatin1String("U") || k == QLatin1String("D");
    // Remembered quantities (option 0) are offered when flag bit 1 is set. Otherwise P, J, U and D
    // start at option 1 and other kinds at option 2, the one case in which the quantity box can be
    // typed in from the start.
    const int qty = (flags & 1) != 0 ? 0 : lastDeliveryQty ? 1 : 2;
    f.RadioOpt[qty]->setValue(true);
    f.IleText->setEnabled(qty == 2);
    f.CheckOpt[1]->setValue(sales ? 1 : 0);
    const bool unsaved = OpenDok.recNo <= 0;
    // This option can be chosen only while the document has no record yet; for a saved one it is
    // cleared as well as disabled, so bit 1 of the options stays 0 unless something else sets the
    // box.
    f.CheckOpt[0]->setEnabled(unsaved);
    if (!unsaved) f.CheckOpt[0]->setValue(0);
    f.IlePozycji->setCaption(QStringLiteral("ilość: ") + QString::number(count));
    // At least 1, so an empty table still gives a valid range of 1 to 1.
    for (forms::UpDown* s : f.PozSpin) s->setMax(std::max(1, count));
    // The window is made anew each time: with the same remembered goods it shows the range
    // chosen the last time, else every line.
    if (count != lastCount || lastFrom < 1 || lastTo < lastFrom) {
        // Example: after 3 to 7 was chosen from 12 lines, the next call with 12 lines offers 3 to
        // 7 again, while one with 9 lines offers 1 to 9. Text that is no number was stored as 0,
        // which also leads here.
        lastFrom = 1;
        lastTo = std::max(1, count);
    }
    f.Pozycje[0]->setText(QString::number(lastFrom));
    f.Pozycje[1]->setText(QString::number(std::min(lastTo, std::max(1, count))));
    lastCount = count;
    f.filling = false;
    // Leaving without OK keeps the former range, since lastFrom and lastTo are stored only after
    // this point; the table has to be closed on this way out too.
    if (dokShowSmallForm(f) != QLatin1String("OK")) {
        f.unload();
        fl4close(hThTmp);
        return 0;
    }
    forms::WaitCursor wait;
    // Negative values are codes, not amounts: -1 stands for option 0 and -2 for option 1. Option 2
    // passes the typed number, or zero when the text cannot be read as one.
    Money quantity = Money::fromWhole(-1);
    if (f.RadioOpt[1]->value())
        quantity = Money::fromWhole(-2);
    else if (f.RadioOpt[2]->value())
        quantity = fm4typedNumber(f.IleText->text()).value_or(Money());
    const int priceMode = f.RadioOpt[5]->value() ? 0 : f.RadioOpt[7]->value() ? 2 : 1;
    // The first box is bit 1 and the second bit 2, so both ticked give 3.
    const int options = (f.CheckOpt[0]->value() == 1 ? 1 : 0) | (f.CheckOpt[1]->value() == 1 ? 2 : 0);
    // The range, like the options above, is read from the controls before the form is unloaded.
    const std::int32_t from = f.Pozycje[0]->text().toInt(), to = f.Pozycje[1]->text().toInt();
    lastFrom = from;
    lastTo = to;
    f.unload();
    // The earlier freeze state is kept and handed back at the end, so a caller that had already
    // frozen the screen finds it as it was.
    const bool frozen = slow4freeze(true);
    tow__LoadRemembered(options, priceMode, quantity, from, to);
    app_ShowProgress(QStringLiteral("Wypełnianie tabeli"));
    app_ShowSums();
    fl4close(hThTmp);
    if (dok__hooks().grid) dok__hooks().grid(false);
    slow4freeze(frozen);
    app_HideProgress();
    return 0;
}

// --- Small commands -------------------------------------------------------------------------------

void app_HistAdd()
{
    // The history entry points to a record number, so a document that has not been saved cannot be
    // added.
    if (OpenDok.recNo <= 0) return;
    QString text;
    ib7Flags flags = 65;
    const QString title = QStringLiteral("Zapamiętanie dokumentu\n\r") + OpenDok.NUMER.trimmed()
        + QStringLiteral("\n\rw liście przegądanych dokumentów.");
    if (ib7inputEx(title, QStringLiteral("Proszę podać krótki opis do zapamiętywanego dokumentu."), text, flags) == 1)
        fnd__HistAdd(OpenDok.recNo, text);
}

void app_ToggleNonVat()
{
    OpenDokRecord& d = OpenDok;
    if (!documentOpen() || (d.RDOK != QLatin1String("D") && d.RDOK != QLatin1String("R"))) return;
    // A locked or posted document is refused before the user is asked, and the lock check follows;
    // the question comes last, when a yes can be carried out at once.
    if (d.locked != 0 || d.posted != 0) return;
    if ((dok__LockCheck(1) & (2 | 8)) == 0) return;
    const QString q = d.nonVat != 0
        ? QStringLiteral("Czy bieżący dokument ma spowrotem stać się dokumentem vatowskim ?")
        : QStringLiteral("Czy bieżący dokument ma stać się dokumentem nievatowskim ?");
    if (ib7ask(q, 36) != IB7_YES) return;
    // Changes the record in memory and its status display; nothing is written to the table here.
    d.nonVat = d.nonVat != 0 ? 0 : 1;
    app_ShowDokStatus();
}

QString app_EditInfoText()
{
    const QString nl = QStringLiteral("\n\r");
    QString kw, km, cde, ge, check;
    // The texts stay empty for an unsaved document or a failed z4go, and the result then shows the
    // "(brak danych)" wording and an empty date. The table is moved inside this block, with a
    // db4KeepState held around the move.
    if (hDokument != 0 && OpenDok.recNo > 0) {
        db4KeepState keep(hDokument);
        if (z4go(hDokument, OpenDok.recNo) == 0) {
            kw = z4readChars(hDokument, F_DOK_KW);
            km = z4readChars(hDokument, F_DOK_KM);
            cde = z4readChars(hDokument, F_DOK_CDE);
            ge = z4readStr(hDokument, F_DOK_GE);
            check = z4readChars(hDokument, F_DOK_CHECK);
        }
    }
    // Blank is tested before unscrambling, and the unscrambled name is tested again, so both cases
    // end in the same substitute text.
    auto name = [](const QString& stored) {
        const QString n = stored.trimmed().isEmpty() ? QString() : a4unscrambleName(stored).trimmed();
        return n.isEmpty() ? QStringLiteral("(brak danych)") : n;
    };
    const int day = cde.trimmed().toInt();
    // State S names the person who entered the document, other states the one who approved it. A
    // day number that is 0 or unreadable gives no date. The edit count skips the first character
    // of the field: "x12" gives 12, and "x" alone gives 0.
    return QStringLiteral("Sygnatuta osoby, która ")
        + (OpenDok.dokState == QLatin1String("S") ? QStringLiteral("wpisała") : QStringLiteral("zatwierdziła"))
        + QStringLiteral(" dokument: ") + nl + name(kw) + nl + nl
        + QStringLiteral("Sygnatura osoby ostanio edytującej dokument: ") + nl + name(km) + nl + nl
        + QStringLiteral("Data ostaniej modyfikacji: ") + (day > 0 ? fm4dateShort(fmValue(day)) : QString())
        + QStringLiteral("  (") + fnd__SaveTimeText(ge) + QStringLiteral(")") + nl + QStringLiteral("Liczba edycji: ")
        + QString::number(check.mid(1).trimmed().toInt());
}

// --- The supplier's number of a goods receipt -------------------------------------------------------

void app_ChangePzSupplierNo()
{
    OpenDokRecord& d = OpenDok;
    if (d.RDOK != QLatin1String("P") && d.RDOK != QLatin1String("J")) return;
    // Open drafts are turned away because this command writes straight to the table instead of
    // going through the document's save.
    if (d.recNo <= 0 || d.dokState != QLatin1String("Z")) {
        suiteBeep();
        ib7msg(QStringLiteral("Opcja ta służy do zmiany numeru dokumentu dostawcy na zatwierdzonych dokumentach "
                              "PZ/PC."),
               48);
        return;
    }
    QString number = d.NUMER2.trimmed();
    ib7Flags flags = 65;
    if (ib7inputEx(QStringLiteral("Podaj nowy numer dokumentu dostawcy."),
                   QStringLiteral("Proszę wpisać nowy numer dokumentu dostawcy (max. 20 znaków)"), number, flags)
        != 1)
        return;
    number = number.trimmed();
    // An answer of blanks counts as empty after the trim, so the number can be replaced but not
    // removed.
    if (number.isEmpty()) {
        ib7msg(QStringLiteral("Numer dokumentu dostawcy nie może zostać usunięty, może zostać jedynie zmieniony..."),
               16);
        return;
    }
    // The lock list is emptied, filled with one or two records and then requested in a single
    // call. Nothing is written unless that call returns 0, so the receipt and its connected
    // document do not end up with different numbers because one was locked.
    z4lockClear();
    std::int32_t connected = 0;
    if (!d.srcKind.trimmed().isEmpty()) {
        db4KeepState keep(hDokument);
        // The connected document shares the receipt's IDLAN and IDF and differs in the kind
        // letter, the first character of srcKind. When it is not found, connected stays 0 and only
        // the receipt is changed.
        if (z4seek(hDokument, QStringLiteral("DokIDF"), dbf4keyDokIDF(d.IDLAN, d.IDF, d.srcKind.left(1))) == 0) {
            connected = z4recNo(hDokument);
            z4lockAdd(hDokument, connected);
        }
    }
    z4lockAdd(hDokument, d.recNo);
    if (z4lockAdded(0) != 0) {
        suiteBeep();
        ib7msg(QStringLiteral("Nie można zablokować dokumentu do zapisu nowego numeru... Zapis przerwany."), 16);
        return;
    }
    // Cut before the first use, so the form, the open record and both table records get the same
    // text; 23 typed characters become 20.
    number = number.left(20);
    dokFormWrite(number, F_DOK_NUMER2);
    d.NUMER2 = number;
    if (z4go(hDokument, d.recNo) == 0) {
        z4writeStr(number, hDokument, F_DOK_NUMER2);
        // Compared before the version is raised. If table and open copy both hold 7, the copy
        // takes over the new version; if the table already held 8, the copy keeps 7 and can still
        // be recognised as out of date.
        const bool current = dbf4dokVersion(hDokument) == d.saveCount;
        const std::int16_t version = dbf4raiseDokVersion(hDokument);
        if (current) d.saveCount = version;
        z4flushRec(hDokument);
    }
    if (connected > 0 && z4go(hDokument, connected) == 0) {
        // In the connected document the number goes into both number fields, while the receipt
        // gets it in F_DOK_NUMER2 only.
        z4writeStr(number, hDokument, F_DOK_NUMER2);
        z4writeStr(number, hDokument, F_DOK_NUMER);
        dbf4raiseDokVersion(hDokument);
        z4flushRec(hDokument);
        // Being posted does not prevent the change; the user is told afterwards that the posting
        // carries the former number.
        if ((db4fieldDigit(hDokument, F_DOK_FLAGS, 4) & 1) != 0) {
            suiteBeep();
            ib7msg(QStringLiteral("Poprawiony został numer na dowodzie dostawy. Dowód ten został już zaksięgowany ze "
                                  "starym numerem..."),
                   64);
        }
    }
    z4flush(hDokument);
    // Puts the table back on the receipt after the connected document was visited.
    z4go(hDokument, d.recNo);
}

// --- The parameters of a goods receipt ---------------------------------------------------------------

namespace {

// For a receipt, F_DOK_KONTO holds the group and F_DOK_RABAT the margin. The F_PZ_ numbers belong
// to hTowPz.
enum : int { F_DOK_TYP = 9, F_DOK_DATA = 14, F_DOK_RABAT = 19, F_DOK_KONTO = 23 };
enum : int { F_PZ_GRUPA = 9, F_PZ_TYP = 10, F_PZ_ILE = 11, F_PZ_ILEFAK = 13 };
// Extra lock cycles of the receipt, its supplier's document and cash record, and a lot.
constexpr std::int16_t kRecordCycles = 3;
constexpr std::int16_t kLotCycles = 5;

const QString kLotsLocked
    = QStringLiteral("Dostawy towarów z dokumentu są zablokowane przez innego użytkownika, operacja zatrzymana...");

// The lots of a receipt (the live ones), in the order of the tag.
std::vector<std::int32_t> receiptLots(const QString& branch, std::int32_t idf)
{
    std::vector<std::int32_t> lots;
    if (hTowPz == 0) return lots;
    db4KeepState keep(hTowPz);
    // The number is padded with zeros to seven places: 42 becomes "0000042" after the branch.
    // Without the padding the prefix test below would also accept longer numbers that begin alike.
    const QString key = branch + QStringLiteral("%1").arg(idf, 7, 10, QLatin1Char('0'));
    // A seek result of 2 is let in as well as 0, because the end-of-file and prefix tests decide
    // whether the record found belongs to the receipt. Each z4skip result passes through the same
    // tests.
    for (std::int16_t rc = z4seek(hTowPz, QStringLiteral("TPzIDF"), key);
         (rc == 0 || rc == 2) && z4eof(hTowPz) == 0 && z4keyValue(hTowPz).startsWith(key); rc = z4skip(hTowPz, 1))
        if (z4deleted(hTowPz) == 0) lots.push_back(z4recNo(hTowPz));
    return lots;
}

// What the change writes, gathered before anything is written.
struct PzChange {
    std::int32_t receipt = 0;
    // Three characters, of which the first is repeated in kind.
    QString code; // the settlement kind letter and the two price-flag characters
    QString kind; // the settlement kind letter
    Money margin;
    std::int32_t group = 0;
    std::int16_t netPrices = 0;
    bool lotsChange = false;
    bool removeSupplier = false; // asked for: the supplier's document and its cash record go
    std::vector<std::int32_t> lots;
    // Stays 0 unless all checks in lockChange pass; writeChange takes any value above 0 as the
    // order to disconnect and delete.
    std::int32_t supplierDoc = 0; // found, locked and free to remove
    std::int32_t cashDoc = 0;
    QString note; // why the supplier's document stays
};

// The locks the change needs beyond the receipt's. False when a lot is held elsewhere: then
// nothing may be written. The supplier's document (and its cash record) that cannot be
// removed only stays, with its note.
bool lockChange(PzChange& c)
{
    const OpenDokRecord& d = OpenDok;
    if (c.lotsChange) {
        c.lots = receiptLots(d.IDLAN, d.IDF);
        for (std::int32_t lot : c.lots) {
            std::int32_t r = lot;
            // Locks on earlier lots may already be held when this fails. runChange releases them,
            // since c.lots has been filled by then.
            if (z4lockWait(hTowPz, r, kLotCycles) != 0) return false;
        }
    }
    if (!c.removeSupplier) return true;
    db4KeepState keep(hDokument);
    // No such document, or one already deleted, means there is nothing to remove: the change goes
    // on without a note.
    if (z4seek(hDokument, QStringLiteral("DokIDF"), dbf4keyDokIDF(d.IDLAN, d.IDF, QStringLiteral("D"))) != 0
        || z4deleted(hDokument) != 0)
        return true;
    std::int32_t supplier = z4recNo(hDokument);
    // The lock comes before the record is visited, so the flags tested next are read while no
    // other station can change them.
    if (z4lockWait(hDokument, supplier, kRecordCycles) != 0 || z4go(hDokument, supplier) != 0) {
        c.note = QStringLiteral("Dokument dostawcy jest zablokowany przez innego użytkowika. Usunięcie go nie było "
                                "możliwe...");
        return true;
    }
    // Any one of these bits is enough to keep the document. For the fourth digit, 5 or 1 refuses
    // the removal and 2 allows it.
    if ((db4fieldDigit(hDokument, F_DOK_FLAGS, 4) & (1 | 4)) != 0
        || (db4fieldDigit(hDokument, F_DOK_FLAGS, 3) & 2) != 0) {
        c.note = QStringLiteral("Dokument dostawcy został już skorygowany, zaksięgowany lub zafiskalizowany. Usunięcie "
                                "go nie jest możliwe...");
        return true;
    }
    // The supplier's document goes only together with its cash record.
    if (hKasa != 0 && z4seek(hKasa, QStringLiteral("KasIdf"), dbf4keyKasIdf(d.IDLAN, d.IDF, QStringLiteral("K"))) == 0
        && z4deleted(hKasa) == 0) {
        std::int32_t cash = z4recNo(hKasa);
        if (z4lockWait(hKasa, cash, kRecordCycles) != 0) {
            c.note = QStringLiteral("Dokument kasowy jest zablokowany przez innego użytkowika. Usunięcie go nie było "
                                    "możliwe...");
            // Both documents stay in this case, because supplierDoc has not been set yet.
            return true;
        }
        c.cashDoc = cash;
    }
    // Set last, after every test that could keep the document, so a nonzero value means it is
    // locked and may be deleted.
    c.supplierDoc = supplier;
    return true;
}

// The writes of the change, each record's image in the journal before it changes. False
// when one of them failed (the caller rolls the journal back).
bool writeChange(const PzChange& c)
{
    // The open record is changed along with the table. After a failure it still holds the new
    // values, and the reload in app_ChangePzParams puts it right.
    OpenDokRecord& d = OpenDok;
    const dbHndl h = hDokument;
    // The journal takes the record first; logging it after the writes would leave a roll back with
    // the changed image.
    if (tr4LogRec(h, c.receipt) != 0 || z4go(h, c.receipt) != 0) return false;
    d.rozlCode = c.code;
    d.RABAT = c.margin;
    d.pzParams = c.group;
    d.netSalePrices = c.netPrices;
    // The kind field is four characters of state marks followed by the settlement code. Padding
    // and cutting to exactly four keeps the code at the fifth character: "ZD" becomes "ZD  ".
    QString head = z4readChars(h, F_DOK_TYP).leftJustified(4, QLatin1Char(' '), true);
    if (c.supplierDoc > 0) {
        // The receipt is no longer connected to a supplier's document.
        d.connMode = 0;
        d.srcKind.clear();
        d.connState.clear();
        // Built after srcKind and connState were cleared, so the connection marks vanish from the
        // stored text: state "Z" with no korMark gives "Z   ".
        head = (d.dokState + d.srcKind + d.connState + d.korMark).leftJustified(4, QLatin1Char(' '), true);
    }
    // A copy of the receipt loaded before the change is not saved over it; the open one,
    // current until now, is the change's own.
    const bool current = dbf4dokVersion(h) == d.saveCount;
    const std::int16_t version = dbf4raiseDokVersion(h);
    if (current) d.saveCount = version;
    d.TYP = head + d.rozlCode;
    z4writeStr(d.TYP, h, F_DOK_TYP);
    z4writeLong(c.group, h, F_DOK_KONTO);
    z4writeStr(c.margin.toText().trimmed(), h, F_DOK_RABAT);
    z4writeStr(dok__PackFlagsOver(z4readChars(h, F_DOK_FLAGS)), h, F_DOK_FLAGS);
    // Only a negative result counts as failure here and in the flushes below.
    if (z4flushRec(h) < 0) return false;

    for (std::int32_t lot : c.lots) {
        if (tr4LogRec(hTowPz, lot) != 0 || z4go(hTowPz, lot) != 0) return false;
        z4writeDouble(double(c.group), hTowPz, F_PZ_GRUPA);
        // Kind F sets the field to 0, other kinds copy the lot's F_PZ_ILE: a lot of 12 gets 0 or
        // 12. The copy is read from the record just visited, so the z4go above has to come first.
        z4writeDouble(c.kind == QLatin1String("F") ? 0.0 : z4readDouble(hTowPz, F_PZ_ILE), hTowPz, F_PZ_ILEFAK);
        z4writeStr(c.kind, hTowPz, F_PZ_TYP);
        if (z4flushRec(hTowPz) < 0) return false;
    }
    if (!c.lots.empty() && z4flush(hTowPz) < 0) return false;

    if (c.supplierDoc > 0) {
        // Called before the record's second number field and date are overwritten below.
        Num_NoteDelete(c.supplierDoc);
        if (tr4LogRec(h, c.supplierDoc) != 0 || z4go(h, c.supplierDoc) != 0) return false;
        // The record keeps a trace of its removal: the user, a text with today's date in the
        // number field, and a date far in the past, all written before the deletion mark.
        z4writeStr(a4scrambleUser(), h, F_DOK_KM);
        z4writeStr(trtext::deletedOn + fm4todayText(), h, F_DOK_NUMER2);
        z4writeDate(QStringLiteral("19000101"), h, F_DOK_DATA);
        z4delete(h);
        if (z4flushRec(h) < 0) return false;
    }
    if (c.cashDoc > 0) {
        if (tr4LogRec(hKasa, c.cashDoc) != 0 || z4go(hKasa, c.cashDoc) != 0) return false;
        z4writeDouble(0.0, hKasa, F_KS_KWOTA);
        z4delete(hKasa);
        if (z4flushRec(hKasa) < 0 || z4flush(hKasa) < 0) return false;
    }
    return z4flush(h) >= 0;
}

// One save under the documents section and the journal: all of it written, or none.
void runChange(PzChange& c)
{
    // Stays empty unless the change is turned down before any write. That difference decides below
    // between a roll back and a plain end of the journal.
    QString refusal;
    // When the start fails, nothing is locked or written and no message is given here, but the
    // closing calls still run.
    bool ok = dok__ZapiszStart(QStringLiteral("Zmiana parametrów dokumentu ") + OpenDok.NUMER.trimmed()) == 0;
    bool started = ok;
    if (ok && !lockChange(c)) {
        ok = false;
        refusal = kLotsLocked;
    }
    if (ok) ok = writeChange(c);
    if (ok && tr4Commit() != 0) ok = false;
    // A roll back is due only if the save had started, something failed during the writes or the
    // commit, and the journal is still active.
    const bool rollBack = started && !ok && refusal.isEmpty() && tr4InJournal();
    if (rollBack) tr4RollBack();
    if (tr4InJournal()) tr4Commit(); // refused before anything was written
    b4_EndSet(-1);
    // The locks are released after the commit or roll back, so other stations cannot take the
    // records while they are half changed. The last call frees the receipt, locked by the caller,
    // and the supplier's document together.
    if (!c.lots.empty()) z4unlock(hTowPz);
    if (c.cashDoc > 0) z4unlock(hKasa);
    z4unlock(hDokument);
    if (!refusal.isEmpty()) {
        suiteBeep();
        ib7msg(refusal, 16);
    } else if (rollBack) {
        ib7msg(trtext::saveFailed, 16);
    } else if (ok) {
        // Waits for the successful commit, so a rolled back removal leaves the history list alone.
        // The note, if there is one, tells why the supplier's document was kept although the rest
        // was saved.
        if (c.supplierDoc > 0) fnd__HistRemoveDok(c.supplierDoc);
        if (!c.note.isEmpty()) ib7msg(c.note, 16);
    }
}

} // namespace

void app_ChangePzParams()
{
    OpenDokRecord& d = OpenDok;
    if (d.RDOK != QLatin1String("P") && d.RDOK != QLatin1String("J")) return;
    if (!a4checkRight(91)) return;
    if (d.recNo <= 0 || hDokument == 0) {
        suiteBeep();
        ib7msg(QStringLiteral("Zmiany można dokonać tylko dla zapisanych dokumentów PZ/PC..."), 64);
        return;
    }
    // Pending edits are saved first, because the document is reloaded from the table at the end
    // and would lose them.
    if (app_SaveDok(0) != 0) return;
    PzChange c;
    // Fills the group and the price setting through its arguments and returns the rest as text; an
    // empty text ends the command with nothing changed.
    const QString text = app_AskPzParams(2, c.group, c.netPrices);
    if (text.isEmpty()) return;
    if (ib7ask(QStringLiteral("Czy kontynuować zmianę sposobu rozliczania i ustalnia cen dla wszystkich pozycji danej "
                              "PZ/PC?"),
               36)
        != IB7_YES)
        return;
    c.receipt = d.recNo;
    // The text is three code characters followed by the margin: "F1012" gives code "F10", kind "F"
    // and margin 12. A margin that cannot be read becomes zero.
    c.code = text.left(3);
    c.kind = text.left(1);
    c.margin = Money::fromText(text.mid(3).trimmed()).value_or(Money());
    // The lots store the group and the kind letter, so a change of the margin or the price
    // characters alone leaves them unlocked and unwritten.
    c.lotsChange = c.group != d.pzParams || c.kind != d.rozlCode.left(1);
    // Asked before anything is held, so that no other station waits for the answer.
    c.removeSupplier = c.kind == QLatin1String("F") && d.srcKind == QLatin1String("D")
        && ib7ask(
               QStringLiteral("Z dokumentem powiązany jest dokument dostawcy, czy usunąć go, wraz z ew. płatnością ?"),
               36)
            == IB7_YES;
    std::int32_t rec = c.receipt;
    // Taken here and released in runChange. If it fails, the command ends without a reload, as
    // neither the table nor the open record has been touched.
    if (z4lockWait(hDokument, rec, kRecordCycles) != 0) {
        suiteBeep();
        ib7msg(QStringLiteral("Dokument zablokowany przez innego użytkownika, operacja zatrzymana..."), 16);
        return;
    }
    {
        forms::WaitCursor wait;
        db4KeepState keep(hDokument);
        runChange(c);
    }
    // Runs after success, refusal and roll back alike, so the open document shows what the table
    // really holds.
    app_LoadDok(c.receipt);
}
