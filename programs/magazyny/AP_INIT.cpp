/*
 * Brings up a table program around MAGAZYNY and takes it down again. The start builds the window,
 * menus and icons first, then opens the tables, declares the grid's layout and paints it, each
 * stage using what the one before left in the window pointer, the table handle or the preferences.
 * The user's rights shape the result: the same right numbers decide which icons, menu items and
 * editable fields are declared. The end may refuse while a row is pending, and otherwise runs
 * once.
 */
#include "programs/magazyny/AP_INIT.h"

#include "programs/magazyny/AA_EVNT.h"

#include "uiext/MVTblFrm.h"
#include "uiext/MV_INI.h"
#include "uiext/MV_MENU.h"
#include "uiext/MV_START.h"

#include "trade/T3_MAG.h"

#include "views/MV_G4.h"
#include "views/MV_LL7.h"
#include "views/fwviews.h"
#include "views/g4print.h"
#include "views/statusline.h"
#include "views/tabledefs.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_ENGINE.h"
#include "data/CB_USER.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/dictionary.h"

#include "ui/FBmpFrm.h"
#include "ui/LoadForm.h"
#include "ui/MV_CR_KB.h"
#include "ui/MV_FLH1.h"
#include "ui/MV_ICONS.h"
#include "ui/MV_SPY.h"
#include "ui/MV_TIMER.h"
#include "ui/MV_UTILS.h"
#include "ui/PlugFrm.h"
#include "ui/T_ACCESS.h"

#include "platform/forms/screen.h"

const QString kMgSection = QStringLiteral("Magazyny");
g4tHandle mgTable = 0;

namespace {

const St7Seam kSeam{"SUITE_MG_FAULT", "SUITE_MG_TRACE"};

// Null until the start's window step has filled it, so the menu and icon declarations check it
// before they build. It is deleted only by the test reset.
MVTblFrm* g_window = nullptr;
// Set once the end has got past its pending-row check; from then on the end's steps do nothing.
bool g_ended = false;

// The captions hold Polish letters in UTF-8, so they have to be decoded as such.
QString u8(const char* s) { return QString::fromUtf8(s); }

// Right -1: none needed.
bool holds(int right) { return right < 0 || a4hasRight(std::int16_t(right)); }

} // namespace

MVTblFrm* mgWindow() { return g_window; }

// --- Tables ---------------------------------------------------------------------------------

std::int16_t mg_OpenTables()
{
    // The dictionary is tried only after MAGAZYNY has opened. If either fails, whatever is open
    // gets closed and the handle is zeroed, so that a repeated call begins from nothing.
    bool ok = dbf4openMagazyny(hMagazyny, 0) != 0;
    kSeam.note(QStringLiteral("open MAGAZYNY %1").arg(hMagazyny));
    if (ok) {
        ok = slow4open(0) != 0;
        kSeam.note(QStringLiteral("open SLOWNIK %1").arg(slow4handle()));
    }
    if (!ok) {
        z4closeAll();
        hMagazyny = 0;
        kSeam.note(QStringLiteral("tables -1"));
        return -1;
    }
    fl4setAlias(hMagazyny, QStringLiteral("MG"));
    // The trace line depends on this check, but the result does not: once both tables are open the
    // method returns 0 either way.
    if (st7tablesChecked(kSeam)) kSeam.note(QStringLiteral("tables 0"));
    return 0;
}

// --- Declarations ---------------------------------------------------------------------------

void mg_DefIcons()
{
    // An entry with shown false gets its key but no icon. With every right the seven entries give
    // six icons, as F4 is a key only; without right 6 the view and print entries drop out and four
    // icons remain.
    struct Entry {
        const char* tag;
        bool shown;
        int right;
    };
    static const Entry entries[] = {
        {"F<C=SEEK,600,0,4000><M 0,0><K KEY_F2><H 40>", true, -1},
        {"F<C=SORT,500,0,3000><M 0,1><K KEY_F3><H 41>", true, -1},
        {"F<C=FILTER,500,10,3500><M 0,5><K KEY_F7><H 42>", true, -1},
        {"F<C=NEW><M 0,2><K KEY_F4><H 44>", false, 95},
        {"F<C=VIEW,500,-200,5000><M 0,6><K KEY_F8><H 46>", true, 6},
        {"F<C=PRINT><M 0,7><K KEY_F9><H 47>", true, 6},
        {"F<C=CLOSE><M 0,8><K KEY_F12><H 48>", true, -1},
    };
    fi7reset(FI7_DOWN);
    for (const Entry& e : entries) {
        if (!holds(e.right)) continue;
        if (e.shown)
            fi7addIcon(u8(e.tag), 0);
        else
            fi7addKey(u8(e.tag), 0);
    }
    if (g_window) fi7build(*g_window);
}

