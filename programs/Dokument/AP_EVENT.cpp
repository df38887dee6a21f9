/*
 * Answers the events that the framework sends to the documents program. dokHook gets the code,
 * source and table handle, takes further arguments from evntI, evntS and evntL, and picks a
 * handler by comparing the handle with the open tables; answers go back through result or, for
 * field texts, evntS[1]. Work that belongs to other modules goes through the calls in g_calls,
 * which are tested before use because they may be unset. Choices from lookup lists are left in
 * towChosen and dokChosen, and g_undoHolder carries a line from one journal event to the next.
 */
#include "programs/Dokument/AP_EVENT.h"

#include "programs/Dokument/AA_INIT.h"
#include "programs/Dokument/AP_FIELDS.h"
#include "programs/Dokument/DOK_ARR.h"
#include "programs/Dokument/DOK_TOWP.h"
#include "programs/Dokument/MVTblFrm.h"
#include "programs/Dokument/SetAppParams.h"
#include "programs/Dokument/services6.h"
#include "programs/Dokument/settings.h"

#include "data/BQ_FMT.h"
#include "data/CB_STATE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "trade/AP_DOKUMENT.h"
#include "trade/AP_TOWED.h"
#include "trade/AP_UTILS.h"
#include "trade/AP_ZAPIS.h"
#include "trade/T3_CHECK.h"
#include "trade/T3_HIST.h"
#include "trade/opendok.h"
#include "ui/MV_TIMER.h"
#include "ui/T_ACCESS.h"
#include "views/MV_C7.h"
#include "views/MV_G4.h"
#include "views/g4editor.h"

#include "platform/forms/grid.h"

#include <QPainter>
#include <QPixmap>

DokChosen dokChosen;
DokEventLists dokEventLists;

namespace {

// TOW_DOK
enum : int { F_TD_IDLAN = 1, F_TD_IDF = 2, F_TD_IDT = 4, F_TD_IDM = 5, F_TD_CDATA = 6, F_TD_RDOK = 13, F_TD_PM = 14 };
// OSOBY
enum : int { F_OS_IDLAN = 1, F_OS_INDEKS = 3 };
// TOW_HURT
enum : int { F_TH_IDLAN = 1, F_TH_NRT = 3 };
// The column of the goods id in the lines grids.
constexpr int kGoodsIdCol = 30;

// Filled by other modules through dokEventCalls(); an empty entry means the event gets the default
// answer.
DokEventCalls g_calls;
// The line as it stood before a restore, held between events 250 and 251.
struct UndoHolder {
    std::int32_t idt = 0;
    std::int32_t idm = 0;
    QString branch;
    QString date;
};
UndoHolder g_undoHolder;

// 0 stands for no list. Without the first test it would match the entries of lists not yet opened,
// which are 0 as well.
bool inList(std::int16_t list, const std::int16_t* lists, int n)
{
    if (list == 0) return false;
    for (int i = 0; i < n; ++i)
        if (lists[i] == list) return true;
    return false;
}

// Null both when the live table does not exist and when it has no grid.
forms::Grid* gridOf(std::int16_t t)
{
    LiveTbl* l = g4tbl(t);
    return l ? l->grid.data() : nullptr;
}

// The correction shown beside its source lines: the two grids scroll together.
bool twinGrids()
{
    // True only if both grids exist, so callers may use gridOf for either of the two without a
    // further check.
    return OpenDok.connMode == 1 && OpenDok.prof.sourceLines != 0 && gridOf(dokLinesTable) && gridOf(dokSecondTable);
}

// Meaningful only for one of the two grids; any other handle gives dokLinesTable.
std::int16_t otherGrid(std::int16_t t) { return t == dokLinesTable ? dokSecondTable : dokLinesTable; }

// A line's date: the day before its day number, as a stored date.
QString lineDate(dbHndl h)
{
    const std::int32_t day = z4readStr(h, F_TD_CDATA).toInt();
    // Day numbers 0 and 1, and text that is no number, give an empty date, which datedHistory then
    // rejects.
    return day > 1 ? fm4dateToDbf(day - 1) : QString();
}

// Lines of an unapproved document carry a date from the year 2099 on.
bool datedHistory(const QString& date) { return !date.isEmpty() && date < QStringLiteral("20990101"); }

// The stock of a goods item in a warehouse put right to its history, and its available
// stock to what the saved documents hold reserved.
void verify(const QString& branch, std::int32_t idm, std::int32_t idt)
{
    chk4Stan(branch, idm, idt);
    chk4Rezerwacja(branch, idm, idt);
}

std::int16_t answer(const std::function<std::int16_t(const QString&)>& f, const QString& text)
{
    return f ? f(text) : std::int16_t(0);
}

} // namespace

