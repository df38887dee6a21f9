/*
 * Runs the documents program from its launch to its end. dokMain creates the application, has
 * dokInstall register the event hook and the end procedure, then calls Main and enters the event
 * loop. Main works through numbered steps, most of them wrapped in step(), which turns an
 * exception into a message and lets the start go on; the tables are opened in a loop around
 * app_OpenTables. The end procedure calls dokEndSteps, which does its work once. The dokseam
 * functions record a trace and make chosen steps fail for tests.
 */
#include "programs/Dokument/AP_EVENT.h"
#include "programs/Dokument/AA_INIT.h"

#include "programs/Dokument/DOK_ARR.h"
#include "programs/Dokument/DOK_CMD.h"
#include "programs/Dokument/DOK_FORM.h"
#include "programs/Dokument/DOK_TOWP.h"
#include "programs/Dokument/DOK_LINES.h"
#include "programs/Dokument/MVTblFrm.h"
#include "trade/opendok.h"
#include "trade/T3_HIST.h"
#include "trade/T3_NAL.h"
#include "trade/T3_ROZL.h"
#include "programs/Dokument/AP_FINDER.h"
#include "programs/Dokument/AP_MENU.h"
#include "programs/Dokument/DOK_KIND.h"
#include "programs/Dokument/SetDruk.h"
#include "programs/Dokument/services6.h"
#include "programs/Dokument/settings.h"

#include "uiext/MV_START.h"

#include "trade/T3_HIST.h"
#include "trade/T3_MAG.h"
#include "trade/T3_VAT.h"
#include "trade/T_TRANS.h"

#include "trade/dokconn.h"
#include "views/MV_C7.h"
#include "views/g4print.h"
#include "views/fwviews.h"
#include "views/MV_G4EV.h"
#include "views/MV_LL7.h"
#include "views/tabledefs.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_ENGINE.h"
#include "data/CB_LOCKS.h"
#include "data/CB_STATE.h"
#include "data/CB_USER.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/dictionary.h"

#include "ui/FBmpFrm.h"
#include "ui/LoadForm.h"
#include "ui/MV_CR_KB.h"
#include "ui/MV_FLH1.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_ICONS.h"
#include "ui/MV_SPY.h"
#include "ui/MV_TIMER.h"
#include "ui/MV_UTILS.h"
#include "ui/PlugFrm.h"
#include "ui/T_ACCESS.h"

#include "platform/forms/screen.h"

#include <QApplication>
#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>

bool dokRetail = false;
bool dokBookselling = false;
bool dokBusy = false;
int dokReportMark = 0;
dbHndl dokPrintTable = 0;
g4tHandle dokLinesTable = 0, dokSecondTable = 0;
DokLists dokLists;

