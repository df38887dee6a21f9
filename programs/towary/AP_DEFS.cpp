// The declarations that shape the goods program's main window around TOW_HURT: the fast
// icons, the menus, the seek orders, the users' filters, the counters and field kinds,
// the column sets, the lookup lists, the column menu and the filter builder.

#include "programs/towary/AP_INIT.h"
#include "programs/towary/AA_EVNT.h"

#include "uiext/MVTblFrm.h"
#include "uiext/MV_G4IO.h"
#include "uiext/MV_INI.h"
#include "uiext/MV_MENU.h"
#include "uiext/MV_POPUP.h"
#include "uiext/MV_Q1.h"

#include "views/MV_LL7.h"
#include "views/tabledefs.h"

#include "data/BQ_FILE.h"
#include "data/CB_USER.h"
#include "data/CB_Z4NAV.h"
#include "data/T3_DBF.h"
#include "data/dictionary.h"

#include "ui/MV_ICONS.h"
#include "ui/MV_UTILS.h"
#include "ui/T_ACCESS.h"

#include "platform/system/sysproc.h"

#include <QDir>

namespace {

// Right 0 is the administrator's (who holds every right); -1: no right needed.
bool holds(int right) { return right < 0 || a4hasRight(std::int16_t(right)); }

// Captions are narrow literals with Polish letters in UTF-8, so they are decoded as such;
// fromLatin1, used for field names and index tags, would turn each such letter into two wrong
// ones.
QString u8(const char* s) { return QString::fromUtf8(s); }

// Whether the optional field of Tow_Hurt.def is defined; its caption.
bool extraField(const char* name, QString* caption = nullptr)
{
    // The name is folded to upper case first, so a caller's spelling doesn't matter: tw_DefTblDefs
    // asks for POLE1 and tw_DefColumnMenu for Pole1, and both reach the same definition.
    const int n = fl4extraFind(QString::fromLatin1(name).toUpper());
    // With no such field `caption` is left untouched. Callers reuse one QString for several
    // fields, so they may read it only after a true answer; otherwise it still holds the caption
    // of the field found before.
    if (n <= 0) return false;
    if (caption) {
        std::int16_t len = 0, indexLen = 0;
        fl4extraField(n, *caption, len, indexLen);
    }
    return true;
}

} // namespace

// Tells whether the program's settings file switches expiry dates on. The value is compared in
// upper case, so "tak" counts as well as "TAK", while any other text, an empty one included, means
// no. tw_DefColumnMenu offers its two expiry columns on this answer.
bool tw_ExpiryDates()
{
    const QString file = QDir(fl4programFolder()).filePath(QStringLiteral("Solvshell.ini"));
    return ut7iniGet(QStringLiteral("Solvanta"), QStringLiteral("DataWażności"), QString(), file).toUpper()
        == QLatin1String("TAK");
}

// The tax ledger counts as installed when its executable is found in the program folder. Both the
// purchase booking column of set 1 and the matching entry of the column menu hang on this test, so
// the two agree.
bool tw_TaxLedgerInstalled() { return sysproc::programExists(fl4programFolder(), QStringLiteral("TAXBOOK.EXE")); }

// --- 1. Fast icons ---------------------------------------------------------------------------

