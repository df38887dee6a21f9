// The declarations that shape the settlements program's main window: the fast icons, the
// menus, the seek orders, the users' filters, the counters and field kinds, the column
// sets and the lookup lists of the settlement form.

#include "programs/Rozlicz/AP_INIT.h"
#include "programs/Rozlicz/RozTblFrm.h"

#include "uiext/MV_G4IO.h"
#include "uiext/MV_INI.h"
#include "uiext/MV_MENU.h"

#include "views/MV_LL7.h"
#include "views/tabledefs.h"

#include "data/BQ_FILE.h"
#include "data/CB_USER.h"
#include "data/T3_DBF.h"
#include "data/dictionary.h"

#include "ui/MV_ICONS.h"
#include "ui/T_ACCESS.h"

#include "platform/system/sysproc.h"

#include <utility>

namespace {

// -1: no right needed.
bool holds(int right) { return right < 0 || a4hasRight(std::int16_t(right)); }

// The captions hold Polish letters stored as UTF-8, where one letter can take two bytes. Decoding
// them as Latin-1 would turn such a letter into two wrong characters.
QString u8(const char* s) { return QString::fromUtf8(s); }

} // namespace

// The folder is searched again on each call, with nothing kept here. An empty result counts as
// "not installed" for roz__PartyFindInstalled.
QString roz__PartyFindPath() { return sysproc::findProgram(fl4programFolder(), QStringLiteral("partyfind.exe")); }
bool roz__PartyFindInstalled() { return !roz__PartyFindPath().isEmpty(); }

// --- 1. Fast icons ---------------------------------------------------------------------------

void roz__DeclareIcons()
{
    // The old entries go before the new ones are added. At the start this runs after the picture
    // strips are loaded, because the icons take their cells from them as they are built.
    fi7reset(FI7_DOWN);
    // holds() is asked while this list is being built, so an entry keeps the answer of that
    // moment. If the user's rights change, the icons must be declared again. Rights 93 and 6 guard
    // the same commands in the menus, so change both places together.
    fi7addEntries({
        {"FB<C=VIEWROZ><M 0,10><K P,2><H 50>", true, 0},
        {"FB<C=NEWROZ><M 0,11><K N,2><H 51>", true, 0, holds(93)},
        {"F<C=SEEK,600,0,5500><M 0,0><K KEY_F2><H 40>", true, 120},
        {"F<C=SORT,500,0,3500><M 0,1><K KEY_F3><H 41><3>", true, -15},
        {"F<C=FILTER,500,10,3500><M 0,5><K KEY_F7><H 42><4>", true, -495},
        {"F<C=TBLREFRESH><M 0,3><K KEY_F11><H 25>", false, 0},
        {"FB<C=PARTYFIND><M 0,3><K X,2><H 37>", false, 0},
        {"FB<C=TOWINFO><M 0,2><K Y,2><H 38>", false, 0},
        {"FB<C=TOWINFOPIC><M 0,2><K Y,4><H 38>", false, 0},
        {"FB <C=SHOWDKMEMO><K KEY_?,2><M 0, 6>", false, 0},
        {"FB <C=PRINT><K D,2><M 0, 6>", false, 0},
        {"F<C=VIEW,500,-200,5000><M 0,6><K KEY_F8><H 46>", true, 45, holds(6)},
        {"F<C=PRINT><M 0,7><K KEY_F9><H 47>", true, -15, holds(6)},
        {"F<C=CLOSE><M 0,8><K KEY_F12><H 48>", true, 45},
    });
    // The entries are declared even when there is no window; only the building of the icons needs
    // one.
    if (RozTblFrm* w = rozWindow()) fi7build(*w);
}

// --- 2. Menus --------------------------------------------------------------------------------

