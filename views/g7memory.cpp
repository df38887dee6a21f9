// Memory grid tables: loading the rows, beginning row edits and the editing phase,
// writing the changes back, marking rows.
#include "views/g7memory.h"

#include "views/MV_ENG7X.h"
#include "views/MV_G4EV.h"
#include "views/g4internal.h"

#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/grid.h"
#include "platform/forms/maskedit.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_SPY.h"

#include <algorithm>

using namespace g4;

namespace {

// Holds a whole table in the grid, collects the user's changes as bits in rowStates and writes
// them to the database in one go. g7ReadTable fills the grid and resets the marks; g7beginRowEdit
// starts the editing phase through beginPhase, which may reload the table, and then marks the row;
// g7WriteTable turns the marks into writes, appends, deletions and recalls. Program events run
// between the steps and share the evnt arrays, so the parameters are set again before events and
// the table is looked up again with live() after them. Slot 0 of rowStates is not counted as a
// row.
int stateCount(const LiveTbl& l) { return std::max(int(l.rowStates.size()) - 1, 0); }

// Grows the states with zeros when the row lies beyond them, so a row added after the load gets a
// slot on first use. Growing can move the storage, so a reference obtained earlier must not be
// used after another call.
std::int16_t& stateOf(LiveTbl& l, int row)
{
    if (row >= int(l.rowStates.size())) l.rowStates.resize(size_t(row) + 1, 0);
    return l.rowStates[size_t(row)];
}

void holdEditor(g4tHandle t)
{
    if (g4hooks().holdEditor) g4hooks().holdEditor(t);
}

// Null when the table has no form, so callers test the result.
forms::Label* undoLabel(const LiveTbl& l)
{
    return l.form ? l.form->get<forms::Label>(QStringLiteral("TUndo")) : nullptr;
}

void makeCurrent(forms::Grid* g, int row)
{
    G4Suppress s(1);
    if (g->row() != row) g->setRow(row);
}

void pictureCells(forms::Grid* g, int row, const QPixmap& p)
{
    G4Suppress s(1);
    // The picture goes to the current cell, so the current cell is walked along the row and put
    // back afterwards.
    const int r = g->row(), c = g->col();
    g->setRow(row);
    for (int col = g->fixedCols(); col < g->cols(); ++col) {
        g->setCol(col);
        g->setPicture(p);
    }
    g->setRow(r);
    g->setCol(c);
}

// Writes every column's cell of a row into the current record.
void writeCells(const LiveTbl& l, int row)
{
    // Column 0 holds the record number and is not written; columns without a database field are
    // passed over.
    for (int c = 1; c <= l.colCount; ++c) {
        const ColDef& col = l.cols[size_t(c)];
        if (col.field <= 0) continue;
        evntS[4] = col.tag;
        z4writeText(cellText(l.grid, row, c), l.db, col.field);
    }
}

// Filled again before each event of a row, since a handler may have changed the shared arrays. The
// callers pass the row's position counted from 1.
void rowEventParameters(g4tHandle t, const LiveTbl& l, int row, std::int32_t rec)
{
    evntL[0] = rec;
    evntI[0] = t;
    evntI[1] = std::int16_t(row);
    evntO[1] = l.grid.data();
}

// The editing phase of a load: the table's record edit state (unless kind 8), the table
// read again, the current cell's text handed to the editor. False when it did not begin.
bool beginPhase(g4tHandle t)
{
    LiveTbl* l = live(t);
    if (!l) return false;
    // Once the phase has begun, later row edits pass straight through without another reload.
    if (l->g7Editing) return true;
    const bool withEditState = !(l->kind & G4K_NO_EDIT_STATE);
    if (withEditState && x7startEdit(l->db) != 0) return false;
    forms::Grid* g = l->grid;
    // The reload rebuilds the rows, so the current cell and the top row are kept and set again
    // afterwards, limited to the rows that now exist.
    const int row = g->row(), col = g->col(), top = g->topRow();
    if (withEditState) g7ReadTable(t, false);
    if (!(l = live(t))) return false;
    {
        G4Suppress s(1);
        g->setRow(std::min(row, g->rows() - 1));
        g->setCol(std::min(col, g->cols() - 1));
        g->setTopRow(top);
    }
    const QString text = g->text();
    auto* editor = qobject_cast<forms::MaskEdBox*>(g4companion(t, QStringLiteral("TEdit")));
    // An editor that has the focus keeps its text, so what the user is typing is not overwritten.
    if (editor && !editor->hasFocus()) {
        G4Suppress s(1);
        editor->setText(text);
    }
    if (forms::Label* u = undoLabel(*l)) u->setCaption(text);
    g4selectRow(t);
    spy7work(g, spy7::kGrid);
    if (withEditState) showPlainMessage(QStringLiteral("g7lockTable: Blokowanie tabeli wyłaczone w v3 (CB6)"));
    // Set last, because the reload above ends in resetMarks, which clears this flag.
    if ((l = live(t))) l->g7Editing = true;
    return l != nullptr;
}

// The row marks of a load: every row state 0 but those of rows read as deleted, which
// keep their mark so that the delete command restores them; no row edit pending and the
// editing phase not begun.
void resetMarks(LiveTbl& l, const std::vector<int>& deletedRows)
{
    // One slot for each grid row: with one fixed row and 5 records the grid has 6 rows, the vector
    // 6 slots, and stateCount gives 5.
    l.rowStates.assign(size_t(l.grid->rows()), 0);
    for (int r : deletedRows) stateOf(l, r) = G4R_DELETED;
    l.editState = 0;
    l.g7Editing = false;
}

} // namespace

