/*
 * Runs the window that edits user accounts, their groups and the rights of each group, on top of
 * the lists a4Users and a4Groups. acf_ControlShow loads the users file, fills the controls and
 * shows the form; the handlers and acf_Command then carry edits between controls and lists, and
 * =EXIT saves them. One State object holds the selection, the group drawn in the grid and a guard
 * that mutes the handlers while code changes controls. Edits stay in the controls until
 * acf_CommitUser (account) or acf_StoreGroupRights (flags and description) copies them, so moving
 * to another user or group without these drops them.
 */
#include "programs/Solvshell/AccessControl.h"

#include "programs/Solvshell/ACC_SUB.h"
#include "programs/Solvshell/PassFrm.h"
#include "programs/Solvshell/ShellPics.h"

#include "ui/MV_CR_KB.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_FRM.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"
#include "ui/T_ACCESS.h"

#include "platform/text/cp1250.h"
#include "platform/text/winpath.h"

#include <QCoreApplication>
#include <QDir>
#include <exception>
#include <memory>

// Optional hook, run just before the message that the current user is missing from the list and
// the program closes. An empty function is skipped.
std::function<void()> acf_announceEnd;
// Optional hook of =EXIT, run after the settings file may have been rewritten and just before
// a4SaveUserFile. Another workstation's save that lands here is not seen by the earlier check,
// only by the save itself.
std::function<void()> acf_beforeUsersSave;

