/*
 * Paints and runs a scrolling grid of text and picture cells, with fixed heading rows and columns,
 * two scroll bars, one current cell and a block selection. Setters change the stored rows and
 * columns, then mostly clamp the positions, lay out and synchronise the bars, and queue one
 * repaint. Painting goes through a pixmap strip per visible row, redrawn only when its key no
 * longer matches, so a change must raise the row's gen or layoutGen_, or alter another part of the
 * key. Mouse and key input ends in moveCurrent or setSelection, which raise events whose handlers
 * may destroy the grid.
 */
#include "platform/forms/grid.h"

#include "platform/forms/form.h"
#include "platform/forms/keys.h"
#include "platform/forms/screen.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollBar>
#include <QWheelEvent>
#include <QGlyphRun>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace forms {

namespace {
// At 15 twips per pixel this is 975 / 15 = 65 pixels.
constexpr int kDefaultColWidth = 975; // twips
constexpr int kResizeGrip = 3; // pixels either side of a column border
constexpr int kTextPad = 2; // pixels between the cell edge and its text
} // namespace

// The widget the grid paints on; its scroll bars are children laid over its edges.
class GridView : public QWidget {
public:
    explicit GridView(Grid* g) : grid_(g)
    {
        // Qt does not clear the background before an opaque paint, so Grid::paint has to cover the
        // dirty area itself: border, cells, the corner between the bars and the empty space.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        QPainter p(this);
        grid_->paint(p, e->rect());
    }
    void resizeEvent(QResizeEvent*) override
    {
        // The bars come first, because the highest top row and left column depend on the room the
        // bars leave; the bar values are set last, from the clamped positions.
        grid_->layoutBars();
        grid_->clampPositions();
        grid_->syncBars();
    }
    void wheelEvent(QWheelEvent* e) override
    {
        e->accept();
        // A touchpad turns in parts of a notch: they add up to whole notches.
        wheelRest_ += e->angleDelta().y();
        // Division rounds towards zero and the remainder is kept: three turns of 50 give rests of
        // 50 and 100, then 150, which is one step with 30 left over. Turns the other way work
        // alike with negative numbers.
        const int steps = wheelRest_ / 120;
        wheelRest_ -= steps * 120;
        if (!steps) return;
        // The onWheel handler may destroy the grid and this view with it, so the view is tested
        // before any member is used again.
        QPointer<GridView> self(this);
        bool handled = false;
        if (grid_->onWheel)
            detail::guarded(grid_->displayName(), [this, steps, &handled] { handled = grid_->onWheel(steps); });
        if (!self || handled) return;
        // A notch moves three rows, a positive one towards the top. The target is clamped here
        // because setTopRow refuses a row out of range instead of going to the nearest one, and
        // the last turn before either end would do nothing.
        grid_->setTopRow(std::clamp(grid_->topRow() - 3 * steps, grid_->fixedRows(),
                                    std::max(grid_->fixedRows(), grid_->maxTopRow())));
    }
    void focusInEvent(QFocusEvent* e) override
    {
        QWidget::focusInEvent(e);
        // The focus frame is drawn only while the view has the focus, so gaining or losing it
        // needs a repaint. The row strips stay valid, as the frame is not part of them.
        update();
    }
    void focusOutEvent(QFocusEvent* e) override
    {
        QWidget::focusOutEvent(e);
        update();
    }

private:
    Grid* grid_;
    int wheelRest_ = 0;
};

Grid::Grid(Form& form, const QString& name, int index, Control* container)
    : Control(form, ControlKind::Custom, name, index, container)
{
    view_ = new GridView(this);
    vbar_ = new QScrollBar(Qt::Vertical, view_);
    hbar_ = new QScrollBar(Qt::Horizontal, view_);
    vbar_->hide();
    hbar_->hide();
    // A click on a bar must not take the keyboard from the cells.
    vbar_->setFocusPolicy(Qt::NoFocus);
    hbar_->setFocusPolicy(Qt::NoFocus);
    // The bar sizes are read once here; cellArea and layoutBars both reckon with them, so the two
    // agree on the room a bar takes.
    barW_ = vbar_->sizeHint().width();
    barH_ = hbar_->sizeHint().height();
    setBackColor(sysColor::WindowBackground);
    setForeColor(sysColor::WindowText);
    attachWidget(view_, true);
    colData_.assign(size_t(cols_), ColData{kDefaultColWidth});
    const int h = defaultRowHeight();
    // The grid starts with two rows. A row holds exactly cols_ cells, a rule that setCols, setRows
    // and addItem keep and that the unchecked indexing elsewhere relies on.
    rows_.resize(2);
    for (auto& r : rows_) {
        r.cells.resize(size_t(cols_));
        r.height = h;
    }
    connect(vbar_, &QScrollBar::valueChanged, this, [this](int v) {
        // Only a change made through the bar itself scrolls the grid; those syncBars makes are
        // ignored, or they would call back into the setter that caused them.
        if (!syncingBars_) setTopRow(v);
    });
    connect(hbar_, &QScrollBar::valueChanged, this, [this](int v) {
        if (!syncingBars_) setLeftCol(v);
    });
    // 4800 by 2400 twips are 320 by 160 pixels at 15 twips per pixel.
    move(0, 0, 4800, 2400);
}

Grid::~Grid() = default;

// --- sizes ------------------------------------------------------------------------

int Grid::defaultRowHeight() const
{
    const QFontMetrics fm(view_->font());
    // The two extra pixels leave room around the text: a font 16 pixels high gives 18 pixels,
    // which is 270 twips at 15 twips per pixel.
    return Screen::toTwipsY(fm.height() + 2);
}

// The index is not checked here or in colPx; callers pass one that exists. The height excludes the
// one-pixel line under the row, which is why sums over rows add 1 for each.
int Grid::rowPx(int r) const { return Screen::toPixelsY(rows_[size_t(r)].height); }
int Grid::colPx(int c) const { return Screen::toPixelsX(colData_[size_t(c)].width); }

QRect Grid::cellArea() const
{
    // The result depends on vOn_ and hOn_, not on whether the bars are visible, so layoutBars can
    // try out a combination by setting these two before it measures.
    const int b = borderStyle_ ? 1 : 0;
    QRect r = view_->rect().adjusted(b, b, -b, -b);
    if (vOn_) r.setRight(r.right() - barW_);
    if (hOn_) r.setBottom(r.bottom() - barH_);
    return r;
}