// Reads the preferences for the check marks and the rights for the items, so both must be known
// before it runs. Without a window it does nothing.
void mg_DefMenus()
{
    MVTblFrm* w = g_window;
    if (!w) return;
    const ini7Prefs& p = ini7prefs();
    struct Item {
        const char* caption;
        const char* tag;
        int right;
        bool checked = false;
    };
    // Adds the items the user has the right to. The check mark names no item and goes to the one
    // just added, so it has to follow directly.
    auto items = [](std::initializer_list<Item> list) {
        for (const Item& i : list) {
            if (!holds(i.right)) continue;
            dm7AddItem(u8(i.caption), u8(i.tag));
            if (i.checked) dm7SetChecked(-1);
        }
    };
    dm7Init(2, 4);
    dm7BeginForm(*w);
    dm7AddTitle(QStringLiteral("&Aplikacja"), QString());
    // The separator carries right 6 like the two reports above it, so it vanishes with them:
    // without that right only the closing item is left of four.
    items({{"&Pokaż raport...   F8", "F<C=VIEW><H 46>", 6},
           {"&Drukuj raport... F9", "F<C=PRINT><H 47>", 6},
           {"-", "", 6},
           {"&Zamknij   F12", "F<C=CLOSE><H 48>", -1}});
    // The title is tested as well as its item, because the item is its only one and the menu would
    // otherwise open empty.
    if (holds(95)) {
        dm7AddTitle(QStringLiteral("&Edycja"), QString());
        items({{"&Wstaw pusty wiersz   F4", "F<C=NEW>", 95}});
    }
    dm7AddTitle(QStringLiteral("&Dane"), QString());
    items({{"&Szukaj...       F2", "F<C=SEEK,600,0,4000><H 40>", -1},
           {"&Porządkuj...  F3", "F<C=SORT,500,0,4000>", -1},
           {"&Filtry...          F7", "F<C=FILTER,500,0,3500><H 42>", -1},
           {"-", "", 95},
           {"Rozpoczęcie/zakończenie &inwentaryzacji", "FB<C=INWENT><H 38>", 95},
           {"&Aktywacja/dezaktywacja magazynu", "FB<C=LOCK><H 39>", 95}});
    dm7AddTitle(QStringLiteral("&Preferencje"), QString());
    items({{"Pokazuj podręczne &ikony", "SM<C SHOW_ICONS><H 26>", -1, p.iconsShown != 0},
           {"Pokazuj belkę &statusu", "SM<C SHOW_STATUS><H 27>", -1, p.statusShown != 0}});
    dm7Build(*w);
}

// Needs MAGAZYNY open, since everything here is declared on its handle, and has to run before the
// grid is painted from it.
void mg_DefTable()
{
    const dbHndl h = hMagazyny;
    u4addRange(h, 1, QStringLiteral("Magazyny wg nazw"), QStringLiteral("Szukaj magazynu o nazwie/num.:"), 0,
               QStringLiteral("MgNAZWA"), 2, QString(), QString());
    u4addRange(h, 2, QStringLiteral("Magazyny wg numerów"), QStringLiteral("Szukaj magazynu o numerze:"), 0,
               QStringLiteral("MgIndeks"), 2, QString(), QString());
    // FLAGS is compared as text: states "0" and "1" pass, so a warehouse under stocktaking still
    // counts as active, while "2" is hidden. Both filters leave out IDM '000'.
    u4addFilter(h, 1, QStringLiteral("Wszystkie aktywne magazyny"), QStringLiteral("IDM>'000' .AND. FLAGS<'2'"));
    u4addFilter(h, 2, QStringLiteral("Wszystkie magazyny"), QStringLiteral("IDM>'000'"));
    // Without right 95 the number, name and address are only shown.
    if (a4hasRight(95)) {
        u4setField(h, 3, QStringLiteral("N  "), 128, QString());
        u4setField(h, 21, QStringLiteral("VC "), 0, QString());
    } else {
        u4setField(h, 3, QStringLiteral("N  "), 16, QString());
        for (int f : {4, 5, 6, 7, 8}) u4setField(h, f, QStringLiteral("C  "), 16, QString());
        u4setField(h, 21, QStringLiteral("V  "), 16, QString());
    }
    u4setField(h, 20, QStringLiteral("VC "), 16, QString());
    u4setField(h, 1, QStringLiteral("C  "), 1, fl4.branchId);
    for (int f = 23; f <= 28; ++f) u4setField(h, f, QStringLiteral("VŁ "), 16, QString());
    u4setField(h, 22, QStringLiteral("VA "), 128, QString());
    u4setCounter(h, 2, QStringLiteral("MgIDM"));

    u4newTblDef(h, 1, 2, 0, QStringLiteral("Pełne dane magazynów"));
    // Field number, then width and heading. The columns are added in the order of this list, not
    // by field number, so field 21 comes right after 4.
    const std::pair<int, std::pair<int, const char*>> cols[] = {
        {2, {5, "Idm"}},
        {9, {240, "S"}},
        {3, {780, "Stan/ Nr"}},
        {4, {3000, "Nazwa magazynu"}},
        {21, {1920, "Konto dla należności"}},
        {10, {600, "Rabat"}},
        {22, {750, "Oddział"}},
        {5, {1900, "Ulica i nr"}},
        {6, {1600, "Kod i miasto"}},
        {7, {1200, "TEL"}},
        {8, {1020, "FAX"}},
    };
    for (const auto& [field, c] : cols) u4addCol(field, c.first, u8(c.second), QString());
}

