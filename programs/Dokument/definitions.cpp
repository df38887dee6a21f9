// The declarations of the start (part of AA_INIT): fast icons, command buttons, the range
// and filter of the lines table, the field kinds and flags, the lines column set and the
// lookup lists.

#include "programs/Dokument/AA_INIT.h"

#include "programs/Dokument/MVTblFrm.h"
#include "programs/Dokument/settings.h"

#include "views/MV_LL7.h"
#include "views/tabledefs.h"

#include "data/BQ_FILE.h"
#include "data/CB_USER.h"
#include "data/T3_DBF.h"
#include "data/dictionary.h"

#include "ui/MV_CR_KB.h"
#include "ui/MV_ICONS.h"
#include "ui/T_ACCESS.h"

#include <algorithm>

// A button's place in this array is the index of its FastButton control, and the numbers in
// g_order mean the same places. Moving a row here therefore changes which command each number in
// app_DefButtons stands for. For example 5 is DRUKUJ and 16 is FAKTURA.
const char* const kDokButtonTags[20] = {
    "FB <C=ZAPISZ><H 400><M 1, 0><K KEY_RETURN,1>",
    "FB <C=KOREKTA><H 406><M 1,2><K K,2>",
    "FB <C=NOWY><H 401><M 1,5><K N,2>",
    "FB <C=MR><H 413><M 1,6>",
    "FB <C=WZ><H 405><M 1,9><K W,2>",
    "FB <C=DRUKUJ><H 402><M 1,3><K D,2>",
    "FB <C=SKASUJ><H 404><M 1,12><K KEY_DELETE,2>",
    "FB <C=WYD><H 417><M 1,10><K Q,2>",
    "FB <C=PZ><H 407><M 1,8><K P,2>",
    "FB <C=PRZ><H 408><M 1,11>",
    "FB <C=MP><H 412><M 1,7> ",
    "FB <C=ZATWIERDZ><H 403><M 1,4><K Z,2>",
    "FB <C=MAINDOK><H 409><M 1,13><K E,2>",
    "FB <C=KOR><H 416><M 6,1>",
    "FB <C=ZWROT><H 410><M 6,3><K R,2>",
    "FB <C=KORZWROT><M 6,12><H 421>",
    "FB <C=FAKTURA><M 6,4><K F,2><H 418>",
    "FB <C=WHOKOR><M 6, 5><H 411>",
    "FB <C=GWAR><M 6, 11><H 420>",
    "FB <C=ZAMÓW><M 6, 10><H 419>",
};

namespace {

// Holds only zeros until app_DefButtons fills it, so a reader that comes earlier sees button 0
// twenty times.
std::array<int, 20> g_order{};

constexpr std::int32_t kListBack = 0x00C0C0C0; // RGB(192, 192, 192)
// The red part is in the lowest byte: 0x00EAFFFF reads from the right as FF, FF, EA, which is 255,
// 255, 234. Writing the value in the usual web order would swap red and blue.
constexpr std::int32_t kPanelBack = 0x00EAFFFF; // RGB(255, 255, 234)

} // namespace