int Grid::fixedRowsPx() const
{
    int y = 0;
    for (int r = 0; r < fixedRows_ && r < rows(); ++r) y += rowPx(r) + 1;
    return y;
}

int Grid::fixedColsPx() const
{
    int x = 0;
    for (int c = 0; c < fixedCols_ && c < cols_; ++c) x += colPx(c) + 1;
    return x;
}

// The highest row that can stand at the top: from there the rows to the end just
// fill the scrolling area (or the last row alone, when it is taller).
int Grid::maxTopRow() const
{
    // Counts rows from the end while they fit. With 10 rows of 20 pixels, one of them fixed, and
    // 100 pixels to fill, four rows take 4 * 21 = 84, a fifth would make 105, so the answer is row
    // 6.
    const int avail = cellArea().height() - fixedRowsPx();
    int t = rows();
    int sum = 0;
    while (t > fixedRows_) {
        const int h = rowPx(t - 1) + 1;
        // The test on t lets the last row through even when it is taller than the area, so it can
        // still be scrolled to.
        if (sum + h > avail && t < rows()) break;
        sum += h;
        --t;
    }
    // With no scrolling row at all the result is fixedRows_, which then equals rows(): a position
    // past the end that the painting and hit-testing loops check for.
    return std::max(fixedRows_, std::min(t, rows() - 1));
}

int Grid::maxLeftCol() const
{
    // The same count from the end as in maxTopRow, over columns and widths.
    const int avail = cellArea().width() - fixedColsPx();
    int t = cols_;
    int sum = 0;
    while (t > fixedCols_) {
        const int w = colPx(t - 1) + 1;
        if (sum + w > avail && t < cols_) break;
        sum += w;
        --t;
    }
    return std::max(fixedCols_, std::min(t, cols_ - 1));
}

void Grid::layoutBars()
{
    // Which bars the cells need: whether a bar is needed depends on the room the other
    // one leaves, so settle it in two rounds.
    bool v = false, h = false;
    // Round one measures without bars, round two with those found needed. Two are enough: a bar
    // that first appears in round two does so because the other takes room, and that other one is
    // already on. Example: the rows overflow, the vertical bar narrows the area, and now the
    // columns overflow too.
    for (int round = 0; round < 2; ++round) {
        vOn_ = v;
        hOn_ = h;
        // Bit 2 of scrollBars_ allows the vertical bar, bit 1 the horizontal one. A grid that is
        // scrolled away from its start keeps its bar even when everything would fit, so that the
        // user can scroll back.
        v = (scrollBars_ & 2) && (maxTopRow() > fixedRows_ || topRow_ > fixedRows_);
        h = (scrollBars_ & 1) && (maxLeftCol() > fixedCols_ || leftCol_ > fixedCols_);
    }
    vOn_ = v;
    hOn_ = h;
    const int b = borderStyle_ ? 1 : 0;
    const QRect all = view_->rect().adjusted(b, b, -b, -b);
    const int vw = barW_;
    const int hh = barH_;
    // Where both bars show, each stops short of the other, leaving a corner that paint fills.
    vbar_->setGeometry(all.right() - vw + 1, all.top(), vw, all.height() - (h ? hh : 0));
    hbar_->setGeometry(all.left(), all.bottom() - hh + 1, all.width() - (v ? vw : 0), hh);
    vbar_->setVisible(v);
    hbar_->setVisible(h);
}

void Grid::syncBars()
{
    // Setting a range or a value can emit valueChanged; the flag keeps that from reaching
    // setTopRow and setLeftCol.
    syncingBars_ = true;
    // The range is widened to the present top row where that lies beyond maxTopRow; otherwise the
    // bar would clamp its value and disagree with the grid.
    vbar_->setRange(fixedRows_, std::max(fixedRows_, std::max(topRow_, maxTopRow())));
    vbar_->setValue(topRow_);
    vbar_->setPageStep(std::max(1, 10));
    hbar_->setRange(fixedCols_, std::max(fixedCols_, std::max(leftCol_, maxLeftCol())));
    hbar_->setValue(leftCol_);
    syncingBars_ = false;
}

void Grid::changed()
{
    // Many changes in a row cost one repaint: the first queues it and the others find it pending.
    // With redraw off nothing is queued, as setRedraw(true) repaints the whole view.
    if (!redraw_ || updatePending_) return;
    updatePending_ = true;
    QPointer<QWidget> v(view_);
    QMetaObject::invokeMethod(
        this,
        [this, v] {
            // By the time the queued call runs the view may be gone, or validate or invalidate may
            // have cleared the pending mark, and then nothing is left to do.
            if (!v || !updatePending_) return;
            updatePending_ = false;
            v->update();
        },
        Qt::QueuedConnection);
}

void Grid::relayout()
{
    // The generation is part of the key of every strip, so raising it makes them all stale at
    // once. Use this for changes that touch all rows, such as widths, alignment, font or
    // horizontal scrolling, and changed() where the row's own key tells the difference.
    ++layoutGen_;
    changed();
}

// Forgets the strips of the rows from fromRow on (rows removed or moved).
void Grid::dropStrips(int fromRow)
{
    // Must run while rows_ still has its old size when rows are about to be cut, so that the
    // listed indexes are valid.
    for (int r : stripRows_)
        if (r >= fromRow && r < rows()) rows_[size_t(r)].strip = QPixmap();
    stripRows_.erase(std::remove_if(stripRows_.begin(), stripRows_.end(), [fromRow](int r) { return r >= fromRow; }),
                     stripRows_.end());
}

// Drops a queued repaint: the posted call still arrives but finds the mark cleared and does
// nothing.
void Grid::validate() { updatePending_ = false; }

// Asks Qt for a repaint at once rather than through the queue, and clears the mark so that a call
// already queued does not ask again. Strips whose key still matches are reused.
void Grid::invalidate()
{
    updatePending_ = false;
    if (redraw_) view_->update();
}

void Grid::setRedraw(bool on)
{
    if (redraw_ == on) return;
    redraw_ = on;
    if (on) {
        // While redraw is off setters still keep the data and positions up to date; only the
        // queued repaints were left out, so turning it on again updates the full view.
        layoutBars();
        syncBars();
        view_->update();
    }
}

