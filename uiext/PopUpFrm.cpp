/*
 * Builds a small framed window with a title, an icon and a grid for menu items, and draws the
 * pictures such a menu uses. The constructor only creates and places the controls; filling the
 * grid is left to the code that uses the form. pm7cell and pm7line keep no state and paint a new
 * transparent pixmap on each call.
 */
#include "uiext/PopUpFrm.h"

#include <QPainter>
#include <QPolygon>

PopUpFrm::PopUpFrm() : Form(QStringLiteral("PopUpFrm"))
{
    setBorderStyle(forms::borderStyle::FixedSingle);
    setControlBox(false);
    setShowInTaskbar(false);
    setKeyPreview(true);
    MenuTitle = add<forms::Label>(QStringLiteral("MenuTitle"));
    MenuTitle->setBackColor(forms::sysColor::ActiveTitle);
    MenuTitle->setForeColor(forms::Color(0xFFFFFF));
    MenuTitle->move(60, 30, 2000, 240);
    MenuIcon = add<forms::Image>(QStringLiteral("MenuIcon"));
    MenuIcon->move(60, 30, 240, 240);
    MenuTbl = add<forms::Grid>(QStringLiteral("MenuTbl"));
    MenuTbl->setTag(QStringLiteral("PM<H 19> "));
    MenuTbl->move(30, 60, 2000, 300);
    MenuTbl->setFixedRows(0);
    MenuTbl->setFixedCols(0);
    MenuTbl->setScrollBars(2);
    MenuTbl->setBorderStyle(0);
    Direct = add<forms::Label>(QStringLiteral("Direct"));
    Direct->setVisible(false);
    // No member points to this label, so it can be reached only by its name.
    add<forms::Label>(QStringLiteral("c7frmHndl"))->setVisible(false);
    // Comes last so that it reaches every control added above.
    for (forms::Control* c : controls()) {
        c->setFontName(QStringLiteral("MS Sans Serif"));
        c->setFontSize(8.25);
        c->setFontBold(true);
    }
}

QPixmap pm7cell(int n)
{
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    if (n == 4 || n == 5) {
        g.setBrush(Qt::black);
        g.setPen(Qt::NoPen);
        const QPolygon right({QPoint(5, 3), QPoint(11, 8), QPoint(5, 13)});
        const QPolygon left({QPoint(11, 3), QPoint(5, 8), QPoint(11, 13)});
        // 5 points right and 4 points left.
        g.drawPolygon(n == 5 ? right : left);
        return p;
    }
    // Item icons: a small square of a colour of its own per cell.
    static const QColor colours[] = {QColor(0x2e, 0x7d, 0x32), QColor(0x15, 0x65, 0xc0), QColor(0xc6, 0x28, 0x28),
                                     QColor(0xf9, 0xa8, 0x25), QColor(0x6a, 0x1b, 0x9a), QColor(0x00, 0x83, 0x8f)};
    g.setPen(Qt::black);
    // The six colours repeat, so 1 and 7 look the same; abs keeps a negative number inside the
    // table.
    g.setBrush(colours[size_t(std::abs(n)) % (sizeof colours / sizeof colours[0])]);
    g.drawRoundedRect(QRect(2, 2, 11, 11), 2, 2);
    return p;
}

QPixmap pm7line()
{
    QPixmap p(64, 6);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setPen(QColor(0x80, 0x80, 0x80));
    g.drawLine(0, 2, 63, 2);
    // The white line right under the grey one makes the separator look engraved.
    g.setPen(Qt::white);
    g.drawLine(0, 3, 63, 3);
    return p;
}