void tw_DefIcons()
{
    fi7reset(FI7_DOWN);
    // The last value, where given, is the user's right to the command, worked out once when this
    // list is made. The same commands stand in tw_DefMenus under the same rights (10 new row, 55
    // delete, 53 columns, 6 reports), so a changed right must be changed in both. An entry without
    // the right is still passed on, with false, whereas the menu leaves it out.
    fi7addEntries({
        {"F<C=SEEK,600,0,5000><M 0,0><K KEY_F2><H 40>", true, 0},
        {"F<C=SORT,500,0,4100><M 0,1><K KEY_F3><H 41>", true, 45},
        {"F<C=FILTER,500,10,4000><M 0,5><K KEY_F7><H 42>", true, -10},
        {"F<C=NEW><M 0,2><K KEY_F4><H 44>", false, 0, holds(10)},
        {"F<C=DEL><M 0,3><K KEY_F5><H 45>", false, 0, holds(55)},
        {"F<C=TBLREFRESH><M 0,2><K KEY_F11>", false, 0},
        {"FB<C=LOCK><K B,2>", false, 0},
        {"FB<C=ADDCOL><K W,2>", false, 0, holds(53)},
        {"FB<C=DELCOL><K U,2>", false, 0, holds(53)},
        {"FB<C=TOWINFO><M 0,2><K Y,2>", false, 0},
        {"FB<C=TOWINFOPIC><M 0,2><K Y,4>", false, 0},
        {"FB<C=GOODSFIND><M 0,2><K X,2>", false, 0},
        {"F<C=DEFTBL,500,-200,4000><M 0,4><K KEY_F6><H 43>", true, 45},
        {"FB<C=ADDCOL><M 0,12><.K KEY_F4><H 49><1>", true, -10, holds(53)},
        {"FB<C=DELCOL><M 0,13><.K KEY_F5><H 50>", true, -10, holds(53)},
        {"F<C=VIEW,500,-200,5000><M 0,6><K KEY_F8><H 46>", true, 45, holds(6)},
        {"F<C=PRINT><M 0,7><K KEY_F9><H 47>", true, -10, holds(6)},
        {"F<C=CLOSE><M 0,8><K KEY_F12><H 48>", true, 45},
    });
    // The entries are registered even when there is no window yet; only the building of the icons
    // waits for one.
    if (MVTblFrm* w = twWindow()) fi7build(*w);
}

// --- 2. Menus --------------------------------------------------------------------------------

