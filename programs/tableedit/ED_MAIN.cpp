/*
 * Runs a window for browsing and editing one dbf table at a time. edMain registers the end routine
 * and edHook, then edStart builds the window, starts the engine, asks for a table and paints the
 * grid. Commands reach edHook as text and go on to functions that work through the shared handles
 * edTable and edGrid, which have to belong together: ed4OpenTable changes both when it swaps
 * tables. Opening, seeking and ending first flush the edited row and stop when the flush result
 * has bit 4 set. edEndSteps closes the tables and writes the settings.
 */
#include "programs/tableedit/ED_MAIN.h"

#include "programs/tableedit/EdForms.h"

#include "uiext/MVTblFrm.h"
#include "uiext/MV_START.h"
#include "uiext/MV_INI.h"
#include "uiext/MV_MENU.h"

#include "views/MV_G4EV.h"
#include "views/fwviews.h"
#include "views/g4editor.h"
#include "views/statusline.h"
#include "views/tabledefs.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_C4DLL.h"
#include "data/CB_ENGINE.h"
#include "data/CB_USER.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"

#include "ui/FBmpFrm.h"
#include "ui/MV_CR_KB.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_ICONS.h"
#include "ui/MV_SPY.h"
#include "ui/MV_TIMER.h"
#include "ui/MV_UTILS.h"
#include "ui/NO_FLH.h"
#include "ui/T_ACCESS.h"
#include "ui/fwstart.h"

#include "platform/forms/screen.h"
#include "platform/text/winpath.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>

// Serves both as the program's own settings section and as its display name, so a change here also
// changes the section that the preferences are read from.
const QString kEdSection = QStringLiteral("Edytor baz danych (dbf fox)");
dbHndl edTable = 0;
g4tHandle edGrid = 0;
// The folders of the last accepted OpenFrm entry, offered again the next time its fields are
// empty; ed4ShowInfo also builds its file paths from them.
QString edDataFolder, edIndexFolder;
// Set only after a successful opening with both an index folder and a list of index files;
// ed4SeekTag and checkIndex refuse to work without it.
bool edWithIndexes = false;