void mg_DefLists()
{
    ll7init(1);
    const std::int16_t l = ll7addFieldDef(hMagazyny, 21, slow4handle(), QStringLiteral("SLOW_TX1"), 1, 0, 590);
    // Without a list definition there is nothing to shape; the account field then simply has no
    // list.
    if (l <= 0) return;
    ll7setLook(l, 4, 1, 1, 0xC0C0C0, 0);
    // The receivables accounts, dictionary group 8 of the program's branch.
    ll7setPrefix(l, slow4keyNr(fl4.branchId, 8, -1));
    ll7addCol(l, 1, 6, 1500, QString(), QString());
    ll7addCol(l, 2, 5, 1, QString(), QString());
}

// --- Start ----------------------------------------------------------------------------------

void Main() { mgStart(true); }

// The order matters: preferences and rights come before the menus, the tables before the layout,
// and the layout before the grid.
void mgStart(bool fromSuite)
{
    st7step([] {
        g4reportMask = 32;
        LoadStart(6);
    });
    st7step([] { st7placeLowerTwoFifths(); });
    st7step([] {
        ut7setOwnSection(kMgSection);
        ini7ReadPrefs();
    });
    if (fromSuite) {
        st7step([] { plugLoad(); });
        st7userAndRight(94);
    }
    st7step([] { st7mainWindow(g_window); });
    MVTblFrm* w = g_window;
    // No window, no program: the steps below all use it.
    if (!w) return;
    st7step([w] {
        fm4initFormats();
        kb7init(4);
        cr7init(4);
        kb7initKeys();
        fbm7load();
        mg_DefMenus();
        mg_DefIcons();
        kb7formLoad(*w);
        cr7formLoad(*w);
        ft7formLoad(*w);
        // The panel stays hidden while the start runs and is shown again in the last step, when
        // the grid is already painted.
        w->Panel1->setVisible(false);
        spy7setLabel(w->Spy);
        w->setProperty("HelpContextID", 920);
    });
    // Leaves before the table declarations if the engine or the tables did not come up, as they
    // would have no valid handle to work on.
    if (!st7engineAndTables(mg_OpenTables)) return;
    st7step([] { slow4fillDefaults(); });
    st7step([] { mag4InitTable(); });
    st7step([] {
        mg_DefTable();
        mg_DefLists();
    });
    st7step([w] {
        tim7setTimer(*w->Timer1);
        st7init(w->StatusLine, 0, 2, -1, -1, -1, -1);
        z4hideDeleted(hMagazyny, -1);
    });
    st7step([w] {
        std::int16_t def = 1;
        // Either right keeps the grid editable. With 96 but not 95 it is not read-only as a whole,
        // yet the number, name and address stay locked by their field declarations.
        const bool changes = a4hasRight(95) || a4hasRight(96);
        mgTable = u4paintTable(hMagazyny, w->DTable1, def, G4K_FILE | (changes ? 0 : G4K_READONLY));
    });
    st7step([w] {
        w->show(0);
        LoadEnd();
        w->Panel1->setVisible(true);
        w->arrange();
        w->DTable1->setFocus();
        ft7linkReady();
    });
    kSeam.note(QStringLiteral("running"));
}

// --- End ------------------------------------------------------------------------------------

bool mgEndSteps()
{
    if (g_ended) return false;
    // Rows are asked about only while the engine exists. This comes before the flag is set, so an
    // end refused here can be tried again later.
    if (dbEngine && mvtRowsStayPending()) return false;
    g_ended = true;
    try {
        st7closeEngine();
        ini7WritePrefs();
    } catch (const std::exception&) {
    }
    kSeam.note(QStringLiteral("end"));
    return true;
}

// Ties the event hook to the program together with the exit procedure that the caller supplies.
void mgInstall(AppEndProc end) { st7installTableProgram(mgHook, std::move(end)); }

int mgMain(int argc, char** argv) { return st7main(argc, argv, {"magazyny", kMgSection, mgInstall, mgEndSteps, Main}); }

namespace mgseam {

void note(const QString& line) { kSeam.note(line); }

// Lets one process start the program repeatedly: a flag left set would make the next end return
// false without closing anything.
void resetForTests()
{
    mgHookResetForTests();
    delete g_window;
    g_window = nullptr;
    g_ended = false;
    mgTable = 0;
}

} // namespace mgseam
