/*
 * Starts and ends the payments program. kasMain hands Main and the end steps to the framework, and
 * Main then goes in a fixed order from user and window through engine, tables and shared data to
 * the declarations and the painted grid. The declarations tell the framework which menus, keys,
 * orders, fields, columns and choice lists exist, and the events they lead to come back to
 * kasHook. The settings, the main window and the main table's handle are shared by these steps, so
 * a declaration must run after whatever it reads has been filled.
 */
#include "programs/Kasa/AP_INIT.h"

#include "programs/Kasa/AA_EVENT.h"
#include "programs/Kasa/AP_KASA.h"

#include "uiext/MVTblFrm.h"
#include "uiext/MV_START.h"
#include "uiext/MV_INI.h"
#include "uiext/MV_MENU.h"

#include "trade/PaqFrm.h"
#include "trade/T3_NAL.h"
#include "trade/T_TRANS.h"
#include "trade/kasfields.h"

#include "views/MV_C7.h"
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

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <exception>

// Serves both as the section that settings are read from and written to and as the program's own
// section in Main and kasMain. A changed spelling would make the stored settings unreachable, and
// the defaults would apply.
const QString kKasSection = QStringLiteral("Płatności - wpłaty i wypłaty");
// Filled by kas_ReadSettings and written by kas_WriteSettings. The two widths are also overwritten
// from the live grid by keepWidths.
KasSettings kasSettings;
// Stays 0 until Main has painted the grid, and keepWidths relies on that to know there is nothing
// to measure yet.
g4tHandle kasMainTable = 0;

namespace {

const St7Seam kSeam{"SUITE_KAS_FAULT", "SUITE_KAS_TRACE"};

// Null until kasWindowCreate has run, so the menu and icon declarations test it before they build
// anything on the window.
MVTblFrm* g_window = nullptr;
bool g_ended = false;
St7Trace g_trace{kSeam};

QString u8(const char* s) { return QString::fromUtf8(s); }

} // namespace

namespace kasseam {

const QStringList& trace() { return g_trace.lines(); }

void note(const QString& line) { g_trace.note(line); }

// Puts the globals back to their starting values so that a second start in the same process meets
// no old window, handle or settings. The hook keeps its own state and is reset last.
void resetForTests()
{
    g_trace.clear();
    delete g_window;
    g_window = nullptr;
    g_ended = false;
    kasSettings = KasSettings();
    kasMainTable = 0;
    kasEventResetForTests();
}

} // namespace kasseam

MVTblFrm* kasWindow() { return g_window; }

void kasWindowCreate() { st7mainWindow(g_window); }

// --- Tables ---------------------------------------------------------------------------------

std::int16_t kas_OpenTables()
{
    // The tables are opened in the order listed, and the names serve the trace. The lock table
    // stands last, so the data tables have been tried before it.
    const bool ok = st7openInOrder(kasseam::note,
                                   {
                                       {"KASA", [] { return dbf4openKasa(hKasa, 0); }},
                                       {"OSOBY", [] { return dbf4openOsoby(hOsoby, 0); }},
                                       {"DOKUMENT", [] { return dbf4openDokument(hDokument, 0); }},
                                       {"SLOWNIK", [] { return slow4open(0); }},
                                       // Any answer but 0 is an open lock table.
                                       {"LOCK", [] { return b4_Open(); }},
                                   });
    if (!ok) {
        // Everything closed; the whole pass runs again from the first table.
        z4closeAll();
        kasseam::note(QStringLiteral("tables -1"));
        return -1;
    }
    // The engine's error code counts after the whole pass.
    if (!st7tablesChecked(g_trace)) return 0;
    // A failed engine check returns 0 as well, so it does not ask for another pass as -1 does.
    // Within this function only the "tables 0" note tells the two endings apart.
    kasseam::note(QStringLiteral("tables 0"));
    return 0;
}

// --- Settings ---------------------------------------------------------------------------------