void roz__DeclareMenus()
{
    RozTblFrm* w = rozWindow();
    if (!w) return;
    // The preferences must have been read before this point, since the check marks of the last
    // menu come from them. rozStartAfterUser calls ini7ReadPrefs several steps earlier.
    const ini7Prefs& p = ini7prefs();
    // Looked up once and used for both the search item and the separator above it, so the two
    // appear or vanish together.
    const bool partyFind = roz__PartyFindInstalled();
    struct Item {
        const char* caption;
        const char* tag;
        int right; // -1 none
        bool shown = true;
        int checked = 0;
        bool disabled = false;
    };
    // Neither a title nor an item names its parent: items belong to the title added last. Each
    // title must therefore come directly before its own items.
    auto title = [](const char* caption) { dm7AddTitle(u8(caption), QString()); };
    auto items = [](std::initializer_list<Item> list) {
        for (const Item& i : list) {
            // A hidden item, or one whose right the user lacks, must be left before dm7AddItem.
            // The calls for the check mark and the disabled state name no item, so after a skipped
            // one they would fall on the item added before it.
            if (!i.shown || !holds(i.right)) continue;
            dm7AddItem(u8(i.caption), u8(i.tag));
            if (i.checked) dm7SetChecked(-1);
            if (i.disabled) dm7SetEnabled(0);
        }
    };
    dm7Init(2, 6);
    dm7BeginForm(*w);
    title("&Aplikacja");
    // The separator asks for right 6 just like the two report items above it. A user without that
    // right gets the close item alone, with no loose line over it.
    items({{"&Pokaż raport...   F8", "F<C=VIEW><H 46>", 6},
           {"&Drukuj raport... F9", "F<C=PRINT><H 47>", 6},
           {"-", "", 6},
           {"&Zamknij   F12", "F<C=CLOSE><H 48>", -1}});
    title("&Edycja");
    items({{"Zmiana sposobu &rozliczania towaru", "FB<C=GRPCHANGE><1ZR><H 35>", 91},
           {"&Zerowanie ilości z rozliczenia", "FB<C=ZEROROZ><1R0><H 36>", -1}});
    title("&Dane");
    items({{"&Szukaj...       F2", "F<C=SEEK,600,0,4000><H 40>", -1},
           {"&Porządkuj...  F3", "F<C=SORT,500,0,4600><H 41>", -1},
           {"&Zestaw kolumn...   F6", "F<C=DEFTBL,500,0,3500><H 43>", -1},
           {"-", "", -1, partyFind},
           {"Wyszukiwanie &tekstowe kontrah.  CTR+X", "FB<C=PARTYFIND><H 37>", -1, partyFind},
           {"Notatka dostawcy      CTR+?", "FB<C=SHOWDKMEMO><1DKINFO>", -1},
           {"Informacja o stanach  CTR+Y", "FB<C=TOWINFO><1TINFO><H 38>", -1},
           {"Obrazy i dźwięki          ALT+Y", "FB<C=TOWINFOPIC><2TINFO><H 38>", -1}});
    title("&Rozliczenia");
    // Right 93 for a new settlement is the one roz__SettlementAccess tests: without it the
    // settlement tables are opened read-only, so a new settlement could not be written.
    items({{"&Nowe               CTR+N", "FB<C=NEWROZ><H 51>", 93},
           {"&Pokaż/Wyjdź   CTR+P", "FB<C=VIEWROZ><H 50>", -1},
           {"&Drukuj              CTR+D", "FB<C=PRINT><1PRN><H 39>", -1},
           {"Do&kument dostawcy...", "FB<C=GENDOST><1DD><H 31>", 24},
           {"Ko&ryguj", "FB<C=KORYGUJ><1KOR><H 32>", 90},
           {"Pokaż kory&gowany", "FB<C=KORYGOWANY><1PK>", -1},
           {"-", "", -1, true, 0, true},
           {"&Eksportuj", "FB<C=EXPORT><1EXP><H 33>", -1},
           {"Eksportuj &stany", "FB<C=EXPORTSTANY><1EXPS>", -1},
           {"-", "", -1},
           {"&Info o wystawieniu", "FB<C=WHOEDIT>", 88},
           {"&Opcje...", "FB<C=OPTIONS><H 34>", -1}});
    title("&Preferencje");
    // The third mark is inverted: the item offers the small font while the preference stores bold,
    // so it is checked when gridBold is 0. The marks show the preferences as they are when the
    // menus are built.
    items({{"Pokazuj podręczne &ikony", "SM<C SHOW_ICONS><H 26>", -1, true, p.iconsShown != 0},
           {"Pokazuj belkę &statusu", "SM<C SHOW_STATUS><H 27>", -1, true, p.statusShown != 0},
           {"Drobna &czcionka w tabeli", "SM<C TBLBOLD><H 28>", -1, true, p.gridBold == 0}});
    dm7Build(*w);
}

