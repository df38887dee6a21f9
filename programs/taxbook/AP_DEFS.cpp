// The declarations that shape the ledger's main window: the run-time menus, the fast
// icons, the lookup lists of four KPiR fields, the search ranges (one per VAT register),
// the filter list, the field kinds and the three column sets.

#include "programs/taxbook/AP_INIT.h"
#include "programs/taxbook/TbTblFrm.h"

#include "uiext/MV_INI.h"
#include "uiext/MV_MENU.h"

#include "trade/T3_TAXBOOK.h"

#include "views/MV_LL7.h"
#include "views/tabledefs.h"

#include "data/BQ_FILE.h"
#include "data/CB_USER.h"
#include "data/DB_TEXT.h"
#include "data/T3_DBF.h"
#include "data/dictionary.h"

#include "ui/MV_ICONS.h"
#include "ui/T_ACCESS.h"

namespace {

// -1: no right needed.
bool holds(int right) { return right < 0 || a4hasRight(std::int16_t(right)); }

// Captions, tags and field kinds hold Polish letters as UTF-8 bytes, so they are decoded here; a
// Latin-1 conversion would turn "Ł" into two characters.
QString u8(const char* s) { return QString::fromUtf8(s); }

} // namespace

// Declares the whole menu in one run from dm7Init to dm7Build, with each title before its items.
// It reads the user's rights and the saved icon preference, so both must be known before it is
// called. Without a window it declares nothing.
void tb4DefineMenus()
{
    TbTblFrm* w = tbWindow();
    if (!w) return;
    auto title = [](const char* caption) { dm7AddTitle(u8(caption), QString()); };
    // An item whose right is missing is left out altogether rather than greyed, and the false
    // result says so. With the default of -1 the item is added for everybody.
    auto item = [](const char* caption, const char* tag, int right = -1) {
        if (!holds(right)) return false;
        dm7AddItem(u8(caption), u8(tag));
        return true;
    };
    dm7Init(2, 6);
    dm7BeginForm(*w);
    title("&Aplikacja");
    item("&Pokaż raport...   F8", "F<C=VIEW><H 46>", 6);
    item("&Drukuj raport... F9", "F<C=PRINT><H 47>", 6);
    // The separator carries right 6 like the two report items above it. Without that, a user
    // lacking the right would get a menu that opens with a line.
    item("-", "", 6);
    item("&Zamknij   F12", "F<C=CLOSE><H 48>");
    title("&Edycja");
    item("&Wstaw pusty wiersz       F4", "F<C=NEW>");
    item("&Skasuj (odksięguj) wpis  F5", "F<C=DEL>", 122);
    item("&Zmień numer wpisu", "FB<C NUMER><3>", 125);
    title("&Dane");
    item("&Szukaj...                F2", "F<C=SEEK,600,0,4000><H 40>");
    item("&Zmień rejestr...       F3", "F<C=SORT,500,0,4000>");
    // The call names no item and stands directly after the register item. That item needs no
    // right, so the same item precedes the call for every user; another item put between them
    // would change that.
    dm7SetEnabled(0);
    // The two posting items stand between separators; a user with neither gets no
    // separator at all between the register item and the dictionary.
    const bool automatic = holds(123), closing = holds(121);
    if (automatic || closing) item("-", "");
    item("&Automatyczne księgowanie...", "FB<C KSIĘGUJ>", 123);
    item("&Zamknięcie miesiąca...", "FB<C ZAMKNIJ><1>", 121);
    if (automatic || closing) item("-", "");
    item("Słownik księgi...", "FB<C SLOW>");
    item("&Opcje...", "FB<C OPCJE>");
    item("-", "");
    item("O wskazywanym &wpisie...", "FB<C KTO_WPIS>");
    item("O zamknięciu &miesiąca...", "FB<C KTO_MC><2>");
    title("&Preferencje");
    item("Pokazuj podręczne &ikony", "SM<C SHOW_ICONS><H 26>");
    // The tick starts from the saved preference, which tbStartPreferences has read before the
    // menus are declared.
    if (ini7prefs().iconsShown != 0) dm7SetChecked(-1);
    dm7Build(*w);
}

// Clears the old icons, declares the entries and then builds them on the window. An entry lacking
// its right stays in the list with false in its last field, unlike a menu item, which is not added
// at all. The rights are the menu's own: 122 for deleting, 6 for view and print.
void tb4DefineIcons()
{
    // F3 is a key without a place of its own: its gap of -495 twips puts it on the place
    // of the icon before it (F2), and the view switch shows one of the two in its place.
    fi7reset(FI7_DOWN);
    fi7addEntries({
        {"F<C=SEEK,600,0,4000><M 0,0><K KEY_F2><H 40>", true, 0},
        {"F<C=SORT,500,0,4200><M 0,1><K KEY_F3><H 41>", false, -495},
        {"F<C=NEW><M 0,2><K KEY_F4><H 44>", false, 0},
        {"F<C=DEL><M 0,3><K KEY_F5><H 45>", true, 0, holds(122)},
        {"F<C=VIEW,500,-200,5000><M 0,6><K KEY_F8><H 46>", true, 0, holds(6)},
        {"F<C=PRINT><M 0,7><K KEY_F9><H 47>", true, 0, holds(6)},
        {"F<C=CLOSE><M 0,8><K KEY_F12><H 48>", true, 0},
    });
    // The entries are declared even without a window; just the build needs one.
    if (TbTblFrm* w = tbWindow()) fi7build(*w);
}