namespace {

const QString kProgram = QStringLiteral("Dokument");
// Set by the first dokEndSteps and cleared only by resetForTests.
bool g_ending = false;

// --- The test seam ------------------------------------------------------------------------

St7Trace g_trace{{"SUITE_DOK_FAULT", "SUITE_DOK_TRACE"}};
QString g_faults;
// Tells "not read yet" from "read and empty". setFaults sets it too, so a test's items are not
// overwritten from the environment.
bool g_faultsRead = false;

// The environment is asked on the first call only; the list is kept as one comma-joined text and
// split again on each call, so setFaults can take the same form as the variable.
QStringList faultItems()
{
    if (!g_faultsRead) {
        g_faultsRead = true;
        g_faults = g_trace.seam().faults().join(QLatin1Char(','));
    }
    return g_faults.split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// A run-time error of a start step: its number and text.
struct StepError : std::runtime_error {
    int number;
    StepError(int n, const char* text) : std::runtime_error(text), number(n) { }
};

// Runs one step of the start under the error handler: a run-time error is reported in a
// plain message box (" MAIN:", the number, a comma and the text) and the start goes on.
template <class F> void step(int n, F body)
{
    try {
        // faultValue gives -1 when no "raise" item is named, which matches no step number. When it
        // matches, the body does not run at all.
        if (dokseam::faultValue(QStringLiteral("raise")) == n) throw StepError(5, "Nieprawidłowe wywołanie procedury");
        body();
    } catch (const StepError& e) {
        // This handler must stand before the general one: StepError derives from std::exception
        // and its number would be lost there.
        showPlainMessage(QStringLiteral(" MAIN:") + QString::number(e.number) + QLatin1Char(',')
                         + QString::fromUtf8(e.what()));
    } catch (const std::exception& e) {
        // Other exceptions carry no number, so 0 is shown.
        showPlainMessage(QStringLiteral(" MAIN:0,") + QString::fromUtf8(e.what()));
    }
}

// The engine of a start that the seam makes fail.
void makeEngineFail()
{
    // Starts from the real routines and replaces two: init yields no engine, and endProgram goes
    // through appEnd, the program's one exit.
    z4EngineRoutines r = z4realRoutines();
    r.init = [] { return static_cast<CODE4*>(nullptr); };
    r.endProgram = [] { appEnd(); };
    z4setRoutines(r);
}

} // namespace

// --- Test seam ------------------------------------------------------------------------------

namespace dokseam {

const QStringList& trace() { return g_trace.lines(); }

void note(const QString& line) { g_trace.note(line); }

// Compares whole items, so "engine-error" does not switch on "engine".
bool fault(const QString& name) { return faultItems().contains(name); }

int faultValue(const QString& name)
{
    // "raise=15" gives 15. The first matching item counts, and a value that is not a number gives
    // 0.
    for (const QString& item : faultItems())
        if (item.startsWith(name + QLatin1Char('='))) return item.mid(name.size() + 1).toInt();
    return -1;
}

void setFaults(const QString& items)
{
    g_faults = items;
    g_faultsRead = true;
}

void resetForTests()
{
    // Forgets the fault list as well, so the next query reads the environment again; a test calls
    // setFaults after this, not before.
    g_trace.clear();
    g_faults.clear();
    g_faultsRead = false;
    g_ending = false;
    dokRetail = dokBookselling = dokBusy = false;
    dokReportMark = 0;
    dokPrintTable = 0;
    dokLinesTable = dokSecondTable = 0;
    dokLists = DokLists{};
}

} // namespace dokseam

// --- Tables ---------------------------------------------------------------------------------

std::int16_t app_OpenTables(const QString&)
{
    // 1. The goods table is written only by users who may change goods or receipts.
    int goodsMode = 4;
    // Any one of these rights is enough to change the mode from 4 to 0.
    for (std::int16_t r : {10, 51, 56, 24, 37})
        if (a4hasRight(r)) goodsMode = 0;
    // 2. In their order, up to the first that fails.
    bool ok = st7openInOrder(dokseam::note,
                             {
                                 st7table("DOKUMENT", dbf4openDokument, hDokument, 0),
                                 st7table("TOW_DOK", dbf4openTowDok, hTowDok, 0),
                                 st7table("OSOBY", dbf4openOsoby, hOsoby, 0),
                                 st7table("KASA", dbf4openKasa, hKasa, 0),
                                 st7table("TOW_HURT", dbf4openTowHurt, hTowHurt, goodsMode),
                                 st7table("TOW_MAG", dbf4openTowMag, hTowMag, 0),
                                 st7table("TOW_KPL", dbf4openTowKpl, hTowKpl, 0),
                                 st7table("TOW_PZ", dbf4openTowPz, hTowPz, 0),
                                 st7table("MAGAZYNY", dbf4openMagazyny, hMagazyny, 0),
                                 st7table("RABATY", dbf4openRabaty, hRabaty, 4),
                                 st7table("FIRMY", dbf4openFirmy, hFirmy, 0),
                             });
    // Each further open runs only if everything before it succeeded; the first failure leads to
    // the closing at the bottom.
    if (ok) ok = sys4Open(0) != 0;
    if (ok) ok = slow4open(0) != 0;
    if (ok) ok = b4_Open() != 0;
    if (ok) {
        // 3.
        fl4setAlias(hDokument, QStringLiteral("DOK"));
        // The seam sets -70 as the engine's error just before the code is read, so the error
        // branch runs with the tables open.
        if (dokseam::fault(QStringLiteral("engine-error"))) z4errorCode(-70);
        const std::int16_t code = z4errorCode(-5);
        if (code == 0) {
            dokseam::note(QStringLiteral("tables 0"));
            return 0;
        }
        // 4. An error the engine met while the tables opened: the program cannot go on.
        ib7error(code,
                 QStringLiteral("Nierozpoznany błąd nr ") + QString::number(code) + QStringLiteral("\n\r")
                     + QStringLiteral("Aby aplikacje mogły poprawnie operować danymi w środowiskach, gdzie działa "
                                      "wiele programów jednocześnie (np. WINDOWS, czy sieci komputerowe) muszą na "
                                      "czas pewnych operacji blokować pliki do wyłącznego użytku."),
                 QStringLiteral("Koniec działania"));
        z4errorCode(0);
        dokseam::note(QStringLiteral("tables error"));
        appEnd();
        // 0 although the start has failed: it stops the loop in Main, which then leaves on
        // appEndCalled(). This return is reached when the end procedure comes back, as one passed
        // by a test does.
        return 0;
    }
    // 5. Everything closed; the whole sequence runs again.
    z4closeAll();
    // -1 tells the caller to try again, and it may do so because nothing is left open.
    dokseam::note(QStringLiteral("tables -1"));
    return -1;
}

// --- Start ---------------------------------------------------------------------------------

void Main()
{
    // Stays null until step 10 has created the window; the later steps capture the pointer by
    // value.
    DokTblFrm* win = nullptr;
    const int screenW = forms::Screen::width();
    const int screenH = forms::Screen::height();
    // 1.
    step(1, [] {
        // While this flag is on, dokHook answers the print panel and the closing of the window
        // with 2.
        dokBusy = true;
        dokReportMark = 1;
    });
    // 2. - 7.
    step(2, [] { ut7singleInstance(); });
    step(3, [] { LoadStart(1); });
    step(4, [] { plugLoad(); });
    step(5, [] { ib7setDefault(240, QString()); });
    // Steps 6 and 7 stand outside step(), so "raise=6" and "raise=7" have no effect. The rights
    // are checked after the user is known.
    if (a4getUser() != 0) st7endAtOnce();
    dokseam::note(QStringLiteral("user ") + a4User.USERNAME + QLatin1Char(' ') + a4User.USERACCESS);
    if (!a4checkRight(20)) st7endAtOnce();
    // 8. The start geometry: the defaults of the window place.
    step(8, [&] {
        fl4.winX = 0;
        // A sixth of the screen stays free above and below: with a height of 1080 the window
        // starts at 180 and is 720 high. This comes before step 9, which reads the settings.
        fl4.winY = screenH / 6;
        fl4.winWidth = screenW;
        fl4.winHeight = screenH - 2 * (screenH / 6);
    });
    // 9.
    step(9, [] {
        // The section is chosen before the settings are read.
        ut7setOwnSection(kDokSection);
        app_ReadSettings();
        // Two independent bits: a profile of 9 turns both switches on, 8 only dokRetail, 1 only
        // dokBookselling.
        dokRetail = (fl4.tradingProfile & 8) != 0;
        dokBookselling = (fl4.tradingProfile & 1) != 0;
    });
    // 10. The main window.
    step(10, [&] {
        mainWindowCreate();
        win = &mainWindow();
        fl4setMainWindow(win);
        win->load();
        win->setProperty("HelpContextID", 200);
        win->Panel[0]->setVisible(false);
        spy7setLabel(win->Spy);
    });
    // If step 10 failed after the window was created but before win was set, the start goes on
    // with that window. Without a window the remaining steps have nothing to work on.
    if (!win && mainWindowExists()) win = &mainWindow();
    if (!win) return;
    // 11. - 13.
    step(11, [win] {
        app_DefIcons();
        app_DefButtons();
        win->wireFastIcons();
    });
    step(12, [win] {
        c7init(6);
        kb7initKeys();
        cr7init(19);
        cr7formLoad(*win);
        kb7init(19);
        kb7formLoad(*win);
        ft7formLoad(*win);
        fm4initFormats();
        // The print panel lists the reports of the documents program's bit.
        g4reportMask = 1;
        fbm7load();
        app_LoadPictures();
    });
    // Elements 1 and 2 are loaded only where they do not exist yet.
    step(13, [win] {
        for (int i = 1; i <= 2; ++i)
            if (!win->control(QStringLiteral("RelLine"), i)) win->loadElement(QStringLiteral("RelLine"), i);
    });
    // 14. The engine.
    step(14, [] {
        // The failing routines must be in place before z4initEngine uses them.
        if (dokseam::fault(QStringLiteral("engine"))) makeEngineFail();
        z4initEngine();
        // Leaves only this step; the check after it leaves Main.
        if (!dbEngine) return;
        b4_Enable(1);
        LoadRefresh(1);
    });
    // Exceptions in step 14 are caught, so a missing engine is recognised by the null pointer, not
    // by an error.
    if (!dbEngine || appEndCalled()) return;
    // 15. The tables, until all are open. Each pass creates, repairs or indexes at most one
    // table; one that keeps failing after its repairs would keep the start going round, so
    // after five passes per table the program gives up.
    {
        // 5 * 14 allows 70 passes, five for each of the eleven listed tables and the three opens
        // after them; the 71st pass shows the message and ends the start.
        int passes = 0;
        std::int16_t r = -1;
        while (r != 0 && !appEndCalled()) {
            if (++passes > 5 * 14) {
                ib7msg(QStringLiteral("Nie mogę otworzyć tabel danych. Uruchomienie aplikacji wstrzymane."), 16);
                appEnd();
                return;
            }
            // If the step throws, r keeps its -1 and the pass counts as a failed one.
            step(15, [&r] { r = app_OpenTables(QString()); });
        }
    }
    if (appEndCalled()) return;
    // The print panel prints the current document, whatever row of a grid is current.
    g4printTable = hDokument;
    // 16. - 28. The shared data.
    step(16, [] { his4LoadFifoLifo(); });
    // A step may have called the end. With an end procedure that returns, Main must stop by itself
    // instead of working on closed tables.
    if (appEndCalled()) return;
    step(17, [] { vat4Load(); });
    step(18, [] { tr4CheckAtStart(1); });
    if (appEndCalled()) return;
    step(19, [] { slow4fillDefaults(); });
    step(20, [] {
        firm4InitTable();
        firm4Current();
    });
    step(21, [] { appSettings.vatPayer = dok__CompanyPaysVat(); });
    // FIRMY is closed here, so steps that read the company's record from it have to come earlier.
    step(22, [] {
        exp4LoadFirma();
        fl4close(hFirmy);
    });
    step(23, [] { LoadRefresh(0); });
    step(24, [] {
        // Fills the cache for the groups of the current branch, whose id must be known by now.
        for (int group : {7, 3, 30, 2, 12, 6, 5}) slow4cacheGroup(fl4.branchId, group);
        slow4reload();
    });
    step(25, [] {
        mag4InitTable();
        mag4SetOrder(true);
    });
    step(26, [] { nal4Init(); });
    step(27, [] { roz4LoadOrder(); });
    step(28, [] { z4hideDeleted(0, 1); });
    // 29. The declarations.
    step(29, [] {
        // The declarations come before step 31 attaches the grids to their table.
        app_DefRanges();
        app_DefFilters();
        app_DefFields();
        app_DefColumns();
        app_DefLists();
        fnd__ListInit();
        app_MenuRegister();
    });
    // 30. - 35. The window's registrations, the grids and the arrangement.
    step(30, [win] {
        c7formLoad(*win);
        tim7setTimer(*win->Timer1);
    });
    step(31, [win] {
        // def is set to 1 again before the second call, so both grids start from the same value
        // whatever the first call leaves in it. Both show TOW_DOK, and the returned handles are
        // how the event handlers tell them apart.
        std::int16_t def = 1;
        dokLinesTable = u4paintTable(hTowDok, win->DTable[1], def, 10);
        def = 1;
        dokSecondTable = u4paintTable(hTowDok, win->DTable[2], def, 14);
    });
    // Moved above the visible area rather than hidden.
    step(32, [win] { win->FndSrc->setTop(-500); });
    step(33, [win] {
        app_ArrangeWindow();
        win->Panel[1]->setVisible(true);
        // The lists stay hidden while the window is arranged and shown; step 41 makes them visible
        // again.
        for (int i : {2, 1}) {
            if (auto* l = win->control(QStringLiteral("LibList"), i)) l->setVisible(false);
            if (auto* p = win->control(QStringLiteral("LibPanel"), i)) p->setVisible(false);
        }
    });
    step(34, [] {
        app_SetGoodsLabels();
        app_BuildKindButtons();
    });
    step(35, [] { fis__SetComm(nullptr); });
    // 36. - 45.
    step(36, [win] { win->show(0); });
    step(37, [] { app_ApplyRights(); });
    step(38, [] {
        // The flag is lowered for the choice of the document kind, then raised again until step
        // 45.
        dokBusy = false;
        app_SelectDokKind(appSettings.ActiveDok, true);
        dokBusy = true;
    });
    step(39, [] { c7clearRecord(1, hDokument); });
    step(40, [win] {
        if (app_screenPixels() <= 798) win->mnu_ShowTow->setVisible(false);
    });
    step(41, [win] {
        app_InitGoodsSearch();
        for (int i : {2, 1})
            if (auto* l = win->control(QStringLiteral("LibList"), i)) l->setVisible(true);
    });
    step(42, [win] { win->mnuO->setVisible(false); });
    step(43, [] { fl4optSet(FL4_NOBOX | FL4_QUIET); });
    step(44, [win] {
        // The loading window goes only now, when the main window is shown and filled.
        LoadEnd();
        if (auto* p = win->control(QStringLiteral("LibPanel"), 2)) p->zOrder(0);
    });
    step(45, [] {
        // From here on dokHook treats closing and the print panel as in normal work, and the print
        // table is the documents table.
        dokBusy = false;
        dokPrintTable = hDokument;
    });
    dokseam::note(QStringLiteral("running"));
}

// --- End -------------------------------------------------------------------------------------

bool dokEndSteps()
{
    // 1.
    if (g_ending) return false;
    // Set before the work, so a call that comes back in while the end is running returns false at
    // once.
    g_ending = true;
    // 2.
    if (dbEngine) {
        // The critical sections end while the tables are still open; then the tables close, the
        // engine goes, and the cleared pointer shows that there is none.
        b4_EndSet(-1);
        fl4closeAll();
        cb::code4initUndo(dbEngine);
        dbEngine = nullptr;
    }
    // 3. - 4.
    app_WriteSettings();
    // Noted after the settings are written, so the line in the trace proves that they were.
    dokseam::note(QStringLiteral("end"));
    if (mainWindowExists()) ut7unlockUpdate(&mainWindow());
    return true;
}

// Has to run before Main: the start can already call appEnd and raise events, and both need what
// is registered here.
void dokInstall(AppEndProc end)
{
    registerProgram(dokHook, std::move(end));
    // The lookup lists (MV_LL7 or its empty twin, chosen at the link) install with their
    // declarations; the pop-up menus are the empty twin's.
    fw7install({fw7MessageBox, fw7Balloons, fw7Pockets, fw7Grids, fw7CellEditor, fw7MemoryGrids, fw7TableCommands,
                fw7FollowSteps, fw7LinkedDocuments});
    app_RegisterDokCommands();
    app_RegisterWindowHooks();
}

int dokMain(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(kProgram);
    dokInstall([] {
        // The result is ignored: the process ends even if the steps had run before.
        dokEndSteps();
        if (plugFrm().serving()) plugFrm().unload();
        // _Exit flushes no streams and runs no destructors of static objects, so buffered output
        // has to be written first.
        std::fflush(nullptr);
        std::_Exit(0);
    });
    Main();
    return app.exec();
}
