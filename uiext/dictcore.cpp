/*
 * Runs a dictionary program that shows one group of entries at a time in a single grid. The
 * variant supplies a description, hooks and a catalogue of group definitions; dc7Start then opens
 * the dictionary, paints one table with the full set of columns and shows definition 1.
 * dc7ShowGroup reshapes that same table for another group. Row edits arrive through
 * mirvaEventDict, which checks them, numbers new entries and maintains the default mark. The
 * append lock and the changed-default flag span several events of one write, so each write must
 * finish with its done or failed event.
 */
#include "uiext/dictcore.h"

#include "uiext/MVTblFrm.h"
#include "uiext/MV_INI.h"
#include "uiext/MV_MENU.h"

#include "views/MV_G4.h"
#include "views/g4editor.h"
#include "views/tabledefs.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_ENGINE.h"
#include "data/CB_STATE.h"
#include "data/CB_USER.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/dictionary.h"

#include "ui/MV_CR_KB.h"
#include "ui/MV_FLH1.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_ICONS.h"
#include "ui/MV_SPY.h"
#include "ui/MV_TIMER.h"
#include "ui/MV_UTILS.h"
#include "ui/PlugFrm.h"

#include "platform/forms/menu.h"
#include "platform/forms/screen.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <cstdio>
#include <cstdlib>
#include <vector>

// Stays 0 until dc7Start has painted the table; the cell helpers and dc7ShowGroup do nothing
// before that.
g4tHandle dc7Table = 0;