// Ties four fields of the ledger to lookup lists. The table handles are read at the moment of the
// call, so the dictionary, the persons and the texts must be open by then.
void tb4DefineLists()
{
    ll7init(4);
    struct List {
        std::int16_t field;
        dbHndl table;
        const char* tag;
        std::int16_t returnCol, width, options, rows;
        int group; // 0: no key prefix
        std::initializer_list<std::pair<std::int16_t, std::int16_t>> cols;
    };
    // Fields 39 and 38 look into the same dictionary table by the same tag. What keeps their
    // entries apart is the group, 15 for the first and 17 for the second, which becomes a key
    // prefix below.
    const List lists[] = {
        {39, slow4handle(), "SLOW_TX1", 1, 2400, 590, 4, 15, {{6, 1500}, {5, 1}}},
        {38, slow4handle(), "SLOW_TX1", 1, 2400, 588, 4, 17, {{6, 1500}, {5, 1}}},
        {40, hOsoby, "DkNAZWA", 2, 4500, 524, 6, 0, {{3, 600}, {4, 2400}, {7, 1500}}},
        {13, txt4Hndl, "TXT_TXT", 2, 3300, 524, 6, 0, {{3, 10}, {4, 3210}}},
    };
    for (const List& l : lists) {
        // A zero handle means the table is not open. That field gets no lookup, and the loop goes
        // on to the others.
        if (l.table == 0) continue;
        const std::int16_t handle
            = ll7addFieldDef(hKpir, l.field, l.table, QString::fromLatin1(l.tag), l.returnCol, l.width, l.options);
        // Without a valid list handle the look, the prefix and the columns would have nothing to
        // attach to.
        if (handle <= 0) continue;
        ll7setLook(handle, l.rows, 1, 1, 0xC0C0C0, 0);
        // The prefix is made of the branch and the group, so field 38 offers the entries of group
        // 17 and not the rest of the dictionary. The persons and the texts have group 0 and are
        // searched whole.
        if (l.group > 0) ll7setPrefix(handle, slow4keyNr(fl4.branchId, l.group, -1));
        std::int16_t n = 0;
        // The counter is raised before use, so columns are numbered from 1. For field 38, column 1
        // is table field 6 at width 1500 and column 2 is table field 5 at width 1.
        for (const auto& [field, width] : l.cols) ll7addCol(handle, ++n, field, width, QString(), QString());
    }
}

// Gives each register its own search range, numbered like its entry in dictionary group 17. A
// highest number of 3 gives ranges 1 to 3, and 0 gives none.
void tb4DefineRanges()
{
    // The old ranges go first, otherwise a second call would add the registers again behind them.
    if (const std::int16_t slot = dbSlot(hKpir); slot > 0) u4slotData(slot).ranges.clear();
    const int n = slow4highestNr(fl4.branchId, 17);
    // Two blanks after the word: the names line up under the selector's caption.
    for (int i = 1; i <= n; ++i)
        u4addRange(hKpir, i, QStringLiteral("rejestr  ") + slow4getText(fl4.branchId, 17, i, 6).trimmed(),
                   QStringLiteral("Szukaj wpisu o numerze:"), 0, QStringLiteral("TaxbookNR"), 1, QString(), QString());
}

// The condition keeps entries whose TYP sorts after "@", the character just before "A" in ASCII.
// An entry with TYP "A" passes, while a blank or a digit does not.
void tb4DefineFilters() { u4addFilter(hKpir, 1, QStringLiteral("Wszystkie wpisy"), QStringLiteral("TYP>'@'")); }

// Gives a kind and flags to the listed ledger fields. Fields 4, 13 and 14 stand in the column sets
// but get no kind here.
void tb4DefineFieldKinds()
{
    auto fields = [](std::initializer_list<int> list, const char* kind, std::int16_t flags) {
        for (int f : list) u4setField(hKpir, f, u8(kind), flags, QString());
    };
    // Each kind is padded to three characters, counted after decoding: "NŁ " is four bytes but
    // three characters.
    fields({3, 5, 7}, "C  ", 16);
    fields({8, 9}, "D  ", 128);
    fields({15, 16, 17, 18, 19, 20, 21, 26, 27, 28, 29, 30, 31}, "NŁ ", 128);
    fields({35}, "VA ", 16);
    fields({36}, "VŁ ", 256);
    fields({37}, "VŁ ", 16);
    fields({38, 39, 40}, "VC ", 0);
    fields({41}, "VC ", 16);
    fields({42, 43}, "VŁ ", 16);
}

