/*
 * Starts and ends the goods program and holds the state shared around its main window and grid.
 * Main is one fixed series of steps in which later ones lean on earlier ones: the settings before
 * the window, the window before the engine and tables, the tables before the shared data, and the
 * declarations before the grid is painted. It stops early when no window was made, when the engine
 * or tables fail, or when the end was called meanwhile. Start and end use one trace, which tests
 * read and clear through twseam.
 */
#include "programs/towary/AP_INIT.h"

#include "programs/towary/AA_EVNT.h"
#include "programs/towary/AA_THTMP.h"

#include "uiext/MVTblFrm.h"
#include "uiext/MV_START.h"
#include "uiext/MV_INI.h"
#include "uiext/MV_MENU.h"
#include "uiext/MV_Q1.h"
#include "uiext/T_LOG.h"

#include "trade/T3_SELTH.h"
#include "trade/T_SEEKTH.h"
#include "trade/T3_HIST.h"
#include "trade/T3_MAG.h"
#include "trade/T3_VAT.h"

#include "views/MV_G4EV.h"
#include "views/MV_LL7.h"
#include "views/fwviews.h"
#include "views/g4print.h"
#include "views/statusline.h"
#include "views/tabledefs.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_C4DLL.h"
#include "data/CB_ENGINE.h"
#include "data/CB_LOCKS.h"
#include "data/CB_USER.h"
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
#include "ui/MV_ICONS.h"
#include "ui/MV_SPY.h"
#include "ui/MV_TIMER.h"
#include "ui/MV_UTILS.h"
#include "ui/PlugFrm.h"
#include "ui/T_ACCESS.h"

#include "platform/forms/screen.h"
#include "platform/system/sysproc.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <exception>

const QString kTwSection = QStringLiteral("Kartoteka towarów i usług");
bool twOnePrice = false;
g4tHandle twGoodsTable = 0;
QString twColumnSet;
int twNameWidth = 0;
std::int16_t twRightsMode = 0;
dbHndl hRozlicz = 0, hTowRoz = 0;

namespace {

// Defined before g_trace, which is built from it; objects of one source file are initialized in
// the order of their definitions.
const St7Seam kSeam{"SUITE_TW_FAULT", "SUITE_TW_TRACE"};

MVTblFrm* g_window = nullptr;
bool g_ended = false;
St7Trace g_trace{kSeam};

} // namespace

namespace twseam {

const QStringList& trace() { return g_trace.lines(); }

void note(const QString& line) { g_trace.note(line); }

// Puts the shared state back to its starting values, so that a test can run the start again in the
// same process. The window is deleted before its pointer is cleared.
void resetForTests()
{
    g_trace.clear();
    twHookResetForTests();
    delete g_window;
    g_window = nullptr;
    g_ended = false;
    twOnePrice = false;
    twGoodsTable = 0;
    twColumnSet.clear();
    twNameWidth = 0;
    twRightsMode = 0;
    hRozlicz = hTowRoz = 0;
}

} // namespace twseam

MVTblFrm* twWindow() { return g_window; }

void twWindowCreate() { st7mainWindow(g_window); }

// --- Tables ---------------------------------------------------------------------------------

std::int16_t tw_OpenTables(const QString&)
{
    // DOKUMENT is only read here (bit 2 of the argument).
    bool ok = st7openInOrder(twseam::note,
                             {
                                 st7table("TOW_HURT", dbf4openTowHurt, hTowHurt, 0),
                                 st7table("OSOBY", dbf4openOsoby, hOsoby, 0),
                                 st7table("DOKUMENT", dbf4openDokument, hDokument, 4),
                                 st7table("TOW_DOK", dbf4openTowDok, hTowDok, 0),
                                 st7table("TOW_MAG", dbf4openTowMag, hTowMag, 0),
                                 st7table("TOW_PZ", dbf4openTowPz, hTowPz, 0),
                                 st7table("MAGAZYNY", dbf4openMagazyny, hMagazyny, 0),
                                 st7table("TOW_KPL", dbf4openTowKpl, hTowKpl, 0),
                                 st7table("ROZLICZ", dbf4openRozlicz, hRozlicz, 0),
                                 st7table("TOW_ROZ", dbf4openTowRoz, hTowRoz, 0),
                             });
    // Each further open is tried only while everything before it worked, so a single failure leads
    // to the branch that closes all and asks for another run with -1.
    if (ok) ok = sys4Open(0) != 0;
    if (ok) ok = slow4open(0) != 0;
    if (ok) ok = b4_Open() != 0;
    if (!ok) {
        // Everything closed; the whole sequence runs again from the first table.
        z4closeAll();
        twseam::note(QStringLiteral("tables -1"));
        return -1;
    }
    fl4setAlias(hTowHurt, QStringLiteral("TH"));
    fl4setAlias(hMagazyny, QStringLiteral("MG"));
    if (!st7tablesChecked(g_trace)) return 0;
    twseam::note(QStringLiteral("tables 0"));
    return 0;
}

