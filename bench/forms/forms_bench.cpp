// The grid's repaint: a window of 40 rows x 20 columns, over a grid of 41 rows and
// over one of 100 001 rows (the repaint must not depend on the rows out of view),
// and a jump of the top row followed by a repaint.

#include "platform/forms/grid.h"
#include "platform/forms/testing/formtester.h"

#include <QImage>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <memory>

using namespace forms;

namespace {

constexpr int kVisibleRows = 40;
constexpr int kCols = 20;

// The application must stand before the form's window.
struct AppFirst {
    AppFirst() { forms::testing::app(); }
};

struct GridWindow : AppFirst, Form {
    explicit GridWindow(int dataRows) : Form(QStringLiteral("Bench"))
    {
        move(0, 0, 15000, 12000);
        g->setRedraw(false);
        g->setCols(kCols);
        g->setRows(1);
        for (int c = 0; c < kCols; ++c) g->setColWidth(c, 600); // 40 px
        g->setColAlignment(3, 1);
        g->setRow(0);
        for (int c = 0; c < kCols; ++c) {
            g->setCol(c);
            g->setText(QStringLiteral("Kol %1").arg(c));
        }
        QStringList cells;
        for (int c = 0; c < kCols; ++c) cells << QString();
        for (int r = 1; r <= dataRows; ++r) {
            for (int c = 0; c < kCols; ++c) cells[c] = QStringLiteral("%1,%2").arg(r * 7 % 1000).arg(c);
            g->addItem(cells.join(QLatin1Char('\t')));
        }
        for (int r = 0; r < g->rows(); ++r) g->setRowHeight(r, 225); // 15 px
        // Border, heading and 40 rows of 16 px; 20 columns of 41 px.
        g->setScrollBars(0);
        g->move(0, 0, Screen::toTwipsX(2 + 41 * kCols), Screen::toTwipsY(2 + 16 * (kVisibleRows + 1)));
        g->setRedraw(true);
        show();
        forms::testing::processEvents();
    }
    Grid* g = add<Grid>(QStringLiteral("DTable"), 1);
};

void repaint(benchmark::State& state, int dataRows)
{
    GridWindow w(dataRows);
    QWidget* v = w.g->widget();
    if (dataRows > kVisibleRows) w.g->setTopRow(dataRows / 2);
    for (auto _ : state) { v->repaint(); }
    state.counters["cells"] = w.g->lastPaintedCells();
}

// The same repaint drawn into an image: the grid's own painting without the copy
// of the window to the screen.
void BM_GridPaintIntoImage40x20_100kRows(benchmark::State& state)
{
    GridWindow w(100000);
    QWidget* v = w.g->widget();
    w.g->setTopRow(50000);
    QImage img(v->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) { v->render(&img); }
    state.counters["cells"] = w.g->lastPaintedCells();
}

void BM_GridRepaint40x20_41Rows(benchmark::State& state) { repaint(state, kVisibleRows); }
void BM_GridRepaint40x20_100kRows(benchmark::State& state) { repaint(state, 100000); }

// Moving the top row anywhere in 100 000 rows and repainting.
void BM_GridScrollAndRepaint_100kRows(benchmark::State& state)
{
    GridWindow w(100000);
    QWidget* v = w.g->widget();
    int top = 1;
    for (auto _ : state) {
        top = (top + 7919) % 99000 + 1;
        w.g->setTopRow(top);
        v->repaint();
    }
    state.counters["cells"] = w.g->lastPaintedCells();
}

// Scrolling by one row, as the arrow keys do: one new row comes into view.
void BM_GridScrollOneRowAndRepaint_100kRows(benchmark::State& state)
{
    GridWindow w(100000);
    QWidget* v = w.g->widget();
    int top = 1;
    for (auto _ : state) {
        top = top % 99000 + 1;
        w.g->setTopRow(top);
        v->repaint();
    }
    state.counters["cells"] = w.g->lastPaintedCells();
}

// New texts in every visible cell (the table window refills its rows after a page
// move) and the repaint that shows them.
void BM_GridNewTextsAndRepaint40x20(benchmark::State& state)
{
    GridWindow w(kVisibleRows);
    QWidget* v = w.g->widget();
    QStringList texts[2];
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < kVisibleRows * kCols; ++i)
            texts[k] << QStringLiteral("%1,%2").arg((i * 37 + k * 11) % 10000).arg(k);
    int k = 0;
    for (auto _ : state) {
        k ^= 1;
        w.g->setRedraw(false);
        int i = 0;
        for (int r = 1; r <= kVisibleRows; ++r) {
            w.g->setRow(r);
            for (int c = 0; c < kCols; ++c) {
                w.g->setCol(c);
                w.g->setText(texts[k][i++]);
            }
        }
        w.g->setRedraw(true);
        v->repaint();
    }
    state.counters["cells"] = w.g->lastPaintedCells();
}

} // namespace

BENCHMARK(BM_GridScrollOneRowAndRepaint_100kRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GridNewTextsAndRepaint40x20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GridRepaint40x20_41Rows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GridRepaint40x20_100kRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GridPaintIntoImage40x20_100kRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GridScrollAndRepaint_100kRows)->Unit(benchmark::kMicrosecond);