namespace {

QString g_description;
dc7PhaseHook g_phase;
MirvaEventProc g_perEvent;
std::vector<dc7Group> g_groups; // definition n at index n - 1
int g_declaring = 0; // the definition grpAddCol and grpSetView work on
// A definition's position in the catalogue, counted from 1, not the group number stored in the
// table; grpCurrent translates. 0 means that no group has been shown yet.
int g_current = 0;
// Set while a row is checked, used up by writeFields, and cleared when the write ends.
bool g_defaultChanged = false;
bool g_appendHeld = false; // the dictionary's append bytes held for a new entry's number
bool g_ended = false;
// A QPointer becomes null when the window is destroyed, so the tests for a missing window also
// hold after that.
QPointer<MVTblFrm> g_window;

// Without a hook each phase answers 0, which lets the start go on and adds no table flags.
int phase(int n) { return g_phase ? g_phase(n) : 0; }

dc7Group* declaring()
{
    return g_declaring >= 1 && g_declaring <= int(g_groups.size()) ? &g_groups[size_t(g_declaring - 1)] : nullptr;
}

void releaseAppend()
{
    // The flag makes a second call harmless, so each way out of a write, and the program's end,
    // can call this without knowing whether the lock is held.
    if (!g_appendHeld) return;
    g_appendHeld = false;
    slow4releaseAdd();
}

// The highest entry number of the group as the table holds it now (other workstations'
// entries included).
int highestInTable(const QString& branch, int group)
{
    const dbHndl h = slow4handle();
    if (h == 0) return 0;
    db4KeepState keep(h);
    // The group's view filter may hide entries. They must count here, or a hidden entry's number
    // could be given out again.
    z4setFilterExpr(h, QString());
    QString tag = QStringLiteral("SLOW_NR");
    // Numbers from 1 to 998 are looked at. If the range or its last record cannot be reached the
    // result is 0, and newRow then starts with 1.
    if (z4setRange(h, 1, tag, slow4keyNr(branch, group, 1), slow4keyNr(branch, group, 998)) != 0) return 0;
    if (z4bottom(h) != 0) return 0;
    return int(z4readLong(h, 3));
}

// The text of the cell of a field in the row being written.
QString rowCellText(int field)
{
    forms::Grid* g = g_window ? g_window->DTable1 : nullptr;
    if (!g || dc7Table <= 0) return QString();
    const int col = g4fieldCol(dc7Table, field);
    // evntI[1] is the grid row of the current write event; row 0 and rows past the end are
    // refused, as is a field without a column.
    if (col <= 0 || evntI[1] <= 0 || evntI[1] >= g->rows()) return QString();
    const int r = g->row(), c = g->col();
    // Text is read at the grid's current cell, so the cursor is moved there and afterwards put
    // back where the user had it.
    g->setRow(evntI[1]);
    g->setCol(col);
    const QString t = g->text();
    g->setRow(r);
    g->setCol(c);
    return t;
}

void putRowCell(int field, const QString& text)
{
    forms::Grid* g = g_window ? g_window->DTable1 : nullptr;
    if (!g || dc7Table <= 0) return;
    const int col = g4fieldCol(dc7Table, field);
    if (col <= 0 || evntI[1] <= 0 || evntI[1] >= g->rows()) return;
    const int r = g->row(), c = g->col();
    g->setRow(evntI[1]);
    g->setCol(col);
    g->setText(text);
    g->setRow(r);
    g->setCol(c);
}

// 32: an entry's first text cannot be removed; a changed default mark is noted.
void editedRow(dbHndl h)
{
    // The record still holds the old text at this point, so a blanked cell is refilled from it and
    // the edit goes on.
    if (rowCellText(6).trimmed().isEmpty()) {
        putRowCell(6, z4readStr(h, 6));
        suiteBeep();
    }
    // Just blank against non-blank counts: replacing one mark character by another is no change of
    // default.
    if (rowCellText(4).trimmed().isEmpty() != z4readStr(h, 4).trimmed().isEmpty()) g_defaultChanged = true;
}

// 33: a new entry without text is dropped; else it gets the group's next number, taken
// under the lock the dictionary's own additions take (another program adding an entry of
// the group included), held up to its append: two workstations never number two entries
// alike.
std::int16_t newRow(dbHndl h)
{
    if (rowCellText(6).trimmed().isEmpty()) {
        if (evntI[1] > 0) g4clearRow(dc7Table, evntI[1]);
        // A result of 1 refuses the row; mirvaEventDict passes it back to the caller.
        return 1;
    }
    (void)h;
    // The lock has to come before the highest number is read. Taken afterwards, another
    // workstation could add an entry in between and both would get the same number.
    if (slow4holdForAdd() != 0) {
        suiteBeep();
        return 1;
    }
    g_appendHeld = true;
    // Gaps are not filled: with entries 1, 2 and 5 the new one becomes 6. The number goes into the
    // grid cell, from where it is written with the row.
    putRowCell(3, QString::number(highestInTable(fl4.branchId, grpCurrent()) + 1));
    if (!rowCellText(4).trimmed().isEmpty()) g_defaultChanged = true;
    return 0;
}

// 35: the entry belongs to the group shown; a new default mark is made the group's only one.
void writeFields(dbHndl h)
{
    const dc7Group* d = dc7group(g_current);
    z4writeLong(grpCurrent(), h, 2);
    if (g_defaultChanged && d) {
        // Cleared before the work, so the change is handled once even if a further write event
        // follows.
        g_defaultChanged = false;
        // A record without a branch yet is treated as belonging to this program's own branch.
        const QString branch = z4readStr(h, 1).isEmpty() ? fl4.branchId : z4readStr(h, 1);
        z4flush(h);
        const int nr = int(z4readLong(h, 3));
        const bool wantDefault = !z4readStr(h, 4).trimmed().isEmpty();
        bool made = false;
        if (wantDefault) {
            // The operation tells no failure, and the entry's own mark is already written
            // with the row: the lock it takes, taken first, says whether it can work.
            const bool held = g_appendHeld;
            // A new entry already holds the lock from newRow, so it is neither taken again nor
            // released here; it must last until the append. An edited entry takes it just for this
            // operation and gives it back at once.
            if (held || slow4holdForAdd() == 0) {
                slow4setDefault(branch, d->group, nr, d->reserved);
                made = true;
                if (!held) slow4releaseAdd();
            }
        }
        if (made) {
            if (g4tableDb(dc7Table) != 0) g4refresh(dc7Table);
        } else if (wantDefault) {
            // The mark is taken out of both the record and the cell, so a failed change does not
            // leave the group with two defaults. The rest of the row is still written.
            z4writeStr(QString(), h, 4);
            putRowCell(4, QString());
            suiteBeep();
            g4holdEditor();
            ib7setNext(0, 0, QStringLiteral("SETDEFFAILED"));
            ib7msg(QStringLiteral("Zmiana wartości domyślnej nie powiodła się. Zablokowany dostęp do pliku."), 48);
        } else {
            // Removing a mark needs no lock and no change to other entries; the group is then left
            // without this default.
            slow4touch();
        }
        return;
    }
    g_defaultChanged = false;
    slow4touch();
}

void remoteCommand()
{
    const QString text = evntS[0];
    // The command is the first item of the text, compared without regard to case; unknown commands
    // are ignored.
    const QString name = ut7item(text, 1).trimmed().toUpper();
    MVTblFrm* w = g_window;
    if (!w) return;
    if (name == QLatin1String("APP_STATE")) {
        // The reply is two blanks, the window state limited to 0 to 2, and 1 or 0 for whether the
        // table's row 0 has a record. State 2 with a record gives "  21".
        evntS[1] = QStringLiteral("  ") + QString::number(std::clamp(w->windowState(), 0, 2))
            + (dc7Table > 0 && g4rowRecNo(dc7Table, 0) > 0 ? QStringLiteral("1") : QStringLiteral("0"));
    } else if (name == QLatin1String("MOVE")) {
        ut7placeWindow(*w, ut7item(text, 2).trimmed());
    }
}

} // namespace

