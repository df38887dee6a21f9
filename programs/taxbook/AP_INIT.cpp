/*
 * Brings the ledger from process start to a shown window, ends it again and lays the window out.
 * Main runs the steps in a fixed order, and tbStartAfterUser carries the larger part: window,
 * tables, journal check, dictionaries, declarations, grid, month. Later steps read the handles,
 * flags and globals that earlier ones set, so moving a step can leave it with zeros. Several
 * points give up early when the window is missing, the tables do not open or the program is
 * already ending. The tbseam functions let tests inject faults and read a trace of the same path.
 */
#include "programs/taxbook/AP_INIT.h"

#include "programs/taxbook/TbTblFrm.h"
#include "programs/taxbook/TbViews.h"

#include "uiext/MV_INI.h"
#include "uiext/MV_MENU.h"
#include "uiext/MV_START.h"

#include "trade/T3_FIRMY.h"
#include "trade/T3_Podatki.h"
#include "trade/T3_TAXBOOK.h"
#include "trade/T3_VAT.h"
#include "trade/T_TRANS.h"

#include "views/MV_C7.h"
#include "views/MV_G4EV.h"
#include "views/fwviews.h"
#include "views/g4print.h"
#include "views/statusline.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_C4DLL.h"
#include "data/CB_ENGINE.h"
#include "data/CB_LOCKS.h"
#include "data/CB_N4.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/DB_TEXT.h"
#include "data/T3_DBF.h"
#include "data/dictionary.h"

#include "ui/LoadForm.h"
#include "ui/MV_CR_KB.h"
#include "ui/MV_FLH1.h"
#include "ui/MV_FRM.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_SPY.h"
#include "ui/MV_TIMER.h"
#include "ui/MV_UTILS.h"
#include "ui/FBmpFrm.h"
#include "ui/PlugFrm.h"
#include "ui/T_ACCESS.h"

#include "platform/forms/screen.h"
#include "platform/system/sysclock.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTabBar>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <exception>

const QString kTbSection = QStringLiteral("Księga przychodów i rozchodów");
std::int16_t tb4Register = 1;
QString tb4Month;
std::int16_t tb4View = 0;
bool tb4MonthEditable = false;
std::int32_t tb4Options = 0;
g4tHandle tb4MainTable = 0;

namespace {

TbTblFrm* g_window = nullptr;
bool g_ended = false;
const St7Seam kSeam{"SUITE_TB_FAULT", "SUITE_TB_TRACE"};
St7Trace g_trace{kSeam};
QStringList g_failedOnce; // the tables a "fail-once" fault has failed already
std::function<void()> g_closeLooked; // run by the month's close after its look at the month

// Makes an open fail once per table name. The name is remembered, so with "fail-once=OSOBY" the
// first pass stops at OSOBY and the next one gets through; without the memory the passes would
// repeat for ever.
bool failsNow(const char* table)
{
    const QString name = QString::fromLatin1(table);
    if (!tbseam::fault(QStringLiteral("fail-once=") + name) || g_failedOnce.contains(name)) return false;
    g_failedOnce << name;
    return true;
}

} // namespace

namespace tbseam {

const QStringList& trace() { return g_trace.lines(); }

void note(const QString& line) { g_trace.note(line); }

bool fault(const QString& name) { return kSeam.fault(name); }

void onCloseLooked(std::function<void()> f) { g_closeLooked = std::move(f); }

void closeLooked()
{
    // An empty std::function throws when called, so the default of no hook has to be tested for.
    if (g_closeLooked) g_closeLooked();
}

// Puts the program-wide state back to its start values between tests. A new global of this program
// needs its line here, or its value leaks into the next test.
void resetForTests()
{
    g_trace.clear();
    g_failedOnce.clear();
    g_closeLooked = {};
    delete g_window;
    // The pointer is cleared after the delete so that tbWindow() does not hand out a dead window.
    g_window = nullptr;
    g_ended = false;
    hKpir = 0;
    tb4Register = 1;
    tb4Month.clear();
    tb4View = 0;
    tb4MonthEditable = false;
    tb4Options = 0;
    tb4MainTable = 0;
    tb4resetForTests();
    pod4resetForTests();
    tim7resetForTests();
}

} // namespace tbseam