namespace {

constexpr int kFormNumber = 5;
// Separator styles are negative, so one test (style < 0) tells a separator from a right, and a
// scan over sub-rights can stop at any style of 0 or less.
constexpr int SEP_LINE = -1;
constexpr int SEP_SPACE = -2;
// Decides whether a row enters the grid: LEDGERPOST and TAXBOOK rows need that program in the
// folder of targos.sys. The flags of rows left out are neither shown nor changed.
enum Shown { ALWAYS, LEDGERPOST, TAXBOOK };

// The catalogue of the rights the suite's programs test, in the grid's order.
struct RightRow {
    int number; // 0 for a separator
    int style; // 0 main right, 1 and 2 sub-rights; SEP_LINE, SEP_SPACE for separators
    Shown shown;
    // UTF-8 text; the leading blank of a sub-right indents it under its main right.
    const char* text;
};
// The order carries meaning: a sub-right belongs to the nearest row of style 0 above it, so moving
// a row can change the right it depends on. Right n is stored at rights[n - 1], so renumbering a
// row would tie it to another stored flag. A separator that closes an optional block is marked
// like the block: without taxbook the rows 120 to 127 and their closing line go together, and no
// two lines end up next to each other.
constexpr RightRow kRights[] = {
    {1, 0, ALWAYS, "Otwarcie okna z prawami dostępu"},
    {2, 1, ALWAYS, " Edycja danych i praw użytkowników i ich grup"},
    {3, 2, ALWAYS, " Podgląd praw dostępu innych użytkowników"},
    {0, SEP_LINE, ALWAYS, ""},
    {18, 0, LEDGERPOST, "Eksport danych do systemu FK"},
    {16, 0, ALWAYS, "Zmiana ustawień urządzenia fiskalnego"},
    {19, 0, ALWAYS, "Dostęp do danych firmy i komentarzy do raportów"},
    {6, 0, ALWAYS, "Dostęp do wydruków i podglądu raportów i zestawień"},
    {0, SEP_LINE, ALWAYS, ""},
    {20, 0, ALWAYS, "Uruchamianie aplikacji 'DOKUMENTY'"},
    {0, SEP_SPACE, ALWAYS, ""},
    {21, 0, ALWAYS, "Wystawianie i zatwierdzanie  dokumentów sprzedaży"},
    {22, 0, ALWAYS, "Wystawianie i zatwierdzanie  WZ (poza automatycznymi do dok. sprzedaży)"},
    {23, 0, ALWAYS, "Wystawianie i zatwierdzanie  ZZ (poza automatycznymi do korekt sprzedaży)"},
    {24, 0, ALWAYS, "Wystawianie i zatwierdzanie  PZ, PC, i faktur od dostawców"},
    {112, 0, ALWAYS, "Wystawianie i zatwierdzanie  zwrotów ZD, ZC oraz dokumentów RO i ZO"},
    {25, 0, ALWAYS, "Wystawianie i zatwierdzanie  MR i MP"},
    {26, 0, ALWAYS, "Wystawianie i zatwierdzanie  PW, RW, KM i Protokołów likwidacji"},
    {27, 0, ALWAYS, "Wystawianie Żądań zwrotu, Info o przecenie i Zamówień dla dostawców"},
    {0, SEP_SPACE, ALWAYS, ""},
    {34, 0, ALWAYS, "Poprawianie zatwierdzonych  dokumentów sprzedaży"},
    {35, 0, ALWAYS, "Poprawianie zatwierdzonych  WZ"},
    {36, 0, ALWAYS, "Poprawianie zatwierdzonych  ZZ"},
    {37, 0, ALWAYS, "Poprawianie zatwierdzonych  PZ, PC i faktur od dostawców"},
    {111, 0, ALWAYS, "Poprawianie zatwierdzonych  zwrotów ZD, ZC oraz dokumentów RO i ZO"},
    {38, 0, ALWAYS, "Poprawianie zatwierdzonych  MR i MP"},
    {39, 0, ALWAYS, "Poprawianie zatwierdzonych  PW, RW, KM i Protokołów likwidacji"},
    {40, 0, ALWAYS, "Poprawianie Żądań zwrotu, Info o przecenie i Zamówień dla dostawców"},
    {0, SEP_SPACE, ALWAYS, ""},
    {28, 0, ALWAYS, "Poprawianie i zatwierdzanie dokumentów wpisanych przez innych użytkow."},
    {30, 0, ALWAYS, "Kasowanie dokumentów niezatw. wystawionych przez innych użytkowników"},
    {113, 0, ALWAYS, "Kasowanie faktur i rachunków do paragonów"},
    {31, 0, ALWAYS, "Kasowanie zatwierdzonych Spisów z natury"},
    {0, SEP_SPACE, ALWAYS, ""},
    {33, 0, ALWAYS, "Powtórny wydruk oryginału dokumentu"},
    {110, 2, ALWAYS, " Powtórzenie przesłania dokumentu do urządzenia fiskalnego"},
    {32, 0, ALWAYS, "Zmiana cen sprzedaży na wystawianych dokumentach sprzedaży i MR"},
    {29, 0, ALWAYS, "Przekraczanie na dokumentach ostatecznego terminu płatn. dla kontrahenta"},
    {0, SEP_SPACE, ALWAYS, ""},
    {41, 0, ALWAYS, "Dostęp do informacji o wystawieniu i ostatniej edycji dokumentu"},
    {43, 0, ALWAYS, "Zmiana ustawień automatcznego generowania dokumentów"},
    {0, SEP_LINE, ALWAYS, ""},
    {50, 0, ALWAYS, "Uruchamianie 'Kartoteki towarów i usług'"},
    {10, 0, ALWAYS, "Dopisywanie nowych towarów i usług (także w 'Dokumentach')"},
    {55, 0, ALWAYS, "Kasowanie, aktywacja i dezaktywacja towarów lub usług"},
    {54, 0, ALWAYS, "Edycja danych wpisanych towarów"},
    {58, 1, ALWAYS, " Edycja najbardziej istotnych danych  (Nr, nazwa, vat, SWW, producent)"},
    {56, 1, ALWAYS, " Edycja cen sprzedaży towarów i usług (w tym zmiana pośrednio z PZ)"},
    {51, 2, ALWAYS, " Dokonywanie automatycznej przeceny oraz uaktualniana cennika"},
    {57, 0, ALWAYS, "Zmienianie selekcji towarów i usług"},
    {11, 0, ALWAYS, "Blokowanie i odblokowywanie towarów"},
    {52, 0, ALWAYS, "Definiowanie własnych filtrów wyboru towarów i usług"},
    {53, 0, ALWAYS, "Definiowanie własnych kolumn w tabeli towarów i usług"},
    {0, SEP_LINE, ALWAYS, ""},
    {45, 0, ALWAYS, "Uruchamianie aplikacji 'KONTRAHENCI'"},
    {14, 0, ALWAYS, "Dopisywanie nowych kontrahentów (także w 'Dokumentach')"},
    {46, 0, ALWAYS, "Kasowanie nigdzie nie występujących kontrahentów"},
    {47, 0, ALWAYS, "Edycja danych wpisanych kontrahentów"},
    {48, 2, ALWAYS, " Edycja najbardziej istotnych danych (Nr,nazwa,Adres,Nip,Konto,płat.)"},
    {49, 0, ALWAYS, "Zmienianie selekcji kontrahentów"},
    {44, 0, ALWAYS, "Blokowanie i odblokowywanie kontrahentów"},
    {0, SEP_LINE, ALWAYS, ""},
    {100, 0, ALWAYS, "Uruchamianie aplikacji 'NALEŻNOŚCI I ZOBOWIĄZANIA'"},
    {101, 0, ALWAYS, "Edycja należności"},
    {102, 2, ALWAYS, " Ręczne dopisywanie i kasowanie należności"},
    {103, 0, ALWAYS, "Dostęp do informacji o wystawieniu należności"},
    {0, SEP_LINE, ALWAYS, ""},
    {84, 0, ALWAYS, "Uruchamianie aplikacji 'PŁATNOŚCI'"},
    {85, 0, ALWAYS, "Wystawianie gotówkowych dokumentów kasowych KP i KW"},
    {83, 0, ALWAYS, "Wpisywanie bankowych dokumentów BP i BW"},
    {86, 0, ALWAYS, "Edycja dokumentów kasowych wystawionych przez siebie"},
    {89, 1, ALWAYS, " Edycja dokumentów kasowych wystawionych przez innych użytkowników"},
    {87, 2, ALWAYS, " Kasowanie dokumentów kasowych"},
    {88, 0, ALWAYS, "Dostęp do informacji o wystawieniu dokumentu kasowego"},
    {0, SEP_LINE, ALWAYS, ""},
    {92, 0, ALWAYS, "Uruchamianie aplikacji 'ROZLICZENIA'"},
    {93, 0, ALWAYS, "Przygotowywanie i zatwierdzanie rozliczeń dla dostawcy"},
    {90, 2, ALWAYS, " Przygotowywanie i zatwierdzanie korekt rozliczeń"},
    {91, 0, ALWAYS, "Zmienianie sposobu rozliczania towarów (też dla PZ/PC w 'Dokumentach')"},
    {0, SEP_LINE, ALWAYS, ""},
    {97, 0, ALWAYS, "Uruchamianie aplikacji 'RABATY'"},
    {98, 0, ALWAYS, "Dokonywanie zmian w tabeli rabatów"},
    {0, SEP_LINE, ALWAYS, ""},
    {94, 0, ALWAYS, "Uruchamianie aplikacji 'MAGAZYNY'"},
    {95, 0, ALWAYS, "Edycja wpisanych (w tym zmiana stanu) i dopisywanie nowych magazynów"},
    {96, 0, ALWAYS, "Zmienianie selekcji magazynów"},
    {0, SEP_LINE, ALWAYS, ""},
    {120, 0, TAXBOOK, "Uruchamianie 'KSIĘGI PRZYCHODÓW I ROZCHODÓW'"},
    {124, 0, TAXBOOK, "Otwarcie miesiąca do księgowania"},
    {121, 0, TAXBOOK, "Edycja danych w księdze i w rejestrach VAT"},
    {125, 1, TAXBOOK, " Ręczna zamiana numeracji wpisów w księdze"},
    {122, 1, TAXBOOK, " Odksięgowanie zaksięgowanych wpisów"},
    {123, 1, TAXBOOK, " Automatyczne księgowanie dokumentów"},
    {126, 1, TAXBOOK, " Wprowadzanie uzupełniających danych miesiąca"},
    {127, 2, TAXBOOK, " Wprowadzanie i edycja progów podatkowych"},
    {0, SEP_LINE, TAXBOOK, ""},
    {60, 0, ALWAYS, "Uruchamianie aplikacji 'SŁOWNIK'"},
    {64, 0, ALWAYS, "Edycja danych słownikowych (wszystkie grupy)"},
    {65, 1, ALWAYS, " Zmiana wartości domyślnych w słowniku"},
    {68, 1, ALWAYS, " Edycja i dopisywanie nowych grup kontrahentów"},
    {69, 1, ALWAYS, " Edycja i dopisywanie nowych grup towarów"},
    {67, 1, ALWAYS, " Edycja i dopisywanie nowych jednostek miary"},
    {73, 1, ALWAYS, " Edycja i dopisywanie nowych stanowisk kasowych"},
    {63, 1, ALWAYS, " Edycja i dopisywanie nowych kont dla należności i płatności"},
    {74, 1, ALWAYS, " Edycja i dopisywanie nowych grup rozliczeniowych"},
    {66, 1, ALWAYS, " Edycja i dopisywanie nowych rodzajów płatności"},
    {70, 1, ALWAYS, " Edycja i dopisywanie nowych środków transportu"},
    {61, 1, ALWAYS, " Modyfikacja schematów numeracji dokumentów"},
    {77, 1, TAXBOOK, " Edycja i dopisywanie nowych nazw rejestrów VAT"},
    {72, 2, ALWAYS, " Dopisywanie nowych walut i edycja wartości"},
    {0, SEP_LINE, ALWAYS, ""},
};

constexpr forms::Color kBlack = forms::rgb(0, 0, 0);
constexpr forms::Color kGrey = forms::rgb(128, 128, 128);
constexpr forms::Color kLightGrey = forms::rgb(192, 192, 192);
constexpr forms::Color kWhite = forms::rgb(255, 255, 255);

// State of the one open window, replaced as a whole by acf_ControlShow. Users and groups are kept
// as numbers from 1, with the entry at number - 1 and 0 for none. List positions count from 0 in a
// sorted list that omits deleted users, so a position can never stand in for a user number.
struct State {
    // Null while no window is open; acf_Command does nothing then.
    AccessControl* window = nullptr;
    int selectedUser = 0;
    // The group chosen in the combo box; acf_CommitUser writes it into the selected user's entry.
    int shownGroup = 0;
    int drawnGroup = 0; // the group the grid draws
    bool editable = false;
    // Flags or description in the controls differ from the list entry of drawnGroup; cleared where
    // the handlers store them.
    bool rightsChanged = false;
    // Above 0 the control handlers return at once. They test only for zero or not, so the
    // different values in use have the same effect on them.
    int guard = 0;
    int listPosition = -1; // of the selected user in the user list
    // The identifier as it stood when its box first got the focus after a selection, kept to undo
    // a rejected edit.
    QString idBeforeEdit;
    bool idRemembered = false;
    int gridRow = 0; // the grid's previous row
    // On only while fillWindow selects the current user; a missing entry then ends the program,
    // while later it just leaves nothing selected.
    bool opening = false;
    bool ended = false; // the suite manager was ended from inside the window
    // =EXIT renames the current user in a4User before the save is known to succeed, so this copy
    // is what a failed save puts back.
    a4UserRecord userAsLoaded; // the current user as the loaded users file holds him
};

State& st()
{
    // Built on the first call and kept for the life of the program; the window pointer inside is
    // cleared when the window closes.
    static State s;
    return s;
}

// Sets the guard for the code's own changes of controls and puts it back.
struct Guard {
    // The outer value is kept and restored, so guards nest. Callers that must not weaken an outer
    // guard pass the larger of the current value and their own.
    explicit Guard(int value) : kept(st().guard) { st().guard = value; }
    ~Guard() { st().guard = kept; }
    int kept;
};

QString upper(const QString& s) { return cp1250::upperText(s); }

// Accepts the program with or without the .exe ending, for example taxbook or taxbook.exe, in the
// folder that holds targos.sys.
bool programPresent(const QString& name)
{
    const QString folder = QFileInfo(a4sysFilePath()).absolutePath();
    return !winpath::findInFolder(folder, name).isEmpty() || !winpath::findInFolder(folder, name + ".exe").isEmpty();
}

// Null when nobody is selected or the number is out of range. The pointer goes into the vector, so
// it must not be used after a4Users has grown or been reloaded.
a4UserEntry* selected()
{
    const int n = st().selectedUser;
    return n >= 1 && n <= int(a4Users.size()) ? &a4Users[size_t(n - 1)] : nullptr;
}

// Null for 0, for the -1 that forces a redraw and for numbers past the end, so callers can pass
// shownGroup or drawnGroup unchecked.
a4GroupEntry* groupAt(int n) { return n >= 1 && n <= int(a4Groups.size()) ? &a4Groups[size_t(n - 1)] : nullptr; }

// The right's number sits as text in column 0. A separator row is added empty, its text converts
// to 0, and callers therefore treat 0 or less as no right. Reading goes through the grid's current
// cell, which is put back afterwards.
int rowNumber(AccessControl& w, int row)
{
    // Moving the current cell raises the grid's row change event; without the guard gridRowChanged
    // would take this for a move by the user.
    Guard g(std::max(st().guard, 4));
    const int c = w.ATbl->col(), r = w.ATbl->row();
    w.ATbl->setRow(row);
    w.ATbl->setCol(0);
    const int n = w.ATbl->text().toInt();
    w.ATbl->setRow(r);
    w.ATbl->setCol(c);
    return n;
}

QString cellText(AccessControl& w, int row, int col)
{
    Guard g(std::max(st().guard, 4));
    const int c = w.ATbl->col(), r = w.ATbl->row();
    w.ATbl->setRow(row);
    w.ATbl->setCol(col);
    const QString t = w.ATbl->text();
    w.ATbl->setRow(r);
    w.ATbl->setCol(c);
    return t;
}

// The strip holds a granted and a refused picture for each of the three styles: style 0 granted is
// cell 0, style 2 refused is 2 * 2 + 1 = 5, the last of the six.
QPixmap markOf(AccessControl& w, int style, bool granted)
{
    return w.PicOK->graphicCell(2 * std::max(style, 0) + (granted ? 0 : 1));
}

// The flag and the mark of one row.
void setFlag(AccessControl& w, int row, bool granted)
{
    Guard g(std::max(st().guard, 4));
    const int c = w.ATbl->col(), r = w.ATbl->row();
    w.ATbl->setRow(row);
    w.ATbl->setCol(1);
    // Column 1 is the flag's real storage while the grid is shown: flagOf reads this letter, and
    // the picture in column 2 only mirrors it. Both must be set together.
    w.ATbl->setText(granted ? QStringLiteral("T") : QStringLiteral("N"));
    w.ATbl->setCol(2);
    w.ATbl->setPicture(markOf(w, w.rowStyle[size_t(row)], granted));
    w.ATbl->setRow(r);
    w.ATbl->setCol(c);
}

bool flagOf(AccessControl& w, int row) { return cellText(w, row, 1) == QLatin1String("T"); }

void writeCurrentUser(AccessControl& w)
{
    w.panel[3]->setCaption(QStringLiteral("Bieżący użytkownik: ") + a4User.USERNAME + QStringLiteral(" (")
                           + a4User.USERFULLNAME + QStringLiteral(")"));
}

void markModified() { a4Modified = true; }

// The user list, the groups, the grid and the selection, from the lists as loaded.
bool fillWindow(AccessControl& w)
{
    // The order below matters. The lists must be filled before a selection can be found in them,
    // and the grid needs its rows before acf_SelectGroup can draw flags into them.
    writeCurrentUser(w);
    acf_FillUsers(*w.UserList);
    acf_FillGroups(*w.GroupList);
    acf_FillRights(w);
    // Clears the numbers of an earlier fill, which after a reload may point to other users and
    // groups.
    acf_ResetSelection();
    st().opening = true;
    acf_SelectUser(w, a4User.USERNAME);
    st().opening = false;
    // The program is already ending because the current user has no entry, so nothing more is
    // filled and the caller must not show the window.
    if (st().ended) return false;
    acf_SelectGroup(w);
    // acf_ApplyRights sets what the current user may do at all; acf_ApplySelection then narrows it
    // for the selected user and group. In the other order the group list of user 1 would be
    // enabled again.
    acf_ApplyRights(w);
    acf_ApplySelection(w);
    return true;
}

// After a save refused because another workstation saved: the window shows the file anew.
void reload(AccessControl& w)
{
    Guard g(1);
    // The edits are dropped, a rename of the current user with them: he is looked up in
    // the file under the name it holds.
    a4User = st().userAsLoaded;
    // Both lists are replaced here, so numbers and entry pointers taken before are void;
    // fillWindow finds the selection again.
    a4LoadUserFile(true);
    st().userAsLoaded = a4User;
    fillWindow(w);
}

// --- event handlers ----------------------------------------------------------------------------

void userListClick(AccessControl& w)
{
    State& s = st();
    if (s.guard) return;
    // Taken before the commit, as a rejected commit sets the list back to the old position.
    const int clicked = w.UserList->listIndex();
    // The boxes still hold the user being left, so his data must be stored before acf_SelectUser
    // overwrites them.
    if (acf_CommitUser(w)) {
        if (s.rightsChanged) {
            // Writes to drawnGroup, the group whose flags the grid still shows, and so must come
            // before acf_SelectGroup can draw another one.
            acf_StoreGroupRights(w);
            s.rightsChanged = false;
        }
        const QString id = w.UserList->list(clicked);
        acf_SelectUser(w, id);
        acf_SelectGroup(w);
        acf_ApplySelection(w);
        s.listPosition = w.UserList->listIndex();
        return;
    }
    // The commit was rejected for an empty or repeated identifier: the highlight returns to the
    // user being edited, and the guard keeps this from counting as another click.
    Guard g(1);
    if (s.listPosition >= 0 && s.listPosition < w.UserList->listCount()) {
        w.UserList->setListIndex(s.listPosition);
        // The list row followed the typing, so the old identifier is put back in both the row and
        // the box. The user's entry was never changed.
        if (s.idRemembered) {
            w.UserList->setList(s.listPosition, s.idBeforeEdit);
            w.UText0->setText(s.idBeforeEdit);
        }
    }
}

void identifierChanged(AccessControl& w)
{
    // Runs on every change of the identifier box and mirrors the text into the user's row. The
    // entry itself changes only in acf_CommitUser, which checks for repeats.
    State& s = st();
    if (s.guard) return;
    if (s.listPosition >= 0 && s.listPosition < w.UserList->listCount()) {
        Guard g(1);
        w.UserList->setList(s.listPosition, w.UText0->text());
    }
    markModified();
}

void selectAll(forms::TextBox& box)
{
    box.setSelStart(0);
    box.setSelLength(int(box.text().size()));
}

void groupListClick(AccessControl& w)
{
    State& s = st();
    if (s.guard) return;
    markModified();
    // The grid still shows the previous group here, so its edits are stored before the new group's
    // flags replace them.
    if (s.rightsChanged) {
        acf_StoreGroupRights(w);
        s.rightsChanged = false;
    }
    // Sets shownGroup and redraws the grid, while the user's own entry keeps its old group until
    // the next acf_CommitUser.
    acf_ShowGroupRights(w, w.GroupList->text());
    // The grid may be edited for one group and not for the next, as group 1 is locked.
    acf_ApplySelection(w);
}

// The keys the full-name box takes: blank, ".", "-", the letters and the Polish capitals
// (compared in upper case), and the control characters 7 and 8.
bool nameKey(int keyAscii)
{
    if (keyAscii == 7 || keyAscii == 8) return true;
    if (keyAscii < 0 || keyAscii > 255) return false;
    const unsigned char u = cp1250::upper(static_cast<unsigned char>(keyAscii));
    if (u == ' ' || u == '.' || u == '-' || (u >= 'A' && u <= 'Z')) return true;
    static const unsigned char polish[] = {0xA5, 0xC6, 0xCA, 0xA3, 0xD1, 0xD3, 0x8C, 0xAF, 0x8F};
    for (unsigned char p : polish)
        if (u == p) return true;
    return false;
}

// A change of the current row's flag by a key or a double click.
void changeFlag(AccessControl& w, int how) // 0 toggle, 1 grant, 2 refuse
{
    // The guard comes first, then the rule that only an editable grid changes; s.editable is off
    // without right 2 and for group 1.
    State& s = st();
    if (s.guard || !s.editable) return;
    const int row = w.ATbl->row();
    // Separators carry no number and have no flag to change.
    if (rowNumber(w, row) <= 0) return;
    const bool was = flagOf(w, row);
    const bool now = how == 0 ? !was : how == 1;
    // The flag is set first and then checked: acf_RightDependency looks at the current row as it
    // now stands and may take a grant back or refuse the sub-rights below.
    setFlag(w, row, now);
    acf_RightDependency(w);
    s.rightsChanged = true;
    markModified();
}

void gridRowChanged(AccessControl& w)
{
    State& s = st();
    if (s.guard) return;
    forms::Grid& g = *w.ATbl;
    const int row = g.row();
    // The current row may not rest on a separator. Moving down from row 2 to a separator at row 3
    // goes on to row 4, and moving up from row 4 goes to row 2. When the row beyond is outside the
    // grid or another separator, as below the last line, the previous row is kept.
    if (row >= 0 && row < int(w.rowStyle.size()) && w.rowStyle[size_t(row)] < 0) {
        const int dir = row >= s.gridRow ? 1 : -1;
        int target = row + dir;
        if (target < 0 || target >= g.rows() || w.rowStyle[size_t(target)] < 0) target = s.gridRow;
        // Setting the row raises this event again; the guard stops it from running a second time.
        Guard guard(5);
        g.setRow(target);
    }
    s.gridRow = g.row();
}

} // namespace

