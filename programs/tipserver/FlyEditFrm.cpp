/*
 * Edits the records of the current balloon file in a form, with the balloon window as a live
 * preview. open() lays the form over the screen and flH7editTopic copies one record into the
 * controls; the handlers set in wire() then push each change to flyFrm(). flH7updateTopic goes the
 * other way, from controls to the record edited_, when the number changes or on OK. loading_ is
 * set while code fills the controls, so that their change handlers do not take this for the user's
 * work. The table, path and changed mark live in the shared flh() state, and ok() writes them out
 * through flh7saveFile.
 */
#include "programs/tipserver/FlyEditFrm.h"

#include "programs/tipserver/FL_TXT_P.h"
#include "programs/tipserver/FlyFrm.h"
#include "programs/tipserver/FlyHelp.h"

#include "ui/MV_UTILS.h"
#include "ui/formseam.h"

#include "platform/forms/screen.h"

using forms::CheckBox;
using forms::Frame;
using forms::HScrollBar;
using forms::Label;
using forms::OptionButton;
using forms::TextBox;

namespace {

// Made on the first flyEditFrm() call and kept for later openings, so open() must refill whatever
// the last session left in the controls.
FlyEditFrm* g_edit = nullptr;

// Reads the first item of the text and rounds it, so a caption of "1200" gives 1200.
int number(const QString& text) { return int(std::lround(ut7itemVal(text.trimmed(), 1))); }

// Grows the table to reach n, so asking for 15 in a table of 11 leaves 16 records. n must not be
// negative. The reference lasts until the next resize of the table.
FlhRecord& recordAt(int n)
{
    FlhTable& t = flh().table;
    if (std::size_t(n) >= t.size()) t.resize(std::size_t(n) + 1);
    return t[std::size_t(n)];
}

} // namespace

