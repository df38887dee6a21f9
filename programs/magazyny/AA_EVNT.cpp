/*
 * Answers the events of the warehouse table: what may be typed, when a row is written, which
 * values are computed and which picture marks its state. mgHook receives each event, takes its
 * arguments from the shared evntI, evntS and evntL arrays, and replies through result and, for
 * texts, evntS[1]. mg_Command changes a warehouse's state by opening a row edit and flushing it,
 * so that the change passes through the same write events as a user's edit. Two file-level
 * variables carry its intent to those handlers and are cleared straight after the flush.
 */
#include "programs/magazyny/AA_EVNT.h"

#include "programs/magazyny/AP_INIT.h"

#include "uiext/MVTblFrm.h"
#include "uiext/MV_INI.h"
#include "uiext/MV_MENU.h"

#include "trade/T3_MAG.h"

#include "views/MV_G4.h"
#include "views/g4editor.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_COUNT.h"
#include "data/CB_STATE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/dictionary.h"

#include "ui/MV_CR_KB.h"
#include "ui/MV_ICONS.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"
#include "ui/T_ACCESS.h"

#include <algorithm>

namespace {

constexpr int F_IDLAN = 1, F_IDM = 2, F_INDEKS = 3, F_NAZWA = 4, F_FLAGS = 11, F_KONTO = 12;
// These two have no stored field of their own: computed and writeComputed derive them from the
// account number in F_KONTO and from flag 2.
constexpr int F_ACCOUNT = 21, F_BRANCH = 22;
constexpr int kAccounts = 8; // the dictionary group of the receivables accounts
constexpr int kMarkStrip = 10;

int g_columnSet = 1;
// While this is set, editedRow lets the write through without its question.
bool g_commandWrites = false; // a command writes the row: no save question
// Empty means that the write leaves the state as it is.
QString g_newState; // the state a command writes with the row

// Handle 0 means the table isn't open; without the first test an event with handle 0 would count
// as a warehouse event.
bool warehouses(int16 handle) { return hMagazyny != 0 && handle == hMagazyny; }

forms::Grid* grid()
{
    const LiveTbl* l = g4tbl(mgTable);
    return l ? l->grid.data() : nullptr;
}

QString branch() { return fl4.branchId; }

// The text of a field's cell in the row being written (evntI(1)), and a new text for it.
QString rowCell(int field)
{
    forms::Grid* g = grid();
    const int col = g4fieldCol(mgTable, field);
    // An empty result also covers a field without a column and a row outside the grid, so callers
    // can't tell these from a blank cell. Row 0 is excluded.
    if (!g || col <= 0 || evntI[1] <= 0 || evntI[1] >= g->rows()) return QString();
    return g->cellText(evntI[1], col);
}

void setRowCell(int field, const QString& text)
{
    forms::Grid* g = grid();
    const int col = g4fieldCol(mgTable, field);
    if (!g || col <= 0 || evntI[1] <= 0 || evntI[1] >= g->rows()) return;
    // The text goes in through the current cell, so the user's position is saved and put back.
    const int r = g->row(), c = g->col();
    g->setRow(evntI[1]);
    g->setCol(col);
    g->setText(text);
    g->setRow(r);
    g->setCol(c);
}

// The highest warehouse number + 1, the table's position kept.
std::int32_t nextNumber()
{
    db4KeepState keep(hMagazyny);
    return s4getNextCounterVal(hMagazyny, QStringLiteral("MgIndeks"), F_INDEKS);
}

// The state picture in the number cell of the grid's current row.
void paintState()
{
    forms::Grid* g = grid();
    const int col = g4fieldCol(mgTable, F_INDEKS);
    if (!g || col <= 0 || g->row() <= 0 || g->row() >= g->rows()) return;
    // The state is read from the table's current record, not from the grid, so the caller must
    // have the table on the record that the current row shows.
    const int picture = mgStatePicture(mgState());
    G4Suppress quiet(1);
    const int keep = g->col();
    g->setCol(col);
    // State 0 sets an empty picture, which removes the mark of an earlier state.
    g->setPicture(picture ? kbfstripCell(kMarkStrip, picture) : QPixmap());
    g->setCol(keep);
}

std::int16_t refuse(const QString& text)
{
    suiteBeep();
    g4holdEditor();
    ib7msg(text, 16);
    // validate passes this 1 on as the event's result for a rejected text.
    return 1;
}

// 15, 17: the number 1 to 999 and unique in the branch; the branch mark "X" or empty.
std::int16_t validate(int field, const QString& text)
{
    if (field == F_BRANCH) {
        // Any text that isn't blank turns into "X"; result 2 goes with the replacement text in
        // evntS[1].
        evntS[1] = text.trimmed().isEmpty() ? QString() : QStringLiteral("X");
        return 2;
    }
    if (field != F_INDEKS) return 0;
    const double n = ut7val(fm4numText(text));
    // Text without a number counts as 0 and is refused here too.
    if (n <= 0 || n > 999)
        return refuse(QStringLiteral("Podany numer magazynu jest poza dopuszczalnym zakresem (1-999)."));
    const std::int32_t number = std::int32_t(n);
    forms::Grid* g = grid();
    // This stays 0 for a row that has no record yet, and then any hit counts as a duplicate.
    const std::int32_t own = g ? g4rowRecNo(mgTable, g->row()) : 0;
    bool taken = false;
    {
        // Every warehouse of the branch counts, those the start filter hides too.
        db4SeeAll every(hMagazyny);
        if (z4seek(hMagazyny, QStringLiteral("MgIndeks"), dbf4keyMgINDEKS(branch(), number)) == 0) {
            taken = true;
            // Finding the edited warehouse itself is no clash, but a twin would follow it in the
            // index, so the next entry is checked too. If records 3 and 8 of the branch both hold
            // number 5 and record 3 is edited, the seek may land on 3 and the skip then finds 8.
            if (own > 0 && z4recNo(hMagazyny) == own)
                taken = z4skip(hMagazyny, 1) == 0 && z4eof(hMagazyny) == 0 && z4readStr(hMagazyny, F_IDLAN) == branch()
                    && z4readLong(hMagazyny, F_INDEKS) == number;
        }
    }
    if (taken) return refuse(QStringLiteral("Podany numer powtarza się. Numer magazynu musi być numerem unikalnym!"));
    return 0;
}

QString computed(int field)
{
    if (field == F_ACCOUNT)
        return slow4getText(z4readStr(hMagazyny, F_IDLAN), kAccounts, int(z4readLong(hMagazyny, F_KONTO)), 6);
    // The lowest bit of flag 2 holds the branch mark that writeComputed sets.
    if (field == F_BRANCH) return (mag4FlagCur(2).toInt() & 1) ? QStringLiteral("X") : QString();
    return QString();
}

void writeComputed(int field, const QString& text)
{
    if (field == F_ACCOUNT) {
        const QString b = branch();
        int nr = text.trimmed().isEmpty() ? 0 : slow4findNrPrefix(b, kAccounts, text.trimmed(), 6);
        QString shown = text;
        // Blank or unknown text falls back to the default account. Its text is looked up again for
        // the number and put in the row, so that the grid shows what is stored.
        if (nr <= 0) {
            shown = slow4defaultText(b, kAccounts, 0, 6);
            nr = slow4findNrPrefix(b, kAccounts, shown, 6);
            setRowCell(F_ACCOUNT, shown);
        }
        // A lookup that fails even for the default stores 0, never a negative number.
        z4writeLong(std::max(0, nr), hMagazyny, F_KONTO);
    } else if (field == F_BRANCH) {
        mag4SetFlagCur(text.trimmed().isEmpty() ? QStringLiteral("0") : QStringLiteral("1"), 2);
    }
}

// 32: an edited warehouse is written only when the user says so.
std::int16_t editedRow()
{
    if (g_commandWrites) return 0;
    ib7setNext(0, 0, QStringLiteral("MAGSAVEASK"));
    const ib7Answer a = ib7show(
        52, QStringLiteral("Zapis poprawek do danych magazynu.\nCzy kontynuować?"),
        QStringLiteral("UWAGA: Jeżeli dla danego magazynu wystawiono już jakiś dokument rozchodu/przychodu dane "
                       "magazynu mogą figurować na wydrukach. Zmiana tych danych w komputerze spowoduje w takim "
                       "wypadku niezgodność pomiędzy wydrukiem, a informacją pamiętaną w programie."));
    if (a == IB7_YES) {
        // A number that was cleared gets the next free one, as in a new row, so no warehouse is
        // saved with 0.
        if (ut7val(rowCell(F_INDEKS)) == 0) setRowCell(F_INDEKS, QString::number(nextNumber()));
        return 0;
    }
    // Not written: the row shows the stored warehouse again.
    g4refresh(mgTable);
    return 2;
}

// 33: a new warehouse gets the next number; one without a name may be dropped.
std::int16_t newRow()
{
    // The number is filled in before the name is checked, so a row the user goes back to already
    // carries it.
    if (ut7val(rowCell(F_INDEKS)) == 0) setRowCell(F_INDEKS, QString::number(nextNumber()));
    if (!rowCell(F_NAZWA).trimmed().isEmpty()) return 0;
    suiteBeep();
    if (ib7ask(QStringLiteral("Nie podano nazwy magazynu, czy skasować wpis ?"), 36) != IB7_YES) {
        // Back to editing the new row: its edit stays pending, so leaving it asks again.
        if (LiveTbl* l = g4tbl(mgTable)) {
            l->editState = G4E_NEW;
            l->editRow = evntI[1];
        }
        return 4;
    }
    g4clearRow(mgTable, evntI[1]);
    return 1;
}

// 35: the id the counter gave, the default account.
void writeFields()
{
    if (rowCell(F_IDM).trimmed().isEmpty()) setRowCell(F_IDM, z4readStr(hMagazyny, F_IDM));
    if (z4readLong(hMagazyny, F_KONTO) == 0) z4writeLong(2, hMagazyny, F_KONTO);
    // Only a confirmed command fills g_newState, so ordinary saves leave the state alone. The new
    // state goes into the same write as the row.
    if (!g_newState.isEmpty()) mag4SetFlagCur(g_newState, 1);
}

std::int16_t quickSearch(const QString& text, int order)
{
    if (order == 1) {
        const std::int32_t n = std::int32_t(ut7val(text));
        // The position is remembered because a failed seek moves the table; it is put back unless
        // the number is found. On success the table stays on the warehouse and the result is 4.
        const std::int32_t rec = z4recNo(hMagazyny);
        if (n > 0 && z4seek(hMagazyny, QStringLiteral("MgIndeks"), dbf4keyMgINDEKS(branch(), n)) == 0
            && z4readLong(hMagazyny, F_INDEKS) == n)
            return 4;
        if (rec > 0) z4go(hMagazyny, rec);
        return 0;
    }
    if (order == 2) {
        // For order 2 the typed number becomes an index key in evntS[1], and the search itself is
        // left to the caller.
        evntS[1] = dbf4keyMgINDEKS(branch(), std::int32_t(ut7val(fm4numText(text))));
        return 2;
    }
    return 0;
}

void remote()
{
    MVTblFrm* w = mgWindow();
    if (!w) return;
    const QString text = evntS[0];
    const QString name = ut7item(text, 1).trimmed().toUpper();
    auto digit = [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); };
    if (name == QLatin1String("APP_STATE")) {
        // The reply strings together icon bar, status line, window state, column set and whether
        // row 0 has a record. Both bars visible, state 0, set 1 and a record give "11011".
        evntS[1] = digit(w->IconBox->visible()) + digit(w->StatusLine->visible())
            + QString::number(std::clamp(w->windowState(), 0, 2)) + QString::number(g_columnSet)
            + digit(mgTable > 0 && g4rowRecNo(mgTable, 0) > 0);
    } else if (name == QLatin1String("SHOWICON")) {
        bool ok = false;
        const int help = ut7item(text, 2).trimmed().toInt(&ok);
        // A help number that can't be read is ignored, as 0 could otherwise match an icon.
        if (!ok) return;
        for (int i = 0; i <= 15; ++i) {
            forms::Control* icon = w->control(QStringLiteral("FastIcon"), i);
            // Icons are matched by the H part of their tag; the first match is scrolled into view
            // and ends the search.
            if (!icon || ut7tagSection(icon->tag(), QStringLiteral("H")).trimmed() != QString::number(help)) continue;
            fi7scrollTo(*w, i);
            break;
        }
    } else if (name == QLatin1String("MOVE")) {
        ut7placeWindow(*w, ut7item(text, 2).trimmed());
    }
}

} // namespace