namespace {

// A QPointer turns null by itself when the window is destroyed, so grid() and edWindow() give null
// afterwards and not a dangling pointer.
QPointer<MVTblFrm> g_window;
QString g_name; // the open table's name as typed
QStringList g_indexFiles; // its index files
int g_seekField = 0; // the field SeekFrm searches
// Set by edEndSteps once the ending can no longer be refused. The end routine reads it to tell a
// refused ending from a repeated one.
bool g_ended = false;

QString u8(const char* s) { return QString::fromUtf8(s); }
QString path(const QString& winPath) { return winpath::resolve(winPath, fl4programFolder()); }

// Null before edStart makes the window and after its destruction; callers that may run at such a
// time have to test the result.
forms::Grid* grid() { return g_window ? g_window->DTable1 : nullptr; }

// The grid filled again from the table's current record, the skip bar in step.
void refill()
{
    // Row 0 holds the headings, so painting covers rows 1 to rows() - 1. Without a window or a
    // grid handle there is nothing to fill.
    forms::Grid* g = grid();
    if (!g || edGrid == 0) return;
    g4paintRows(edGrid, 1, g->rows() - 1);
    g4syncSkipBar(edGrid, g_window->SSkip1);
}

// The text of a column's heading. text() reads the current cell, so the cursor goes to row 0 for a
// moment and then back to where it stood. The window must exist.
QString heading(int col)
{
    forms::Grid* g = grid();
    const int r = g->row(), c = g->col();
    g->setRow(0);
    g->setCol(col);
    const QString t = g->text();
    g->setRow(r);
    g->setCol(c);
    return t;
}

// Rounds to one decimal by scaling by ten: 1536 bytes give 1.5, and 100 bytes give 0.0977, which
// becomes 0.1.
QString kilobytes(qint64 bytes) { return QString::number(std::round(double(bytes) / 1024.0 * 10.0) / 10.0, 'f', 1); }

// Reads the preferences for the check marks, so it has to run after ini7ReadPrefs. The command
// text in each FB tag, such as =SEEKTXT, must match a comparison in edHook; the commands of the F
// and SM tags are not handled there.
void defineMenus(MVTblFrm& w)
{
    struct Item {
        const char* caption;
        const char* tag;
        bool checked;
    };
    const ini7Prefs& p = ini7prefs();
    dm7Init(2, 6);
    dm7BeginForm(w);
    auto title = [](const char* caption, std::initializer_list<Item> items) {
        dm7AddTitle(u8(caption), QString());
        for (const Item& i : items) {
            dm7AddItem(u8(i.caption), u8(i.tag));
            // The call names no item: it marks the one just added, so it has to come before the
            // next dm7AddItem.
            if (i.checked) dm7SetChecked(-1);
        }
    };
    title("&Aplikacja", {{"-", "", false}, {"&Koniec   F12", "F<C=CLOSE><H 48>", false}});
    title("&Edycja",
          {{"&Wstaw pusty wiersz   F4", "F<C=NEW>", false},
           {"&Skasuj/odkasuj wiersz", "F<C=DEL>", false},
           {"-", "", false},
           {"Odśwież &tabelkę    F11", "F<C=TBLREFRESH><H 25>", false}});
    title("&Dane",
          {{"&Idź do rekordu             F1", "F<C=SEEK,600,0,4000><H 40>", false},
           {"&Szukaj wartości pola   F2", "FB<C=SEEKTXT>", false},
           {"Szukaj wg &klucza       F3", "FB<C=SEEKTAG>", false},
           {"&Filtr...              F7", "FB<C=FILTER>", false},
           {"-", "", false},
           {"&Otwórz bazę danych    F6", "FB<C=OPENDB>", false},
           {"I&nformacja o bazie    F8", "FB<C=SHOWINFO>", false},
           {"-", "", false},
           {"&Pakowanie bazy danych", "FB<C=PACK>", false},
           {"Sprawdzenie poprawności indeksu", "FB<C=CHECK>", false}});
    title("&Preferencje",
          {{"Pokazuj &skasowane wiersze", "SM<C SHOW_DEL><H 29>", false},
           {"Pokazuj podręczne &ikony", "SM<C SHOW_ICONS><H 26>", p.iconsShown != 0},
           {"Pokazuj belkę &statusu", "SM<C SHOW_STATUS><H 27>", p.statusShown != 0}});
    dm7Build(w);
}

// Registers the icon bar and the function keys from one table. Entries that are not shown, such as
// the one for F6, get a key but no icon, and their gap is not used.
void defineIcons(MVTblFrm& w)
{
    struct Entry {
        const char* tag;
        bool shown;
        int gap;
    };
    static const Entry entries[] = {
        {"FB<C=SEEKTXT><M 0,0><K KEY_F2><H 40>", true, 45}, {"FB<C=SEEKTAG><M 0,1><K KEY_F3><H 41>", true, 45},
        {"F<C=SEEK><M 0,1><K KEY_F1>", false, 0},           {"FB<C=FILTER><M 0,5><K KEY_F7><H 42>", true, 45},
        {"FB<C=OPENDB><M 0,1><K KEY_F6>", false, 0},        {"FB<C=SHOWINFO><M 0,1><K KEY_F8>", false, 0},
        {"F<C=TBLREFRESH><M 0,3><K KEY_F11>", false, 0},    {"F<C=NEW><M 0,2><K KEY_F4><H 44>", true, 45},
        {"F<C=DEL><M 0,3><K KEY_F5><H 45>", true, 15},      {"F<C=CLOSE><M 0,8><K KEY_F12><H 48>", true, 45},
    };
    fi7reset(FI7_DOWN);
    for (const Entry& e : entries) {
        if (e.shown)
            fi7addIcon(u8(e.tag), e.gap);
        else
            fi7addKey(u8(e.tag));
    }
    fi7build(w);
}

// Runs a long operation on the table under the hourglass and a notice; its result, the
// engine's error code cleared.
std::int16_t underNotice(const QString& notice, std::int16_t (*operation)(dbHndl))
{
    // Lasts until the function returns, so the hourglass also covers the flush and the repainting
    // of the grid.
    forms::WaitCursor hourglass;
    ib7showWait(notice);
    // The result is kept before the error code is reset, because pack shows its number to the user
    // and checkIndex bases its verdict on it.
    const std::int16_t r = operation(edTable);
    z4errorCode(0);
    z4flush(edTable);
    g4refresh(edGrid);
    ib7close();
    return r;
}

// Removes the rows marked as deleted for good, hence the question first. Any answer but yes leaves
// the table untouched.
void pack()
{
    if (ib7ask(u8("Czy potwierdzasz operację pakowania bazy danych (fizycznego usunięcia skasowanych rekordów) ?"), 36)
        != IB7_YES)
        return;
    const std::int16_t r = underNotice(u8("Trwa pakowanie bazy danych..."), z4pack);
    // Records move in a pack: the engine refuses it while another program has the table.
    if (r != 0) {
        suiteBeep();
        ib7msg(u8("Pakowanie bazy danych nie jest możliwe: baza jest używana przez inny program (błąd nr. ")
                   + QString::number(r) + QStringLiteral(")."),
               16);
    }
}

void checkIndex()
{
    // A table opened without its index files has nothing to compare its records with, so this is
    // settled before the user is asked anything.
    if (!edWithIndexes) {
        ib7msg(u8("Baza danych otwarta bez indeksu. Sprawdzenie nie jest możliwe."), 16);
        return;
    }
    // Two confirmations, the second about blocking other users on the network. It is asked only
    // after a yes to the first, and both must be yes.
    if (ib7ask(u8("Czy potwierdzasz wykonanie sprawdzenia indeku do bieżącej bazy danych (czas sprawdzenia jest "
                  "porównywalny z czasem reindeksacji) ?"),
               36)
            != IB7_YES
        || ib7ask(u8("UWAGA! Operacja sprawdzania indeksu zablokuje innych użytkowników działających w sieci. Czy "
                     "kontynuować?"),
                  36)
            != IB7_YES)
        return;
    const std::int16_t r = underNotice(u8("Trwa sprawdzanie indeksu..."), z4check);
    suiteBeep();
    ib7msg(r != 0 ? u8("Indeks NIE jest poprawny, konieczna jest reindeksacja...") : u8("Indeks poprawny."), 64);
    g4holdEditor();
}

// Sets or removes the row filter. An empty entry and a faulty expression both end with every
// filter removed; only the faulty one gives a message.
void filter()
{
    const QString expression
        = ib7input(QStringLiteral("Podaj filtr..."), u8("Wpisz wyrażenie zgodne z zapisem CodeBase."), QString())
              .trimmed();
    if (!expression.isEmpty() && z4setFilterExpr(edTable, expression) == 0) {
        st7setText(QStringLiteral("Aktywny filtr: ") + expression, 1);
    } else {
        if (!expression.isEmpty()) {
            // The failed expression leaves an engine error code behind; it is cleared here so that
            // a later check does not take it for its own.
            z4errorCode(0);
            suiteBeep();
            ib7msg(u8("Wyrażenie filtra jest błędne: ") + expression, 16);
        }
        z4setFilterExpr(edTable, QString());
        st7setText(QStringLiteral("Wszystkie pozycje"), 1);
    }
    // The record that was current may not pass the new filter, so the table goes to its first
    // record before the grid is drawn again.
    z4top(edTable);
    g4refresh(edGrid);
}

} // namespace