void tw_DefMenus()
{
    MVTblFrm* w = twWindow();
    // Without a window nothing at all is set up, not even the menu's initial state, so the call
    // has to be made again once the window exists.
    if (!w) return;
    const ini7Prefs& p = ini7prefs();
    const bool autoNumber = twHookState().autoNumber;
    const bool repeatSww = twHookState().repeatSww;
    // One menu row. The key named at the end of a caption is plain text; the key itself is tied to
    // the command in tw_DefIcons. For example "CTR+B" here goes with <K B,2> there and "ALT+Y"
    // with <K Y,4>, so moving a key means changing both places.
    struct Item {
        const char* caption;
        const char* tag;
        int right; // -1 none, 0 the administrator
        int checked = 0; // 1 ticked
    };
    auto title = [](const char* caption) { dm7AddTitle(u8(caption), QString()); };
    // Adds the rows the user may use and drops the others entirely, instead of greying them. The
    // tick call names no row, so it has to follow directly on the dm7AddItem it belongs to.
    auto items = [](std::initializer_list<Item> list) {
        for (const Item& i : list) {
            if (!holds(i.right)) continue;
            dm7AddItem(u8(i.caption), u8(i.tag));
            if (i.checked) dm7SetChecked(-1);
        }
    };
    dm7Init(2, 6);
    dm7BeginForm(*w);
    title("&Aplikacja");
    // The separator carries right 6 like the two report rows above it. A user without that right
    // sees only the closing row, with no stray line on top of it.
    items({{"&Pokaż raport...   F8", "F<C=VIEW><H 46>", 6},
           {"&Drukuj raport... F9", "F<C=PRINT><H 47>", 6},
           {"-", "", 6},
           {"&Zamknij   F12", "F<C=CLOSE><H 48>", -1}});
    title("&Edycja");
    items({{"&Wstaw pusty wiersz        F4", "F<C=NEW><H 44>", 10},
           {"&Skasuj/odkasuj towar  F5", "F<C=DEL><H 45>", 55},
           {"Odśwież &tabelkę    F11", "F<C=TBLREFRESH><H 29>", -1},
           {"-", "", -1},
           {"&Zaznaczanie (selekcja)...", "FB<C=TOWSEL><H 58>", 57},
           {"&Przeceny...", "FB<C=TOWPRZEC><H 55>", 51},
           {"&Blokowanie towarów...       CTR+B", "FB<C=LOCK>", -1},
           {"Definiowanie &kompletów", "FB<C=KOMPLET>", -1},
           {"&Generowanie kodów kreskowych", "FB<C=KODPAS>", -1},
           {"&Deaktywacja/aktywacja towaru", "FB<C=MAKEOLD>", 55}});
    title("&Dane");
    // The last separator and the two rows after it have right 0, so that whole group appears for
    // the administrator only.
    items({{"&Szukaj...       F2", "F<C=SEEK,600,0,4000><H 40>", -1},
           {"&Porządkuj...  F3", "F<C=SORT,500,0,3000><H 41>", -1},
           {"-", "", -1},
           {"&Zestawy kolumn...     F6", "F<C=DEFTBL,500,0,4000><H 43>", -1},
           {"&Usuń kolumnę     CTR+U", "FB<C=DELCOL><H 50>", 53},
           {"&Wstaw kolumnę    CTR+W", "FB<C=ADDCOL><H 49>", 53},
           {"&Definiowanie zestawów kolumn", "M<C MENU_TBLDEF><H 23>", 53},
           {"-", "", -1},
           {"&Filtry...            F7", "F<C=FILTER,500,0,4000><H 42>", -1},
           {"&Budowanie filtrów", "M<C MENU_FILTERDEF><H 53>", 52},
           {"D&efiniowanie zestawu filtrów", "M<C MENU_FTBLDEF><H 24>", 52},
           {"-", "", -1},
           {"Wyszukiwanie &tekstowe CTR+X", "FB<C=GOODSFIND>", -1},
           {"Informacja &o stanach      CTR+Y", "FB<C=TOWINFO>", -1},
           {"Obrazy  i dzwięki             ALT+Y", "FB<C=TOWINFOPIC>", -1},
           {"E&ksport towarów", "FB<C=EXPORT>", -1},
           {"-", "", 0},
           {"P&rzeliczenie stanów wskazanego towaru", "FB<C=UPDATESTATE>", 0},
           {"Wczytanie nowego schematu danych", "FB<C=NEWDB>", 0}});
    title("&Preferencje");
    // The ticks show the preferences and the hook's state as they stand at this call. The small
    // font row is ticked the other way round: gridBold 0 means the small font is on.
    items({{"Pokazuj skasowane &pozycje", "SM<C SHOW_DEL><H 29>", -1},
           {"-", "", -1},
           {"Pokazuj podręczne &ikony", "SM<C SHOW_ICONS><H 26>", -1, p.iconsShown != 0},
           {"Pokazuj belkę &statusu", "SM<C SHOW_STATUS><H 27>", -1, p.statusShown != 0},
           {"Drobna &czcionka w tabeli", "SM<C TBLBOLD><H 28>", -1, p.gridBold == 0},
           {"-", "", -1},
           {"&Automatyczna numeracja", "M<C MENU_AUTONUM><H 52>", -1, autoNumber},
           {"&Powielanie ostaniego SWW", "M<C MENU_AUTOSWW><H 53>", -1, repeatSww},
           {"&Ustawienie domyślnego SWW...", "M<C MENU_DEFSWW>", -1}});
    dm7Build(*w);
}

// --- 3. Seek orders --------------------------------------------------------------------------

