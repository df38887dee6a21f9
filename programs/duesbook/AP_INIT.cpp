/*
 * Starts and ends the receivables program. duesMain gives st7main the install, end and start
 * procedures, and Main then runs as a chain of steps that lean on each other: menus and icons need
 * the window, orders, fields and column sets need the handles of the open tables, and the grid is
 * painted from those declarations. The user's rights decide the open modes, the menu entries, the
 * icons and the grid's mode. Start, end and test seam share the window pointer, the end flag, the
 * grid handle and the trace.
 */
#include "programs/duesbook/AP_INIT.h"

#include "programs/duesbook/AA_EVNT.h"

#include "uiext/MVTblFrm.h"
#include "uiext/MV_INI.h"
#include "uiext/MV_MENU.h"
#include "uiext/MV_START.h"

#include "trade/T3_NAL.h"
#include "trade/T_TRANS.h"
#include "trade/dokfields.h"

#include "views/MV_C7.h"
#include "views/MV_LL7.h"
#include "views/fwviews.h"
#include "views/g4print.h"
#include "views/statusline.h"
#include "views/tabledefs.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_ENGINE.h"
#include "data/CB_LOCKS.h"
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
#include "ui/fwstart.h"

#include "platform/forms/grid.h"
#include "platform/forms/screen.h"

#include <QElapsedTimer>
#include <QFile>
#include <functional>

const QString kDuesSection = QStringLiteral("Należności i zobowiązania kontrahentów");
g4tHandle duesTable = 0;

namespace {

const St7Seam kSeam{"SUITE_DUES_FAULT", "SUITE_DUES_TRACE"};

// Null until duesWindowCreate has run. dues_DefMenus and dues_DefIcons test for that, so calling
// them without a window builds nothing on screen.
MVTblFrm* g_window = nullptr;
// Handed to st7endTableProgram so that the end's steps take effect once; a test that starts the
// program again in the same process needs it cleared.
bool g_ended = false;
St7Trace g_trace{kSeam};

QString u8(const char* s) { return QString::fromUtf8(s); }

} // namespace

namespace duesseam {

const QStringList& trace() { return g_trace.lines(); }

void note(const QString& line) { g_trace.note(line); }

// Puts the program's globals back to their state before the start. The grid handle goes to 0
// together with the window, because the grid was painted on a control of that window.
void resetForTests()
{
    g_trace.clear();
    delete g_window;
    g_window = nullptr;
    g_ended = false;
    duesTable = 0;
    duesEventResetForTests();
}

} // namespace duesseam

MVTblFrm* duesWindow() { return g_window; }

void duesWindowCreate() { st7mainWindow(g_window); }

// --- Tables ---------------------------------------------------------------------------------

std::int16_t dues_OpenTables()
{
    // Without the right to edit receivables the cash and document tables are only read.
    const int mode = a4hasRight(101) ? 0 : 4;
    // Only KASA and DOKUMENT follow the user's right in their mode; OSOBY and SLOWNIK are opened
    // with 0 for every user.
    if (!st7openInOrder(duesseam::note,
                        {
                            st7table("KASA", dbf4openKasa, hKasa, mode),
                            st7table("DOKUMENT", dbf4openDokument, hDokument, mode),
                            st7table("OSOBY", dbf4openOsoby, hOsoby, 0),
                            {"SLOWNIK", [] { return slow4open(0); }, 0},
                        })) {
        // Everything closed; the whole pass runs again from the first table.
        z4closeAll();
        duesseam::note(QStringLiteral("tables -1"));
        return -1;
    }
    // Set after the opens because it needs the open table's handle, and set again on each later
    // successful pass.
    fl4setAlias(hOsoby, QStringLiteral("DK"));
    // A failed check also answers 0, since -1 would make the caller run the opens again. The trace
    // tells the two outcomes apart: "tables 0" is written only when the check passed.
    if (!st7tablesChecked(kSeam)) return 0;
    duesseam::note(QStringLiteral("tables 0"));
    return 0;
}

// --- Declarations ------------------------------------------------------------------------------

void dues_LoadStrips() { fbm7loadStrip(10, QStringLiteral("dues_marks.png"), 4, 10); }