DokEventCalls& dokEventCalls() { return g_calls; }

// Keeps the twin grid at the same column and schedules the goods information for the new row.
void app_RowChanged(std::int16_t t)
{
    if (twinGrids() && (t == dokLinesTable || t == dokSecondTable)) {
        g4showCol(t);
        forms::Grid* from = gridOf(t);
        forms::Grid* to = gridOf(otherGrid(t));
        // Set only when it differs, so a grid already in place is not scrolled again.
        if (from->leftCol() != to->leftCol()) to->setLeftCol(from->leftCol());
    }
    // Removed before anything else, so running quickly through rows leaves at most the message of
    // the last one waiting, and a row without goods leaves none.
    tim7delAction(QStringLiteral("TOWINFO"));
    if (!g4tbl(t) || g4tbl(t)->db == 0) return;
    // An empty or non-numeric cell gives 0 and nothing is sent; goods 123 gives "TOWINFO,123"
    // after the delay from the settings.
    const std::int32_t id = g4getCell(t, kGoodsIdCol).trimmed().toInt();
    if (id > 0) tim7putDelayed(QStringLiteral("TOWINFO,") + QString::number(id), appSettings.OpoznienieWyslaniaDDE);
}

void app_ColWidthSync(std::int16_t t, int col)
{
    if (!twinGrids() || (t != dokLinesTable && t != dokSecondTable)) return;
    forms::Grid* from = gridOf(t);
    forms::Grid* to = gridOf(otherGrid(t));
    // The two grids may differ in their number of columns, so the index must fit both.
    if (col < 0 || col >= from->cols() || col >= to->cols()) return;
    // The other grid gets at least 15: a width of 4 here becomes 15 there.
    to->setColWidth(col, std::max(15, from->colWidth(col)));
}

// Gives the height of one changed row to the rest, the fixed rows excepted. It works on the first
// grid only.
void app_RowHeader(std::int16_t t, int row)
{
    if (t != dokLinesTable) return;
    forms::Grid* g = gridOf(t);
    if (!g || row < g->fixedRows() || row >= g->rows()) return;
    const int height = g->rowHeight(row);
    for (int r = g->fixedRows(); r < g->rows(); ++r) g->setRowHeight(r, height);
}

namespace {

// The grid whose headings are painted: the live table in evntI(0), else evntO(1).
forms::Grid* headingGrid()
{
    // An event without a live table passes the grid as an object instead; the cast gives null if
    // it is something else.
    if (forms::Grid* g = gridOf(evntI[0])) return g;
    return qobject_cast<forms::Grid*>(evntO[1]);
}

} // namespace

void app_PaintTitle()
{
    forms::Grid* g = headingGrid();
    const int col = evntI[4];
    if (!g || col < 0 || col >= g->cols() || g->rows() == 0) return;
    // Copied before the grid is touched, because work on the cell may raise events that reuse the
    // texts.
    const QString heading = evntS[3];
    // Text and picture go to the current cell, so the heading cell is made current first. Its own
    // text is emptied, leaving the drawn heading alone to show.
    g->setRow(0);
    g->setCol(col);
    g->setText(QString());
    // The heading drawn twice at the same place, 30 and 15 twips in: darker on any font.
    const int w = std::max(1, g->colWidth(col) / 15), h = std::max(1, g->rowHeight(0) / 15);
    // 15 twips make a pixel here: a column 1500 wide gives 100 pixels. The minimum of 1 keeps a
    // hidden column from producing an empty pixmap that cannot be painted on.
    QPixmap pic(w, h);
    pic.fill(Qt::transparent);
    {
        QPainter p(&pic);
        p.setPen(Qt::black);
        // drawText takes the baseline, so the font's ascent is added to the top offset of one
        // pixel.
        const QPoint at(2, 1 + p.fontMetrics().ascent());
        p.drawText(at, heading);
        p.drawText(at, heading);
    }
    g->setPicture(pic);
}

void app_PaintDone()
{
    forms::Grid* g = headingGrid();
    if (!g || g->cols() == 0 || g->rows() == 0) return;
    // Remembered because clearing the last heading cell moves the current cell; both are put back
    // at the end.
    const int row = g->row(), col = g->col();
    g->setRow(0);
    g->setCol(g->cols() - 1);
    g->setPicture(QPixmap());
    g->setText(QString());
    g->setRow(row);
    g->setCol(col);
}

