// Live tables: editing rows in place and writing them to their records.
#include "views/MV_G4.h"

#include "views/g4internal.h"

#include "data/CB_FTEXT.h"
#include "data/CB_N4.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "platform/forms/grid.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_SPY.h"

using namespace g4;

namespace {

const QString kBreak = QStringLiteral("\n\r");

void holdEditor(g4tHandle t)
{
    if (g4hooks().holdEditor) g4hooks().holdEditor(t);
}

void rowParameters(g4tHandle t, const LiveTbl& l, int row, std::int32_t rec)
{
    evntI[0] = t;
    evntI[3] = std::int16_t(row);
    evntL[0] = rec;
    evntO[1] = l.grid.data();
}

void makeCurrent(forms::Grid* g, int row, int col)
{
    G4Suppress s(1);
    if (g->row() != row) g->setRow(row);
    if (g->col() != col) g->setCol(col);
}

} // namespace

void g4rowHeldBox()
{
    ib7msgSized(QStringLiteral("W tej chwili nie można zmienić tej linii,")
                    + QStringLiteral(" gdyż jest zmieniana przez inną aplikację na tym komputerze lub "
                                     "zmieniana przez kogoś na komputerze podłączonym do sieci!")
                    + QStringLiteral(" Proszę spróbować za chwilę."),
                0, 6000, 1600);
}

std::int16_t g4startRowEdit(g4tHandle t, int row)
{
    LiveTbl* l = live(t);
    if (!l) return -20;
    if (l->editState != 0) return 0;
    spy7work(l->grid.data(), spy7::kGrid);
    std::int16_t r = 0;
    if (l->kind & G4K_FILE)
        r = g4beginRowEdit(t, row);
    else
        r = g4hooks().g7beginRowEdit ? g4hooks().g7beginRowEdit(t, row) : std::int16_t(-20);
    if (r < 0) spy7idle();
    return r;
}

std::int16_t g4beginRowEdit(g4tHandle t, int row)
{
    LiveTbl* l = live(t);
    if (!l) return -20;
    const dbHndl db = l->db;
    const std::int32_t r = g4rowRecNo(t, row);
    rowParameters(t, *l, row, r);
    int16 answer = 0;
    if (r != 0) {
        z4go(db, r);
        s4RereadRecord(db);
        g4paintRow(t, r, row);
        // The row's record, or one the program keeps behind the row (its answer 50), in
        // use elsewhere: the row is not edited.
        const auto heldElsewhere = [&] {
            g4rowHeldBox();
            if (LiveTbl* again = live(t)) {
                again->editState = 0;
                again->lastRow = std::int16_t(row);
            }
            holdEditor(t);
            return std::int16_t(-50);
        };
        if (z4lock(db, r) != 0) return heldElsewhere();
        rowParameters(t, *l, row, r);
        answer = raiseEvent(EVNT_EDIT_BEGIN, EVSRC_GRID, db);
        if (answer == 50) {
            z4unlock(db);
            return heldElsewhere();
        }
    } else {
        if (l->options & TBLDEF_NO_NEW_ROWS) {
            z4unlock(db);
            holdEditor(t);
            return -20;
        }
        answer = raiseEvent(EVNT_APPEND_BEGIN, EVSRC_GRID, db);
    }
    if (answer != 0) {
        z4unlock(db);
        holdEditor(t);
        return -20;
    }
    l->editState = r != 0 ? G4E_EXISTING : G4E_NEW;
    l->editRow = l->lastRow = std::int16_t(row);
    return r != 0 ? 0 : 10;
}

std::int16_t g4flushRow(g4tHandle t)
{
    // What the user typed into the cell belongs to the row being finished.
    if (g4hooks().takeTypedCell && !g4hooks().takeTypedCell(t)) return 0;
    LiveTbl* l = live(t);
    if (!l || l->editState <= 0) return 0;
    const std::int16_t state = l->editState;
    l->editState = 0;
    rowParameters(t, *l, l->editRow, g4rowRecNo(t, l->editRow));
    const int16 answer = raiseEvent(EVNT_ROW_LEAVE, EVSRC_GRID, l->db);
    if (!(l = live(t))) return 0;
    if (l->kind & G4K_FILE) {
        if (answer == 0) {
            const std::int32_t w = g4_writeRow(t, l->editRow);
            if (!(l = live(t))) return 0;
            if (w >= 0) return 0;
            if (!(-w & 4)) {
                // Refused and left: the edit is over, and so is its lock.
                if (l->editState <= 0) z4unlock(l->db);
                return std::int16_t(-w);
            }
            // Refused with the user kept on the row: the edit goes on under its lock over
            // what was typed, so that a correction is written with every other typed cell;
            // the user gives the row up by the program's own question or the undo item.
            if (l->editState <= 0) l->editState = state;
            return std::int16_t(-w);
        }
        if (answer & 1) l->editState = state;
        return 0;
    }
    if (answer == 0) return 0;
    l->editState = state;
    return answer;
}

namespace g4 {

bool rowStaysPending(g4tHandle t)
{
    const std::int16_t r = g4flushRow(t);
    const LiveTbl* l = live(t);
    return (r & 4) || (l && l->editState > 0);
}

} // namespace g4