TbTblFrm* tbWindow() { return g_window; }

// Leaves the new window in g_window. tbStartAfterUser looks at it afterwards and gives up when it
// is still null.
void tbWindowCreate() { st7mainWindow(g_window); }

// --- Tables ---------------------------------------------------------------------------------

std::int16_t tb__OpenTables()
{
    // One row of the open sequence. The handle is a pointer to the program-wide variable, so the
    // open fills the handle the rest of the program uses.
    struct Open {
        const char* name;
        dbHndl (*open)(dbHndl&, int);
        dbHndl* handle;
        int options;
    };
    static dbHndl textHandle = 0;
    const Open opens[] = {
        {"KPiR", dbf4openKpir, &hKpir, 0},        {"DOKUMENT", dbf4openDokument, &hDokument, 0},
        {"TOW_DOK", dbf4openTowDok, &hTowDok, 4}, {"MAGAZYNY", dbf4openMagazyny, &hMagazyny, 4},
        {"OSOBY", dbf4openOsoby, &hOsoby, 0},     {"TOW_HURT", dbf4openTowHurt, &hTowHurt, 4},
        {"FIRMY", dbf4openFirmy, &hFirmy, 0},
    };
    bool ok = true;
    for (const Open& o : opens) {
        dbHndl h = 0;
        if (!failsNow(o.name)) {
            // The options travel to the open through a global. It is set back to 0 at once, or the
            // 4 meant for TOW_DOK would also apply to opens that set nothing themselves.
            fileOptions = o.options;
            h = o.open(*o.handle, 0);
            fileOptions = 0;
        }
        // A failed open also clears the shared handle, so no old value is left in it.
        if (h == 0) *o.handle = 0;
        tbseam::note(QStringLiteral("open %1 %2").arg(QLatin1String(o.name)).arg(h));
        if (h == 0) {
            ok = false;
            // The first failure ends the pass, because the whole sequence is run again from KPiR
            // anyway.
            break;
        }
    }
    if (ok) {
        textHandle = failsNow("TEXT") ? 0 : txt4open(QString(), 0);
        tbseam::note(QStringLiteral("open TEXT %1").arg(textHandle));
        ok = textHandle != 0;
    }
    // The text table, the dictionary and the lock file come after the seven tables, each tried
    // only if everything before it opened.
    if (ok) ok = !failsNow("SLOWNIK") && slow4open(0) != 0;
    if (ok) ok = !failsNow("LOCK") && b4_Open() != 0;
    // An ending program counts as done even if a table failed, since -1 would ask the caller for
    // another pass.
    if (appEndCalled()) return 0;
    if (ok) {
        if (!st7tablesChecked(g_trace, [](std::int16_t code) {
                return QStringLiteral("Aby aplikacje mogły poprawnie operować danymi w środowiskach, gdzie działa "
                                      "wiele programów jednocześnie (np. WINDOWS, czy sieci komputerowe) muszą na "
                                      "czas pewnych operacji blokować pliki do wyłącznego użytku.")
                    + QStringLiteral("\r\n") + QStringLiteral("Nierozpoznany błąd nr.") + QString::number(code)
                    + QStringLiteral(" przy otwieraniu danych.");
            }))
            return 0;
        tbseam::note(QStringLiteral("tables 0"));
        return 0;
    }
    // A partly opened set is closed as a whole, so the next pass starts from nothing instead of
    // mixing old and new handles.
    z4closeAll();
    hKpir = 0;
    txt4Hndl = 0;
    tbseam::note(QStringLiteral("tables -1"));
    return -1;
}

// tb4MonthState answers for today's month, and an answer from 1 to 12 is taken as a month of the
// same year. On 15 May 2024 an answer of 3 gives "20240301", while 0 or 13 gives "20240501".
QString tb__FirstMonth(std::int32_t company)
{
    const QDate today = sysclock::today();
    const QString now = today.toString(QStringLiteral("yyyyMM")) + QStringLiteral("01");
    const std::int16_t s = tb4MonthState(company, now);
    if (s >= 1 && s <= 12)
        return now.left(4) + QStringLiteral("%1").arg(s, 2, 10, QLatin1Char('0')) + QStringLiteral("01");
    return now;
}

