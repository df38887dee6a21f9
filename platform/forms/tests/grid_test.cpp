// The grid: current-cell events from code, row counts, the top row, rows added and
// removed, cell pictures, keys and the mouse, and painting only what stands in view.

#include "platform/forms/grid.h"
#include "platform/forms/tests/test_forms.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

using namespace forms;
using forms::test::FormsTest;
using forms::test::str;
using forms::testing::EventLog;
using forms::testing::EventRecorder;
using forms::testing::FormDriver;

namespace {

// A grid of `data` rows of 15 pixels (225 twips) under one heading row, tall enough
// for exactly `visible` data rows: border 1 px, heading 15 + 1, rows 16 each.
struct GridForm : Form {
    explicit GridForm(int data = 30, int visible = 10) : Form(QStringLiteral("Okno"))
    {
        move(0, 0, 7200, 6000);
        g->setScrollBars(2);
        g->setCols(3);
        g->setRows(1 + data);
        for (int r = 0; r < g->rows(); ++r) g->setRowHeight(r, 225);
        g->setColWidth(0, 600);
        g->setColWidth(1, 1500);
        g->setColWidth(2, 1500);
        g->move(120, 120, 4500, Screen::toTwipsY(2 + 16 * (1 + visible)));
    }
    Grid* g = add<Grid>(QStringLiteral("DTable"), 1);
};

// Pixel of the middle of a cell, in the grid widget.
QPoint cellCentre(const Grid& g, int r, int c)
{
    return QPoint(1 + Screen::toPixelsX(g.colPos(c)) + Screen::toPixelsX(g.colWidth(c)) / 2,
                  1 + Screen::toPixelsY(g.rowPos(r)) + Screen::toPixelsY(g.rowHeight(r)) / 2);
}

QImage shot(Grid& g)
{
    g.refresh();
    return g.widget()->grab().toImage();
}

} // namespace