// Registers the program's commands in the order of the table below, some as icons and the rest as
// keys only. The set depends on the user's rights at the moment of the call, so a later change of
// rights shows only after another call.
void app_DefIcons()
{
    struct Entry {
        bool icon;
        // Passed on for icons only; fi7addKey takes no gap, so the key-only rows leave it at 0. It
        // can be negative, as in the PRINT row with -10.
        int gap;
        // The number of the right the user must hold for this entry: 6 guards VIEW and PRINT, 10
        // guards ADDTOW.
        std::int16_t right; // 0: none
        const char* tag;
    };
    static const Entry entries[] = {
        {true, 0, 0, "FB <C=FIND><K KEY_F2><M 0,0><H 6> <0>"},
        {true, 0, 0, "FB <C=DOKTABLE><K KEY_F3><M 0,9><H 10> <8>"},
        {true, 45, 6, "F<C=VIEW,500,-200,5000><K KEY_F8><M 0, 3> <H 4> <4>"},
        {true, -10, 6, "F<C=PRINT><K KEY_F9><M 0, 4> <H 5> <5>"},
        {false, 0, 0, "FB<C=INSERTNEW><K KEY_F4>"},
        {true, 300, 0, "FB<C=DELTOW><K KEY_F5><M 0, 2><H 7> <2>"},
        {true, 45, 10, "FB <C=ADDTOW><K O,2><M 0, 7> <H 11> <7>"},
        {true, 90, 0, "FB <C=PERSONINFO><K I,2><M 0, 6> <H 12> <3>"},
        {false, 0, 0, "FB <C=MCHANGE><K M,2><M 0, 6>"},
        {true, 90, 0, "FB<C=TOWINFO><K Y,2><M 0,8><H 13><9>"},
        {false, 0, 0, "FB<C=TOWINFOPIC><K Y,4>"},
        {true, 600, 0, "F<C=CLOSE><M 0, 5><K KEY_F12><H 3>"},
        {false, 0, 0, "FB <C=SHOWDKMEMO><K KEY_?,2><M 0, 6>"},
        {false, 0, 0, "M<C=SHOWTABLE><K T,2><M 0, 8> <H 45>"},
        {false, 0, 0, "M<C GOODSFIND><K V,2><M 0, 8>"},
        {false, 0, 0, "M<C PARTYFIND><K X,2><M 0, 8>"},
        {false, 0, 0, "FB<C SERVICE><K KEY_F11,6>"},
        {false, 0, 0, "FB<C SZUFLADA><K KEY_SPACE,2>"},
        {false, 0, 0, "FB<C PARKLIENT><K L,2>"},
        {false, 0, 0, "FB<C HISTADD><K \xC2\xBB,2>"}, // the key of code 187, "+" of the main keyboard
        {false, 0, 0, "FB<C RESZTA><K KEY_ADD,2>"},
    };
    fi7reset(FI7_DOWN);
    for (const Entry& e : entries) {
        // A user without the right gets neither the icon nor its key, and the entry's gap is left
        // out with it. Without right 6 the gaps 45 and -10 of VIEW and PRINT are both skipped.
        if (e.right != 0 && !a4hasRight(e.right)) continue;
        // The tags must be read as UTF-8: the two bytes C2 BB in the HISTADD row become the single
        // character 187, while a Latin-1 reading would give two characters.
        const QString tag = QString::fromUtf8(e.tag);
        if (e.icon)
            fi7addIcon(tag, e.gap);
        else
            fi7addKey(tag);
    }
    // The build comes after the loop so that it sees the whole set. Without a main window the
    // entries are still registered and only the building is left out.
    if (mainWindowExists()) fi7build(mainWindow());
}

// Prepares the twenty command buttons of the main window and then their order. The order does not
// depend on the window, so app_ButtonOrder gives a valid answer after this call even when no
// window exists.
void app_DefButtons()
{
    if (mainWindowExists()) {
        DokTblFrm& w = mainWindow();
        // Starts at 1 because control 0 is not loaded here, only used below if the window has it.
        // Controls already present are not loaded again, so the method can be called more than
        // once.
        for (int i = 1; i <= 19; ++i)
            if (!w.control(QStringLiteral("FastButton"), i)) w.loadElement(QStringLiteral("FastButton"), i);
        for (int i = 0; i <= 19; ++i) {
            forms::Control* b = w.control(QStringLiteral("FastButton"), i);
            if (!b) continue;
            // The tag has to be set before kbfshowButton, which receives nothing but the button
            // itself.
            b->setTag(QString::fromUtf8(kDokButtonTags[i]));
            kbfshowButton(*b);
            // Comes last so that each button ends hidden, whatever kbfshowButton did with it; a
            // command appears only when other code shows it.
            b->setVisible(false);
        }
    }
    // The retail profile puts the invoice button before the issue button.
    const bool retail = (fl4.tradingProfile & 8) != 0;
    // Each index from 0 to 19 must stand here exactly once, or a button would be lost or placed
    // twice. Only 7 (WYD) and 16 (FAKTURA) trade places: a tradingProfile of 12 has bit 8 set, so
    // 16 comes at position 13 and 7 at position 17, counted from 0; a profile of 4 gives the
    // reverse.
    g_order = {2, 0, 17, 1, 11, 14, 5, 4, 8, 12, 3, 10, 6, retail ? 16 : 7, 9, 13, 15, retail ? 7 : 16, 19, 18};
}

// Returns a reference to the shared array, not a copy, so a caller that keeps it sees the new
// order after the next app_DefButtons.
const std::array<int, 20>& app_ButtonOrder() { return g_order; }

void app_DefRanges()
{
    u4addRange(hTowDok, 1, QStringLiteral("Towary"), QStringLiteral("Towary"), 0, QStringLiteral("TDokIDF"), 2,
               QStringLiteral("_"), QStringLiteral("_"));
}