std::int32_t g4_writeRow(g4tHandle t, int row)
{
    LiveTbl* l = live(t);
    if (!l) return -2;
    forms::Grid* g = l->grid;
    const dbHndl db = l->db;
    evntI[0] = t;
    evntI[1] = std::int16_t(row);
    evntO[1] = g;
    spy7work(g, spy7::kWrite);
    const int keptRow = g->row(), keptCol = g->col();
    std::int32_t r = g4rowRecNo(t, row);
    const bool newRow = r <= 0;
    evntL[0] = r;
    if (r > 0) {
        if (z4prepareWrite(db, r) != 0) return -5;
        // Refused: the row's finish decides whether the edit, and so its lock, goes on.
        if (const int16 a = raiseEvent(EVNT_WRITE_EDITED, EVSRC_GRID, db)) return -a;
        if ((l->kind & G4K_CHECK) && g4checkRow(t, row) != 0) return -5;
    } else {
        if (const int16 a = raiseEvent(EVNT_WRITE_NEW, EVSRC_GRID, db)) return -a;
        if ((l->kind & G4K_CHECK) && g4checkRow(t, row) != 0) {
            raiseEvent(EVNT_WRITE_FAILED, EVSRC_GRID, db);
            return -5;
        }
        std::int32_t rec = 0;
        const std::int16_t rc = z4prepareWrite(db, rec);
        if (rc != 0 || rec <= 0) {
            evntL[0] = rec;
            ib7error(140,
                     QStringLiteral("g4_writeRow: ") + QStringLiteral("Błąd !") + kBreak + kBreak
                         + QStringLiteral("Nie mogę zapisać nowego rekordu!") + kBreak + kBreak
                         + QStringLiteral("Proszę zmienić jakieś pole to spróbuję jeszcze raz. Proszę zgłosić "
                                          "wystąpienie w VELTRONA. Przepraszamy."),
                     QStringLiteral("Pracuj dalej"));
            raiseEvent(EVNT_WRITE_FAILED, EVSRC_GRID, db);
            return -5;
        }
        evntL[0] = rec;
        r = rec;
    }
    if (!(l = live(t))) return -2;
    makeCurrent(g, row, g->col());
    z4fillDefaults(db);
    evntI[0] = t;
    raiseEvent(EVNT_WRITE_PREPARED, EVSRC_GRID, db);
    const QString rowRecText = cellText(g, row, 0);
    setCell(g, row, 0, QString::number(r));
    // A number too wide for its field is refused by the data layer, which tells the user;
    // the row is then not written in part: its record keeps what it held (a new row's
    // appended record is deleted again), the program hears of a failed write and the row
    // stays in edit over what was typed, as a write the program refuses with the user kept
    // on the row does.
    const QString image = z4readRecord(db);
    const std::int32_t refusedBefore = z4refusedWrites();
    const auto refused = [&] {
        if (z4refusedWrites() == refusedBefore) return false;
        z4writeRecord(image, db);
        if (newRow) {
            // The record appended for the row goes: the row is still a new one.
            z4delete(db);
            z4flush(db);
            if (LiveTbl* again = live(t)) setCell(again->grid, row, 0, rowRecText);
        }
        // The program's write ends as a failed one.
        raiseEvent(EVNT_WRITE_FAILED, EVSRC_GRID, db);
        if (LiveTbl* again = live(t))
            makeCurrent(again->grid, std::min(keptRow, again->grid->rows() - 1),
                        std::min(keptCol, again->grid->cols() - 1));
        spy7idle();
        return true;
    };
    for (int i = 1; i <= l->colCount; ++i) {
        const ColDef& c = l->cols[size_t(i)];
        if (c.field <= 0) continue;
        evntS[4] = c.tag;
        z4writeText(cellText(g, row, i), db, c.field);
    }
    if (refused()) return -5;
    evntI[0] = t;
    raiseEvent(EVNT_WRITE_FIELDS, EVSRC_GRID, db);
    if (refused()) return -5;
    z4flush(db);
    raiseEvent(EVNT_WRITE_DONE, EVSRC_GRID, db);
    makeCurrent(g, std::min(keptRow, g->rows() - 1), std::min(keptCol, g->cols() - 1));
    spy7idle();
    return r;
}

std::int16_t g4checkRow(g4tHandle t, int row)
{
    LiveTbl* l = live(t);
    if (!l) return 0;
    forms::Grid* g = l->grid;
    const int keptRow = g->row(), keptCol = g->col();
    for (int i = 1; i <= l->colCount; ++i) {
        makeCurrent(g, row, i);
        std::int16_t stop = 0;
        const QString text = g4checkField(g->text(), l->db, l->cols[size_t(i)].field, stop);
        setCell(g, row, i, text);
        if (stop != 0) return -1;
    }
    makeCurrent(g, keptRow, keptCol);
    return 0;
}

QString g4checkField(const QString& text, dbHndl h, int field, std::int16_t& stop)
{
    evntS[0] = text;
    evntI[0] = g4tableOfDb(h);
    evntI[2] = std::int16_t(field);
    if (field > maxDbFields) {
        const int16 a = raiseEvent(EVNT_FLD_NODEF, EVSRC_GRID, h);
        QString out = evntS[0];
        if (a & 1) stop = -1;
        if (a & 2) out = evntS[1];
        return out;
    }
    // The data layer's preparation of a typed text: the kind's format, the defaults and
    // the program's checks (events 18 to 20), relation fields through their hook.
    return z4fieldText(text, h, field, stop);
}
