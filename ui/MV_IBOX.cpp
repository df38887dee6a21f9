/*
 * Shows the application's message, question, input, text, waiting and progress boxes, nearly all
 * through one shared form that is reloaded with new flags, texts and size for each call. The flags
 * choose everything: the low four bits the button set, the next four the picture, higher bits the
 * gauge, input line, text area or description, and a negative value a box that does not wait.
 * ib7box stores the flags in a hidden label first, because layout, keys and clicks read them back
 * from there. A click leaves its answer and typed text in module variables and unloads the form,
 * which ends the waiting event loops. A test seam can answer from a queue instead of a person and
 * record each box it sees.
 */
#include "ui/MV_IBOX.h"

#include "platform/engine/engine.h"
#include "platform/forms/fonts.h"
#include "platform/forms/keys.h"
#include "platform/forms/screen.h"
#include "ui/MV_RANDOM.h"
#include "ui/MV_TIMER.h"
#include "ui/MV_UTILS.h"
#include "ui/formseam.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QThread>
#include <QRegularExpression>
#include <QTextStream>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <tuple>

using namespace forms;

namespace {

// The number label of the box form.
constexpr int kFormNumber = -10;

// Button face rows of buttons 0..4.
constexpr int kFaceRow[5] = {0, 2, 3, 1, 4};

// Module state (lives for the whole run).
ib7Answer g_lastAnswer = 0;
// Text of the input line or text area at the last button click. ib7box clears it on entry and
// copies it to its caller at the end, so a box closed without a button yields an empty text.
QString g_lastTyped;
std::int16_t g_defaultBase = 0;
QString g_defaultId;
// One-shot: ib7box uses a positive value for one box and sets it back to 0, after which the
// default base applies again.
std::int16_t g_nextBase = 0;
// Unlike g_nextBase this is not reset after a box; it holds until the next ib7setNext.
std::int16_t g_stackFlag = 0;
QString g_nextId;
std::int32_t g_helpContext = 0;
// The base ib7prepare last numbered the buttons from; buttonOfNumber subtracts it to get from a
// balloon number back to a button.
std::int16_t g_currentBase = 0;
// Key code taken by ib7keyDown and still waiting for its release, 0 when there is none. ib7keyUp
// clicks only for this key.
int g_buttonKey = 0;
qintptr g_systemModal = 0;
bool g_installed = false;
// Optional callbacks of the balloon module. Each may be empty, so every call tests its hook first.
ib7BalloonHooks g_hooks;

// The forms are never destroyed: they live until the process ends (and a form must not
// outlive the application object in a static destructor).
InfoBoxFrm* g_box = nullptr;
// Boxes made by ib7newBox, addressed from 1. They have no part in g_closeSerial or g_waits:
// onUnload returns early for any form other than g_box.
std::vector<InfoBoxFrm*>* g_extra = new std::vector<InfoBoxFrm*>;

// Modal waits: every close of a box ends all of them (a box opened from a handler
// inside a modal wait replaces the box shown, and both calls return).
unsigned g_closeSerial = 0;
// The loops of all ib7box calls now waiting, innermost last. They are stack objects, so each call
// must take its own out before the loop goes out of scope.
std::vector<QEventLoop*>* g_waits = new std::vector<QEventLoop*>;

// The sign decides: 0x421 (1057) waits for an answer, while -16305 returns to the caller with the
// box still up.
bool isModal(ib7Flags f) { return f >= 0 && f <= 32767; }
// Tests bit b of the set's mask. Set 1 has mask 9, binary 1001, so buttons 0 and 3 show.
bool visibleButton(ib7Flags f, int b) { return (ib7buttonMask(f) >> b) & 1; }

// Caption painted on a button face. An answer outside the list gives an empty caption, not an
// error.
QString buttonLabel(ib7Answer a)
{
    switch (a) {
        case IB7_OK: return QStringLiteral("OK");
        case IB7_CANCEL: return QStringLiteral("Anuluj");
        case IB7_ABORT: return QStringLiteral("Przerwij");
        case IB7_RETRY: return QStringLiteral("Ponów");
        case IB7_IGNORE: return QStringLiteral("Ignoruj");
        case IB7_YES: return QStringLiteral("Tak");
        case IB7_NO: return QStringLiteral("Nie");
        case IB7_END: return QStringLiteral("Koniec");
        default: return QString();
    }
}

// --- Pictures ----------------------------------------------------------------------
// The icon strip and the button faces are drawn here, one cell per icon number and per
// face row and state.

QPixmap drawIconCell(int n)
{
    const int s = 32;
    QPixmap pm(s, s);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    auto disc = [&](QColor c) {
        p.setPen(QPen(c.darker(150), 1.5));
        p.setBrush(c);
        p.drawEllipse(QRectF(2, 2, s - 4, s - 4));
    };
    auto glyph = [&](const QString& t, QColor c) {
        QFont f(installedFamily(QStringLiteral("Arial")));
        f.setBold(true);
        f.setPixelSize(20);
        p.setFont(f);
        p.setPen(c);
        p.drawText(QRect(0, 0, s, s), Qt::AlignCenter, t);
    };
    switch (n) {
        case 1: { // stop (flags 16): a red octagon with a white bar
            QPolygonF octagon;
            for (int i = 0; i < 8; ++i) {
                // Starting at 22.5 degrees puts flat sides at the top, bottom, left and right:
                // corners 0 and 7 both lie at x of about 29.4, so the edge between them is
                // vertical.
                const double a = (22.5 + 45.0 * i) * 3.14159265358979 / 180.0;
                octagon << QPointF(16 + 14.5 * std::cos(a), 16 + 14.5 * std::sin(a));
            }
            p.setPen(QPen(QColor(120, 0, 0), 1.5));
            p.setBrush(QColor(200, 0, 0));
            p.drawPolygon(octagon);
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawRect(QRectF(8, 13.5, 16, 5));
            break;
        }
        case 2: // a question (flags 32: the questions 35 and 36, and the input boxes)
            disc(QColor(0, 90, 180));
            glyph(QStringLiteral("?"), Qt::white);
            break;
        case 3: { // a warning (flags 48): a yellow triangle with "!"
            p.setPen(QPen(QColor(120, 90, 0), 1.5));
            p.setBrush(QColor(250, 210, 40));
            p.drawPolygon(QPolygonF({QPointF(16, 2.5), QPointF(30, 29), QPointF(2, 29)}));
            QFont f(installedFamily(QStringLiteral("Arial")));
            f.setBold(true);
            f.setPixelSize(18);
            p.setFont(f);
            p.setPen(Qt::black);
            p.drawText(QRect(0, 8, s, 22), Qt::AlignCenter, QStringLiteral("!"));
            break;
        }
        case 4: // information (flags 64) and the waiting notices
            disc(QColor(0, 0, 160));
            glyph(QStringLiteral("i"), Qt::white);
            break;
        case 5: // the report manager: a printer
            p.setPen(QPen(Qt::black, 1));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(9, 3, 14, 10));
            p.setBrush(QColor(160, 160, 160));
            p.drawRect(QRectF(3, 12, 26, 12));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(9, 20, 14, 9));
            break;
        case 6: // a text
            p.setPen(QPen(Qt::black, 1));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(6, 2, 20, 28));
            for (int y = 8; y <= 24; y += 4) p.drawLine(QPointF(9, y), QPointF(23, y));
            break;
        case 7: { // progress (flags 112): an hourglass
            p.setPen(QPen(QColor(90, 60, 20), 1.5));
            p.setBrush(QColor(250, 230, 160));
            QPolygonF top({QPointF(8, 4), QPointF(24, 4), QPointF(16, 16)});
            QPolygonF bottom({QPointF(16, 16), QPointF(24, 28), QPointF(8, 28)});
            p.drawPolygon(top);
            p.drawPolygon(bottom);
            p.drawLine(QPointF(6, 4), QPointF(26, 4));
            p.drawLine(QPointF(6, 28), QPointF(26, 28));
            break;
        }
        case 9: // an error
            disc(QColor(200, 0, 0));
            p.setPen(QPen(Qt::white, 3.5, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(11, 11), QPointF(21, 21));
            p.drawLine(QPointF(21, 11), QPointF(11, 21));
            break;
        case 11: // refused
            disc(QColor(200, 0, 0));
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawRect(QRectF(8, 14, 16, 4));
            break;
        default: // a notice
            disc(QColor(0, 0, 160));
            glyph(QStringLiteral("i"), Qt::white);
            break;
    }
    return pm;
}

