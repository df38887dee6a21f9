/*
 * Draws the balloon window and runs its life on the screen. flh7show takes the request and record
 * chosen in flh(), fills the window, has flh7place or flh7extended size and place it, and shows it
 * without taking the focus. After that the timed actions that come back through flhAction hide it,
 * blink its arrow or blink its note, while the mouse handlers extend it, hide it or open the
 * editor and options. The handlers and the actions work together through hot, spy, lock and
 * lastButton in the shared state. The window is made on the first flyFrm() call and again after
 * flyUnload().
 */
#include "programs/tipserver/FlyFrm.h"

#include "programs/tipserver/FlyEditFrm.h"
#include "programs/tipserver/FlyHelp.h"
#include "programs/tipserver/FlyOptFrm.h"

#include "ui/MV_TIMER.h"
#include "ui/MV_UTILS.h"
#include "ui/formseam.h"

#include "platform/forms/screen.h"

#include <QPainter>
#include <QPainterPath>

using forms::Label;
using forms::PictureBox;

namespace {

FlyFrm* g_fly = nullptr;
std::function<void()> g_editor;
std::function<void()> g_options;

// Hints for the four buttons, by button number. The bytes are UTF-8, so they must be read with
// fromUtf8.
const char* const kButtonInfo[4] = {"Wyłącz", "Edycja", "Opcje", "Schowaj"};
constexpr int kButtonSize = 240;

// At least 1, so that a picture made in this size is never empty.
int px(int twips) { return std::max(1, forms::Screen::toPixelsX(twips)); }

// The record of s.number, with the table grown to reach it: number 12 in a table of 11 leaves 13
// records. The reference ends with the next resize.
FlhRecord& currentRecord()
{
    FlhState& s = flh();
    if (std::size_t(s.number) >= s.table.size()) s.table.resize(std::size_t(std::max<int>(s.number, 0)) + 1);
    return s.table[std::size_t(std::max<int>(s.number, 0))];
}

QRect requestRect()
{
    const FlhRequest& r = flh().request;
    return QRect(int(std::lround(r.left)), int(std::lround(r.top)), int(std::lround(r.width)),
                 int(std::lround(r.height)));
}

QRect windowRect(const forms::Form& f) { return QRect(f.left(), f.top(), f.width(), f.height()); }

// A collapsed balloon stands beside its control and over the control's neighbours: it takes
// the pointer only on its arrow (a click there extends it), and a press anywhere else on it
// reaches the control under it, as the user aims it. An extended balloon, with its text and
// buttons, takes the pointer all over.
void takePointer(FlyFrm& f)
{
    QWidget* w = f.window();
    if (f.extended()) {
        forms::setWholeInputArea(w);
        return;
    }
    // Stays empty while fPoint is hidden, as after a request of mode -3.
    QRect arrow;
    if (f.fPoint->visible())
        arrow = QRect(forms::Screen::toPixelsX(f.fPoint->left()), forms::Screen::toPixelsY(f.fPoint->top()),
                      px(f.fPoint->width()), std::max(1, forms::Screen::toPixelsY(f.fPoint->height())));
    forms::setInputArea(w, arrow);
}

// Call it after placing: takePointer goes by the window's height and the arrow's position as they
// are now.
void showQuiet(FlyFrm& f)
{
    f.setTopmost(true);
    f.showNoActivate();
    takePointer(f);
}

} // namespace

// Bit 1 of n puts the arrow on the right side, bit 2 at the bottom, so 3 is the lower right
// corner. Other numbers, such as the 6 that flhPlace gives for no arrow, make a transparent
// picture.
QPixmap FlyFrm::arrow(int n)
{
    const int s = px(kPointerSize);
    QPixmap p(s, s);
    p.fill(Qt::transparent);
    if (n < 0 || n > 3) return p;
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    // A triangle whose tip stands in the corner nearest the control.
    const bool right = n & 1, bottom = n & 2;
    const QPointF tip(right ? s - 1 : 0, bottom ? s - 1 : 0);
    // At 16 pixels and n = 3 the tip is (15, 15) and 16 * 0.35 = 5.6, so the arms end at (9.4, 15)
    // and (15, 9.4). The path then runs through the middle, (8, 8).
    const QPointF a(right ? s - 1 - s * 0.35 : s * 0.35, tip.y());
    const QPointF b(tip.x(), bottom ? s - 1 - s * 0.35 : s * 0.35);
    QPainterPath path;
    path.moveTo(tip);
    path.lineTo(a);
    path.lineTo(QPointF(s / 2.0, s / 2.0));
    path.lineTo(b);
    path.closeSubpath();
    g.fillPath(path, Qt::black);
    return p;
}

