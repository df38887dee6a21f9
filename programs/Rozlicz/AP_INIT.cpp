#include "programs/Rozlicz/AP_INIT.h"

#include "programs/Rozlicz/RozTblFrm.h"

#include "uiext/MV_INI.h"
#include "uiext/MV_MENU.h"
#include "uiext/MV_START.h"

#include "trade/T3_HIST.h"
#include "trade/T3_VAT.h"
#include "trade/T_EXPORT.h"
#include "trade/T_TRANS.h"

#include "views/MV_C7.h"
#include "views/MV_G4EV.h"
#include "views/fwviews.h"
#include "views/g4internal.h"
#include "views/g4print.h"
#include "views/statusline.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_C4DLL.h"
#include "data/CB_ENGINE.h"
#include "data/CB_LOCKS.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/T3_DBF_R.h"
#include "data/dictionary.h"

#include "ui/FBmpFrm.h"
#include "ui/LoadForm.h"
#include "ui/MV_CR_KB.h"
#include "ui/MV_FLH1.h"
#include "ui/MV_FRM.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_SPY.h"
#include "ui/MV_TIMER.h"
#include "ui/MV_UTILS.h"
#include "ui/PlugFrm.h"
#include "ui/T_ACCESS.h"

#include "platform/forms/screen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <exception>

const QString kRozSection = QStringLiteral("Rozliczenia z dostawcami");
dbHndl hRozlicz = 0, hTowRoz = 0, hRozTmp = 0;
g4tHandle rozListTable = 0, rozLinesTable = 0;
RozViewState RozView;
bool roz_busy = false;
bool roz_approving = false;
std::int32_t roz_chosenSupplier = 0;

namespace {

RozTblFrm* g_window = nullptr;
bool g_ended = false;
bool g_rozTmpMade = false; // ROZTMP was made anew in this run
const St7Seam kSeam{"SUITE_ROZ_FAULT", "SUITE_ROZ_TRACE"};
St7Trace g_trace{kSeam};

// A pass that made ROZTMP is followed by this many more before the start gives up; before
// it, a pass creates, repairs or indexes at most one table, so five passes per table of the
// fifteen are allowed.
constexpr int kPassesAfterFirst = 3;
constexpr int kPassesInAll = 5 * 15;

} // namespace

namespace rozseam {

const QStringList& trace() { return g_trace.lines(); }

void note(const QString& line) { g_trace.note(line); }

bool fault(const QString& name) { return kSeam.fault(name); }

bool failing(const char* table) { return fault(QStringLiteral("fail=") + QLatin1String(table)); }

void resetForTests()
{
    g_trace.clear();
    delete g_window;
    g_window = nullptr;
    g_ended = false;
    g_rozTmpMade = false;
    hRozlicz = hTowRoz = hRozTmp = 0;
    hExpRozlicz = hExpTowRoz = 0;
    rozListTable = rozLinesTable = 0;
    RozView = RozViewState{};
    roz_busy = roz_approving = false;
    roz_chosenSupplier = 0;
}

} // namespace rozseam

RozTblFrm* rozWindow() { return g_window; }

void rozWindowCreate() { st7mainWindow(g_window); }

// --- Tables ---------------------------------------------------------------------------------

int roz__SettlementAccess() { return a4hasRight(93) ? 0 : 4; }