// --- the window ----------------------------------------------------------------------------------

AccessControl::AccessControl() : Form(QStringLiteral("AccessControl"))
{
    setCaption(QStringLiteral("Prawa dostępu dla użytkowników systemu"));
    setBorderStyle(forms::borderStyle::FixedDialog);
    setControlBox(false);
    forms::Font bold;
    bold.bold = true;

    panel[0] = add<forms::Panel3D>(QStringLiteral("Panel"), 0);
    panel[0]->move(0, 0, 9300, 7000);
    panel[0]->setCaption(QString());
    // There is no panel with index 1; the pointer is cleared so that it does not hold garbage.
    panel[1] = nullptr;
    panel[3] = add<forms::Panel3D>(QStringLiteral("Panel"), 3, panel[0]);
    panel[3]->move(60, 60, 9180, 390);
    panel[3]->setAlignment(1);
    panel[3]->setBevelOuter(1);
    panel[3]->setFont(bold);

    auto label = [this](int i, const char* text, int left, int top, int width) {
        caption[i] = add<forms::Label>(QStringLiteral("Caption"), i, panel[0]);
        caption[i]->setCaption(QString::fromUtf8(text));
        caption[i]->setBackStyle(0);
        caption[i]->move(left, top, width, 240);
    };
    label(0, "&Użytkownicy", 120, 540, 2400);
    UserList = add<forms::ListBox>(QStringLiteral("UserList"), panel[0]);
    UserList->setSorted(true);
    UserList->move(120, 780, 2400, 6000);
    label(1, "&Identyfikator", 2700, 540, 2400);
    UText0 = add<forms::TextBox>(QStringLiteral("UText"), 0, panel[0]);
    UText0->move(2700, 780, 2400, 330);
    UText0->setFont(bold);
    label(2, "&Nazwa użytkownika (nazwisko i imię)", 5280, 540, 3900);
    MText1 = add<forms::TextBox>(QStringLiteral("MText"), 1, panel[0]);
    MText1->move(5280, 780, 3900, 330);
    MText1->setTag(QStringLiteral("CX<X X>"));
    label(3, "&Grupa użytkowników", 2700, 1200, 2400);
    GroupList = add<forms::ComboBox>(QStringLiteral("GroupList"), panel[0]);
    GroupList->setStyle(2);
    GroupList->move(2700, 1440, 2400, 330);
    label(4, "&Opis grupy", 5280, 1200, 3900);
    UText2 = add<forms::TextBox>(QStringLiteral("UText"), 2, panel[0]);
    UText2->setMultiLine(true);
    UText2->setScrollBars(2);
    UText2->move(5280, 1440, 3900, 720);
    OnOffBox = add<forms::CheckBox>(QStringLiteral("OnOffBox"), panel[0]);
    OnOffBox->move(2700, 1860, 255, 255);
    OnOffLabel = add<forms::Label>(QStringLiteral("OnOffLabel"), panel[0]);
    OnOffLabel->setCaption(QStringLiteral("Pytaj o &hasło - rejestruj, kto wprowadza dane"));
    OnOffLabel->setBackStyle(0);
    OnOffLabel->setWordWrap(true);
    OnOffLabel->move(3000, 1830, 2160, 420);

    panel[2] = add<forms::Panel3D>(QStringLiteral("Panel"), 2, panel[0]);
    panel[2]->move(2700, 2280, 6480, 4600);
    panel[2]->setAlignment(0);
    panel[2]->setBevelOuter(1);
    panel[2]->setFont(bold);
    ATbl = add<forms::Grid>(QStringLiteral("ATbl"), panel[2]);
    ATbl->move(60, 300, 6360, 4240);

    PicOK = add<forms::PictureClip>(QStringLiteral("PicOK"));
    PicOK->setPicture(sh4markStrip());
    // One row of six pictures; markOf counts its cells on this layout.
    PicOK->setRows(1);
    PicOK->setCols(6);
    for (int i = 0; i < 2; ++i) {
        // Never shown themselves: these two images only hold the line pictures that
        // acf_AddSeparator copies into grid cells.
        PicLine[i] = add<forms::Image>(QStringLiteral("PicLine"), i);
        PicLine[i]->setPicture(sh4linePicture(i));
        PicLine[i]->setVisible(false);
    }

    sh4drawPictures();
    struct Button {
        int index;
        const char* tag;
    };
    // In display order, not by index. The names after C in the tags match the command texts
    // acf_Command compares, and acf_ApplyRights and acf_ApplySelection address the buttons by the
    // indexes given here.
    const Button buttons[] = {
        {3, "FB<C=EXIT><M 8,0><K KEY_RETURN,1>"},
        {5, "FB<C=PASS><M 8,1><K KEY_HOME>"},
        {0, "FB<C=NEWU><M 8,2>"},
        {1, "FB<C=NEWG><M 8,3>"},
        {2, "FB<C=DELU><M 8,4>"},
    };
    // Index 4 gets no button, so loops over the array have to skip null entries.
    for (forms::Image*& b : iBut) b = nullptr;
    int top = 120;
    for (const Button& b : buttons) {
        iBut[b.index] = add<forms::Image>(QStringLiteral("iBut"), b.index);
        iBut[b.index]->setTag(QString::fromLatin1(b.tag));
        iBut[b.index]->move(9360, top, 1800, 450);
        // Tops come out as 120, 660, 1440, 1980 and 2520: the wider step after the password button
        // sets the three editing buttons apart.
        top += b.index == 5 ? 780 : 540;
    }
    logo = add<forms::Image>(QStringLiteral("Logo"));
    logo->setPicture(sh4logo());

    // Handlers of the window's own controls (each does nothing while the guard is on).
    UserList->onClick = [this] { userListClick(*this); };
    UserList->onKeyDown = [this](int& keyCode, int&) {
        if (keyCode == 45 && !st().guard) {
            UText0->setFocus();
            keyCode = 0;
        }
    };
    UText0->onChange = [this] { identifierChanged(*this); };
    UText2->onChange = [] {
        if (st().guard) return;
        // The description is stored together with the flags by acf_StoreGroupRights, so it shares
        // their changed mark.
        st().rightsChanged = true;
        markModified();
    };
    MText1->onChange = [] {
        if (!st().guard) markModified();
    };
    UText0->onGotFocus = [this] {
        if (st().guard) return;
        State& s = st();
        // Only the first focus after a selection is remembered. Coming back to the box after a
        // partial edit would otherwise replace the original identifier with the edited one.
        if (!s.idRemembered) {
            s.idBeforeEdit = UText0->text();
            s.idRemembered = true;
        }
        selectAll(*UText0);
    };
    UText2->onGotFocus = [this] {
        if (!st().guard) selectAll(*UText2);
    };
    GroupList->onClick = [this] { groupListClick(*this); };
    OnOffBox->onClick = [] {
        if (!st().guard) markModified();
    };
    OnOffLabel->onClick = [this] {
        if (st().guard || !OnOffBox->visible() || !OnOffBox->enabled()) return;
        OnOffBox->setValue(OnOffBox->value() == 1 ? 0 : 1);
    };
    ATbl->onKeyPress = [this](int& keyAscii) {
        switch (keyAscii) {
            case ' ': changeFlag(*this, 0); break;
            case 'T':
            case 't': changeFlag(*this, 1); break;
            case 'N':
            case 'n': changeFlag(*this, 2); break;
            default: return;
        }
        // A handled key is cleared so that it goes no further; other keys return above and keep
        // their value.
        keyAscii = 0;
    };
    ATbl->onDblClick = [this] { changeFlag(*this, 0); };
    ATbl->onRowColChange = [this] { gridRowChanged(*this); };
    // The full-name box is framed by its Tag: keys of every other control go on.
    onKeyPress = [this](int& keyAscii) {
        forms::Control* active = activeControl();
        if (!active || ut7tagSection(active->tag(), QStringLiteral("X")) != QLatin1String("X")) return;
        if (!nameKey(keyAscii)) keyAscii = 0;
    };
    MText1->onGotFocus = [this] {
        if (!st().guard) selectAll(*MText1);
    };

    fr7setupForm(*this, kFormNumber);
    // The handler already in place after fr7setupForm is kept and run first, as assigning onLoad
    // would otherwise drop it.
    auto loaded = onLoad;
    onLoad = [this, loaded] {
        if (loaded) loaded();
        for (forms::Image* b : iBut)
            if (b) kbfshowButton(*b);
        // Last, because arrange places everything by the widths the panel and the buttons have by
        // then.
        arrange();
    };
}