void kas_ReadSettings(const QString& file)
{
    // Without a file name the settings keep the values they have, and the defaults below are not
    // applied either.
    if (file.isEmpty()) return;
    // Text that is not a number becomes 0 through toInt, not the default, which covers only a
    // missing key. The range checks that follow therefore have to cope with 0 as well.
    auto number = [&file](const char* key, const char* def) {
        return ut7iniGet(kKasSection, u8(key), QString::fromLatin1(def), file).toInt();
    };
    KasSettings& s = kasSettings;
    // A value out of range falls back to 0, not to the nearest limit: a stored 3 gives 0, not 2.
    // PytanieNowy works the same way but accepts 3, so there 4 is the first value to be dropped.
    s.AutoWpis = number("AutoWpis", "0");
    if (s.AutoWpis < 0 || s.AutoWpis > 2) s.AutoWpis = 0;
    s.PytanieNowy = number("PytanieNowy", "0");
    if (s.PytanieNowy < 0 || s.PytanieNowy > 3) s.PytanieNowy = 0;
    // The widths have a floor but no ceiling. A stored NameWidth of 900 becomes 1500 and a
    // NoteWidth of 400 becomes 600, so a column the user has squeezed shut can be seen again at
    // the next start.
    s.NameWidth = std::max(1500, number("NameWidth", "1500"));
    s.NoteWidth = std::max(600, number("NoteWidth", "2000"));
    // Zero or a negative account leaves the previous one in place. A missing key reads as 2 and is
    // taken.
    if (const int account = number("DomyślneKonto", "2"); account > 0) s.DomyslneKonto = account;
    // Only the first three letters count, in either case, so "tak" and "Takie" both switch it on,
    // while anything else, "1" included, switches it off.
    s.NumeracjaGlobalna = ut7iniGet(kKasSection, u8("NumeracjaGlobalna"), QStringLiteral("NIE"), file).left(3).toUpper()
        == QLatin1String("TAK");
}

namespace {

// The widths the user left the "Kontrahent" and "Opis" columns of the main table in (only
// while it exists).
void keepWidths()
{
    // Without a live table the settings keep the widths read from the file, so a start that ended
    // early does not replace them.
    if (kasMainTable <= 0 || g4tableDb(kasMainTable) == 0) return;
    const LiveTbl* l = g4tbl(kasMainTable);
    // A field that the current column set does not show yields no column number above 0, and its
    // stored width is left alone.
    auto width = [l](int field, int& into) {
        const int col = g4fieldCol(kasMainTable, field);
        if (col > 0 && l->grid) into = l->grid->colWidth(col);
    };
    // Field 31 is the contractor name column. Both fields must stay the ones that kas_DefTblDefs
    // gives these widths to, or one column's width would be restored to another.
    width(31, kasSettings.NameWidth);
    width(F_KS_OPIS, kasSettings.NoteWidth);
}

} // namespace

void kas_WriteSettings(const QString& file)
{
    if (file.isEmpty()) return;
    KasSettings& s = kasSettings;
    // Has to come before the lines are written, or the file would get the widths from the start
    // instead of those the user has set since.
    keepWidths();
    auto put = [&file](const char* key, const QString& value) { ut7iniPut(kKasSection, u8(key), value, file); };
    put("AutoWpis", QString::number(s.AutoWpis));
    put("PytanieNowy", QString::number(s.PytanieNowy));
    // The width goes out as measured; the floor is applied only on reading. A column left at 900
    // is stored as 900 and comes back as 1500.
    put("NameWidth", QString::number(s.NameWidth));
    put("NoteWidth", QString::number(s.NoteWidth));
    put("DomyślneKonto", QString::number(s.DomyslneKonto));
    put("NumeracjaGlobalna", s.NumeracjaGlobalna ? QStringLiteral("TAK") : QStringLiteral("NIE"));
}

// --- Declarations ------------------------------------------------------------------------------

