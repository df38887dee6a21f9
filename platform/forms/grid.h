#pragma once
// Grid: a table of text cells with heading rows and fixed columns, painted by
// itself: only the cells that stand in the window are ever drawn or measured, so
// a grid of many thousand rows costs no more to paint than one of forty.
//
// Sizes and positions are in twips; rows and columns count from 0, fixed ones
// first. Row, Col and Text address the current cell; setting Row or Col, also
// from code, raises RowColChange before the setter returns. Setters that the
// classic grid refuses with a run-time error (TopRow to a row that cannot stand
// at the top, a row or column out of range) return false and change nothing.
//
//   auto* g = form.add<forms::Grid>("DTable", 1);
//   g->setCols(4);
//   g->addItem("Nr\tNazwa\tKwota\t", 0);
//   g->onRowColChange = [g] { ... g->row() ... };

#include "platform/forms/control.h"

#include <QPixmap>
#include <QString>
#include <QGlyphRun>
#include <QRawFont>
#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QScrollBar;

namespace forms {

class GridView;

class Grid : public Control {
    Q_OBJECT
public:
    Grid(Form& form, const QString& name, int index = -1, Control* container = nullptr);
    ~Grid() override;

    // Numbers of rows and columns, fixed ones included (at least 1). Lowering a count
    // drops rows or columns at the end; raising it adds empty ones of the default
    // size. A current cell, top row or left column beyond the new end moves back.
    int rows() const { return int(rows_.size()); }
    bool setRows(int n);
    int cols() const { return cols_; }
    bool setCols(int n);
    // Heading rows and fixed columns: they do not scroll and take no selection.
    // At most Rows (Cols); 0 is allowed.
    int fixedRows() const { return fixedRows_; }
    bool setFixedRows(int n);
    int fixedCols() const { return fixedCols_; }
    bool setFixedCols(int n);

    // The current cell (any cell, fixed ones included, when set from code).
    int row() const { return row_; }
    bool setRow(int r);
    int col() const { return col_; }
    bool setCol(int c);
    // Text and picture of the current cell; an empty picture removes it.
    QString text() const;
    void setText(const QString& t);
    // The text of any cell, the current one left where it is (empty out of range).
    QString cellText(int r, int c) const;
    QPixmap picture() const;
    void setPicture(const QPixmap& p);

    // One column's width and one row's height, in twips.
    int colWidth(int c) const;
    bool setColWidth(int c, int twips);
    int rowHeight(int r) const;
    bool setRowHeight(int r, int twips);
    // Alignment of a column's scrolling cells and of its fixed cells: 0 left,
    // 1 right, 2 centre.
    int colAlignment(int c) const;
    bool setColAlignment(int c, int a);
    int fixedAlignment(int c) const;
    bool setFixedAlignment(int c, int a);

    // First visible scrolling row and column. A row can stand at the top unless the
    // rows from it to the end would leave empty space below the last one.
    int topRow() const { return topRow_; }
    bool setTopRow(int r);
    int leftCol() const { return leftCol_; }
    bool setLeftCol(int c);

    // The highlighted range of scrolling cells; an end before its start highlights
    // nothing in that direction. A change raises SelChange.
    int selStartRow() const { return selR0_; }
    int selEndRow() const { return selR1_; }
    int selStartCol() const { return selC0_; }
    int selEndCol() const { return selC1_; }
    void setSelStartRow(int r);
    void setSelEndRow(int r);
    void setSelStartCol(int c);
    void setSelEndCol(int c);

    // 0 none, 1 horizontal, 2 vertical, 3 both (shown only when the cells need them).
    int scrollBars() const { return scrollBars_; }
    void setScrollBars(int s);
    // 0 none, 1 fixed single.
    int borderStyle() const { return borderStyle_; }
    void setBorderStyle(int s);

    // Position of a row's top or a column's left edge inside the grid, in twips, as
    // the grid stands (rows above TopRow and columns left of LeftCol lie before the
    // fixed ones).
    int rowPos(int r) const;
    int colPos(int c) const;

    // Inserts a row at index (later rows move down), or appends it when index is
    // negative; the text holds the cells separated by tabs, column 0 first.
    bool addItem(const QString& text, int index = -1);
    // Removes a row; later rows move up. The last row cannot be removed.
    bool removeItem(int index);