// Builds the four menus from rights and preferences. The third value of an entry says whether it
// is there at all, and a separator carries the same condition as its group: without right 102 the
// insert and delete entries go together with the line below them.
void dues_DefMenus()
{
    MVTblFrm* w = duesWindow();
    if (!w) return;
    const ini7Prefs& p = ini7prefs();
    const bool reports = a4hasRight(6);
    const bool entries = a4hasRight(102);
    // The recalculations exist only in the automatic settlement mode, which this program
    // never sets.
    const bool recalc = nal4AutoSettle() && a4hasRight(0);
    dm7Init(2, 6);
    dm7BeginForm(*w);
    dm7AddTitleItems("&Aplikacja",
                     {{"&Pokaż raport...   F8", "F<C=VIEW><H 46>", reports},
                      {"&Drukuj raport... F9", "F<C=PRINT><H 47>", reports},
                      {"-", "", reports},
                      {"&Zamknij   F12", "F<C=CLOSE><H 48>"}});
    dm7AddTitleItems("&Edycja",
                     {{"&Wstaw pusty wiersz         F4", "F<C=NEW><H 44>", entries},
                      {"&Skasuj/odkasuj wiersz    F5", "F<C=DEL><H 45>", entries},
                      {"-", "", entries},
                      {"&Zaznacz/odznacz należność    CTR+Z", "FB<C=ADDSEL>"},
                      {"&Odznacz wszystkie należności  CTR+SH+Z", "FB<C=DELSEL>"},
                      {"Odśwież &tabelkę    F11", "F<C=TBLREFRESH><H 25>"}});
    dm7AddTitleItems("&Dane",
                     {{"&Szukaj...       F2", "F<C=SEEK,600,0,4000><H 40>"},
                      {"&Porządkuj...  F3", "F<C=SORT,500,0,5000><H 41>"},
                      {"&Zestaw kolumn...   F6", "F<C=DEFTBL,500,0,3500><H 43>"},
                      {"-", ""},
                      {"Przelicz wszystkie &wpłaty i wypłaty", "M<C CNTALL><H 38>", recalc},
                      {"Przelicz wskazywanego &kontrahenta", "M<C CNTONE>", recalc},
                      {"-", "", recalc},
                      {"&Informacja o edycji", "M<C WHOEDIT><H 39>", a4hasRight(103)},
                      {"Informacja o zale&głościach", "M<C ZALINFO><H 36>"}});
    // The small-font entry runs against its setting: it starts switched on when gridBold is 0. The
    // entry for deleted rows gets no starting state here; the start hides deleted records whatever
    // the preferences say.
    dm7AddTitleItems("&Preferencje",
                     {{"Pokazuj skasowane wiersze", "SM<C SHOW_DEL><H 29>"},
                      {"-", ""},
                      {"Pokazuj podręczne ikony", "SM<C SHOW_ICONS><H 26>", true, p.iconsShown != 0},
                      {"Pokazuj belkę statusu", "SM<C SHOW_STATUS><H 27>", true, p.statusShown != 0},
                      {"Drobna czcionka w tabeli", "SM<C TBLBOLD><H 28>", true, p.gridBold == 0}});
    dm7Build(*w);
}

// These entries bind the keys as well as the pictures. Without right 102 F4 and F5 have no entry
// and do nothing, and without right 6 the same holds for F8 and F9. The two selection commands
// share the letter Z and differ in the number after it: 2 is Ctrl, 3 is Ctrl+Shift.
void dues_DefIcons()
{
    const bool entries = a4hasRight(102);
    const bool reports = a4hasRight(6);
    fi7reset(FI7_DOWN);
    fi7addEntries({
        {"F<C=SEEK,600,0,4500><M 0,0><K KEY_F2><H 40>", true, 0},
        {"F<C=SORT,500,0,3000><M 0,1><K KEY_F3><H 41>", true, 45},
        {"F<C=DEFTBL,500,-200,3500><M 0,4><K KEY_F6><H 43>", true, -15},
        {"F<C=NEW><M 0,2><K KEY_F4><H 44>", false, 0, entries},
        {"F<C=DEL><M 0,3><K KEY_F5><H 45>", false, 0, entries},
        {"F<C=TBLREFRESH><M 0,3><K KEY_F11>", false, 0},
        {"FB<C=ADDSEL><M 0,3><K Z,2>", false, 0},
        {"FB<C=DELSEL><M 0,3><K Z,3>", false, 0},
        {"F<C=VIEW,500,-200,5000><M 0,6><K KEY_F8><H 46>", true, 45, reports},
        {"F<C=PRINT><M 0,7><K KEY_F9><H 47>", true, -15, reports},
        {"F<C=CLOSE><M 0,8><K KEY_F12><H 48>", true, 45},
    });
    if (MVTblFrm* w = duesWindow()) fi7build(*w);
}

