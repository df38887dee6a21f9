/*
 * Builds the cash document editor window and the window that asks the kind of a new document,
 * control by control in code. The constructors create and tag the controls, run the shared form
 * setup, and then wrap the load, resize and unload handlers so that whatever was installed earlier
 * still runs first. Sizes that depend on the picture buttons are settled during load, once the
 * buttons have been prepared. Later edits travel from a bound box through its change handler to
 * c7change, and a new height travels through layout() to the panels and the grid.
 */
#include "programs/Kasa/KasEdit.h"

#include "views/MV_C7.h"
#include "views/MV_G4EV.h"

#include "ui/MV_CR_KB.h"
#include "ui/MV_FLH1.h"
#include "ui/MV_FRM.h"

#include "platform/forms/screen.h"

#include <QPointer>

namespace {

// The literals hold Polish letters as UTF-8, such as the two bytes of "ł" in "Do zapłaty"; read as
// Latin-1, each byte would become a character of its own.
QString formText(const char* s) { return QString::fromUtf8(s); }

// A template because text boxes and the masked date box both have an onChange but are different
// types. The handler holds the box through a QPointer, which turns null when the box is destroyed,
// so a late call does nothing.
template <class T> void wireChange(T* box)
{
    QPointer<T> p(box);
    box->onChange = [p] {
        if (p) c7change(*p);
    };
}

} // namespace