void tw_DefRanges()
{
    const dbHndl h = hTowHurt;
    // The orders already registered are dropped first, so a second call replaces the list instead
    // of adding the same orders again. A slot of 0 or less has no list to clear.
    if (const std::int16_t slot = dbSlot(h); slot > 0) u4slotData(slot).ranges.clear();
    int n = 0;
    // Orders are numbered in the order of the calls. The six fixed ones take 1 to 6 and each
    // accepted optional field takes the next number, so the inactive goods are order 7 without
    // optional fields and order 9 with two. Don't store or compare the later numbers as constants.
    auto add = [&](const QString& name, const QString& prompt, const QString& tag, std::int16_t kind) {
        u4addRange(h, ++n, name, prompt, 0, tag, kind, QString(), QString());
    };
    const QString byName = QStringLiteral("Szukaj towaru o nazwie (lub num., kod kres.):");
    add(QStringLiteral("Towary wg nazw"), byName, QStringLiteral("ThNAZWA"), 2);
    add(QStringLiteral("Towary wg numerów"), QStringLiteral("Szukaj towaru o numerze (lub kod kres.):"),
        QStringLiteral("ThNRT"), 1);
    add(QStringLiteral("Towary wg grup towarów"), QStringLiteral("Szukaj towarów z grupy o nazwie:"),
        QStringLiteral("ThGRUPA"), 2);
    add(QStringLiteral("Towary wg producentów"), QStringLiteral("Szukaj towarów producenta o nazwie(skrót)/numerze:"),
        QStringLiteral("ThPROD"), 2);
    add(QStringLiteral("Towary wg kodów kreskowych"), QStringLiteral("Szukaj towaru o kodzie kreskowym:"),
        QStringLiteral("ThKODPAS"), 2);
    add(QStringLiteral("Towary wg selekcji"), QStringLiteral("Szukaj towarów z selekcją (litera)"),
        QStringLiteral("ThSEL"), 2);
    // The indexed optional fields whose tag the table has.
    for (int i = 1; i <= fl4extraCount(); ++i) {
        QString caption;
        std::int16_t len = 0, indexed = 0;
        fl4extraField(i, caption, len, indexed);
        // An optional field gets an order only when its definition gives it an index and a caption
        // that isn't blank, since an order without a caption couldn't be recognised in the list.
        if (indexed <= 0 || caption.trimmed().isEmpty()) continue;
        const QString tag = QStringLiteral("Th") + fl4extraName(i);
        // The definition may ask for an index that the table doesn't have. The tag is looked up
        // before the order is added, so the user is never offered an optional order with no index
        // behind it. For NUM2 the tag is ThNUM2.
        if (!z4tagExists(h, tag)) continue;
        add(fl4extraRange(i), fl4extraSearch(i), tag, 2);
    }
    add(QStringLiteral("Towary nieaktywne wg nazw"), byName, QStringLiteral("ThNAZWAOLD"), 2);
    // The line of dashes is registered as an order too, with no prompt and no tag, and uses up a
    // number: without optional fields it is 8 and the user's criterion after it 9. Code that acts
    // on a chosen order has to allow for its empty tag.
    add(QString(62, QLatin1Char('-')), QString(), QString(), 1);
    add(QStringLiteral("Towary wg kryterium użytkownika..."), QString(), QStringLiteral("ThNazwa"), 2);
}

// --- 4. Users' filters -----------------------------------------------------------------------

void tw_DefFilters()
{
    // An answer of 0 leaves the filters as they are after the reading; with any other the list is
    // emptied and given the default below.
    if (u4readUserFilters() == 0) return;
    // The call in the condition does the work: it is repeated until it answers 0 or less, which is
    // why the loop has no body.
    while (u4delFilter(hTowHurt, 0) > 0) { }
    // The default filter has an empty expression, so it sets no condition, in keeping with its
    // caption of showing all goods and services.
    u4appendFilter(hTowHurt, QStringLiteral("Pokazuj wszystkie towary i usługi"), QString());
}

// --- 5. Counters and field kinds ------------------------------------------------------------

void tw_DefFields()
{
    u4setCounter(hTowHurt, 2, QStringLiteral("ThIDT"));
    u4setCounter(hOsoby, 2, QStringLiteral("DkIDDK"));
    u4setCounter(hDokument, 2, QStringLiteral("DokIDF"));
    std::int16_t start = -2;
    tw_SetFieldRights(start);
    // Field kinds are given as texts of three characters, padded with a blank; keep that width
    // when adding one. A kind that begins with V is used for computed fields, such as the status
    // column 37.
    u4setField(hTowHurt, 37, QStringLiteral("VC "), 16, QString());
    u4setField(hTowHurt, 47, QStringLiteral("VC "), 16, QString());
    u4setField(hTowHurt, 52, QStringLiteral("VC "), 256, QString());
    u4setField(hTowHurt, 49, QStringLiteral("VŁ "), 256, QString());
    u4setField(hTowHurt, 50, QStringLiteral("VN "), 256, QString());
    // Field 1 of these three tables is tied to the branch. The branch id is handed over as it
    // stands at this moment, so fl4.branchId has to be set before this function runs.
    for (dbHndl h : {hTowHurt, hTowDok, hOsoby}) u4setField(h, 1, QStringLiteral("C  "), 1, fl4.branchId);
    u4setField(hTowMag, 21, QStringLiteral("VC "), 0, QString());
    // This computed field is the second column of the producers' lookup list that tw_DefLists
    // builds on OSOBY.
    u4setField(hOsoby, 31, QStringLiteral("VC "), 0, QString());
}