QString dc7rowCell(int field) { return rowCellText(field); }
void dc7setRowCell(int field, const QString& text) { putRowCell(field, text); }

bool dc7engineErrorEnds()
{
    // No error gives false and leaves everything alone. Otherwise the user is told, the code is
    // reset and the program's end is requested; callers must stop at true.
    const std::int16_t code = z4errorCode(-5);
    if (code == 0) return false;
    ib7error(code,
             QStringLiteral("Nierozpoznany błąd nr.") + QString::number(code) + QStringLiteral("\r\n")
                 + QStringLiteral("Aby aplikacje mogły poprawnie operować danymi w środowiskach, gdzie działa "
                                  "wiele programów jednocześnie (np. WINDOWS, czy sieci komputerowe) muszą na "
                                  "czas pewnych operacji blokować pliki do wyłącznego użytku."),
             QStringLiteral("Koniec działania"));
    z4errorCode(0);
    appEnd();
    return true;
}

void dc7setVariant(const QString& description, dc7PhaseHook phaseHook, MirvaEventProc perEvent)
{
    // To be set before dc7Start, which reads the description and calls the phase hook from its
    // first steps on.
    g_description = description;
    g_phase = std::move(phaseHook);
    g_perEvent = std::move(perEvent);
}

const QString& dc7description() { return g_description; }

// --- The catalogue -------------------------------------------------------------------------

void grpInit(int count)
{
    // Discards all earlier definitions. With g_declaring at 0, grpAddCol and grpSetView have no
    // effect until grpAdd selects a definition.
    g_groups.assign(size_t(std::max(0, count)), dc7Group{});
    g_declaring = 0;
}

void grpAdd(int n, int group, const QString& title, int fixedExtra, int reserved, int optionBits)
{
    if (n < 1) return;
    // The catalogue may outgrow the count given to grpInit; skipped positions stay as blank
    // definitions. Growing can move the elements, so pointers from dc7group must not be kept
    // across this call.
    if (n > int(g_groups.size())) g_groups.resize(size_t(n));
    dc7Group& d = g_groups[size_t(n - 1)];
    d = dc7Group{};
    d.title = title;
    d.group = group;
    d.reserved = reserved;
    d.fixedExtra = fixedExtra;
    // The 4 is added, not or-ed, so optionBits must come without it: 4 + 4 would give 8 and lose
    // the bit.
    d.options = optionBits + 4;
    // Must precede the two grpAddCol calls, which work on the selected definition. A caller can
    // replace either standard column by declaring the same field again.
    g_declaring = n;
    grpAddCol(4, QStringLiteral("D"), 200, 2, 0, QString(), 160);
    grpAddCol(6, title, 2400, 0, 0, QString(), 0);
}

void grpAddCol(int field, const QString& title, int width, int align, int reserved, const QString& format, int flags)
{
    dc7Group* d = declaring();
    // The array is indexed by the field number itself, and 4 to 11 is the span dc7ShowGroup goes
    // through.
    if (!d || field < 4 || field > 11) return;
    d->cols[size_t(field)] = dc7Column{title, width, align, reserved, format, flags, true};
}

void grpSetView(const QString& tag, const QString& filter)
{
    dc7Group* d = declaring();
    if (!d) return;
    // An empty tag keeps the definition's present one, whereas an empty filter removes the filter.
    if (!tag.isEmpty()) d->tag = tag;
    d->filter = filter;
}

int grpCurrent()
{
    const dc7Group* d = dc7group(g_current);
    return d ? d->group : 0;
}

int dc7groupCount() { return int(g_groups.size()); }
const dc7Group* dc7group(int n) { return n >= 1 && n <= int(g_groups.size()) ? &g_groups[size_t(n - 1)] : nullptr; }
int dc7currentDef() { return g_current; }
MVTblFrm* dc7Window() { return g_window; }