void kas_DefLists()
{
    ll7init(6);
    const dbHndl dict = slow4handle();
    const QString branch = fl4.branchId;
    // Contractors by name and by short name, the cash document kinds and the accounts.
    std::int16_t l = ll7addFieldDef(hKasa, 31, hOsoby, QStringLiteral("DkNAZWA"), 3, 5205, 524);
    // The number is kept in a global because the event hook needs to recognise this list later.
    // With 0 or less there is no list to describe, so the look and the columns are left out.
    kasNameList = l;
    if (l > 0) {
        ll7setLook(l, 7, 1, 1, 0xC0C0C0, 0);
        ll7addCol(l, 1, 44, 240, QString(), QString());
        ll7addCol(l, 2, 3, 600, QString(), QString());
        ll7addCol(l, 3, 4, 4700, QString(), QString());
    }
    l = ll7addFieldDef(hKasa, 32, hOsoby, QStringLiteral("DkNAZWASK"), 2, 4700, 524);
    kasShortNameList = l;
    if (l > 0) {
        ll7setLook(l, 7, 1, 1, 0xC0C0C0, 0);
        ll7addCol(l, 1, 44, 240, QString(), QString());
        ll7addCol(l, 2, 5, 1700, QString(), QString());
        ll7addCol(l, 3, 43, 3300, QString(), QString());
    }
    // Document kinds (field 35, group 9) and accounts (field 21, group 8) come from the same
    // dictionary table and differ only in width and group, so one loop declares both. A list that
    // fails is passed over and the other is still declared.
    for (const auto& [field, width, group] : {std::tuple<int, int, int>{35, 0, 9}, {21, 3000, 8}}) {
        l = ll7addFieldDef(hKasa, std::int16_t(field), dict, QStringLiteral("SLOW_TX1"), 1, std::int16_t(width), 590);
        if (l <= 0) continue;
        ll7setLook(l, 4, 1, 1, 0xC0C0C0, 0);
        // The prefix is built from the branch and the group without a particular entry, which
        // keeps each list to its own part of the shared dictionary. Without it, kinds and accounts
        // would be mixed.
        ll7setPrefix(l, slow4keyNr(branch, group, -1));
        ll7addCol(l, 1, 6, 1700, QString(), QString());
        ll7addCol(l, 2, 7, 1, QString(), QString());
    }
    // The receivables of a contractor: not bound, the editor opens it with its prefix.
    kasDueList = ll7addDef(hDokument, QStringLiteral("DokIddkNal"), 1, 4800, 8716);
    if (kasDueList > 0) {
        ll7setLook(kasDueList, 5, 1, 1, 0xC0C0C0, 0);
        ll7addCol(kasDueList, 1, 41, 1765, QString(), QString());
        ll7addCol(kasDueList, 2, 14, 930, QString(), QString());
        ll7addCol(kasDueList, 3, 40, 990, QString(), QString());
        ll7addCol(kasDueList, 4, 43, 1200, QString(), QString());
    }
}