void dues_DefRanges()
{
    const dbHndl h = hDokument;
    // Orders left from an earlier call are dropped first; otherwise a second declaration would
    // append the same four again.
    if (const std::int16_t slot = dbSlot(h); slot > 0) u4slotData(slot).ranges.clear();
    struct Order {
        const char* name;
        const char* tag;
        const char* prompt;
    };
    // The place in this table is the order's number for the rest of the program: 3 is every
    // receivable by contractor, 4 every one by account and date. Moving a line renumbers the
    // orders, so code that selects one by number would get another.
    static const Order orders[] = {
        {"Nie uregulowane, wg kontrahentów", "DokIddkZal", "Szukaj nal. kontrahenta o nazwie/numerze:"},
        {"Nie uregulowane wg kont i wg daty", "DokZal", "Pokaż należności z konta, z datą:"},
        {"Wszystkie wg kontrahentów", "DokIddkNal", "Szukaj nal. kontrahenta o nazwie/numerze:"},
        {"Wszystkie wg kont i wg daty", "DokNal", "Pokaż należności z konta, z datą:"},
    };
    int n = 0;
    for (const Order& o : orders)
        u4addRange(h, ++n, u8(o.name), u8(o.prompt), 0, QString::fromLatin1(o.tag), 0, QString(), QString());
}

void dues_DefFilters() { u4addFilter(hDokument, 1, QString(), QString()); }

// None of the flags set here holds 16 or 256, the bits that close a field to typing. Calling this
// therefore opens the six fields again after the edit of a document's receivable had closed them.
// The account, field 39, is missing because it stays open for both kinds of receivable.
void dues_EditableSet()
{
    const dbHndl d = hDokument;
    u4setField(d, 43, u8("VŁ "), 128, QString());
    u4setField(d, F_DK_DATA, QStringLiteral("D  "), 128, QString());
    u4setField(d, 35, QStringLiteral("V  "), 128, QString());
    u4setField(d, 37, QStringLiteral("V  "), 128, QString());
    u4setField(d, 40, QStringLiteral("VD "), 0, QString());
    u4setField(d, 41, QStringLiteral("V  "), 0, QString());
    // The description is shown as one text of up to 40 characters, though the record keeps it in
    // two fields, NUMER and NUMER2.
    u4setFieldLen(d, 41, 40);
}

void dues_DefFields()
{
    const dbHndl d = hDokument;
    const QString branch = fl4.branchId;
    // The branch id goes in as the field's value, so a receivable typed here carries the branch of
    // this workstation in IDLAN.
    u4setField(d, F_DK_IDLAN, QStringLiteral("C  "), 1, branch);
    u4setField(hOsoby, 1, QStringLiteral("C  "), 1, branch);
    // New receivables take their ids from the documents' shared counter.
    u4setCounter(d, F_DK_IDF, QStringLiteral("DokIdf"));
    struct Field {
        int n;
        const char* kind;
        std::int16_t flags;
    };
    // A kind beginning with V marks a computed column, whose text comes from dues_FieldText and
    // not from a field of the record. Of these, 36 and 50 with flag 16 and 49 with flag 256 cannot
    // be typed into: the contractor's number, the state picture and the paid amount.
    static const Field fields[] = {
        {F_DK_RDOK, "C  ", 16}, {F_DK_DATA, "D  ", 128}, {F_DK_SPLATA, "NŁ ", 16}, {35, "V  ", 128},
        {36, "VN ", 16},        {37, "V  ", 128},        {39, "V  ", 0},           {40, "VD ", 0},
        {41, "V  ", 0},         {43, "VŁ ", 0},          {49, "VŁ ", 256},         {50, "V  ", 16},
    };
    for (const Field& f : fields) u4setField(d, f.n, u8(f.kind), f.flags, QString());
    u4setFieldLen(d, 41, 40);
}

