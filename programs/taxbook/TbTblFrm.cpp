#include "programs/taxbook/TbTblFrm.h"

#include "programs/taxbook/AP_INIT.h"
#include "programs/taxbook/TbViews.h"

#include "views/MV_G4.h"
#include "views/MV_G4EV.h"

#include "ui/MV_FRM.h"

#include "platform/forms/screen.h"

#include <QPainter>
#include <QPointer>

namespace {

template <class T> T* hidden(T* c)
{
    c->setVisible(false);
    return c;
}

// A small mark in the corner of a cell, or a light background of a cell's size.
QPixmap mark(QColor colour)
{
    QPixmap p(7, 7);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setPen(Qt::NoPen);
    g.setBrush(colour);
    g.drawPolygon(QPolygon({QPoint(0, 0), QPoint(6, 0), QPoint(0, 6)}));
    return p;
}

QPixmap ground()
{
    QPixmap p(400, 40);
    p.fill(QColor(224, 224, 224));
    return p;
}

QPixmap separator()
{
    const int w = std::max(1, forms::Screen::toPixelsX(30));
    QPixmap p(w, 60);
    p.fill(QColor(128, 128, 128));
    return p;
}

} // namespace

const QStringList& tb4MonthNames()
{
    static const QStringList names
        = {QStringLiteral("Styczeń"),     QStringLiteral("Luty"),     QStringLiteral("Marzec"),
           QStringLiteral("Kwiecień"),    QStringLiteral("Maj"),      QStringLiteral("Czerwiec"),
           QStringLiteral("Lipiec"),      QStringLiteral("Sierpień"), QStringLiteral("Wrzesień"),
           QStringLiteral("Październik"), QStringLiteral("Listopad"), QStringLiteral("Grudzień")};
    return names;
}