// States: 0 raised, 1 pressed by mouse or balloon, 2 pressed by key with a dotted frame, 3
// highlighted with a lighter fill and a yellow border. The row picks the colour only; the caption
// comes from the answer.
QPixmap drawButtonFace(int row, int state, const QString& label, int w, int h)
{
    QPixmap pm(w, h);
    pm.fill(QColor(0, 0, 128));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    static const QColor kRow[5]
        = {QColor(0, 128, 0), QColor(112, 112, 112), QColor(0, 128, 0), QColor(176, 0, 0), QColor(64, 64, 64)};
    // The row is clamped because it indexes a five-entry table directly.
    QColor fill = kRow[qBound(0, row, 4)];
    if (state == 3) fill = fill.lighter(150);
    if (state == 1 || state == 2) fill = fill.darker(130);
    const QRectF r(1.5, 1.5, w - 3, h - 3);
    p.setPen(QPen(state == 3 ? QColor(255, 220, 0) : QColor(0, 0, 0), state == 3 ? 2 : 1));
    p.setBrush(fill);
    p.drawRoundedRect(r, 4, 4);
    // Bevel: light above and left when raised, below and right when pressed.
    const bool down = state == 1 || state == 2;
    p.setPen(QPen(down ? fill.darker(160) : fill.lighter(170), 1));
    p.drawLine(QPointF(4, 3), QPointF(w - 5, 3));
    p.drawLine(QPointF(3, 4), QPointF(3, h - 5));
    p.setPen(QPen(down ? fill.lighter(170) : fill.darker(160), 1));
    p.drawLine(QPointF(4, h - 4), QPointF(w - 5, h - 4));
    p.drawLine(QPointF(w - 4, 4), QPointF(w - 4, h - 5));
    if (state == 2) {
        p.setPen(QPen(Qt::white, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(6, 6, w - 13, h - 13));
    }
    Font f;
    f.bold = true;
    f.size = 9.75;
    p.setFont(toQFont(f));
    p.setPen(Qt::white);
    // A pressed face moves its caption one pixel right and down, matching the reversed bevel.
    const int shift = down ? 1 : 0;
    p.drawText(QRect(shift, shift, w, h), Qt::AlignCenter, label);
    return pm;
}

// A box draws its picture and its buttons' faces each time it is shown; they are drawn once
// and kept (a handful of pictures, a button row's few captions and states). A workstation
// asked again and again whether to try once more while another holds what it waits for
// would otherwise paint the same faces at every question.
QPixmap iconCell(int n)
{
    static auto& drawn = *new std::map<int, QPixmap>; // kept past the application's end
    auto it = drawn.find(n);
    if (it == drawn.end()) it = drawn.emplace(n, drawIconCell(n)).first;
    return it->second;
}

QPixmap buttonFace(int row, int state, const QString& label)
{
    // The same 1005 by 495 twips the constructor gives the buttons. The pixel size is part of the
    // key, so another screen scale gets its own faces instead of stretched old ones, and the
    // caption is too, since one row serves several answers (Tak and Ponów).
    const int w = Screen::toPixelsX(1005), h = Screen::toPixelsY(495);
    static auto& drawn = *new std::map<std::tuple<int, int, QString, int, int>, QPixmap>;
    const auto key = std::make_tuple(row, state, label, w, h);
    auto it = drawn.find(key);
    if (it == drawn.end()) it = drawn.emplace(key, drawButtonFace(row, state, label, w, h)).first;
    return it->second;
}

} // namespace

// --- The 3-D panel -------------------------------------------------------------------

class Ib7PanelWidget : public QWidget {
public:
    explicit Ib7PanelWidget(Ib7Panel* panel) : panel_(panel) { }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QRect r = rect();
        p.fillRect(r, toQColor(panel_->backColor()));
        const QColor light(255, 255, 255), dark(128, 128, 128);
        if (panel_->bevel_ != 0 && r.width() > 2 && r.height() > 2) {
            const bool raised = panel_->bevel_ == 1;
            p.setPen(raised ? light : dark);
            p.drawLine(r.topLeft(), r.topRight());
            p.drawLine(r.topLeft(), r.bottomLeft());
            p.setPen(raised ? dark : light);
            p.drawLine(r.bottomLeft(), r.bottomRight());
            p.drawLine(r.topRight(), r.bottomRight());
        }
        const QRect inner = r.adjusted(1, 1, -1, -1);
        if (panel_->flood_ >= 0) {
            p.fillRect(inner, Qt::white);
            // Integer division rounds down: an inner width of 200 at 33 percent fills 66 pixels
            // and leaves 134 for the second clip.
            const int fw = inner.width() * panel_->flood_ / 100;
            const QRect filled(inner.left(), inner.top(), fw, inner.height());
            const QColor blue(0, 0, 128);
            p.fillRect(filled, blue);
            const QString t = QString::number(panel_->flood_) + QLatin1Char('%');
            p.setFont(toQFont(panel_->font()));
            // The figure reads white over the filled part and blue over the rest.
            p.setClipRect(filled);
            p.setPen(Qt::white);
            p.drawText(inner, Qt::AlignCenter, t);
            // QRect::right() is the last column inside, so the rest begins one further. With
            // nothing filled, right() is left - 1 and the second clip covers the whole inner area.
            p.setClipRect(QRect(filled.right() + 1, inner.top(), inner.width() - fw, inner.height()));
            p.setPen(blue);
            p.drawText(inner, Qt::AlignCenter, t);
        } else if (!panel_->caption_.isEmpty()) {
            p.setFont(toQFont(panel_->font()));
            p.setPen(toQColor(panel_->foreColor()));
            p.drawText(inner, Qt::AlignCenter, panel_->caption_);
        }
    }

private:
    Ib7Panel* panel_;
};

// The painting widget reads its values from this object, which passes itself in. The size is a
// starting value that layout() replaces for the panels it places.
Ib7Panel::Ib7Panel(Form& form, const QString& name, int index, Control* container)
    : Control(form, ControlKind::Custom, name, index, container)
{
    attachWidget(new Ib7PanelWidget(this), false);
    move(0, 0, 1215, 495);
}

// 0 is flat, 1 raised and 2 sunken; values outside are clamped.
void Ib7Panel::setBevel(int b)
{
    bevel_ = qBound(0, b, 2);
    if (widget()) widget()->update();
}

// Any negative value means no gauge and is stored as -1; above 100 counts as 100. repaint() draws
// at once, where update() would wait for the event loop, which a caller in the middle of long work
// may not reach.
void Ib7Panel::setFloodPercent(int p)
{
    flood_ = p < 0 ? -1 : std::min(p, 100);
    if (widget()) widget()->repaint();
}

void Ib7Panel::setCaption(const QString& c)
{
    caption_ = c;
    if (widget()) widget()->update();
}

// --- The form ----------------------------------------------------------------------