namespace {

// One column of a set: the ledger field it shows, its width and its heading. The width of 5 given
// to "Idf" and "Iddk" keeps those fields in the set while they take hardly any room.
struct Col {
    int field;
    int width;
    const char* title; // lines joined by " / "; a leading "/" an empty first line
};

// Turns the one-line notation into a heading with line breaks. "Data / zakupu / " becomes two
// words and an empty third line, and "/ Uwagi" an empty line with the word under it.
QString titleText(const char* t)
{
    QString s = u8(t);
    // A leading slash has no blank before it, so the replacement below would miss it and leave it
    // in the heading.
    if (s.startsWith(QStringLiteral("/ "))) s = QStringLiteral("\r\n") + s.mid(2);
    return s.replace(QStringLiteral(" / "), QStringLiteral("\r\n"));
}

// Opens a definition, adds its columns and sets its row height. u4addCol names no set, so the
// columns must follow their own u4newTblDef before another is opened. The tail lets both registers
// share the VAT columns.
void columnSet(int set, int fixed, int rowHeight, const char* title, std::initializer_list<Col> cols,
               std::initializer_list<Col> tail = {})
{
    u4newTblDef(hKpir, set, fixed, 0, u8(title));
    for (const auto& list : {cols, tail})
        for (const Col& c : list) u4addCol(c.field, c.width, titleText(c.title), QString());
    u4setTblDefOpt(hKpir, set, 4, rowHeight);
}

} // namespace

// Declares set 1 for the book and sets 2 and 3 for the registers, each one above its view number
// in tb4View. Bit 1 of tb4PostFlags must be loaded before, because it decides how wide the book
// is.
void tb4DefineColumnSets()
{
    const std::initializer_list<Col> vat = {{37, 900, "Wartość / brutto"},
                                            {26, 900, "22% / netto"},
                                            {27, 900, "22% / VAT"},
                                            {28, 840, "7% / netto"},
                                            {29, 840, "7% / VAT"},
                                            {30, 900, "0% / (kraj)"},
                                            {31, 840, "Wartość / zwolniona / z podatku"},
                                            {36, 990, "Suma / podatku / VAT"}};
    const std::initializer_list<Col> book = {{5, 5, "Idf"},
                                             {7, 5, "Iddk"},
                                             {35, 450, "/  L.p."},
                                             {8, 900, "Data / zdarzenia / gospodar."},
                                             {4, 1200, "Numer / dowodu / księgowego"},
                                             {40, 1800, "Kontrahent / (imię nazwisko, / lub nazwa firmy)"},
                                             {13, 1530, "Opis / zdarzenia / gospodarczego"},
                                             {15, 900, "Sprzedaż / towarów / i usług"},
                                             {16, 900, "Pozostałe / przychody"},
                                             {43, 990, "Przychody / razem"},
                                             {17, 990, "Zakup / towarów / handlow."},
                                             {18, 810, "Koszty / uboczne / zakupu"},
                                             {19, 840, "Koszty / reklamy"},
                                             {20, 840, "Wynagrodzenia / w gotówce"},
                                             {21, 990, "Pozostałe / wydatki"},
                                             {42, 990, "Wydatki / razem"},
                                             {14, 1500, "/ Uwagi"}};
    // The register and VAT columns of the book only for a VAT payer.
    if ((tb4PostFlags & 1) != 0) {
        // An initializer list cannot grow, so the tail is a vector and the set is built here
        // without columnSet. The register column and the 8 VAT columns follow the 17 of the book,
        // which makes 26.
        std::vector<Col> tail = {{38, 900, "/ Rejestr / "}};
        tail.insert(tail.end(), vat.begin(), vat.end());
        u4newTblDef(hKpir, 1, 4, 0, QStringLiteral("Księga - tabela podstawowa"));
        for (const Col& c : book) u4addCol(c.field, c.width, titleText(c.title), QString());
        for (const Col& c : tail) u4addCol(c.field, c.width, titleText(c.title), QString());
        u4setTblDefOpt(hKpir, 1, 4, 420);
    } else {
        // Number, fixed columns, row height and title equal those of the other branch, so code
        // that asks for set 1 needs no check of the VAT status.
        columnSet(1, 4, 420, "Księga - tabela podstawowa", book);
    }
    // The two registers differ in their title and their two dates' titles.
    auto registerSet = [&vat](int set, const char* title, const char* date, const char* date2) {
        columnSet(set, 3, 360, title,
                  {{5, 5, "Idf"},
                   {7, 5, "Iddk"},
                   {4, 1200, "Numer / faktury lub / rachunku"},
                   {8, 900, date},
                   {9, 900, date2},
                   {40, 1800, "Kontrahent / (imię nazwisko, / lub nazwa firmy)"}},
                  vat);
    };
    // Both registers are declared for a company that pays no VAT as well; the start disables their
    // tab instead.
    registerSet(2, "Rejestr sprzedaży", "Data / sprze- / darzy", "Data / wysta- / wienia");
    registerSet(3, "Rejestr zakupów", "Data / zakupu / ", "Data / otrzy- / mania");
}