    // Repaint control. validate() cancels the repaint the grid has asked for and not
    // done yet (the classic ValidateRect); invalidate() asks for a repaint of the whole
    // grid. With redraw off, changes are not shown until it is turned on again.
    void validate();
    void invalidate();
    bool redraw() const { return redraw_; }
    void setRedraw(bool on);
    // How many cells the last repaint drew (for tests and benchmarks).
    int lastPaintedCells() const { return paintedCells_; }

    // Events besides those of every control.
    std::function<void()> onRowColChange;
    std::function<void()> onSelChange;
    // A turn of the mouse wheel over the grid, in notches (positive: away from the
    // user). A handler that answers true has scrolled the grid itself; otherwise the
    // grid moves its TopRow three rows a notch.
    std::function<bool(int notches)> onWheel;

protected:
    bool clickOnRelease() const override { return true; }
    bool keyAction(int keyCode, int shift) override;
    void copyFrom(const Control& other) override;
    void applyLook() override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    Control* createSibling(int index) const override { return new Grid(*form_, name(), index, container_); }

private:
    friend class GridView;
    struct Cell {
        QString text;
        QPixmap picture;
    };
    // A row keeps the picture of its last paint while it stays in view, so that a
    // repaint or a scroll draws again only the rows that changed.
    struct StripKey {
        int layout = -1; // Grid::layoutGen_
        int content = -1; // RowData::gen
        int selFrom = 0, selTo = -1;
        int width = 0, height = 0;
        bool fixed = false;
        bool operator==(const StripKey&) const = default;
    };
    struct RowData {
        std::vector<Cell> cells;
        int height; // twips
        int gen = 0; // raised by every change of the row's cells
        mutable QPixmap strip;
        mutable StripKey stripKey;
    };
    struct ColData {
        int width; // twips
        int align = 0;
        int fixedAlign = 0;
    };

    int defaultRowHeight() const;
    int rowPx(int r) const;
    int colPx(int c) const;
    // The cell area inside the border and the scroll bars, in pixels.
    QRect cellArea() const;
    int fixedRowsPx() const;
    int fixedColsPx() const;
    int maxTopRow() const;
    int maxLeftCol() const;
    void layoutBars();
    void syncBars();
    void changed(); // content changed: repaint soon
    void relayout(); // what every row shows changed (columns, font, colours)
    void dropStrips(int fromRow);
    struct Span; // a visible column (grid.cpp)
    void paintRow(QPainter& p, int r, int rowTop, int h, const Span* cols, int nCols, const QRect& area,
                  int contentRight) const;
    void paint(QPainter& p, const QRect& dirty);
    void moveCurrent(int r, int c, bool collapseSelection);
    void setSelection(int r0, int r1, int c0, int c1);
    void scrollIntoView();
    void clampPositions();
    bool cellAt(QPoint px, int* r, int* c) const;
    int colBorderAt(QPoint px) const;
    void fireRowColChange();

    GridView* view_;
    QScrollBar* vbar_;
    QScrollBar* hbar_;
    std::vector<RowData> rows_;
    std::vector<ColData> colData_;
    int cols_ = 2;
    int fixedRows_ = 1;
    int fixedCols_ = 1;
    int row_ = 1;
    int col_ = 1;
    int topRow_ = 1;
    int leftCol_ = 1;
    int selR0_ = 1, selR1_ = 1, selC0_ = 1, selC1_ = 1;
    int scrollBars_ = 3;
    int borderStyle_ = 1;
    bool redraw_ = true;
    bool updatePending_ = false;
    bool syncingBars_ = false;
    bool vOn_ = false, hOn_ = false; // scroll bars shown
    int barW_ = 0, barH_ = 0; // their thickness, asked of the style once
    int paintedCells_ = 0;
    int layoutGen_ = 0;
    // The grid font as glyphs: the texts of cells are drawn glyph by glyph from it,
    // without shaping (and without keeping anything per cell).
    mutable QRawFont rawFont_;
    mutable int rawFontVersion_ = -1;
    std::vector<int> stripRows_; // rows that hold a strip (the rows last in view)
    int fontVersion_ = 0;
    // Mouse: a selection drag, a column being resized.
    bool selecting_ = false;
    int resizingCol_ = -1;
    int resizeStartX_ = 0;
    int resizeStartW_ = 0;
};

} // namespace forms