// Needs the window, the user's rights and the preferences, so Main calls it after all three are
// there. The rights are read once here, and a later change shows only when the menus are declared
// again.
void kas_DefMenus()
{
    MVTblFrm* w = kasWindow();
    if (!w) return;
    const ini7Prefs& p = ini7prefs();
    const bool reports = a4hasRight(6);
    const bool newDoc = a4hasRight(85) || a4hasRight(83);
    struct Item {
        const char* caption;
        const char* tag;
        bool shown = true;
        bool checked = false;
    };
    auto title = [](const char* caption) { dm7AddTitle(u8(caption), QString()); };
    // Items carry no menu name and fall under the title declared just before them. The check mark
    // is set straight after its item is added, because that call carries neither caption nor tag.
    auto items = [](std::initializer_list<Item> list) {
        for (const Item& i : list) {
            if (!i.shown) continue;
            dm7AddItem(u8(i.caption), u8(i.tag));
            if (i.checked) dm7SetChecked(-1);
        }
    };
    dm7Init(2, 6);
    dm7BeginForm(*w);
    title("&Aplikacja");
    // The separator shares the reports condition, so a user without right 6 sees only the closing
    // item and no stray line above it.
    items({{"&Pokaż raport...   F8", "F<C=VIEW><H 46>", reports},
           {"&Drukuj raport... F9", "F<C=PRINT><H 47>", reports},
           {"-", "", reports},
           {"&Zamknij   F12", "F<C=CLOSE><H 48>"}});
    title("&Edycja");
    items({{"&Skasuj korektę kasy  F5", "F<C=DEL><H 45>"},
           {"-", ""},
           {"Odśwież &tabelkę    F11", "F<C=TBLREFRESH><H 25>"}});
    title("&Dane");
    items({{"&Szukaj...       F2", "F<C=SEEK,600,0,4000><H 40>"},
           {"&Porządkuj...  F3", "F<C=SORT,500,0,4000><H 41>"},
           {"Filtry...       F7", "F<C=FILTER,600,0,4000>"}});
    title("Do&kumenty");
    items({{"&Nowy dokument      CTR+N", "FB<C NEWDOK>", newDoc},
           {"&Podgląd/Edycja      CTR+P ", "FB<C EDITDOK>"},
           {"&Drukuj wskazywane KP/KW   CTR+D", "FB<C PRINT>"},
           {"&Stan bieżącego stanowiska     CTR+S", "M<C KASSTATE>"},
           {"-", ""},
           {"&Opcje wpisywania dokumentów", "M<C PARAMS><H 37>"},
           {"-", ""},
           {"&Informacja o edycji dokumentu", "M<C=WHOEDIT><H 39>", a4hasRight(88)},
           {"Info o wskazanym &kontrahencie  CTR+I", "FB<C OSINFO><H 50>"},
           {"&Tekstowe wyszukiwanie kontrahentów  CTR+X", "M<C PARTYFIND>"}});
    title("&Preferencje");
    // Deleted rows start unchecked, which agrees with Main hiding them before the grid is painted.
    // The small font item is checked when gridBold is 0, the reverse of the two items above it.
    items({{"Pokazuj &skasowane wiersze", "SM<C SHOW_DEL><H 29>"},
           {"-", ""},
           {"Pokazuj podręczne &ikony", "SM<C SHOW_ICONS><H 26>", true, p.iconsShown != 0},
           {"Pokazuj belkę &statusu", "SM<C SHOW_STATUS><H 27>", true, p.statusShown != 0},
           {"Drobna &czcionka w tabeli", "SM<C TBLBOLD><H 28>", true, p.gridBold == 0}});
    dm7Build(*w);
}

// Declares the icons and the shortcuts together. An entry with icon false gets only its key, which
// is how F5, F7 and F11 work without a picture.
void kas_DefIcons()
{
    struct Entry {
        const char* tag;
        bool icon;
        int gap;
        bool shown;
    };
    // The same rights as in kas_DefMenus, and the two have to change together. An entry that is
    // not shown loses its key too; otherwise the shortcut would still reach a command whose menu
    // item is hidden.
    const bool newDoc = a4hasRight(85) || a4hasRight(83);
    const bool reports = a4hasRight(6);
    const Entry entries[] = {
        {"FB<C EDITDOK><M 0,10><K P,2><H 35>", true, 0, true},
        {"FB<C NEWDOK><M 0,11><K N,2><H 36>", true, 0, newDoc},
        {"F<C=SEEK,600,0,5000><M 0,0><K KEY_F2><H 40>", true, 120, true},
        {"F<C=SORT,500,0,4000><M 0,1><K KEY_F3><H 41>", true, 45, true},
        {"F<C=FILTER,500,10,4000><M 0,5><K KEY_F7><H 42>", false, 0, true},
        {"F<C=DEL><M 0,3><K KEY_F5><H 45>", false, 0, true},
        {"FB<C OSINFO><M 0,9><K I,2><H 49>", true, 45, true},
        {"F<C=TBLREFRESH><M 0,3><K KEY_F11>", false, 0, true},
        {"FB<C PARTYFIND><M 0,9><K X,2>", false, 0, true},
        {"FB<C PRINT><M 0,0><K D,2>", false, 0, true},
        {"FB<C KASSTATE><M 0,0><K S,2>", false, 0, true},
        {"F<C=VIEW,500,-200,5000><M 0,6><K KEY_F8><H 46>", true, 45, reports},
        {"F<C=PRINT><M 0,7><K KEY_F9><H 47>", true, -15, reports},
        {"F<C=CLOSE><M 0,8><K KEY_F12><H 48>", true, 45, true},
    };
    fi7reset(FI7_DOWN);
    for (const Entry& e : entries) {
        if (!e.shown) continue;
        if (e.icon)
            fi7addIcon(u8(e.tag), e.gap);
        else
            fi7addKey(u8(e.tag), e.gap);
    }
    if (MVTblFrm* w = kasWindow()) fi7build(*w);
}