// --- 3. Seek orders --------------------------------------------------------------------------

void roz__DeclareOrders()
{
    struct Order {
        dbHndl* table;
        int n;
        const char* name;
        const char* caption;
        const char* tag;
    };
    // The rows point at the global handles instead of copying them, and the handle is read only in
    // the loop below. Orders 1 and 2 of the settlements share one tag and differ in number and
    // wording.
    const Order orders[] = {
        {&hRozlicz, 1, "Rozliczenia wg dostawców i daty", "Szukaj rozliczeń dostawcy o nazwie/numerze, z dnia",
         "RzIDD"},
        {&hRozlicz, 2, "Rozliczenia wg dostawców (skróty) i daty",
         "Szukaj rozliczeń dostawcy o skrócie/numerze, z dnia", "RzIDD"},
        {&hRozlicz, 3, "Rozliczenia wg daty", "Szukaj rozliczeń z dnia", "RzCZAS"},
        {&hRozlicz, 4, "Rozliczenia wg numerów", "Szukaj rozliczenia o numerze", "RzNUM"},
        {&hTowRoz, 1, "wg numerów pozycji", "Szukaj pozycji o numerze/nazwie", "TrIDR"},
    };
    // Both tables lose their earlier ranges before any new one is added, so a repeated call starts
    // from an empty list. A table without a slot above zero is passed over.
    for (dbHndl h : {hRozlicz, hTowRoz})
        if (const std::int16_t slot = dbSlot(h); slot > 0) u4slotData(slot).ranges.clear();
    for (const Order& o : orders)
        u4addRange(*o.table, o.n, u8(o.name), u8(o.caption), 0, u8(o.tag), 2, QString(), QString());
    roz__DeclareTmpOrders();
}

// The working table has its own function, so its orders can be declared again without touching
// those of the other two tables.
void roz__DeclareTmpOrders()
{
    const dbHndl h = hRozTmp;
    // roz__OpenTables sets this handle to 0 whenever it closes all the tables for another pass.
    if (h == 0) return;
    if (const std::int16_t slot = dbSlot(h); slot > 0) u4slotData(slot).ranges.clear();
    u4addRange(h, 1, u8("Towary wg nazw"), u8("Szukaj towaru o nazwie lub numerze"), 0, QStringLiteral("TvNAZWA"), 2,
               QString(), QString());
    u4addRange(h, 2, u8("Towary wg numerów"), u8("Szukaj towaru o numerze"), 0, QStringLiteral("TvNUMER"), 2, QString(),
               QString());
}

// --- 4. Users' filters -----------------------------------------------------------------------

void roz__DeclareFilters()
{
    // The users' own filters of the program's file stand; a table without any gets the
    // built-in ones.
    u4readUserFilters();
    // Filters are numbered from 1 in the order of the list, so "ILOSC>0" becomes filter 2 of the
    // settlement lines. The count is tested once, before the first is added: one existing filter
    // is enough to keep the whole built-in set out.
    auto declare = [](dbHndl h, std::initializer_list<std::pair<const char*, const char*>> list) {
        if (h == 0 || u4GetnumFilters(h) > 0) return;
        int n = 0;
        for (const auto& [name, expression] : list) u4addFilter(h, ++n, u8(name), u8(expression));
    };
    declare(hRozlicz, {{".", ""}});
    declare(hTowRoz,
            {{"Wszystkie pozycje", ""},
             {"Tylko pozycje z rozliczeniem > 0", "ILOSC>0"},
             {"Tylko pozycje z rozliczeniem = 0", "ILOSC=0"},
             {"Tylko pozycje z rozliczeniem < 0", "ILOSC<0"}});
    // This has to follow u4readUserFilters as well, because it also gives way to filters that are
    // already there.
    roz__DeclareTmpFilters();
}