MVTblFrm* edWindow() { return g_window; }

// --- Opening --------------------------------------------------------------------------------

void ed4DefineColumns(dbHndl h)
{
    // Builds the columns from the open table's own structure, since the editor knows no table in
    // advance. Fields are numbered from 1, and a column carries its field's number.
    u4newTblDef(h, 1, 1, 3, u8("Pełne dane"));
    const int n = z4numFields(h);
    for (int i = 1; i <= n; ++i) {
        FIELD4* f = dbFldPtr(h, i);
        if (!f) continue;
        const QString name = cb::f4name(f).trimmed();
        const QChar type = QChar(cb::f4type(f));
        const int len = cb::f4len(f);
        // The first matching rule wins: a character field of 30 gets 2100, one of 20 gets 1500,
        // one of 10 stays at 1000, a field of 5 gets 750 and one of 3 gets 450. IDLAN gets 300
        // whatever its length.
        int width = 1000;
        if (name.compare(QLatin1String("IDLAN"), Qt::CaseInsensitive) == 0)
            width = 300;
        else if (type == QLatin1Char('C') && len >= 25)
            width = 2100;
        else if (type == QLatin1Char('C') && len >= 16)
            width = 1500;
        else if (len < 4)
            width = 450;
        else if (len < 8)
            width = 750;
        // The heading shows name, type, length and decimals: a character field NAME of 30 reads
        // NAME (C,30,0).
        u4addCol(i, width,
                 name + QStringLiteral(" (") + type + QLatin1Char(',') + QString::number(len) + QLatin1Char(',')
                     + QString::number(cb::f4decimals(f)) + QLatin1Char(')'),
                 QString());
    }
}