KasEditFrm::KasEditFrm() : forms::Form(QStringLiteral("KasEdit"))
{
    setCaption(QStringLiteral("Dokument kasowy"));
    setBorderStyle(forms::borderStyle::FixedSingle);
    setControlBox(false);
    setKeyPreview(true);
    Panel[0] = add<forms::Panel3D>(QStringLiteral("Panel"), 0);
    Panel[0]->move(0, 0, 9420, 6720);
    forms::Panel3D* head = Panel[0];
    Panel[1] = add<forms::Panel3D>(QStringLiteral("Panel"), 1, head);
    Panel[2] = add<forms::Panel3D>(QStringLiteral("Panel"), 2, head);
    // Caption labels are numbered from 20 upwards, clear of the "Label" indexes 0, 10, 11 and 13
    // given by hand below.
    int labels = 20;
    auto caption = [&](const char* text, int x, int y, int w, forms::Control* in) {
        auto* l = add<forms::Label>(QStringLiteral("Label"), labels++, in);
        l->setCaption(formText(text));
        l->move(x, y, w, 255);
        return l;
    };
    // The index serves twice, as the control's index and as its slot in c7Edit. It is not checked,
    // so it must stay within 0 to 6, and no two calls may share one. The field text names the
    // field first and then the table, as in "043,KASA".
    auto bound = [&](int i, const char* field, const char* tag, int x, int y, int w, forms::Control* in) {
        auto* t = add<forms::TextBox>(QStringLiteral("c7Edit"), i, in);
        t->setDataField(formText(field));
        t->setTag(formText(tag));
        t->move(x, y, w, 315);
        wireChange(t);
        c7Edit[size_t(i)] = t;
        return t;
    };
    // As with bound(), the index is also the slot in c7Label, 0 to 6. No change handler is
    // attached, since the user types nothing into a label.
    auto boundLabel = [&](int i, const char* field, int x, int y, int w, forms::Control* in) {
        auto* l = add<forms::Label>(QStringLiteral("c7Label"), i, in);
        l->setDataField(formText(field));
        l->setTag(QStringLiteral("C7"));
        l->move(x, y, w, 255);
        c7Label[size_t(i)] = l;
        return l;
    };

    Label0 = add<forms::Label>(QStringLiteral("Label"), 0, head);
    Label0->setCaption(QStringLiteral("Dokument kasowy nr"));
    Label0->setFontBold(true);
    Label0->move(120, 135, 2100, 255);
    boundLabel(0, "045,KASA", 2220, 135, 2000, head)->setFontBold(true);
    caption("Data płatności", 4380, 135, 1200, head);
    c7MEdit0 = add<forms::MaskEdBox>(QStringLiteral("c7MEdit"), 0, head);
    c7MEdit0->setDataField(QStringLiteral("020,KASA"));
    c7MEdit0->setTag(QStringLiteral("C7 <H 160>"));
    c7MEdit0->move(5580, 105, 1200, 315);
    wireChange(c7MEdit0);
    bound(4, "005,KASA", "C7 <H 159>", 6960, 105, 2340, head)->setMaxLength(16);

    caption("Nazwa", 120, 555, 1000, head);
    bound(0, "031,KASA", "C7 <H 161>", 1140, 525, 4560, head);
    caption("Skrót", 5760, 555, 480, head);
    bound(1, "032,KASA", "C7 <H 163>", 6240, 525, 1500, head);
    caption("&Numer", 7800, 555, 600, head);
    bound(2, "030,KASA", "C7 <H 162>", 8400, 525, 900, head);
    LockPic = add<forms::Image>(QStringLiteral("LockPic"), -1, head);
    LockPic->setTag(QStringLiteral("<H 170>"));
    LockPic->move(840, 900, 240, 240);
    LockPic->setVisible(false);
    boundLabel(1, "033,KASA", 1140, 915, 8160, head);

    caption("Kon&to", 120, 1335, 1000, head);
    bound(3, "021,KASA", "C7 <H 164>", 1140, 1305, 2400, head);
    caption("&Opis", 3660, 1335, 480, head);
    bound(6, "013,KASA", "C7 <H 165>", 4140, 1305, 3000, head)->setMaxLength(25);
    caption("Stanowisko kasowe", 7260, 1245, 2040, head);
    // setTag replaces the plain "C7" tag that boundLabel gave, so the new text has to repeat the
    // C7 mark.
    boundLabel(4, "022,KASA", 7260, 1485, 2040, head)->setTag(QStringLiteral("C7 <H 169>"));
    // The hidden carriers of the contractor id, the cash document number, the station and
    // the kind.
    const char* carriers[4][2] = {{"2", "003,KASA"}, {"3", "002,KASA"}, {"5", "011,KASA"}, {"6", "009,KASA"}};
    // Slots 2, 3, 5 and 6 join 0, 1 and 4 made above, so no entry of c7Label is left null.
    for (const auto& c : carriers) boundLabel(QByteArray(c[0]).toInt(), c[1], 0, 0, 100, head)->setVisible(false);

    Panel[1]->move(60, 1830, 9300, 3420);
    DTable2 = add<forms::Grid>(QStringLiteral("DTable"), 2, Panel[1]);
    DTable2->setTag(QStringLiteral("T<H 80>"));
    DTable2->move(15, 15, 9270, 3390);

    Panel[2]->move(60, 5310, 9300, 1350);
    caption(" &Suma", 120, 150, 600, Panel[2]);
    bound(5, "043,KASA", "C7 <H 166>", 720, 120, 1500, Panel[2]);
    SumBlok = add<forms::CheckBox>(QStringLiteral("SumBlok"), -1, Panel[2]);
    SumBlok->setTag(QStringLiteral("<H 167>"));
    SumBlok->move(120, 570, 240, 255);
    Label13 = add<forms::Label>(QStringLiteral("Label"), 13, Panel[2]);
    Label13->setCaption(QStringLiteral("&Blokada sumy dokumentu"));
    Label13->setTag(QStringLiteral("<H 167>"));
    Label13->move(390, 570, 2100, 255);
    // The caption is a separate label beside the box, so a click on it has to flip the box itself:
    // 1 becomes 0, and 0 becomes 1.
    Label13->onClick = [this] { SumBlok->setValue(SumBlok->value() ? 0 : 1); };
    caption("Do zapłaty", 2700, 150, 1500, Panel[2]);
    caption("Pozostało do zapłaty", 5700, 150, 1800, Panel[2]);
    Label10 = add<forms::Label>(QStringLiteral("Label"), 10, Panel[2]);
    Label10->setAlignment(1);
    Label10->move(4200, 150, 1350, 540);
    Label11 = add<forms::Label>(QStringLiteral("Label"), 11, Panel[2]);
    Label11->setAlignment(1);
    Label11->move(7560, 150, 1620, 540);

    const char* buttons[3] = {"FB <C ZAPISZ><M 2,0> <K Z,2><H 150>", "FB<C ANULUJ><M 2,1><K KEY_F12><H 151>",
                              "FB <C SALDA><M 2,5> <K K,2><H 152>"};
    // The buttons belong to the form and not to a panel. They get no position here, because their
    // sizes are read in place(), which runs at load.
    for (int i = 0; i < 3; ++i) {
        msgFBut[size_t(i)] = add<forms::Image>(QStringLiteral("msgFBut"), i);
        msgFBut[size_t(i)]->setTag(formText(buttons[i]));
    }
    // The lookup lists open in this panel under their box or cell.
    auto* libPanel = add<forms::Frame>(QStringLiteral("LibPanel"), 0);
    libPanel->setVisible(false);
    auto* libList = add<forms::Grid>(QStringLiteral("LibList"), 0, libPanel);
    libList->setTag(QStringLiteral("LL<H 5>"));
    // The rows' keys stay out of sight: a list wider than its columns shows no key column.
    libList->setCols(2);
    libList->setColWidth(0, 0);
    RetBut = add<forms::CommandButton>(QStringLiteral("RetBut"));
    RetBut->setCaption(QStringLiteral("Ret"));
    RetBut->setTabStop(false);
    RetBut->move(-3000, -3000, 600, 300);

    // Both setups come before the handlers are wrapped below. A handler they install is therefore
    // caught in `loaded`, `resized` or `unloading` and kept; called after the wrapping, they could
    // replace it.
    g4evSetupTableWindow(*this);
    fr7setupForm(*this, 3);
    // A press of RetBut is passed to the form's key handling as Enter without shift. fr7keyDown
    // gets two variables and not literals, so it has somewhere to write back a changed key.
    RetBut->onClick = [this] {
        int key = 13, shift = 0;
        fr7keyDown(*this, key, shift);
    };
    move(0, 0, 11000, 6720);
    auto loaded = onLoad;
    onLoad = [this, loaded] {
        if (loaded) loaded();
        // The buttons are prepared before place() runs, because place() takes the window's width
        // and the stacking of the buttons from their sizes.
        for (forms::Image* b : msgFBut) kbfshowButton(*b);
        place();
        kb7formLoad(*this);
        cr7formLoad(*this);
        ft7formLoad(*this);
        c7formLoad(*this);
    };
    auto resized = onResize;
    onResize = [this, resized] {
        if (resized) resized();
        layout();
    };
    auto unloading = onUnload;
    onUnload = [this, unloading](int& cancel) {
        if (unloading) unloading(cancel);
        // The c7 part was loaded last and is released first, ahead of the keyboard and focus
        // parts.
        c7formUnload(*this);
        kb7formUnload(*this);
        cr7formUnload(*this);
    };
}

