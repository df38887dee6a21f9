/*
 * Builds a window with a list, two command buttons, a picture button and a drawn logo, and keeps a
 * single instance of it for the program. The constructor places the fixed controls and installs
 * the handlers; the load handler then sizes the window around the picture button, whose size is
 * read only at that point, and hands the form to the shared load routines. Unloading calls the
 * closing routines of two of them.
 */
#include "uiext/DefZest.h"

#include "ui/MV_CR_KB.h"
#include "ui/MV_FLH1.h"
#include "ui/MV_FRM.h"

#include <QPainter>

namespace {

// Owned here: created by the first defZest() call and deleted only by the test reset, after which
// references obtained earlier are dangling.
DefZest* g_zestForm = nullptr;

constexpr int kZestFormNumber = 6;

// The window's logo: a small grid of columns with a funnel over it.
QPixmap logoPicture()
{
    QPixmap p(40, 40);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QColor(64, 64, 64));
    g.setBrush(Qt::white);
    g.drawRect(4, 4, 26, 22);
    for (int x = 12; x < 30; x += 8) g.drawLine(x, 4, x, 26);
    g.drawLine(4, 10, 30, 10);
    g.setBrush(QColor(0, 0, 128));
    // The mouth spans x 18 to 38 and narrows to a spout from 26 to 30. It is drawn last so that it
    // covers the grid's lower right corner.
    const QPointF funnel[] = {{18, 20}, {38, 20}, {30, 29}, {30, 37}, {26, 37}, {26, 29}};
    g.drawPolygon(funnel, 6);
    return p;
}

} // namespace

DefZest::DefZest() : Form(QStringLiteral("DefZest"))
{
    setCaption(QStringLiteral("Definiowanie zestawów kolumn lub filtrów dla tabeli"));
    setBorderStyle(forms::borderStyle::FixedSingle);
    setControlBox(false);
    DefLabel = add<forms::Label>(QStringLiteral("DefLabel"));
    DefLabel->setCaption(QStringLiteral("Lista zdefiniowanych zestawów kolumn:"));
    DefLabel->move(120, 90, 4320, 255);
    DefList = add<forms::ListBox>(QStringLiteral("DefList"));
    DefList->setTag(QStringLiteral("<P 0,1><H 32>"));
    DefList->move(120, 360, 4320, 2460);
    Key[0] = add<forms::CommandButton>(QStringLiteral("Key"), 0);
    Key[0]->setCaption(QStringLiteral("&Dodaj zestaw bieżący"));
    Key[0]->setTag(QStringLiteral("FB<C DODAJ_ZESTAW><P 0,1><H 33>"));
    Key[0]->move(120, 2940, 2100, 375);
    Key[1] = add<forms::CommandButton>(QStringLiteral("Key"), 1);
    Key[1]->setCaption(QStringLiteral("&Usuń zestaw"));
    Key[1]->setTag(QStringLiteral("FB <C USUN_ZESTAW><P 0,1><H 31>"));
    Key[1]->move(2340, 2940, 2100, 375);
    msgFBut = add<forms::Image>(QStringLiteral("msgFBut"), 0);
    msgFBut->setTag(QStringLiteral("FB<C=OK><K KEY_RETURN,1><M 1,0><H 30><- 30>"));
    Logo = add<forms::Image>(QStringLiteral("Logo"));
    Logo->setTag(QStringLiteral("<H 20>"));
    Logo->setPicture(logoPicture());
    KeyCode = add<forms::Label>(QStringLiteral("KeyCode"));
    KeyCode->setVisible(false);
    ft7stackCtrl = add<forms::Label>(QStringLiteral("ft7stackCtrl"));
    ft7stackCtrl->setCaption(QStringLiteral("30,30"));
    ft7stackCtrl->setVisible(false);
    add<forms::Label>(QStringLiteral("ft7exeptionCtrl"))->setVisible(false);
    fr7setupForm(*this, kZestFormNumber);
    move(0, 0, 6000, 3800);

    onLoad = [this] {
        // Must precede the placing below, which reads the button's width for both the logo and the
        // window.
        kbfshowButton(*msgFBut);
        const int panel = 4560; // the list and its buttons
        // Width and height set the outer size, so the frame's share is measured and added back: a
        // frame of 90 and a button of 900 give 90 + 4560 + 900 + 120 = 5670.
        const int frameW = width() - scaleWidth();
        const int frameH = height() - scaleHeight();
        msgFBut->move(panel, 90);
        Logo->move(panel + (msgFBut->width() - Logo->width()) / 2, 2940 + 375 - Logo->height());
        setWidth(frameW + panel + msgFBut->width() + 120);
        // 3435 is the lower edge of the key row, 2940 + 375, plus a margin of 120.
        setHeight(frameH + 3435);
        cr7formLoad(*this);
        kb7formLoad(*this);
        ft7formLoad(*this);
    };
    onUnload = [this](int&) {
        kb7formUnload(*this);
        cr7formUnload(*this);
    };
}

DefZest& defZest()
{
    if (!g_zestForm) g_zestForm = new DefZest;
    return *g_zestForm;
}

void defZestResetForTests()
{
    delete g_zestForm;
    g_zestForm = nullptr;
}