void g7install()
{
    g4hooks().g7beginRowEdit = [](g4tHandle t, int row) { return g7beginRowEdit(t, row); };
    // beginPhase is local to this source, so the hook is the way in for the grid engine.
    g4hooks().g7beginEditing = [](g4tHandle t) { return beginPhase(t); };
    g4hooks().stopRecordEdit = [](dbHndl h) { x7stopEdit(h); };
    g4hooks().g7readTable = [](g4tHandle t, bool focus) { return g7ReadTable(t, focus); };
}

std::int16_t g7ReadTable(g4tHandle t, bool focus)
{
    LiveTbl* l = live(t);
    if (!l) return 0;
    if (!(l->kind & G4K_MEMORY)) {
        suiteBeep();
        ib7msg(QStringLiteral("g7ReadTable:  procedura tylko dla tablic z tbl_ReadAll"), 48);
        return 0;
    }
    forms::Grid* g = l->grid;
    const dbHndl db = l->db;
    spy7busy(spy7::kGrid);
    forms::WaitCursor hourglass;
    evntI[0] = t;
    evntO[1] = g;
    const int16 loadAnswer = raiseEvent(EVNT_G7_LOAD_BEGIN, EVSRC_GRID, db);
    if (!(l = live(t))) return 0;
    // Bit 2 of the answer means that the program supplies the rows, with their number in evntI[1];
    // otherwise the records are walked from the top.
    const bool programRows = loadAnswer & 2;
    const int n = programRows ? evntI[1] : -1;

    const int fixed = g->fixedRows();
    // Taken before the old rows go, and given to the new rows at the end of the load.
    const int rowHeight = g->rowHeight(std::min(fixed, g->rows() - 1));
    // The rows are replaced: a row edit still pending on them ends here, unwritten.
    l->editState = 0;
    {
        G4Suppress s(1);
        // Shrinking to the fixed rows discards the old data rows; one blank row is then added
        // below them.
        g->setRows(std::max(fixed, 1));
        g->setRows(fixed + 1);
        g->setFixedRows(fixed);
    }
    g4clearRow(t, fixed);
    std::vector<int> deletedRows;
    bool any = programRows ? n > 0 : z4top(db) == 0;
    int i = 0;
    while (any) {
        ++i;
        evntI[1] = std::int16_t(i);
        evntL[0] = programRows ? 0 : z4recNo(db);
        const int16 a = raiseEvent(EVNT_ROW_READ, EVSRC_GRID, db);
        if (!(l = live(t))) return -1;
        if (a & 1) {
            // The rows loaded so far stay; the marks of the rows they replaced go.
            resetMarks(*l, deletedRows);
            spy7idle();
            return -1;
        }
        // Read after the event, so the handler can supply or replace the record number. For
        // program rows a negative number means deleted: -7 is shown as 0 and gets the delete mark.
        const std::int32_t rec = evntL[0];
        QString text = QString::number(std::max<std::int32_t>(rec, 0));
        for (int c = 1; c <= l->colCount; ++c) {
            const int field = l->cols[size_t(c)].field;
            // A column without a field still adds its tab, which keeps the later values in their
            // own columns.
            text += QLatin1Char('\t') + (field > 0 ? z4readText(db, field) : QString());
        }
        {
            G4Suppress s(1);
            // The new row goes in above the blank one. With one fixed row, the first record lands
            // at index 1 and the blank row moves to 2.
            g->addItem(text, fixed + i - 1);
        }
        const bool deleted = programRows ? rec < 0 : z4deleted(db) != 0;
        if (deleted) {
            pictureCells(g, fixed + i - 1, delMark(*l));
            deletedRows.push_back(i);
        }
        raiseEvent(EVNT_ROW_SHOWN, EVSRC_GRID, db);
        if (!(l = live(t))) return -1;
        if (programRows)
            any = i < n;
        else
            any = z4skip(db, 1) == 0;
    }
    if (i > 0) {
        // The blank row of the empty grid stands below the rows now: the filling covers it.
        G4Suppress s(1);
        g->removeItem(g->rows() - 1);
    }
    if (i == 0) {
        G4Suppress s(1);
        g->setRows(fixed + 1);
        g4clearRow(t, fixed);
    }
    // Must follow the removal of the blank row, because the number of states is taken from the
    // grid's row count.
    resetMarks(*l, deletedRows);
    {
        G4Suppress s(1);
        for (int r = fixed; r < g->rows(); ++r) g->setRowHeight(r, rowHeight);
    }
    g4fillRows(t, true);
    if (focus) {
        {
            G4Suppress s(1);
            g->setRow(fixed);
            g->setCol(g->fixedCols());
        }
        g4evGotFocus(*g);
        // The focus event may have ended the table; the rows were loaded by then, so the result is
        // still 0.
        if (!(l = live(t))) return 0;
        g4selectRow(t);
        if (forms::Label* u = undoLabel(*l)) u->setCaption(g->text());
        if (g4hooks().prepareEditor) g4hooks().prepareEditor(t);
    }
    spy7idle();
    evntI[0] = t;
    raiseEvent(EVNT_G7_LOAD_DONE, EVSRC_GRID, db);
    return 0;
}