void AccessControl::arrange()
{
    const int px = std::max(1, forms::Screen::twipsPerPixelX());
    const int frameW = std::max(0, width() - scaleWidth());
    const int frameH = std::max(0, height() - scaleHeight());
    // The window takes five sixths of the screen height, and the panels, the grid and the user
    // list stretch with it; the lower limits used below keep heights usable on a small screen.
    const int h = forms::Screen::height() * 5 / 6;
    // The main panel, the button column, the window frame and a margin of 120, less two pixels.
    // With 15 twips to a pixel this is 9300 + 1800 + 120 - 30 = 11190 plus the frame.
    const int w = panel[0]->width() + iBut[3]->width() + frameW - 2 * px + 120;
    move((forms::Screen::width() - w) / 2, (forms::Screen::height() - h) / 2, w, h);
    const int client = h - frameH;
    panel[0]->setHeight(client);
    panel[2]->setHeight(std::max(1200, h - 2710));
    ATbl->setHeight(std::max(600, panel[2]->height() - 360));
    UserList->setHeight(std::max(600, client - UserList->top() - 120));
    logo->move(iBut[3]->left(), client - 510);
    // The text column takes the grid's width less the fixed columns and the scroll bar.
    if (ATbl->cols() >= 4) ATbl->setColWidth(3, std::max(600, ATbl->width() - 690));
}