// Draws button n in code. Pressed, the light and dark edges change places and the sign moves one
// pixel down and right. The argument on matters to button 0 alone.
QPixmap FlyFrm::buttonPicture(int n, bool pressed, bool on)
{
    const int s = px(kButtonSize);
    QPixmap p(s, s);
    p.fill(QColor(192, 192, 192));
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    // A raised (or, pressed, sunken) square with the button's sign.
    g.setPen(pressed ? QColor(128, 128, 128) : Qt::white);
    g.drawLine(0, 0, s - 1, 0);
    g.drawLine(0, 0, 0, s - 1);
    g.setPen(pressed ? Qt::white : QColor(64, 64, 64));
    g.drawLine(s - 1, 0, s - 1, s - 1);
    g.drawLine(0, s - 1, s - 1, s - 1);
    const int d = pressed ? 1 : 0;
    // At 16 pixels the sign fills 3 to 12, or 4 to 13 when pressed, and so stays clear of the edge
    // lines.
    const QRectF in(3 + d, 3 + d, s - 7, s - 7);
    switch (n) {
        case 0: // the switch: a lit or a dark lamp
            g.setPen(Qt::black);
            g.setBrush(on ? QColor(0, 192, 0) : QColor(96, 96, 96));
            g.drawEllipse(in);
            break;
        case 1: { // edit: a pencil stroke
            g.setPen(QPen(QColor(0, 0, 128), 2));
            g.drawLine(in.bottomLeft(), in.topRight());
            g.drawLine(in.bottomLeft(), in.bottomLeft() + QPointF(in.width() / 3, 0));
            break;
        }
        case 2: // options: three bars
            g.setPen(QPen(Qt::black, 2));
            for (int i = 0; i < 3; ++i) {
                const double y = in.top() + in.height() * (i + 0.5) / 3;
                g.drawLine(QPointF(in.left(), y), QPointF(in.right(), y));
            }
            break;
        default: // hide: a cross
            g.setPen(QPen(QColor(128, 0, 0), 2));
            g.drawLine(in.topLeft(), in.bottomRight());
            g.drawLine(in.topRight(), in.bottomLeft());
            break;
    }
    return p;
}

FlyFrm::FlyFrm() : Form(QStringLiteral("FlyFrm"))
{
    setCaption(QStringLiteral("Dymek..."));
    setBorderStyle(forms::borderStyle::None);
    setShowInTaskbar(false);
    FlyHelp = add<PictureBox>(QStringLiteral("FlyHelp"));
    flyHText = add<Label>(QStringLiteral("flyHText"), FlyHelp);
    flyHText->setAlignment(2);
    FlyHMore = add<Label>(QStringLiteral("FlyHMore"), FlyHelp);
    FlyHMore->setWordWrap(true);
    for (int i = 0; i < 4; ++i) {
        FlhButton[i] = add<PictureBox>(QStringLiteral("FlhButton"), i, FlyHelp);
        FlhButton[i]->setPicture(buttonPicture(i, false));
        FlhButton[i]->move(0, 0, kButtonSize, kButtonSize);
    }
    fPoint = add<PictureBox>(QStringLiteral("fPoint"), FlyHelp);
    fPoint->move(0, 0, kPointerSize, kPointerSize);
    FlyInfo = add<Label>(QStringLiteral("FlyInfo"), FlyHelp);
    FlyInfo->setAlignment(2);
    FlyInfo->setBorderStyle(1);
    FlyInfo->setBackColor(forms::rgb(255, 255, 225));
    FlyInfo->setVisible(false);
    lineLight = add<Label>(QStringLiteral("lineLight"), FlyHelp);
    lineShadow = add<Label>(QStringLiteral("lineShadow"), FlyHelp);
    Timer1 = add<forms::Timer>(QStringLiteral("Timer1"));
    // Drives the delayed actions that this file queues with tim7putAction.
    Timer1->onTimer = [] { tim7onTimer(); };

    // Below the 350 of extended(), so a new balloon starts collapsed.
    onLoad = [this] { setHeight(300); };
    onResize = [this] { arrange(); };
    // The panel and its two labels cover the window, so the mouse is followed on them and not on
    // the form.
    for (forms::Control* c : {static_cast<forms::Control*>(FlyHelp), static_cast<forms::Control*>(flyHText),
                              static_cast<forms::Control*>(FlyHMore)}) {
        c->onMouseMove = [this](int, int, double, double) { overBalloon(); };
        c->onClick = [this] { clickBalloon(); };
    }
    fPoint->onClick = [this] { clickBalloon(); };
    for (int i = 0; i < 4; ++i) {
        FlhButton[i]->onMouseMove = [this, i](int, int, double, double) { overButton(i); };
        FlhButton[i]->onMouseDown = [this, i](int, int, double, double) { buttonDown(i); };
        FlhButton[i]->onMouseUp = [this, i](int, int, double, double) { buttonUp(i); };
        FlhButton[i]->onClick = [this, i] { buttonClick(i); };
    }
}