// --- Field protections ---------------------------------------------------------------------

void tw_SetFieldRights(std::int16_t& mode)
{
    // The mode in force does nothing; a mode below -1 is compared as given, so it is
    // always applied, and then stands for 0.
    if (mode == twRightsMode) return;
    // The caller's variable is changed too and reads 0 afterwards. With 0 in force, a call with 0
    // has returned above, while -2 passes the comparison and applies the user's rights. This
    // matters for the first call as well, since twRightsMode starts at 0.
    if (mode < -1) mode = 0;
    twRightsMode = mode;
    const bool none = mode == -1;
    // Gives 256 for a right the user lacks and 0 otherwise; in mode -1 it gives 0 whatever the
    // rights.
    auto word = [none](bool lacks) { return std::int16_t(!none && lacks ? 256 : 0); };
    const std::int16_t pEdit = word(!a4hasRight(54));
    // Fields guarded by pKey are open only to a user with both right 58 and right 54; lacking 54
    // alone already makes pKey 256.
    const std::int16_t pKey = word(!a4hasRight(58) || pEdit != 0);
    // Adding 128 or 1 below leaves the 256 intact: without right 56, fields 9 to 13 get 256 + 128
    // = 384, with it just 128. Field 52 takes a fixed 256 and so keeps it even in mode -1.
    const std::int16_t pPrice = word(!a4hasRight(56));
    const std::int16_t pSel = word(!a4hasRight(57));
    const dbHndl h = hTowHurt;
    auto set
        = [h](std::initializer_list<int> fields, const char* kind, std::int16_t flags, const QString& def = QString()) {
              for (int f : fields) u4setField(h, f, QString::fromUtf8(kind), flags, def);
          };
    set({16}, "C  ", pSel);
    set({9, 10, 11, 12, 13}, "NŁ ", std::int16_t(pPrice + 128));
    set({51}, "VA ", std::int16_t(pPrice + 128));
    set({3, 4}, "C ", std::int16_t(pKey + 128));
    set({38}, "VA ", std::int16_t(pKey + 1), QString::number(vat4Find(vat4DefaultName())));
    set({8}, "C ", pKey);
    set({55}, "VC ", pKey);
    set({20}, "C ", std::int16_t(pKey + 128));
    set({58, 59}, "VC ", pKey);
    set({27, 21}, "C ", std::int16_t(pEdit + 128));
    set({28, 29, 30, 31, 32, 33}, "C ", pEdit);
    set({36, 54, 46}, "VC ", pEdit);
    set({48}, "VN ", pEdit);
    set({15}, "CA ", pEdit);
    set({24}, "M ", pEdit);
    set({52}, "VC ", 256);
}

std::int16_t tw_StartColumnSet()
{
    // A blank or non-numeric setting becomes 0 in toInt and is raised to 1. "3" gives 3, which the
    // next line keeps only if that set is declared and has columns.
    const std::int16_t def = std::int16_t(std::max(1, twColumnSet.trimmed().toInt()));
    if (u4tblDef(hTowHurt, def) == nullptr || u4tblDef(hTowHurt, def)->colCount == 0) return 1;
    return def;
}

// --- Start ---------------------------------------------------------------------------------