void Grid::clampPositions()
{
    const int maxRow = rows() - 1;
    const int maxCol = cols_ - 1;
    // The current cell is only pulled back from the end and may lie among the fixed cells, whereas
    // the scroll position never goes below the first scrolling row and column.
    row_ = std::min(row_, maxRow);
    col_ = std::min(col_, maxCol);
    topRow_ = std::clamp(topRow_, fixedRows_, std::max(fixedRows_, maxTopRow()));
    leftCol_ = std::clamp(leftCol_, fixedCols_, std::max(fixedCols_, maxLeftCol()));
}

// --- counts -----------------------------------------------------------------------

bool Grid::setRows(int n)
{
    // There is at least one row, and the fixed rows cannot be cut off: to go below their number,
    // lower FixedRows first.
    if (n < 1 || n < fixedRows_) return false;
    const int old = rows();
    if (n == old) return true;
    const int h = defaultRowHeight();
    // Before the resize, while the rows to be removed and their strips still exist.
    if (n < old) dropStrips(n);
    rows_.resize(size_t(n));
    for (int r = old; r < n; ++r) {
        rows_[size_t(r)].cells.resize(size_t(cols_));
        rows_[size_t(r)].height = h;
    }
    const int oldRow = row_;
    const int oldCol = col_;
    clampPositions();
    // The selection is cut to the remaining rows without raising onSelChange.
    selR0_ = std::min(selR0_, n - 1);
    selR1_ = std::min(selR1_, n - 1);
    layoutBars();
    syncBars();
    changed();
    // The event comes last, when counts, bars and positions agree, because its handler may read or
    // change the grid. It is raised only if the cut moved the current cell: from 10 rows to 5 with
    // row 7 current, the current row becomes 4.
    if (row_ != oldRow || col_ != oldCol) fireRowColChange();
    return true;
}

bool Grid::setCols(int n)
{
    if (n < 1 || n < fixedCols_) return false;
    if (n == cols_) return true;
    // Columns that stay keep their width and alignment, new ones get the default width; the cells
    // of each row are resized to match.
    colData_.resize(size_t(n), ColData{kDefaultColWidth});
    for (auto& r : rows_) r.cells.resize(size_t(n));
    cols_ = n;
    const int oldRow = row_;
    const int oldCol = col_;
    clampPositions();
    selC0_ = std::min(selC0_, n - 1);
    selC1_ = std::min(selC1_, n - 1);
    layoutBars();
    syncBars();
    // Strips hold the drawn columns, so a new column count makes them stale, unlike a new row
    // count.
    relayout();
    if (row_ != oldRow || col_ != oldCol) fireRowColChange();
    return true;
}

bool Grid::setFixedRows(int n)
{
    // n may equal rows(), which leaves no scrolling row; keyAction then leaves the keys alone.
    if (n < 0 || n > rows()) return false;
    fixedRows_ = n;
    clampPositions();
    layoutBars();
    syncBars();
    // No new layout generation is needed, as whether a row is fixed is part of its strip key. For
    // columns it is not, so setFixedCols calls relayout.
    changed();
    return true;
}

bool Grid::setFixedCols(int n)
{
    if (n < 0 || n > cols_) return false;
    fixedCols_ = n;
    clampPositions();
    layoutBars();
    syncBars();
    relayout();
    return true;
}

// --- current cell -----------------------------------------------------------------

void Grid::fireRowColChange() { fire(onRowColChange); }

bool Grid::setRow(int r)
{
    // Fixed rows are accepted too: code may make a heading cell current to fill it through
    // setText, while the mouse and the keys reach scrolling cells only. The view does not scroll
    // to the new cell.
    if (r < 0 || r >= rows()) return false;
    if (r == row_) return true;
    row_ = r;
    changed();
    fireRowColChange();
    return true;
}

bool Grid::setCol(int c)
{
    if (c < 0 || c >= cols_) return false;
    if (c == col_) return true;
    col_ = c;
    changed();
    fireRowColChange();
    return true;
}

// row_ and col_ are not checked here; the setters refuse values out of range and clampPositions
// pulls them back when rows or columns go.
QString Grid::text() const { return rows_[size_t(row_)].cells[size_t(col_)].text; }

QString Grid::cellText(int r, int c) const
{
    if (r < 0 || r >= rows() || c < 0 || c >= cols_) return QString();
    return rows_[size_t(r)].cells[size_t(c)].text;
}

void Grid::setText(const QString& t)
{
    Cell& cell = rows_[size_t(row_)].cells[size_t(col_)];
    if (cell.text == t) return;
    cell.text = t;
    // Marks this row's strip as out of date; without it the repaint would show the old text. Equal
    // text returns earlier and costs no redraw.
    ++rows_[size_t(row_)].gen;
    changed();
}

QPixmap Grid::picture() const { return rows_[size_t(row_)].cells[size_t(col_)].picture; }

void Grid::setPicture(const QPixmap& p)
{
    rows_[size_t(row_)].cells[size_t(col_)].picture = p;
    // Pictures are not compared, so setting the same one again still redraws the row.
    ++rows_[size_t(row_)].gen;
    changed();
}

// --- column and row sizes ---------------------------------------------------------

int Grid::colWidth(int c) const { return c >= 0 && c < cols_ ? colData_[size_t(c)].width : 0; }

bool Grid::setColWidth(int c, int twips)
{
    // A width of 0 is allowed and shrinks the column to its one-pixel line; likewise a row height
    // of 0.
    if (c < 0 || c >= cols_ || twips < 0) return false;
    colData_[size_t(c)].width = twips;
    clampPositions();
    layoutBars();
    syncBars();
    relayout();
    return true;
}

int Grid::rowHeight(int r) const { return r >= 0 && r < rows() ? rows_[size_t(r)].height : 0; }

bool Grid::setRowHeight(int r, int twips)
{
    if (r < 0 || r >= rows() || twips < 0) return false;
    rows_[size_t(r)].height = twips;
    clampPositions();
    layoutBars();
    syncBars();
    // The height is part of the strip key, so only this row's strip is redrawn; the others are
    // placed anew as they are.
    changed();
    return true;
}

int Grid::colAlignment(int c) const { return c >= 0 && c < cols_ ? colData_[size_t(c)].align : 0; }
bool Grid::setColAlignment(int c, int a)
{
    // 0 is left, 1 right and 2 centred, as paintRow reads them.
    if (c < 0 || c >= cols_ || a < 0 || a > 2) return false;
    colData_[size_t(c)].align = a;
    relayout();
    return true;
}
int Grid::fixedAlignment(int c) const { return c >= 0 && c < cols_ ? colData_[size_t(c)].fixedAlign : 0; }
bool Grid::setFixedAlignment(int c, int a)
{
    if (c < 0 || c >= cols_ || a < 0 || a > 2) return false;
    colData_[size_t(c)].fixedAlign = a;
    relayout();
    return true;
}