// The expression is constantly true, so this filter leaves no record out.
void app_DefFilters() { u4addFilter(hTowDok, 1, QStringLiteral("Wszyscy"), QStringLiteral(".TRUE.")); }

void app_DefFields()
{
    struct Field {
        int n;
        const char* kind;
        std::int16_t flags;
        // Left empty by nearly all rows; only fields 19 and 1 of hTowHurt give a default, "1", and
        // they are also the only ones with flag 1.
        const char* def = "";
    };
    // Applies one list of rows to one table, so a field number has meaning only together with the
    // handle before it: field 44 occurs for several tables with different kinds.
    auto declare = [](dbHndl h, std::initializer_list<Field> fields) {
        for (const Field& f : fields) u4setField(h, f.n, QString::fromUtf8(f.kind), f.flags, QString::fromUtf8(f.def));
    };
    declare(hTowDok,
            {{30, "VC ", 16}, {32, "VC ", 0},   {31, "VN ", 16}, {33, "VC ", 0},  {34, "VC ", 16},  {35, "VN ", 0},
             {37, "VC ", 32}, {29, "VC ", 0},   {9, "NŁ ", 160}, {36, "VŁ ", 32}, {43, "VŁ ", 256}, {42, "VN ", 16},
             {38, "VN ", 16}, {39, "VD ", 16},  {40, "VN ", 16}, {41, "VN ", 16}, {44, "VŁ ", 256}, {45, "VŁ ", 0},
             {10, "NŁ ", 16}, {49, "VN ", 128}, {47, "VC ", 0},  {46, "VŁ ", 0},  {48, "VD ", 0},   {56, "VC ", 16},
             {50, "VC ", 16}, {51, "VC ", 0},   {52, "VN ", 16}, {53, "VN ", 16}, {54, "VC ", 256}, {55, "VN ", 16}});
    declare(hDokument,
            {{11, "C  ", 128},
             {14, "D  ", 128},
             {40, "VD ", 128},
             {15, "D  ", 128},
             {12, "C  ", 128},
             {17, "NŁ ", 0},
             {16, "NŁ ", 0},
             {24, "NŁ ", 0},
             {19, "C  ", 128},
             {43, "VŁ ", 0},
             {44, "V  ", 0},
             {37, "VC ", 128},
             {45, "VC ", 128},
             {46, "VD ", 128},
             {47, "VC ", 128},
             {48, "VC ", 0},
             {51, "VŁ ", 0},
             {52, "VŁ ", 0},
             {53, "VN ", 16}});
    declare(hOsoby,
            {{44, "VC ", 0},
             {13, "VC ", 128},
             {35, "VC ", 128},
             {4, "C  ", 128},
             {5, "C  ", 128},
             {10, "C  ", 128},
             {6, "C  ", 128},
             {3, "N  ", 128},
             {30, "VC ", 128},
             {34, "VC ", 128},
             {31, "VC ", 0},
             {43, "VC ", 0}});
    declare(hTowHurt, {{39, "VC ", 0},   {9, "NŁ ", 128}, {10, "NŁ ", 128}, {11, "NŁ ", 128},    {12, "NŁ ", 128},
                       {20, "C  ", 128}, {3, "C  ", 128}, {21, "C  ", 128}, {15, "C  ", 128},    {37, "VC ", 0},
                       {38, "VC ", 0},   {54, "VC ", 0},  {36, "VC ", 0},   {19, "N  ", 1, "1"}, {1, "C  ", 1, "1"},
                       {44, "VC ", 0},   {45, "VC ", 0},  {40, "VN ", 0},   {55, "VC ", 0},      {58, "VC ", 0},
                       {56, "VC ", 0},   {57, "VC ", 0}});
    declare(hMagazyny, {{4, "C  ", 128}});
    declare(hTowMag, {{21, "V  ", 0}});
    // A goods item, a contractor (a producer too) and a document appended here take their ids
    // from the counters table, as the goods and contractors programs' own appends do: goods
    // and contractors are linked by these ids.
    if (hTowHurt != 0) u4setCounter(hTowHurt, 2, QStringLiteral("ThIDT"));
    // A handle of 0 means there is no table to attach the counter to, so it is passed over. The
    // number 2 is the id field in each of the three tables.
    if (hOsoby != 0) u4setCounter(hOsoby, 2, QStringLiteral("DkIDDK"));
    if (hDokument != 0) u4setCounter(hDokument, 2, QStringLiteral("DokIDF"));
}