// Opens the table with its index files and makes it the current one. Returns 0 when a handle was
// obtained and -1 otherwise; edTable and g_indexFiles change only in the first case.
int ed4OpenFile(const QString& name, const QString& indexList, const QString& dataFolder, const QString& indexFolder)
{
    fl4optSet(FL4_NOCHECK);
    // Both lists stay empty: no expected fields or tags are given, as any table may be opened.
    const dbFieldList fields;
    const dbTagList tags;
    dbIndexList indexes{};
    QStringList names;
    for (const QString& item : indexList.split(QLatin1Char(','))) {
        const QString n = item.trimmed();
        // The first empty item ends the list, so "a, b,,c" gives only a and b. An empty list gives
        // no names and the table opens without index files.
        if (n.isEmpty() || names.size() == 10) break;
        names << n;
    }
    // A table has room for four index files: more are refused before anything is opened.
    if (names.size() > maxDbIndexes) return -1;
    for (int i = 0; i < names.size(); ++i) fl4defIndex(indexes[static_cast<std::size_t>(i)], names[i], 0, 0);
    const dbHndl h
        = fl4openIdx(name, dataFolder, indexFolder.isEmpty() ? dataFolder : indexFolder, fields, tags, indexes, 0);
    if (h == 0) {
        z4closeAll();
        return -1;
    }
    edTable = h;
    g_indexFiles = names;
    // A handle can come together with an engine error. The program is then told to end, yet 0 is
    // still returned, so the caller has to ask appEndCalled.
    if (const std::int16_t code = z4errorCode(-5); code != 0) {
        z4engineErrorBox(code);
        appEnd();
    }
    return 0;
}

// Asks for a table and opens it. With gridFlag 1 an existing grid is switched to the new table;
// edStart passes 0 because it paints the grid itself afterwards. Returns 1 when the user cancels
// or the opening fails, otherwise 0, also when the edited row could not be left and the present
// table stays.
int ed4OpenTable(int gridFlag)
{
    // 1.
    if (edTable != 0 && edGrid != 0 && (g4flushRow(edGrid) & 4)) return 0;
    // 2.
    OpenFrm& f = openFrm();
    // Only empty fields get the remembered folders, so a folder still in the form from last time
    // is kept.
    if (f.Text1[1]->text().trimmed().isEmpty()) f.Text1[1]->setText(edDataFolder);
    if (f.Text1[2]->text().trimmed().isEmpty()) f.Text1[2]->setText(edIndexFolder);
    // The caption carries the answer back. Cleared first, or an "OK" from an earlier use of the
    // same form would count as a new one.
    f.KeyCode->setCaption(QString());
    f.load();
    ut7showForm(f, 1);
    const QString name = f.Text1[0]->text().trimmed();
    if (f.KeyCode->caption() != QLatin1String("OK") || name.isEmpty()) return 1;
    try {
        // 3.
        const QString data = ut7addSlash(f.Text1[1]->text().trimmed());
        QString index = f.Text1[2]->text().trimmed();
        const QString list = f.Text1[3]->text().trimmed();
        // Both the folder and the file names are needed; with one of them missing the table opens
        // without indexes and FL4_NOINDEX is set.
        const bool withIndexes = !index.isEmpty() && !list.isEmpty();
        if (withIndexes) {
            index = ut7addSlash(index);
            fl4optClear(FL4_NOINDEX);
        } else {
            fl4optSet(FL4_NOINDEX);
        }
        // 4.
        if (!fl4tableExists(data, name)) {
            suiteBeep();
            showPlainMessage(QStringLiteral("Podana baz danych nie istnieje..."));
            return 1;
        }
        // 5.
        edDataFolder = data;
        // An index folder is remembered even when no index files were named; an empty one leaves
        // the earlier folder in place.
        if (!index.isEmpty()) edIndexFolder = ut7addSlash(index);
        // The grid is cleared before the table under it closes. From here the old table is gone:
        // if the opening fails, edTable stays 0 and edHook accepts only =OPENDB.
        if (gridFlag == 1 && edGrid != 0) g4clear(edGrid);
        z4closeAll();
        edTable = 0;
        if (ed4OpenFile(name, withIndexes ? list : QString(), data, withIndexes ? index : QString()) != 0) {
            suiteBeep();
            showPlainMessage(QStringLiteral("Błąd otwarcia bazy danych (lub indeksu)"));
            return 1;
        }
        // ed4OpenFile returns 0 even when an engine error made it call appEnd; the new handle must
        // not be used then.
        if (appEndCalled()) return 1;
        g_name = name;
        edWithIndexes = withIndexes;
        const dbHndl h = edTable;
        u4addRange(h, 1, QStringLiteral("x"), u8("Idź do rekordu numer"), 0, QString(), 2, QString(), QString());
        u4addFilter(h, 1, QStringLiteral("Wszystkie dane"), QString());
        ed4DefineColumns(h);
        z4hideDeleted(h, -1);
        z4setFilterExpr(h, QString());
        st7setText(QStringLiteral("Wszystkie pozycje"), 1);
        st7setText(QStringLiteral("Porządek nr wg rekordów"), 0);
        // An empty table has no record 1 to go to.
        if (z4recCount(h) > 0) z4go(h, 1);
        if (gridFlag == 1 && edGrid != 0) {
            forms::Grid* g = grid();
            edGrid = g4modifyTable(edGrid, h, 1);
            g4paintTable(edGrid);
            g->setColWidth(0, 600);
            refill();
            if (g->rows() > 1) g->setRow(1);
            if (g->cols() > 1) g->setCol(1);
        }
        if (g_window)
            g_window->setCaption(QStringLiteral("Edytor baz danych (") + data + name + QStringLiteral(".dbf)"));
        return 0;
    } catch (const std::exception&) {
        suiteBeep();
        showPlainMessage(QStringLiteral("Błąd otwarcia bazy danych (lub indeksu)"));
        return 1;
    }
}