TEST_F(FormsTest, GridRowColChangeArrivesWhileRowIsSetFromCode)
{
    GridForm f;
    Grid* g = f.g;
    std::vector<std::pair<int, int>> seen;
    g->onRowColChange = [&] { seen.emplace_back(g->row(), g->col()); };
    ASSERT_TRUE(g->setRow(5));
    ASSERT_EQ(seen.size(), 1u) << "raised before the setter returned";
    EXPECT_EQ(seen[0], std::make_pair(5, 1));
    ASSERT_TRUE(g->setCol(2));
    EXPECT_EQ(seen.back(), std::make_pair(5, 2));
    g->setRow(5);
    EXPECT_EQ(seen.size(), 2u) << "the same row again is no change";
    ASSERT_TRUE(g->setRow(0)) << "code may make a heading row current";
    EXPECT_EQ(seen.back(), std::make_pair(0, 2));
    EXPECT_FALSE(g->setRow(g->rows()));
    EXPECT_FALSE(g->setCol(-1));
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(FormsTest, GridRowsOneThenTwoEmptiesTheGrid)
{
    GridForm f(5);
    Grid* g = f.g;
    g->setRow(0);
    g->setCol(1);
    g->setText(QStringLiteral("Nazwa"));
    for (int r = 1; r <= 5; ++r) {
        g->setRow(r);
        g->setText(QStringLiteral("wiersz %1").arg(r));
        g->setPicture(QPixmap(4, 4));
    }
    ASSERT_TRUE(g->setRows(3));
    EXPECT_EQ(g->rows(), 3);
    EXPECT_EQ(g->row(), 2) << "the current row moved back with the end";
    g->setRow(1);
    EXPECT_EQ(str(g->text()), "wiersz 1") << "lowering drops rows at the end only";

    ASSERT_TRUE(g->setRows(1));
    ASSERT_TRUE(g->setRows(2));
    EXPECT_EQ(g->rows(), 2);
    g->setRow(1);
    EXPECT_TRUE(g->text().isEmpty());
    EXPECT_TRUE(g->picture().isNull());
    ASSERT_TRUE(g->addItem(QString()));
    EXPECT_EQ(g->rowHeight(1), g->rowHeight(2)) << "a new row takes the default height";
    ASSERT_TRUE(g->removeItem(2));
    g->setRow(0);
    EXPECT_EQ(str(g->text()), "Nazwa") << "the heading row stays";
    EXPECT_FALSE(g->setRows(0));
}

TEST_F(FormsTest, GridTopRowRefusesARowThatCannotStandAtTheTop)
{
    GridForm f(30, 10);
    Grid* g = f.g;
    f.show();
    // 31 rows, 10 data rows in view: from row 21 the last ten fill the view.
    EXPECT_FALSE(g->setTopRow(22));
    EXPECT_EQ(g->topRow(), 1);
    int r = 30;
    while (r > 1 && !g->setTopRow(r)) --r; // as the grid engine retries
    EXPECT_EQ(r, 21);
    EXPECT_EQ(g->topRow(), 21);
    EXPECT_EQ(g->rowPos(21), Screen::toTwipsY(16)) << "the top row stands right under the heading";
    EXPECT_EQ(g->rowPos(0), 0);
    EXPECT_FALSE(g->setTopRow(0)) << "a heading row never scrolls";
    EXPECT_TRUE(g->setTopRow(3));
    EXPECT_EQ(g->topRow(), 3);
}

TEST_F(FormsTest, GridAddItemInsertsTabSeparatedCells)
{
    GridForm f(3);
    Grid* g = f.g;
    for (int r = 1; r <= 3; ++r) {
        g->setRow(r);
        g->setCol(0);
        g->setText(QStringLiteral("r%1").arg(r));
    }
    ASSERT_TRUE(g->addItem(QStringLiteral("a\tb\tc\td"), 1));
    ASSERT_EQ(g->rows(), 5);
    auto cell = [g](int r, int c) {
        g->setRow(r);
        g->setCol(c);
        return str(g->text());
    };
    EXPECT_EQ(cell(1, 0), "a");
    EXPECT_EQ(cell(1, 1), "b");
    EXPECT_EQ(cell(1, 2), "c") << "a cell beyond the columns is left out";
    EXPECT_EQ(cell(2, 0), "r1");
    EXPECT_EQ(cell(4, 0), "r3");
    ASSERT_TRUE(g->addItem(QStringLiteral("koniec")));
    EXPECT_EQ(cell(5, 0), "koniec");
    EXPECT_FALSE(g->addItem(QStringLiteral("x"), 9));

    ASSERT_TRUE(g->removeItem(1));
    EXPECT_EQ(g->rows(), 5);
    EXPECT_EQ(cell(1, 0), "r1") << "later rows move up";
    while (g->rows() > 2) ASSERT_TRUE(g->removeItem(g->rows() - 1));
    EXPECT_FALSE(g->removeItem(1)) << "the last scrolling row stays";
}

TEST_F(FormsTest, GridCellPictureShowsAndAnEmptyPictureRemovesIt)
{
    GridForm f(5);
    Grid* g = f.g;
    f.show();
    QPixmap red(12, 12);
    red.fill(QColor(255, 0, 0));
    g->setRow(2);
    g->setCol(2);
    g->setPicture(red);
    const QPoint at(1 + Screen::toPixelsX(g->colPos(2)) + 5, 1 + Screen::toPixelsY(g->rowPos(2)) + 7);
    EXPECT_EQ(shot(*g).pixelColor(at), QColor(255, 0, 0));
    g->setRow(3);
    EXPECT_TRUE(g->picture().isNull()) << "pictures are per cell";
    g->setRow(2);
    EXPECT_FALSE(g->picture().isNull());
    g->setPicture(QPixmap());
    EXPECT_TRUE(g->picture().isNull());
    EXPECT_NE(shot(*g).pixelColor(at), QColor(255, 0, 0));
}

// A cell text with a line break shows both lines, one above the other, in a row tall
// enough for two.
TEST_F(FormsTest, GridCellTextOfTwoLinesShowsBoth)
{
    GridForm f(5);
    Grid* g = f.g;
    g->setRowHeight(2, 480);
    f.show();
    g->setRow(2);
    g->setCol(1);
    const QRect cellArea(1 + Screen::toPixelsX(g->colPos(1)), 1 + Screen::toPixelsY(g->rowPos(2)),
                         Screen::toPixelsX(g->colWidth(1)), Screen::toPixelsY(g->rowHeight(2)));
    // Rows of the cell that hold ink (anything darker than the background).
    auto inkRows = [&] {
        const QImage img = shot(*g);
        std::vector<int> rows;
        for (int y = cellArea.top() + 1; y < cellArea.bottom() - 1; ++y)
            for (int x = cellArea.left() + 2; x < cellArea.right() - 2; ++x)
                if (qGray(img.pixel(x, y)) < 128) {
                    rows.push_back(y);
                    break;
                }
        return rows;
    };
    g->setText(QStringLiteral("Netto:  1,00"));
    const std::vector<int> one = inkRows();
    ASSERT_FALSE(one.empty());
    g->setText(QStringLiteral("Netto:  1,00\r\nBrutto: 1,23"));
    const std::vector<int> two = inkRows();
    ASSERT_FALSE(two.empty());
    // Two lines of text cover about twice the height of one, with a gap between them.
    EXPECT_GT(two.back() - two.front(), (one.back() - one.front()) * 3 / 2);
    EXPECT_LT(two.size(), size_t(two.back() - two.front() + 1));
}

// A heading title too wide for its column wraps over the heading row's lines at its
// spaces and hyphens; the same text in a data cell of the same height stays on one line.
TEST_F(FormsTest, GridHeadingTitlesWrapAtWordBreaksDataCellsDoNot)
{
    GridForm f(5);
    Grid* g = f.g;
    for (int r : {0, 2}) g->setRowHeight(r, 675);
    f.show();
    // The bands of consecutive pixel rows with ink in a cell.
    auto bands = [&](int row, int col) {
        const QImage img = shot(*g);
        const QRect area(1 + Screen::toPixelsX(g->colPos(col)), 1 + Screen::toPixelsY(g->rowPos(row)),
                         Screen::toPixelsX(g->colWidth(col)), Screen::toPixelsY(g->rowHeight(row)));
        int count = 0;
        bool inBand = false;
        for (int y = area.top() + 1; y < area.bottom() - 1; ++y) {
            bool ink = false;
            for (int x = area.left() + 2; x < area.right() - 2 && !ink; ++x) ink = qGray(img.pixel(x, y)) < 128;
            if (ink && !inBand) ++count;
            inBand = ink;
        }
        return count;
    };
    struct Case {
        const char* title;
        int width;
        int headingLines, dataLines;
    };
    for (const Case& c : {Case{"Cena hurt. netto", 600, 3, 1}, Case{"Sta- wka VAT", 500, 3, 1}, Case{"JM", 500, 1, 1},
                          Case{"Cena hurt. netto", 2400, 1, 1}}) {
        SCOPED_TRACE(std::string(c.title) + " " + std::to_string(c.width));
        g->setColWidth(1, c.width);
        for (int r : {0, 2}) {
            g->setRow(r);
            g->setCol(1);
            g->setText(QString::fromUtf8(c.title));
        }
        g->setRow(4); // no highlight over the cells looked at
        g->setCol(2);
        EXPECT_EQ(bands(0, 1), c.headingLines);
        EXPECT_EQ(bands(2, 1), c.dataLines);
    }
}

TEST_F(FormsTest, GridKeysReachKeyDownWithTheClassicCodes)
{
    GridForm f(20);
    Grid* g = f.g;
    f.show();
    FormDriver d(f);
    std::vector<std::pair<int, int>> keys;
    bool swallow = false;
    g->onKeyDown = [&](int& code, int& shift) {
        keys.emplace_back(code, shift);
        if (swallow) code = 0;
    };
    int changes = 0;
    g->onRowColChange = [&] { ++changes; };
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int code, shift;
    } cases[] = {
        {Qt::Key_Down, {}, vbKey::Down, 0},
        {Qt::Key_Up, Qt::ShiftModifier, vbKey::Up, 1},
        {Qt::Key_Right, Qt::ControlModifier, vbKey::Right, 2},
        {Qt::Key_Return, {}, vbKey::Return, 0},
        {Qt::Key_PageDown, {}, vbKey::PageDown, 0},
        {Qt::Key_F2, {}, vbKey::F1 + 1, 0},
        {Qt::Key_Insert, {}, vbKey::Insert, 0},
        {Qt::Key_Delete, {}, vbKey::Delete, 0},
        {Qt::Key_Home, {}, vbKey::Home, 0},
    };
    swallow = true;
    for (const Case& c : cases) {
        keys.clear();
        d.key(QStringLiteral("DTable"), 1, c.key, c.mods);
        // A shift key held raises its own KeyDown first, as on the old platform.
        ASSERT_FALSE(keys.empty()) << c.code;
        EXPECT_EQ(keys.back(), std::make_pair(c.code, c.shift));
        EXPECT_EQ(keys.size(), c.shift ? 2u : 1u) << c.code;
    }
    EXPECT_EQ(changes, 0) << "a key the handler consumed does not move the cell";
    EXPECT_EQ(g->row(), 1);

    // Keys left to the grid move the current cell and announce it.
    swallow = false;
    d.key(QStringLiteral("DTable"), 1, Qt::Key_Down);
    EXPECT_EQ(g->row(), 2);
    EXPECT_EQ(changes, 1);
    d.key(QStringLiteral("DTable"), 1, Qt::Key_Right);
    EXPECT_EQ(g->col(), 2);
    d.key(QStringLiteral("DTable"), 1, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(g->row(), 20);
    EXPECT_GT(g->topRow(), 1) << "the current row was scrolled into view";
    EXPECT_EQ(g->selStartRow(), 20);
    EXPECT_EQ(g->selEndRow(), 20);
}

TEST_F(FormsTest, GridMouseMovesTheCellBeforeMouseDown)
{
    GridForm f(10);
    Grid* g = f.g;
    f.show();
    EventLog log;
    EventRecorder rec(f, log);
    g->onRowColChange = [&] { log.add(QStringLiteral("DTable(1).RowColChange %1 %2").arg(g->row()).arg(g->col())); };
    g->onSelChange = [&] { log.add(QStringLiteral("DTable(1).SelChange")); };
    FormDriver d(f);
    d.click(QStringLiteral("DTable"), 1, Qt::LeftButton, cellCentre(*g, 4, 2));
    const QStringList& e = log.entries();
    const int change = int(e.indexOf(QStringLiteral("DTable(1).RowColChange 4 2")));
    const int down = int(e.indexOf(QRegularExpression(QStringLiteral("^DTable\\(1\\)\\.MouseDown 1 0 .*"))));
    ASSERT_GE(change, 0) << str(log.joined());
    ASSERT_GE(down, 0) << str(log.joined());
    EXPECT_LT(change, down);
    EXPECT_EQ(log.count(QStringLiteral("DTable(1).Click")), 1) << str(log.joined());
    EXPECT_TRUE(g->hasFocus());

    log.clear();
    d.dblClick(QStringLiteral("DTable"), 1, cellCentre(*g, 4, 2));
    EXPECT_EQ(log.count(QStringLiteral("DTable(1).DblClick")), 1) << str(log.joined());

    // A click in the heading row moves nothing.
    log.clear();
    d.click(QStringLiteral("DTable"), 1, Qt::LeftButton, cellCentre(*g, 0, 1));
    EXPECT_EQ(g->row(), 4);
    EXPECT_EQ(log.count(QStringLiteral("DTable(1).RowColChange 4 2")), 0);
}

TEST_F(FormsTest, GridSelectionEndBeforeStartHighlightsNoColumn)
{
    GridForm f(5);
    Grid* g = f.g;
    f.show();
    const QPoint at = cellCentre(*g, 2, 2) + QPoint(-20, 5);
    const QColor hi = toQColor(sysColor::Highlight);
    g->setSelStartRow(2);
    g->setSelEndRow(2);
    g->setSelStartCol(1);
    g->setSelEndCol(2);
    EXPECT_EQ(shot(*g).pixelColor(at), hi);
    int sel = 0;
    g->onSelChange = [&] { ++sel; };
    g->setSelStartCol(2);
    g->setSelEndCol(1);
    EXPECT_EQ(sel, 2);
    EXPECT_NE(shot(*g).pixelColor(at), hi);
}

TEST_F(FormsTest, GridPaintsOnlyTheCellsInView)
{
    // The same window over 50 and over 100 000 rows draws the same cells.
    int drawn[2];
    const int counts[2] = {50, 100000};
    for (int k = 0; k < 2; ++k) {
        GridForm f(counts[k], 10);
        f.show();
        f.g->setTopRow(f.g->rows() / 2 > 21 ? f.g->rows() / 2 : 21);
        shot(*f.g);
        drawn[k] = f.g->lastPaintedCells();
    }
    EXPECT_EQ(drawn[0], drawn[1]);
    EXPECT_EQ(drawn[0], 3 * 11) << "ten data rows and the heading, three columns";
}

TEST_F(FormsTest, GridPositionsAndAlignment)
{
    GridForm f(5);
    Grid* g = f.g;
    f.show();
    EXPECT_EQ(g->colPos(0), 0);
    EXPECT_EQ(g->colPos(1), Screen::toTwipsX(Screen::toPixelsX(600) + 1));
    EXPECT_EQ(g->colPos(2), g->colPos(1) + Screen::toTwipsX(Screen::toPixelsX(1500) + 1));
    EXPECT_EQ(g->rowPos(3), Screen::toTwipsY(3 * 16));
    // A right-aligned column puts its text against the right edge.
    ASSERT_TRUE(g->setColAlignment(2, 1));
    EXPECT_FALSE(g->setColAlignment(2, 3));
    g->setRow(1);
    g->setCol(2);
    g->setText(QStringLiteral("1"));
    const QImage img = shot(*g);
    const int left = 1 + Screen::toPixelsX(g->colPos(2));
    const int right = left + Screen::toPixelsX(1500);
    const int y0 = 1 + Screen::toPixelsY(g->rowPos(1));
    int inkMin = right, inkMax = left;
    const QColor back = img.pixelColor(left + 3, y0 + 2);
    // Inside the focus frame of the current cell.
    for (int x = left + 2; x < right - 2; ++x)
        for (int y = y0 + 2; y < y0 + 13; ++y)
            if (img.pixelColor(x, y) != back) {
                inkMin = std::min(inkMin, x);
                inkMax = std::max(inkMax, x);
            }
    EXPECT_GT(inkMin, left + (right - left) / 2) << "the text stands in the right half";
    EXPECT_LE(inkMax, right);

    // A text with a character the grid's font lacks is drawn all the same, and a text
    // wider than its cell stays inside it.
    g->setText(QStringLiteral("Żółw 中 ") + QString(300, QLatin1Char('W')));
    const QImage wide = shot(*g);
    bool ink = false;
    for (int x = left + 3; x < right - 3 && !ink; ++x) ink = wide.pixelColor(x, y0 + 7) != back;
    EXPECT_TRUE(ink);
    const QColor beyond = wide.pixelColor(right + 3, y0 + 7);
    EXPECT_EQ(beyond, toQColor(sysColor::ButtonShadow)) << "nothing is drawn past the last column";
}

TEST_F(FormsTest, GridRepaintAfterEachChangeMatchesAFreshPaint)
{
    // Rows keep the picture of their last paint while in view; every change must
    // still show. A grid painted after each step looks like one painted once at the end.
    using Step = std::function<void(Grid&)>;
    const std::vector<Step> steps = {
        [](Grid& g) {
            for (int r = 1; r < g.rows(); ++r) {
                g.setRow(r);
                g.setCol(1);
                g.setText(QStringLiteral("wiersz %1").arg(r));
            }
        },
        [](Grid& g) { g.addItem(QStringLiteral("0\tnowy\tpierwszy"), 1); },
        [](Grid& g) { g.removeItem(4); },
        [](Grid& g) {
            g.setRow(2);
            g.setCol(2);
            g.setText(QStringLiteral("zmiana"));
        },
        [](Grid& g) { g.setBackColor(rgb(255, 255, 192)); },
        [](Grid& g) { g.setColWidth(1, 1200); },
        [](Grid& g) { g.setColAlignment(1, 1); },
        [](Grid& g) { g.setTopRow(6); },
        [](Grid& g) {
            g.setSelStartRow(7);
            g.setSelEndRow(8);
            g.setSelStartCol(1);
            g.setSelEndCol(2);
        },
        [](Grid& g) { g.setRowHeight(8, 400); },
        [](Grid& g) { g.setFontBold(true); },
    };
    GridForm stepwise(30, 10);
    stepwise.show();
    shot(*stepwise.g);
    for (size_t k = 0; k < steps.size(); ++k) {
        steps[k](*stepwise.g);
        GridForm once(30, 10);
        for (size_t i = 0; i <= k; ++i) steps[i](*once.g);
        once.show();
        // The focus frame belongs to one window at a time: compare without it.
        stepwise.g->widget()->clearFocus();
        once.g->widget()->clearFocus();
        EXPECT_EQ(shot(*stepwise.g), shot(*once.g)) << "after step " << k;
    }
}

namespace {
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};
} // namespace