InfoBoxFrm::InfoBoxFrm() : Form(QStringLiteral("InfoBoxFrm"))
{
    setBorderStyle(borderStyle::FixedSingle);
    setControlBox(false);
    setKeyPreview(true);
    setBackColor(0x00800000u);
    Font bold;
    bold.bold = true;
    Font regular;

    c7frmHndl = add<Label>(QStringLiteral("c7frmHndl"));
    c7frmHndl->setCaption(QString::number(kFormNumber));
    c7frmHndl->setVisible(false);

    panel0 = add<Ib7Panel>(QStringLiteral("Panel"), 0);
    panel0->setFont(bold);
    iIcon = add<Image>(QStringLiteral("iIcon"), panel0);
    iIcon->move(195, 150);
    iTitle0 = add<Label>(QStringLiteral("iTitle"), 0, panel0);
    iTitle1 = add<Label>(QStringLiteral("iTitle"), 1, panel0);
    for (Label* t : {iTitle0, iTitle1}) {
        t->setBackStyle(0);
        t->setAlignment(2);
        t->setWordWrap(true);
        t->setUseMnemonic(false);
        t->setFont(bold);
    }
    iTitle1->setForeColor(0x00000080u);
    iTitle0->setForeColor(rgb(128, 128, 128));
    // The grey copy of the title, placed one pixel off the real one. It gets each text but is
    // hidden here, and layout() does not show it.
    iTitle0->setVisible(false);
    iDesc = add<Label>(QStringLiteral("iDesc"), panel0);
    iDesc->setBackStyle(0);
    iDesc->setWordWrap(true);
    iDesc->setUseMnemonic(false);
    iDesc->setFont(regular);
    iFlood = add<Ib7Panel>(QStringLiteral("iFlood"), panel0);
    iFlood->setBevel(2);
    iFlood->setFont(bold);
    // The input line and the text area are children of the gauge panel, so hiding iFlood hides
    // them as well, and layout() must show the panel for either to be seen.
    iInput = add<TextBox>(QStringLiteral("iInput"), iFlood);
    iInput->setBackColor(rgb(255, 255, 255));
    iInput->setFont(bold);
    if (auto* le = qobject_cast<QLineEdit*>(iInput->widget())) le->setFrame(false);
    iText = add<TextBox>(QStringLiteral("iText"), iFlood);
    iText->setMultiLine(true);
    iText->setScrollBars(3);
    iText->setBackColor(rgb(255, 255, 255));
    iText->setFont(bold);
    if (auto* pe = qobject_cast<QPlainTextEdit*>(iText->widget())) pe->setFrameShape(QFrame::NoFrame);
    panel1 = add<Ib7Panel>(QStringLiteral("Panel"), 1);
    panel1->setVisible(false);
    for (int b = 0; b < 5; ++b) {
        iBut[b] = add<Image>(QStringLiteral("iBut"), b);
        iBut[b]->setStretch(true);
        iBut[b]->move(0, 0, 1005, 495);
        // The button index is captured by value, because the loop variable is gone by the time a
        // click arrives.
        iBut[b]->onClick = [this, b] { ib7buttonClick(*this, b); };
        iBut[b]->onMouseDown = [this, b](int, int, double, double) { setFace(b, 1); };
        iBut[b]->onMouseUp = [this, b](int, int, double, double) { setFace(b, 0); };
    }
    // Not a decoration: this hidden label's caption is the box's only store of its flags, read
    // back by flags().
    iType = add<Label>(QStringLiteral("iType"));
    iType->setVisible(false);
    ft7exeptionCtrl = add<Label>(QStringLiteral("ft7exeptionCtrl"));
    ft7exeptionCtrl->setCaption(QStringLiteral("MSGBOX"));
    ft7exeptionCtrl->setVisible(false);
    ft7stackCtrl = add<Label>(QStringLiteral("ft7stackCtrl"));
    ft7stackCtrl->setCaption(QStringLiteral("140,140"));
    ft7stackCtrl->setVisible(false);
    timer1 = add<Timer>(QStringLiteral("Timer1"));
    timer1->setInterval(500);
    timer1->setEnabled(false);
    timer1->onTimer = [this] {
        // A false result from tim7tick stops the timer until the attached clock callback starts it
        // again.
        if (!tim7tick(kFormNumber)) timer1->setEnabled(false);
    };

    // Runs on loading, so ib7box must load the form before it sets texts or a gauge value, or they
    // would be wiped here.
    onLoad = [this] {
        QString caption = ut7ownSection();
        if (caption.isEmpty()) caption = QCoreApplication::applicationName();
        setCaption(caption);
        // A loaded box starts from its design state.
        for (Label* l : {iTitle0, iTitle1, iDesc}) l->setCaption(QString());
        iInput->setText(QString());
        iText->setText(QString());
        iFlood->setFloodPercent(-1);
    };
    onActivate = [this] {
        // The callback is handed to the timer module and may be called later, hence the guarded
        // pointer instead of `this`. An interval of 0 or less leaves the timer stopped.
        QPointer<Timer> t(timer1);
        tim7attachClock(kFormNumber, [t](int ms) {
            if (!t) return;
            t->setEnabled(false);
            t->setInterval(ms);
            if (ms > 0) t->setEnabled(true);
        });
        if (g_hooks.formActivated) g_hooks.formActivated(*this);
    };
    onDeactivate = [this] {
        if (g_hooks.formDeactivated) g_hooks.formDeactivated(*this);
    };
    onResize = [this] { layout(); };
    onUnload = [this](int&) {
        // The timer goes with the unloaded form: the next active form takes the clock.
        timer1->setEnabled(false);
        if (this != g_box) return;
        // The new serial tells each waiting ib7box that its box is closed, and quit() wakes its
        // loop to look. Both are needed: the serial alone would leave the loops asleep, and quit()
        // alone would let the wait begin again if a handler had already shown another box.
        ++g_closeSerial;
        for (QEventLoop* l : *g_waits) l->quit();
    };
    onKeyDown = [this](int& k, int& s) { ib7keyDown(*this, k, s); };
    onKeyUp = [this](int& k, int& s) { ib7keyUp(*this, k, s); };
    onKeyPress = [](int& k) {
        // Setting the code to 0 swallows a key the hook refuses.
        if (g_hooks.keyAllowed && !g_hooks.keyAllowed(k)) k = 0;
    };
    move(0, 0, 6000, 1600);
}

// An empty or unreadable caption converts to 0, which is the set with OK alone.
ib7Flags InfoBoxFrm::flags() const { return ib7Flags(iType->caption().toLongLong()); }

// Repaints one button in the given state, with the caption the current flags give it. Flags
// changed later do not change a face already set; layout() refreshes the visible ones.
void InfoBoxFrm::setFace(int b, int state)
{
    if (b < 0 || b > 4) return;
    face_[b] = state;
    iBut[b]->setPicture(buttonFace(kFaceRow[b], state, buttonLabel(ib7answerOf(b, flags() & 15))));
}

// Places everything for the current flags and form size, in twips. The buttons come first because
// their width decides how much is left for the main panel. Gauge, input line and text area share
// one place, and if several bits are set they win in that order.
void InfoBoxFrm::layout()
{
    // Cut to 16 bits so that the sign extension of a negative value adds no further bits.
    const ib7Flags f = flags() & 0xFFFF;
    const int tx = Screen::twipsPerPixelX(), ty = Screen::twipsPerPixelY();
    int column = 0, textLeft = 945, y = 1170;
    const int x = scaleWidth() - iBut[0]->width() + tx;
    // Starts one pixel above the form so that the borders overlap. With 15 twips to the pixel and
    // buttons 495 high, the tops fall at -15, 530 and 1075, since each step is 495 * 1.1 rounded
    // to 545. Hidden buttons leave no gap.
    int y0 = -ty;
    for (int b = 0; b < 5; ++b) {
        if (visibleButton(f, b)) {
            setFace(b, 0);
            iBut[b]->move(x, y0);
            iBut[b]->setVisible(true);
            y0 += int(std::lround(iBut[b]->height() * 1.1));
            column = iBut[b]->width() - tx;
        } else {
            iBut[b]->setVisible(false);
        }
    }
    const int icon = (f >> 4) & 15;
    if (icon == 15) {
        iIcon->setVisible(false);
        textLeft = 210;
    } else {
        iIcon->setPicture(iconCell(icon));
        iIcon->setVisible(true);
        textLeft = 945;
    }
    // One pixel larger than the form on each side, so the panel's own outline falls outside.
    // Without buttons the column is 0 and the panel takes the full width.
    panel0->move(-tx, -ty, scaleWidth() - column + 2 * tx, scaleHeight() + 2 * ty);
    const int pw = panel0->width(), ph = panel0->height();
    bool flood = true;
    if (f & IB7_GAUGE) {
        iFlood->move(210, 1170, pw - 520, 270);
        // A gauge value already set is kept, so ib7progress can set the percent before the box is
        // laid out. -1 would draw no gauge at all.
        if (iFlood->floodPercent() < 0) iFlood->setFloodPercent(0);
        y += 300;
        iInput->setVisible(false);
        iText->setVisible(false);
    } else if (f & IB7_INPUT) {
        iFlood->setFloodPercent(-1);
        iFlood->move(210, 1170, pw - 520, 255);
        iInput->move(tx, ty, iFlood->width() - 45, 210);
        y += 300;
        iInput->setVisible(true);
        iText->setVisible(false);
    } else if (f & IB7_TEXT) {
        iFlood->setFloodPercent(-1);
        // With a description the two share the space: a panel height of 4000 gives (4000 - 1425) /
        // 2 = 1287 for the text, and the description begins below it with a gap of 160.
        const int h = (f & IB7_DESC) ? (ph - 1170 - 255) / 2 : ph - 1170 - 255;
        iFlood->move(210, 1170, pw - 520, h);
        iText->move(tx, ty, iFlood->width() - 45, iFlood->height() - 45);
        y = 1170 + iFlood->height() + 160;
        iText->setVisible(true);
        iInput->setVisible(false);
    } else {
        flood = false;
        iFlood->setFloodPercent(-1);
    }
    iFlood->setVisible(flood);
    auto titles = [&](int height) {
        iTitle1->move(textLeft, 120, pw - 225 - textLeft, height);
        iTitle0->move(textLeft + tx, 135, pw - 225 - textLeft, height);
    };
    if (f & IB7_DESC) {
        titles(ph - 270);
        iDesc->move(210, y, pw - 520, ph - y - 90);
        iDesc->setVisible(true);
    } else {
        iDesc->setVisible(false);
        // With a field below, the title is held to 975 so that it ends above 1170, where the field
        // begins.
        titles((f & (IB7_GAUGE | IB7_INPUT | IB7_TEXT)) ? 975 : ph - 270);
    }
}

// --- Test seam state -------------------------------------------------------------------