// --- scrolling --------------------------------------------------------------------

bool Grid::setTopRow(int r)
{
    // A row beyond maxTopRow is refused rather than clamped, and the grid stays where it was;
    // callers that want the nearest row clamp first.
    if (r < fixedRows_ || r >= rows() || r > maxTopRow()) return false;
    if (r == topRow_) return true;
    topRow_ = r;
    layoutBars();
    syncBars();
    // The strips of rows that stay in view remain valid and are drawn at a new height, so only
    // rows that come into view are painted.
    changed();
    return true;
}

bool Grid::setLeftCol(int c)
{
    if (c < fixedCols_ || c >= cols_ || c > maxLeftCol()) return false;
    if (c == leftCol_) return true;
    leftCol_ = c;
    layoutBars();
    syncBars();
    // Scrolling sideways changes which columns a strip shows, so all strips are redrawn, unlike
    // scrolling by rows.
    relayout();
    return true;
}

void Grid::setScrollBars(int s)
{
    // Only the two bar bits are kept; 3 allows both bars, 0 none.
    scrollBars_ = s & 3;
    layoutBars();
    clampPositions();
    syncBars();
    relayout();
}

void Grid::setBorderStyle(int s)
{
    borderStyle_ = s ? 1 : 0;
    layoutBars();
    relayout();
}

int Grid::rowPos(int r) const
{
    // The position is measured from the top of the cell area, in twips.
    if (r < 0 || r >= rows()) return 0;
    int y = 0;
    if (r < fixedRows_) {
        for (int i = 0; i < r; ++i) y += rowPx(i) + 1;
    } else if (r >= topRow_) {
        y = fixedRowsPx();
        for (int i = topRow_; i < r; ++i) y += rowPx(i) + 1;
    } else {
        // A row scrolled out above gets a position counted back from the first scrolling row. With
        // one fixed row, rows of 20 pixels and top row 5, row 3 lies at 21 - 2 * 21 = -21 pixels,
        // which is -315 twips at 15 per pixel.
        y = fixedRowsPx();
        for (int i = r; i < topRow_; ++i) y -= rowPx(i) + 1;
    }
    return Screen::toTwipsY(y);
}

int Grid::colPos(int c) const
{
    if (c < 0 || c >= cols_) return 0;
    int x = 0;
    if (c < fixedCols_) {
        for (int i = 0; i < c; ++i) x += colPx(i) + 1;
    } else if (c >= leftCol_) {
        x = fixedColsPx();
        for (int i = leftCol_; i < c; ++i) x += colPx(i) + 1;
    } else {
        x = fixedColsPx();
        for (int i = c; i < leftCol_; ++i) x -= colPx(i) + 1;
    }
    return Screen::toTwipsX(x);
}

void Grid::scrollIntoView()
{
    const QRect area = cellArea();
    // Fixed rows are not scrolled, so a current cell among them needs no move; rows and columns
    // are settled apart.
    if (row_ >= fixedRows_) {
        int top = topRow_;
        if (row_ < top) {
            top = row_;
        } else {
            // Moves the top down just far enough for the whole current row to show. With 63 pixels
            // of room, rows taking 21 each, top row 1 and current row 5, the rows need 105, 84 and
            // then 63 pixels, so the top becomes 3. A row taller than the room ends up at the top.
            const int avail = area.height() - fixedRowsPx();
            auto bottomOf = [&](int t) {
                int y = 0;
                for (int i = t; i <= row_; ++i) y += rowPx(i) + 1;
                return y;
            };
            while (top < row_ && bottomOf(top) > avail) ++top;
        }
        // setTopRow refuses anything above maxTopRow, so the target is limited to it first.
        top = std::min(top, std::max(fixedRows_, maxTopRow()));
        if (top != topRow_) setTopRow(top);
    }
    if (col_ >= fixedCols_) {
        int left = leftCol_;
        if (col_ < left) {
            left = col_;
        } else {
            const int avail = area.width() - fixedColsPx();
            auto rightOf = [&](int l) {
                int x = 0;
                for (int i = l; i <= col_; ++i) x += colPx(i) + 1;
                return x;
            };
            while (left < col_ && rightOf(left) > avail) ++left;
        }
        left = std::min(left, std::max(fixedCols_, maxLeftCol()));
        if (left != leftCol_) setLeftCol(left);
    }
}

// --- selection --------------------------------------------------------------------

void Grid::setSelection(int r0, int r1, int c0, int c1)
{
    // Setting the present selection again raises no event, so a handler that repeats it does not
    // loop.
    if (r0 == selR0_ && r1 == selR1_ && c0 == selC0_ && c1 == selC1_) return;
    selR0_ = r0;
    selR1_ = r1;
    selC0_ = c0;
    selC1_ = c1;
    changed();
    fire(onSelChange);
}

// Each of these four setters changes one edge and raises onSelChange for itself, so a handler can
// see a selection that is only half set. A start beyond its end marks no cell, since paintRow
// tests for start <= index <= end.
void Grid::setSelStartRow(int r) { setSelection(r, selR1_, selC0_, selC1_); }
void Grid::setSelEndRow(int r) { setSelection(selR0_, r, selC0_, selC1_); }
void Grid::setSelStartCol(int c) { setSelection(selR0_, selR1_, c, selC1_); }
void Grid::setSelEndCol(int c) { setSelection(selR0_, selR1_, selC0_, c); }

// A move by the user: the current cell goes there, comes into view, and the
// selection collapses onto it.
void Grid::moveCurrent(int r, int c, bool collapseSelection)
{
    // r and c must be valid: both callers, the mouse press and keyAction, pass scrolling cells
    // that exist. The pointer is there because onRowColChange may destroy the grid.
    QPointer<Grid> self(this);
    const bool moved = r != row_ || c != col_;
    row_ = r;
    col_ = c;
    scrollIntoView();
    changed();
    if (moved) fireRowColChange();
    if (!self) return;
    // Uses the current cell as it is now rather than r and c, since the onRowColChange handler may
    // have moved it.
    if (collapseSelection) setSelection(row_, row_, col_, col_);
}

// --- rows -------------------------------------------------------------------------