// --- Order and seek by key ----------------------------------------------------------------

void ed4SeekTag()
{
    // Changes the order to a chosen tag and looks for a key in it. Needs a table opened with
    // indexes and a painted grid.
    if (edTable == 0 || !edWithIndexes || edGrid == 0) return;
    if (g4flushRow(edGrid) & 4) return;
    const dbHndl h = edTable;
    // Remembered as the place to return to when the key is not found or when only the order
    // changes.
    const std::int32_t rec = g4rowRecNo(edGrid, 0);
    if (rec > 0) z4go(h, rec);
    TagFrm& f = tagFrm();
    f.Opis->setCaption(QStringLiteral("Wart. klucza: ") + z4keyValue(h));
    f.TagCombo->clear();
    f.TagCombo->addItem(QString());
    const QString current = dbRanges[h].tag;
    int chosen = 0;
    // z4tagNext starts from an empty name and then continues from the tag it gave last, until it
    // returns an empty one. The current tag is preselected.
    for (QString t = z4tagNext(h, QString()); !t.isEmpty(); t = z4tagNext(h, t)) {
        f.TagCombo->addItem(t);
        if (t.compare(current, Qt::CaseInsensitive) == 0) chosen = f.TagCombo->listCount() - 1;
        // The count includes the empty first entry, so at most 200 tags are offered.
        if (f.TagCombo->listCount() > 200) break;
    }
    f.TagCombo->setListIndex(chosen);
    f.KeyCode->setCaption(QString());
    f.load();
    ut7showForm(f, 1);
    if (f.KeyCode->caption() != QLatin1String("OK")) return;
    const QString key = f.SeekKey->text().toUpper();
    QString tag = f.TagCombo->text().trimmed();
    // A seek needs both a key and a tag. With a tag but no key only the order changes; with a key
    // but no tag the key is ignored.
    if (!key.isEmpty() && !tag.isEmpty()) {
        z4setRange(h, 0, tag, QString(), QString());
        // The order has already been switched at this point and stays switched even if the key is
        // not found.
        if (z4seek(h, tag, key) != 0) {
            // Nothing found: the grid stays on the record it showed.
            suiteBeep();
            showPlainMessage(QStringLiteral("Nie znaleziono..."));
            if (rec > 0) z4go(h, rec);
        }
    } else {
        // The empty entry: record-number order; the table stays on the remembered record.
        z4setRange(h, 0, tag, QString(), QString());
        if (rec > 0) z4go(h, rec);
    }
    refill();
    st7setText(tag.isEmpty() ? u8("Porządek wg nr rekordów") : QStringLiteral("Porządek wg klucza: ") + tag, 0);
}