void Main()
{
    // 1. - 5.
    st7step([] {
        g4reportMask = 2;
        LoadStart(2);
    });
    st7step([] { ut7singleInstance(); });
    st7step([] { plugLoad(); });
    st7userAndRight(50);
    // 6. - 10.
    st7step([] { log4Enable(0); });
    st7step([] { st7placeLowerTwoFifths(); });
    st7step([] {
        // The section is named before the settings are read, and twOnePrice is taken after both
        // reads. It tests one bit: a tradingProfile of 12 (8 + 4) turns it on, 7 leaves it off.
        ut7setOwnSection(kTwSection);
        ini7ReadPrefs();
        tw_ReadIni();
        twOnePrice = (fl4.tradingProfile & 8) != 0;
    });
    st7step([] { fh7setBalloonDelay(0); });
    st7step([] {
        fm4initFormats();
        kb7init(12);
        cr7init(12);
        kb7initKeys();
        fbm7load();
        tw_LoadStatusIcons();
        q1LoadPictures(); // the filter builder's buttons
    });
    // 11. - 14. The main window with its icons and menus.
    st7step([] { twWindowCreate(); });
    // Null when the step above made no window. The start then ends here, since the lambdas below
    // that capture win use it unchecked.
    MVTblFrm* win = g_window;
    if (!win) return;
    st7step([win] {
        tw_DefIcons();
        win->iconDrag().wire(*win);
        tw_DefMenus();
    });
    st7step([win] {
        kb7formLoad(*win);
        ft7formLoad(*win);
        st7init(win->StatusLine, 0, 1, 2, -1, -1, -1);
        tim7setTimer(*win->Timer1);
        spy7setLabel(win->Spy);
        win->setProperty("HelpContextID", 300);
        // Stays hidden until the window is shown; Panel1 is turned on again just before arrange.
        win->Panel1->setVisible(false);
    });
    // 15. - 18. The engine, without critical sections, and the tables.
    if (!st7engineAndTables([] { return tw_OpenTables(fl4.mainFolder); },
                            [] {
                                b4_Enable(0);
                                LoadRefresh(1);
                            }))
        return;
    // 19. - 21. The shared data.
    st7step([] {
        slow4fillDefaults();
        LoadRefresh(0);
    });
    st7step([] { mag4InitTable(); });
    st7step([] { his4LoadFifoLifo(); });
    st7step([] { tw_SetInfoHost(); }); // with the settlement tables now open
    // The end may have been called during the steps above; nothing more is loaded then.
    if (appEndCalled()) return;
    st7step([] { vat4Load(); });
    st7step([] {
        slow4cacheGroup(fl4.branchId, 3);
        slow4cacheGroup(fl4.branchId, 7);
        slow4reload();
        mag4SetOrder(true);
    });
    // 22. The table layout.
    st7step([] {
        // The declarations come before the grid is painted, because tw_StartColumnSet looks the
        // column set up with u4tblDef and falls back to set 1 when it finds none.
        tw_DefRanges();
        tw_DefFilters();
        tw_DefFields();
        tw_DefTblDefs();
        tw_DefLists();
        tw_DefColumnMenu();
        sel4setExpiryDates(tw_ExpiryDates());
        sk4setOnePrice(twOnePrice);
        // Handed over as a function rather than a number, so each call reads the sendDelay in
        // force at that moment.
        sk4setDelaySource([] { return int(ini7prefs().sendDelay); });
    });
    // 23. - 27. The goods grid.
    st7step([win] { tim7setTimer(*win->Timer1); });
    st7step([] { z4hideDeleted(0, -1); });
    st7step([win] {
        std::int16_t def = tw_StartColumnSet();
        twGoodsTable = u4paintTable(hTowHurt, win->DTable1, def, G4K_FILE);
    });
    st7step([] { tw_DefFilterBuilder(); });
    st7step([win] { win->DTable1->setRowHeight(0, 675); });
    // 28. - 29.
    st7step([win] {
        // The window goes on show first, then Panel1, so that arrange works on visible controls
        // and the focus goes to a grid that can take it.
        win->show(0);
        LoadEnd();
        win->Panel1->setVisible(true);
        win->arrange();
        win->DTable1->setFocus();
    });
    st7step([] {
        log4Write(QStringLiteral("Otwarcie Kartoteki towarowej"));
        ft7linkReady();
    });
    twseam::note(QStringLiteral("running"));
}

// --- End -------------------------------------------------------------------------------------

bool twEndSteps()
{
    // 1. A row that stays pending keeps the program running. 2. - 3.
    return st7endTableProgram(g_ended, g_trace, [] {
        // A failure to write the log must not stop the end, so the exception is dropped here and
        // the closing goes on.
        try {
            log4Write(QStringLiteral("Zamkniecie Kartoteki towarowej"));
        } catch (const std::exception&) {
        }
    });
}

void twInstall(AppEndProc end)
{
    st7installTableProgram(twHook, std::move(end));
    // The picked list's printouts print the workstation's list whatever the grid shows.
    g4printOffered = tw_PrintOffered;
}

int twMain(int argc, char** argv) { return st7main(argc, argv, {"towary", kTwSection, twInstall, twEndSteps, Main}); }