bool Grid::addItem(const QString& text, int index)
{
    // A negative index appends; index == rows() does the same, and anything above is refused.
    if (index > rows()) return false;
    if (index < 0) index = rows();
    RowData rd;
    rd.cells.resize(size_t(cols_));
    rd.height = defaultRowHeight();
    const QStringList parts = text.split(QLatin1Char('\t'));
    // Tabs separate the cells: "A\tB\tC" in a grid of two columns fills A and B and drops C, while
    // missing parts leave their cells empty.
    for (int c = 0; c < cols_ && c < int(parts.size()); ++c) rd.cells[size_t(c)].text = parts[c];
    rows_.insert(rows_.begin() + index, std::move(rd));
    // The strips move along with their rows, so the listed indexes have to follow: inserting at 2
    // turns 1, 2, 3 into 1, 3, 4.
    for (int& r : stripRows_)
        if (r >= index) ++r;
    layoutBars();
    syncBars();
    changed();
    return true;
}

bool Grid::removeItem(int index)
{
    if (index < 0 || index >= rows()) return false;
    // The classic grid keeps at least one scrolling row, and at least one row.
    if (rows() <= 1 || (index >= fixedRows_ && rows() - 1 <= fixedRows_)) return false;
    // Removing a fixed row leaves one fixed row less, so that no scrolling row slips up into the
    // heading.
    if (index < fixedRows_) --fixedRows_;
    // The removed row's strip goes with its data, so its index is dropped first and the ones after
    // it move down by one.
    stripRows_.erase(std::remove(stripRows_.begin(), stripRows_.end(), index), stripRows_.end());
    for (int& r : stripRows_)
        if (r > index) --r;
    rows_.erase(rows_.begin() + index);
    const int oldRow = row_;
    clampPositions();
    layoutBars();
    syncBars();
    changed();
    // The current row keeps its number and the next row's data moves into it; the event is raised
    // only when the number itself changed, as when the last row was current and the row count
    // shrank.
    if (row_ != oldRow) fireRowColChange();
    return true;
}

// --- look -------------------------------------------------------------------------

void Grid::applyLook()
{
    Control::applyLook();
    // Until the view exists there is nothing to measure or repaint.
    if (!view_) return;
    // Makes paintRow build its raw font again, which it otherwise keeps from one row to the next.
    ++fontVersion_;
    relayout();
}

void Grid::copyFrom(const Control& other)
{
    Control::copyFrom(other);
    // The cast is unchecked, so `other` must be a Grid.
    const auto& o = static_cast<const Grid&>(other);
    setScrollBars(o.scrollBars_);
    setBorderStyle(o.borderStyle_);
    // The counts come before the fixed counts, because setFixedRows and setFixedCols refuse more
    // than there are. Cell texts, pictures, the current cell and the selection are not taken over
    // here.
    setCols(o.cols_);
    setRows(o.rows());
    setFixedRows(o.fixedRows_);
    setFixedCols(o.fixedCols_);
    colData_ = o.colData_;
    for (int r = 0; r < rows(); ++r) rows_[size_t(r)].height = o.rows_[size_t(r)].height;
}

// A visible column: its index, left edge and width in pixels.
struct Grid::Span {
    int index, pos, size;
};

namespace {
// The size of the array paint keeps on its stack; its column loop stops when the array is full.
constexpr int kMaxVisibleCols = 512;

// A heading title too wide for its cell, in lines of at most `room` pixels broken after
// spaces and hyphens ("Sta-" over "wka VAT"), at most `maxLines` lines (the rest stays on
// the last line, clipped by the cell). A word wider than the cell gets a line of its own.
QStringList wrapTitle(const QString& text, const QFontMetrics& fm, int room, int maxLines)
{
    QStringList words; // each piece with the space or hyphen that ends it
    int from = 0;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('-')) {
            words << text.mid(from, i + 1 - from);
            from = i + 1;
        }
    }
    if (from < text.size()) words << text.mid(from);
    QStringList lines;
    QString line;
    for (const QString& w : words) {
        const QString joined = line + w;
        // The width is measured without the space at the end, so a word that fits exactly is not
        // pushed down by it. The test for an empty line keeps an over-wide first word from leaving
        // a blank line above it, and once maxLines - 1 lines are stored the rest is joined to the
        // last.
        if (!line.isEmpty() && int(lines.size()) < maxLines - 1 && fm.horizontalAdvance(joined.trimmed()) > room) {
            lines << line.trimmed();
            line = w;
        } else {
            line = joined;
        }
    }
    // Empty text still gives one empty line, so the result is never an empty list.
    if (!line.trimmed().isEmpty() || lines.isEmpty()) lines << line.trimmed();
    return lines;
}
} // namespace