FlyEditFrm::FlyEditFrm() : Form(QStringLiteral("FlyEditFrm"))
{
    setBorderStyle(forms::borderStyle::FixedSingle);
    lTopic = add<Label>(QStringLiteral("lTopic"));
    Topic = add<TextBox>(QStringLiteral("Topic"));
    HScroll4 = add<HScrollBar>(QStringLiteral("HScroll4"));
    fMin = add<Frame>(QStringLiteral("fMin"));
    lMinText = add<Label>(QStringLiteral("lMinText"), fMin);
    minText = add<TextBox>(QStringLiteral("minText"), fMin);
    lMinW = add<Label>(QStringLiteral("lMinW"), fMin);
    minW = add<Label>(QStringLiteral("minW"), fMin);
    HScroll1 = add<HScrollBar>(QStringLiteral("HScroll1"), fMin);
    fExt = add<Frame>(QStringLiteral("fExt"));
    nText = add<TextBox>(QStringLiteral("nText"), fExt);
    nText->setMultiLine(true);
    nText->setScrollBars(2);
    lNW = add<Label>(QStringLiteral("lNW"), fExt);
    nW = add<Label>(QStringLiteral("nW"), fExt);
    HScroll2 = add<HScrollBar>(QStringLiteral("HScroll2"), fExt);
    lNH = add<Label>(QStringLiteral("lNH"), fExt);
    nH = add<Label>(QStringLiteral("nH"), fExt);
    HScroll3 = add<HScrollBar>(QStringLiteral("HScroll3"), fExt);
    fIcons = add<Frame>(QStringLiteral("fIcons"));
    nClose = add<CheckBox>(QStringLiteral("nClose"), fIcons);
    nEdit = add<CheckBox>(QStringLiteral("nEdit"), fIcons);
    nOpt = add<CheckBox>(QStringLiteral("nOpt"), fIcons);
    fColours = add<Frame>(QStringLiteral("fColours"));
    // The index in cSet is the colour set's number, the value a record keeps in colourSet.
    for (int i = 0; i < 8; ++i) cSet[i] = add<OptionButton>(QStringLiteral("cSet"), i, fColours);
    fPlace = add<Frame>(QStringLiteral("fPlace"));
    fVert = add<Frame>(QStringLiteral("fVert"), fPlace);
    pUp = add<OptionButton>(QStringLiteral("pUp"), fVert);
    pDown = add<OptionButton>(QStringLiteral("pDown"), fVert);
    fHorz = add<Frame>(QStringLiteral("fHorz"), fPlace);
    pRight = add<OptionButton>(QStringLiteral("pRight"), fHorz);
    pLeft = add<OptionButton>(QStringLiteral("pLeft"), fHorz);
    fWhere = add<Frame>(QStringLiteral("fWhere"), fPlace);
    pControl = add<OptionButton>(QStringLiteral("pControl"), fWhere);
    pScreen = add<OptionButton>(QStringLiteral("pScreen"), fWhere);
    lDX = add<Label>(QStringLiteral("lDX"), fPlace);
    DX = add<TextBox>(QStringLiteral("DX"), fPlace);
    lDY = add<Label>(QStringLiteral("lDY"), fPlace);
    DY = add<TextBox>(QStringLiteral("DY"), fPlace);
    fForm = add<Frame>(QStringLiteral("fForm"));
    fExtended = add<OptionButton>(QStringLiteral("fExtended"), fForm);
    fCollapsed = add<OptionButton>(QStringLiteral("fCollapsed"), fForm);
    bOK = add<forms::CommandButton>(QStringLiteral("bOK"));
    bOK->setTag(QStringLiteral("<C =OK>"));
    bCancel = add<forms::CommandButton>(QStringLiteral("bCancel"));
    bCancel->setTag(QStringLiteral("<C =CANCEL>"));
    Desk = add<Label>(QStringLiteral("Desk"));
    Desk->setBackColor(forms::rgb(64, 64, 64));

    HScroll4->setMin(0);
    HScroll4->setLargeChange(25);
    // The slider starts above the 500 that flh7newTopic takes as the least width.
    HScroll1->setMin(700);
    HScroll1->setMax(10000);
    HScroll1->setSmallChange(100);
    HScroll1->setLargeChange(400);
    // Both extended sizes start at 1000, so a size picked here is above the 350 and 500 at which
    // FlyFrm::arrange shows the text.
    for (HScrollBar* b : {HScroll2, HScroll3}) {
        b->setMin(1000);
        b->setMax(10000);
    }
    HScroll2->setSmallChange(100);
    HScroll2->setLargeChange(400);
    HScroll3->setSmallChange(195);
    HScroll3->setLargeChange(780);

    onLoad = [this] { flhEditCaptions(*this); };
    // The balloon stands on the desk above the editor, also where no window manager keeps
    // topmost windows on top.
    onActivate = [] {
        // Asked first because flyFrm() would create a balloon that is not there yet.
        if (flyFrmLoaded()) forms::raiseWindow(flyFrm().window());
    };
    // The form sees keys before the control that has the focus. Enter must stay with nText, where
    // it breaks a line; elsewhere it means OK. Setting key to 0 keeps the control from handling it
    // too.
    setKeyPreview(true);
    onKeyDown = [this](int& key, int&) {
        if (key == 13 && !nText->hasFocus()) {
            key = 0;
            ok();
        } else if (key == 27) {
            key = 0;
            cancel();
        }
    };
    layout();
    // Comes last: the ranges set above then find no change handlers that would reach for the
    // balloon.
    wire();
}