void roz__DeclareTmpFilters()
{
    const dbHndl h = hRozTmp;
    if (h == 0 || u4GetnumFilters(h) > 0) return;
    int n = 0;
    // The same four choices as for the settlement lines, but tested on DOZAM instead of ILOSC. The
    // first pair spells out its type because that fixes the type of the whole braced list; with
    // bare braces alone the loop would not compile.
    for (const auto& [name, expression] : {std::pair<const char*, const char*>{"Wszystkie pozycje", ""},
                                           {"Tylko pozycje z rozliczeniem > 0", "DOZAM>0"},
                                           {"Tylko pozycje z rozliczeniem = 0", "DOZAM=0"},
                                           {"Tylko pozycje z rozliczeniem < 0", "DOZAM<0"}})
        u4addFilter(h, ++n, u8(name), u8(expression));
}

// --- 5. Counters and field kinds ------------------------------------------------------------

namespace {

// Gives one kind, one set of flags and one default to several fields of a table. The kinds used
// here are three characters long, padded with spaces. "NŁ " is three characters but four bytes, so
// it has to go through u8.
void fields(dbHndl h, std::initializer_list<int> list, const char* kind, std::int16_t flags,
            const QString& def = QString())
{
    for (int f : list) u4setField(h, f, u8(kind), flags, def);
}

} // namespace

void roz__DeclareFields()
{
    // The branch is read once and becomes the default of field 1 in three tables. A later change
    // of branch reaches these defaults only when the fields are declared again.
    const QString branch = fl4.branchId;
    u4setCounter(hRozlicz, 2, QStringLiteral("RzIDR"));
    u4setCounter(hDokument, 2, QStringLiteral("DOKIDF"));
    fields(hTowPz, {24}, "VD ", 16);
    fields(hTowPz, {1}, "C  ", 1, branch);
    fields(hRozlicz, {1}, "C  ", 1, branch);
    fields(hRozlicz, {20, 27, 26, 24, 21, 22, 23}, "VC ", 0);
    fields(hRozlicz, {25}, "VD ", 0);
    fields(hRozlicz, {10}, "M  ", 128);
    fields(hRozlicz, {3}, "D  ", 128);
    // The settlement's sums are money: shown as every program shows money ("66,50",
    // "(-14,64)"), not as the plain stored number.
    fields(hRozlicz, {11, 12, 13}, "NŁ ", 0);
    // The field numbers are the ones used in the column sets of roz__DeclareGrids. Field 12, for
    // instance, is declared here as "NŁ " and shown there as the purchase price, so a renumbered
    // field must be changed in both places.
    fields(hTowRoz, {1}, "C  ", 1, branch);
    fields(hTowRoz, {22, 23, 20}, "VC ", 256);
    fields(hTowRoz, {21, 24}, "VD ", 0);
    fields(hTowRoz, {25, 27, 26}, "VŁ ", 256);
    fields(hTowRoz, {28}, "VD ", 256);
    fields(hTowRoz, {29}, "VC ", 256);
    fields(hTowRoz, {30, 31}, "VN ", 256);
    fields(hTowRoz, {9, 11, 10, 8}, "N1 ", 256);
    fields(hTowRoz, {12}, "NŁ ", 256);
    fields(hOsoby, {44}, "VC ", 0);
    roz__DeclareTmpFields();
}

