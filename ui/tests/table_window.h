/*
 * Builds a form with fixed geometry, filled with sample data, on which tests can run the icon, tab
 * and pocket code. The member initialisers create the controls, parents before children, and the
 * constructor body then places them and writes the tags that the framework reads. The pointers are
 * public so that tests reach the controls directly, and they are good only while the form lives.
 * The window handles no events by itself: a test calls fr7setupForm and shows it.
 */
#pragma once
// A table window of the suite's kind for the fast-icon, pocket and screenshot tests: the
// icon bar IconBox with FastIcon(0), a row of selector tabs funSel(0..6) in Panel(2) with
// the work picture FSWork, the pockets FunPocket(0..5) in Panel(4) at the right, and a
// grid in Panel(1).

#include "ui/MV_FRM.h"

#include "platform/forms/forms.h"

namespace uitest {

class TableWindow : public forms::Form {
public:
    // The flag moves the icon bar from the left side to the top. The icons themselves follow the
    // direction given to the icon module, so the caller has to choose both alike.
    explicit TableWindow(bool iconsRight = false) : Form(QStringLiteral("MVTblFrm"))
    {
        setCaption(QStringLiteral("Dokumenty"));
        move(300, 300, 11000, 6300);
        // A bar at the top takes a strip 540 high, so the rest starts at top 540 and left 0. A bar
        // at the side takes a column 540 wide, so the rest starts at top 0 and left 560.
        const int top = iconsRight ? 540 : 0;
        if (iconsRight)
            iconBox->move(0, 0, 10900, 540);
        else
            iconBox->move(0, 0, 540, 5800);
        iconBox->setBevelOuter(1);
        icon0->move(30, 30);
        icon0->setTag(QStringLiteral("F<C=SEEK,600,0,4000><M 0,0><K KEY_F2><H 12>"));
        const int left = iconsRight ? 0 : 560;

        tabs->move(left, top, 9000 - left, 510);
        tabs->setBevelOuter(0);
        // Hidden, because it serves only as a surface on which tab captions are drawn and then
        // copied.
        work->setVisible(false);
        work->setBorderStyle(0);
        work->move(0, 0, 1200, 480);
        const char* captions[] = {"", "Faktury", "Paragony", "Rachunki", "Korekty", "", ""};
        for (int i = 0; i <= 6; ++i) {
            tab[i] = add<forms::Image>(QStringLiteral("funSel"), i, tabs);
            // The step of 1185 is 15 less than the width, so neighbours overlap by 15: tab 1
            // starts at 60 and tab 2 at 1245. Tab 0 would start at -1125; it stays hidden and
            // without a tag.
            tab[i]->move(60 + (i - 1) * 1185, 15, 1200, 480);
            // Tab 2 gets "FS <C=Z2><M 5,0><K KEY_F2,2><D Paragony>". Tabs 5 and 6 have no caption
            // and so no D section.
            QString t = QStringLiteral("FS <C=Z%1><M 5,0><K KEY_F%1,2>").arg(i);
            if (*captions[i]) t += QStringLiteral("<D %1>").arg(QString::fromUtf8(captions[i]));
            tab[i]->setTag(i == 0 ? QString() : t);
        }
        tab[0]->setVisible(false);

        pockets->move(9000, top, 1900, 5800 - top);
        pockets->setBevelOuter(0);
        for (int i = 0; i <= 5; ++i) {
            pocket[i] = add<forms::Image>(QStringLiteral("FunPocket"), i, pockets);
            pocket[i]->move(240, 60 + i * 420, 1440, 420);
            // Pocket 3 gets "FP <M 4,3> <C=S4> <P 4><K KEY_F3,4> <* 1,SZUF3>". Pocket 0 has
            // neither a key nor the last section.
            QString t = QStringLiteral("FP <M 4,%1> <C=S%2> <P 4>").arg(i).arg(i + 1);
            if (i > 0) t += QStringLiteral("<K KEY_F%1,4> <* 1,SZUF%1>").arg(i);
            pocket[i]->setTag(t);
        }

        panel1->move(left, top + 510, 9000 - left, 5800 - top - 510);
        panel1->setBevelOuter(1);
        // Subtracted are a margin of 30 on each side and 255 for the skip bar. With the icons at
        // the side the grid is 8125 by 5230, with the icons on top 8685 by 4690.
        const int gridW = 9000 - left - 60 - 255, gridH = 5800 - top - 570;
        grid->move(30, 30, gridW, gridH);
        // The skip bar with the first- and last-record buttons at its ends.
        bTop->move(30 + gridW, 30);
        bTop->setTag(QStringLiteral("FB<C =TOP><H21><M 3,0><P 1>"));
        bBottom->move(30 + gridW, 30 + gridH - 255);
        bBottom->setTag(QStringLiteral("FB<C =BOTTOM><H22><M 3,1><P 1>"));
        // The bar fills the space between the two buttons: it starts at 30 + 255 and ends at gridH
        // - 225, where the bottom button begins.
        skip->move(30 + gridW, 285, 255, gridH - 510);
        delMark->setVisible(false);
        grid->setCols(5);
        grid->setRows(14);
        const char* heads[] = {"", "Numer", "Data", "Kontrahent", "Wartość"};
        for (int c = 0; c < 5; ++c) {
            // setText writes to the current cell, so row and column have to be set first.
            grid->setRow(0);
            grid->setCol(c);
            grid->setText(QString::fromUtf8(heads[c]));
        }
        grid->setColWidth(0, 300);
        grid->setColWidth(3, 3000);
        // Row 7 becomes "FV 7/12/2026", "2026-12-07" and "959,00". The row number is also the day,
        // so more than 31 data rows would give dates that do not exist.
        for (int r = 1; r < 14; ++r) {
            const QString cells[]
                = {QString(), QStringLiteral("FV %1/12/2026").arg(r),
                   QStringLiteral("2026-12-%1").arg(r, 2, 10, QLatin1Char('0')),
                   QStringLiteral("Hurtownia Nr %1 Sp. z o.o.").arg(r), QStringLiteral("%1,00").arg(r * 137)};
            // Column 0 is left untouched; its entry in cells only keeps the indices equal to the
            // column numbers.
            for (int c = 1; c < 5; ++c) {
                grid->setRow(r);
                grid->setCol(c);
                grid->setText(cells[c]);
            }
        }
        grid->setRow(1);
        grid->setCol(1);
    }

