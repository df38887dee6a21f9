/*
 * Handles the keys of the discount grid, the floating editor over its current cell and the print
 * panel. A typed character reaches g4evEditOpen, whose setting of the text raises the editor's
 * change event, and that asks for edit mode. The editor's keys then normalise the text into the
 * cell, move on and refresh the undo text. Nearly every step changes controls whose events lead
 * back here, so g4busy silences the grid and editor handlers and g_listMoving the print list's
 * click. The print panel collects matching reports and g4evPrintSend hands the chosen one to the
 * report server.
 */
#include "programs/Rabaty/AP_G4EV.h"

#include "programs/Rabaty/AA_EVNT.h"
#include "programs/Rabaty/AP_G4.h"
#include "programs/Rabaty/RbTblFrm.h"

#include "data/BQ_FILE.h"
#include "ui/DDE_RDSK.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_FRM.h"
#include "ui/MV_UTILS.h"

#include "platform/forms/grid.h"
#include "platform/forms/maskedit.h"
#include "platform/forms/screen.h"
#include "platform/text/winpath.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace rabaty {

namespace {

// The gap counted between neighbouring cells, and the step to which column widths are rounded when
// the editor is placed.
constexpr int kPx = 15;
bool g_refused = false; // the last editor change was refused edit mode
bool g_listMoving = false; // Up or Down moves the print list's choice

RbTblFrm* win() { return rbWindow(); }
forms::Grid* gridOf(forms::Control& c) { return qobject_cast<forms::Grid*>(&c); }

// With 12 rows, row 0 is the header and row 11 the empty one, so the last data row is 10.
int lastDataRow(const forms::Grid& g) { return g.rows() - 2; }
int lastDataCol(const forms::Grid& g) { return g.cols() - 2; }

// Both coordinates change under one busy code, so rowColChange never sees the half-made move. The
// callers run takeCell themselves afterwards.
void moveTo(forms::Grid& g, int row, int col)
{
    BusyScope busy(1);
    g.setRow(row);
    g.setCol(col);
}

// The current cell made current again as the row-and-column change does: TUndo takes its
// text, the editor is hidden and takes it too.
void takeCell(forms::Grid& g)
{
    RbTblFrm* w = win();
    if (!w) return;
    const QString t = g.text();
    w->TUndo->setCaption(t);
    // Needed before the editor's text is set: its change event would otherwise ask for edit mode,
    // and for the file lock, on a mere cursor move.
    BusyScope busy(2);
    w->TEdit1->setVisible(false);
    w->TEdBack->setVisible(false);
    w->TEdit1->setText(t);
}

// The editor's text normalised into the editor and the current cell.
void commit(forms::Grid& g)
{
    // Not tested for null: the only caller, g4evEditKeyDown, has done so. It must run before
    // takeCell, which overwrites the editor's text with that of the cell.
    RbTblFrm* w = win();
    const QString t = rb4NormPercent(w->TEdit1->text());
    w->TEdit1->setText(t);
    g.setText(t);
}

// Brings a move by the user back into the data cells, then takes the new cell over. Moves made by
// the program, or while another control is active, are ignored.
void rowColChange(forms::Grid& g)
{
    if (g4busy != 0) return;
    RbTblFrm* w = win();
    if (!w || w->activeControl() != &g) return;
    BusyScope busy(1);
    // Below three rows or columns there is no data cell between header and empty line, and the
    // limits would point at the header.
    if (g.rows() < 3 || g.cols() < 3) return;
    if (g.col() == 0) g.setCol(1);
    if (g.col() > lastDataCol(g)) g.setCol(lastDataCol(g));
    if (g.row() > lastDataRow(g)) g.setRow(lastDataRow(g));
    if (g.topRow() > lastDataRow(g)) g.setTopRow(lastDataRow(g));
    if (g.leftCol() > lastDataCol(g)) g.setLeftCol(lastDataCol(g));
    takeCell(g);
}

// Keeps both ends of the selection and the scroll position off the empty last row and column.
void selChange(forms::Grid& g)
{
    if (g4busy != 0) return;
    if (g.rows() < 3 || g.cols() < 3) return;
    // Each setter below may raise the selection change again; the code makes that nested call
    // return at once.
    BusyScope busy(1);
    if (g.selStartRow() > lastDataRow(g)) g.setSelStartRow(lastDataRow(g));
    if (g.selEndRow() > lastDataRow(g)) g.setSelEndRow(lastDataRow(g));
    if (g.selStartCol() > lastDataCol(g)) g.setSelStartCol(lastDataCol(g));
    if (g.selEndCol() > lastDataCol(g)) g.setSelEndCol(lastDataCol(g));
    if (g.topRow() > lastDataRow(g)) g.setTopRow(lastDataRow(g));
    if (g.leftCol() > lastDataCol(g)) g.setLeftCol(lastDataCol(g));
}

} // namespace

