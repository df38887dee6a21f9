#include "programs/Osoby/AP_INIT.h"

#include "programs/Osoby/AA_EVNT.h"

#include "uiext/MVTblFrm.h"
#include "uiext/MV_INI.h"
#include "uiext/MV_MENU.h"
#include "uiext/MV_START.h"

#include "trade/T3_VAT.h"
#include "trade/T_TRANS.h"

#include "views/MV_C7.h"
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
#include "data/T3_DBF_R.h"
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
#include "ui/fwstart.h"

#include "platform/forms/grid.h"
#include "platform/forms/screen.h"
#include "platform/system/sysproc.h"

#include <QElapsedTimer>
#include <functional>

const QString kOsSection = QStringLiteral("Kartoteka kontrahentów");
g4tHandle osTable = 0;
dbHndl hBanki = 0, hRozlicz = 0;

namespace {

const St7Seam kSeam{"SUITE_OSOBY_FAULT", "SUITE_OSOBY_TRACE"};

MVTblFrm* g_window = nullptr;
bool g_ended = false;
St7Trace g_trace{kSeam};

QString u8(const char* s) { return QString::fromUtf8(s); }

} // namespace

namespace osseam {

const QStringList& trace() { return g_trace.lines(); }

void note(const QString& line) { g_trace.note(line); }

bool fault(const char* name) { return kSeam.fault(name); }

void resetForTests()
{
    g_trace.clear();
    delete g_window;
    g_window = nullptr;
    g_ended = false;
    osTable = 0;
    osEventResetForTests();
}

} // namespace osseam

MVTblFrm* osWindow() { return g_window; }

void osWindowCreate() { st7mainWindow(g_window); }

// --- Tables ---------------------------------------------------------------------------------

std::int16_t os_OpenTables()
{
    if (!st7openInOrder(osseam::note,
                        {
                            {"OSOBY", [] { return dbf4openOsoby(hOsoby, 0); }},
                            {"DOKUMENT", [] { return dbf4openDokument(hDokument, 0); }},
                            {"TOW_DOK", [] { return dbf4openTowDok(hTowDok, 0); }},
                            {"KASA", [] { return dbf4openKasa(hKasa, 0); }},
                            {"TOW_HURT", [] { return dbf4openTowHurt(hTowHurt, 0); }},
                            {"BANKI", [] { return dbf4openBanki(hBanki, 0); }},
                            {"ROZLICZ", [] { return dbf4openRozlicz(hRozlicz, 0); }},
                            {"TOW_PZ", [] { return dbf4openTowPz(hTowPz, 0); }},
                            {"SLOWNIK", [] { return slow4open(0); }},
                        })) {
        // Everything closed; the whole pass runs again from the first table.
        z4closeAll();
        hBanki = hRozlicz = 0;
        osseam::note(QStringLiteral("tables -1"));
        return -1;
    }
    fl4setAlias(hOsoby, QStringLiteral("DK"));
    if (!st7tablesChecked(kSeam)) return 0;
    osseam::note(QStringLiteral("tables 0"));
    return 0;
}

// --- Declarations ------------------------------------------------------------------------------

void os_LoadStrips() { fbm7loadStrip(10, QStringLiteral("os_marks.png"), 4, 10); }

int os_GridMode()
{
    for (int right : {14, 47, 48, 49})
        if (a4hasRight(std::int16_t(right))) return G4K_FILE;
    return G4K_FILE | G4K_READONLY;
}