void roz__DeclareTmpFields()
{
    const dbHndl h = hRozTmp;
    if (h == 0) return;
    fields(h, {26}, "VC ", 16);
    fields(h, {29}, "VN ", 288);
    fields(h, {32, 34, 33}, "VŁ ", 288);
    fields(h, {15}, "NŁ ", 288);
    fields(h, {35}, "VD ", 288);
    fields(h, {24, 25}, "VN ", 288);
    fields(h, {28}, "VC ", 288);
    fields(h, {7}, "C  ", 288);
    fields(h, {8, 9, 10, 12, 11}, "N1 ", 288);
    // Fields 13, 14 and 31 have flag 128 where most of this table has 288, which is 256 + 32. They
    // are the columns for the amount to settle, the wanted amount and the difference.
    fields(h, {13, 14}, "N1 ", 128);
    fields(h, {31}, "VN ", 128);
    fields(h, {30}, "VN ", 288);
    fields(h, {17, 6, 5}, "C  ", 288);
}

// --- 6. Column sets --------------------------------------------------------------------------

namespace {

struct Col {
    int field;
    int width;
    const char* title; // two lines joined by " / "
};

// Declares one column set, with the tail's columns following the main ones. Sets that end alike
// can thus share one list.
void columnSet(dbHndl h, int set, int fixed, const char* title, std::initializer_list<Col> cols, bool rowHeight,
               std::initializer_list<Col> tail = {})
{
    if (h == 0) return;
    // A set the user saved in the program's file stands.
    if (const TblDef* d = u4tblDef(h, set); d && d->colCount > 0) return;
    // u4addCol names neither table nor set, so it must follow the u4newTblDef call whose set it
    // fills.
    u4newTblDef(h, set, fixed, 0, u8(title));
    for (const auto& list : {cols, tail})
        for (const Col& c : list)
            u4addCol(c.field, c.width, u8(c.title).replace(QStringLiteral(" / "), QStringLiteral("\r\n")), QString());
    // The lines' sets keep the grid's own row height.
    if (rowHeight) u4setTblDefOpt(h, set, 4, rozWindow() ? rozWindow()->DTable2->rowHeight(1) : 0);
}

} // namespace

void roz__DeclareGrids()
{
    // The columns both sets of the working list end with.
    const std::initializer_list<Col> workingTail
        = {{30, 690, "Zostało / do rozl."}, {15, 720, "Cena / zakupu"},  {32, 1110, "Wartość / netto"},
           {35, 600, "Staw. / VAT"},        {33, 1000, "Wartość / VAT"}, {34, 1110, "Wartość / brutto"},
           {7, 1500, "Dokument / dostawcy"}};
    // The users' sets must be read first, since columnSet leaves alone a set that already has
    // columns. Read later, they would meet the built-in ones already in place.
    u4readUserTbls();
    // The id column comes first with width 1, here and in the other sets: it belongs to the set
    // but is practically invisible.
    columnSet(hRozlicz, 1, 2, "Informacja o rozliczeniach (numery rozliczeń)",
              {{2, 1, "Idr"},
               {3, 1140, "Data"},
               {4, 1380, "Numer roz."},
               {20, 2610, "Dostawca"},
               {24, 720, "Nr dost"},
               {21, 1310, "Grupa rozl."},
               {13, 1200, "Suma na KW"},
               {12, 1520, "Suma net. Fakt."},
               {11, 1520, "Suma brut. Fakt."}},
              false);
    columnSet(hTowRoz, 1, 3, "Tabela przeglądania rozliczenia",
              {{3, 1, "Idt"},
               {21, 255, "P"},
               {14, 480, "Lp"},
               {23, 900, "Numer / towaru"},
               {22, 2400, "Nazwa towaru"},
               {20, 1560, "Dokument PZ/PC / data"},
               {9, 990, "Dost. / - zwrot"},
               {11, 990, "Sprze- / dano"},
               {10, 990, "Rozli- / czono"},
               {8, 990, "Rozliczenie"},
               {12, 990, "Cena / zakupu"},
               {25, 1110, "Wartość / netto"},
               {28, 600, "Staw. / VAT"},
               {26, 1110, "Wartość / VAT"},
               {27, 1110, "Wartość / brutto"},
               {30, 900, "Zostało / do rozl."},
               {31, 990, "Wartość / pozostała"},
               {29, 2500, "Dokument / dostawcy"}},
              true);
    // Eleven columns of its own and seven from the shared tail make eighteen.
    columnSet(hRozTmp, 1, 3, "Tabela do przygotowywania rozliczenia",
              {{4, 1, "Idt"},
               {26, 255, "P"},
               {6, 900, " Numer / towaru"},
               {5, 2400, " Nazwa towaru"},
               {17, 1560, "Dokument PZ/PC / Data"},
               {8, 900, "Dostar- / czono"},
               {9, 600, "Zwró- / cono"},
               {10, 600, "Sprze- / dano"},
               {12, 600, "Zafak- / turow."},
               {11, 690, "Rozli- / czono"},
               {13, 900, "Do / rozliczenia"}},
              true, workingTail);
    // Also eleven columns plus the seven of the tail. Field 13 appears in both working sets under
    // different headings, while fields 14 and 31 are shown only here.
    columnSet(hRozTmp, 2, 3, "Tabela przygotowywania korekty",
              {{4, 1, "Idt"},
               {26, 255, "P"},
               {6, 900, " Numer"},
               {5, 2400, " Towar"},
               {17, 1560, "Dokument PZ/PC"},
               {8, 990, "Dost. / -zwrot"},
               {10, 600, "Sprze- / dano"},
               {11, 690, "Rozli- / czono"},
               {13, 900, "Rozli- / czenie"},
               {14, 800, "Ma być"},
               {31, 800, "Różnica"}},
              true, workingTail);
}