// --- Start ---------------------------------------------------------------------------------

void Main()
{
    // Started before anything else, so the "started" line of the trace covers the whole start,
    // including the time spent on the user step.
    QElapsedTimer clock;
    clock.start();
    // 1. - 2.
    st7step([] { LoadStart(12); });
    st7step([] { ut7singleInstance(); });
    // 3.
    tbStartPreferences();
    // 4.
    st7step([] { plugLoad(); });
    // 5. - 6.
    st7userAndRight(120);
    if (!tbStartAfterUser()) return;
    tbseam::note(QStringLiteral("started %1").arg(clock.elapsed()));
    tbseam::note(QStringLiteral("running"));
    // A test's scripted start of the automatic posting, once the window is up.
    if (tbseam::fault(QStringLiteral("autopost"))) QTimer::singleShot(0, [] { tb4Command(QStringLiteral("KSIĘGUJ")); });
}

void tbStartPreferences()
{
    st7step([] {
        st7placeLowerTwoFifths();
        // ini7ReadPrefs is told no section, so the program's own one has to be set first.
        ut7setOwnSection(kTbSection);
        ini7ReadPrefs();
        tbseam::note(QStringLiteral("preferences"));
    });
}

// Runs the steps from the window to the visible month. It returns false without a window, without
// open tables, when the journal check ends the program, or when the program is ending by the last
// step.
bool tbStartAfterUser()
{
    // 7. (The ledger's reports carry bit 512.)
    st7step([] {
        g4reportMask = 512;
        fm4initFormats();
        // The framework's pictures: the icons and the image buttons of the small windows.
        fbm7load();
        tbWindowCreate();
        kb7init(5);
        cr7init(5);
    });
    // Read after the step that creates the window. The later steps capture this copy by value.
    TbTblFrm* win = g_window;
    if (!win) return false;
    st7step([win] {
        cr7formLoad(*win);
        kb7initKeys();
    });
    // 8.
    st7step([win] {
        tb4DefineMenus();
        tb4DefineIcons();
        // Dragging is wired after tb4DefineIcons, when the icons have been built.
        win->iconDrag().wire(*win);
    });
    // 9.
    st7step([win] {
        kb7formLoad(*win);
        // The panel with the grid stays hidden while the start fills it and is shown again in the
        // last step.
        win->Panel1->setVisible(false);
        spy7setLabel(win->Spy);
        win->setProperty("HelpContextID", 800);
    });
    // 10. - 11.
    if (!st7engineAndTables(tb__OpenTables, [] {
            b4_Enable(-1);
            LoadRefresh(1);
        }))
        return false;
    // Copied after the opens are finished, because a repeated pass can give hKpir a different
    // value.
    pod4Hndl = hKpir;
    // From here on the start reads the tables it opened: a table that fails as it is read
    // (a damaged index, a file cut short) ends the program after the data layer's box,
    // rather than letting every later step report it again.
    struct EndOnDataError {
        // The old setting is kept and put back by the destructor, so it returns on an early return
        // as well as at the normal end of the start.
        bool old = n4endOnError(true);
        ~EndOnDataError() { n4endOnError(old); }
    } endOnDataError;
    // 12. An interrupted posting of this workstation is rolled back; another program's
    // unfinished save stops the start.
    st7step([] { tr4CheckAtStart(2); });
    // Stops before the first-run content and the dictionary defaults are written.
    if (appEndCalled()) return false;
    // 13. - 17.
    st7step([] {
        firm4InitTable();
        // The current company is asked for after its table has been initialised. It may still be 0
        // here, which a later step turns into 1.
        tb4Company = firm4Current();
        LoadRefresh(0);
    });
    // Defaults go in before groups 15 and 17 are cached below, so a new dictionary is cached with
    // them.
    st7step([] { slow4fillDefaults(); });
    st7step([] {
        // The four sample texts are added to an empty table only, so a user's own list is not
        // extended at each start.
        if (txt4Hndl != 0 && z4recCount(txt4Hndl) == 0)
            for (const char* t : {"Opłata za telefon", "Rata leasingowa", "Sprzedaż", "Korekta sprzedaży"})
                txt4add(fl4.branchId, 1, QString::fromUtf8(t));
    });
    st7step([] { vat4Load(); });
    st7step([] {
        slow4cacheGroup(fl4.branchId, 15);
        slow4cacheGroup(fl4.branchId, 17);
        slow4reload();
    });
    // 23. (before the column sets, which depend on it)
    st7step([] { tb4LoadVatPayer(); });
    // 18.
    st7step([] {
        // The ranges and lists read the dictionary and the open tables, and the grid painted below
        // uses the declarations, so this step belongs between the two.
        tb4DefineRanges();
        tb4DefineFilters();
        tb4DefineFieldKinds();
        tb4DefineColumnSets();
        tb4DefineLists();
    });
    // 19. - 21.
    st7step([win] {
        tim7setTimer(*win->Timer1);
        st7init(win->StatusLine, -1, -1, 2, 1, -1, -1);
    });
    st7step([] {
        // Deleted records are hidden before the grid is painted, so its first picture already
        // leaves them out.
        z4hideDeleted(hKpir, -1);
        if (txt4Hndl) z4hideDeleted(txt4Hndl, -1);
    });
    st7step([win] {
        std::int16_t def = 1;
        tb4MainTable = u4paintTable(hKpir, win->DTable1, def, G4K_FILE);
    });
    // 22.
    st7step([win] {
        McTable_Init();
        PutColNumbers();
        SumTable_Init();
        SumTable_Synch();
    });
    // 24. - 25.
    st7step([win] {
        // Companies and registers count from 1 here, so a 0 is replaced before the combo boxes and
        // the month are worked out from it.
        if (tb4Company == 0) tb4Company = 1;
        if (tb4Register == 0) tb4Register = 1;
        PutFirmy();
        // The registers exist only for a VAT payer: the other loses their tab.
        if ((tb4PostFlags & 1) == 0) win->MainTab->setTabEnabled(2, false);
    });
    // 26. - 27.
    st7step([] {
        // The month depends on the company, which the step before has made sure is not 0.
        tb4Month = tb__FirstMonth(tb4Company);
        tb4View = 0;
        tb4ApplyColumnSet();
        // The column numbers and the sums were set up once already, but the column set has just
        // been applied again, so they are taken anew.
        PutColNumbers();
        SumTable_Init();
        tb4ShowMonth(tb4Month);
    });
    // 28.
    st7step([win] {
        win->DTable1->setRowHeight(0, 675);
        win->show(0);
        tb4EnableForView();
        LoadEnd();
        // The panel is shown before arrange, because a layout puts back the visibility it finds
        // and gives the grid the focus only when window and panel are both shown.
        win->Panel1->setVisible(true);
        win->arrange();
        win->DTable1->setFocus();
        tb4WatchDictionary();
    });
    st7step([] { fl4optSet(FL4_NOBOX | FL4_QUIET); });
    // A step may have ended the program on the way. The caller then writes no "running" line.
    return !appEndCalled();
}