// --- 6. Column sets --------------------------------------------------------------------------

void tw_DefTblDefs()
{
    // As with the filters, an answer of 0 ends the work here; the three sets below are the
    // built-in ones for the other case.
    if (u4readUserTbls() == 0) return;
    const dbHndl h = hTowHurt;
    // A twNameWidth of 0 means that no width was chosen, and the name column gets 3000. Sets 1 and
    // 2 follow this width, while set 3 has a fixed 2500.
    const int N = twNameWidth == 0 ? 3000 : twNameWidth;
    // Put in front of a short title, the line break moves it down to the second header line, level
    // with the titles that run over several lines.
    const QString br = QStringLiteral("\n");
    const QString status = QStringLiteral("St\nat\nus");
    // u4addCol is told neither table nor set: a column goes to the set begun by the last
    // u4newTblDef. The helpers below rely on this too, so they may be called only after the set
    // they are meant for has been started.
    auto col = [](int field, int width, const QString& title) { u4addCol(field, width, title, QString()); };
    // The price columns shared by sets 1 and 2. With one price, fields 9, 38 and 10 are shown
    // under plain sale captions; with two, the same fields are captioned as wholesale and 51, 11
    // and 12 follow for retail. The early return leaves only this helper, not the building of the
    // set.
    auto prices = [&] {
        if (twOnePrice) {
            col(9, 800, QStringLiteral("Cena netto sprz."));
            col(38, 500, QStringLiteral("Sta- wka VAT"));
            col(10, 800, QStringLiteral("Cena brutto sprz."));
            return;
        }
        col(9, 800, QStringLiteral("Cena hurt. netto"));
        col(38, 500, QStringLiteral("Sta- wka VAT"));
        col(10, 800, QStringLiteral("Cena hurt. brutto"));
        col(51, 660, QStringLiteral("hurt. / detal. %"));
        col(11, 800, QStringLiteral("Cena detal. netto"));
        col(12, 800, QStringLiteral("Cena detal. brutto"));
    };
    auto head = [&] {
        // The goods id is in the set but only 5 wide, against 270 for the next narrowest column
        // here, so it takes practically no room in the grid.
        col(2, 5, QStringLiteral("Id. Tow "));
        col(37, 300, status);
        col(16, 270, QStringLiteral("S\nE\nL"));
        col(3, 800, QStringLiteral("Numer towaru (usługi)"));
        col(4, N, br + QStringLiteral("Nazwa towaru (usługi)"));
    };
    QString caption;
    // Set 1: no new rows for a user without right 10.
    u4newTblDef(h, 1, 3, 0, QStringLiteral("Pełna informacja o towarach"));
    head();
    if (extraField("NAZWA2", &caption)) col(28, 1200, br + caption);
    col(55, 1300, br + QStringLiteral("Producent"));
    col(15, 600, br + QStringLiteral("Rok prod."));
    col(36, 500, br + QStringLiteral("JM"));
    col(19, 700, br + QStringLiteral("JM/op"));
    col(54, 800, QStringLiteral("Grupa towaru (usługi)"));
    prices();
    col(20, 600, QStringLiteral("% Marża PZ"));
    if (tw_TaxLedgerInstalled()) col(58, 720, QStringLiteral("Sposób księg. zakupu"));
    if (extraField("NUM2", &caption)) col(27, 1200, br + caption);
    col(8, 1200, br + QStringLiteral("Kod SWW"));
    col(21, 1400, br + QStringLiteral("Kod kreskowy"));
    // Optional fields POLE1 to POLE5 are goods fields 29 to 33 (28 + i). One that isn't defined is
    // skipped without shifting the others: with only POLE1 and POLE3, columns 29 and 31 are added.
    for (int i = 1; i <= 5; ++i)
        if (extraField(QStringLiteral("POLE%1").arg(i).toLatin1().constData(), &caption)) col(28 + i, 1200, caption);
    col(24, 1000, br + QStringLiteral("Opis"));
    if (!a4hasRight(10)) u4setTblDefOpt(h, 1, 1, 0);

    u4newTblDef(h, 2, 3, 0, QStringLiteral("Informacja skrócona (ceny sprzedaży)"));
    head();
    prices();
    col(20, 600, QStringLiteral("% Marża PZ"));
    col(36, 500, br + QStringLiteral("JM"));
    col(54, 800, QStringLiteral("Grupa towaru (usługi)"));
    col(24, 1000, br + QStringLiteral("Opis"));
    // Here the option is set without asking for a right, as it is for set 3. New rows are thus
    // possible in set 1 alone, and there only with right 10.
    u4setTblDefOpt(h, 2, 1, 0);

    u4newTblDef(h, 3, 3, 0, QStringLiteral("Budowa własnej tabeli - zestaw minimalny"));
    col(2, 5, QStringLiteral("Id. Tow "));
    col(37, 300, status);
    col(4, 2500, QStringLiteral("Nazwa towaru (usługi)"));
    col(36, 500, br + QStringLiteral("JM"));
    u4setTblDefOpt(h, 3, 1, 0);
}