namespace {

// One queued reply to a modal box. An answer of 0 means closing without a button, and hasText
// separates typing an empty text from leaving the default alone.
struct Scripted {
    ib7Answer answer = 0;
    bool hasText = false;
    QString text;
};

// State of the test seam: separate queues for boxes that wait and boxes that do not, plus a
// fallback for the modal ones, where -1 means there is none.
struct Seam {
    bool on = false;
    bool envRead = false;
    std::deque<Scripted> modal;
    std::deque<ib7Answer> modeless;
    int fallback = -1;
    std::function<void(InfoBoxFrm&)> look;
    std::vector<ib7seam::Box> boxes;
    QString logPath;
};
Seam& seam()
{
    // Allocated once and not freed, so it can still be used while static objects are being
    // destroyed.
    static Seam* s = new Seam;
    return *s;
}

// Keeps a log record on one line with its columns intact: a tab becomes backslash and t, and the
// backslash itself is doubled so that the text can be read back without doubt.
QString escapeField(const QString& s)
{
    QString r;
    r.reserve(s.size());
    for (QChar c : s) {
        switch (c.unicode()) {
            case '\\': r += QStringLiteral("\\\\"); break;
            case '\n': r += QStringLiteral("\\n"); break;
            case '\r': r += QStringLiteral("\\r"); break;
            case '\t': r += QStringLiteral("\\t"); break;
            default: r += c;
        }
    }
    return r;
}

QString unescapeField(const QString& s) { return fr7seam::unescapeText(s, false); }

void readEnvironment()
{
    Seam& s = seam();
    if (s.envRead) return;
    // Set before the call, so that code reached from the loading which asks again returns at once.
    s.envRead = true;
    fr7seam::fromEnvironment("SUITE_IB7_SCRIPT", "SUITE_IB7_LOG", "ib7: the answer script", ib7seam::enable,
                             ib7seam::setLog, ib7seam::loadScript);
}

// Snapshot of a box for the record. It must be taken while the box is loaded and, for a password,
// while the line still hides its characters, since the secret mark is read from the widget.
ib7seam::Box describe(InfoBoxFrm& box, const QString& kind)
{
    ib7seam::Box b;
    b.kind = kind;
    b.flags = box.flags();
    for (int i = 0; i < 5; ++i)
        if (visibleButton(b.flags, i)) b.buttons << ib7seam::answerName(ib7answerOf(i, b.flags & 15));
    b.icon = (b.flags >> 4) & 15;
    b.percent = box.iFlood->floodPercent();
    // Without the gauge bit a leftover value in the panel would be misleading, so the record says
    // -1.
    if (!(b.flags & IB7_GAUGE)) b.percent = -1;
    b.title = box.iTitle1->caption();
    b.description = box.iDesc->caption();
    b.secret = (b.flags & IB7_INPUT) && fr7seam::isSecretInput(box.iInput->widget());
    return b;
}

void record(const ib7seam::Box& b)
{
    Seam& s = seam();
    s.boxes.push_back(b);
    if (s.logPath.isEmpty()) return;
    fr7seam::appendLogLine(s.logPath, ib7seam::logLine(b));
}

// Records the box first, marked as unscripted, so that the log names the box that stopped the run;
// qFatal then ends the process.
[[noreturn]] void scriptError(ib7seam::Box b, const char* why)
{
    b.unscripted = true;
    record(b);
    qFatal("ib7: %s for the box \"%s\" (buttons %s)", why, qPrintable(escapeField(b.title)),
           qPrintable(b.buttons.join(QLatin1Char(','))));
}

// Finds the visible button that stands for an answer, or -1. Retry in set 2 is button 1, while in
// set 3 the same button is Yes and Retry has no button.
int buttonFor(ib7Flags f, ib7Answer a)
{
    for (int b = 0; b < 5; ++b)
        if (visibleButton(f, b) && ib7answerOf(b, f & 15) == a) return b;
    return -1;
}

// A scripted modal box: answered from the queue instead of waiting.
void answerScripted(InfoBoxFrm& box)
{
    Seam& s = seam();
    const ib7Flags f = box.flags();
    ib7seam::Box rec = describe(box, QStringLiteral("modal"));
    // The observer runs before the queue is read, so it can inspect the box or still add the
    // answer for it.
    if (s.look) s.look(box);
    Scripted sc;
    if (!s.modal.empty()) {
        sc = s.modal.front();
        s.modal.pop_front();
    } else if (s.fallback >= 0) {
        sc.answer = ib7Answer(s.fallback);
        // A notice with OK alone has no choice to make: the default answer closes it.
        if (buttonFor(f, sc.answer) < 0 && buttonFor(f, IB7_OK) >= 0 && buttonFor(f, IB7_CANCEL) < 0
            && buttonFor(f, IB7_NO) < 0)
            sc.answer = IB7_OK;
    } else {
        scriptError(rec, "no scripted answer");
    }
    if (sc.hasText) {
        if (f & IB7_INPUT)
            box.iInput->setText(sc.text);
        else if (f & IB7_TEXT)
            box.iText->setText(sc.text);
    }
    if (sc.answer != 0) {
        const int b = buttonFor(f, sc.answer);
        if (b < 0) {
            rec.answer = sc.answer;
            scriptError(rec, "the scripted answer has no button");
        }
        ib7buttonClick(box, b);
    }
    // Covers an answer of 0 and a click the hook refused: the box must not stay open, as the
    // caller is not waiting in an event loop here.
    if (box.isLoaded()) box.unload();
    rec.answer = g_lastAnswer;
    rec.text = g_lastTyped;
    record(rec);
}

void modelessShown(InfoBoxFrm& box)
{
    Seam& s = seam();
    record(describe(box, QStringLiteral("modeless")));
    // A box without buttons, such as a waiting notice, takes nothing from the queue, so the
    // answers stay in step with the boxes that can be clicked.
    if (s.modeless.empty() || ib7buttonMask(box.flags()) == 0) return;
    const ib7Answer a = s.modeless.front();
    s.modeless.pop_front();
    QPointer<InfoBoxFrm> guard(&box);
    // The click runs later, from the event loop. If the box was closed in between, the serial has
    // moved on and the answer, already taken from the queue, is dropped instead of hitting the
    // next box.
    const unsigned serial = g_closeSerial;
    QTimer::singleShot(0, &box, [guard, a, serial] {
        if (!guard || !guard->isLoaded() || g_closeSerial != serial) return;
        InfoBoxFrm& b = *guard;
        ib7seam::Box rec = describe(b, QStringLiteral("click"));
        const int button = buttonFor(b.flags(), a);
        if (button < 0) {
            rec.answer = a;
            scriptError(rec, "the scripted answer has no button");
        }
        ib7buttonClick(b, button);
        rec.answer = g_lastAnswer;
        rec.text = g_lastTyped;
        record(rec);
    });
}

} // namespace

// --- The engine ----------------------------------------------------------------------

InfoBoxFrm& ib7form()
{
    if (!g_box) {
        g_box = new InfoBoxFrm;
        fr7seam::watchPlaces(*g_box); // with SUITE_FORM_PLACES, a test from outside sees the box
    }
    return *g_box;
}

// Takes the number ib7newBox returned, counted from 1; anything else gives a null pointer.
InfoBoxFrm* ib7extraBox(int number)
{
    if (number < 1 || number > int(g_extra->size())) return nullptr;
    return (*g_extra)[number - 1];
}

std::int16_t ib7currentBase() { return g_currentBase; }

// Sends plain messages and handler errors to ib7note. ib7box calls it when needed; a program that
// wants handler errors shown before its first box calls it itself.
void ib7install()
{
    g_installed = true;
    setPlainMessageProc([](const QString& text) { ib7note(text); });
    // An error thrown inside a control's handler is shown, not only logged.
    forms::onHandlerError = [](const QString& where, const QString& what) {
        suiteBeep();
        ib7note(QStringLiteral("Błąd w obsłudze zdarzenia ") + where + QStringLiteral(": ") + what);
    };
}

void ib7setBalloonHooks(ib7BalloonHooks hooks) { g_hooks = std::move(hooks); }