// Fits the inner controls to the window's size; it can be called any number of times. A small
// window loses its buttons here, but a large one does not get them back, since which ones to show
// depends on the record. flh7extended settles that after placing.
void FlyFrm::arrange()
{
    const int w = std::max(width(), 90), h = std::max(height(), 90);
    const int pixel = forms::Screen::twipsPerPixelX();
    FlyHelp->move(0, 0, w, h);
    flyHText->move(pixel, 45, std::max(w - 3 * pixel, pixel), 240);
    const bool ext = h > 350 && w > 500;
    FlyHMore->setVisible(ext);
    lineLight->setVisible(ext);
    lineShadow->setVisible(ext);
    if (ext) {
        // For 3000 by 3000 the text gets 2295 by 2400 at (360, 360). The buttons stand at 2730
        // across, at heights 360, 660, 960 and 1260, right of the text's end at 2655.
        FlyHMore->move(360, 360, std::max(w - 705, 15), std::max(h - 600, 15));
        for (int i = 0; i < 4; ++i) FlhButton[i]->move(w - 270, 360 + i * (kButtonSize + 60), kButtonSize, kButtonSize);
        lineLight->move(0, 300, w, pixel);
        lineShadow->move(0, 300 - pixel, w, pixel);
    } else {
        for (auto* b : FlhButton) b->setVisible(false);
    }
}

// A set number outside 0 to 7 is taken as the nearest valid one, as it may come from a file.
void FlyFrm::applyColours(int set)
{
    const FlhColours& c = flh().colours[std::clamp(set, 0, 7)];
    FlyHelp->setBackColor(c.back);
    // The arrow's picture is transparent around the triangle, so fPoint must have the panel's
    // colour.
    fPoint->setBackColor(c.back);
    for (Label* l : {flyHText, FlyHMore}) {
        l->setBackColor(c.back);
        l->setForeColor(c.text);
    }
    lineLight->setBackColor(c.light);
    lineShadow->setBackColor(c.shadow);
}

// The pointer has reached the balloon. Its whole window becomes the hot area, which keeps SPYMOUSE
// from hiding it, and clearing spy makes a waiting COUNTHIDE do nothing. Forgetting lastButton
// lets the same button show its hint again.
void FlyFrm::overBalloon()
{
    FlhState& s = flh();
    FlyInfo->setVisible(false);
    // Not under lock, when the title may be the editor's preview.
    if (!extended() && !s.lock) flyHText->setCaption(QStringLiteral("Co to jest ?"));
    s.hot = windowRect(*this);
    s.spy = false;
    s.lastButton = -1;
}

// The first click extends a collapsed balloon, the next one hides it. Under lock an extended
// balloon stays, as the editor or the options window is using it.
void FlyFrm::clickBalloon()
{
    FlhState& s = flh();
    if (!extended()) {
        // Hidden while it changes size and place, then shown again by showQuiet, which also sets
        // the new pointer area.
        hide();
        flh7extended();
        // The extended window may open away from the pointer. With the old area still counted, the
        // next SPYMOUSE check does not hide it at once.
        s.hot = s.hot.united(windowRect(*this));
        showQuiet(*this);
        return;
    }
    if (!s.lock) hide();
}

void FlyFrm::overButton(int n)
{
    FlhState& s = flh();
    // Mouse moves come in a stream; the hint is set up once for each button entered.
    if (n == s.lastButton || s.lock) return;
    s.lastButton = n;
    // FlyInfo also carries the request's extra note, and a waiting EXTRA would switch the hint off
    // and on.
    tim7delAction(QStringLiteral("EXTRA"));
    FlyInfo->setCaption(QString::fromUtf8(kButtonInfo[n]));
    // From a button at 2730 the hint runs from 1630 to 2685, which leaves a gap of 45.
    FlyInfo->move(FlhButton[n]->left() - 1100, FlhButton[n]->top(), 1055, 210);
    FlyInfo->setVisible(true);
}