// --- 7. Lookup lists -------------------------------------------------------------------------

void tw_DefLists()
{
    ll7init(16);
    // One lookup list for a goods field. `tag` orders the source table, and col1 and col2 are
    // field numbers of that source, not of the goods table. The VAT rate (38) is the odd one of
    // the dictionary lists: it goes by SLOW_TX2 and shows TEXT2 at 1200 with TEXT1 only 1 wide,
    // where the others do the reverse.
    struct List {
        std::int16_t field;
        bool dictionary; // SLOWNIK, else OSOBY
        const char* tag;
        std::int16_t width, rows;
        int group; // 0: no key prefix
        std::int16_t col1, width1, col2, width2;
    };
    // Dictionary fields: 6 TEXT1, 7 TEXT2; OSOBY: 5 NAZWASK and the computed 31.
    const List lists[] = {
        {54, true, "SLOW_TX1", 1700, 4, 7, 6, 1700, 7, 1},      {36, true, "SLOW_TX1", 1000, 4, 3, 6, 1000, 7, 1},
        {58, true, "SLOW_TX1", 1200, 5, 16, 6, 1200, 7, 1},     {38, true, "SLOW_TX2", 0, 4, 26, 7, 1200, 6, 1},
        {55, false, "DkNazwaSk", 2300, 4, 0, 5, 1700, 31, 500},
    };
    for (const List& l : lists) {
        const std::int16_t handle = ll7addFieldDef(hTowHurt, l.field, l.dictionary ? slow4handle() : hOsoby,
                                                   QString::fromLatin1(l.tag), 1, l.width, 524);
        // A list that couldn't be created is passed over, since the calls below need its handle;
        // the remaining lists are still built.
        if (handle <= 0) continue;
        ll7setLook(handle, l.rows, 1, 1, 0xC0C0C0, 0);
        // The dictionary holds many groups in one table, so the prefix of branch and group limits
        // the list to its own, for example group 3 for the unit of measure. The producers have
        // group 0 and get no prefix. The branch id must be known by now.
        if (l.group > 0) ll7setPrefix(handle, slow4keyNr(fl4.branchId, l.group, -1));
        ll7addCol(handle, 1, l.col1, l.width1, QString(), QString());
        ll7addCol(handle, 2, l.col2, l.width2, QString(), QString());
    }
}

// --- 8. The column menu ----------------------------------------------------------------------

