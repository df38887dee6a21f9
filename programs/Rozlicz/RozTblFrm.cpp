/*
 * Builds the settlement panel in code on top of the shared table window that the base constructor
 * has already made, so DTable1, TblHndl1, PrintList and DDEVar are used here without being
 * created. Panels come first, because their children are parented to them, and events are wired
 * once the controls exist. The data fields set here use the field numbers that roz__FieldText
 * answers for ROZLICZ, for example 020 for the contractor's name. Work that must follow the base
 * class's own loading is put in a wrapped load handler.
 */
#include "programs/Rozlicz/RozTblFrm.h"

#include "programs/Rozlicz/AP_INIT.h"

#include "uiext/MV_INI.h"

#include "views/MV_C7.h"
#include "views/MV_G4.h"
#include "views/MV_G4EV.h"

#include "ui/MV_FRM.h"

#include <QPointer>

namespace {

// Returns the control with its own type, so creating, hiding and storing it fit in one expression
// without a cast.
template <class T> T* hidden(T* c)
{
    c->setVisible(false);
    return c;
}

} // namespace

RozTblFrm::RozTblFrm()
{
    setBackColor(0xC0C0C0);
    move(1680, 600, 11100, 8010);
    DTable1->setTag(QStringLiteral("T<H 100><G><P 1>"));
    TblHndl1->setBackColor(0xE0E0E0);
    TblHndl1->setForeColor(0xFF0000);

    // The settlement panel, shown by the program.
    Panel2 = hidden(add<forms::Panel3D>(QStringLiteral("Panel"), 2));
    Panel2->move(600, 15, 8800, 5200);
    // The index also picks the slot of C7Label and is not range checked, so it must stay within 0
    // to 10. The slot is filled before the call returns, which is why the lines below can use
    // C7Label[0] or C7Label[9] at once.
    auto label = [this](int i, const char* caption, int x, int y, int w) {
        auto* l = add<forms::Label>(QStringLiteral("C7Label"), i, Panel2);
        l->setCaption(QString::fromUtf8(caption));
        l->move(x, y, w, 255);
        C7Label[size_t(i)] = l;
        return l;
    };
    // Each of the five slots of C7Text has to be filled by a call of this helper, because the
    // wiring loops further down dereference them without a null test.
    auto text = [this](int i, const char* tag, const char* field, int x, int y, int w) {
        auto* t = add<forms::TextBox>(QStringLiteral("C7Text"), i, Panel2);
        t->setTag(QString::fromUtf8(tag));
        t->setDataField(QString::fromUtf8(field));
        t->move(x, y, w, 300);
        C7Text[size_t(i)] = t;
        return t;
    };
    // The frames behind the header's rows; Tlo the mark the program moves.
    const int frames[4][4] = {{30, 30, 4860, 360}, {30, 390, 4860, 660}, {30, 1050, 4860, 330}, {30, 1380, 4860, 330}};
    // Each frame begins where the one above ends: 30 + 360 = 390, 390 + 660 = 1050, 1050 + 330 =
    // 1380. A changed height therefore means moving the frames and fields below it too.
    for (int i = 0; i < 4; ++i) {
        auto* f = add<forms::Label>(QStringLiteral("c7Frame"), i, Panel2);
        f->setBorderStyle(1);
        f->move(frames[i][0], frames[i][1], frames[i][2], frames[i][3]);
        c7Frame[size_t(i)] = f;
    }
    Tlo = add<forms::Label>(QStringLiteral("Tlo"), Panel2);
    Tlo->setBackColor(0x0000FF);
    Tlo->setForeColor(0xC0FFFF);
    // At -2000 with a width of 90 the mark lies wholly left of the panel, so it stays out of sight
    // until it is moved in.
    Tlo->move(-2000, 0, 90, 300);
    label(0, "Numer", 90, 75, 700)->setFontName(QStringLiteral("MS Sans Serif"));
    C7Label[0]->setFontSize(9.75);
    label(2, "", 800, 60, 2100)->setDataField(QStringLiteral("004,ROZLICZ"));
    C7Label[2]->setFontSize(9.75);
    C7Label[2]->setFontBold(true);
    label(5, "Da&ta", 3000, 75, 500);
    C7Masked1 = add<forms::MaskEdBox>(QStringLiteral("C7Masked"), 1, Panel2);
    C7Masked1->setTag(QStringLiteral("C7 <P 2><C 6,0,2,2,2,0><H 201>"));
    C7Masked1->setDataField(QStringLiteral("003,ROZLICZ"));
    C7Masked1->move(3540, 60, 1260, 300);
    label(1, "&Dostawca", 90, 435, 860);
    text(1, "C7 <P 2><C 2,6,7,7,0,0><H 202>", "020,ROZLICZ", 960, 420, 2340);
    label(10, "(&skrót)  ", 3300, 435, 660)->setAlignment(1);
    text(0, "C7 <P 2><C 7,2,3,3,0,0><H 207>", "027,ROZLICZ", 3960, 420, 840);
    label(9, "Adres", 960, 750, 3840)->setTag(QStringLiteral("C7 <P 2>"));
    C7Label[9]->setDataField(QStringLiteral("026,ROZLICZ"));
    label(3, "&Grupa roz.", 90, 1080, 860);
    text(3, "C7 <P 2><C 3,7,4,5,0,5><H 203>", "021,ROZLICZ", 960, 1065, 1740);
    label(8, "Płatn.", 2760, 1080, 560);
    text(4, "C7 <P 2><C 5,7,4,4,3,0><H 204>", "022,ROZLICZ", 3330, 1065, 1470);
    label(4, "&Notatka", 90, 1410, 860);
    text(2, "C7 <P 2><C 4,3,20,20,0,0><H 205>", "010,ROZLICZ", 960, 1395, 3840);
    // Bound like the visible labels but hidden, so the form carries both ids of the record without
    // giving them a place on the panel.
    hidden(label(6, "", 0, 0, 100))->setDataField(QStringLiteral("IDR,ROZLICZ"));
    hidden(label(7, "", 0, 0, 100))->setDataField(QStringLiteral("IDD,ROZLICZ"));
    LOpis = add<forms::Label>(QStringLiteral("LOpis"), Panel2);
    LOpis->setCaption(QStringLiteral("..."));
    LOpis->move(90, 1770, 2010, 255);

    // The sums: two columns of three rows and the row of what is left.
    Panel3 = add<forms::Panel3D>(QStringLiteral("Panel"), 3, Panel2);
    Panel3->setCaption(QStringLiteral("+    Sumy:     "));
    Panel3->setAlignment(0);
    Panel3->move(4950, 30, 2580, 1680);
    // The white grounds start at 780 and 1680 and are 870 wide, which leaves a gap of 30 between
    // the columns. They reach down to 1620, enough for the fourth row of sums, which ends at 1545.
    for (int c = 0; c < 2; ++c) {
        auto* s = add<forms::Label>(QStringLiteral("Shape"), c, Panel3);
        s->setBorderStyle(1);
        s->setBackColor(0xFFFFFF);
        s->move(780 + c * 900, 270, 870, 1350);
        Shape[size_t(c)] = s;
    }
    const char* rows[4] = {"na Fakt.", "na KW", "razem:", "zostało:"};
    for (int r = 0; r < 4; ++r) {
        auto* l = add<forms::Label>(QStringLiteral("LText"), r, Panel3);
        l->setCaption(QString::fromUtf8(rows[r]));
        l->move(60, 300 + r * 330, 700, 255);
        LText[size_t(r)] = l;
    }
    // Numbering starts at 1, so slot 0 of LSum stays null and loops over the whole array have to
    // test for it.
    for (int i = 1; i <= 8; ++i) {
        auto* l = add<forms::Label>(QStringLiteral("LSum"), i, Panel3);
        l->setCaption(QStringLiteral("0"));
        l->setAlignment(1);
        l->setTag(QStringLiteral("<H 206><P 2,3>"));
        // Labels 1 to 3 fill the left column, 4 to 6 the right one, and 7 and 8 the bottom row.
        // Label 5 gets column 1 and row 1, so it stands at 1710, 630; label 7 gets column 0 and
        // row 3, at 810, 1290. roz__Sums fills its values in this same order.
        const int col = i <= 3 ? 0 : i <= 6 ? 1 : i == 7 ? 0 : 1;
        const int row = i <= 6 ? (i - 1) % 3 : 3;
        l->move(810 + col * 900, 300 + row * 330, 810, 255);
        LSum[size_t(i)] = l;
    }

    // The settlement's lines with their editor, skip bar and buttons.
    DTable2 = add<forms::Grid>(QStringLiteral("DTable"), 2, Panel2);
    DTable2->setTag(QStringLiteral("T<P 2><C 20,0,4,0,0,0>"));
    DTable2->move(15, 2070, 8500, 3100);
    TEdit2 = hidden(add<forms::MaskEdBox>(QStringLiteral("TEdit"), 2, Panel2));
    TEdit2->setTag(QStringLiteral("E <P 2><H 2>"));
    TEdBack2 = hidden(add<forms::MaskEdBox>(QStringLiteral("TEdBack"), 2, Panel2));
    TEdBack2->setEnabled(false);
    BTop2 = add<forms::Image>(QStringLiteral("BTop"), 2, Panel2);
    BTop2->setTag(QStringLiteral("FB<C =TOP><H21><M 3,0><P 2>"));
    BTop2->move(8520, 2070, 255, 255);
    BBottom2 = add<forms::Image>(QStringLiteral("BBottom"), 2, Panel2);
    BBottom2->setTag(QStringLiteral("FB<C =BOTTOM><H22><M 3,1><P 2>"));
    BBottom2->move(8520, 4920, 255, 255);
    SSkip2 = add<forms::VScrollBar>(QStringLiteral("SSkip"), 2, Panel2);
    SSkip2->move(8520, 2310, 255, 2620);
    SSkip2->setMin(0);
    SSkip2->setMax(1000);
    SSkip2->setLargeChange(10);
    SSkip2->setTag(QStringLiteral("S"));
    TblHndl2 = hidden(add<forms::Label>(QStringLiteral("TblHndl"), 2, DDEVar));
    TblHndl2->setCaption(QStringLiteral("TblHndl"));
    TblHndl2->setEnabled(false);
    TblHndl2->setBackColor(0xE0E0E0);
    TblHndl2->setForeColor(0xFF0000);
    // These only hold pictures: roz__PaintTitle draws a heading into one the first time it is
    // needed and takes it from there afterwards. Slot 0 stays null.
    for (int i = 1; i <= 3; ++i) RozImage[size_t(i)] = hidden(add<forms::Image>(QStringLiteral("RozImage"), i));

    // Grid 2 is handled as grid 1 is; the header's boxes take part in the bound form.
    g4evSetupTableWindow(*this);
    for (forms::Control* c : std::initializer_list<forms::Control*>{DTable2, TEdit2, BTop2, BBottom2, C7Masked1})
        fr7wireControl(*c);
    for (forms::TextBox* t : C7Text) fr7wireControl(*t);
    for (forms::Label* l : LSum)
        if (l) fr7wireControl(*l);
    // The QPointer turns null when its box is destroyed, so a late change event does nothing
    // instead of touching a dead control.
    for (forms::TextBox* t : C7Text) {
        QPointer<forms::TextBox> p(t);
        t->onChange = [p] {
            if (p) c7change(*p);
        };
    }
    {
        QPointer<forms::MaskEdBox> p(C7Masked1);
        C7Masked1->onChange = [p] {
            if (p) c7change(*p);
        };
    }
    // A choice in the print list that the framework makes while it works is not the user's.
    if (PrintList) {
        // The handler already installed is copied before it is replaced; the wrapper passes the
        // click on only while evntSuppress is 0, and copes with there having been no handler.
        auto up = PrintList->onMouseUp;
        PrintList->onMouseUp = [up](int button, int shift, double x, double y) {
            if (evntSuppress == 0 && up) up(button, shift, x, y);
        };
        PrintList->onMouseDown = nullptr;
    }
    setLayoutHook([this] { roz__Layout(*this); });
    // The earlier load handler is kept and runs first, so the grid map and fonts set below are
    // applied after its work and are not overwritten by it.
    std::function<void()> loaded = onLoad;
    onLoad = [this, loaded] {
        if (loaded) loaded();
        // Three grids in the map (0, 1, 2); both grids bold unless the fine type is asked
        // for; the number is not italic.
        g4setTblOfGrid(2, 0);
        DTable2->setFontBold(ini7prefs().gridBold != 0);
        C7Label[2]->setFontItalic(false);
    };
}