// Draws one row's cells, its grid lines to the right of each cell and the line
// under it, with the row's top at rowTop (the painter may be a strip's).
void Grid::paintRow(QPainter& p, int r, int rowTop, int h, const Span* colsVis, int nCols, const QRect& area,
                    int contentRight) const
{
    const QColor back = toQColor(backColor());
    const QColor fore = toQColor(foreColor());
    const QColor face = toQColor(sysColor::ButtonFace);
    const QColor faceText = toQColor(sysColor::ButtonText);
    const QColor hi = toQColor(sysColor::Highlight);
    const QColor hiText = toQColor(sysColor::HighlightText);
    const QColor lines(128, 128, 128);
    const QFontMetrics fm(p.font());
    const int fontH = fm.height();
    const int ascent = fm.ascent();
    // Building a raw font for each row would be wasted work; it is rebuilt only after applyLook
    // has raised fontVersion_.
    if (rawFontVersion_ != fontVersion_) {
        rawFont_ = QRawFont::fromFont(p.font());
        rawFontVersion_ = fontVersion_;
    }
    QGlyphRun run;
    run.setRawFont(rawFont_);

    const RowData& rd = rows_[size_t(r)];
    const bool fixedRow = r < fixedRows_;
    const bool rowSelected = !fixedRow && r >= selR0_ && r <= selR1_;
    // Backgrounds by bands: the row, then its fixed part and its selected part.
    p.fillRect(QRect(area.left(), rowTop, contentRight - area.left(), h), fixedRow ? face : back);
    // The visible selected columns lie side by side, so one rectangle covers them; the grid lines
    // it crosses are drawn over it at the end. Fixed cells never show as selected.
    if (!fixedRow) {
        int fixedRight = area.left();
        int selLeft = -1, selRight = -1;
        for (int k = 0; k < nCols; ++k) {
            const Span& s = colsVis[k];
            if (s.index < fixedCols_) {
                fixedRight = s.pos + s.size;
            } else if (rowSelected && s.index >= selC0_ && s.index <= selC1_) {
                if (selLeft < 0) selLeft = s.pos;
                selRight = s.pos + s.size;
            }
        }
        if (fixedRight > area.left()) p.fillRect(QRect(area.left(), rowTop, fixedRight - area.left(), h), face);
        if (selLeft >= 0) p.fillRect(QRect(selLeft, rowTop, selRight - selLeft, h), hi);
    }
    for (int k = 0; k < nCols; ++k) {
        const Span& s = colsVis[k];
        const bool fixed = fixedRow || s.index < fixedCols_;
        const bool selected = rowSelected && !fixed && s.index >= selC0_ && s.index <= selC1_;
        const Cell& cell = rd.cells[size_t(s.index)];
        int textLeft = s.pos + kTextPad;
        if (!cell.picture.isNull()) {
            // The picture is centred in the row's height, or starts at the top when it is taller,
            // and is cut to the cell. The text begins after the part of it that is shown.
            const int py = rowTop + std::max(0, (h - cell.picture.height()) / 2);
            const QRect src(0, 0, std::min(cell.picture.width(), s.size), std::min(cell.picture.height(), h));
            p.drawPixmap(QPoint(s.pos, py), cell.picture, src);
            textLeft = s.pos + src.width() + kTextPad;
        }
        const int cellRoom = s.pos + s.size - kTextPad - textLeft;
        // A heading row's title wraps over the row's lines where it is too wide; data
        // cells never wrap.
        const bool wrapped = fixedRow && fontH > 0 && h >= 2 * fontH && !cell.text.isEmpty()
            && fm.horizontalAdvance(cell.text) > cellRoom;
        if (wrapped || cell.text.contains(QLatin1Char('\n')) || cell.text.contains(QLatin1Char('\r'))) {
            // A text of several lines: each line under the one before, the block centred
            // in the row's height and clipped to the cell.
            static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
            QStringList parts;
            // Line breaks in the text come first, then over-wide heading lines are wrapped into
            // the lines still free: with a height of 50 and a font of 16 there is room for 3, so
            // after one line the next may take 2. There is always at least one.
            for (const QString& line : cell.text.split(breaks)) {
                if (fixedRow && fm.horizontalAdvance(line) > cellRoom)
                    parts << wrapTitle(line, fm, cellRoom, std::max(1, h / fontH - int(parts.size())));
                else
                    parts << line;
            }
            const int room = cellRoom;
            const int align = fixed ? colData_[size_t(s.index)].fixedAlign : colData_[size_t(s.index)].align;
            p.save();
            p.setClipRect(QRect(s.pos, rowTop, s.size, h), Qt::IntersectClip);
            p.setPen(fixed ? faceText : selected ? hiText : fore);
            // Two lines of 16 in a height of 50 start (50 - 32) / 2 = 9 pixels down. With more
            // lines than fit this turns negative, and the clip cuts the block at both ends.
            int ty = rowTop + (h - fontH * int(parts.size())) / 2 + ascent;
            for (const QString& part : parts) {
                const int width = fm.horizontalAdvance(part);
                int tx = textLeft;
                if (align == 1)
                    tx = textLeft + room - width;
                else if (align == 2)
                    tx = textLeft + (room - width) / 2;
                // Text wider than its room starts at the left edge whatever the alignment, so its
                // beginning stays readable.
                p.drawText(std::max(tx, textLeft), ty, part);
                ty += fontH;
            }
            p.restore();
        } else if (!cell.text.isEmpty()) {
            // The glyphs of the text and their advances, into buffers on the stack; a
            // character the font lacks (drawn from another font) or a very long text
            // takes the painter's own text drawing.
            constexpr int kMaxGlyphs = 256;
            quint32 ids[kMaxGlyphs];
            QPointF pos[kMaxGlyphs];
            // Passed in as the room in the buffer and returned as the number of glyphs found.
            int glyphs = kMaxGlyphs;
            bool direct = rawFont_.isValid() && cell.text.size() <= kMaxGlyphs
                && rawFont_.glyphIndexesForChars(cell.text.constData(), int(cell.text.size()), ids, &glyphs);
            // Glyph 0 means the font has no image for the character, and then the whole text goes
            // through drawText, which can use another font.
            for (int i = 0; direct && i < glyphs; ++i) direct = ids[i] != 0;
            int width = 0;
            if (direct) {
                // pos first receives the advances and is then overwritten in place with the
                // running positions: advances of 6.4, 7.6 and 5.2 round to 6, 8 and 5, giving
                // positions 0, 6 and 14 and a width of 19.
                rawFont_.advancesForGlyphIndexes(ids, pos, glyphs);
                qreal x = 0;
                for (int i = 0; i < glyphs; ++i) {
                    const qreal a = pos[i].x();
                    pos[i] = QPointF(x, 0);
                    x += std::round(a); // whole pixels: one cached image per glyph
                }
                width = int(x);
            } else {
                width = fm.horizontalAdvance(cell.text);
            }
            const int room = s.pos + s.size - kTextPad - textLeft;
            const int align = fixed ? colData_[size_t(s.index)].fixedAlign : colData_[size_t(s.index)].align;
            int tx = textLeft;
            if (align == 1)
                tx = textLeft + room - width;
            else if (align == 2)
                tx = textLeft + (room - width) / 2;
            tx = std::max(tx, textLeft);
            const int ty = rowTop + (h - fontH) / 2 + ascent;
            p.setPen(fixed ? faceText : selected ? hiText : fore);
            // Clipping is set up only for text that would run out of its cell.
            const bool clip = width > room;
            if (clip) {
                p.save();
                p.setClipRect(QRect(s.pos, rowTop, s.size, h), Qt::IntersectClip);
            }
            if (direct) {
                // The run keeps pointers into ids and pos instead of copying them, so it has to be
                // drawn before these arrays go out of scope.
                run.setRawData(ids, pos, glyphs);
                p.drawGlyphRun(QPointF(tx, ty), run);
            } else {
                p.drawText(tx, ty, cell.text);
            }
            if (clip) p.restore();
        }
    }
    // Lines as one-pixel rectangles: the painter fills those far faster than it
    // strokes lines.
    for (int k = 0; k < nCols; ++k) p.fillRect(QRect(colsVis[k].pos + colsVis[k].size, rowTop, 1, h + 1), lines);
    // This line lies below the row's h pixels, which is why a strip is h + 1 pixels high.
    p.fillRect(QRect(area.left(), rowTop + h, contentRight - area.left(), 1), lines);
}