void os_DefMenus()
{
    MVTblFrm* w = osWindow();
    if (!w) return;
    const ini7Prefs& p = ini7prefs();
    const bool reports = a4hasRight(6);
    const bool adds = a4hasRight(14);
    const bool deletes = a4hasRight(46);
    const bool textSearch = sysproc::programExists(fl4programFolder(), QStringLiteral("partyfind.exe"));
    dm7Init(2, 6);
    dm7BeginForm(*w);
    dm7AddTitleItems("&Aplikacja",
                     {{"&Pokaż raport...   F8", "F<C=VIEW><H 46>", reports},
                      {"&Drukuj raport... F9", "F<C=PRINT><H 47>", reports},
                      {"-", "", reports},
                      {"&Zamknij   F12", "F<C=CLOSE><H 48>"}});
    dm7AddTitleItems("&Edycja",
                     {{"&Wstaw pusty wiersz        F4", "F<C=NEW><H 44>", adds},
                      {"&Skasuj/odkasuj wiersz    F5", "F<C=DEL><H 45>", deletes},
                      {"Odśwież &tabelkę      F11", "F<C=TBLREFRESH><H 25>"},
                      {"-", ""},
                      {"&Zablokuj/odblokuj    CTR+B", "FB<C=LOCK>"}});
    dm7AddTitleItems("&Dane",
                     {{"&Szukaj...       F2", "F<C=SEEK,600,0,4000><H 40>"},
                      {"&Porządkuj...  F3", "F<C=SORT,500,0,4600><H 41>"},
                      {"-", ""},
                      {"&Zestaw kolumn...  F6", "F<C=DEFTBL,500,0,3500><H 43>"},
                      {"&Filtry...                     F7", "F<C=FILTER,500,0,3500><H 42>"},
                      {"-", ""},
                      {"&Rozliczenia kontrahenta CTR+I", "FB<C=PERSONINFO><H 34>"},
                      {"Wyszukiwanie &tekstowe CTR+X", "FB<C=PARTYFIND>", textSearch}});
    dm7AddTitleItems("&Preferencje",
                     {{"Pokazuj ikonki zaległości", "FB<C=SHOWKASA>"},
                      {"Pokazuj skasowane &wiersze", "SM<C SHOW_DEL><H 29>"},
                      {"-", ""},
                      {"Pokazuj podręczne &ikony", "SM<C SHOW_ICONS><H 26>", true, p.iconsShown != 0},
                      {"Pokazuj belkę &statusu", "SM<C SHOW_STATUS><H 27>", true, p.statusShown != 0},
                      {"Drobna &czcionka w tabeli", "SM<C TBLBOLD><H 28>", true, p.gridBold == 0}});
    dm7Build(*w);
}

void os_DefIcons()
{
    const bool reports = a4hasRight(6);
    fi7reset(FI7_DOWN);
    fi7addEntries({
        {"F<C=SEEK,600,0,4600><M 0,0><K KEY_F2><H 40>", true, 0},
        {"F<C=SORT,500,0,4600><M 0,1><K KEY_F3><H 41>", true, 45},
        {"F<C=FILTER,500,10,3500><M 0,5><K KEY_F7><H 42>", true, -15},
        {"F<C=DEFTBL,500,-200,3500><M 0,4><K KEY_F6><H 43>", true, -15},
        {"F<C=NEW><M 0,2><K KEY_F4><H 44>", false, 0, a4hasRight(14)},
        {"F<C=DEL><M 0,3><K KEY_F5><H 45>", false, 0, a4hasRight(46)},
        {"F<C=TBLREFRESH><M 0,3><K KEY_F11><H 25>", false, 0},
        {"FB<C=LOCK><M 0,3><K B,2>", false, 0},
        {"FB<C=PARTYFIND><M 0,3><K X,2>", false, 0},
        {"F<C=VIEW,500,-200,5000><M 0,6><K KEY_F8><H 46>", true, 45, reports},
        {"F<C=PRINT><M 0,7><K KEY_F9><H 47>", true, -15, reports},
        {"FB<C=PERSONINFO><M 0,9><K I,2><H 34>", true, 45},
        {"F<C=CLOSE><M 0,8><K KEY_F12><H 48>", true, 45},
    });
    if (MVTblFrm* w = osWindow()) fi7build(*w);
}