// Closes the goods panel when the focus leaves the controls whose Tag begins with T. It stays open
// if the focus goes to another such control or to one whose Tag begins with E.
void app_LostFocus(const QString& tag)
{
    if (!tag.startsWith(QLatin1Char('T'))) return;
    if (!dokGoodsPanelShown) return;
    // evntS(1): the Tag of the control that has the focus now.
    const QString now = evntS[1];
    if (now.startsWith(QLatin1Char('T')) || now.startsWith(QLatin1Char('E'))) return;
    // The waiting message belongs to the panel being closed.
    tim7delAction(QStringLiteral("TOWINFO"));
    app_TowPanel(QString(), -1000, -1);
}

// Fills in what a record needs just before it is written: the document through dok__Zapisz, a
// number and branch for a party, a branch for goods. Values already present are kept.
void app_WriteFields(dbHndl h, int form)
{
    if (h == hDokument && h != 0 && form == 1) {
        dok__Zapisz();
    } else if (h == hOsoby && h != 0 && form == 1) {
        // 0 means that the record has no number yet; an existing one is never replaced.
        if (z4readLong(h, F_OS_INDEKS) == 0) {
            // The search for the highest number moves over the table: the record being
            // written is kept aside meanwhile.
            const QString image = z4readRecord(h);
            const std::int32_t next = ut4NextOsobaIndeks();
            // The kept image goes back first and the number second, otherwise the image would
            // overwrite the new number with 0.
            z4writeRecord(image, h);
            z4writeLong(next, h, F_OS_INDEKS);
            c7writeJ(QString::number(next), 1, h, F_OS_INDEKS);
        }
        if (z4readStr(h, F_OS_IDLAN).isEmpty()) z4writeStr(OpenDok.IDLAN, h, F_OS_IDLAN);
    } else if (h == hTowHurt && h != 0 && form == 2) {
        if (z4readStr(h, F_TH_IDLAN).isEmpty()) z4writeStr(dokProgram.curBranch, h, F_TH_IDLAN);
    }
}

// Notes which record was taken from a lookup list, for the field check that follows. Setting one
// choice clears those that could be mistaken for it.
std::int16_t app_ListChosen(std::int16_t list, std::int32_t rec)
{
    // The finder comes first and its answer is passed on; the other lists give 0.
    if (list != 0 && list == dokEventLists.finder) return g_calls.finderChosen ? g_calls.finderChosen(rec) : 0;
    const std::int16_t goods[4]
        = {dokLists.goodsByName, dokLists.goodsByNumber, dokLists.goodsByNameWide, dokLists.goodsByNumberWide};
    const std::int16_t contractors[6]
        = {dokLists.contractorByName,   dokLists.contractorByShortName, dokEventLists.contractor[0],
           dokEventLists.contractor[1], dokEventLists.contractor[2],    dokEventLists.contractor[3]};
    if (inList(list, goods, 4)) {
        towChosen.goodsRec = rec;
        towChosen.lotRec = dokChosen.contractor = 0;
    } else if (const VtLists& v = vt__Lists(); list != 0
               && (list == v.goodsByName || list == v.goodsByNumber || list == v.goodsByNameWide
                   || list == v.goodsByNumberWide)) {
        towChosen.goodsRec = 0;
        // In these lists rec is a row of hVTow, and the goods record number stands in its field 1.
        // If the row cannot be reached, the choice stays 0.
        if (hVTow != 0 && z4go(hVTow, rec) == 0) towChosen.goodsRec = z4readLong(hVTow, 1);
    } else if (list != 0 && (list == v.lots || list == v.lotsWide)) {
        towChosen.lotRec = rec;
        towChosen.goodsRec = 0;
    } else if (inList(list, contractors, 6)) {
        dokChosen.contractor = rec;
        towChosen.goodsRec = 0;
    } else {
        // A list not known here leaves no goods or contractor choice behind, and the editor is not
        // held.
        towChosen.goodsRec = dokChosen.contractor = 0;
        return 0;
    }
    g4holdEditor();
    return 0;
}

void dokLookupGridsBold(bool bold)
{
    if (!mainWindowExists()) return;
    // An element that is missing or is not a grid is skipped by the cast.
    for (int n : {0, 1}) {
        if (auto* g = dynamic_cast<forms::Grid*>(mainWindow().control(QStringLiteral("LibList"), n))) {
            forms::Font f = g->font();
            f.bold = bold;
            g->setFont(f);
        }
    }
}