// The switch acts on the press: it turns the record on or off, redraws the lamp and marks the file
// for saving. The other buttons only look pressed here and act in buttonClick.
void FlyFrm::buttonDown(int n)
{
    FlhState& s = flh();
    if (n == 0) {
        FlhRecord& r = currentRecord();
        r.on = !r.on;
        FlhButton[0]->setPicture(buttonPicture(0, false, r.on));
        s.changed = true;
        return;
    }
    FlhButton[n]->setPicture(buttonPicture(n, true));
}

void FlyFrm::buttonUp(int n)
{
    // The switch keeps the lamp drawn by buttonDown; drawing it here would show it lit whatever
    // the record says.
    if (n != 0) FlhButton[n]->setPicture(buttonPicture(n, false));
}

void FlyFrm::buttonClick(int n)
{
    FlhState& s = flh();
    // Any click on a button stops the pointer check, which could otherwise hide the balloon while
    // a dialog is open.
    tim7delAction(QStringLiteral("SPYMOUSE"));
    if (n == 1) {
        FlyInfo->setVisible(false);
        const int left0 = left(), top0 = top();
        // While the dialog runs, flh7popup drops requests of mode 0 and flh7command drops the
        // hiding words other than FASTHIDE.
        s.lock = true;
        if (g_editor)
            g_editor();
        else
            flyEditOpen();
        s.lock = false;
        // The editor moves the balloon for its preview, so it goes back to where it stood.
        move(left0, top0);
    } else if (n == 2) {
        // The options window could otherwise open behind the balloon; the next showQuiet makes it
        // topmost again.
        ut7notTopmost(*this);
        s.lock = true;
        if (g_options)
            g_options();
        else
            flyOptOpen();
        s.lock = false;
    } else if (n == 3) {
        if (!s.lock) hide();
    }
}

FlyFrm& flyFrm()
{
    if (!g_fly) {
        // Assigned before load(), so that a handler run by loading that calls flyFrm() gets this
        // window and does not make a second one.
        g_fly = new FlyFrm;
        g_fly->load();
        // A test that drives the suite from outside reads where the balloon stands.
        fr7seam::watchPlaces(*g_fly);
    }
    return *g_fly;
}

bool flyFrmLoaded() { return g_fly != nullptr; }
bool flyFrmShown() { return g_fly && g_fly->visible(); }

void flyHide()
{
    // Goes by g_fly and not by flyFrm(), which would create a window just to hide it.
    if (g_fly) g_fly->hide();
}

void flyUnload()
{
    if (!g_fly) return;
    FlyFrm* f = g_fly;
    // Cleared first, so that flyFrmLoaded() is false while the window unloads. The object itself
    // goes later, from the event loop, as this may be called out of one of its own handlers.
    // Pointers to the old window must not be kept.
    g_fly = nullptr;
    f->unload();
    f->deleteLater();
}

// An empty function brings back the built-in editor or options window.
void flhSetDialogs(std::function<void()> editor, std::function<void()> options)
{
    g_editor = std::move(editor);
    g_options = std::move(options);
}

// Sizes and places the window for the control of the current request. flags takes the three
// placement bits, without the 8 for extended. The request must already be in flh(), as its
// rectangle and its form bit 4 (no arrow) are read here.
void flh7place(int flags, double pointerX, double pointerY, int w, int h)
{
    FlyFrm& f = flyFrm();
    const FlhPlacement p = flhPlace(flags, requestRect(), pointerX, pointerY, w, h, (flh().request.form & 4) != 0,
                                    QSize(FlyFrm::kPointerSize, FlyFrm::kPointerSize));
    f.fPoint->setPicture(FlyFrm::arrow(p.arrow));
    f.fPoint->move(p.pointerLeft, p.pointerTop);
    f.fPoint->zOrder(0);
    f.move(p.left, p.top, w, h);
    // Called outright, since a move that keeps the size may bring no resize event.
    f.arrange();
}