// --- The group switch ----------------------------------------------------------------------

void dc7ShowGroup(int n)
{
    const dc7Group* d = dc7group(n);
    MVTblFrm* w = g_window;
    const dbHndl h = slow4handle();
    // Asking for the group already shown is a no-op. The other tests let an early or wrong
    // request, such as group 0, end here before anything has changed.
    if (!d || n == g_current || !w || h == 0 || dc7Table <= 0) return;
    // 1.
    if (g4flushRow(dc7Table) & 4) return;
    g4holdEditor();
    LiveTbl* l = g4tbl(dc7Table);
    if (!l) return;
    forms::Grid* g = w->DTable1;
    // 2.
    std::vector<std::pair<int, int>> aligns;
    // The columns themselves stay in place and are only retitled and resized, so a field keeps its
    // column number in all groups. A field the group does not declare shrinks to width 1 with a
    // blank title.
    for (int f = 4; f <= 11; ++f) {
        const int col = g4fieldCol(dc7Table, f);
        if (col <= 0) continue;
        const dc7Column& c = d->cols[size_t(f)];
        ColDef& cd = l->cols[size_t(col)];
        if (c.declared && !c.title.isEmpty()) {
            cd.title = c.title;
            cd.width = std::int16_t(c.width);
            u4setField(h, f, f == 11 ? QStringLiteral("VC ") : QStringLiteral("C  "), std::int16_t(c.flags | 128),
                       QString());
            // Remembered for later: alignments are applied to the grid after g4paintTable has
            // redrawn it.
            aligns.emplace_back(col, c.align);
        } else {
            cd.title.clear();
            cd.width = 1;
            u4setField(h, f, QStringLiteral("C  "), 16, QString());
        }
    }
    // 3.
    w->setCaption(g_description + QStringLiteral("  (") + d->title + QLatin1Char(')'));
    // 4.
    z4setFilterExpr(h, QString());
    // The former group's filter goes first, then the range is set, and the new group's own filter
    // is applied last.
    QString tag = d->tag;
    const QString b = fl4.branchId;
    const bool byText = tag.compare(QLatin1String("SLOW_TX1"), Qt::CaseInsensitive) == 0;
    const QString from = byText ? slow4keyText(b, d->group, QString()) : slow4keyNr(b, d->group, 1);
    // In text order both ends are the same key with an empty text; in number order the range runs
    // from entry 1 to 998.
    const QString to = byText ? from : slow4keyNr(b, d->group, 998);
    const std::int16_t found = z4setRange(h, 1, tag, from, to);
    if (!d->filter.isEmpty()) z4setFilterExpr(h, d->filter);
    // 5.
    if (forms::Menu* old = dm7find(*w, QStringLiteral("GRUPA%1>").arg(g_current))) old->setChecked(false);
    // Changes after the old menu item has lost its check mark, since that item is found by the old
    // value. grpCurrent answers for the new group from here on.
    g_current = n;
    g4setFlags(dc7Table, d->options);
    // Two fixed columns plus the group's extra ones, but at least one column is left to scroll: an
    // extra of 1 in a grid of 8 columns gives 3.
    g->setFixedCols(std::min(2 + d->fixedExtra, g->cols() - 1));
    g4paintTable(dc7Table);
    for (const auto& [col, align] : aligns) g->setColAlignment(col, align);
    // An empty or unreachable range must clear the grid, otherwise rows of the former group would
    // stay under the new title.
    if (found != 0 || z4recNo(h) <= 0 || z4top(h) != 0)
        g4clear(dc7Table);
    else
        g4refreshFrom(dc7Table, z4recNo(h));
    g->setRow(std::min(1, g->rows() - 1));
    g->setCol(std::min(g->fixedCols(), g->cols() - 1));
    g4selectRow(dc7Table);
    // 6.
    g->setTag(ut7tagWithSection(g->tag(), QStringLiteral("H %1").arg(n * 10 + 20)));
    if (forms::Menu* item = dm7find(*w, QStringLiteral("GRUPA%1>").arg(n))) item->setChecked(true);
}

// --- The event hook ------------------------------------------------------------------------