TEST_F(FormsTest, GridRepaintCanBeCancelledForcedAndSuppressed)
{
    GridForm f(5);
    Grid* g = f.g;
    f.show();
    forms::testing::settle();
    PaintCounter count;
    g->widget()->installEventFilter(&count);
    g->setRow(2);
    g->setText(QStringLiteral("a"));
    forms::testing::settle();
    EXPECT_EQ(count.paints, 1) << "a change is shown by one repaint";
    g->setText(QStringLiteral("b"));
    g->validate(); // the area is declared painted: the repaint asked for does not come
    forms::testing::settle();
    EXPECT_EQ(count.paints, 1);
    g->invalidate();
    forms::testing::settle();
    EXPECT_EQ(count.paints, 2);
    g->setRedraw(false);
    for (int r = 1; r < g->rows(); ++r) {
        g->setRow(r);
        g->setText(QStringLiteral("c"));
    }
    forms::testing::settle();
    EXPECT_EQ(count.paints, 2) << "nothing is shown while redraw is off";
    g->setRedraw(true);
    forms::testing::settle();
    EXPECT_EQ(count.paints, 3);
    g->widget()->removeEventFilter(&count);
}

TEST_F(FormsTest, TheWheelScrollsGridsAndListsAtTheirPlace)
{
    GridForm f(30, 10);
    Grid* g = f.g;
    auto* list = f.add<ListBox>(QStringLiteral("Lista"));
    list->move(4800, 120, 1800, 1500);
    for (int i = 1; i <= 60; ++i) list->addItem(QStringLiteral("pozycja %1").arg(i));
    f.show();
    forms::testing::settle();
    FormDriver d(f);
    const QPoint onGrid = d.placeOf(QStringLiteral("DTable"), 1, cellCentre(*g, 3, 1));
    const QPoint onList = d.placeOf(QStringLiteral("Lista"));

    // Towards the user: three rows a notch, and back; the list shows later items.
    d.wheelAt(onGrid, -1);
    EXPECT_EQ(g->topRow(), 4);
    d.wheelAt(onGrid, 1);
    EXPECT_EQ(g->topRow(), 1);
    d.wheelAt(onList, -1);
    EXPECT_GT(list->topIndex(), 0);
    // A touchpad's half notches add up to one.
    d.wheelAt(onGrid, -0.5);
    EXPECT_EQ(g->topRow(), 1);
    d.wheelAt(onGrid, -0.5);
    EXPECT_EQ(g->topRow(), 4);

    // A handler that scrolls the grid itself takes the turn from the grid.
    std::vector<int> turns;
    g->onWheel = [&turns](int notches) {
        turns.push_back(notches);
        return true;
    };
    d.wheelAt(onGrid, -2);
    EXPECT_EQ(turns, std::vector<int>{-2});
    EXPECT_EQ(g->topRow(), 4);
}