// Turns the balloon into its extended form for the current record and places it, but does not show
// it; clickBalloon and flh7show do that.
void flh7extended()
{
    FlyFrm& f = flyFrm();
    FlhState& s = flh();
    FlhRecord& r = currentRecord();
    int w = 3000, h = 3000;
    // Both sides must be above 500. A record of 4000 by 400 opens as 3000 by 3000 with all its
    // buttons.
    if (r.extWidth > 500 && r.extHeight > 500) {
        w = int(std::lround(r.extWidth));
        h = int(std::lround(r.extHeight));
        f.FlhButton[0]->setPicture(FlyFrm::buttonPicture(0, false, r.on));
        f.FlhButton[0]->setVisible(r.buttons & 1);
        f.FlhButton[1]->setVisible(r.buttons & 2);
        f.FlhButton[2]->setVisible(r.buttons & 4);
    } else {
        f.FlhButton[0]->setPicture(FlyFrm::buttonPicture(0, false, true));
        for (int i = 0; i < 3; ++i) f.FlhButton[i]->setVisible(true);
    }
    f.flyHText->setCaption(r.title);
    f.FlyHMore->setCaption(r.text);
    f.FlhButton[3]->setVisible(true);
    f.FlyInfo->setVisible(false);
    f.applyColours(r.colourSet);
    // The 8 is dropped: this form is extended whatever the flags say.
    const int flags = flh7formFlags(r, s.request.form) & 7;
    flh7place(flags, r.pointerX, r.pointerY, w, h);
    // The buttons keep the visibility given above (placing arranged the window).
    if (r.extWidth > 500 && r.extHeight > 500) {
        f.FlhButton[0]->setVisible(r.buttons & 1);
        f.FlhButton[1]->setVisible(r.buttons & 2);
        f.FlhButton[2]->setVisible(r.buttons & 4);
    } else {
        for (int i = 0; i < 3; ++i) f.FlhButton[i]->setVisible(true);
    }
    f.FlhButton[3]->setVisible(true);
}

// Shows the balloon for s.request and s.number, which flh7popup sets after clearing the old timed
// actions. The window is changed while hidden, and appears last.
void flh7show()
{
    FlyFrm& f = flyFrm();
    FlhState& s = flh();
    const FlhRecord& r = currentRecord();
    // 1.
    f.hide();
    // A blink or an earlier mode -3 may have left the arrow hidden.
    f.fPoint->setVisible(true);
    s.lastButton = -1;
    // 2.
    const int flags = flh7formFlags(r, s.request.form);
    // Bit 8 chooses the extended form. Otherwise the balloon is a title bar of the record's width
    // and a height of 300.
    if (flags & 8)
        flh7extended();
    else
        flh7place(flags & 7, r.pointerX, r.pointerY, int(std::lround(r.width)), 300);
    // 3.
    f.flyHText->setCaption(r.title);
    f.applyColours(r.colourSet);
    // 4.
    f.FlyInfo->setVisible(false);
    tim7delAction(QStringLiteral("EXTRA"));
    if (!s.request.extra.isEmpty()) {
        f.FlyInfo->setCaption(s.request.extra);
        // Stands in the lower right corner, so it needs the size given by the placing above.
        f.FlyInfo->move(f.width() - 1410, f.height() - 210, 1410, 210);
        f.FlyInfo->setVisible(true);
        tim7putAction(QStringLiteral("EXTRA"), 3000);
    }
    // 5.
    const std::int32_t mode = s.request.mode;
    if (mode > 0) {
        tim7putAction(QStringLiteral("BLINK"), mode);
    } else if (mode == 0) {
        s.spy = true;
        tim7putAction(QStringLiteral("COUNTHIDE"), 20000);
        tim7putAction(QStringLiteral("SPYMOUSE"), 2500);
    } else if (mode == -2) {
        tim7putAction(QStringLiteral("SPYMOUSE"), 5000);
    } else if (mode == -3) {
        f.fPoint->setVisible(false);
    }
    // 6.
    showQuiet(f);
}

void flhAction(const QString& action)
{
    const QString name = ut7item(action, 1).toUpper();
    FlhState& s = flh();
    // An action may come due after flyUnload(), and flyFrm() would bring the window back.
    if (!flyFrmLoaded()) return;
    FlyFrm& f = flyFrm();
    if (name == QLatin1String("COUNTHIDE")) {
        // overBalloon clears spy, so a balloon the pointer has reached stays.
        if (s.spy) f.hide();
    } else if (name == QLatin1String("SPYMOUSE")) {
        if (!flhPointerInHot(false))
            f.hide();
        else
            tim7putAction(QStringLiteral("SPYMOUSE"), 5000);
    } else if (name == QLatin1String("BLINK")) {
        f.fPoint->setVisible(!f.fPoint->visible());
        // Puts itself back on the list, and so blinks until flh7popup deletes BLINK.
        tim7putAction(QStringLiteral("BLINK"), 500);
    } else if (name == QLatin1String("EXTRA")) {
        const bool shown = !f.FlyInfo->visible();
        f.FlyInfo->setVisible(shown);
        // Shown for 750 and hidden for 1250, a round of 2000 that goes on until EXTRA is deleted.
        tim7putAction(QStringLiteral("EXTRA"), shown ? 750 : 1250);
    }
}