void g4evSelectCell(forms::Grid& g)
{
    // A cursor in the header rows or columns leaves the selection as it is.
    if (g.row() >= g.fixedRows() && g.col() >= g.fixedCols()) {
        BusyScope busy(g4busy ? g4busy : 1);
        g.setSelStartRow(g.row());
        g.setSelEndRow(g.row());
        g.setSelStartCol(g.col());
        g.setSelEndCol(g.col());
    }
}

// These handlers do nothing for the matrix, but g4install calls them, so they have to exist.
void g4evClick(forms::Control&) { }
void g4evGotFocus(forms::Control&) { }
void g4evKeyUp(forms::Control&, int&, int&) { }
void g4evLostFocus(forms::Control&) { }
void g4evMouseDown(forms::Control&, int, int, double, double) { }
void g4evMouseUp(forms::Control&, int, int, double, double) { }
void g4evFloatEditClick(forms::Control&) { }
void g4evFloatEditKeyDown(forms::Control&, int&, int&) { }
void g4evFastListClick(forms::Control&) { }
void g4evFastListKeyDown(forms::Control&, int&, int&) { }
void g4evFastListLostFocus(forms::Control&) { }

// A keyCode set to 0 marks the key as used up; keys not listed pass on unchanged.
void g4evKeyDown(forms::Control& c, int& keyCode, int& shift)
{
    forms::Grid* g = gridOf(c);
    RbTblFrm* w = win();
    if (!g || !w || g->rows() < 3 || g->cols() < 3) return;
    BusyScope busy(2);
    switch (keyCode) {
        // Walks the data cells row by row. With 6 columns the last data column is 4, so Enter in
        // row 2, column 4 goes to row 3, column 1; in the last data row it returns to column 1 of
        // the same row.
        case 13: {
            int row = g->row(), col = g->col() + 1;
            if (col > lastDataCol(*g)) {
                col = 1;
                if (row < lastDataRow(*g)) ++row;
            }
            moveTo(*g, row, col);
            takeCell(*g);
            g4evSelectCell(*g);
            keyCode = 0;
            break;
        }
        case 46:
            keyCode = 0;
            if (rb4BeginEdit(*g)) {
                // Lifts this handler's own code so that the editor's change event is heard. The
                // scope still puts back the code from before the key when it ends.
                g4busy = 0;
                g4evEditOpen(*g, QString());
            }
            break;
        // Opens the editor on the present text with busy code 2 still on, so merely looking takes
        // no lock; edit mode is asked for by the next editor key. The caret goes to the start, or
        // to the end with Shift.
        case 45: {
            keyCode = 0;
            g4evEditOpen(*g, g->text());
            w->TEdit1->setSelStart((shift & 1) ? int(w->TEdit1->text().size()) : 0);
            break;
        }
        default: break;
    }
}