void app_ListClosed(std::int16_t list, bool taken)
{
    // The finder has its own closing procedure and needs none of the steps below.
    if (list != 0 && list == dokEventLists.finder) {
        if (g_calls.finderClosed) g_calls.finderClosed();
        return;
    }
    g4holdEditor();
    dokLookupGridsBold(false);
    const std::int16_t wide[2] = {dokLists.goodsByNameWide, dokLists.goodsByNumberWide};
    // After an entry taken from a list of the layout without the goods panel the lines grid
    // is shown again at once.
    const VtLists& v = vt__Lists();
    const std::int16_t noPanel[3] = {v.lots, v.goodsByName, v.goodsByNumber};
    if (taken && (inList(list, wide, 2) || inList(list, noPanel, 3))) {
        if (forms::Grid* g = gridOf(dokLinesTable)) {
            // The grid is disabled while it is refreshed and enabled straight after.
            g->setEnabled(false);
            g4refresh(dokLinesTable);
            g->setEnabled(true);
        }
        // The filter is lifted only after an entry was taken from one of these lists.
        if (hVPz != 0) z4setFilterExpr(hVPz, QString());
    }
}

// Opens the document that a given line belongs to and moves to the goods on it. Returns 0 when it
// is shown and 1 when anything on the way fails.
std::int16_t app_ShowLineDok(std::int32_t lineRec, std::int32_t goodsRec)
{
    if (lineRec == 0) return 1;
    // The open document is offered for saving first; an answer other than 0 stops the change
    // before a table is moved.
    const std::int16_t asked = g_calls.saveDok ? g_calls.saveDok(1) : 0;
    if (asked != 0 || hTowDok == 0) return 1;
    std::int32_t dokRec = 0;
    QString goodsNumber;
    {
        // The search moves these tables. Their positions are held for this block only, so they are
        // back before loadDok runs, and the results are carried out in dokRec and goodsNumber.
        db4KeepState keepDok(hDokument), keepLines(hTowDok), keepGoods(hTowHurt);
        if (z4go(hTowDok, lineRec) == 0) {
            // The parts must stand in this order, since the DokIDF index is sought with the joined
            // text.
            const QString key
                = z4readChars(hTowDok, F_TD_IDF) + z4readChars(hTowDok, F_TD_IDLAN) + z4readChars(hTowDok, F_TD_RDOK);
            if (z4seek(hDokument, QStringLiteral("DokIDF"), key) == 0) {
                dokRec = z4recNo(hDokument);
                if (goodsRec > 0 && z4go(hTowHurt, goodsRec) == 0) goodsNumber = z4readStr(hTowHurt, F_TH_NRT);
            }
        }
    }
    if (dokRec == 0) return 1;
    if (!g_calls.loadDok || g_calls.loadDok(dokRec) != 0) return 1;
    // Without a goods record the number is empty, and the document is shown all the same.
    tow__FindOnDok(goodsNumber, true);
    return 0;
}