// Declares the two column sets. col names no set: a column goes to the set begun by the last
// u4newTblDef, so the order of the calls decides both membership and position. The second set
// leaves out the payment kind (37) and the description (41).
void dues_DefTblDefs()
{
    const dbHndl h = hDokument;
    auto col = [](int field, int width, const char* title) { u4addCol(field, width, u8(title), QString()); };
    u4newTblDef(h, 1, 1, 0, u8("Pełna informacja (z opisem)"));
    col(50, 250, "?");
    col(35, 2700, "Kontrahent");
    col(36, 630, "Num k.");
    col(39, 1200, "Konto");
    col(43, 1100, "Kwota");
    col(49, 1100, "Zapłacone");
    col(37, 1000, "Płatność");
    col(40, 1020, "Data płat.");
    col(F_DK_DATA, 1020, "Data dok.");
    col(41, 2000, "Opis należności");
    u4newTblDef(h, 2, 1, 0, u8("Informacja skrócona bez opisu"));
    col(50, 250, "?");
    col(35, 2300, "Kontrahent");
    col(36, 600, "Num k.");
    col(39, 1200, "Konto");
    col(40, 1020, "Data płat.");
    col(43, 1100, "Kwota");
    col(49, 1100, "Zapłacone");
    col(F_DK_DATA, 1020, "Data dok.");
    // Without right 102 neither column set lets the grid begin a new row, which matches the
    // missing F4 entry.
    if (!a4hasRight(102)) {
        u4setTblDefOpt(h, 1, 1, 0);
        u4setTblDefOpt(h, 2, 1, 0);
    }
}

void dues_DefLists()
{
    ll7init(3);
    const dbHndl dict = slow4handle();
    const QString branch = fl4.branchId;
    std::int16_t l = ll7addFieldDef(hDokument, 35, hOsoby, QStringLiteral("DkNAZWA"), 2, 3700, 524);
    // A list that could not be declared gives no positive number. It is then left without look and
    // columns, and the other lists are still declared.
    if (l > 0) {
        ll7setLook(l, 6, 1, 1, 0xC0C0C0, 0);
        ll7addCol(l, 1, 3, 600, QString(), QString());
        ll7addCol(l, 2, 4, 6000, QString(), QString());
    }
    // Field 37 offers the payment kinds of dictionary group 2, field 39 the accounts of group 8.
    // Both search the same dictionary table by the same tag, so only the prefix set below keeps
    // the two groups apart.
    for (const auto& [field, width, group] : {std::tuple<int, int, int>{37, 2650, 2}, {39, 0, 8}}) {
        l = ll7addFieldDef(hDokument, std::int16_t(field), dict, QStringLiteral("SLOW_TX1"), 1, std::int16_t(width),
                           590);
        if (l <= 0) continue;
        ll7setLook(l, 4, 1, 1, 0xC0C0C0, 0);
        // The group's entries: the branch and the group, as both keys of the dictionary begin.
        ll7setPrefix(l, slow4keyText(branch, group, QString()));
        ll7addCol(l, 1, 6, 1700, QString(), QString());
        ll7addCol(l, 2, 7, 1, QString(), QString());
    }
}

// --- Start ---------------------------------------------------------------------------------