void mirvaEventDict(int16& code, int16& source, int16& handle, int16& result)
{
    result = 0;
    const dbHndl h = handle;
    // Row events of other tables are not handled here, though the variant's hook below still sees
    // them.
    const bool dictionary = h != 0 && h == slow4handle();
    switch (code) {
        case EVNT_WRITE_EDITED:
            if (dictionary) editedRow(h);
            break;
        case EVNT_WRITE_NEW:
            if (dictionary) result = newRow(h);
            break;
        case EVNT_WRITE_FIELDS:
            if (dictionary) writeFields(h);
            break;
        case EVNT_WRITE_DONE:
        case EVNT_WRITE_FAILED:
            // The changed-default mark lives to the end of one write, a failed one too.
            g_defaultChanged = false;
            // Reached after success and failure alike, so the lock taken in newRow does not
            // outlive the write.
            releaseAppend();
            break;
        case EVNT_MENU:
            // "GRUPA3" shows definition 3. Text without a valid number becomes 0, which
            // dc7ShowGroup ignores.
            if (evntS[0].trimmed().startsWith(QLatin1String("GRUPA"))) dc7ShowGroup(evntS[0].trimmed().mid(5).toInt());
            break;
        case EVNT_DDE_COMMAND: remoteCommand(); break;
        default: break;
    }
    // The hook runs last and starts from the result so far. It can refuse what was accepted or
    // change the code, but answering 0 does not lift a refusal.
    if (g_perEvent) {
        int16 variant = result;
        g_perEvent(code, source, handle, variant);
        if (variant != 0) result = variant;
    }
    // A new row refused after the number was taken gives its append bytes back.
    if (code == EVNT_WRITE_NEW && result != 0) releaseAppend();
}

// --- Start and end ---------------------------------------------------------------------------

namespace {

void defineMenus(MVTblFrm& w)
{
    dm7Init(2, 3);
    dm7BeginForm(w);
    dm7AddTitle(QStringLiteral("&Aplikacja"), QString());
    dm7AddItem(QStringLiteral("&Zamknij  F12"), QStringLiteral("F<C=CLOSE>"));
    dm7AddTitle(QStringLiteral("&Grupy"), QString());
    for (int n = 1; n <= dc7groupCount(); ++n) {
        const dc7Group* d = dc7group(n);
        // Blank definitions get no menu item, yet the numbering goes on, so an item's number still
        // matches its catalogue position.
        if (d->title.isEmpty()) continue;
        // The closing bracket is part of the text dc7ShowGroup searches for, which keeps GRUPA1
        // from matching GRUPA12.
        dm7AddItem(d->title, QStringLiteral("M<C GRUPA%1>").arg(n));
        if (d->group <= 0) dm7SetEnabled(0);
    }
    dm7Build(w);
}

void defineIcons(MVTblFrm& w)
{
    fi7reset(FI7_DOWN);
    fi7addKey(QStringLiteral("F<C=NEW><M 0,2><K KEY_F4>"), 45);
    fi7addIcon(QStringLiteral("F<C=CLOSE><M 0,8><K KEY_F12><H 25>"), 45);
    fi7build(w);
}

// Declares the widest form of the table once. The titles, widths and field flags set here for the
// columns of fields 4 to 11 are replaced at each group switch.
void defineTable(dbHndl h)
{
    u4addRange(h, 1, QStringLiteral("Cały słownik w/g grup"), QString(), 0, QStringLiteral("SLOW_NR"), 1, QString(),
               QString());
    u4addFilter(h, 1, QStringLiteral("Wszystkie grupy"), QString());
    u4setField(h, 4, QStringLiteral("C  "), 160, QString());
    for (int f : {6, 7, 8, 5}) u4setField(h, f, QStringLiteral("C  "), 128, QString());
    u4setField(h, 1, QStringLiteral("C  "), 1, fl4.branchId);
    u4setField(h, 11, QStringLiteral("VC "), 0, QString());
    u4newTblDef(h, 1, 2, 0, QStringLiteral("Pełna informacja"));
    u4addCol(3, 3, QStringLiteral("Nr."), QString());
    u4addCol(4, 200, QStringLiteral("D"), QString());
    u4addCol(6, 2400, QStringLiteral("Tekst"), QString());
    u4addCol(5, 200, QStringLiteral("Flaga"), QString());
    u4addCol(7, 500, QStringLiteral("Tekst2"), QString());
    u4addColTag(8, QStringLiteral("<T N>"), 500, QStringLiteral("Dod."), QString());
    u4addCol(11, 500, QStringLiteral("Wirt."), QString());
}

} // namespace