void g4evEditOpen(forms::Control& c, const QString& text)
{
    forms::Grid* g = gridOf(c);
    RbTblFrm* w = win();
    if (!g || !w) return;
    // Only data cells can be edited; the header and the empty last row and column are refused.
    if (g->row() < 1 || g->col() < 1 || g->row() > lastDataRow(*g) || g->col() > lastDataCol(*g)) return;
    {
        BusyScope busy(2);
        w->TEdit1->setVisible(false);
        w->TEdBack->setVisible(false);
        // The current cell is not drawn selected under the editor.
        g->setSelStartCol(g->col() + 1);
        // An end column before the start column makes the selection empty.
        g->setSelEndCol(g->col());
    }
    // Adds up the header and the rows scrolled into view above the cell. With a header of 300,
    // rows of 240, top row 3 and current row 5 this gives 315 + 2 * 255 = 825.
    int top = g->rowHeight(0) + kPx;
    for (int r = g->topRow(); r < g->row(); ++r) top += g->rowHeight(r) + kPx;
    int left = g->colWidth(0) + kPx;
    // Each width is rounded to a multiple of kPx before its gap is added: 1000 becomes 1005, and
    // 1020 with the gap.
    for (int col = g->leftCol(); col < g->col(); ++col)
        left += int(std::lround(g->colWidth(col) / double(kPx))) * kPx + kPx;
    const int cw = g->colWidth(g->col()), ch = g->rowHeight(g->row());
    w->TEdit1->move(g->left() + left + kPx, g->top() + top + kPx, cw, ch);
    // Placed from the editor's new position, so it must follow that move. It stands out by 2 * kPx
    // on all four sides.
    w->TEdBack->move(w->TEdit1->left() - 2 * kPx, w->TEdit1->top() - 2 * kPx, cw + 4 * kPx, ch + 4 * kPx);
    // Without a busy code: a typed character asks for edit mode at once (EditChange).
    g_refused = false;
    // g4evEditChange runs inside this call and sets g_refused when edit mode is denied, which is
    // why the flag is cleared before and read right after.
    w->TEdit1->setText(text);
    if (g_refused) return; // edit mode refused: the cell stays as it was
    w->TEdit1->setSelStart(int(w->TEdit1->text().size()));
    w->TEdBack->setVisible(true);
    w->TEdit1->setVisible(true);
    // The backing is raised first and the editor second, so that the editor ends up on top.
    w->TEdBack->zOrder(0);
    w->TEdit1->zOrder(0);
    w->TEdit1->setFocus();
}

void g4evEditChange(forms::Control&)
{
    if (g4busy != 0) return;
    RbTblFrm* w = win();
    if (!w) return;
    if (!rb4BeginEdit(*w->DTable1)) {
        g_refused = true;
        w->DTable1->setFocus();
        // Putting the cell's text back changes the editor again; without the code that would ask
        // for edit mode a second time.
        BusyScope busy(2);
        w->TEdit1->setVisible(false);
        w->TEdBack->setVisible(false);
        w->TEdit1->setText(w->DTable1->text());
    }
}

// Only hides the editor. Its text is not written to the cell here, as commit is called from the
// editor's keys alone.
void g4evEditLostFocus(forms::Control&)
{
    RbTblFrm* w = win();
    if (!w) return;
    w->TEdit1->setVisible(false);
    w->TEdBack->setVisible(false);
}

void g4evEditKeyDown(forms::Control&, int& keyCode, int& shift)
{
    RbTblFrm* w = win();
    if (!w) return;
    forms::Grid& g = *w->DTable1;
    if (keyCode == 16 || keyCode == 17 || keyCode == 18) return; // Shift, Ctrl, Alt alone
    BusyScope busy(2);
    // Every other key, arrows included, needs edit mode before it may act. When that is refused
    // the key is swallowed, so the editor's text does not change.
    if (keyCode != 13 && keyCode != 27) {
        if (!rb4BeginEdit(g)) {
            keyCode = 0;
            return;
        }
    }
    const int caret = w->TEdit1->selStart();
    const int len = int(w->TEdit1->text().size());
    // Ends the work on one cell and makes another current. Call commit first: takeCell loads the
    // editor and TUndo from the new cell, and the typed text would be lost.
    const auto finish = [&](int row, int col) {
        g.setFocus();
        moveTo(g, row, col);
        takeCell(g);
        g4evSelectCell(g);
        keyCode = 0;
    };
    switch (keyCode) {
        case 13: {
            commit(g);
            int row = g.row(), col = g.col() + 1;
            // Shift+Enter starts the next row from any column, while plain Enter does so only from
            // the last data column. In the last data row the row stays.
            if ((shift & 1) || col > lastDataCol(g)) {
                col = 1;
                if (row < lastDataRow(g)) ++row;
            }
            finish(row, col);
            break;
        }
        // TUndo holds the text from when the cell became current or from the reload under the
        // lock, so everything typed since then is dropped.
        case 27:
            g.setText(w->TUndo->caption());
            w->TEdit1->setText(w->TUndo->caption());
            g.setFocus();
            keyCode = 0;
            break;
        case 37:
            // Leaves the cell only with the caret at the very start and nothing selected;
            // otherwise the editor itself handles the key. In column 1 the text is committed but
            // the cursor stays.
            if (caret != 0 || w->TEdit1->selLength() != 0) break;
            commit(g);
            finish(g.row(), g.col() > 1 ? g.col() - 1 : g.col());
            break;
        case 39:
            // Same rule at the other end: in "12%" a caret at 3 moves to the next cell, one at 2
            // only moves within the text.
            if (caret < len) break;
            commit(g);
            finish(g.row(), g.col() < lastDataCol(g) ? g.col() + 1 : g.col());
            break;
        // Up and Down leave the cell wherever the caret stands, and stop at the first and last
        // data row.
        case 38:
            commit(g);
            finish(g.row() > 1 ? g.row() - 1 : g.row(), g.col());
            break;
        case 40:
            commit(g);
            finish(g.row() < lastDataRow(g) ? g.row() + 1 : g.row(), g.col());
            break;
        default: break;
    }
}