AccessControl* acf_window() { return st().window; }
QString acf_cellText(AccessControl& w, int row, int col) { return cellText(w, row, col); }

// Gives -1 for a right whose row is left out because its program is not installed. The argument
// must be above 0, since 0 would match the first separator.
int acf_rowOfRight(AccessControl& w, int right)
{
    for (int r = 0; r < w.ATbl->rows(); ++r)
        if (rowNumber(w, r) == right) return r;
    return -1;
}
int acf_selectedUser() { return st().selectedUser; }
int acf_shownGroup() { return st().shownGroup; }
bool acf_rightsEditable() { return st().editable; }

// --- the procedures -------------------------------------------------------------------------------

void acf_ControlShow()
{
    if (!a4checkRight(1)) return;
    State& s = st();
    // Drops everything left from an earlier window, the guard and the ended mark included.
    s = State{};
    auto window = std::make_unique<AccessControl>();
    AccessControl& w = *window;
    s.window = &w;
    // Declared after the window and therefore destroyed before it, so on every way out, exceptions
    // included, the form is unloaded while the object still exists and st().window is already
    // null.
    struct Close {
        std::unique_ptr<AccessControl>& window;
        ~Close()
        {
            st().window = nullptr;
            if (window->isLoaded()) window->unload();
        }
    } close{window};
    {
        // Covers loading and filling only. It must end before the form is shown, or every handler
        // would stay mute.
        Guard g(1);
        w.load();
        try {
            a4LoadUserFile(true);
            // Taken right after the load, before a commit can rename the current user.
            s.userAsLoaded = a4User;
        } catch (const std::exception& e) {
            showPlainMessage(QStringLiteral("acf_ControlShow na a4LoadUserFile: ") + QString::fromUtf8(e.what()));
            return;
        }
        try {
            // False means that the current user was not in the file and the program is ending.
            if (!fillWindow(w)) return;
        } catch (const std::exception&) {
            showPlainMessage(QStringLiteral("Err2"));
            return;
        }
    }
    // This call has to last until the window is hidden, because the window is destroyed as soon as
    // it returns.
    ut7showForm(w, 1);
}