void KasEditFrm::place()
{
    const int px = forms::Screen::twipsPerPixelX();
    const int buttons = msgFBut[0]->width();
    // width() less scaleWidth() is what the border takes, and the rest is the inner width wanted.
    // With a border of 90, a panel of 9420, buttons of 900 and a pixel of 15 twips this gives 90 +
    // 9420 + 900 + 60 - 15 = 10455.
    setWidth(width() - scaleWidth() + Panel[0]->width() + buttons + 60 - px);
    int top = 60;
    for (forms::Image* b : msgFBut) {
        b->move(Panel[0]->width() + 30 - px, top);
        b->setVisible(true);
        top += b->height() + 60;
    }
    move((forms::Screen::width() - width()) / 2, forms::Screen::height() / 5);
}

void KasEditFrm::layout()
{
    // Panel 0 fills the inner height less 30; the sums' panel sits at its foot and the grid
    // takes what is left.
    const int inner = scaleHeight();
    // At 3000 twips or less the previous layout stands, since the head and the sums' panel would
    // leave the grid no height. An inner height of 6720 gives Panel 0 6690, puts Panel 2 at 5280
    // and leaves Panel 1 3435 and the grid 3405. Each step reads the result of the one before, so
    // the order matters.
    if (inner <= 3000) return;
    Panel[0]->setHeight(inner - 30);
    Panel[2]->setTop(Panel[0]->height() - Panel[2]->height() - 60);
    Panel[1]->setHeight(Panel[2]->top() - Panel[1]->top() - 15);
    DTable2->setHeight(Panel[1]->height() - 30);
}