void Main()
{
    QElapsedTimer clock;
    clock.start();
    // 1. - 2. The print panel lists this program's reports. One copy per workstation: a
    // second start brings the first forward and ends.
    st7step([] {
        g4reportMask = 128;
        LoadStart(8);
    });
    st7step([] { ut7singleInstance(); });
    st7step([] { plugLoad(); });
    // 3.
    st7userAndRight(100);
    // 4. The lower two fifths of the screen, unless the settings say otherwise.
    st7step([] { st7placeLowerTwoFifths(); });
    st7step([] {
        ut7setOwnSection(kDuesSection);
        ini7ReadPrefs();
    });
    // 5. The main window.
    st7step([] {
        fm4initFormats();
        kb7init(3);
        cr7init(3);
        c7init(3);
        kb7initKeys();
        fbm7load();
        dues_LoadStrips();
    });
    st7step([] { duesWindowCreate(); });
    MVTblFrm* win = g_window;
    // The later steps work on the window through this pointer, so the start cannot go on without
    // one.
    if (!win) return;
    st7step([win] {
        win->setProperty("HelpContextID", 600);
        // The panel stays hidden while menus, icons and grid are built on the window; the last
        // step shows it again once the window is up.
        win->Panel1->setVisible(false);
    });
    // 6. - 7. The engine without critical sections, and the tables.
    if (!st7engineAndTables([] {
            b4_Enable(0);
            return dues_OpenTables();
        }))
        return;
    // A step may have ended the program from inside. The end closes the tables, so the remaining
    // steps must not run after it.
    if (appEndCalled()) return;
    // 8. An unfinished save of any program of this workstation stops the start.
    st7step([] { tr4CheckAtStart(0); });
    if (appEndCalled()) return;
    // 9. - 11. The shared data.
    st7step([] { slow4fillDefaults(); });
    // Tied to right 101, the same right that opens KASA and DOKUMENT for writing.
    if (a4hasRight(101)) st7step([] { nal4Init(); });
    st7step([] {
        // The accounts and the payment kinds, the two groups that dues_DefLists offers for fields
        // 39 and 37.
        for (int group : {8, 2}) slow4cacheGroup(fl4.branchId, group);
        slow4reload();
    });
    // 12. Menus and icons.
    st7step([win] {
        dues_DefMenus();
        dues_DefIcons();
        win->iconDrag().wire(*win);
        kb7formLoad(*win);
        ft7formLoad(*win);
    });
    // 13. The table layout.
    st7step([] {
        dues_DefRanges();
        dues_DefFilters();
        dues_DefFields();
        dues_DefTblDefs();
        dues_DefLists();
    });
    // 14. - 15. The clock, the activity sign, the status line; deleted records hidden.
    st7step([win] {
        tim7setTimer(*win->Timer1);
        spy7setLabel(win->Spy);
        st7init(win->StatusLine, 0, 1, 2, 3, 4, 5);
    });
    st7step([] {
        // -1 hides deleted records and 0 shows them. This has to come before the grid is painted,
        // or its first fill would list deleted receivables.
        z4hideDeleted(hKasa, -1);
        z4hideDeleted(hDokument, -1);
        z4hideDeleted(hOsoby, -1);
    });
    // 16. The receivables grid; without the right to edit typed keys open no cell editor.
    st7step([win] {
        // The grid opens with column set 1, the full one with the description.
        std::int16_t def = 1;
        const int mode = a4hasRight(101) ? G4K_FILE : (G4K_FILE | G4K_READONLY);
        duesTable = u4paintTable(hDokument, win->DTable1, def, mode);
    });
    // 17.
    st7step([win] {
        win->show(0);
        LoadEnd();
        win->Panel1->setVisible(true);
        // Layout follows once the window and its panel are visible, and the grid takes the focus
        // after that, so the first key typed already reaches it.
        win->arrange();
        win->DTable1->setFocus();
        ft7linkReady();
    });
    duesseam::note(QStringLiteral("started %1").arg(clock.elapsed()));
    duesseam::note(QStringLiteral("running"));
}

// --- End -------------------------------------------------------------------------------------

bool duesEndSteps()
{
    // A row that stays pending keeps the program running; nothing is written then.
    return st7endTableProgram(g_ended, g_trace);
}

// The end procedure comes in as a parameter, so a test can install the same hook with an end that
// leaves the process running.
void duesInstall(AppEndProc end) { st7installTableProgram(duesHook, std::move(end)); }

int duesMain(int argc, char** argv)
{
    return st7main(argc, argv, {"duesbook", kDuesSection, duesInstall, duesEndSteps, Main});
}