// Describes the columns of the lines table from left to right. The fields used are among those
// app_DefFields declares for the same table.
void app_DefColumns()
{
    // Raises a narrow setting to 660 and keeps a wider one: 500 becomes 660, 800 stays. The result
    // is written back to appSettings, so other readers of the setting see the raised width too.
    appSettings.SzerokoscNumeru = std::max<std::int16_t>(appSettings.SzerokoscNumeru, 660);
    // Has to come before the u4addCol calls, which name neither table nor definition and so rely
    // on the one just started.
    u4newTblDef(hTowDok, 1, 2, 0, QStringLiteral("Towary netto"));
    u4addCol(30, 5, QStringLiteral("Idt"), QString());
    u4addCol(31, 400, QStringLiteral("Poz"), QString());
    u4addCol(32, appSettings.SzerokoscNumeru, QStringLiteral("Numer"), QString());
    u4addCol(33, 2220, QStringLiteral("Nazwa towaru/usługi"), QString());
    u4addCol(35, 705, QStringLiteral("Ilość"), QString());
    u4addCol(34, 405, QStringLiteral("J.M."), QString());
    u4addCol(37, 645, QStringLiteral("Rabat"), QString());
    u4addCol(36, 960, QStringLiteral("Cena netto"), QString());
    u4addCol(38, 960, QStringLiteral("War.netto"), QString());
    u4addCol(39, 435, QStringLiteral(" VAT"), QString());
    u4addCol(41, 960, QStringLiteral("War.Vat"), QString());
    u4addCol(40, 960, QStringLiteral("W.brutto"), QString());
}