// --- Print panel -----------------------------------------------------------------------------

void g4evPrintPanel(forms::Grid& g, int top, bool preview)
{
    RbTblFrm* w = win();
    if (!w) return;
    // A nonzero answer from the event hook keeps the panel closed.
    if (raiseEvent(EVNT_PRINT_PANEL, EVSRC_GENERAL, 0) != 0) return;
    forms::WaitCursor hourglass;
    w->PreviewCheck->setValue(preview ? 1 : 0);
    const int left = w->IconBox->left() + w->IconBox->width() + 2 * kPx;
    // Takes the room right of the icons, held between 1500 and 6000: 7800 free gives 6000, 1000
    // free gives 1500.
    const int width = std::min(6000, std::max(1500, w->scaleWidth() - left));
    w->PrintPanel->move(left, top, width, w->PrintPanel->height());
    w->PrintList->setWidth(width - 150);
    w->PrintCaption->setWidth(width - 150);
    const QString folder = winpath::resolve(fl4.mainFolder + QStringLiteral("RAPORTY\\"), fl4programFolder());
    QDir().mkpath(folder);
    // The list is filled without raising its click, and starts with nothing chosen.
    g_listMoving = true;
    w->PrintList->clear();
    w->PrintFileList->clear();
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& f : files) {
        // Only reports with the .mvr extension, in either case, whose title can be read and whose
        // flags carry the program's bit are listed.
        if (f.suffix().compare(QLatin1String("mvr"), Qt::CaseInsensitive) != 0) continue;
        std::int32_t flags = 0;
        QString title;
        if (!rp7readTitle(f.absoluteFilePath(), &flags, &title) || !(flags & rbReportBit)) continue;
        w->PrintFileList->addItem(f.absoluteFilePath());
        int at = -1;
        // The path's place is looked up after adding it and the title goes in at the same index.
        // Entry i of both lists must be the same report, as g4evPrintSend takes the path by the
        // title's index.
        for (int i = 0; i < w->PrintFileList->listCount(); ++i)
            if (w->PrintFileList->list(i) == f.absoluteFilePath()) at = i;
        w->PrintList->addItem(title.isEmpty() ? f.absoluteFilePath() : title, at);
    }
    w->PrintList->setListIndex(-1);
    g_listMoving = false;
    const int n = w->PrintList->listCount();
    if (n == 0) {
        suiteBeep();
        g.setFocus();
        return;
    }
    g_listMoving = true;
    // Numbered only once all titles are in, because an insertion could still shift them. The
    // number is padded to two places.
    for (int i = 0; i < n; ++i)
        w->PrintList->setList(i, QStringLiteral("%1. ").arg(i + 1, 2) + w->PrintList->list(i));
    g_listMoving = false;
    // Room for at most 14 entries: 3 reports give 735, while 20 give 3210.
    const int listH = std::min(n, 14) * 225 + 60;
    w->PrintList->setHeight(listH);
    int panelTop = top;
    int panelH = listH + 370;
    const int bottom = w->Panel1->top() + w->Panel1->height();
    // A panel reaching below Panel1 is first moved up, no further than Panel1's top, and cut only
    // if still too tall. With the bottom at 8000, a height of 1105 asked for at 7500 starts at
    // 6895.
    if (panelTop + panelH > bottom) panelTop = std::max(w->Panel1->top(), bottom - panelH);
    if (panelTop + panelH > bottom) panelH = bottom - panelTop;
    w->PrintPanel->move(left, panelTop, width, panelH);
    w->PrintPanel->setVisible(true);
    w->PrintPanel->zOrder(0);
    // The list's focus would choose its first entry (and raise its click): it starts with
    // nothing chosen.
    g_listMoving = true;
    w->PrintList->setFocus();
    w->PrintList->setListIndex(-1);
    g_listMoving = false;
}