void Grid::paint(QPainter& p, const QRect& dirty)
{
    const QRect area = cellArea();
    const QColor face = toQColor(sysColor::ButtonFace);
    const QColor empty = toQColor(sysColor::ButtonShadow);
    const QRect whole = view_->rect();

    p.setClipRect(dirty);
    if (borderStyle_) {
        p.setPen(Qt::black);
        p.drawRect(whole.adjusted(0, 0, -1, -1));
    }
    if (vOn_ && hOn_) p.fillRect(QRect(vbar_->x(), hbar_->y(), vbar_->width(), hbar_->height()), face);
    // From here on nothing may touch the border or the bars, even where the last row or column is
    // only partly visible.
    p.setClipRect(area.intersected(dirty));
    p.setFont(view_->font());

    // The visible columns and rows: the fixed ones, then from LeftCol and TopRow on,
    // until the area is full. Nothing beyond is looked at.
    Span colsVis[kMaxVisibleCols];
    int nCols = 0;
    int x = area.left();
    for (int c = 0; c < cols_ && x <= area.right() && nCols < kMaxVisibleCols; ++c) {
        // After the fixed columns the loop jumps to the first scrolled one; the check after it
        // covers a left column that lies past the end.
        if (c >= fixedCols_ && c < leftCol_) c = leftCol_;
        if (c >= cols_) break;
        const int w = colPx(c);
        colsVis[nCols++] = {c, x, w};
        x += w + 1;
    }
    const int contentRight = std::min(x, area.right() + 1);
    const int stripWidth = contentRight - area.left();
    const qreal dpr = view_->devicePixelRatioF();

    std::vector<int> inView;
    inView.reserve(64);
    int cellsShown = 0;
    int y = area.top();
    for (int r = 0; r < rows() && y <= area.bottom(); ++r) {
        if (r >= fixedRows_ && r < topRow_) r = topRow_;
        if (r >= rows()) break;
        const int h = rowPx(r);
        const int rowTop = y;
        y += h + 1;
        // Noted before the dirty test: a row that is in view but needs no painting now must keep
        // its strip.
        inView.push_back(r);
        if (rowTop + h < dirty.top() || rowTop > dirty.bottom() || stripWidth <= 0) continue;
        const RowData& rd = rows_[size_t(r)];
        // The key holds what the row's look depends on. A row outside the selection leaves the
        // selection fields at their defaults, so a changed selection redraws only the rows it
        // enters, leaves or crosses.
        StripKey key;
        key.layout = layoutGen_;
        key.content = rd.gen;
        key.fixed = r < fixedRows_;
        if (!key.fixed && r >= selR0_ && r <= selR1_) {
            key.selFrom = selC0_;
            key.selTo = selC1_;
        }
        key.width = stripWidth;
        key.height = h;
        if (rd.strip.isNull() || !(rd.stripKey == key)) {
            // Draw the row into its strip: cells, lines to their right and the line below.
            // A strip of the same size is painted over again rather than made anew.
            QPixmap strip = rd.strip;
            // Lets go of the row's own reference, so that the local pixmap is not shared and
            // painting on it makes no copy.
            rd.strip = QPixmap();
            // Pixmap sizes are in device pixels: 200 by 20 at a ratio of 1.5 needs 300 by 30.
            // Moving to a screen with another ratio therefore makes a new pixmap.
            if (strip.size() != QSize(stripWidth, h + 1) * dpr || strip.devicePixelRatio() != dpr) {
                strip = QPixmap(QSize(stripWidth, h + 1) * dpr);
                strip.setDevicePixelRatio(dpr);
            }
            QPainter sp(&strip);
            sp.setFont(p.font());
            // The column positions count from the view's left edge, while the strip begins at the
            // cell area's.
            sp.translate(-area.left(), 0);
            paintRow(sp, r, 0, h, colsVis, nCols, area, contentRight);
            // The painter must be finished before the pixmap is stored in the row, as Qt does not
            // share a pixmap that is being painted on.
            sp.end();
            rd.strip = strip;
            rd.stripKey = key;
        }
        p.drawPixmap(area.left(), rowTop, rd.strip);
        cellsShown += nCols;
    }
    const int contentBottom = std::min(y, area.bottom() + 1);

    // Rows that left the view give their strips up.
    for (int r : stripRows_)
        if (r < rows() && std::find(inView.begin(), inView.end(), r) == inView.end())
            rows_[size_t(r)].strip = QPixmap();
    // Strips are thus kept for the rows on screen only, and the memory they take does not grow
    // with the number of rows.
    stripRows_ = std::move(inView);

    // The empty space beyond the last row and column.
    if (contentRight <= area.right())
        p.fillRect(QRect(contentRight, area.top(), area.right() - contentRight + 1, area.height()), empty);
    if (contentBottom <= area.bottom())
        p.fillRect(QRect(area.left(), contentBottom, contentRight - area.left(), area.bottom() - contentBottom + 1),
                   empty);

    // The current cell carries a focus frame while the grid has the focus.
    if (view_->hasFocus() && row_ >= fixedRows_ && col_ >= fixedCols_ && row_ >= topRow_ && col_ >= leftCol_) {
        // Drawn over the strips rather than into them, so moving the current cell makes no strip
        // stale. colPos and rowPos count from the cell area, hence the added offset.
        const int cx = area.left() + Screen::toPixelsX(colPos(col_));
        const int cy = area.top() + Screen::toPixelsY(rowPos(row_));
        QPen pen(Qt::black);
        pen.setStyle(Qt::DotLine);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // An outline one pixel wide covers one pixel more than the size given, so 64 frames a
        // column of 65 without touching its grid line.
        p.drawRect(QRect(cx, cy, colPx(col_) - 1, rowPx(row_) - 1));
    }
    paintedCells_ = cellsShown;
}

// --- mouse and keys ---------------------------------------------------------------

bool Grid::cellAt(QPoint px, int* r, int* c) const
{
    // On false the outputs must not be used: *r may have been written although no column was
    // found. The line to the right of a cell and the one below it count as part of that cell.
    const QRect area = cellArea();
    if (!area.contains(px)) return false;
    int y = area.top();
    int found = -1;
    for (int i = 0; i < rows() && y <= area.bottom(); ++i) {
        if (i >= fixedRows_ && i < topRow_) i = topRow_;
        if (i >= rows()) break;
        const int h = rowPx(i) + 1;
        if (px.y() < y + h) {
            found = i;
            break;
        }
        y += h;
    }
    if (found < 0) return false;
    *r = found;
    int x = area.left();
    for (int i = 0; i < cols_ && x <= area.right(); ++i) {
        if (i >= fixedCols_ && i < leftCol_) i = leftCol_;
        if (i >= cols_) break;
        const int w = colPx(i) + 1;
        if (px.x() < x + w) {
            *c = i;
            return true;
        }
        x += w;
    }
    return false;
}