std::int16_t g7beginRowEdit(g4tHandle t, int row)
{
    LiveTbl* l = live(t);
    if (!l) return -20;
    const std::int32_t r = g4rowRecNo(t, row);
    evntI[0] = t;
    evntI[3] = std::int16_t(row);
    evntL[0] = r;
    evntO[1] = l->grid.data();
    std::int16_t result;
    // A record number means an existing row. Without one the edit begins a new row, which bit 1 of
    // the options forbids.
    if (r != 0) {
        if (!beginPhase(t)) {
            if ((l = live(t))) l->editState = 0;
            holdEditor(t);
            spy7idle();
            return -50;
        }
        // Set again because the reload in beginPhase raises events of its own and overwrites these
        // values.
        evntI[0] = t;
        evntI[3] = std::int16_t(row);
        evntL[0] = r;
        if (raiseEvent(EVNT_EDIT_BEGIN, EVSRC_GRID, l->db) != 0) {
            holdEditor(t);
            return -20;
        }
        if (!(l = live(t))) return -20;
        l->editState = G4E_EXISTING;
        stateOf(*l, row) |= G4R_EDITED;
        result = 0;
    } else {
        if (l->options & 1) {
            holdEditor(t);
            return -20;
        }
        if (!beginPhase(t)) {
            if ((l = live(t))) l->editState = 0;
            holdEditor(t);
            spy7idle();
            return -50;
        }
        evntI[0] = t;
        evntI[3] = std::int16_t(row);
        evntL[0] = 0;
        if (raiseEvent(EVNT_APPEND_BEGIN, EVSRC_GRID, l->db) != 0) {
            holdEditor(t);
            return -20;
        }
        if (!(l = live(t))) return -20;
        l->editState = G4E_NEW;
        // The record number is read again after the phase and the event: a row that has gained one
        // by now is marked edited but not new, so the save does not append it.
        stateOf(*l, row) |= g4rowRecNo(t, row) != 0 ? G4R_EDITED : G4R_EDITED | G4R_NEW;
        result = 10;
    }
    // The row of the current cell as the edit begins: leaving it finishes the edit.
    l->editRow = l->lastRow = std::int16_t(row);
    return result;
}