DokAskFrm::DokAskFrm() : forms::Form(QStringLiteral("DokAsk"))
{
    setCaption(QStringLiteral("Nowy dokument"));
    setBorderStyle(forms::borderStyle::FixedDialog);
    setControlBox(false);
    setKeyPreview(true);
    const char* tags[4]
        = {"FB <C NEW_KPKW><M 2,4> <K K,0><P 0><H 185>", "FB <C NEW_BP><M 2,2> <K P,0><P 0><H 186>",
           "FB <C NEW_BW><M 2,3> <K W,0><P 0><H 187>", "FB<C ANULUJ><M 1,1> <K KEY_ESCAPE,0> <P 0><H 188>"};
    for (int i = 0; i < 4; ++i) {
        msgFBut[size_t(i)] = add<forms::Image>(QStringLiteral("msgFBut"), i);
        msgFBut[size_t(i)]->setTag(formText(tags[i]));
    }
    RetKey = add<forms::CommandButton>(QStringLiteral("RetKey"));
    RetKey->setCaption(QStringLiteral("Ret"));
    RetKey->setTabStop(false);
    RetKey->move(-3000, -3000, 600, 300);
    // An invisible label that carries the chosen command out of the window. The window is hidden
    // and not destroyed on an answer, so the caption can still be read afterwards.
    KeyCode = add<forms::Label>(QStringLiteral("KeyCode"));
    KeyCode->setVisible(false);
    fr7setupForm(*this, 5);
    // Enter presses the KP/KW button.
    RetKey->onClick = [this] {
        // The answer is stored before hide(), so it is in place when control returns to the code
        // that showed the window.
        KeyCode->setCaption(QStringLiteral("NEW_KPKW"));
        hide();
    };
    move(0, 0, 6000, 1500);
    auto loaded = onLoad;
    onLoad = [this, loaded] {
        if (loaded) loaded();
        // x runs along the row and ends one gap past the last button. Four buttons of 900 by 600
        // give x = 60 + 4 * 960 = 3900 and an inner height of 720, with 60 above and below. The
        // size set in the constructor is only provisional.
        int x = 60, h = 0;
        for (forms::Image* b : msgFBut) {
            kbfshowButton(*b);
            b->move(x, 60);
            b->setVisible(true);
            x += b->width() + 60;
            h = std::max(h, b->height());
        }
        setWidth(width() - scaleWidth() + x);
        setHeight(height() - scaleHeight() + h + 120);
        kb7formLoad(*this);
        ft7formLoad(*this);
    };
    auto unloading = onUnload;
    onUnload = [this, unloading](int& cancel) {
        if (unloading) unloading(cancel);
        kb7formUnload(*this);
    };
}

// Call this after load, which sets the final width and height used here. The window goes 150 below
// the owner's top and centred on it. Each direction falls back separately if the window would
// leave the screen: a top of 8150 with a height of 1100 on a screen of 9000 becomes 2250.
void DokAskFrm::place(const forms::Form* owner)
{
    const int sw = forms::Screen::width(), sh = forms::Screen::height();
    int top = owner ? owner->top() + 150 : sh / 4;
    if (top < 0 || top + height() > sh) top = sh / 4;
    int left = owner ? owner->left() + (owner->width() - width()) / 2 : (sw - width()) / 2;
    if (!owner || left < 0 || left + width() > sw) left = (sw - width()) / 2;
    move(left, top);
}