namespace {

// The size a box asked with width or height 0 needs for its texts: the widest line of the
// title (bold) or of the description beside the icon and the button column, and the
// wrapped texts' height below each other, within the screen.
void fitToTexts(InfoBoxFrm& box, ib7Flags flags, const QString& title, const QString& description, int& width,
                int& height)
{
    // Both are divisors or factors below, so neither may be 0.
    const int tx = std::max(1, Screen::twipsPerPixelX()), ty = std::max(1, Screen::twipsPerPixelY());
    const QFontMetrics bold = box.iTitle1->widget()->fontMetrics();
    const QFontMetrics regular = box.iDesc->widget()->fontMetrics();
    const bool desc = (flags & IB7_DESC) != 0;
    const int textLeft = ((flags >> 4) & 15) == 15 ? 210 : 945;
    const bool buttons = ib7buttonMask(flags) != 0;
    const int column = buttons ? box.iBut[0]->width() : 0;
    auto widest = [](const QFontMetrics& fm, const QString& text) {
        int w = 0;
        // Runs of line ends count as one break, which suits the "\n\r" pairs of ib7errorMessage.
        for (const QString& line : text.split(QRegularExpression(QStringLiteral("[\r\n]+"))))
            w = std::max(w, fm.horizontalAdvance(line));
        return w;
    };
    if (width <= 0) {
        // At 15 twips to the pixel, a title line of 200 pixels with a picture and buttons needs
        // 945 + 3000 + 225 + 240 = 4410, plus 1005 for the column: 5415.
        int need = textLeft + widest(bold, title) * tx + 225 + 240;
        if (desc) need = std::max(need, 210 + widest(regular, description) * tx + 520 + 240);
        // The upper limit is 80 percent of the screen but at least 4500, since std::clamp requires
        // the upper bound not to be below the lower.
        width = std::clamp(need + column, 4500, std::max(4500, Screen::width() * 8 / 10));
    }
    if (height <= 0) {
        const int pw = width - column;
        const auto wrapped = [](const QFontMetrics& fm, const QString& text, int px) {
            QString t = text;
            // Only "\n" is left to break lines, so a pair of line ends is not measured as two.
            t.remove(QLatin1Char('\r'));
            return fm.boundingRect(QRect(0, 0, std::max(1, px), 100000), Qt::TextWordWrap, t).height();
        };
        int need = 120 + wrapped(bold, title, (pw - 225 - textLeft) / tx) * ty + 270;
        if (flags & (IB7_GAUGE | IB7_INPUT)) need = std::max(need, 1170 + 300 + 270);
        // The description begins at 1170 or below the title, whichever is lower, as in layout().
        if (desc) need = std::max(need, 1170) + wrapped(regular, description, (pw - 520) / tx) * ty + 90 + 120;
        int buttonsH = 0;
        for (int b = 0; b < 5; ++b)
            if (visibleButton(flags, b)) buttonsH += int(std::lround(box.iBut[b]->height() * 1.1));
        // Three buttons of 495 need 3 * 545 + 120 = 1755, which wins over a short title; the least
        // height is 1380.
        height = std::clamp(std::max({need, buttonsH + 120, 1380}), 1380, std::max(1380, Screen::height() * 9 / 10));
    }
}

// The window keeps its focused control while hidden: the input line of an earlier box,
// hidden by this box's layout, would take the keys unseen (Return pressed, but its release
// never reaching the box). The box itself takes them then, as when nothing has the focus.
void dropHiddenFocus(InfoBoxFrm& box)
{
    QWidget* focused = box.window()->focusWidget();
    if (focused && !focused->isVisibleTo(box.window())) focused->clearFocus();
}

// Paints the progress box, which stays on the screen while its caller works on without letting
// events run (a long check of the data): a window is painted only once the window system has shown it,
// so the events of the window system alone run until then (no input, timers or sockets), within
// a bound, and the whole box is painted now; an update later paints it again.
void paintNow(InfoBoxFrm& box)
{
    QWidget* w = box.window();
    QWindow* handle = w->windowHandle();
    constexpr QEventLoop::ProcessEventsFlags only
        = QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers | QEventLoop::X11ExcludeTimers;
    QElapsedTimer waited;
    waited.start();
    QCoreApplication::processEvents(only); // a size given since it was shown, too
    // Waits in steps of 2 ms for at most about half a second. A window that is never exposed, or
    // has no handle yet, must not hold up the caller's work.
    while (handle && !handle->isExposed() && waited.elapsed() < 500) {
        QThread::msleep(2);
        QCoreApplication::processEvents(only);
    }
    w->repaint();
}

} // namespace

// For callers with no text to pass or receive. Anything typed is dropped here, though it stays in
// g_lastTyped until the next box.
ib7Answer ib7box(ib7Flags flags, const QString& title, const QString& description, int width, int height)
{
    QString text;
    return ib7box(flags, title, description, width, height, text);
}

// The common path of all the box calls. For a modal box it returns after a close, with the answer
// or 0 if no button was used. For others it returns at once with 0, and ib7lastAnswer gives the
// answer later. With an input or text bit, `text` is the start value and is overwritten on return,
// after Cancel as well.
ib7Answer ib7box(ib7Flags flags, const QString& title, const QString& description, int width, int height, QString& text)
{
    if (!g_installed) ib7install();
    readEnvironment();
    InfoBoxFrm& box = ib7form();
    box.load();
    const bool modal = isModal(flags);

    // 1-3: the answer, the flags, the balloon numbers.
    g_lastAnswer = 0;
    g_lastTyped.clear();
    // Must come before ib7prepare and layout(), which read the flags from this label.
    box.iType->setCaption(QString::number(flags));
    if (g_defaultBase == 0) g_defaultBase = 130;
    if (g_defaultId.isEmpty()) g_defaultId = QStringLiteral("MSGBOX");
    if (g_nextBase <= 0) {
        ib7prepare(g_defaultBase, g_stackFlag, g_defaultId);
    } else {
        ib7prepare(g_nextBase, g_stackFlag, g_nextId);
        g_nextBase = 0;
    }
    // 4: the help context.
    box.setProperty("HelpContextID", g_helpContext);

    // 5: placement, with small random terms so that consecutive boxes look distinct; a size of 0
    // is the size the texts need.
    if (width <= 0 || height <= 0) fitToTexts(box, flags, title, description, width, height);
    const double r1 = ut7rnd(), r2 = ut7rnd(), r3 = ut7rnd(), r4 = ut7rnd();
    const double sw = Screen::width(), sh = Screen::height();
    // For random terms from 0 to 1 the top lies between 20 and 40 percent of the free height, and
    // the size grows by up to a tenth.
    const double top = (sh - height) * 0.2 + (sh - height) * 0.2 * r2;
    const int w = int(std::lround(width + width * 0.1 * r3));
    const int h = int(std::lround(height + height * 0.1 * r4));
    if (!box.visible()) {
        box.move(int(std::lround((sw - width) * 0.5 + 300 * r1 - 150)), int(std::lround(top)), w, h);
        box.layout();
    } else if (modal) {
        // A visible box is hidden before it is used modally, which also lets the modality set
        // below take effect. A visible box reused without waiting keeps its place and size.
        box.hide();
        box.move(int(std::lround((sw - width) * 0.3 + (sw - width) * 0.2 * r1)), int(std::lround(top)), w, h);
        box.layout();
    }

    // 6-7: the texts.
    if (!title.isEmpty()) {
        box.iTitle1->setCaption(title);
        box.iTitle0->setCaption(title);
    }
    box.iDesc->setCaption(description);
    if (flags & IB7_INPUT) {
        box.iInput->setText(text);
        box.iInput->setSelStart(0);
        // The whole default is selected, so the first key typed replaces it.
        box.iInput->setSelLength(int(text.size()));
    } else if (flags & IB7_TEXT) {
        box.iText->setText(text);
        box.iText->setSelStart(0);
        box.iText->setSelLength(box.iText->text().size());
    }

    // 8-9: show it.
    const int pointer = Screen::mousePointer();
    // Boxes of set 15 have no buttons and report work in progress, so they leave the pointer as it
    // is.
    if ((flags & 15) != 15) Screen::setMousePointer(mousePointer::Arrow);
    box.setTopmost((flags & IB7_TOPMOST) != 0);
    const bool scripted = seam().on;
    if (modal) {
        engine::releaseIndexHolds(); // no workstation waits for this one's reader while a person answers
        // Qt applies a changed modality only when a window is next shown, so it is set while the
        // box is hidden and taken back below once it is hidden again.
        if (!box.visible()) box.window()->setWindowModality(Qt::ApplicationModal);
        dropHiddenFocus(box);
        box.show(0);
        if (scripted) {
            answerScripted(box);
        } else {
            const unsigned serial = g_closeSerial;
            // Checked anew whenever the loop ends, as quit() is only a wake-up. The serial catches
            // the case where a handler closed this box and opened another: the shared form is
            // visible again, yet this call must return.
            while (g_closeSerial == serial && box.isLoaded() && box.visible()) {
                QEventLoop loop;
                g_waits->push_back(&loop);
                loop.exec(QEventLoop::DialogExec);
                // Searched by address and removed while `loop` still exists; otherwise the next
                // unload would call quit() on a dead object.
                g_waits->erase(std::find(g_waits->begin(), g_waits->end(), &loop));
            }
        }
        if (!box.visible()) box.window()->setWindowModality(Qt::NonModal);
    } else {
        if (flags & IB7_NOACTIVATE) {
            box.showNoActivate();
        } else {
            dropHiddenFocus(box);
            box.show(0);
        }
        if (!(flags & IB7_TOPMOST)) raiseWindow(box.window());
        // Painted at once, since the caller may go on working without returning to the event loop.
        box.window()->repaint();
        box.panel0->refresh();
        if ((flags & 15) != 15 && !(flags & IB7_NOSYSMODAL)) sw7unlock(qintptr(box.window()->winId()));
        if (scripted) modelessShown(box);
    }
    Screen::setMousePointer(pointer);

    // 10-11.
    if (flags & (IB7_INPUT | IB7_TEXT)) text = g_lastTyped;
    return g_lastAnswer;
}