// --- Search and replace -------------------------------------------------------------------

void ed4SearchReplace(const QString& mode)
{
    // Called by SeekFrm with a mode: OK finds the next match, REP replaces one match and REPALL
    // goes on replacing to the end of the table. ed4SeekText must have set g_seekField before.
    SeekFrm& f = seekFrm();
    const dbHndl h = edTable;
    if (h == 0 || g_seekField <= 0) return;
    const QString needle = f.SeekTxt->text().toUpper();
    if (needle.isEmpty()) return;
    const bool whole = f.SeekOpt[1]->value() != 0;
    // Whole-field comparison uses at most 200 characters; otherwise the length of the searched
    // text decides how much of the field is compared.
    const int n = whole ? 200 : static_cast<int>(needle.size());
    const QString replacement = f.ReplaceTxt->text().trimmed();
    const bool forward = f.SeekDir[1]->value() == false;
    const bool fromCurrent = f.SeekOpt[0]->value() != 0;
    DATA4* d = dbData(h);
    const long count = cb::d4recCountDo(d);
    if (count <= 0) return;
    // Tests the record the table stands on, so d4go has to come first. Case is ignored. Without
    // the whole-field option the field must begin with the text: KOW finds Kowalski but not
    // Makowski.
    const auto matches = [&] {
        const QString v = z4readText(h, g_seekField).toUpper();
        return whole ? v.trimmed().left(n) == needle.left(n) : v.left(n) == needle;
    };
    const auto replace = [&](long rec) {
        std::int32_t r = static_cast<std::int32_t>(rec);
        // A record that cannot be locked is left unchanged and reported as false. The write is
        // flushed before the lock is released, so that others do not read the old value.
        if (z4lockWait(h, r, 5) != 0) return false;
        z4writeText(replacement, h, g_seekField);
        z4flush(h);
        z4unlock(h);
        return true;
    };
    long start = 0;
    if (fromCurrent) {
        start = g4rowRecNo(edGrid, 0);
        // A grid row without a valid record number starts the search from the end that suits the
        // direction.
        if (start <= 0 || start > count) start = forward ? 1 : count;
    }
    int replaced = 0;
    long last = 0;
    // 4. The starting record first, for a replace.
    if (mode == QLatin1String("REP") && start > 0 && cb::d4go(d, start) == 0 && matches()) {
        if (replace(start)) {
            g4putCell(replacement, edGrid, g_seekField);
            ++replaced;
            last = start;
        }
    }
    // 5. By record number, whatever the order, the filter and the deletion marks. Without
    // "from the current record" the first (last) record is visited too.
    if (last == 0 || mode == QLatin1String("REPALL")) {
        // With 100 records and a start at 40, forward visits 41 to 100 and backward 39 to 1.
        // Without the current record as a start the same loop runs from 1 or from 100.
        long r = fromCurrent ? start + (forward ? 1 : -1) : (forward ? 1 : count);
        for (; r >= 1 && r <= count; r += forward ? 1 : -1) {
            if (cb::d4go(d, r) != 0 || !matches()) continue;
            // Set before the replacement is tried: the grid goes to the last match found, while
            // the count in the message includes only records really written.
            last = r;
            if (mode == QLatin1String("OK")) break;
            if (replace(r)) ++replaced;
            if (mode == QLatin1String("REP")) break;
        }
    }
    // 6.
    if (last > 0) {
        cb::d4go(d, last);
        refill();
        forms::Grid* g = grid();
        if (g && g->rows() > 1) g->setRow(1);
        g4selectRow(edGrid);
        if (mode == QLatin1String("REPALL"))
            showPlainMessage(QStringLiteral("Znaleziono i zamieniono pole w ") + QString::number(replaced)
                             + QStringLiteral(" rekordach."));
    } else {
        suiteBeep();
        showPlainMessage(QStringLiteral("Nie znaleziono..."));
    }
    z4flush(h);
}