void os_DefRanges()
{
    const dbHndl h = hOsoby;
    if (const std::int16_t slot = dbSlot(h); slot > 0) u4slotData(slot).ranges.clear();
    struct Order {
        const char* name;
        const char* prompt;
        const char* tag;
    };
    static const Order orders[] = {
        {"Kontrahenci wg nazw", "Szukaj kontrahenta o nazwie (lub num/skrócie):", "DkNAZWA"},
        {"Kontrahenci wg nazw skróconych", "Szukaj kontrahenta o nazwie skróconej (lub num.):", "DkNAZWASK"},
        {"Kontrahenci wg numerów", "Szukaj kontrahenta o numerze", "DkINDEKS"},
        {"Kontrahenci wg numerów NIP", "Szukaj kontrahenta o numerze NIP", "DkNIP"},
        {"Kontrahenci wg adresów (ulica+miasto)", "Szukaj kontrahenta z ulicy", "DkADRES"},
        {"Kontrahenci wg identyfikatorów", "Szukaj kontrahenta o identyf.", "DkKOD"},
        {"Kontrahenci wg selekcji", "Szukaj kontrahentów z selekcją", "DkSEL"},
        {"Tylko producenci wg nazw", "Szukaj producenta o nazwie:", "DkPRODNAZWA"},
        {"Tylko producenci wg nazw skróconych", "Szukaj producenta o nazwie skróconej:", "DkPRODSKNAZWA"},
        {"Kontrahenci wg nazw wraz z danymi zmodyfikowanymi", "Szukaj kontrahenta o nazwie (lub num.):", "DkALLNAZWA"},
    };
    int n = 0;
    for (const Order& o : orders)
        u4addRange(h, ++n, u8(o.name), u8(o.prompt), 0, QString::fromLatin1(o.tag), 2, QString(), QString());
}

void os_DefFilters()
{
    const dbHndl h = hOsoby;
    u4addFilter(h, 1, u8("Wszyscy kontrahenci"), QString());
    u4addFilter(h, 2, u8("Tylko klienci"), QStringLiteral("SUBSTR(TYP,1,1)='K'"));
    u4addFilter(h, 3, u8("Tylko dostawcy"), QStringLiteral("SUBSTR(TYP,2,1)='D'"));
    u4addFilter(h, 4, u8("Firmy zaznaczone"), QStringLiteral("SEL>'!'"));
}

void os_DefFields()
{
    const dbHndl h = hOsoby;
    struct Field {
        int n;
        const char* kind;
        std::int16_t flags;
    };
    // The computed columns; those the edit mode governs get their flags from it below.
    static const Field fields[] = {
        {31, "VA ", 0},   {32, "VA ", 0},   {33, "VA ", 0},   {35, "VC ", 0}, {36, "VD ", 16},
        {37, "VN ", 256}, {38, "VC ", 16},  {39, "VD ", 256}, {40, "VC ", 0}, {41, "VŁ ", 16},
        {42, "VC ", 0},   {43, "VC ", 256}, {44, "VC ", 16},
    };
    for (const Field& f : fields) u4setField(h, f.n, u8(f.kind), f.flags, QString());
    u4setField(h, 26, QStringLiteral("N  "), 128, QString());
    if (!a4hasRight(49)) u4setField(h, 17, QStringLiteral("C  "), 256, QString());
    u4setField(h, 1, QStringLiteral("C  "), 1, fl4.branchId);
    u4setField(hBanki, 1, QStringLiteral("C  "), 1, fl4.branchId);
    u4setCounter(h, 2, QStringLiteral("DKIDDK"));
    u4setCounter(hBanki, 2, QStringLiteral("BKIDBK"));
    os_EditMode(-2);
}