// Defines the lookup lists in two steps: search or field creates a list and returns its handle,
// then finish gives it a look and columns. Handles needed later are kept in dokLists; the others
// are dropped, as those lists are tied to a field.
void app_DefLists()
{
    ll7init(28);
    // Right 14 decides the options of the contractor lists by name, short name and NIP. The
    // address list below gets 9 whatever the rights.
    const std::int32_t contractorOptions = a4hasRight(14) ? 75 : 9;
    const QString branch = fl4.branchId;
    struct Col {
        std::int16_t field;
        std::int16_t width;
        const char* before = "";
    };
    // A list's look and columns.
    auto finish = [&](std::int16_t h, std::int16_t rows, std::int16_t fixed, std::int16_t lines, std::int32_t back,
                      std::initializer_list<Col> cols, int prefixGroup = 0) {
        ll7setLook(h, rows, fixed, lines, back, 0);
        // Many lists share the table of slow4handle(), and a key built from the branch and a group
        // number tells their entries apart. Groups start above 0, so the default 0 means no
        // prefix.
        if (prefixGroup > 0) ll7setPrefix(h, slow4keyNr(branch, prefixGroup, -1));
        std::int16_t n = 0;
        // Columns are numbered from 1 in the order given: for goodsByName field 37 becomes column
        // 1 with width 320, field 56 column 2 and field 44 column 3.
        for (const Col& c : cols) ll7addCol(h, ++n, c.field, c.width, QString::fromUtf8(c.before), QString());
        return h;
    };
    // For a list that belongs to no field; code opens it through the handle kept in dokLists.
    auto search = [](dbHndl t, const char* tag, std::int16_t ret, std::int16_t width, std::int32_t options) {
        return ll7addDef(t, QString::fromLatin1(tag), ret, width, options);
    };
    auto field = [](dbHndl owner, std::int16_t f, dbHndl t, const char* tag, std::int16_t ret, std::int16_t width,
                    std::int32_t options) {
        // Ties the list to field f of the owner table, while t is the table being listed. The two
        // may differ: field 55 of the goods table lists contractors.
        return ll7addFieldDef(owner, f, t, QString::fromLatin1(tag), ret, width, options);
    };

    DokLists& d = dokLists;
    d.goodsByName = finish(search(hTowHurt, "ThNAZWA", 3, 3020, 2164302), 8, 1, 3, kPanelBack,
                           {{37, 320}, {56, 690}, {44, 6000}});
    // Only the two goods lists with the kPanelBack background get a panel; the wide variants do
    // not.
    ll7setPanel(d.goodsByName, 1);
    d.goodsByNumber
        = finish(search(hTowHurt, "ThNRT", 2, 3020, 2164236), 8, 1, 3, kPanelBack, {{37, 320}, {57, 750}, {44, 6000}});
    ll7setPanel(d.goodsByNumber, 1);
    d.goodsByNameWide = finish(search(hTowHurt, "ThNAZWA", 3, 5910, 590), 5, 1, 2, kListBack,
                               {{37, 320}, {56, 690}, {45, 3000}, {40, 990, " "}, {39, 1500}});
    d.goodsByNumberWide = finish(search(hTowHurt, "ThNRT", 2, 5910, 520), 5, 1, 2, kListBack,
                                 {{37, 320}, {57, 900}, {45, 2900}, {40, 990, " "}, {39, 1500}});
    d.contractorByName = finish(field(hOsoby, 4, hOsoby, "DkNAZWA", 2, 5950, contractorOptions), 10, 2, 1, kListBack,
                                {{44, 240}, {4, 3200}, {5, 1000}, {7, 2600}});
    d.contractorByShortName = finish(field(hOsoby, 5, hOsoby, "DkNAZWASK", 2, 3500, contractorOptions), 10, 2, 1,
                                     kListBack, {{44, 240}, {5, 1000}, {7, 1900}});
    finish(field(hMagazyny, 4, hMagazyny, "MgNAZWA", 2, 0, 524), 4, 1, 1, kListBack, {{3, 345}, {4, 2700}, {6, 1700}});
    finish(field(hDokument, 47, hMagazyny, "MgNAZWA", 2, 0, 524), 5, 1, 1, kListBack, {{3, 345}, {4, 5700}});
    finish(field(hOsoby, 30, hMagazyny, "MgNAZWA", 1, 3600, 590), 5, 1, 1, kListBack, {{4, 3000}, {3, 600}});
    d.contractorGroup
        = finish(field(hOsoby, 35, slow4handle(), "SLOW_TX1", 1, 0, 590), 4, 1, 1, kListBack, {{6, 1500}, {7, 1}});
    d.paymentForm
        = finish(field(hDokument, 37, slow4handle(), "SLOW_TX1", 1, 0, 590), 5, 1, 1, kListBack, {{6, 1700}, {7, 1}});
    d.transport
        = finish(field(hDokument, 44, slow4handle(), "SLOW_TX1", 1, 0, 590), 4, 1, 1, kListBack, {{6, 1700}, {7, 1}});
    finish(field(hTowHurt, 36, slow4handle(), "SLOW_TX1", 1, 0, 590), 4, 1, 1, kListBack, {{6, 1800}, {7, 1}}, 3);
    finish(field(hTowHurt, 54, slow4handle(), "SLOW_TX1", 1, 0, 590), 4, 1, 1, kListBack, {{6, 2000}, {7, 1}}, 7);
    // Runs on SLOW_TX2 and shows field 7, with field 6 only 1 wide. The other lists on this table
    // run on SLOW_TX1 and have the two widths the other way round.
    finish(field(hTowHurt, 38, slow4handle(), "SLOW_TX2", 1, 0, 524), 4, 1, 1, kListBack, {{7, 1200}, {6, 1}}, 26);
    finish(field(hTowHurt, 58, slow4handle(), "SLOW_TX1", 1, 0, 590), 5, 1, 1, kListBack, {{6, 1200}, {7, 1}}, 16);
    finish(field(hOsoby, 34, hOsoby, "DkNAZWA", 3, 3750, 2097676), 6, 1, 1, kListBack,
           {{44, 240}, {3, 540}, {4, 3300}, {43, 3500}});
    finish(field(hDokument, 45, hDokument, "DokNumer", 2, 3000, 590), 6, 1, 1, kListBack,
           {{76, 500}, {45, 1400}, {75, 900}});
    d.producer = finish(field(hTowHurt, 55, hOsoby, "DkNAZWASK", 3, 0, 524), 6, 1, 1, kListBack,
                        {{31, 340}, {3, 600}, {5, 1800}});
    d.nip = finish(field(hOsoby, 10, hOsoby, "DkNip", 2, 2300, contractorOptions), 7, 2, 1, kListBack,
                   {{44, 240}, {10, 1220}, {5, 1200}});
    d.address = finish(field(hOsoby, 6, hOsoby, "DkAdres", 2, 4500, 9), 7, 2, 1, kListBack,
                       {{44, 240}, {6, 1520}, {7, 900}, {4, 2100}});
}