QString mgState() { return mag4FlagCur(1); }

int mgStatePicture(const QString& state)
{
    // State "1" is a warehouse locked for stocktaking and "2" an inactive one, as the questions in
    // mg_Command show; other states have no picture.
    if (state == QLatin1String("1")) return 13;
    if (state == QLatin1String("2")) return 32;
    return 0;
}

int mgColumnSet() { return g_columnSet; }

void mg_Command(const QString& command)
{
    forms::Grid* g = grid();
    if (!g || mgTable <= 0) return;
    // A pending edit has to be settled first. If the flush reports 4, or an edit is still open
    // afterwards, the command gives up and leaves the user's row alone.
    if (g4flushRow(mgTable) & 4) return;
    if (const LiveTbl* l = g4tbl(mgTable); l && l->editState > 0) return;
    const int row = g->row();
    const std::int32_t rec = g4rowRecNo(mgTable, row);
    // The grid row may stand for no record, or for one that can't be reached; the table must be on
    // it because state and name are read from there.
    if (rec <= 0 || z4go(hMagazyny, rec) != 0) {
        suiteBeep();
        return;
    }
    if (g4startRowEdit(mgTable, row) != 0) return;
    // The state is read only once the row edit has begun, so the choice below rests on the record
    // as it is being edited.
    const QString state = mgState();
    const QString name = z4readStr(hMagazyny, F_NAZWA).trimmed();
    struct Step {
        const char* id;
        const char* lead;
        const char* close;
        const char* next;
    };
    Step step{};
    // Stocktaking switches between "0" and "1" and is refused for an inactive warehouse.
    if (command == QLatin1String("=INWENT")) {
        if (state == QLatin1String("2")) {
            suiteBeep();
            g4holdEditor();
            ib7msg(QStringLiteral("Wskazany magazyn jest nieaktywny. Nie można oznaczyć go do inwentaryzacji."), 16);
            // The edit opened above must be closed even after a refusal, and the flag spares the
            // user the save question.
            g_commandWrites = true;
            g4flushRow(mgTable);
            g_commandWrites = false;
            return;
        }
        step = state == QLatin1String("1")
            ? Step{"ENDINWENT", "Czy zakończyć inwentaryzację i odblokować magazyn '", "' ?", "0"}
            : Step{"STARTINWENT", "Czy rozpocząć inwentaryzację i zablokować magazyn '", "' ?", "1"};
    } else {
        // Locking turns "2" back into "0" and any other state into "2", so a warehouse in
        // stocktaking becomes inactive directly. mgHook passes no command but the two, so this
        // branch means =LOCK.
        step = state == QLatin1String("2") ? Step{"ENDINWENT", "Czy aktywować magazyn '", "' ?", "0"}
                                           : Step{"STARTINWENT", "Czy oznaczyć magazyn '", "' jako nieaktywny ?", "2"};
    }
    ib7setNext(0, 0, QString::fromLatin1(step.id));
    const bool yes = ib7ask(QString::fromUtf8(step.lead) + name + QString::fromUtf8(step.close), 36) == IB7_YES;
    // The flush is needed after a No as well, to end the row edit; g_newState then stays empty and
    // writeFields keeps the old state.
    g_commandWrites = true;
    if (yes) g_newState = QString::fromLatin1(step.next);
    g4flushRow(mgTable);
    // Left set, these would let the next ordinary save skip its question and write this state into
    // another warehouse.
    g_commandWrites = false;
    g_newState.clear();
    g4holdEditor();
    g4refresh(mgTable);
    // The refreshed grid may have fewer rows, so the old row is limited to the last one.
    g->setRow(std::min(row, g->rows() - 1));
    // The mark is painted only if the row still shows the same warehouse and the table is back on
    // it; otherwise it would land on a neighbour.
    if (g4rowRecNo(mgTable, g->row()) == rec && z4go(hMagazyny, rec) == 0) paintState();
}