void acf_Command(const QString& text)
{
    // A copy: the command's steps raise events that reuse the event texts.
    const QString command = text;
    State& s = st();
    if (!s.window) return;
    AccessControl& w = *s.window;
    // Mutes the control handlers for the whole command, message boxes and input boxes included;
    // the steps below update the lists and the state themselves.
    Guard g(2);
    if (command == QLatin1String("=PASS")) {
        if (s.selectedUser == 0) s.selectedUser = 1;
        // The commit stores a newly typed identifier first. a4SetPassword looks the user up by
        // exact identifier, so id must be read from the entry after this.
        if (!acf_CommitUser(w)) return;
        const a4UserEntry* u = selected();
        if (!u) return;
        const QString id = u->identifier;
        const QString password = a4AskNewPassword(id);
        // An empty answer leaves the password as it was.
        if (password.isEmpty()) return;
        a4SetPassword(id, password);
        markModified();
    } else if (command == QLatin1String("=EXIT")) {
        if (!a4Modified) {
            w.hide();
            return;
        }
        // Done without asking rightsChanged: storing unchanged flags and description gives the
        // same entry. It precedes the commit, so the edits of the group are in the list even when
        // the commit is rejected and the window stays open.
        acf_StoreGroupRights(w);
        if (!acf_CommitUser(w)) return;
        // Another workstation's save since the load is caught before the settings file
        // changes; the save below refuses one that comes in between.
        if (a4userFileChangedSinceLoad()) {
            // Called for its refusal: the save sees the newer file, shows the box and writes
            // nothing. The window then starts again from that file and the edits made here are
            // gone.
            a4SaveUserFile();
            reload(w);
            return;
        }
        // Has to be taken before the next line, since the ask-password switch is part of what is
        // kept.
        const a4AdminKept kept = a4KeepAdmin();
        a4AskPassword = w.OnOffBox->value() == 1;
        const a4UserEntry& admin = a4Users.front();
        bool sysWritten = false;
        // The settings file holds its own copy of the Administrator's identifier and password, so
        // it is rewritten only when user 1 has another identifier (compared without regard to
        // case) or was given a new password.
        if (upper(admin.identifier) != upper(a4AdminId) || admin.passwordSet) {
            QString stored = admin.password;
            // An entry from the previous file format still holds the password itself, while
            // a4ChangeAdmin expects the stored form, so it is hashed first.
            if (admin.plain) {
                bool ok = true;
                stored = a4HashPassword(admin.password, &ok);
                if (!ok) return;
            }
            sysWritten = a4ChangeAdmin(admin.identifier, stored, w.OnOffBox->value());
        }
        if (acf_beforeUsersSave) acf_beforeUsersSave();
        const int saved = a4SaveUserFile();
        if (saved != A4_SAVED) {
            // The users file keeps the Administrator it held: the settings file gets back
            // what it held too, and the current user his name in the file.
            if (sysWritten) a4RestoreAdmin(kept, true);
            a4User = s.userAsLoaded;
        }
        if (saved == A4_SAVE_CHANGED) {
            reload(w);
            return;
        }
        w.hide();
    } else if (command == QLatin1String("=DELU")) {
        // User 1 is the Administrator by position, whatever his identifier, and the settings file
        // mirrors him.
        if (s.selectedUser == 1) {
            suiteBeep();
            ib7setNext(0, 1, QStringLiteral("NODELADMIN"));
            ib7msg(QStringLiteral("Administratora nie można usunąć z listy użytkowników!"), 16);
            return;
        }
        a4UserEntry* u = selected();
        if (!u) return;
        suiteBeep();
        ib7setNext(0, 1, QStringLiteral("DELUSRASK"));
        if (ib7ask(QStringLiteral("Czy potwierdzasz usunięcie użytkownika ") + QStringLiteral("\r\n") + u->identifier
                       + QStringLiteral(" ?"),
                   36)
            != IB7_YES)
            return;
        // The row goes first, while listPosition still points to it. No commit is made, since the
        // edits of a deleted user have no use.
        if (s.listPosition >= 0 && s.listPosition < w.UserList->listCount()) w.UserList->removeItem(s.listPosition);
        // The entry stays in the vector with an empty identifier, which marks it as deleted, so
        // the numbers of the users after it do not shift.
        u->identifier.clear();
        acf_SelectUser(w, w.UserList->list(0));
        s.listPosition = w.UserList->listIndex();
        acf_SelectGroup(w);
        markModified();
    } else if (command == QLatin1String("=NEWU")) {
        // The boxes are about to show the new user, so the present one is stored or the command
        // ends here.
        if (!acf_CommitUser(w)) return;
        ib7setNext(0, 1, QStringLiteral("ENTERNEWUSR"));
        const QString id = ib7input(QStringLiteral("Dodanie nowego użytkownika"),
                                    QStringLiteral("Wpisz identyfikator nowego użytkownika."), QString());
        if (id.isEmpty()) return;
        for (const a4UserEntry& u : a4Users) {
            // Deleted entries do not block their old identifier. The comparison ignores case, so
            // ANNA is refused when Anna exists.
            if (u.identifier.isEmpty() || upper(u.identifier) != upper(id)) continue;
            suiteBeep();
            ib7setNext(0, 1, QStringLiteral("NOREPEATID"));
            ib7msg(QStringLiteral("Identyfikatory użytkowników nie mogą się powtarzać!"), 16);
            return;
        }
        // May move the entries of a4Users in memory; no entry pointer from before may be used
        // after it.
        a4AddUser(id);
        // The sorted list is built anew, so every position can shift, and the user is selected by
        // identifier rather than by position.
        acf_FillUsers(*w.UserList);
        acf_SelectUser(w, id);
        s.listPosition = w.UserList->listIndex();
        acf_SelectGroup(w);
        acf_ApplySelection(w);
        // Writes the shown group, and the identifier as full name when that box is empty, into the
        // new entry.
        acf_CommitUser(w);
        markModified();
    } else if (command == QLatin1String("=NEWG")) {
        ib7setNext(0, 1, QStringLiteral("ENTERNEWGRP"));
        const QString name = ib7input(QStringLiteral("Utworzenie nowej grupy użytkowników"),
                                      QStringLiteral("Wpisz nazwę nowej grupy użytkowników."), QString());
        if (name.isEmpty()) return;
        for (const a4GroupEntry& g : a4Groups) {
            if (g.name.isEmpty() || upper(g.name) != upper(name)) continue;
            ib7setNext(0, 1, QStringLiteral("NOREPEATGRP"));
            suiteBeep();
            ib7note(QStringLiteral("Nazwy grup użytkowników nie mogą się powtarzać!"));
            return;
        }
        // Saves the flag edits of the drawn group before the selection is set again below.
        acf_StoreGroupRights(w);
        a4AddGroup(name);
        acf_FillGroups(*w.GroupList);
        // Returns to the selected user's own group, not to the new one, as filling the combo box
        // has cleared its selection.
        acf_SelectGroup(w);
        markModified();
    }
}