void os_DefTblDefs()
{
    const dbHndl h = hOsoby;
    auto col = [](int field, int width, const char* title) { u4addCol(field, width, u8(title), QString()); };
    struct Set {
        int n;
        int fixed;
        const char* title;
    };
    auto begin = [&](int n, int fixed, const char* title) {
        u4newTblDef(h, n, fixed, 0, u8(title));
        col(2, 5, "Id");
    };
    const QString br = QStringLiteral("\r\n");
    begin(1, 3, "Podstawowe informacje o kontrahentach");
    col(44, 225, "");
    col(17, 225, "S");
    col(3, 750, "Numer");
    col(4, 2700, "Nazwa kontrahenta");
    col(5, 1200, "Skrót");
    col(6, 1500, "Ulica, numer");
    col(7, 1500, "Kod, miasto");
    col(8, 1400, "Telefon");
    col(9, 800, "FAX");
    col(35, 800, "Grupa");
    col(10, 1260, "NIP");
    col(42, 1500, "Nazwa banku");
    col(14, 1300, "Numer konta");
    col(33, 300, "Kl");
    col(32, 300, "Do");
    col(31, 300, "Pr");
    col(26, 780, "% Marża PZ");
    col(12, 1320, "Podpisuje fak.");
    col(27, 1200, "Identyfikator");
    col(21, 1200, "Notatka");
    begin(2, 3, "Informacja skrócona");
    col(44, 225, "");
    col(17, 225, "S");
    col(3, 750, "Numer");
    col(4, 2500, "Nazwa kontrahenta");
    col(6, 1500, "Ulica, numer");
    col(7, 1500, "Kod, miasto");
    col(8, 1800, "Telefon");
    col(35, 1200, "Grupa");
    col(33, 300, "Kl");
    col(32, 300, "Do");
    col(31, 300, "Pr");
    col(21, 1200, "Notatka");
    begin(3, 3, "Informacja o spłatach i zaległościach");
    col(44, 225, "");
    col(17, 225, "S");
    col(3, 750, "Numer");
    u4addCol(4, 2400, br + u8("Nazwa kontrahenta"), QString());
    u4addCol(7, 1500, br + u8("Kod, miasto"), QString());
    u4addCol(8, 1200, br + u8("Telefon"), QString());
    u4addCol(35, 1000, br + u8("Grupa"), QString());
    col(41, 1200, "Do zapłaty (zaległość) globalnie");
    col(36, 900, "Odsetki karne");
    col(37, 1200, "Akt.nalicz. odsetki za należności");
    begin(4, 3, "Informacja o bankach i kontach");
    col(44, 225, "");
    col(3, 750, "Numer");
    col(4, 2000, "Pełna nazwa");
    col(7, 1500, "Kod, miasto");
    col(8, 1400, "Telefon");
    col(35, 1000, "Grupa");
    col(42, 2500, "Nazwa banku");
    col(14, 1800, "Numer konta");
    begin(5, 1, "Informacja o marżach");
    col(17, 225, "S");
    col(3, 700, "Numer");
    col(4, 3000, "Nazwa kontrahenta");
    col(43, 3000, "Adres");
    col(35, 800, "Grupa");
    col(33, 300, "Kl");
    col(32, 300, "Do");
    col(31, 300, "Pr");
    col(26, 780, "% Marża PZ");
    col(21, 1200, "Notatka");
    begin(6, 3, "Informacja o rozliczeniach z dostawcami.");
    col(44, 225, "");
    col(17, 225, "S");
    col(3, 700, "Numer");
    col(4, 3000, "Pełna nazwa");
    col(43, 3000, "Adres");
    col(32, 300, "Do");
    col(35, 800, "Grupa");
    col(38, 4000, "Ostatnie rozliczenie");
    col(39, 840, "Data");
    begin(7, 3, "Informacja o adresach poczty E-Mail");
    col(44, 225, "");
    col(17, 225, "S");
    col(3, 750, "Numer");
    col(4, 2500, "Nazwa kontrahenta");
    col(5, 1200, "Skrót");
    col(43, 2100, "Adres");
    col(28, 3000, "Adres EMail");
    col(21, 1200, "Notatka");
    begin(8, 3, "Informacja o domyślnych formach płatności");
    col(44, 225, "");
    col(17, 225, "S");
    col(3, 700, "Numer");
    col(4, 3300, "Nazwa kontrahenta");
    col(43, 3000, "Adres");
    col(33, 300, "Kl");
    col(32, 300, "Do");
    col(40, 2000, "Domyślna f. płatności");
    col(16, 1300, "Maks.liczba dni");
    // The grid refuses new rows in every set but 5, and in set 1 without right 14.
    for (int n : {2, 3, 4, 6, 7, 8}) u4setTblDefOpt(h, n, 1, 0);
    if (!a4hasRight(14)) u4setTblDefOpt(h, 1, 1, 0);
}