void tw_DefColumnMenu()
{
    pm7Init();
    pm7SetLook(-1, 0);
    // The number becomes the command text, so 21 gives "C,21". It is a code of this menu and not a
    // field number: the goods number is 21 here but field 3 in the column sets. Don't mix the two
    // when adding a column.
    auto item = [](int16 level, int16 icon, const QString& caption, int code) {
        pm7AddItem(level, icon, caption, QStringLiteral("C,%1").arg(code));
    };
    QString caption;
    pm7AddTitle(1, QStringLiteral("  Wstaw kolumę..."), QStringLiteral("ALL"), 0);
    // A submenu is an entry on its parent's level, followed by a title and items one level deeper.
    // The level passed with each item, not any closing call, decides where it goes, so these calls
    // must stay together and in this order.
    pm7AddSub(1, QStringLiteral("Kolumny standardowe"), QStringLiteral("X"), 0);
    pm7AddTitle(2, QStringLiteral(" Kolumny standardowe"), QString(), 0);
    item(2, 38, QStringLiteral("Numer towaru"), 21);
    item(2, 38, QStringLiteral("Nazwa towaru"), 20);
    if (extraField("NAZWA2", &caption)) item(2, 38, caption, 34);
    if (extraField("NUM2", &caption)) item(2, 38, caption, 36);
    item(2, 38, QStringLiteral("Producent"), 35);
    item(2, 38, QStringLiteral("Rok produkcji"), 40);
    item(2, 38, QStringLiteral("Jednostka miary"), 22);
    item(2, 38, QStringLiteral("JM/opakowanie"), 23);
    item(2, 38, QStringLiteral("Grupa towaru"), 24);
    pm7AddSub(2, QStringLiteral("Ceny sprzedaży"), QStringLiteral("X"), 0);
    pm7AddTitle(3, QStringLiteral(" Ceny sprzedaży"), QString(), 0);
    // Codes 29 and 30 are offered in both cases and only their captions change, as in the column
    // sets. The retail prices and the retail margin exist in this menu only when there are two
    // prices.
    if (twOnePrice) {
        item(3, 37, QStringLiteral("Cena sprzedaży netto"), 29);
        item(3, 37, QStringLiteral("Cena sprzedaży brutto"), 30);
    } else {
        item(3, 37, QStringLiteral("Cena hurtowa"), 29);
        item(3, 37, QStringLiteral("Cena hurt. brutto"), 30);
        item(3, 37, QStringLiteral("Cena detaliczna"), 31);
        item(3, 37, QStringLiteral("Cena detal. brutto"), 32);
        item(3, 38, QStringLiteral("Marża w detal. do hurt. (%)"), 38);
    }
    item(3, 38, QStringLiteral("Stawka VAT"), 26);
    item(2, 38, QStringLiteral("SWW"), 27);
    item(2, 38, QStringLiteral("Marża (dla PZ)"), 25);
    item(2, 38, QStringLiteral("Pole selekcji"), 28);
    item(2, 38, QStringLiteral("Kod kreskowy"), 37);
    item(2, 38, QStringLiteral("Waga jednostki"), 42);
    if (tw_TaxLedgerInstalled()) item(2, 38, QStringLiteral("Sposób księg. zakupu"), 41);
    // Optional fields 1 to 5 have menu codes 45 to 49 (44 + i), while their goods fields are 29 to
    // 33. Undefined ones leave gaps in the codes, so a code always means the same field.
    for (int i = 1; i <= 5; ++i)
        if (extraField(QStringLiteral("Pole%1").arg(i).toLatin1().constData(), &caption)) item(2, 38, caption, 44 + i);
    item(2, 38, QStringLiteral("Pole opisowe"), 33);
    item(1, 36, QStringLiteral("Stan ilościowy (bieżący)"), 15);
    item(1, 36, QStringLiteral("Stan dyspoz. (bieżący)"), 16);
    item(1, 36, QStringLiteral("Stan minimalny"), 17);
    item(1, 36, QStringLiteral("Stan ilościowy (data)"), 18);
    item(1, 36, QStringLiteral("Stan glob. wg rozliczeń G/F/P"), 56);
    item(1, 35, QStringLiteral("Bieżąca wartość magazynu (netto)"), 1);
    item(1, 35, QStringLiteral("Wartość magazynu (netto, data)"), 6);
    item(1, 39, QStringLiteral("Wielkość sprzedaży  (z WZ/ZZ RO/ZO)"), 2);
    item(1, 35, QStringLiteral("Wartość sprzedaży (netto, w cen.zak)"), 3);
    item(1, 35, QStringLiteral("Wartość sprzedaży (netto, w cen.sprz)"), 4);
    item(1, 37, QStringLiteral("Zysk ze sprzedaży (netto)"), 5);
    pm7AddSub(1, QStringLiteral("Dane nt. zakupów..."), QStringLiteral("X"), 0);
    pm7AddTitle(2, QStringLiteral(" Dane na temat zakupów"), QString(), 0);
    item(2, 37, QStringLiteral("Ostatnia cena zakupu (netto)"), 51);
    // The same code 54 in both cases; only the caption says whether the margin is reckoned for
    // wholesale prices.
    item(2, 35,
         twOnePrice ? QStringLiteral("Marża % wg ost. dostawy")
                    : QStringLiteral("Marża % wg ost. dostawy (dla cen hurt.)"),
         54);
    item(2, 12, QStringLiteral("Ostatni dostawca z PZ/PC"), 52);
    item(2, 12, QStringLiteral("Dane ostatniej PZ/PC"), 53);
    if (tw_ExpiryDates()) {
        item(1, 38, QStringLiteral("Minimalna data ważności"), 57);
        item(1, 38, QStringLiteral("Stan z datami ważności"), 60);
    }
    item(1, 38, QStringLiteral("Lokalizacja"), 14);
    pm7AddSub(1, QStringLiteral("Dane towarów w \"schowku\"..."), QStringLiteral("X"), 0);
    pm7AddTitle(2, QStringLiteral(" Dane towarów w \"schowku\""), QString(), 0);
    item(2, 37, QStringLiteral("Zapamiętana cena"), 58);
    item(2, 36, QStringLiteral("Zapamiętana ilość"), 59);
}