std::int16_t roz__OpenTables(const QString&)
{
    // 1.
    const int access = roz__SettlementAccess();
    struct Open {
        const char* name;
        dbHndl (*open)(dbHndl&, int);
        dbHndl* handle;
        int mode;
    };
    const Open opens[] = {
        {"OSOBY", dbf4openOsoby, &hOsoby, 4},          {"DOKUMENT", dbf4openDokument, &hDokument, 0},
        {"TOW_DOK", dbf4openTowDok, &hTowDok, 0},      {"TOW_MAG", dbf4openTowMag, &hTowMag, 0},
        {"MAGAZYNY", dbf4openMagazyny, &hMagazyny, 4}, {"TOW_HURT", dbf4openTowHurt, &hTowHurt, 4},
        {"TOW_PZ", dbf4openTowPz, &hTowPz, access},    {"ROZLICZ", dbf4openRozlicz, &hRozlicz, access},
        {"TOW_ROZ", dbf4openTowRoz, &hTowRoz, access}, {"KASA", dbf4openKasa, &hKasa, 0},
        {"TOW_KPL", dbf4openTowKpl, &hTowKpl, 0},      {"FIRMY", dbf4openFirmy, &hFirmy, 0},
    };
    // 2. In their order, up to the first that fails.
    bool ok = true;
    for (const Open& o : opens) {
        const dbHndl h = rozseam::failing(o.name) ? 0 : o.open(*o.handle, o.mode);
        if (h == 0) *o.handle = 0;
        rozseam::note(QStringLiteral("open %1 %2 %3").arg(QLatin1String(o.name)).arg(o.mode).arg(h));
        if (h == 0) {
            ok = false;
            break;
        }
    }
    if (ok) ok = !rozseam::failing("SLOWNIK") && slow4open(0) != 0;
    if (ok) ok = !rozseam::failing("LOCK") && b4_Open() != 0;
    // 3.
    if (ok && g_rozTmpMade) {
        const dbHndl h = rozseam::failing("ROZTMP") ? 0 : dbf4openRozTmp(hRozTmp, 0);
        rozseam::note(QStringLiteral("open ROZTMP 0 %1").arg(h));
        if (h != 0) {
            fl4optClear(FL4_NOCHECK);
            fl4setAlias(hRozlicz, QStringLiteral("ROZLICZ"));
            hExpRozlicz = hRozlicz;
            hExpTowRoz = hTowRoz;
            if (!st7tablesChecked(g_trace, [](std::int16_t code) {
                    return QStringLiteral("Aby aplikacje mogły poprawnie operować danymi w środowiskach, gdzie działa "
                                          "wiele programów jednocześnie (np. WINDOWS, czy sieci komputerowe) muszą "
                                          "na czas pewnych operacji blokować pliki do wyłącznego użytku.")
                        + QStringLiteral("\r\n") + QStringLiteral("Nierozpoznany błąd nr.") + QString::number(code);
                }))
                return 0;
            rozseam::note(QStringLiteral("tables 0"));
            return 0;
        }
    } else if (ok) {
        // The working list of this workstation is made anew once per run; the next pass
        // opens every table again with it. From here on the opens show no boxes.
        g_rozTmpMade = true;
        const dbHndl h = dbf4openRozTmp(hRozTmp, ROZTMP_RECREATE);
        rozseam::note(QStringLiteral("open ROZTMP 1 %1").arg(h));
        fl4optSet(FL4_NOBOX | FL4_QUIET);
    }
    // 5. Everything closed; the whole sequence runs again.
    z4closeAll();
    hRozTmp = 0;
    rozseam::note(QStringLiteral("tables -1"));
    return -1;
}

void roz__CheckJournal()
{
    tr4Journal journal;
    bool damaged = false;
    const bool own = tr4ReadLog(journal, damaged) && journal.unfinished() && (journal.mask & 8) != 0;
    if (!own || roz__SettlementAccess() == 0) {
        tr4CheckAtStart(8);
        return;
    }
    // Without right 93 the settlement tables are open read-only: the roll-back has them
    // writable for its own while, then they are read-only again.
    const auto reopen = [](int mode) {
        fl4close(hTowPz);
        fl4close(hRozlicz);
        fl4close(hTowRoz);
        const bool ok = dbf4openTowPz(hTowPz, mode) != 0 && dbf4openRozlicz(hRozlicz, mode) != 0
            && dbf4openTowRoz(hTowRoz, mode) != 0;
        fl4setAlias(hRozlicz, QStringLiteral("ROZLICZ"));
        hExpRozlicz = hRozlicz;
        hExpTowRoz = hTowRoz;
        return ok;
    };
    if (!reopen(0)) {
        appEnd();
        return;
    }
    tr4CheckAtStart(8);
    if (appEndCalled()) return;
    if (!reopen(4)) appEnd();
}