// -1 asks for a box without buttons that does not wait: -32497 is negative and its low four bits
// are 15. Any other flags lose their sign bit and therefore wait. Descriptions over 450 characters
// get the larger box.
ib7Answer ib7show(ib7Flags flags, const QString& title, const QString& description)
{
    flags = flags == -1 ? -32497 : (flags & 0x7FFF);
    flags |= IB7_TOPMOST;
    int w = 5100, h = 1935;
    if (!description.isEmpty()) {
        flags |= IB7_DESC;
        if (description.size() <= 450) {
            w = 5100;
            h = 3300;
        } else {
            w = 6200;
            h = 4500;
        }
    } else {
        w = title.size() < 114 ? 5100 : 7100;
    }
    return ib7box(flags, title, description, w, h);
}

ib7Answer ib7ask(const QString& title, ib7Flags flags) { return ib7box(flags, title, QString(), 6000, 1530); }

void ib7msg(const QString& title, ib7Flags flags) { ib7box(flags, title, QString(), 6000, 1380); }

// A 0 stands for the usual 6000 or 1380 here, so sizing by the texts cannot be asked for through
// this call.
void ib7msgSized(const QString& title, ib7Flags flags, int width, int height)
{
    ib7box(flags, title, QString(), width == 0 ? 6000 : width, height == 0 ? 1380 : height);
}

// Flags 0 give a box that waits, with OK as its only button.
void ib7note(const QString& title) { ib7box(0, title, QString(), 6000, 1600); }

// 0x421 is set 1 (OK and Cancel) with picture 2. Anything but OK returns an empty string, so a
// caller who must tell Cancel from an empty entry uses ib7inputEx.
QString ib7input(const QString& title, const QString& description, const QString& defaultText)
{
    ib7Flags flags = 0x421;
    if (!description.isEmpty()) flags |= IB7_DESC;
    QString text = defaultText;
    const ib7Answer a = ib7box(flags, title, description, 5100, description.isEmpty() ? 1995 : 2430, text);
    return a == IB7_OK ? text : QString();
}

// Adds the needed bits to the caller's own flags variable, which therefore comes back changed.
// `text` holds what was typed whichever button was used, so the answer must be checked first.
ib7Answer ib7inputEx(const QString& title, const QString& description, QString& text, ib7Flags& flags)
{
    flags |= IB7_INPUT;
    if (!description.isEmpty()) flags |= IB7_DESC;
    return ib7box(flags, title, description, 5100, description.isEmpty() ? 1995 : 2345, text);
}

// Hides the characters by switching the shared form's own input line, so the setting must be
// undone before the next input box. It also has to last through the whole call, because the seam
// reads it to keep the typed text out of the log.
ib7Answer ib7password(const QString& title, const QString& description, QString& text, ib7Flags& flags)
{
    InfoBoxFrm& box = ib7form();
    auto* le = qobject_cast<QLineEdit*>(box.iInput->widget());
    if (le) {
        le->setStyleSheet(QStringLiteral("lineedit-password-character: 35"));
        le->setEchoMode(QLineEdit::Password);
    }
    const ib7Answer a = ib7inputEx(title, description, text, flags);
    if (le) {
        le->setEchoMode(QLineEdit::Normal);
        le->setStyleSheet(QString());
    }
    return a;
}

QString ib7text(const QString& title, const QString& description, const QString& text)
{
    ib7Flags flags = 0x861;
    if (!description.isEmpty()) flags |= IB7_DESC;
    QString t = text;
    const ib7Answer a = ib7box(flags, title, description, 5100, 4000, t);
    return a == IB7_OK ? t : QString();
}

// The low bits of -16305 give set 15, without buttons, and picture 4; being negative, it does not
// wait. The box stays until ib7close or the next box takes the form.
void ib7showWait(const QString& title, const QString& description)
{
    ib7Flags flags = -16305;
    const bool desc = !description.trimmed().isEmpty();
    if (desc) flags |= IB7_DESC;
    // Hands a pending base back to itself, or the default if none is pending, while clearing the
    // stack flag and the identifier.
    ib7setNext(g_nextBase, 0, QString());
    ib7box(flags, title, description, 5100, desc ? 2500 : 1500);
}

// The low bits of -32762 are 6, whose mask 8 shows button 3 alone, which is Cancel. The call does
// not wait, so the caller asks ib7lastAnswer whether it was used.
void ib7showCancel(ib7Flags flags, const QString& title, const QString& description)
{
    flags |= -32762;
    const bool desc = !description.trimmed().isEmpty();
    if (desc) flags |= IB7_DESC;
    ib7setNext(g_nextBase, 0, QString());
    ib7box(flags, title, description, desc ? 5100 : 7100, desc ? 2700 : 1300);
}

// The first call opens the box; later calls, while it is visible, change only the texts and the
// gauge, and `flags` plays no part. Empty texts leave the old ones in place.
void ib7progress(ib7Flags flags, const QString& title, const QString& description, int percent)
{
    // Only the button set and the picture come from the caller. The constants added below have
    // zeros in these eight bits, so they do not disturb them.
    flags &= 0xFF;
    // Set 0 would show an OK button; 15 shows none.
    if ((flags & 15) == 0) flags |= 15;
    percent = std::clamp(percent, 0, 100);
    InfoBoxFrm& box = ib7form();
    if (box.visible()) {
        if (!title.isEmpty()) {
            box.iTitle1->setCaption(title);
            box.iTitle0->setCaption(title);
            box.iTitle1->refresh();
            box.iTitle0->refresh();
        }
        if (!description.isEmpty()) {
            box.iDesc->setCaption(description);
            box.iDesc->refresh();
        }
        box.iFlood->setFloodPercent(percent);
        paintNow(box);
        if (seam().on) {
            ib7seam::Box b = describe(box, QStringLiteral("update"));
            b.percent = percent;
            record(b);
        }
        return;
    }
    box.load();
    box.iFlood->setFloodPercent(percent); // so that the box is recorded with it
    ib7setNext(0, 0, QString());
    if (!description.isEmpty())
        ib7box(flags | -11520, title, description, 5100, 2425);
    else
        ib7box(flags | -11776, title, description, 5100, 2100);
    box.iFlood->setFloodPercent(percent);
    if (box.visible()) paintNow(box);
}

// Does not create the form if no box was ever shown. Unloading also ends a waiting ib7box, which
// then returns 0.
void ib7close()
{
    if (g_box) g_box->unload();
}

// Holds until changed. ib7box puts 130 in place of a base of 0 and "MSGBOX" in place of an empty
// identifier.
void ib7setDefault(std::int16_t base, const QString& identifier)
{
    g_defaultBase = base;
    g_defaultId = identifier;
}

// Prepares the next box only. A base of 0 or less falls back to the default and then to 130, so
// g_nextBase ends up positive and ib7box takes this identifier rather than the default one.
void ib7setNext(std::int16_t base, std::int16_t stackFlag, const QString& identifier)
{
    g_nextBase = base > 0 ? base : (g_defaultBase > 0 ? g_defaultBase : std::int16_t(130));
    g_stackFlag = stackFlag;
    g_nextId = identifier;
}

// Only a positive number is stored, so 0 can be passed to read the current value.
std::int32_t ib7setHelpContext(std::int32_t number)
{
    const std::int32_t previous = g_helpContext;
    if (number > 0) g_helpContext = number;
    return previous;
}

ib7Answer ib7lastAnswer() { return g_lastAnswer; }

// Bit b stands for button b: set 3 gives 14, buttons 1 to 3, and set 8 gives 22, buttons 1, 2 and
// 4. Sets 11 to 15 have no buttons.
int ib7buttonMask(ib7Flags flags)
{
    static const int kMask[16] = {1, 9, 14, 14, 6, 6, 8, 17, 22, 18, 16, 0, 0, 0, 0, 0};
    return kMask[flags & 15];
}

// Gives a button its meaning within a set. Sets 2 and 3 show the same three buttons, but set 2
// reads them as Retry, Abort and Ignore and set 3 as Yes, No and Cancel. It does not check that
// the button is visible.
ib7Answer ib7answerOf(int button, int set)
{
    switch (button) {
        case 0: return IB7_OK;
        case 1: return (set == 2 || set == 5) ? IB7_RETRY : IB7_YES;
        case 2: return set == 2 ? IB7_ABORT : IB7_NO;
        case 3: return set == 2 ? IB7_IGNORE : IB7_CANCEL;
        case 4: return IB7_END;
        default: return IB7_NONE;
    }
}