TbTblFrm::TbTblFrm()
{
    setBackColor(0xC0C0C0);
    move(0, 0, 12000, 8000);
    DTable1->setTag(QStringLiteral("T<H 60><G><P 1>"));

    MainTab = add<forms::TabControl>(QStringLiteral("MainTab"));
    MainTab->setTabs(6);
    const char* captions[6] = {"&Miesiąc", "&Księga", "&Rejestry", "Środki &trw.", "Pra&cownicy", "Po&jazdy"};
    for (int i = 0; i < 6; ++i) MainTab->setTabCaption(i, QString::fromUtf8(captions[i]));
    MainTab->move(600, 390, 11000, 7000);
    // The summary lies on tab 0 (a control made in the tab control lands on its current tab).
    {
        G4Suppress quiet(845);
        MainTab->setTab(0);
    }
    McTable = add<forms::Grid>(QStringLiteral("McTable"), -1, MainTab);
    McTable->move(120, 120, 9600, 6000);
    // The ledger grid's panel lies over the tab control's client area.
    Panel1->zOrder(0);

    SumTable = add<forms::Grid>(QStringLiteral("SumTable"), -1, Panel1);
    SumTable->setScrollBars(0);
    SumTable->move(0, 4000, 9000, 450);
    Info = add<forms::Label>(QStringLiteral("Info"), -1, Panel1);
    Info->move(60, 4015, 4350, 465);
    Info->setAlignment(0);
    Info->setBorderStyle(1);
    Info->setBackColor(0xE0E0E0);
    Info->setUseMnemonic(false);
    Info->setForeColor(0x000080);
    Info->zOrder(0);

    ComboR = add<forms::ComboBox>(QStringLiteral("ComboR"));
    ComboR->setStyle(0);
    for (int y = 1998; y <= 2005; ++y) ComboR->addItem(QString::number(y));
    ComboR->setText(QStringLiteral("Rok"));
    ComboR->move(700, 30, 960, 315);
    ComboM = add<forms::ComboBox>(QStringLiteral("ComboM"));
    ComboM->setStyle(2);
    for (const QString& m : tb4MonthNames()) ComboM->addItem(m);
    ComboM->move(1700, 30, 1440, 315);
    SpinButton = add<forms::UpDown>(QStringLiteral("SpinButton"));
    SpinButton->setOrientation(1);
    SpinButton->setMin(0);
    SpinButton->setMax(2);
    SpinButton->setValue(1);
    SpinButton->move(120, 30, 510, 300);
    ComboF = add<forms::ComboBox>(QStringLiteral("ComboF"));
    ComboF->setStyle(2);
    ComboF->setEnabled(false);
    ComboF->move(3200, 30, 3870, 315);

    PicWork = hidden(add<forms::PictureBox>(QStringLiteral("PicWork")));
    EditMc = hidden(add<forms::Image>(QStringLiteral("EditMc")));
    EditMc->setPicture(mark(QColor(0, 128, 0)));
    NoEditMc = hidden(add<forms::Image>(QStringLiteral("NoEditMc")));
    NoEditMc->setPicture(ground());
    PayMc = hidden(add<forms::Image>(QStringLiteral("PayMc")));
    PayMc->setPicture(mark(QColor(192, 0, 0)));
    SepPic = hidden(add<forms::Image>(QStringLiteral("SepPic")));
    SepPic->setPicture(separator());

    // The handlers of the additions.
    MainTab->onSwitch = [this](int previous) {
        if (evntSuppress != 0 || !visible()) return;
        previousTab = previous;
        if (tb4SetView(MainTab->tab()) != 0) {
            G4Suppress quiet(433);
            MainTab->setTab(previous);
        }
    };
    ComboR->onClick = [] {
        if (evntSuppress == 0) tb4ShowMonth(tb4SelectorsMonth());
    };
    ComboM->onClick = ComboR->onClick;
    SpinButton->onDownClick = [] { tb4SpinMonth(-1); };
    SpinButton->onUpClick = [] { tb4SpinMonth(1); };
    McTable->onKeyDown = [this](int& keyCode, int&) {
        if (keyCode == 45) McTable_EditAt(McTable->col(), McTable->row());
    };
    McTable->onMouseDown = [this](int button, int, double x, double y) {
        if (button != 1) return;
        int col = -1, row = -1;
        if (McTable_CellAt(x, y, col, row)) McTable_EditAt(col, row);
    };
    // The sums grid follows the ledger grid; it takes no focus of its own.
    SumTable->setTabStop(false);

    // Character keys typed on the ledger grid do not reach the form's key-press handling;
    // Enter in the lookup list goes to the form's key-down handling as every other key.
    {
        auto press = onKeyPress;
        onKeyPress = [this, press](int& a) {
            if (activeControl() == DTable1) return;
            if (press) press(a);
        };
        auto down = onKeyDown;
        onKeyDown = [this, down](int& k, int& s) {
            if (k == 13 && LibList0 && activeControl() == LibList0) {
                fr7keyDown(*this, k, s);
                return;
            }
            if (down) down(k, s);
        };
    }
    // A choice in the print list that the framework makes while it works is not the user's.
    if (PrintList) {
        auto up = PrintList->onMouseUp;
        PrintList->onMouseUp = [up](int button, int shift, double x, double y) {
            if (evntSuppress == 0 && up) up(button, shift, x, y);
        };
    }
    setLayoutHook([this] { tb__Layout(*this); });
    std::function<void()> loaded = onLoad;
    onLoad = [this, loaded] {
        if (loaded) loaded();
        // A saved window state (maximised) is not applied: the window opens normal.
        setWindowState(0);
        {
            G4Suppress quiet(845);
            MainTab->setTab(1);
        }
        // On a screen of 800 pixels or more the summary in a larger type.
        if (forms::Screen::width() / forms::Screen::twipsPerPixelX() >= 800) {
            McTable->setFontSize(10);
            McTable->setRowHeight(0, forms::Screen::toTwipsY(17));
        }
        // The tabs of the views that show nothing yet cannot be chosen (shown greyed).
        for (int i = 3; i <= 5; ++i) MainTab->setTabEnabled(i, false);
    };
}