bool roz__OpenAll()
{
    int passes = 0, after = -1;
    for (;;) {
        if (appEndCalled()) return false;
        std::int16_t r = -1;
        st7step([&r] { r = roz__OpenTables(fl4.mainFolder); });
        if (appEndCalled()) return false;
        if (r == 0) return true;
        ++passes;
        if (g_rozTmpMade) ++after;
        if (after >= kPassesAfterFirst || passes >= kPassesInAll) break;
    }
    // A table that keeps failing: the opens report nothing any more, so the start says why
    // it stops instead of going round.
    suiteBeep();
    ib7msg(QStringLiteral("Nie mogę otworzyć tabel danych. Uruchomienie aplikacji wstrzymane."), 16);
    rozseam::note(QStringLiteral("tables given up"));
    appEnd();
    return false;
}

// --- Start ---------------------------------------------------------------------------------

void Main()
{
    QElapsedTimer clock;
    clock.start();
    // 1. - 4.
    st7step([] { LoadStart(4); });
    st7step([] { ut7singleInstance(); });
    st7step([] { plugLoad(); });
    st7userAndRight(92);
    if (!rozStartAfterUser()) return;
    rozseam::note(QStringLiteral("started %1").arg(clock.elapsed()));
    rozseam::note(QStringLiteral("running"));
}

bool rozStartAfterUser()
{
    // 5. - 6. The program's report bit: the print panel lists the reports meant for it.
    g4reportMask = 8;
    st7step([] { st7placeLowerTwoFifths(); });
    st7step([] {
        ut7setOwnSection(kRozSection);
        ini7ReadPrefs();
    });
    st7step([] { fh7setBalloonDelay(0); });
    // 7. - 10. The main window with its menus and icons.
    st7step([] {
        fm4initFormats();
        // The picture strips before the window: its icons and buttons take their cells
        // from them as they are built.
        fbm7load();
        fbm7loadStrip(10, QStringLiteral("roz_marks.png"), 1, 10);
        rozWindowCreate();
        c7init(4);
        cr7init(11);
        kb7init(11);
    });
    RozTblFrm* win = g_window;
    if (!win) return false;
    st7step([win] {
        cr7formLoad(*win);
        kb7initKeys();
    });
    st7step([win] {
        roz__DeclareMenus();
        roz__DeclareIcons();
        win->iconDrag().wire(*win);
    });
    st7step([win] {
        kb7formLoad(*win);
        ft7formLoad(*win);
    });
    st7step([win] {
        win->Panel1->setVisible(false);
        spy7setLabel(win->Spy);
        win->setProperty("HelpContextID", 700);
    });
    // 11. - 13. The engine with critical sections, the tables, the exporting company.
    st7step([] { z4initEngine(); });
    if (!dbEngine || appEndCalled()) return false;
    st7step([] {
        b4_Enable(-1);
        LoadRefresh(1);
    });
    if (!roz__OpenAll()) return false;
    st7step([] {
        exp4LoadFirma();
        fl4close(hFirmy);
        LoadRefresh(0);
    });
    // 14. An unfinished settlement save of this workstation is rolled back; one of another
    // program stops the start.
    st7step([] { roz__CheckJournal(); });
    if (appEndCalled()) return false;
    // 15. - 17. The shared data.
    st7step([win] { c7formLoad(*win); });
    st7step([] { slow4fillDefaults(); });
    st7step([] { his4LoadFifoLifo(); });
    if (appEndCalled()) return false;
    st7step([] { vat4Load(); });
    st7step([] {
        slow4cacheGroup(fl4.branchId, 3);
        slow4reload();
    });
    // 18. The table layout.
    st7step([] {
        roz__DeclareOrders();
        roz__DeclareFilters();
        roz__DeclareFields();
        roz__DeclareGrids();
        roz__DeclareLists();
    });
    // 19. - 21. The status line, the delayed actions and the two live tables.
    st7step([win] {
        tim7setTimer(*win->Timer1);
        st7init(win->StatusLine, 0, 1, 2, -1, -1, -1);
    });
    st7step([] {
        z4hideDeleted(hRozlicz, -1);
        z4hideDeleted(hTowRoz, -1);
    });
    st7step([win] {
        std::int16_t def = 1;
        rozListTable = u4paintTable(hRozlicz, win->DTable1, def, G4K_FILE | G4K_READONLY);
        def = 1;
        rozLinesTable = u4paintTable(hRozTmp, win->DTable2, def, G4K_FILE);
        win->DTable2->setRowHeight(0, 450);
    });
    // 22. - 24.
    st7step([win] {
        win->Panel1->setVisible(true);
        roz__InitMode();
    });
    st7step([win] {
        win->show(0);
        LoadEnd();
        win->arrange();
        win->DTable1->setFocus();
    });
    st7step([] {
        fl4optSet(FL4_NOBOX | FL4_QUIET);
        ft7linkReady();
    });
    return !appEndCalled();
}