// Numbers the controls for the balloon help: with base 130, buttons 0 to 3 get 130 to 133 and the
// input or text field 134. Button 4 gets no number. The flags must already be stored in the box.
void ib7prepare(std::int16_t base, std::int16_t stackFlag, const QString& identifier)
{
    InfoBoxFrm& box = ib7form();
    g_currentBase = base;
    const ib7Flags f = box.flags();
    const QString dash = QStringLiteral("- ") + QString::number(base);
    for (int b = 0; b < 4; ++b)
        box.iBut[b]->setTag(ut7tagWithSection(box.iBut[b]->tag(), QStringLiteral("H ") + QString::number(base + b)));
    if (stackFlag != 0) {
        // Without buttons the stack label carries base + 1 instead of base.
        const int n = ib7buttonMask(f) != 0 ? base : base + 1;
        box.ft7stackCtrl->setCaption(QString::number(n) + QLatin1Char(',') + QString::number(n));
        for (int b = 0; b < 4; ++b) box.iBut[b]->setTag(ut7tagWithSection(box.iBut[b]->tag(), dash));
    } else {
        box.ft7stackCtrl->setCaption(QString());
        for (int b = 0; b < 4; ++b) box.iBut[b]->setTag(ut7tagWithoutSection(box.iBut[b]->tag(), QStringLiteral("-")));
    }
    box.ft7exeptionCtrl->setCaption(identifier);
    const QString field = QStringLiteral("H ") + QString::number(base + 4);
    if (f & IB7_INPUT)
        box.iInput->setTag(ut7tagWithSection(box.iInput->tag(), field));
    else if (f & IB7_TEXT)
        box.iText->setTag(ut7tagWithSection(box.iText->tag(), field));
    // Comes last, so the hook sees the finished tags and labels.
    if (g_hooks.formLoaded) g_hooks.formLoaded(box);
}

namespace {
// The button a balloon number names; false (and the diagnostic in the title) when
// the number is not the box's.
bool buttonOfNumber(int number, int* button)
{
    InfoBoxFrm& box = ib7form();
    const int b = number - g_currentBase;
    // Only buttons 0 to 3 have numbers. With base 130, number 135 gives 5 and is refused.
    if (b < 0 || b > 3) {
        const QString d = QStringLiteral("Nieznany bIndex=") + QString::number(b) + QStringLiteral(",hlpI=")
            + QString::number(number) + QStringLiteral(",iCurrHelp=") + QString::number(g_currentBase);
        box.iTitle1->setCaption(d);
        box.iTitle0->setCaption(d);
        return false;
    }
    *button = b;
    return true;
}
} // namespace

// Only `on` equal to 1 highlights; any other value restores the normal face.
bool ib7hotButton(int number, int on)
{
    int b = 0;
    if (!buttonOfNumber(number, &b)) return false;
    ib7form().setFace(b, on == 1 ? 3 : 0);
    return true;
}

// Changes the face only; the click comes with ib7releaseButton.
bool ib7pressButton(int number)
{
    int b = 0;
    if (!buttonOfNumber(number, &b)) return false;
    ib7form().setFace(b, 1);
    return true;
}

// True means the number named a button, not that the click was accepted, as the click hook may
// still refuse it.
bool ib7releaseButton(int number)
{
    int b = 0;
    if (!buttonOfNumber(number, &b)) return false;
    InfoBoxFrm& box = ib7form();
    box.setFace(b, 0);
    ib7buttonClick(box, b);
    return true;
}

// Returns the new box's number for ib7extraBox, which is the size of the list after adding.
int ib7newBox()
{
    g_extra->push_back(new InfoBoxFrm);
    return int(g_extra->size());
}

// Stores a window handle, or 0 for anything not positive, and returns the one before so that a
// caller can put it back.
qintptr sw7unlock(qintptr windowHandle)
{
    const qintptr previous = g_systemModal;
    g_systemModal = windowHandle > 0 ? windowHandle : 0;
    return previous;
}

// The one way a button closes a box, whether by mouse, key, balloon or script. The typed text is
// read before unloading, as a new load empties the fields. A refused click leaves the box open and
// the last answer unchanged.
void ib7buttonClick(InfoBoxFrm& box, int button)
{
    if (button < 0 || button > 4) return;
    const ib7Flags f = box.flags();
    if (g_hooks.clickAllowed && !g_hooks.clickAllowed(*box.iBut[button])) return;
    g_lastAnswer = ib7answerOf(button, f & 15);
    if (f & IB7_INPUT)
        g_lastTyped = box.iInput->text();
    else if (f & IB7_TEXT)
        g_lastTyped = box.iText->text();
    else
        g_lastTyped.clear();
    box.hide();
    box.unload();
}

// The press only shows the pressed face and remembers the key; the click follows in ib7keyUp. A
// key whose button is not visible passes through, so in an input box of set 1 Space and Backspace
// still reach the line.
void ib7keyDown(InfoBoxFrm& box, int& keyCode, int shift)
{
    const ib7Flags f = box.flags();
    auto press = [&](int b) {
        box.setFace(b, 2);
        g_buttonKey = keyCode;
        keyCode = 0;
    };
    switch (keyCode) {
        case vbKey::Back:
            if (visibleButton(f, 2)) press(2);
            return;
        case vbKey::Space:
            if (visibleButton(f, 1)) press(1);
            return;
        case vbKey::F1 + 11: // F12
            if (visibleButton(f, 4)) press(4);
            return;
        case vbKey::Escape:
            // Cancel takes Escape where it is shown. Otherwise button 2 does, without a pressed
            // face: in a Yes/No box of set 4, Escape answers No on release.
            if (visibleButton(f, 3)) {
                press(3);
            } else if (visibleButton(f, 2)) {
                g_buttonKey = keyCode;
                keyCode = 0;
            }
            return;
        case vbKey::Return: {
            // The text area is shown when neither the gauge nor the input line wins over it.
            const bool textArea = (f & IB7_TEXT) && !(f & (IB7_GAUGE | IB7_INPUT));
            if (visibleButton(f, 0) && (!textArea || (shift & ShiftMask))) {
                press(0);
            } else if (isModal(f) && (ib7buttonMask(f) & 15)) {
                g_buttonKey = keyCode;
                keyCode = 0;
            }
            return;
        }
        default:
            if (g_hooks.keyAllowed && !g_hooks.keyAllowed(keyCode)) {
                keyCode = 0;
                return;
            }
            // Another permitted key pressed in between cancels the pending click.
            g_buttonKey = 0;
            return;
    }
}

void ib7keyUp(InfoBoxFrm& box, int& keyCode, int)
{
    // Ignores the release of a key that was not taken by this box, such as a Return pressed in the
    // window before it.
    if (g_buttonKey == 0 || keyCode != g_buttonKey) return;
    const ib7Flags f = box.flags();
    int b = -1;
    switch (g_buttonKey) {
        // The button is worked out again from the current flags, since the shared form may show
        // another box by now.
        case vbKey::Return: b = visibleButton(f, 0) ? 0 : visibleButton(f, 1) ? 1 : -1; break;
        case vbKey::Space: b = visibleButton(f, 1) ? 1 : -1; break;
        case vbKey::Back: b = visibleButton(f, 2) ? 2 : -1; break;
        case vbKey::F1 + 11: b = visibleButton(f, 4) ? 4 : -1; break;
        case vbKey::Escape: b = visibleButton(f, 3) ? 3 : visibleButton(f, 2) ? 2 : -1; break;
        default: break;
    }
    if (b < 0) return;
    box.setFace(b, 0);
    g_buttonKey = 0;
    keyCode = 0;
    ib7buttonClick(box, b);
}

// --- The error report ------------------------------------------------------------------

bool ib7errorOfferNo = false;
// Result of the last ib7error that did not end the program: true for No and also for a box closed
// without an answer.
bool ib7errorNotYes = false;