void ed4SeekText()
{
    if (edTable == 0 || edGrid == 0) return;
    if (g4flushRow(edGrid) & 4) return;
    forms::Grid* g = grid();
    const int col = g->col();
    // The grid column is turned into a field number here, and the search keeps to that field while
    // the form is open.
    g_seekField = g4colField(edGrid, col);
    SeekFrm& f = seekFrm();
    f.Opis->setCaption(QStringLiteral("Przeszukiwanie bazy w/g pola nr.") + QString::number(col) + QStringLiteral(" (")
                       + heading(col) + QStringLiteral(")"));
    // Set before the form is shown, because the searches run from inside the modal form and not
    // after it closes.
    f.onSearch = [](const QString& mode) { ed4SearchReplace(mode); };
    {
        // The table window ignores its own events while the window is open.
        G4Suppress busy(1);
        f.load();
        ut7showForm(f, 1);
    }
    if (g->rows() > 1) g->setRow(1);
}

// --- Information --------------------------------------------------------------------------

void ed4ShowInfo()
{
    if (edTable == 0) return;
    const dbHndl h = edTable;
    const QString table = edDataFolder + g_name + QStringLiteral(".DBF");
    // Starts at 1 for the deletion mark that precedes the fields in every dbf record: fields of 30
    // and 8 give 39 bytes.
    int recLen = 1;
    for (int i = 1; i <= z4numFields(h); ++i)
        if (FIELD4* f = dbFldPtr(h, i)) recLen += cb::f4len(f);
    const QString lb = QStringLiteral("\r\n");
    QString text = QStringLiteral("Rozmiar rekordu: ") + QString::number(recLen) + u8(" bajtów") + lb
        + u8("Ilość rekordów:  ") + QString::number(z4recCount(h)) + lb;
    // A file that cannot be found just leaves its lines out, here and for the index files below.
    if (const QFileInfo fi(path(table)); fi.isFile())
        text += u8("Wielkość pliku:  ") + kilobytes(fi.size()) + QStringLiteral(" Kb") + lb;
    for (const QString& x : g_indexFiles) {
        const QString index = edIndexFolder + x + QLatin1Char('.') + indexExtension;
        const QFileInfo fi(path(index));
        if (!fi.isFile()) continue;
        text += lb + QStringLiteral("Indeks: ") + index + lb + u8("Wielkość indeku: ") + kilobytes(fi.size())
            + QStringLiteral(" Kb") + lb;
    }
    ib7show(64, QStringLiteral("Informacja o bazie danych") + lb + table, text);
}

// --- The hook -------------------------------------------------------------------------------

void edHook(int16& code, int16&, int16&, int16& result)
{
    // Receives the program's events. Commands leave the result at 0; only a seek sets it, to 4
    // when the record was reached and to 1 when it was not.
    result = 0;
    if (code == EVNT_COMMAND || code == EVNT_MENU) {
        const QString command = evntS[0].trimmed().toUpper();
        if (command == QLatin1String("=OPENDB")) {
            ed4OpenTable(1);
        } else if (edTable == 0) {
            return;
        } else if (command == QLatin1String("=SEEKTXT")) {
            ed4SeekText();
        } else if (command == QLatin1String("=SEEKTAG")) {
            ed4SeekTag();
        } else if (command == QLatin1String("=SHOWINFO")) {
            ed4ShowInfo();
        } else if (command == QLatin1String("=PACK")) {
            pack();
        } else if (command == QLatin1String("=FILTER")) {
            filter();
        } else if (command == QLatin1String("=CHECK")) {
            checkIndex();
        }
        return;
    }
    if (code == EVNT_SEEK) {
        // The typed text is a record number.
        bool ok = false;
        const long n = evntS[0].trimmed().toLong(&ok);
        // The checks run from left to right, so z4go is called only with an open table and a
        // number from 1 to the record count. Text such as 12a fails the conversion.
        if (ok && n > 0 && edTable != 0 && n <= z4recCount(edTable)
            && z4go(edTable, static_cast<std::int32_t>(n)) == 0) {
            result = 4;
        } else {
            suiteBeep();
            result = 1;
        }
    }
}

// --- Start and end ----------------------------------------------------------------------------