// --- End -------------------------------------------------------------------------------------

bool rozEndSteps()
{
    if (g_ended) return false;
    // 1. A grid that keeps its row keeps the program running; at the suite's end (also a
    //    change of user) the rows are dropped, not written in the next user's time.
    if (dbEngine && !plugSuiteEnds()) {
        for (g4tHandle t = 1; t <= g4maxLive; ++t) {
            if (g4tableDb(t) == 0) continue;
            try {
                if (g4flushRow(t) & 4) return false;
            } catch (const std::exception&) {
            }
        }
    }
    g_ended = true;
    // 2. - 3.
    mvtCloseProgram();
    rozseam::note(QStringLiteral("end"));
    return true;
}

void rozInstall(AppEndProc end) { st7installTableProgram(mirvaEventRoz, std::move(end)); }

int rozMain(int argc, char** argv)
{
    return st7main(argc, argv, {"Rozlicz", kRozSection, rozInstall, rozEndSteps, Main});
}

// --- Layout ----------------------------------------------------------------------------------

namespace {

bool g_inLayout = false;
bool g_ownResize = false; // the layout itself is growing the window to its minimum
bool g_layoutAgain = false;

void refitAll()
{
    for (g4tHandle t = 1; t <= g4maxLive; ++t)
        if (g4tableDb(t) != 0) g4fitRows(t);
}

void layoutOnce(RozTblFrm& w)
{
    const int px = forms::Screen::twipsPerPixelX();
    const int py = forms::Screen::twipsPerPixelY();
    const int16 saved = evntSuppress;
    evntSuppress = 1;
    // 2. What is shown now (before the window is first shown: the preferences).
    const bool windowShown = w.visible();
    const bool shown1 = w.Panel1->visible(), shown2 = w.Panel2->visible();
    bool icons = w.IconBox->visible();
    bool status = w.StatusLine->visible();
    if (!windowShown) {
        icons = ini7prefs().iconsShown != 0;
        status = ini7prefs().statusShown != 0;
    }
    w.IconBox->setVisible(icons);
    w.Spy->setVisible(status);
    spy7busy(spy7::kGrid);
    for (forms::Control* c : std::initializer_list<forms::Control*>{w.DTable1, w.DTable2, w.Panel1, w.Panel2})
        c->setVisible(false);

    // 3. The smallest inner size; a smaller window grows back to it.
    int minW = 3000;
    if (auto* item = w.control(QStringLiteral("mT0Item"), 3); item && item->visible()) minW = 4300;
    const int minH = 3000;
    int innerW = w.scaleWidth(), innerH = w.scaleHeight();
    if (innerW < minW || innerH < minH) {
        const int frameW = w.width() - innerW, frameH = w.height() - innerH;
        const int wantW = std::max(innerW, (minW + px - 1) / px * px);
        const int wantH = std::max(innerH, (minH + py - 1) / py * py);
        g_ownResize = true;
        w.move(w.left(), w.top(), wantW + frameW, wantH + frameH);
        g_ownResize = false;
        innerW = std::max(w.scaleWidth(), minW);
        innerH = std::max(w.scaleHeight(), minH);
    }
    // 4. The icon box, the two panels, the activity sign and the status line.
    w.IconBox->move(0, 0, w.FastIcon0->width() + 2 * px, innerH + 150);
    const int L = icons ? w.IconBox->width() : 0;
    const int B = status ? 240 : py;
    for (forms::Panel3D* p : {w.Panel1, w.Panel2})
        p->move(L + px, py, std::max(px, innerW - L - 2 * px), std::max(py, innerH - B - 2 * py));
    const int panelBottom = w.Panel1->top() + w.Panel1->height();
    w.Spy->move(w.Panel1->left(), panelBottom + py);
    {
        int l = w.Panel1->left() + 295, t = panelBottom + py, wd = innerW - 95 - l, h = -1;
        if (st7control() == w.StatusLine)
            st7move(l, t, wd, h);
        else
            w.StatusLine->move(l, t, std::max(px, wd));
    }
    // 5. The settlement panel needs its width: the window is widened by the shortfall.
    if (const int shortfall = 7560 - w.Panel2->width(); shortfall > 0)
        w.move(w.left(), w.top(), w.width() + shortfall, w.height());
    // 6.
    w.LOpis->move(w.LOpis->left(), w.LOpis->top(), std::max(2010, w.Panel2->width() - w.LOpis->left() - 30));
    // 7. Each grid fills its panel beside its skip bar (a memory table the whole inner area).
    for (int n : {1, 2}) {
        forms::Panel3D* p = w.panelOf(n);
        forms::Grid* g = w.gridOf(n);
        auto* top = w.get<forms::Image>(QStringLiteral("BTop"), n);
        auto* bottom = w.get<forms::Image>(QStringLiteral("BBottom"), n);
        auto* skip = w.get<forms::ScrollBar>(QStringLiteral("SSkip"), n);
        if (!top || !bottom || !skip) continue;
        const LiveTbl* live = g4tbl(g4tblOfGridAt(n));
        const bool memory = live && live->db != 0 && (live->kind & G4K_MEMORY);
        const int gridW = memory ? p->width() - g->left() - 2 * px : p->width() - g->left() - skip->width();
        g->move(g->left(), g->top(), std::max(px, gridW), std::max(py, p->height() - g->top() - 2 * py));
        top->move(g->left() + g->width() - px, g->top());
        const int skipTop = top->top() + top->height() - py;
        const int skipBottom = p->height() - bottom->height() - py;
        skip->move(top->left(), skipTop, skip->width(), std::max(0, skipBottom - skipTop));
        bottom->move(top->left(), skip->top() + skip->height() - py);
        for (forms::Control* c : std::initializer_list<forms::Control*>{top, skip, bottom}) c->setVisible(!memory);
    }
    // 8.
    refitAll();
    w.StatusLine->setVisible(status);
    w.Panel1->setVisible(shown1);
    w.Panel2->setVisible(shown2);
    forms::Grid* visibleGrid = shown2 ? w.DTable2 : w.DTable1;
    visibleGrid->setVisible(true);
    (shown2 ? w.DTable1 : w.DTable2)->setVisible(true);
    w.RetBut->setVisible(true);
    if (windowShown && (shown1 || shown2)) visibleGrid->setFocus();
    spy7idle();
    evntSuppress = saved;
}

} // namespace

void roz__Layout(RozTblFrm& w)
{
    // 1. A minimised window only finishes the row being edited in the lines grid.
    if (w.windowState() == 1) {
        if (rozLinesTable > 0 && g4tableDb(rozLinesTable) != 0) g4flushRow(rozLinesTable);
        return;
    }
    if (g_inLayout) {
        // A resize that the layout's own growing causes only refits the tables; one that
        // its widening causes lays the window out again once this pass is done.
        if (g_ownResize)
            refitAll();
        else
            g_layoutAgain = true;
        return;
    }
    g_inLayout = true;
    int passes = 0;
    do {
        g_layoutAgain = false;
        layoutOnce(w);
    } while (g_layoutAgain && ++passes < 3);
    g_inLayout = false;
}
