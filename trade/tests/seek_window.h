#pragma once
// The search window of a search program driven as a person does: clicks at the places of
// its boxes, buttons and text box, keys to the text box; the hit rows read back as
// "Lp number name|column 3|column 4".
//
//   SeekWindow w(*sk4Form());  w.box(11, true);  w.search("zeszyt");  w.rows();

#include "trade/T_SEEKTH.h"

#include "platform/forms/testing/formtester.h"

#include <QStringList>
#include <gtest/gtest.h>

class SeekWindow {
public:
    explicit SeekWindow(SeekTh& form) : f(form), k(form)
    {
        QWidget* top = f.window();
        top->activateWindow();
        forms::testing::waitUntil([top] { return top->isActiveWindow(); }, 5000);
        forms::testing::settle();
    }

    // The box ticked or cleared by a click on its square.
    void box(int i, bool on)
    {
        if ((f.SeekCheck[size_t(i)]->value() == 1) != on) {
            k.clickAt(k.placeOf(QStringLiteral("SeekCheck"), i, QPoint(7, 9)));
            forms::testing::settle();
        }
        ASSERT_EQ(f.SeekCheck[size_t(i)]->value() == 1, on) << i;
    }
    // The text typed over the text box's contents, then Enter.
    void search(const QString& text)
    {
        k.clickAt(k.placeOf(QStringLiteral("Text1")));
        k.key(QStringLiteral("Text1"), -1, Qt::Key_A, Qt::ControlModifier);
        k.type(QStringLiteral("Text1"), -1, text);
        k.key(QStringLiteral("Text1"), -1, Qt::Key_Return);
        forms::testing::settle();
    }
    void press(int key)
    {
        k.clickAt(k.placeOf(QStringLiteral("Key"), key));
        forms::testing::settle();
    }
    QStringList rows() const
    {
        QStringList r;
        const forms::Grid& g = *f.DTable;
        for (int row = 1; row < g.rows() && !g.cellText(row, 1).isEmpty(); ++row)
            r << g.cellText(row, 0) + QLatin1Char(' ') + g.cellText(row, 1) + QLatin1Char(' ') + g.cellText(row, 2)
                    + QLatin1Char('|') + g.cellText(row, 3) + QLatin1Char('|') + g.cellText(row, 4);
        return r;
    }

    SeekTh& f;
    forms::testing::FormDriver k;
};