// --- 9. The filter builder -------------------------------------------------------------------

void tw_DefFilterBuilder()
{
    q1Init(1);
    const int16 d = q1AddDef(hTowHurt, QStringLiteral("Definiowanie filtrów do wyboru towarów"), 7000, 3000, 2, 4);
    // The texts for the expression and for its readable form end in a blank, which keeps them
    // apart from the value put after them, as in "CENA < 10".
    q1AddCond(d, twOnePrice ? QStringLiteral("Cena sprzedaży netto") : QStringLiteral("Cena hurtowa netto"), 5,
              QStringLiteral("CENA "), QStringLiteral(" Cena netto jest "), QStringLiteral("< 10"), QString());
    q1AddCond(d, twOnePrice ? QStringLiteral("Cena sprzedaży brutto") : QStringLiteral("Cena hurtowa brutto"), 5,
              QStringLiteral("CENAB "), QStringLiteral(" Cena brutto jest "), QStringLiteral("< 10"), QString());
    q1AddCond(d, QStringLiteral("Cena detaliczna netto"), 5, QStringLiteral("CENADET "),
              QStringLiteral(" Cena detaliczna netto jest "), QStringLiteral("< 10"), QString());
    q1AddCond(d, QStringLiteral("Cena detaliczna brutto"), 5, QStringLiteral("CENADETB "),
              QStringLiteral(" Cena detaliczna brutto jest "), QStringLiteral("< 10"), QString());
    q1AddCond(d, QStringLiteral("Od producentów oznaczonych symbolem"), 4, QStringLiteral("#PRODSEL "),
              QStringLiteral("Producenci "), QStringLiteral("=X"), QString());
    // The VAT condition differs from the others: its expression text is empty, and it alone passes
    // a name, !VAT, as the last argument.
    q1AddCond(d, QStringLiteral("Stawka VAT    (zwolniona: (zw) )"), 3, QString(), QStringLiteral("Stawka Vat "),
              QStringLiteral("22"), QStringLiteral("!VAT"));
    q1AddCond(d, QStringLiteral("Numer SWW"), 4, QStringLiteral("SWW "), QStringLiteral("Numer SWW "), QString(),
              QString());
}