// Positions count from the parent frame, not from the form. The column of frames ends at 120 +
// 4800 = 4920, short of the 5160 where open() starts Desk, so a wider frame means moving Desk and
// the balloon too.
void FlyEditFrm::layout()
{
    lTopic->move(120, 120, 900, 285);
    Topic->move(1020, 90, 900, 315);
    HScroll4->move(120, 450, 4800, 255);
    fMin->move(120, 840, 4800, 1300);
    lMinText->move(120, 300, 800, 285);
    minText->move(900, 270, 3780, 315);
    lMinW->move(120, 720, 1000, 285);
    minW->move(1100, 720, 800, 285);
    HScroll1->move(1950, 720, 2730, 255);
    fExt->move(120, 2240, 4800, 3100);
    nText->move(120, 300, 4560, 1700);
    lNW->move(120, 2140, 1000, 285);
    nW->move(1100, 2140, 800, 285);
    HScroll2->move(1950, 2140, 2730, 255);
    lNH->move(120, 2560, 1000, 285);
    nH->move(1100, 2560, 800, 285);
    HScroll3->move(1950, 2560, 2730, 255);
    fIcons->move(120, 5440, 2300, 1300);
    nClose->move(150, 270, 1900, 285);
    nEdit->move(150, 600, 1900, 285);
    nOpt->move(150, 930, 1900, 285);
    fColours->move(2520, 5440, 2400, 2700);
    // Eight rows of 300: the last one starts at 270 + 7 * 300 = 2370 and ends at 2655, just inside
    // the frame's height of 2700.
    for (int i = 0; i < 8; ++i) cSet[i]->move(150, 270 + i * 300, 2000, 285);
    fPlace->move(120, 6840, 2300, 2900);
    fVert->move(90, 240, 2100, 600);
    pUp->move(60, 150, 950, 285);
    pDown->move(1050, 150, 950, 285);
    fHorz->move(90, 900, 2100, 600);
    pRight->move(60, 150, 950, 285);
    pLeft->move(1050, 150, 950, 285);
    fWhere->move(90, 1560, 2100, 600);
    pControl->move(60, 150, 1050, 285);
    pScreen->move(1110, 150, 950, 285);
    lDX->move(120, 2280, 400, 285);
    DX->move(520, 2250, 550, 315);
    lDY->move(1170, 2280, 400, 285);
    DY->move(1570, 2250, 550, 315);
    fForm->move(2520, 8240, 2400, 900);
    fExtended->move(150, 270, 2000, 285);
    fCollapsed->move(150, 570, 2000, 285);
    bOK->move(120, 9840, 2600, 420);
    bCancel->move(2820, 9840, 2100, 420);
}

// Ties the controls to the preview. Handlers for texts, sizes and colours return early or skip the
// balloon under loading_, since flH7editTopic sets the whole balloon itself at its end.
void FlyEditFrm::wire()
{
    HScroll4->onChange = [this] { numberChanged(); };
    // Dragging shows the number at once; the record is switched in onChange, through
    // numberChanged().
    HScroll4->onScroll = [this] { Topic->setText(QString::number(HScroll4->value())); };
    minText->onChange = [this] {
        if (loading_) return;
        flyFrm().flyHText->setCaption(minText->text());
    };
    // Entering the title field shows the collapsed form, 300 high; entering nText below brings
    // back the extended size. The preview so follows the part being edited.
    minText->onGotFocus = [this] { resizeBalloon(number(minW->caption()), 300); };
    HScroll1->onChange = [this] {
        // The label is set also while loading, and it is the label that flH7updateTopic reads
        // back, not the slider.
        minW->setCaption(QString::number(HScroll1->value()));
        if (!loading_) resizeBalloon(HScroll1->value(), flyFrm().height());
    };
    nText->onChange = [this] {
        if (loading_) return;
        flyFrm().FlyHMore->setCaption(nText->text());
    };
    nText->onGotFocus = [this] { resizeBalloon(number(nW->caption()), number(nH->caption())); };
    HScroll2->onChange = [this] {
        nW->setCaption(QString::number(HScroll2->value()));
        if (!loading_) resizeBalloon(HScroll2->value(), number(nH->caption()));
    };
    HScroll3->onChange = [this] {
        nH->setCaption(QString::number(HScroll3->value()));
        if (!loading_) resizeBalloon(number(nW->caption()), HScroll3->value());
    };
    HScroll3->onLostFocus = [this] { resizeBalloon(flyFrm().width(), number(nH->caption())); };
    for (int i = 0; i < 8; ++i)
        cSet[i]->onClick = [this, i] {
            if (!loading_) flyFrm().applyColours(i);
        };
    nClose->onClick = [this] { flyFrm().FlhButton[0]->setVisible(nClose->value() == 1); };
    nEdit->onClick = [this] { flyFrm().FlhButton[1]->setVisible(nEdit->value() == 1); };
    bOK->onClick = [this] { ok(); };
    bCancel->onClick = [this] { cancel(); };
}