void edStart()
{
    // 1.
    st7placeLowerTwoFifths();
    // The section has to be named before the preferences are read, and they must be read before
    // defineMenus, which takes its check marks from them.
    ut7setOwnSection(kEdSection);
    ini7ReadPrefs();
    edDataFolder = fl4.dataFolder;
    edIndexFolder = fl4.indexFolder;
    // 2.
    fbm7load();
    g_window = new MVTblFrm();
    fl4setMainWindow(g_window);
    g_window->load();
    fm4initFormats();
    kb7init(3);
    cr7init(3);
    kb7initKeys();
    defineMenus(*g_window);
    defineIcons(*g_window);
    g_window->iconDrag().wire(*g_window);
    kb7formLoad(*g_window);
    spy7setLabel(g_window->Spy);
    // 3.
    z4initEngine();
    // Without an engine no table can be opened, so the start stops here; edMain then looks at
    // appEndCalled.
    if (!dbEngine || appEndCalled()) return;
    // 4.
    if (ed4OpenTable(0) == 1) {
        appEnd();
        return;
    }
    if (appEndCalled()) return;
    // 5.
    MVTblFrm* w = g_window;
    tim7setTimer(*w->Timer1);
    st7init(w->StatusLine, 0, 1, -1, -1, -1, -1);
    std::int16_t def = 1;
    // The grid handle first comes into being here, after a successful opening. Later openings
    // reuse it through g4modifyTable.
    edGrid = u4paintTable(edTable, w->DTable1, def, G4K_FILE);
    st7setText(u8("Porządek wg nr rekordów"), 0);
    st7setText(QStringLiteral("Wszystkie pozycje"), 1);
    w->DTable1->setColWidth(0, 750);
    w->show(0);
    w->arrange();
    w->DTable1->setFocus();
}

bool edEndSteps()
{
    // Does the ending once and returns true when it is complete. False means either that it was
    // done before or that the edited row could not be left.
    if (g_ended) return false;
    if (dbEngine && edGrid != 0 && g4tableDb(edGrid) != 0) {
        try {
            // Only this refusal keeps the program running. An exception from the flush is
            // swallowed, so that a broken table cannot prevent the ending.
            if (g4flushRow(edGrid) & 4) return false;
        } catch (const std::exception&) {
        }
    }
    // Set before anything closes, so a second call made during the closing returns at once.
    g_ended = true;
    try {
        if (dbEngine) {
            // Tables close before the engine they belong to is shut down; clearing dbEngine then
            // keeps later code from using it.
            z4closeAll();
            cb::code4initUndo(dbEngine);
            dbEngine = nullptr;
        }
        ini7WritePrefs();
    } catch (const std::exception&) {
    }
    return true;
}

void edInstall(std::function<void()> end)
{
    // Registers the hook and the end routine and installs the framework parts. It comes before
    // edStart, which may already call appEnd.
    registerProgram(edHook, std::move(end));
    // A maintenance tool: every right, the table repair always allowed.
    a4setAllRights();
    fl4setRightCheck([](int) { return true; });
    fw7install({fw7MessageBox, fw7NoBalloons, fw7NoPockets, fw7Grids, fw7CellEditor, fw7MemoryGrids, fw7TableCommands,
                fw7FollowSteps});
}

int edMain(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tableedit"));
    QGuiApplication::setApplicationDisplayName(kEdSection);
    edInstall([] {
        if (!edEndSteps()) {
            // False with g_ended unset means that the row refused to be left, so the ending is
            // called off. After a finished ending there is nothing to call off.
            if (!g_ended) appEndGoesOn();
            return;
        }
        // _Exit runs no destructors or exit handlers and need not write out buffered output, so
        // the streams are flushed first.
        std::fflush(nullptr);
        std::_Exit(0);
    });
    edStart();
    // The start may have asked for the end without the process stopping; the event loop is not
    // entered then.
    if (appEndCalled()) return 0;
    return app.exec();
}

void edResetForTests()
{
    // Brings the globals back to their initial values for the next test. The window goes first,
    // and deleting a null pointer is allowed, so a test that made no window can call this too.
    delete g_window;
    g_window = nullptr;
    edFormsResetForTests();
    // Only the handles are forgotten here; closing the tables is the work of edEndSteps.
    edTable = 0;
    edGrid = 0;
    edDataFolder.clear();
    edIndexFolder.clear();
    edWithIndexes = false;
    g_name.clear();
    g_indexFiles.clear();
    g_seekField = 0;
    g_ended = false;
}