void g4evPrintListKeyDown(forms::Control&, int& keyCode, int&)
{
    RbTblFrm* w = win();
    if (!w) return;
    forms::ListBox* l = w->PrintList;
    switch (keyCode) {
        case 13:
            if (l->listIndex() < 0 && l->listCount() > 0) l->setListIndex(0);
            w->PrintPanel->setVisible(false);
            w->DTable1->setFocus();
            g4evPrintSend();
            keyCode = 0;
            break;
        case 27:
            w->PrintPanel->setVisible(false);
            w->DTable1->setFocus();
            keyCode = 0;
            break;
        // Up wraps from the first entry, or from no choice, to the last. Down does not wrap; from
        // no choice (-1) it goes to entry 0.
        case 38:
            // Changing the choice can raise the list's click, which g4evPrintListClick would take
            // as Enter and print at once.
            g_listMoving = true;
            l->setListIndex(l->listIndex() <= 0 ? l->listCount() - 1 : l->listIndex() - 1);
            g_listMoving = false;
            keyCode = 0;
            break;
        case 40:
            g_listMoving = true;
            if (l->listIndex() < l->listCount() - 1) l->setListIndex(l->listIndex() + 1);
            g_listMoving = false;
            keyCode = 0;
            break;
        default: break;
    }
}

void g4evPrintListClick(forms::Control& list)
{
    if (g_listMoving) return;
    int k = 13, s = 0;
    g4evPrintListKeyDown(list, k, s);
}

void g4evPrintListLostFocus(forms::Control&)
{
    RbTblFrm* w = win();
    if (!w) return;
    forms::Control* a = forms::Screen::activeControl();
    // Focus moving to another control of the panel, tagged with the same prefix, must not close
    // it.
    if (a && ut7tagPrefix(a->tag()) == QLatin1String("PL")) return;
    w->PrintPanel->setVisible(false);
}

void g4evPrintSend()
{
    RbTblFrm* w = win();
    if (!w) return;
    const int i = w->PrintList->listIndex();
    if (i < 0) return;
    const QString verb = w->PreviewCheck->value() ? QStringLiteral("RP7VIEW") : QStringLiteral("RP7PRINT");
    const QString path = w->PrintFileList->list(i);
    // Filled before the event is raised so that the hook can see verb, server and report. A
    // nonzero answer stops the sending here.
    evntS[0] = verb;
    evntS[1] = QStringLiteral("reportdesk");
    evntS[2] = path;
    evntS[3] = QString();
    evntL[1] = 0;
    if (raiseEvent(EVNT_PRINT, EVSRC_GENERAL, 0) != 0) return;
    if (!rp7connect(QStringLiteral("reportdesk"), *w->PrintLine, 15)) return;
    rp7send(*w->PrintLine, verb, path, QStringLiteral("RABATY"), 0, QString());
}

void g4evWireWindow(forms::Form& form)
{
    auto* w = static_cast<RbTblFrm*>(&form);
    forms::Grid* g = w->DTable1;
    // The handler already set is kept and runs first. Wire a window only once, since a second call
    // would chain these handlers twice.
    auto rc = g->onRowColChange;
    g->onRowColChange = [g, rc] {
        if (rc) rc();
        rowColChange(*g);
    };
    auto sc = g->onSelChange;
    g->onSelChange = [g, sc] {
        if (sc) sc();
        selChange(*g);
    };
    auto ch = w->TEdit1->onChange;
    w->TEdit1->onChange = [w, ch] {
        if (ch) ch();
        g4evEditChange(*w->TEdit1);
    };
}

} // namespace rabaty