    // These initialisers run in the order of declaration, before the constructor body. A control
    // that names another as its parent must therefore stay below it.
    forms::Panel3D* iconBox = add<forms::Panel3D>(QStringLiteral("IconBox"));
    forms::Image* icon0 = add<forms::Image>(QStringLiteral("FastIcon"), 0, iconBox);
    forms::Panel3D* panel1 = add<forms::Panel3D>(QStringLiteral("Panel"), 1);
    forms::Grid* grid = add<forms::Grid>(QStringLiteral("DTable"), 1, panel1);
    forms::Image* bTop = add<forms::Image>(QStringLiteral("BTop"), 1, panel1);
    forms::Image* bBottom = add<forms::Image>(QStringLiteral("BBottom"), 1, panel1);
    forms::VScrollBar* skip = add<forms::VScrollBar>(QStringLiteral("SSkip"), 1, panel1);
    forms::Image* delMark = add<forms::Image>(QStringLiteral("DelMark"));
    forms::Panel3D* tabs = add<forms::Panel3D>(QStringLiteral("Panel"), 2);
    forms::PictureBox* work = add<forms::PictureBox>(QStringLiteral("FSWork"));
    forms::Panel3D* pockets = add<forms::Panel3D>(QStringLiteral("Panel"), 4);
    // Empty until the constructor body fills them, since these controls are created in loops.
    forms::Image* tab[7] = {};
    forms::Image* pocket[6] = {};
};

} // namespace uitest