// Keeps the balloon's place and changes its size, with 90 as the least for either side. arrange()
// follows so that the inner controls fit the new size.
void FlyEditFrm::resizeBalloon(int w, int h)
{
    FlyFrm& f = flyFrm();
    f.move(f.left(), f.top(), std::max(w, 90), std::max(h, 90));
    f.arrange();
}

// Prepares the form without showing it; flyEditOpen does that. load() comes first, so that the
// form is loaded before its caption, place and values are set.
void FlyEditFrm::open()
{
    FlhState& s = flh();
    load();
    setCaption(QStringLiteral("Edycja tekstów podpowiedzi: (") + s.path + QStringLiteral(")"));
    move(0, 0, forms::Screen::width(), forms::Screen::height());
    // Covers the screen to the right of the controls: a width of 15360 leaves 15360 - 5160 =
    // 10200. The balloon is then put at 5500, on this area and clear of the controls.
    Desk->move(5160, 0, std::max(width() - 5160, 15), std::max(height(), 15));
    Desk->zOrder(1);
    FlyFrm& f = flyFrm();
    f.move(5500, 600);
    // Without the guard a change of HScroll4 would run numberChanged(), which stores the controls,
    // still holding the last session's values, into the record edited_.
    loading_ = true;
    // The number shown may lie past the table: with 11 records and number 15 the range must end at
    // 15, not 10. flH7editTopic then grows the table to hold it.
    HScroll4->setMax(std::max<int>(int(s.table.size()) - 1, s.number));
    HScroll4->setValue(s.number);
    loading_ = false;
    flH7editTopic(s.number);
}

// Copies record n into the controls and then into the balloon. It does not store the record edited
// before, so a caller that wants it kept calls flH7updateTopic first, as numberChanged() does. A
// negative n is taken as 0, and an n past the table makes new records.
void FlyEditFrm::flH7editTopic(int n)
{
    if (n < 0) n = 0;
    FlhRecord& r = recordAt(n);
    edited_ = n;
    loading_ = true;
    Topic->setText(QString::number(n));
    minText->setText(r.title);
    HScroll1->setValue(int(std::lround(r.width)));
    // Set after the slider, whose handler writes the slider's value to this label. A width of 600
    // so stays 600 in the label, though the slider starts at 700; the two extended sizes below
    // follow the same order.
    minW->setCaption(QString::number(int(std::lround(r.width))));
    nText->setText(r.text);
    HScroll2->setValue(int(std::lround(r.extWidth)));
    nW->setCaption(QString::number(int(std::lround(r.extWidth))));
    HScroll3->setValue(int(std::lround(r.extHeight)));
    nH->setCaption(QString::number(int(std::lround(r.extHeight))));
    nClose->setValue((r.buttons & 1) ? 1 : 0);
    nEdit->setValue((r.buttons & 2) ? 1 : 0);
    nOpt->setValue((r.buttons & 4) ? 1 : 0);
    // A file may hold any 16-bit number here; 9, say, selects set 7.
    cSet[std::clamp<int>(r.colourSet, 0, 7)]->setValue(true);
    ((r.placement & 2) ? pUp : pDown)->setValue(true);
    ((r.placement & 1) ? pLeft : pRight)->setValue(true);
    ((r.placement & 4) ? pScreen : pControl)->setValue(true);
    DX->setText(QString::number(double(r.pointerX)));
    DY->setText(QString::number(double(r.pointerY)));
    ((r.placement & 8) ? fExtended : fCollapsed)->setValue(true);
    loading_ = false;
    // The balloon keeps its place and takes the extended size.
    FlyFrm& f = flyFrm();
    f.flyHText->setCaption(r.title);
    f.FlyHMore->setCaption(r.text);
    f.applyColours(r.colourSet);
    // Each side is judged alone: a stored side of 500 or less is shown as 3000.
    resizeBalloon(r.extWidth > 500 ? int(r.extWidth) : 3000, r.extHeight > 500 ? int(r.extHeight) : 3000);
}