// Keeps stock and history right when a line is undone. The first event comes before the change and
// stores the line; the second comes after it and recalculates for both the old and the new
// content.
void app_JournalUndo(int code, int appended, dbHndl h)
{
    if (h == 0 || h != hTowDok) return;
    if (code == EVNT_JOURNAL_UNDO) {
        g_undoHolder.idt = z4readStr(h, F_TD_IDT).toInt();
        g_undoHolder.idm = z4readStr(h, F_TD_IDM).toInt();
        g_undoHolder.branch = z4readStr(h, F_TD_IDLAN);
        g_undoHolder.date = lineDate(h);
        // A line that was changed, not appended, waits in the holder for the second event.
        if (appended != 1) return;
        // The appended line is about to go: it no longer counts in the history.
        const UndoHolder line = g_undoHolder;
        // The movement mark is emptied and flushed before the recalculation, so that reading the
        // table no longer finds this line as a movement.
        z4writeStr(QString(), h, F_TD_PM);
        z4flushRec(h);
        {
            db4KeepState keep(h);
            // A line of an unapproved document has no place in the history, but its stock and
            // reservation are still verified.
            if (datedHistory(line.date)) his4Recalculate(line.branch, line.idm, line.idt, line.date);
            verify(line.branch, line.idm, line.idt);
        }
        // Nothing is left for the second event to recalculate.
        g_undoHolder = {};
        return;
    }
    // After a before-image was written back: the goods item the line named before, from
    // the earlier of its two dates, and the one it names now from its first movement.
    const UndoHolder was = g_undoHolder;
    // Emptied at once, so a later undo cannot meet an old line.
    g_undoHolder = {};
    const QString branch = z4readStr(h, F_TD_IDLAN);
    const std::int32_t idm = z4readStr(h, F_TD_IDM).toInt();
    const std::int32_t now = z4readStr(h, F_TD_IDT).toInt();
    QString date = lineDate(h);
    // The fields are read before this point, because the recalculations below may move the table.
    db4KeepState keep(h);
    if (was.idt > 0) {
        // With 20240310 before and 20240315 now, the recalculation starts from 20240310. An
        // undated or 2099 date is passed over in favour of the other.
        if (datedHistory(was.date) && (!datedHistory(date) || was.date < date)) date = was.date;
        if (datedHistory(date)) his4Recalculate(was.branch, was.idm, was.idt, date);
        verify(was.branch, was.idm, was.idt);
        // The restored line may stand in another warehouse than the one it left.
        if (now == was.idt && idm != was.idm && idm > 0) {
            // Same goods in another warehouse: the new warehouse is recalculated from the same
            // earlier date.
            if (datedHistory(date)) his4Recalculate(branch, idm, now, date);
            verify(branch, idm, now);
        }
    }
    // Another goods item than before, or no stored line at all: no earlier date is known for it,
    // so the empty date asks for the whole history.
    if (now > 0 && now != was.idt) {
        his4Recalculate(branch, idm, now, QString());
        verify(branch, idm, now);
    }
}