void mgHook(int16& code, int16& source, int16& handle, int16& result)
{
    (void)source;
    // Zero is the answer for events not handled here and for other tables, so the hook doesn't
    // interfere with them.
    result = 0;
    switch (code) {
        case EVNT_ROW_SHOWN:
            if (warehouses(handle) && evntL[0] != 0) paintState();
            break;
        case EVNT_APPEND_BEGIN:
            // Without right 95 the -1 refuses a new warehouse before its row is begun.
            if (warehouses(handle) && !a4checkRight(95)) result = -1;
            break;
        case EVNT_C7_VALIDATE:
        case EVNT_C7_NODEF:
        case EVNT_FLD_NODEF:
            if (warehouses(handle)) result = validate(evntI[2], evntS[0]);
            break;
        case EVNT_ROW_DELETE:
            if (warehouses(handle)) result = 1; // warehouses are deactivated, never deleted
            break;
        case EVNT_WRITE_EDITED:
            if (warehouses(handle)) result = editedRow();
            break;
        case EVNT_WRITE_NEW:
            if (warehouses(handle)) result = newRow();
            break;
        case EVNT_WRITE_FIELDS:
            if (warehouses(handle)) writeFields();
            break;
        case EVNT_WRITE_DONE:
            if (warehouses(handle)) mag4Touch();
            break;
        case EVNT_VFIELD_READ:
            if (warehouses(handle)) evntS[1] = computed(evntI[2]);
            break;
        case EVNT_VFIELD_WRITE:
            if (warehouses(handle)) writeComputed(evntI[2], evntS[0]);
            break;
        case EVNT_PRINT_PANEL:
            if (!a4checkRight(6)) result = -1;
            break;
        case EVNT_COMMAND:
        case EVNT_MENU: {
            // Case and outer blanks don't matter, so " =lock " works; other commands are ignored
            // and leave result at 0.
            const QString c = evntS[0].trimmed().toUpper();
            if (c == QLatin1String("=LOCK") || c == QLatin1String("=INWENT")) mg_Command(c);
            break;
        }
        case EVNT_SEEK:
            // A search may name the table by its handle or by its slot, so both are accepted.
            if (hMagazyny && (handle == hMagazyny || handle == dbSlot(hMagazyny)))
                result = quickSearch(evntS[0], evntI[0]);
            break;
        // The set is only remembered here, for mgColumnSet and the APP_STATE reply.
        case EVNT_COLSET_BEFORE: g_columnSet = evntI[1]; break;
        case EVNT_DDE_COMMAND: remote(); break;
        default: break;
    }
}

void mgHookResetForTests()
{
    g_columnSet = 1;
    g_commandWrites = false;
    g_newState.clear();
}