std::int16_t g7WriteTable(g4tHandle t)
{
    LiveTbl* l = live(t);
    if (!l) return -20;
    if (l->kind & G4K_FILE) return -10;
    forms::Grid* g = l->grid;
    const dbHndl db = l->db;
    evntO[1] = g;
    evntI[0] = t;
    spy7work(g, spy7::kGrid);
    const int16 begin = raiseEvent(EVNT_G7_SAVE_BEGIN, EVSRC_GRID, db);
    if (!(l = live(t))) return -20;
    if (begin & 1) {
        spy7idle();
        return -5;
    }
    const int fixed = g->fixedRows();
    // An answer with bit 4 skips both passes, but the marks are still cleared, the table flushed
    // and the phase ended below.
    if (!(begin & 4)) {
        // First pass: deletions and restorings of rows that were not edited, and the
        // edited rows of existing records.
        for (int i = 1; i <= stateCount(*l); ++i) {
            const int row = fixed + i - 1;
            std::int16_t& st = stateOf(*l, i);
            const std::int32_t rec = g4rowRecNo(t, row);
            if (!(st & G4R_EDITED) || (st & G4R_NEW)) {
                // The state must be exactly one mark here: 4 deletes and 8 recalls, while 12 does
                // neither. State 5 goes on to the full write below, and 3 waits for the second
                // pass.
                if ((st == G4R_DELETED || st == G4R_RESTORE) && rec > 0) {
                    z4go(db, rec);
                    if (st == G4R_DELETED)
                        z4delete(db);
                    else
                        z4recall(db);
                }
                continue;
            }
            makeCurrent(g, row);
            if (rec <= 0) {
                suiteBeep();
                ib7msg(QStringLiteral("Wiersz z tabeli zaznaczony jako edytowany, nie nowy, a nie ma numeru rekordu "
                                      "(wiersz %1)")
                           .arg(i),
                       54);
                if (!(l = live(t))) return -20;
                // Without a record there is nothing to go to, so the row is marked as new and the
                // second pass appends it.
                stateOf(*l, i) |= G4R_EDITED | G4R_NEW;
                continue;
            }
            z4go(db, rec);
            rowEventParameters(t, *l, i, rec);
            // A refusal stops the save with the marks and the editing phase intact, so it can be
            // tried again. Rows already written keep their edited mark and are written once more
            // then.
            if (raiseEvent(EVNT_WRITE_EDITED, EVSRC_GRID, db) != 0) {
                spy7idle();
                return -4;
            }
            if (!(l = live(t))) return -20;
            rowEventParameters(t, *l, i, rec);
            raiseEvent(EVNT_WRITE_PREPARED, EVSRC_GRID, db);
            if (!(l = live(t))) return -20;
            writeCells(*l, row);
            // Read again because the handlers above may have changed the marks. With both bits set
            // the recall comes last and decides.
            const std::int16_t now = stateOf(*l, i);
            if (now & G4R_DELETED) z4delete(db);
            if (now & G4R_RESTORE) z4recall(db);
            rowEventParameters(t, *l, i, rec);
            raiseEvent(EVNT_WRITE_FIELDS, EVSRC_GRID, db);
            if (!(l = live(t))) return -20;
            rowEventParameters(t, *l, i, rec);
            raiseEvent(EVNT_WRITE_DONE, EVSRC_GRID, db);
            if (!(l = live(t))) return -20;
        }
        // Second pass: the new rows.
        for (int i = 1; i <= stateCount(*l); ++i) {
            const int row = fixed + i - 1;
            if ((stateOf(*l, i) & (G4R_EDITED | G4R_NEW)) != (G4R_EDITED | G4R_NEW)) continue;
            makeCurrent(g, row);
            evntI[0] = t;
            evntI[1] = std::int16_t(i);
            evntO[1] = g;
            // Asked before the append, so a refusal leaves no blank record in the table.
            if (raiseEvent(EVNT_WRITE_NEW, EVSRC_GRID, db) != 0) {
                spy7idle();
                return -4;
            }
            if (!(l = live(t))) return -20;
            const std::int32_t rec = z4appendBlank(db);
            // The number goes into column 0, where a retried save finds the record: the state
            // drops from 3 to 1 and the row then belongs to the first pass.
            setCell(g, row, 0, QString::number(rec));
            evntL[0] = rec;
            if (rec <= 0) continue;
            // Written from now on: a write-back retried after a later refusal does not
            // append the row again.
            stateOf(*l, i) &= std::int16_t(~G4R_NEW);
            rowEventParameters(t, *l, i, rec);
            raiseEvent(EVNT_WRITE_PREPARED, EVSRC_GRID, db);
            if (!(l = live(t))) return -20;
            writeCells(*l, row);
            // A new row marked deleted is still appended and filled, then deleted.
            if (stateOf(*l, i) & G4R_DELETED) z4delete(db);
            rowEventParameters(t, *l, i, rec);
            raiseEvent(EVNT_WRITE_FIELDS, EVSRC_GRID, db);
            if (!(l = live(t))) return -20;
            rowEventParameters(t, *l, i, rec);
            raiseEvent(EVNT_WRITE_DONE, EVSRC_GRID, db);
            if (!(l = live(t))) return -20;
        }
    }
    // Only the deleted mark outlives the save: 5 becomes 4, while 3 and 8 become 0.
    for (std::int16_t& st : l->rowStates) st &= G4R_DELETED;
    z4flush(db);
    l->editState = 0;
    // The edit state is ended only if beginPhase started it, and after the flush.
    if (!(l->kind & G4K_NO_EDIT_STATE) && l->g7Editing) x7stopEdit(db);
    l->g7Editing = false;
    evntI[0] = t;
    raiseEvent(EVNT_G7_SAVE_DONE, EVSRC_GRID, db);
    spy7idle();
    return 0;
}

void g7markRows(g4tHandle t, std::int16_t bits, int col)
{
    LiveTbl* l = live(t);
    if (!l) return;
    const int fixed = l->grid->fixedRows();
    // Bits are only added: 4 on a row in state 1 gives 5, which g7WriteTable writes and then
    // deletes.
    for (int i = 1; i <= stateCount(*l); ++i)
        if (!cellText(l->grid, fixed + i - 1, col).isEmpty()) stateOf(*l, i) |= bits;
}