// Declares the sort orders of the main table. Several of them share one index tag and differ only
// in the range: "KasKonto" serves the incoming payments with "K+" and the outgoing ones with "K-".
void kas_DefRanges()
{
    const dbHndl h = hKasa;
    // The numbering below starts at 1 on each call, so the ranges of an earlier call are emptied
    // first. A table without a slot has none to empty.
    if (const std::int16_t slot = dbSlot(h); slot > 0) u4slotData(slot).ranges.clear();
    struct Order {
        const char* name;
        const char* tag;
        const char* range; // nullptr: none
        const char* prompt;
    };
    static const Order orders[] = {
        {"Dokumenty grupowane wg kontrahentów", "KasIDDK", nullptr,
         "Szukaj dokumentów kontrahenta o nazwie (numerze):"},
        {"Dokumenty wg numerów", "KasNum", nullptr, "Szukaj dokumentu o numerze:"},
        {"Dokumenty wg stanowisk i daty wystawienia", "KasData", nullptr, "Szukaj dok. ze stanowiska (naz/num),z dnia"},
        {"Wpłaty (+) wg kont i wg daty płatności", "KasKonto", "K+", "Pokaż wpłaty dla konta, z dnia:"},
        {"Wypłaty (-) wg kont i wg daty płatności", "KasKonto", "K-", "Pokaż wypłaty dla konta, z dnia:"},
        {"Wpłaty gotówkowe (+) wg daty płatności", "KasTyp", "K+N", "Pokaż wpłaty gotówkowe z dnia:"},
        // The bank kinds are stored as "K+ " and "K- ": their ranges end in the blank.
        {"Wpłaty bankowe (+) wg daty płatności", "KasTyp", "K+ ", "Pokaż wpłaty przelewem z dnia:"},
        {"Wypłaty gotówkowe (-) wg daty płatności", "KasTyp", "K-N", "Pokaż wypłaty gotówkowe z dnia:"},
        {"Wypłaty bankowe (-) wg daty płatności", "KasTyp", "K- ", "Pokaż wypłaty przelewem z dnia:"},
    };
    int n = 0;
    for (const Order& o : orders) {
        const bool ranged = o.range != nullptr;
        const QString key = ranged ? QString::fromLatin1(o.range) : QString();
        // An order's number is its place in the array, so an inserted entry renumbers all that
        // follow. The same text is both lower and upper bound: the fourth entry becomes order 4,
        // on "KasKonto", from "K+" to "K+". An entry without a range passes 0 and empty bounds.
        u4addRange(h, ++n, u8(o.name), u8(o.prompt), std::int16_t(ranged ? 1 : 0), QString::fromLatin1(o.tag),
                   std::int16_t(ranged ? 1 : 0), key, key);
    }
}

void kas_DefFilters()
{
    u4addFilter(hKasa, 1, QStringLiteral("Wszystkie dokumenty"), QString());
    u4addFilter(hKasa, 2, QStringLiteral("Wypisywane ręcznie"), QStringLiteral("IDKP>'0000000'"));
}