void os_DefLists()
{
    ll7init(3);
    const dbHndl dict = slow4handle();
    struct List {
        int field;
        dbHndl table;
        const char* tag;
        int width, flags, rows;
        int f1, w1, f2, w2;
    };
    const List lists[] = {
        {35, dict, "SLOW_TX1", 1500, 524, 3, 6, 1500, 7, 1},
        {42, hBanki, "BkNAZWA", 0, 524, 5, 3, 1800, 2, 1},
        {40, dict, "SLOW_TX1", 0, 590, 3, 6, 1500, 7, 1},
    };
    for (const List& l : lists) {
        const std::int16_t n = ll7addFieldDef(hOsoby, std::int16_t(l.field), l.table, QString::fromLatin1(l.tag), 1,
                                              std::int16_t(l.width), l.flags);
        if (n <= 0) continue;
        ll7setLook(n, std::int16_t(l.rows), 1, 1, 0xC0C0C0, 0);
        ll7addCol(n, 1, std::int16_t(l.f1), std::int16_t(l.w1), QString(), QString());
        ll7addCol(n, 2, std::int16_t(l.f2), std::int16_t(l.w2), QString(), QString());
    }
}

void os_WindowAsTheStartMakesIt()
{
    kb7init(7);
    cr7init(7);
    c7init(7);
    kb7initKeys();
    fbm7load();
    os_LoadStrips();
    osWindowCreate();
}

void os_DefTable()
{
    os_DefRanges();
    os_DefFilters();
    os_DefFields();
    os_DefTblDefs();
    os_DefLists();
}

g4tHandle os_PaintGrid(std::int16_t set)
{
    z4hideDeleted(hOsoby, 1);
    std::int16_t def = set;
    osTable = g_window ? u4paintTable(hOsoby, g_window->DTable1, def, os_GridMode()) : 0;
    return osTable;
}

// --- Start ---------------------------------------------------------------------------------

void Main()
{
    QElapsedTimer clock;
    clock.start();
    // 1. The print panel lists this program's reports. One copy per workstation.
    st7step([] {
        g4reportMask = 4;
        LoadStart(3);
    });
    st7step([] { ut7singleInstance(); });
    // 2.
    st7step([] { plugLoad(); });
    st7userAndRight(45);
    // 3. The lower two fifths of the screen, unless the settings say otherwise.
    st7step([] { st7placeLowerTwoFifths(); });
    st7step([] {
        ut7setOwnSection(kOsSection);
        ini7ReadPrefs();
        fm4initFormats();
    });
    // 4. The main window, with the picture strips its icons take.
    st7step([] { os_WindowAsTheStartMakesIt(); });
    MVTblFrm* win = g_window;
    if (!win) return;
    // 5. Menus and icons.
    st7step([win] {
        os_DefMenus();
        os_DefIcons();
        win->iconDrag().wire(*win);
        kb7formLoad(*win);
        ft7formLoad(*win);
        win->Panel1->setVisible(false);
        spy7setLabel(win->Spy);
        win->setProperty("HelpContextID", 400);
    });
    // 6. The engine and the tables.
    if (!st7engineAndTables(os_OpenTables)) return;
    if (appEndCalled()) return;
    // A new version of a contractor left unfinished on this workstation is rolled back;
    // another program's unfinished save stops the start.
    st7step([] { tr4CheckAtStart(32); });
    if (appEndCalled()) return;
    // 7. The dictionary and the VAT rates.
    st7step([] {
        slow4fillDefaults();
        vat4Load();
        slow4cacheGroup(fl4.branchId, 6);
        slow4reload();
    });
    // 8. The table layout.
    st7step([] { os_DefTable(); });
    // 9. The clock and the status line.
    st7step([win] {
        tim7setTimer(*win->Timer1);
        st7init(win->StatusLine, 0, 1, 2, -1, -1, -1);
    });
    // 10. Deleted contractors hidden; the contractors' grid.
    st7step([] { os_PaintGrid(1); });
    st7step([win] {
        win->show(0);
        win->Panel1->setVisible(true);
        LoadEnd();
        win->arrange();
        win->DTable1->setFocus();
        if (win->TEdit1) win->TEdit1->setVisible(false);
        ft7linkReady();
    });
    osseam::note(QStringLiteral("started %1").arg(clock.elapsed()));
    osseam::note(QStringLiteral("running"));
}

// --- End -------------------------------------------------------------------------------------

bool osEndSteps()
{
    // A row that stays pending keeps the program running; nothing is written then.
    return st7endTableProgram(g_ended, g_trace);
}

void osInstall(AppEndProc end) { st7installTableProgram(osHook, std::move(end)); }

int osMain(int argc, char** argv) { return st7main(argc, argv, {"Osoby", kOsSection, osInstall, osEndSteps, Main}); }