bool dc7Start(bool wholeProgram)
{
    // 1.
    if (wholeProgram) {
        ut7singleInstance();
        plugLoad();
    }
    // The variant can call off the start here, before any window or table exists.
    if (phase(1) != 0) return false;
    // 2.
    const int sh = forms::Screen::height();
    // The default place is the left edge, three fifths down the screen: on a height of 10000 twips
    // the top is 6000.
    fl4.winX = 0;
    fl4.winY = sh * 3 / 5;
    fl4.winWidth = 4800;
    fl4.winHeight = 3600;
    ib7setDefault(150, QString());
    ut7setOwnSection(g_description);
    ini7ReadPrefs();
    // The dictionary window keeps no status line, whatever the settings say.
    ini7prefs().statusShown = 0;
    phase(2);
    fm4initFormats();
    g_window = new MVTblFrm();
    fl4setMainWindow(g_window);
    g_window->load();
    MVTblFrm& w = *g_window;
    phase(3);
    // 3.
    defineIcons(w);
    defineMenus(w);
    kb7initKeys();
    kb7init(3);
    cr7init(3);
    kb7formLoad(w);
    cr7formLoad(w);
    ft7formLoad(w);
    spy7setLabel(w.Spy);
    // 4.
    z4initEngine();
    if (!dbEngine || appEndCalled()) return false;
    // Everything is closed between tries, so each one starts afresh. The message comes when pass
    // 20 fails, which is the 21st try.
    for (int pass = 0; slow4open(0) == 0; ++pass) {
        if (appEndCalled()) return false;
        z4closeAll();
        if (pass >= 20) {
            ib7msg(QStringLiteral("Nie mogę otworzyć tabel danych. Uruchomienie aplikacji wstrzymane."), 16);
            appEnd();
            return false;
        }
    }
    if (dc7engineErrorEnds()) return false;
    // 5.
    if (slow4initCache() != 0) {
        appEnd();
        return false;
    }
    // The variant gets its turn with the dictionary open and cached but the table not yet defined;
    // it may also end the program, hence the test after it.
    phase(4);
    if (appEndCalled()) return false;
    const dbHndl h = slow4handle();
    if (h == 0) return false;
    // 6.
    defineTable(h);
    tim7setTimer(*w.Timer1);
    z4hideDeleted(h, -1);
    // 7.
    std::int16_t def = 1;
    // The variant's answer to phase 6 is merged into the table flags.
    dc7Table = u4paintTable(h, w.DTable1, def, G4K_FILE | phase(6));
    w.DTable1->setFontBold(false);
    // Needs dc7Table from the line above, and comes before the window is shown so that the full
    // column set does not appear first.
    dc7ShowGroup(1);
    w.show(0);
    phase(7);
    w.Panel1->setVisible(true);
    w.arrange();
    w.DTable1->setFocus();
    ft7linkReady();
    return !appEndCalled();
}

bool dc7EndSteps()
{
    if (g_ended) return false;
    // Rows that still wait to be written stop the end before anything is changed, so it can be
    // asked for again later.
    if (mvtRowsStayPending()) return false;
    // Set before closing, so that an end requested again during mvtCloseProgram is turned away.
    g_ended = true;
    releaseAppend();
    mvtCloseProgram();
    return true;
}

void dc7Install(AppEndProc end)
{
    registerProgram(mirvaEventDict, std::move(end));
    // The framework's question which grid of the window is meant has one answer here.
}

int dc7main(int argc, char** argv, const char* appName, void (*install)(AppEndProc end))
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QString::fromLatin1(appName));
    // Runs before the description is read below, so install is the place for the variant to call
    // dc7setVariant.
    install([] {
        if (!dc7EndSteps()) {
            // The end did not go through, so the framework is told and the process stays alive.
            appEndGoesOn();
            return;
        }
        if (plugFrm().serving()) plugFrm().unload();
        // _Exit runs no destructors and flushes no streams, so the output is flushed by hand
        // first.
        std::fflush(nullptr);
        std::_Exit(0);
    });
    QGuiApplication::setApplicationDisplayName(g_description);
    // Leaves at once if the start was refused without appEnd; if appEnd was called, control goes
    // on to the event loop.
    if (!dc7Start() && !appEndCalled()) {
        std::fflush(nullptr);
        std::_Exit(0);
    }
    return app.exec();
}

void dc7resetForTests()
{
    // The description and both hooks survive this reset, so a test that needs others must set them
    // again.
    delete g_window;
    g_window = nullptr;
    g_groups.clear();
    g_declaring = g_current = 0;
    g_defaultChanged = g_appendHeld = g_ended = false;
    dc7Table = 0;
}
