#pragma once
// The road of a person through the grid of a table window: a click on a row at its place
// on the window, the arrow keys to a field's cell, a text typed into the cell (the first
// character opens the cell editor) and taken with Enter.

#include "views/MV_G4.h"

#include "platform/forms/grid.h"
#include "platform/forms/screen.h"
#include "platform/forms/testing/formtester.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

namespace gridroad {

// The grid's row `row` clicked in its first scrolling column.
inline void clickRow(forms::testing::FormDriver& d, forms::Grid& g, int row)
{
    const int x = forms::Screen::toPixelsX(g.colPos(std::max(g.leftCol(), g.fixedCols()))) + 4;
    const int y = forms::Screen::toPixelsY(g.rowPos(row)) + forms::Screen::toPixelsY(g.rowHeight(row)) / 2;
    d.clickAt(d.placeOf(QStringLiteral("DTable"), 1, QPoint(x, y)));
    forms::testing::settle();
}

// To the cell of a field in the current row by the arrow keys.
inline void toField(forms::testing::FormDriver& d, forms::Grid& g, g4tHandle t, int field)
{
    const int col = g4fieldCol(t, field);
    ASSERT_GT(col, 0) << field;
    while (g.col() < col) d.key(QStringLiteral("DTable"), 1, Qt::Key_Right);
    while (g.col() > col) d.key(QStringLiteral("DTable"), 1, Qt::Key_Left);
}

// A text typed into the current row's cell of a field and taken with Enter.
inline void typeCell(forms::testing::FormDriver& d, forms::Grid& g, g4tHandle t, int field, const QString& text)
{
    toField(d, g, t, field);
    d.type(QStringLiteral("DTable"), 1, text.left(1));
    for (QChar ch : text.mid(1)) {
        QWidget* w = QApplication::focusWidget();
        ASSERT_NE(w, nullptr);
        QTest::keyClicks(w, QString(ch));
    }
    forms::testing::processEvents();
    d.key(Qt::Key_Return);
    forms::testing::settle();
}

inline QString cell(forms::Grid& g, g4tHandle t, int row, int field)
{
    return g.cellText(row, g4fieldCol(t, field)).trimmed();
}

} // namespace gridroad