// --- 7. Lookup lists -------------------------------------------------------------------------

void roz__DeclareLists()
{
    ll7init(5);
    struct List {
        std::int16_t field;
        bool dictionary; // SLOWNIK, else OSOBY
        const char* tag;
        std::int16_t returnCol, width, rows;
        int group; // 0: no key prefix
        std::initializer_list<std::pair<std::int16_t, std::int16_t>> cols;
    };
    // The first number is the field of the settlement that gets the list. Fields 20 and 27 both
    // look up OSOBY, one showing its column 4 and the other column 5; fields 21 and 22 look up the
    // dictionary.
    const List lists[] = {
        {20, false, "DkNAZWA", 3, 6000, 5, 0, {{44, 195}, {3, 500}, {4, 2400}, {7, 1500}, {6, 1500}}},
        {27, false, "DkNAZWASK", 3, 5000, 5, 0, {{44, 195}, {3, 500}, {5, 810}, {7, 1700}, {6, 1700}}},
        {21, true, "SLOW_TX1", 1, 2100, 4, 11, {{6, 2400}, {7, 1}}},
        {22, true, "SLOW_TX1", 1, 2100, 4, 2, {{6, 2400}, {7, 1}}},
    };
    for (const List& l : lists) {
        const std::int16_t handle = ll7addFieldDef(hRozlicz, l.field, l.dictionary ? slow4handle() : hOsoby,
                                                   QString::fromLatin1(l.tag), l.returnCol, l.width, 524);
        // A list that could not be added is left out, and the remaining ones are still declared.
        if (handle <= 0) continue;
        ll7setLook(handle, l.rows, 1, 1, 0xC0C0C0, 0);
        // Both dictionary lists use the same tag, so the prefix of branch and group is what
        // separates them: group 11 for field 21, group 2 for field 22. The OSOBY lists have group
        // 0 and get no prefix.
        if (l.group > 0) ll7setPrefix(handle, slow4keyNr(fl4.branchId, l.group, -1));
        std::int16_t n = 0;
        // Columns are numbered from 1 for each list: for field 21, dictionary field 6 is column 1
        // and field 7 is column 2.
        for (const auto& [field, width] : l.cols) ll7addCol(handle, ++n, field, width, QString(), QString());
    }
}