// Must run before kas_DefTblDefs and kas_DefLists, whose columns refer to the computed fields
// declared here by number.
void kas_DefFields()
{
    const dbHndl k = hKasa;
    u4setCounter(k, F_KS_IDKP, QStringLiteral("KASIDKP"));
    struct Field {
        int n;
        const char* kind;
        std::int16_t flags;
    };
    // Field 20 is declared as a date of the record first; the computed payment date holds.
    static const Field fields[] = {
        {F_KS_NUMER, "C  ", 128}, {F_KS_RDOK, "C  ", 16}, {F_KS_KWOTA, "NŁ ", 128}, {F_KS_OPIS, "C  ", 16},
        {20, "D  ", 128},         {20, "VD ", 0},         {21, "V  ", 0},           {22, "V  ", 256},
        {30, "VN  ", 16},         {31, "VC ", 0},         {32, "VC ", 0},           {33, "VC ", 0},
        {34, "V  ", 16},          {35, "V  ", 0},         {36, "VD ", 16},          {37, "VD ", 16},
        {38, "VŁ ", 16},          {39, "VŁ ", 16},        {40, "VŁ ", 0},           {41, "VD ", 16},
        {42, "VD ", 16},          {43, "VŁ ", 128},       {44, "VŁ ", 16},          {45, "VC ", 0},
    };
    // Declared apart from the array because it alone carries a text, the branch number; the loop
    // passes an empty one for each of its fields.
    u4setField(k, F_KS_IDLAN, QStringLiteral("C  "), 1, fl4.branchId);
    for (const Field& f : fields) u4setField(k, f.n, u8(f.kind), f.flags, QString());
    // These three are the computed columns of the receivables list: 41 is its first column, 40 its
    // third and 43 its fourth. The two contractor fields below feed the contractor lists, where 44
    // is the first column of both and 43 the last of the short name list.
    u4setField(hDokument, 40, QStringLiteral("VD "), 0, QString());
    u4setField(hDokument, 41, QStringLiteral("VC "), 0, QString());
    u4setField(hDokument, 43, u8("VŁ "), 16, QString());
    u4setField(hOsoby, 43, QStringLiteral("VC "), 0, QString());
    u4setField(hOsoby, 44, QStringLiteral("VC "), 0, QString());
}

// Describes two column sets of the same table, the full view and the one for editing a document. A
// column call names no set and goes to the one opened last, so each block must stay together
// behind its u4newTblDef.
void kas_DefTblDefs()
{
    const dbHndl h = hKasa;
    auto col = [](int field, int width, const char* title) { u4addCol(field, width, u8(title), QString()); };
    u4newTblDef(h, 1, 3, 0, QStringLiteral("Tabela z pełną informacją"));
    col(F_KS_IDDK, 1, "Idk");
    col(F_KS_TYP, 5, "Typ");
    col(34, 240, "D");
    col(35, 540, "Dok.");
    col(F_KS_NUMER, 1710, "Numer dok.");
    // This width and the one of F_KS_OPIS come from the settings, so kas_ReadSettings has to run
    // earlier for the user's widths to show. The second set gives F_KS_OPIS a fixed width instead.
    col(31, kasSettings.NameWidth, "Kontrahent");
    col(30, 600, "Num. k.");
    col(21, 1500, "Konto");
    col(F_KS_KWOTA, 1200, "Kwota");
    col(20, 1020, "Data płat.");
    col(F_KS_OPIS, kasSettings.NoteWidth, "Opis");
    col(22, 750, "Stanow.");
    col(37, 1020, "Data wpisu");
    if (!a4hasRight(85) && !a4hasRight(83)) u4setTblDefOpt(h, 1, 1, 0);

    u4newTblDef(h, 2, 4, 0, QStringLiteral("Edycja dokumentów - tabela należności"));
    col(F_KS_RDOK, 5, "Dok");
    col(F_KS_TYP, 5, "Typ");
    col(F_KS_IDF, 5, "Idf");
    col(34, 240, "?");
    col(F_KS_OPIS, 1680, "Opis należności");
    col(41, 960, "Data dok.");
    col(42, 960, "Termin płat.");
    col(38, 960, "Należność");
    col(39, 960, "Do zapłaty");
    col(F_KS_KWOTA, 960, "Zapłata");
    col(40, 960, "Pozostało");
    col(44, 5, "Pop.zapłata");
    u4setTblDefOpt(h, 2, 4, 0);
}

// --- Start ---------------------------------------------------------------------------------