bool acf_CommitUser(AccessControl& w)
{
    State& s = st();
    // Blanks around the identifier are not stored and do not make it different from an existing
    // one.
    const QString id = w.UText0->text().trimmed();
    if (id.isEmpty()) {
        suiteBeep();
        return false;
    }
    for (int i = 0; i < int(a4Users.size()); ++i) {
        const a4UserEntry& u = a4Users[size_t(i)];
        // The selected user is skipped so that he does not clash with himself, for instance when
        // only the case of his identifier changes; deleted entries are skipped as well.
        if (i + 1 == s.selectedUser || u.identifier.isEmpty() || upper(u.identifier) != upper(id)) continue;
        suiteBeep();
        ib7setNext(0, 1, QStringLiteral("NOREPEATID"));
        ib7msg(QStringLiteral("Identyfikatory użytkowników nie mogą się powtarzać!"), 16);
        return false;
    }
    a4UserEntry* u = selected();
    // With nobody selected there is nothing to store, which counts as success so that a new
    // selection can follow.
    if (!u) return true;
    QString fullName = w.MText1->text();
    while (fullName.endsWith(QLatin1Char(' '))) fullName.chop(1);
    if (fullName.isEmpty()) fullName = id;
    // Compared with the identifier still in the entry, so it must run before the entry is
    // overwritten. This is how a rename of the current user reaches a4User and the caption.
    if (upper(u->identifier) == upper(a4User.USERNAME)) {
        a4User.USERNAME = id;
        a4User.USERFULLNAME = fullName;
        writeCurrentUser(w);
    }
    u->identifier = id;
    u->fullName = fullName;
    // The group is stored as number and as name, and the two must agree, since the users file
    // records the name.
    u->group = std::int16_t(s.shownGroup);
    if (const a4GroupEntry* g = groupAt(s.shownGroup)) u->groupName = g->name;
    return true;
}

void acf_SelectUser(AccessControl& w, const QString& identifier)
{
    State& s = st();
    // An empty identifier selects the current user.
    const QString id = identifier.isEmpty() ? a4User.USERNAME : identifier;
    {
        Guard g(std::max(s.guard, 1));
        // The list row and the user number are looked up separately, because the list is sorted
        // and leaves out deleted users. Both need an exact match; without one the highlight goes
        // to the first row and selectedUser stays 0.
        int index = 0;
        for (int i = 0; i < w.UserList->listCount(); ++i)
            if (w.UserList->list(i) == id) {
                index = i;
                break;
            }
        if (w.UserList->listCount() > 0) w.UserList->setListIndex(index);
    }
    s.selectedUser = 0;
    for (int i = 0; i < int(a4Users.size()); ++i)
        if (!a4Users[size_t(i)].identifier.isEmpty() && a4Users[size_t(i)].identifier == id) {
            s.selectedUser = i + 1;
            break;
        }
    s.listPosition = w.UserList->listIndex();
    // The next focus of the identifier box remembers the identifier of this user.
    s.idRemembered = false;
    // While the window opens, the current user has to have an entry; without one the program is
    // closed. The ended mark tells fillWindow to stop.
    if (s.opening && s.selectedUser == 0) {
        suiteBeep();
        if (acf_announceEnd) acf_announceEnd();
        ib7msg(QStringLiteral("W liście użytkowników brak danych użytkownika bieżącego. Program zostanie zamknięty."),
               16);
        s.ended = true;
        appEnd();
        return;
    }
    const a4UserEntry* u = selected();
    if (!u) return;
    Guard g(std::max(s.guard, 1));
    w.UText0->setText(u->identifier);
    w.MText1->setText(u->fullName);
}

void acf_SelectGroup(AccessControl& w)
{
    State& s = st();
    if (const a4UserEntry* u = selected())
        if (u->group >= 1 && u->group <= int(a4Groups.size())) s.shownGroup = u->group;
    if (s.shownGroup <= 0) s.shownGroup = 1;
    {
        Guard g(std::max(s.guard, 1));
        int index = 0;
        const a4GroupEntry* shown = groupAt(s.shownGroup);
        for (int i = 0; shown && i < w.GroupList->listCount(); ++i)
            if (w.GroupList->list(i) == shown->name) {
                index = i;
                break;
            }
        if (w.GroupList->listCount() > 0) w.GroupList->setListIndex(index);
    }
    acf_ShowGroupRights(w, QString());
}

void acf_ShowGroupRights(AccessControl& w, const QString& groupName)
{
    State& s = st();
    // A name picks the group by exact match, and an unknown name keeps the present one. An empty
    // name draws shownGroup as already set.
    if (!groupName.isEmpty()) {
        for (int i = 0; i < int(a4Groups.size()); ++i)
            if (a4Groups[size_t(i)].name == groupName) {
                s.shownGroup = i + 1;
                break;
            }
    } else if (s.shownGroup == 0) {
        if (const a4UserEntry* u = selected()) s.shownGroup = u->group;
        // No group has this number, so the test below cannot take the grid as already drawn.
        s.drawnGroup = -1;
    }
    // The grid already shows this group. Returning here also keeps flag edits that have not been
    // stored yet.
    if (s.drawnGroup == s.shownGroup) return;
    const a4GroupEntry* g = groupAt(s.shownGroup);
    if (!g) return;
    forms::Screen::setMousePointer(forms::mousePointer::Hourglass);
    Guard guard(std::max(s.guard, 1));
    w.panel[2]->setCaption(QStringLiteral("  Prawa dostępu dla użytkowników z grupy  ") + g->name);
    w.UText2->setText(g->description);
    for (int r = 0; r < w.ATbl->rows(); ++r) {
        const int n = rowNumber(w, r);
        if (n <= 0) continue;
        // The number is checked before the array is read; right 112, for example, is at index 111,
        // and a number above 150 would be drawn as refused.
        setFlag(w, r, n <= A4_RIGHTS && g->rights[size_t(n - 1)]);
    }
    s.drawnGroup = s.shownGroup;
    forms::Screen::setMousePointer(forms::mousePointer::Default);
}

void acf_StoreGroupRights(AccessControl& w)
{
    State& s = st();
    // The drawn group, not the shown one: the controls hold its flags. Before the first drawing
    // drawnGroup is 0 and nothing is stored, so empty flag cells cannot wipe a group's rights.
    a4GroupEntry* g = groupAt(s.drawnGroup);
    if (!g) return;
    Guard guard(std::max(s.guard, 1));
    g->description = w.UText2->text();
    for (int r = 0; r < w.ATbl->rows(); ++r) {
        const int n = rowNumber(w, r);
        // Only rights with a row are written. Without taxbook, rights 120 to 127 have no rows and
        // keep the values loaded from the file.
        if (n <= 0 || n > A4_RIGHTS) continue;
        g->rights[size_t(n - 1)] = flagOf(w, r);
    }
}