// The one entry for events. Branches set result where they have an answer; otherwise it stays 0.
void dokHook(int16& code, int16& source, int16& handle, int16& result)
{
    result = 0;
    // The parameters are references into the event, so the handle is copied before a handler can
    // cause another event.
    const dbHndl h = handle;
    // A table that is not open has handle 0 and must not match an event that also carries 0.
    const auto is = [h](dbHndl t) { return t != 0 && h == t; };
    switch (code) {
        case EVNT_ROW_READ:
            if (source == EVSRC_GRID && is(hTowDok)) {
                result = tow__RowRecNo();
            } else if (source == EVSRC_C7 && is(hOsoby) && OpenDok.prof.editParty != 0) {
                for (int f : {7, 35, 8, 9}) c7setLocked(1, hOsoby, f, true);
            }
            break;
        case EVNT_EDIT_BEGIN:
        case EVNT_APPEND_BEGIN:
            if (is(hOsoby) || is(hTowDok)) {
                // Without bit 2 in the lock answer the edit is refused with 1, and the break skips
                // the preparation of a return below. The documents table itself is not asked.
                if ((dok__LockCheck(0) & 2) == 0) {
                    result = 1;
                    break;
                }
            }
            if ((is(hOsoby) || is(hTowDok) || is(hDokument)) && OpenDok.returnMode)
                vt__PrepareZwrot(OpenDok.IDLAN, OpenDok.IDDK2, OpenDok.IDM);
            break;
        case EVNT_ROW_CHANGED: app_RowChanged(evntI[0]); break;
        case EVNT_COL_HEADER: app_ColWidthSync(handle, evntI[5]); break;
        case EVNT_ROW_HEADER: app_RowHeader(handle, evntI[5]); break;
        case EVNT_TEXT_CHANGED:
            if (is(hDokument))
                app_DokTextChanged(evntI[2]);
            else if (is(hOsoby))
                app_OsobaTextChanged(evntI[2]);
            else if (is(hTowDok))
                app_LineTextChanged(evntI[2]);
            else
                app_ListPrepare(h, evntI[2]);
            break;
        case EVNT_LOST_FOCUS: app_LostFocus(evntS[0]); break;
        case EVNT_C7_VALIDATE:
        case EVNT_C7_NODEF: {
            // Copied, because the checks can raise events that overwrite evntS.
            const QString text = evntS[0];
            if (is(hDokument))
                result = app_DokFieldCheck(evntI[2], text);
            else if (is(hOsoby))
                result = app_OsobaFieldCheck(evntI[2], text);
            else if (is(hMagazyny))
                result = app_SearchMagCheck(evntI[2], text);
            else if (is(hTowHurt))
                result = app_TowFieldCheck(evntI[2], text);
            else if (is(hTowDok))
                result = static_cast<int16>(tow__FieldChange(evntI[2], text).trimmed().toInt());
            break;
        }
        case EVNT_ROW_DELETE:
        case EVNT_ROW_UNDELETE: result = 1; break;
        case EVNT_WRITE_FIELDS: app_WriteFields(h, evntI[1]); break;
        case EVNT_G7_SAVE_BEGIN:
            if (is(hTowDok)) result = 4;
            break;
        case EVNT_G7_LOAD_BEGIN:
            // The flag tells the second grid from the first; both show the same table, so the
            // handle cannot.
            if (is(hTowDok)) result = tow__RowCount(evntI[0] != 0 && evntI[0] == dokSecondTable);
            break;
        case EVNT_VFIELD_READ:
            // The text goes back in evntS[1], not in result. For lines the last argument is -1 for
            // the second grid and 0 otherwise.
            if (is(hDokument))
                evntS[1] = app_DokFieldText(evntI[2]);
            else if (is(hOsoby))
                evntS[1] = app_OsobaFieldText(evntI[2]);
            else if (is(hTowDok))
                evntS[1] = tow__CellText(evntI[2], evntI[1], evntI[0] != 0 && evntI[0] == dokSecondTable ? -1 : 0);
            else if (is(hTowHurt))
                evntS[1] = app_TowFieldText(evntI[2]);
            else if (is(hTowMag))
                evntS[1] = app_TowMagFieldText(evntI[2]);
            else if (is(hVTow))
                evntS[1] = vt__TowCellText(evntI[2]);
            else if (is(hVPz))
                evntS[1] = vt__PzCellText(evntI[2]);
            break;
        case EVNT_VFIELD_WRITE: {
            const QString text = evntS[0];
            if (is(hDokument))
                app_DokFieldWrite(evntI[2], text);
            else if (is(hOsoby))
                app_OsobaFieldWrite(evntI[2], text);
            else if (is(hTowHurt))
                app_TowFieldWrite(evntI[2], text);
            break;
        }
        case EVNT_PAINT_TITLE:
            app_PaintTitle();
            result = -1;
            break;
        case EVNT_PAINT_DONE: app_PaintDone(); break;
        case EVNT_LIST_CHOSEN: result = app_ListChosen(evntI[5], evntL[0]); break;
        case EVNT_LIST_CLOSED: app_ListClosed(evntI[5], evntI[8] != 0); break;
        case EVNT_PRINT:
            if (g_calls.printSelection) result = g_calls.printSelection();
            break;
        case EVNT_PRINT_PANEL:
            // 2 while the start or a print is running, -1 when the user lacks the right, 0 to let
            // the panel open.
            if (dokBusy)
                result = 2;
            else if (!a4checkRight(6))
                result = -1;
            break;
        case EVNT_COMMAND: {
            // A copy: the focus changes that closing a window causes reuse the event texts.
            const QString command = evntS[0];
            dokseam::note(QStringLiteral("command ") + command);
            // The settings window is asked first; a command it takes does not reach the
            // dispatcher, and result stays 0.
            if (!app_SettingsFormCommand(evntI[1], command)) result = answer(g_calls.command, command);
            break;
        }
        case EVNT_MENU:
            dokseam::note(QStringLiteral("menu ") + evntS[0]);
            result = answer(g_calls.menuCommand, QString(evntS[0]));
            break;
        case EVNT_CLOSING:
            // The suite's end: a pending row of the lines grid is finished, the open
            // document is not offered for saving, and the program ends.
            if (evntS[0] == QLatin1String("THEEND")) {
                if (dokLinesTable > 0) g4flushRow(dokLinesTable);
                break;
            }
            // 2 while busy, -1 when the open document was not settled by saveDok, 0 to let the
            // window close.
            if (dokBusy)
                result = 2;
            else if (g_calls.saveDok && g_calls.saveDok(1) != 0)
                result = -1;
            break;
        case EVNT_TIMER:
            if (g_calls.timerAction) g_calls.timerAction(QString(evntS[0]));
            break;
        case EVNT_JOURNAL_UNDO:
        case EVNT_JOURNAL_DONE: app_JournalUndo(code, evntI[0], h); break;
        case 351: result = app_ShowLineDok(evntL[0], evntL[1]); break;
        default: break;
    }
}

// Clears the choices, lists, calls and held line, so one test's state does not reach the next; the
// calls have to be set again afterwards.
void dokEventResetForTests()
{
    dokChosen = {};
    dokEventLists = {};
    g_calls = {};
    g_undoHolder = {};
    towChosen = {};
}