// --- End -------------------------------------------------------------------------------------

bool tbEndSteps()
{
    // A grid that keeps its row keeps the program running.
    return st7endTableProgram(g_ended, g_trace);
}

void tbInstall(AppEndProc end) { st7installTableProgram(mirvaEventTb, std::move(end)); }

int tbMain(int argc, char** argv) { return st7main(argc, argv, {"taxbook", kTbSection, tbInstall, tbEndSteps, Main}); }

// --- Layout ----------------------------------------------------------------------------------

namespace {

// Set while a layout is at work. Moving the window from within raises a further resize, and
// without this flag the layout would start again inside itself.
bool g_inLayout = false;
bool g_ownResize = false; // the layout itself is growing the window to its minimum

void refitAll()
{
    // Handles run from 1 to g4maxLive with gaps; one without a table behind it is skipped.
    for (g4tHandle t = 1; t <= g4maxLive; ++t)
        if (g4tableDb(t) != 0) g4fitRows(t);
}

// Notes what is visible, hides the controls, moves them from the outside in and then shows them
// again. Nearly every position is worked out from a control placed earlier, so the order of the
// moves matters.
void layoutOnce(TbTblFrm& w)
{
    // One pixel in twips, which is 15 at 96 dpi. All sizes below are twips, and these two serve
    // for gaps and rounding.
    const int px = forms::Screen::twipsPerPixelX();
    const int py = forms::Screen::twipsPerPixelY();
    G4Suppress quiet(66);
    // 1.
    const bool windowShown = w.visible();
    // Must be read before the controls are hidden below, as the end of the layout restores these
    // values.
    const bool panelShown = w.Panel1->visible();
    bool icons = w.IconBox->visible();
    bool status = w.StatusLine->visible();
    // Before the window is first shown, the saved preferences decide about icons and status line
    // in place of the controls' own state.
    if (!windowShown) {
        icons = ini7prefs().iconsShown != 0;
        status = ini7prefs().statusShown != 0;
    }
    w.Spy->setCaption(QStringLiteral("ó"));
    for (forms::Control* c :
         std::initializer_list<forms::Control*>{w.RetBut, w.ESCBut, w.DTable1, w.Panel1, w.StatusLine})
        c->setVisible(false);
    // 2. The smallest inner size; a smaller window grows back to it.
    int minW = 3900;
    try {
        // A visible menu item widens the minimum to 8400. When it is hidden, not found or the
        // lookup throws, 3900 stays.
        if (auto* item = w.control(QStringLiteral("mT0Item"), 3); item && item->visible()) minW = 8400;
    } catch (const std::exception&) {
    }
    const int minH = 3900;
    int innerW = w.scaleWidth(), innerH = w.scaleHeight();
    if (innerW < minW || innerH < minH) {
        // The minimum is an inner size but move takes the outer one, so the frame is measured and
        // added back.
        const int frameW = w.width() - innerW, frameH = w.height() - innerH;
        // Rounded up to whole pixels, or the window could end a fraction too small: with 7 twips
        // to the pixel, 3900 becomes 558 pixels, or 3906 twips.
        const int wantW = std::max(innerW, (minW + px - 1) / px * px);
        const int wantH = std::max(innerH, (minH + py - 1) / py * py);
        g_ownResize = true;
        w.move(w.left(), w.top(), wantW + frameW, wantH + frameH);
        g_ownResize = false;
        // If the window did not reach the asked size, the layout still works with the minimum, so
        // the sums below do not shrink further.
        innerW = std::max(w.scaleWidth(), minW);
        innerH = std::max(w.scaleHeight(), minH);
    }
    // 3.
    w.IconBox->setVisible(icons);
    w.IconBox->move(0, 0, w.FastIcon0->width() + 2 * px, innerH + 150);
    // The left edge of everything beside the icon strip, just one pixel when the icons are hidden.
    const int L = icons ? w.IconBox->width() + px : px;
    // 4. - 5.
    const int tabW = std::max(px, innerW - L - 2 * px);
    // With an inner height of 3900 and 15 twips to the pixel this gives 3255 with the status line
    // and 3480 without it. The lower limit of one pixel avoids a negative size.
    const int tabH = std::max(py, innerH - 390 - (status ? 240 : py) - py);
    w.MainTab->move(L, 390, tabW, tabH);
    // The tab strip's own height (the style's), in twips.
    int strip = 360;
    // The hint is in pixels and is turned into twips. The 360 above holds if no tab bar is found.
    if (const QTabBar* bar = w.MainTab->widget()->findChild<QTabBar*>()) strip = bar->sizeHint().height() * py;
    w.Panel1->move(w.MainTab->left() + 4 * px, w.MainTab->top() + strip + 6 * py, std::max(px, tabW - 8 * px),
                   std::max(py, tabH - strip - 9 * py));
    // 6.
    const int mcW = std::min(tabW - 240, 9600);
    w.McTable->move(120, w.McTable->top(), std::max(px, mcW), std::max(py, tabH - strip - w.McTable->top() - 6 * py));
    // Column 0 takes what the other 2820 twips leave: at the widest, 9600, it gets 6780.
    w.McTable->setColWidth(0, std::max(px, mcW - 2400 - 420));
    // 7.
    w.SpinButton->move(L + px, w.SpinButton->top());
    // Each combo box is placed from the one on its left, so these three lines must keep their
    // order.
    w.ComboR->move(w.SpinButton->left() + w.SpinButton->width() + 5 * px, w.ComboR->top());
    w.ComboM->move(w.ComboR->left() + w.ComboR->width() + 5 * px, w.ComboM->top());
    w.ComboF->move(w.ComboM->left() + w.ComboM->width() + 5 * px, w.ComboF->top());
    // 8.
    const int panelBottom = w.Panel1->top() + w.Panel1->height();
    w.Spy->move(L, panelBottom + py);
    {
        int l = L + 295, t = panelBottom + py, wd = innerW - l - 95, h = -1;
        // The status module moves the line itself once st7init has taken it over. A layout that
        // runs before that moves the control directly.
        if (st7control() == w.StatusLine)
            st7move(l, t, wd, h);
        else
            w.StatusLine->move(l, t, std::max(px, wd));
    }
    // 9. - 10.
    forms::Grid* g = w.DTable1;
    // The live table may not exist yet during the start; then the grid is laid out as one with a
    // skip bar.
    const LiveTbl* live = g4tbl(tb4MainTable);
    const bool noSkip = live && (live->kind & G4K_MEMORY) != 0;
    // A table held in memory has no skip bar, so its grid runs almost to the panel's edge. Other
    // tables leave room for the bar's width.
    const int gridW = w.Panel1->width() - g->left() - (noSkip ? 2 * px : w.SSkip1->width());
    int sumH = 2 * py;
    // Every row adds one pixel for its line: two rows of 240 with 15 twips to the pixel make 30 +
    // 2 × 255 = 540.
    for (int r = 0; r < w.SumTable->rows(); ++r) sumH += w.SumTable->rowHeight(r) + py;
    // The grid gets the height the sums leave over. It moves first because the sums, the buttons
    // and the skip bar read their places from it.
    g->move(g->left(), g->top(), std::max(px, gridW), std::max(py, w.Panel1->height() - g->top() - sumH - 2 * py));
    w.SumTable->move(g->left(), g->top() + g->height(), g->width(), sumH);
    w.SumTable->setTopRow(0);
    w.Info->move(w.SumTable->left() + 4 * px, w.SumTable->top() + py);
    w.BTop1->move(g->left() + g->width() - px, g->top());
    // The bar starts one pixel inside the top button, and the bottom button one pixel inside the
    // bar, so their borders fall together.
    const int skipTop = w.BTop1->top() + w.BTop1->height() - py;
    const int skipH = std::max(0, w.Panel1->height() - skipTop - w.BBottom1->height() - py);
    w.SSkip1->move(w.BTop1->left(), skipTop, w.SSkip1->width(), skipH);
    w.BBottom1->move(w.BTop1->left(), w.SSkip1->top() + w.SSkip1->height() - py);
    // 11. - 12.
    w.Spy->setCaption(QStringLiteral("Ą"));
    // The rows are fitted after the grids have their final size and before they are shown.
    refitAll();
    w.Panel1->setVisible(panelShown);
    g->setVisible(true);
    w.SumTable->setVisible(true);
    if (panelShown && windowShown) g->setFocus();
    w.StatusLine->setVisible(status);
    w.Spy->setVisible(status);
    w.RetBut->setVisible(true);
    w.ESCBut->setVisible(true);
    w.Spy->setCaption(QStringLiteral("7"));
}

} // namespace

// Handles three cases: a minimised window, a resize raised by the layout itself, and a normal
// resize, which alone moves the controls.
void tb__Layout(TbTblFrm& w)
{
    // A minimised window writes the ledger grid's row first; a row that stays pending
    // brings the window back. The rest keeps its state.
    if (w.windowState() == 1) {
        // The handle is tested first, because a window minimised before the grid is painted has no
        // ledger table to write.
        if (tb4MainTable > 0 && g4tableDb(tb4MainTable) != 0 && (g4flushRow(tb4MainTable) & 4) != 0)
            w.setWindowState(0);
        refitAll();
        return;
    }
    if (g_inLayout) {
        // The layout's own enlargement only refits the rows.
        if (g_ownResize) refitAll();
        return;
    }
    g_inLayout = true;
    try {
        layoutOnce(w);
    } catch (const std::exception&) {
    }
    // Reached after a caught exception too. If the flag stayed set, later resizes would be
    // ignored.
    g_inLayout = false;
}