// Writes the controls back into the record edited_, which need not be the one HScroll4 already
// shows. It changes the table in memory and neither sets s.changed nor saves.
void FlyEditFrm::flH7updateTopic()
{
    FlhState& s = flh();
    const int n = edited_;
    if (std::size_t(n) >= s.table.size()) {
        flh7newTopic(n, minText->text(), number(minW->caption()));
    } else {
        FlhRecord& r = s.table[std::size_t(n)];
        r.title = minText->text();
        r.width = float(number(minW->caption()));
    }
    // Taken only now, since flh7newTopic may have resized the table and moved its records.
    FlhRecord& r = s.table[std::size_t(n)];
    r.number = int16(n);
    r.on = true;
    r.text = nText->text();
    r.extWidth = float(number(nW->caption()));
    r.extHeight = float(number(nH->caption()));
    // One bit a button: nClose and nOpt ticked give 1 + 4 = 5. flH7editTopic and flh7extended take
    // the same bits apart.
    r.buttons = int16((nClose->value() == 1 ? 1 : 0) + (nEdit->value() == 1 ? 2 : 0) + (nOpt->value() == 1 ? 4 : 0));
    // With no option chosen the record keeps the set it had.
    for (int i = 0; i < 8; ++i)
        if (cSet[i]->value()) r.colourSet = int16(i);
    // One option of each pair is enough, as the other means a 0 bit. Up and extended give 2 + 8 =
    // 10; right, down, control and collapsed give 0.
    r.placement = int16((pLeft->value() ? 1 : 0) | (pUp->value() ? 2 : 0) | (pScreen->value() ? 4 : 0)
                        | (fExtended->value() ? 8 : 0));
    r.pointerX = float(ut7itemVal(DX->text().trimmed(), 1));
    r.pointerY = float(ut7itemVal(DY->text().trimmed(), 1));
}

void FlyEditFrm::numberChanged()
{
    if (loading_) return;
    FlhState& s = flh();
    // Must run before flH7editTopic: edited_ still names the old record and the controls still
    // hold its values.
    flH7updateTopic();
    const int n = HScroll4->value();
    Topic->setText(QString::number(n));
    // A number not used so far gets a ready record. Its title "Opis n" counts as a default one, so
    // flhEncode leaves it out of the file until the title is changed.
    if (std::size_t(n) >= s.table.size() || s.table[std::size_t(n)].empty())
        flh7newTopic(n, QStringLiteral("Opis ") + QString::number(n), 1000);
    flH7editTopic(n);
}

// Stores the record on screen and saves the file. Records left earlier through HScroll4 are
// already in the table.
void FlyEditFrm::ok()
{
    FlhState& s = flh();
    flH7updateTopic();
    hide();
    // Set by hand because flh7saveFile returns at once when nothing is marked as changed.
    s.changed = true;
    flh7saveFile(s.path);
}

// The controls are not copied back; flh7extended draws the balloon again from the stored record
// s.number.
void FlyEditFrm::cancel()
{
    flh7extended();
    hide();
}

FlyEditFrm& flyEditFrm()
{
    if (!g_edit) g_edit = new FlyEditFrm;
    return *g_edit;
}

// The form is filled before it is shown, as the modal call comes back only when the editor is
// closed. The caller holds s.lock meanwhile, as FlyFrm::buttonClick does.
void flyEditOpen()
{
    FlyEditFrm& e = flyEditFrm();
    e.open();
    fr7seam::watchPlaces(e);
    ut7showForm(e, 1);
}