void acf_ApplyRights(AccessControl& w)
{
    State& s = st();
    Guard g(std::max(s.guard, 1));
    // Right 2 allows editing accounts and groups. Without it the three buttons to add a user, add
    // a group and delete a user disappear and the boxes are locked.
    const bool edit = a4hasRight(2);
    for (int i : {0, 1, 2}) {
        w.iBut[i]->setEnabled(edit);
        w.iBut[i]->setVisible(edit);
    }
    for (forms::Control* c : std::initializer_list<forms::Control*>{w.UText0, w.MText1, w.UText2, w.GroupList})
        c->setEnabled(edit);
    s.editable = edit;
    w.UText2->setForeColor(edit ? kBlack : kLightGrey);
    w.GroupList->setForeColor(edit ? kBlack : kLightGrey);
    w.ATbl->setForeColor(edit ? kBlack : kGrey);
    // Without right 3 the user list is locked, so the selection stays on the current user.
    const bool others = a4hasRight(3);
    w.UserList->setEnabled(others);
    w.UserList->setForeColor(others ? kBlack : kWhite);
    // The ask-password switch is offered only to user 1, matched without regard to case.
    const bool administrator = !a4Users.empty() && upper(a4User.USERNAME) == upper(a4Users.front().identifier);
    w.OnOffLabel->setVisible(administrator);
    w.OnOffBox->setVisible(administrator);
    w.OnOffBox->setValue(a4AskPassword ? 1 : 0);
}

void acf_ApplySelection(AccessControl& w)
{
    State& s = st();
    Guard g(std::max(s.guard, 1));
    const a4UserEntry* u = selected();
    const bool edit = a4hasRight(2);
    // A user may change his own password without right 2; with it he may change anyone's.
    const bool pass = (u && u->identifier == a4User.USERNAME) || edit;
    w.iBut[5]->setEnabled(pass);
    w.iBut[5]->setVisible(pass);
    // Without right 2 acf_ApplyRights has locked the rest already, and the lines below would
    // unlock it.
    if (!edit) return;
    // User 1 cannot be moved to another group.
    const bool admin = s.selectedUser == 1;
    w.GroupList->setEnabled(!admin);
    w.GroupList->setForeColor(admin ? kGrey : kBlack);
    const bool firstGroup = s.shownGroup == 1;
    w.ATbl->setForeColor(firstGroup ? kGrey : kBlack);
    // The rights of group 1, the Administrators, are shown but cannot be changed; changeFlag
    // relies on this.
    s.editable = !firstGroup;
}

void acf_FillUsers(forms::ListBox& list)
{
    Guard g(std::max(st().guard, 1));
    list.clear();
    for (const a4UserEntry& u : a4Users)
        if (!u.identifier.isEmpty()) list.addItem(u.identifier);
}

void acf_FillGroups(forms::ComboBox& list)
{
    Guard g(std::max(st().guard, 1));
    list.clear();
    for (const a4GroupEntry& gr : a4Groups)
        if (!gr.name.isEmpty()) list.addItem(gr.name);
}

void acf_AddSeparator(AccessControl& w, bool line)
{
    Guard g(5);
    forms::Grid& grid = *w.ATbl;
    grid.addItem(QString());
    const int row = grid.rows() - 1;
    // rowStyle runs parallel to the grid rows, so each added row needs its entry at once.
    w.rowStyle.push_back(line ? SEP_LINE : SEP_SPACE);
    grid.setRowHeight(row, line ? 120 : 90);
    // A blank separator is just a low row; a line is drawn by pictures in all four cells.
    if (!line) return;
    const int r = grid.row(), c = grid.col();
    grid.setRow(row);
    for (int col = 0; col < 4; ++col) {
        grid.setCol(col);
        grid.setPicture(w.PicLine[col < 3 ? 0 : 1]->picture());
    }
    grid.setRow(r);
    grid.setCol(c);
}

void acf_FillRights(AccessControl& w)
{
    Guard g(std::max(st().guard, 1));
    forms::Grid& grid = *w.ATbl;
    grid.setRedraw(false);
    grid.setFixedRows(0);
    // The grid starts with one blank row, to which addItem appends; the row is removed at the end
    // together with its rowStyle entry.
    grid.setRows(1);
    grid.setCols(4);
    grid.setFixedCols(3);
    grid.setColWidth(0, 5);
    grid.setColWidth(1, 5);
    grid.setColWidth(2, 410);
    // The fixed columns take 5 + 5 + 410 = 420, which leaves 270 of the 690 for the scroll bar and
    // borders; a grid 6360 wide gets a text column of 5670.
    grid.setColWidth(3, std::max(600, grid.width() - 690));
    grid.setScrollBars(2);
    w.rowStyle.assign(1, SEP_SPACE);
    const bool ledgerpost = programPresent(QStringLiteral("ledgerpost"));
    const bool taxbook = programPresent(QStringLiteral("taxbook"));
    for (const RightRow& r : kRights) {
        if ((r.shown == LEDGERPOST && !ledgerpost) || (r.shown == TAXBOOK && !taxbook)) continue;
        if (r.number == 0) {
            acf_AddSeparator(w, r.style == SEP_LINE);
            continue;
        }
        // Tabs part the columns: number, flag (still empty), style, text. Right 2 becomes its
        // number, an empty cell, 1 and its text.
        grid.addItem(QString::number(r.number) + QStringLiteral("\t\t") + QString::number(r.style) + QLatin1Char('\t')
                     + QString::fromUtf8(r.text));
        w.rowStyle.push_back(r.style);
    }
    grid.removeItem(0);
    w.rowStyle.erase(w.rowStyle.begin());
    // The styles live in rowStyle now; column 2 shows only the marks.
    for (int r = 0; r < grid.rows(); ++r) {
        if (w.rowStyle[size_t(r)] < 0) continue;
        grid.setRow(r);
        grid.setCol(2);
        grid.setText(QString());
    }
    // The flag cells are empty now, so the next acf_ShowGroupRights must draw even if the same
    // group is shown again.
    st().drawnGroup = 0;
    grid.setRow(0);
    grid.setCol(3);
    st().gridRow = 0;
    grid.setRedraw(true);
}

void acf_RightDependency(AccessControl& w)
{
    State& s = st();
    Guard g(4);
    forms::Grid& grid = *w.ATbl;
    const int row = grid.row(), col = grid.col();
    const int style = w.rowStyle[size_t(row)];
    const bool granted = flagOf(w, row);
    // A sub-right cannot be granted while its main right is refused; the grant is taken back with
    // a beep. Styles 1 and 2 both depend on the main right and not on each other: right 3 needs
    // right 1 granted, whatever right 2 says.
    if (style > 0 && granted) {
        int main = row - 1;
        while (main >= 0 && w.rowStyle[size_t(main)] != 0) --main;
        if (main >= 0 && !flagOf(w, main)) {
            setFlag(w, row, false);
            suiteBeep();
        }
    } else if (style == 0 && !granted) {
        // Refusing a main right refuses its sub-rights as well, down to the next main right or
        // separator. Granting it again does not bring them back.
        for (int r = row + 1; r < grid.rows(); ++r) {
            const int rs = w.rowStyle[size_t(r)];
            if (rs <= 0) break;
            if (flagOf(w, r)) setFlag(w, r, false);
        }
    }
    grid.setRow(row);
    grid.setCol(col);
    (void)s;
}

void acf_ResetSelection()
{
    // Clears the selection only; the window pointer, the guard and the copy of the current user
    // stay, because a reload calls this while the window is open.
    State& s = st();
    s.selectedUser = 0;
    s.shownGroup = 0;
    s.drawnGroup = 0;
    s.rightsChanged = false;
    s.listPosition = -1;
    s.idRemembered = false;
    s.idBeforeEdit.clear();
}