// Puts the message first and a heading chosen by the number's range after it. Below -1000 and
// above 6000 is one group, -1000 to -1 the data server, and 0 has its own text; above that the
// limits 1000, 2000, 4000, 5000 and 6000 belong to the lower group.
QString ib7errorMessage(std::int16_t number, const QString& text)
{
    const QString lb = QStringLiteral("\n\r");
    const QString n = QString::number(number);
    QString heading, body = text;
    if (number < -1000 || number > 6000) {
        heading = QStringLiteral("Komunikat dla autorów.(") + n + QStringLiteral(") - proszę kontynuować pracę.");
    } else if (number < 0) {
        heading = QStringLiteral("Błąd pracy serwera danych nr ") + n + lb;
        QString line;
        switch (number) {
            case -120:
                line = QStringLiteral("Brak wolnego miejsca na dysku!");
                // Replaces the passed text altogether; -30 below keeps it and adds advice.
                body = QStringLiteral(
                    "Proszę zakończyć pracę, usunąć niekonieczne programy i dane z dysku i rozpocząć pracę jeszcze "
                    "raz. (Można również: kupić większy dysk twardy lub użyć programów kompresujących dane, np. "
                    "STACKER ");
                break;
            case -110: line = QStringLiteral("Aplikacja nie może odblokować danych"); break;
            case -90: line = QStringLiteral("Aplikacja nie może usunąć danych"); break;
            case -70: line = QStringLiteral("Problemy z dostępem do danych lub brak danych na dysku."); break;
            case -60: line = QStringLiteral("Aplikacja nie może otworzyć danych"); break;
            case -50: line = QStringLiteral("Aplikacja nie może zablokować danych"); break;
            case -40: line = QStringLiteral("Aplikacja nie może zapisać rozmiaru danych"); break;
            case -30:
                line = QStringLiteral("Aplikacja nie może określić rozmiaru danych");
                body = text + lb
                    + QStringLiteral("Proszę wyjść z Windows i spróbować uruchomić wszystko jeszcze raz. Jeżeli to nie "
                                     "pomaga to: ODTWÓRZ DANE...");
                break;
            case -20: line = QStringLiteral("Aplikacja nie może utworzyć danych"); break;
            case -10: line = QStringLiteral("Aplikacja nie może zamknąć danych"); break;
            // An unlisted number adds no line to the heading and marks the body with a row of
            // stars.
            default: body = QStringLiteral(" ****************************** ") + lb + text; break;
        }
        if (!line.isEmpty()) heading += line + lb;
    } else if (number == 0) {
        heading = lb + QStringLiteral("Aplikacja może działać dalej.") + lb
            + QStringLiteral("Proszę nacisnąć 'TAK' (lub 'OK') aby kontynuować pracę.");
        body = QStringLiteral(
                   "Nieoczekiwany sygnał z dolnych warstw systemu obsługi baz danych. Najprawdopodobniej nic się nie "
                   "stało...")
            + lb + lb + text;
    } else if (number <= 1000) {
        heading = QStringLiteral("Błąd w pracy aplikacji nr ") + n;
    } else if (number <= 2000) {
        heading = QStringLiteral("Błąd logiczny w programie nr ") + n;
    } else if (number <= 4000) {
        heading = QStringLiteral("Pomyłka w programie(") + n + QStringLiteral(") - proszę kontynuować pracę.");
    } else if (number <= 5000) {
        heading = QStringLiteral("Błąd użytkownika aplikacji nr ") + n + QStringLiteral(" - proszę poprawić.");
    } else {
        heading = QStringLiteral("Błąd instalacji systemu.(") + n
            + QStringLiteral(") - wybrana opcja nie może być uruchoniona .");
    }
    return body + lb + lb + heading;
}

// 152 is picture 9 with set 8 (Yes, No, End); 153 is the same with set 9, without No.
// ib7errorOfferNo counts for one report, so the caller sets it before each call that should offer
// No. End leaves ib7errorNotYes as it was.
void ib7error(std::int16_t number, const QString& text, const QString& caption)
{
    (void)caption; // names the continue choice for the caller; the buttons are pictures
    Screen::setMousePointer(mousePointer::Default);
    const ib7Answer a = ib7box(ib7errorOfferNo ? 152 : 153, ib7errorMessage(number, text), QString(), 6000, 4000);
    if (a == IB7_END) {
        ib7errorOfferNo = false;
        appEnd();
        return;
    }
    ib7errorNotYes = a != IB7_YES;
    ib7errorOfferNo = false;
}

// --- Test seam API ---------------------------------------------------------------------

namespace ib7seam {

// Empties the queues and the recorded boxes, so it has to come before answers are queued or a
// script is loaded. The log path and the observer are kept.
void enable()
{
    Seam& s = seam();
    s.on = true;
    s.modal.clear();
    s.modeless.clear();
    s.fallback = -1;
    s.boxes.clear();
}

void disable()
{
    Seam& s = seam();
    s.on = false;
    // Marks the environment as read, so that a later box does not switch the seam on again from
    // there.
    s.envRead = true;
    s.modal.clear();
    s.modeless.clear();
    s.logPath.clear();
    s.look = nullptr;
}

bool enabled()
{
    readEnvironment();
    return seam().on;
}

void answer(ib7Answer a) { seam().modal.push_back({a, false, QString()}); }
void answer(ib7Answer a, const QString& typed) { seam().modal.push_back({a, true, typed}); }
void answerModeless(ib7Answer a) { seam().modeless.push_back(a); }
void setDefault(int a) { seam().fallback = a; }
// Counts the modal queue only; answers for boxes that do not wait are left out.
int pendingAnswers() { return int(seam().modal.size()); }
void onShown(std::function<void(InfoBoxFrm&)> look) { seam().look = std::move(look); }
const std::vector<Box>& boxes() { return seam().boxes; }
void clearBoxes() { seam().boxes.clear(); }

QString answerName(ib7Answer a)
{
    static const char* kNames[] = {"", "OK", "Cancel", "Abort", "Retry", "Ignore", "Yes", "No", "End"};
    return a >= 0 && a <= 8 ? QString::fromLatin1(kNames[a]) : QString::number(a);
}

// Accepts 0 to 8 or an answer's English name in any case, so "6" and "yes" are the same;
// everything else gives -1. 0 is valid and closes a box without a button.
int parseAnswer(const QString& s)
{
    const QString t = s.trimmed();
    bool ok = false;
    const int n = t.toInt(&ok);
    if (ok) return n >= 0 && n <= 8 ? n : -1;
    for (int a = 1; a <= 8; ++a)
        if (t.compare(answerName(ib7Answer(a)), Qt::CaseInsensitive) == 0) return a;
    return -1;
}

// Each line is an answer, optionally followed by one space and the text to type, or "modeless" or
// "default" and an answer: "OK a\tb" types a, a tab and b, then clicks OK. Lines accepted before a
// bad one stay queued.
bool loadScript(const QString& path, QString* error)
{
    Seam& s = seam();
    bool refused = false;
    const bool read = fr7seam::readScriptLines(path, nullptr, [&](const QString& line, int number) {
        const qsizetype sp = line.indexOf(QLatin1Char(' '));
        const QString head = sp < 0 ? line.trimmed() : line.left(sp).trimmed();
        const QString rest = sp < 0 ? QString() : line.mid(sp + 1);
        auto bad = [&] {
            if (error) *error = QStringLiteral("wiersz %1: \"%2\"").arg(number).arg(line);
            // Remembered so that the message naming the bad line is not replaced by the one about
            // opening the file.
            refused = true;
            return false;
        };
        if (head.compare(QStringLiteral("modeless"), Qt::CaseInsensitive) == 0
            || head.compare(QStringLiteral("default"), Qt::CaseInsensitive) == 0) {
            const int a = parseAnswer(rest);
            if (a < 0) return bad();
            if (head.compare(QStringLiteral("modeless"), Qt::CaseInsensitive) == 0)
                s.modeless.push_back(ib7Answer(a));
            else
                s.fallback = a;
            return true;
        }
        const int a = parseAnswer(head);
        if (a < 0) return bad();
        if (sp < 0)
            s.modal.push_back({ib7Answer(a), false, QString()});
        else
            s.modal.push_back({ib7Answer(a), true, unescapeField(rest)});
        return true;
    });
    if (!read && !refused && error) *error = QStringLiteral("nie można otworzyć pliku");
    return read;
}

void setLog(const QString& path) { seam().logPath = path; }

// Nine columns divided by tabs, in the order readLog expects, so both must change together. An
// unscripted box has "!" instead of its answer, and a secret text is masked.
QString logLine(const Box& b)
{
    const QStringList fields = {b.kind,
                                b.unscripted ? QStringLiteral("!") : QString::number(b.answer),
                                b.buttons.join(QLatin1Char(',')),
                                QString::number(b.flags),
                                QString::number(b.icon),
                                QString::number(b.percent),
                                escapeField(b.title),
                                escapeField(b.description),
                                b.secret ? fr7seam::maskOf(b.text) : escapeField(b.text)};
    return fields.join(QLatin1Char('\t'));
}

// Reverses logLine. Lines without exactly nine columns, such as the empty one after the last line
// end, are skipped, and a file that cannot be opened gives the same empty result as an empty log.
std::vector<Box> readLog(const QString& path)
{
    std::vector<Box> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return out;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        const QStringList p = line.split(QLatin1Char('\t'));
        if (p.size() != 9) continue;
        Box b;
        b.kind = p[0];
        b.unscripted = p[1] == QStringLiteral("!");
        b.answer = b.unscripted ? 0 : ib7Answer(p[1].toInt());
        b.buttons = p[2].isEmpty() ? QStringList() : p[2].split(QLatin1Char(','));
        b.flags = ib7Flags(p[3].toLongLong());
        b.icon = p[4].toInt();
        b.percent = p[5].toInt();
        b.title = unescapeField(p[6]);
        b.description = unescapeField(p[7]);
        // For a secret box this is the mask, not what was typed, and the secret mark itself is not
        // in the log.
        b.text = unescapeField(p[8]);
        out.push_back(b);
    }
    return out;
}

} // namespace ib7seam