// The column whose right border lies under the pointer in the heading rows; -1 none.
int Grid::colBorderAt(QPoint px) const
{
    // x stands on the line after each column. With the area starting at 1 and a first column of 65
    // pixels the line is at 66, and pointers from 63 to 69 take hold of it. Where two borders are
    // within reach, the left one is taken.
    const QRect area = cellArea();
    if (fixedRows_ == 0 || px.y() >= area.top() + fixedRowsPx()) return -1;
    int x = area.left();
    for (int i = 0; i < cols_ && x <= area.right(); ++i) {
        if (i >= fixedCols_ && i < leftCol_) i = leftCol_;
        if (i >= cols_) break;
        x += colPx(i);
        if (std::abs(px.x() - x) <= kResizeGrip) return i;
        ++x;
    }
    return -1;
}

bool Grid::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == view_ && widget()) {
        QPointer<Grid> self(this);
        switch (e->type()) {
            case QEvent::MouseButtonPress: {
                // The grid moves its current cell before MouseDown is raised, so that the
                // handler reads the cell that was clicked.
                auto* me = static_cast<QMouseEvent*>(e);
                if (me->button() == Qt::LeftButton) {
                    const QPoint pos = me->position().toPoint();
                    const int border = colBorderAt(pos);
                    // The border is tested before the cell, so taking hold of it neither moves the
                    // current cell nor changes the selection.
                    if (border >= 0) {
                        resizingCol_ = border;
                        // The start point and width are kept so that each move is reckoned from
                        // them, and rounding does not add up during the drag.
                        resizeStartX_ = pos.x();
                        resizeStartW_ = colPx(border);
                    } else {
                        int r, c;
                        if (cellAt(pos, &r, &c) && r >= fixedRows_ && c >= fixedCols_) {
                            // Moving the focus can run focus handlers, which may destroy the grid;
                            // the event then counts as handled and no member is touched.
                            if (!view_->hasFocus() && canTakeFocus()) view_->setFocus(Qt::MouseFocusReason);
                            if (!self) return true;
                            // Collapses the selection onto the clicked cell, which becomes the
                            // fixed corner for the drag that may follow.
                            moveCurrent(r, c, true);
                            if (!self) return true;
                            selecting_ = true;
                        }
                    }
                }
                break;
            }
            case QEvent::MouseMove: {
                auto* me = static_cast<QMouseEvent*>(e);
                const QPoint pos = me->position().toPoint();
                if (resizingCol_ >= 0) {
                    // A column of 65 pixels taken at 66 and dragged to 86 becomes 85 pixels wide;
                    // dragged past its left edge it stops at 0.
                    const int w = std::max(0, resizeStartW_ + pos.x() - resizeStartX_);
                    setColWidth(resizingCol_, Screen::toTwipsX(w));
                } else if (selecting_ && (me->buttons() & Qt::LeftButton)) {
                    int r, c;
                    // The selection spans from the current cell to the one under the pointer, with
                    // the corners sorted so that dragging up or left works too: from row 5, column
                    // 3 to row 2, column 1 it covers rows 2 to 5 and columns 1 to 3. Over fixed
                    // cells or outside the area it stays as it was.
                    if (cellAt(pos, &r, &c) && r >= fixedRows_ && c >= fixedCols_)
                        setSelection(std::min(row_, r), std::max(row_, r), std::min(col_, c), std::max(col_, c));
                }
                view_->setCursor(resizingCol_ >= 0 || colBorderAt(pos) >= 0 ? Qt::SplitHCursor : Qt::ArrowCursor);
                break;
            }
            case QEvent::MouseButtonRelease:
                resizingCol_ = -1;
                selecting_ = false;
                break;
            default: break;
        }
        if (!self) return true;
    }
    return Control::eventFilter(watched, e);
}

// The keys the KeyDown handlers left to the grid: arrows, Home, End and the page
// keys move the current cell among the scrolling cells.
bool Grid::keyAction(int keyCode, int shift)
{
    // Returning false leaves the key unused by the grid. Shift makes no difference here: the
    // selection collapses onto the new cell in either case.
    if (shift & (AltMask)) return false;
    const bool ctrl = shift & CtrlMask;
    // A current cell set by code among the fixed ones counts as the first scrolling one, so a move
    // starts from there.
    int r = std::max(row_, fixedRows_);
    int c = std::max(col_, fixedCols_);
    const int lastRow = rows() - 1;
    const int lastCol = cols_ - 1;
    if (lastRow < fixedRows_ || lastCol < fixedCols_) return false;
    const QRect area = cellArea();
    auto pageRows = [&] {
        int n = 0, y = fixedRowsPx();
        // Counts the rows that fit whole from the top row on: with 200 pixels, 21 of them fixed,
        // and rows taking 21 each, that is 8. At least one row is returned, so that a page key
        // moves on even when the rows are taller than the view.
        for (int i = topRow_; i < rows() && y + rowPx(i) + 1 <= area.height(); ++i, ++n) y += rowPx(i) + 1;
        return std::max(1, n);
    };
    switch (keyCode) {
        case vbKey::Up: r = std::max(fixedRows_, r - 1); break;
        case vbKey::Down: r = std::min(lastRow, r + 1); break;
        case vbKey::Left: c = std::max(fixedCols_, c - 1); break;
        case vbKey::Right: c = std::min(lastCol, c + 1); break;
        case vbKey::Home:
            c = fixedCols_;
            if (ctrl) r = fixedRows_;
            break;
        case vbKey::End:
            c = lastCol;
            if (ctrl) r = lastRow;
            break;
        case vbKey::PageUp: r = std::max(fixedRows_, r - pageRows()); break;
        case vbKey::PageDown: r = std::min(lastRow, r + pageRows()); break;
        default: return false;
    }
    // A key that cannot move further, such as Up in the first scrolling row, still comes here: it
    // is used up, scrolls the cell into view and collapses the selection, but raises no
    // onRowColChange.
    moveCurrent(r, c, true);
    return true;
}

} // namespace forms