void Main()
{
    // 1. The print panel lists this program's reports. One copy per workstation: a second
    // start brings the first forward and ends.
    st7step([] {
        g4reportMask = 256;
        LoadStart(9);
    });
    st7step([] { ut7singleInstance(); });
    st7step([] { plugLoad(); });
    // 2. - 3.
    st7userAndRight(84);
    // 4. - 5.
    st7step([] { st7placeLowerTwoFifths(); });
    // The preferences have to be read before the menus are declared, because kas_DefMenus turns
    // them into check marks.
    st7step([] {
        ut7setOwnSection(kKasSection);
        ini7ReadPrefs();
    });
    // 6. The main window.
    st7step([] {
        fm4initFormats();
        kb7init(7);
        cr7init(7);
        c7init(3);
        kb7initKeys();
        fbm7load();
        kas__LoadStrips();
    });
    st7step([] { kasWindowCreate(); });
    MVTblFrm* win = g_window;
    // Later steps work on this pointer, so the start ends here when no window came into being.
    if (!win) return;
    st7step([win] {
        win->setProperty("HelpContextID", 500);
        // The panel stays hidden until loading has ended, so the user does not see it half built.
        win->Panel1->setVisible(false);
        spy7setLabel(win->Spy);
    });
    // 7. - 8. The engine with the critical sections, and the tables.
    if (!st7engineAndTables(kas_OpenTables, [] {
            b4_Enable(-1);
            LoadRefresh(1);
        }))
        return;
    // 9. An unfinished cash save of this workstation is rolled back; an unfinished save of
    // another program stops this one with that program's name.
    st7step([] { tr4CheckAtStart(4); });
    // The check above may have called for the program's end. Nothing further is loaded or painted
    // in that case.
    if (appEndCalled()) return;
    // 10. - 12. The shared data.
    st7step([] {
        // The missing dictionary entries are filled in before the groups are cached below, so that
        // the cache is built from a complete dictionary.
        slow4fillDefaults();
        LoadRefresh(0);
    });
    st7step([] { nal4Init(); });
    st7step([] {
        // Groups 8 and 9 are the accounts and document kinds that kas_DefLists offers. The cache
        // is kept per branch, so the branch number must be known by now.
        for (int group : {8, 12, 9}) slow4cacheGroup(fl4.branchId, group);
        slow4reload();
    });
    // 13. Menus and icons.
    st7step([win] {
        kas_DefMenus();
        kas_DefIcons();
        win->iconDrag().wire(*win);
        kb7formLoad(*win);
        ft7formLoad(*win);
    });
    // 14. The table layout.
    st7step([] {
        // Fields come before column sets and lists because both refer to them by number. All of
        // this has to be in place before the grid is painted.
        kas_DefRanges();
        kas_DefFilters();
        kas_DefFields();
        kas_DefTblDefs();
        kas_DefLists();
    });
    // 15. - 17. The clock, the status line, the cash grid.
    st7step([win] {
        tim7setTimer(*win->Timer1);
        st7init(win->StatusLine, 0, 1, 2, 3, 4, 5);
    });
    st7step([] {
        // Done before painting, so that deleted rows do not appear in the first picture of the
        // table.
        z4hideDeleted(hKasa, -1);
        z4hideDeleted(hOsoby, -1);
    });
    st7step([win] {
        // Starts with column set 1, the full view. The grid is read-only: changes go through
        // commands and the document editor, not through typing in a cell.
        std::int16_t def = 1;
        kasMainTable = u4paintTable(hKasa, win->DTable1, def, G4K_FILE | G4K_READONLY);
    });
    // 18. The message box's buttons take strip 1 of the picture form, which fbm7load filled.
    // 19.
    st7step([win] {
        // The panel is made visible before arrange, so that the layout counts it, and the focus is
        // set last, when the table is on the screen in its final place.
        win->show(0);
        LoadEnd();
        win->Panel1->setVisible(true);
        win->arrange();
        win->DTable1->setFocus();
        ft7linkReady();
    });
    // Written only when the whole start has gone through; the early returns above leave the trace
    // without it.
    kasseam::note(QStringLiteral("running"));
}

// --- End -------------------------------------------------------------------------------------

bool kasEndSteps()
{
    // A row that stays pending keeps the program running.
    return st7endTableProgram(g_ended, g_trace, keepWidths);
}

// Connects the framework to kasHook and passes on ownership of the end procedure, which is moved
// and not to be used by the caller afterwards.
void kasInstall(AppEndProc end) { st7installTableProgram(kasHook, std::move(end)); }

// Main is handed over as a function and does not run until st7main calls it. kasEndSteps goes
// along for the end, where keepWidths picks up the column widths from the grid.
int kasMain(int argc, char** argv) { return st7main(argc, argv, {"Kasa", kKasSection, kasInstall, kasEndSteps, Main}); }
