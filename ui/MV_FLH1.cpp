#include "ui/MV_FLH1.h"

#include "ui/MV_FRM.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_PLGUT.h"
#include "ui/MV_TIMER.h"
#include "ui/MV_UTILS.h"
#include "ui/PlugFrm.h"

#include "platform/dde/dde.h"
#include "platform/forms/forms.h"
#include "platform/forms/links.h"
#include "platform/system/sysproc.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <cmath>

using forms::Control;
using forms::Form;
using forms::Screen;

namespace {

// Balloon client state.
std::int32_t g_delay = 0;
std::int32_t g_hideDelay = 0;
int16 g_linkState = 0;
int16 g_lastNumber = 0;
int g_lastRow = -1;
bool g_sending = false;
long g_sentCount = 0;
int16 g_suppress = 0;
// A balloon was asked for since the last hiding at once: a key typed takes it away.
bool g_balloonOut = false;
// The pointer left a control while its balloon stood: the hide asked then is kept by the tip
// server while the pointer is on the balloon itself, so the next move onto a control without
// a balloon asks again.
bool g_hideOwed = false;
std::function<int(Control&, int)> g_gridField;

// Waited commands and the lesson box.
int16 g_boxAnswer = 0;
ft7boxFrm* g_box = nullptr;

const QString kTipServer = QStringLiteral("tipserver");
// How long a tip server this program started may take to answer: the wait ends as soon as
// it answers, and a loaded machine takes seconds to start it (a second was too short: the
// first program to ask, the suite manager's bar, then had no balloons for its whole run).
constexpr int kTipServerStartMs = 15000;

// The line break of the command sender's messages (line feed first).
const QString kBreak = QStringLiteral("\n\r");

QString programName() { return forms::linkApplication(); }

} // namespace

// --- Balloons ---------------------------------------------------------------------------

void fh7setBalloonDelay(std::int32_t ms) { g_delay = std::min<std::int32_t>(ms, 5000); }
std::int32_t fh7balloonDelay() { return g_delay; }
int16 fh7linkState() { return g_linkState; }

void fh7setGridFieldHook(std::function<int(Control&, int)> hook) { g_gridField = std::move(hook); }

int16 fh7suppress(int16 value)
{
    const int16 previous = g_suppress;
    if (value >= -1) g_suppress = value;
    return previous;
}

void fh7mouseMove(Control& control, double x, double y)
{
    // 1.
    if (g_suppress != 0) return;
    // 2. The balloon number of the control.
    int n = 0;
    try {
        n = int(ut7itemVal(ut7tagSection(control.tag(), QStringLiteral("H")), 1));
    } catch (...) {
        n = 0;
    }
    // 3.
    if (n == 0) {
        if (g_lastNumber != 0 || g_hideOwed) fh7hideLater();
        g_lastNumber = 0;
        g_hideOwed = false;
        return;
    }
    // 4.
    int cx = 0, cy = 0;
    ut7cursorPos(&cx, &cy);
    const int ix = int(std::lround(x)), iy = int(std::lround(y));
    int left = 0, top = 0, width = 0, height = 0;
    auto* grid = dynamic_cast<forms::Grid*>(&control);
    if (grid && ut7tagHas(control.tag(), QStringLiteral("G"))) {
        // 5. A grid: the cell under the mouse, grown by 50 twips left and right and 150
        // above and below.
        int cl = 0, ct = 0, cw = 0, ch = 0, row = -1;
        const int column = fh7gridCell(*grid, x, y, &cl, &ct, &cw, &ch, &row);
        if (g_gridField && column >= 0) n += g_gridField(control, column);
        if (row != g_lastRow) g_lastNumber = 0;
        g_lastRow = row;
        left = cx - ix + cl - 50;
        top = cy - iy + ct - 150;
        width = cw + 100;
        height = ch + 300;
    } else {
        g_lastRow = -1;
        left = cx - ix;
        top = cy - iy;
        width = control.width();
        height = control.height();
    }
    // 6.
    if (n == g_lastNumber) return;
    // 7.
    fh7hideLater();
    g_lastNumber = int16(n);
    fh7ask(QStringLiteral("%1,%2,%3,%4,%5,%6").arg(programName()).arg(n).arg(left).arg(top).arg(width).arg(height));
}

int fh7gridCell(const forms::Grid& grid, double x, double y, int* left, int* top, int* width, int* height, int* row)
{
    *row = -1;
    *left = *top = *width = *height = 0;
    int bottom = 15;
    for (int r = 0; r < grid.rows(); ++r) {
        const int h = grid.rowHeight(r);
        if (bottom + h > y) {
            *row = r;
            *top = bottom;
            *height = h;
            break;
        }
        bottom += h + 15;
    }
    int right = 15;
    auto scan = [&](int c) {
        const int w = grid.colWidth(c);
        if (right + w > x) {
            *left = right;
            *width = w;
            return true;
        }
        right += w + 15;
        return false;
    };
    for (int c = 0; c < grid.fixedCols() && c < grid.cols(); ++c)
        if (scan(c)) return c;
    for (int c = std::max(grid.leftCol(), grid.fixedCols()); c < grid.cols(); ++c)
        if (scan(c)) return c;
    return -1;
}

bool fh7ask(const QString& request)
{
    if (g_delay <= 0 || g_linkState < 0 || request.isEmpty()) return false;
    tim7delAction(QStringLiteral("FH7ASK"));
    tim7putAction(QStringLiteral("FH7ASK,") + request, g_delay);
    g_balloonOut = true;
    return true;
}

void fh7hideLater()
{
    if (g_linkState < 0 || g_delay <= 0) return;
    if (g_hideDelay == 0) g_hideDelay = 700;
    if (g_delay < g_hideDelay) g_hideDelay = std::int32_t(std::lround(g_delay / 2.0));
    g_hideDelay = std::min<std::int32_t>(g_hideDelay, 700);
    tim7putAction(QStringLiteral("FH7HIDE"), g_hideDelay);
    g_lastNumber = 0;
}

void fh7action(const QString& action)
{
    const QString name = ut7item(action, 1);
    if (name == QLatin1String("FH7ASK")) {
        const qsizetype comma = action.indexOf(QLatin1Char(','));
        fh7send(comma < 0 ? QString() : action.mid(comma + 1));
    } else if (name == QLatin1String("FH7HIDE")) {
        fh7send(QStringLiteral("HIDE"));
        tim7delAction(QStringLiteral("FH7HIDE"));
    }
}

void fh7hideNow()
{
    fh7send(QStringLiteral("FASTHIDE"));
    tim7delAction(QStringLiteral("FH7ASK"));
    tim7delAction(QStringLiteral("FH7HIDE"));
    g_balloonOut = false;
}

void fh7keyTyped()
{
    // A balloon stands beside its control and over its neighbours: once the user types,
    // it would only take the click meant for the next field.
    if (g_balloonOut) fh7hideNow();
}

void fh7mousePressed()
{
    // The balloon on screen goes: it may be another control's, standing where the press is
    // aimed. The pressed control's own balloon, asked for as the pointer came onto it, still
    // comes when the pointer rests there.
    if (!g_balloonOut || g_linkState != 1) return;
    tim7delAction(QStringLiteral("FH7HIDE"));
    fh7send(QStringLiteral("FASTHIDE"));
}

void fh7mouseLeft()
{
    // A balloon not yet shown is not asked for; one shown goes as it goes when the pointer
    // moves onto a control without a balloon.
    tim7delAction(QStringLiteral("FH7ASK"));
    if (g_lastNumber != 0) {
        fh7hideLater();
        g_hideOwed = true;
    }
    g_lastNumber = 0;
    g_lastRow = -1;
}

void fh7windowActivated()
{
    // The balloon on screen may be another program's (the bar's icon that started this
    // program) or this program's own (the button that opened this window): a window that
    // comes up takes it away. A tip server that is not running shows none: it is not
    // started for this.
    if (g_suppress != 0 || g_delay <= 0 || g_linkState < 0) return;
    if (g_linkState == 0) {
        forms::ControlLink& talk = forms::link(*plugFrm().flhTalk);
        (void)talk.setLinkMode(0);
        talk.setLinkTopic(QStringLiteral("TIPSERVER|PlugT"));
        if (!talk.setLinkItem(QStringLiteral("FlyHLine")) || !talk.setLinkMode(2)) return;
        g_linkState = 1;
    }
    fh7hideNow();
}

int16 fh7send(const QString& text)
{
    if (g_sending) return 0;
    ++g_sentCount;
    if (g_linkState < 0 || text.isEmpty()) return 0;
    g_sending = true;
    struct Done {
        ~Done() { g_sending = false; }
    } done;
    forms::Label* talk = plugFrm().flhTalk;
    for (int round = 0;; ++round) {
        const bool cursor = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
        if (cursor) QGuiApplication::setOverrideCursor(Qt::BlankCursor);
        talk->setCaption(text);
        const bool poked = forms::link(*talk).linkPoke().isOk();
        if (cursor) QGuiApplication::restoreOverrideCursor();
        if (poked) {
            Screen::setMousePointer(forms::mousePointer::Default);
            return 1;
        }
        if (round > 0) return -10;
        fh7connect();
        if (g_linkState != 1) return -10;
    }
}

void fh7connect()
{
    if (g_linkState < 0) return;
    forms::ControlLink& talk = forms::link(*plugFrm().flhTalk);
    bool started = false;
    for (;;) {
        (void)talk.setLinkMode(0);
        talk.setLinkTopic(QStringLiteral("TIPSERVER|PlugT"));
        if (talk.setLinkItem(QStringLiteral("FlyHLine")) && talk.setLinkMode(2)) {
            g_linkState = 1;
            return;
        }
        if (started || !sysproc::programExists(pl7programFolder(), kTipServer)) {
            g_linkState = -2;
            return;
        }
        // Once the suite's end was announced the tip server has ended with it: a program
        // still asking its user something does not start it again.
        if (plugSuiteEnds()) return;
        if (!sysproc::startProgram(pl7programFolder(), kTipServer)) {
            g_linkState = -2;
            return;
        }
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        g_linkState = -1;
        started = true;
        // A program just started needs a moment before it answers: give it a second
        // before the one repeated attempt.
        pl7waitForServer(kTipServer, QStringLiteral("PlugT"), kTipServerStartMs);
    }
}

// --- Waited commands --------------------------------------------------------------------

QString ft7execute(const QString& program, const QString& command)
{
    const int pointer = Screen::mousePointer();
    if (pointer == forms::mousePointer::Default) Screen::setMousePointer(forms::mousePointer::Arrow);
    auto restore = [pointer] { Screen::setMousePointer(pointer); };
    PlugFrm& plug = plugFrm();
    forms::ControlLink& slave = forms::link(*plug.TalkSlave);
    const QString topic = program + QStringLiteral("|PlugT");
    int retries = 2;
    bool linked = false;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    for (;;) {
        dde::Status st;
        // 2. TalkSlave follows the program's TalkMaster. It is linked again whenever it
        // is not on that program's topic now (another sender moved it, or the link
        // broke when the program ended).
        if (!linked) {
            if (!program.isEmpty()
                && (slave.linkMode() == 0 || slave.linkTopic().compare(topic, Qt::CaseInsensitive) != 0)) {
                (void)slave.setLinkMode(0);
                slave.setLinkTopic(topic);
                st = slave.setLinkItem(QStringLiteral("TalkMaster"));
                if (st) st = slave.setLinkMode(1);
            }
            if (st) linked = true;
        }
        // 3.
        if (st && !program.isEmpty()) {
            ft7waitPause();
            st = slave.linkExecute(command);
        }
        // 4.
        if (st) {
            restore();
            return plug.TalkSlave->caption();
        }
        // 5.
        if (st.error == dde::Error::Timeout) {
            const ib7Answer a
                = ib7ask(QStringLiteral("ft7execute:") + kBreak + QStringLiteral("Nie mogę się doczekać na odpowiedź:")
                             + kBreak + command + kBreak + QStringLiteral("Czekać dalej?"),
                         4149);
            // The flags' button set offers Retry and No: Retry (or Yes) waits on.
            if (a == IB7_RETRY || a == IB7_YES) continue;
            (void)slave.setLinkMode(0);
            restore();
            return QStringLiteral("*");
        }
        // 6.
        if (retries > 0) {
            --retries;
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            continue;
        }
        ib7showWait(QStringLiteral("ft7execute:") + dde::errorText(st.error) + kBreak + QStringLiteral("Cmd=") + command
                        + kBreak + QStringLiteral("App=") + program,
                    QStringLiteral("Cmd =") + command);
        restore();
        return QStringLiteral("**");
    }
}

void ft7waitPause()
{
    PlugFrm& plug = plugFrm();
    while (plug.TeachON->caption() == QLatin1String("2")) ut7waitEvents(20);
}

void ft7setTalkMaster(const QString& text) { plugFrm().TalkMaster->setCaption(text); }

namespace {
QPointer<Form> g_activateForm;
}

void ft7activate()
{
    if (!g_activateForm) {
        // A modal window active at the first ACTIVATE comes and goes: the form it stands for
        // is the one to remember.
        Form* active = Screen::activeForm();
        while (active && active->owner() && active->window()->windowModality() != Qt::NonModal)
            active = active->owner();
        g_activateForm = active;
    }
    Form* f = g_activateForm.data();
    if (!f) return;
    auto quiet = [](auto&& body) {
        try {
            body();
        } catch (...) {
        }
    };
    quiet([&] {
        if (f->windowState() == 1) f->setWindowState(0);
    });
    quiet([&] {
        const int sw = Screen::width(), sh = Screen::height();
        int left = f->left(), top = f->top();
        const int width = f->width(), height = f->height();
        if (left < 0) left = 0;
        if (top < 0) top = 0;
        if (left > 0 && left + width > sw) left = sw - width;
        if (top + height > sh) top = sh - height;
        if (left != f->left() || top != f->top()) f->move(left, top);
    });
    quiet([&] { ut7bringToFront(*f); });
    // A modal window in use stands in front of the form raised, with the keyboard.
    quiet([&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == f->window() || !modal->isVisible()) return;
        forms::raiseWindow(modal);
        forms::activateWindow(modal);
        forms::bringToFront(modal);
    });
}

// --- The lesson box ------------------------------------------------------------------------

namespace {

QPixmap boxPicture()
{
    QPixmap pm(48, 48);
    pm.fill(Qt::transparent);
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        pm = app->style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(48, 48);
    return pm;
}

} // namespace

ft7boxFrm::ft7boxFrm() : Form(QStringLiteral("ft7boxFrm"))
{
    setBorderStyle(forms::borderStyle::None);
    setControlBox(false);
    setKeyPreview(true);
    setBackColor(forms::rgb(192, 192, 192));
    c7frmHndl = add<forms::Label>(QStringLiteral("c7frmHndl"));
    c7frmHndl->setCaption(QStringLiteral("-11"));
    c7frmHndl->setVisible(false);
    Panel1 = add<forms::Panel3D>(QStringLiteral("Panel1"));
    Panel1->setCaption(QString());
    Panel1->setBackColor(forms::rgb(192, 192, 192));
    Picture1 = add<forms::Image>(QStringLiteral("Picture1"), Panel1);
    Picture1->move(240, 300, 720, 720);
    Picture1->setStretch(true);
    Picture1->setPicture(boxPicture());
    lTitle = add<forms::Label>(QStringLiteral("lTitle"), Panel1);
    lTitle->setBackStyle(0);
    lTitle->setWordWrap(true);
    lTitle->setUseMnemonic(false);
    lTitle->setFontBold(true);
    lTitle->setFontSize(10);
    tText = add<forms::TextBox>(QStringLiteral("tText"), Panel1);
    tText->setMultiLine(true);
    tText->setScrollBars(2);
    tText->setLocked(true);
    tText->setBackColor(forms::rgb(255, 255, 225));
    bClose = add<forms::CommandButton>(QStringLiteral("bClose"), Panel1);
    bClose->setCaption(QStringLiteral("Zamknij"));
    bClose->onClick = [this] { answerAndClose(6); };
    // The yellow frame lines.
    lineTop = add<forms::Label>(QStringLiteral("Line1"), Panel1);
    lineBottom = add<forms::Label>(QStringLiteral("Line2"), Panel1);
    lineLeft = add<forms::Label>(QStringLiteral("Line3"), Panel1);
    lineRight = add<forms::Label>(QStringLiteral("Line4"), Panel1);
    for (forms::Label* l : {lineTop, lineBottom, lineLeft, lineRight}) l->setBackColor(forms::rgb(255, 255, 0));
    move(0, 0, 7200, 3600);

    onLoad = [this] { placeAtLoad(); };
    onResize = [this] { arrange(); };
    onKeyDown = [this](int& keyCode, int&) {
        switch (keyCode) {
            case forms::vbKey::Back:
            case forms::vbKey::Escape:
                keyCode = 0;
                answerAndClose(0);
                break;
            case forms::vbKey::Return:
            case forms::vbKey::Space:
                keyCode = 0;
                answerAndClose(6);
                break;
            default: break;
        }
    };
}

void ft7boxFrm::placeAtLoad()
{
    const int sw = Screen::width(), sh = Screen::height();
    move((sw - width()) / 2, int(std::lround((sh - height()) * 0.66)));
    arrange();
}

void ft7boxFrm::arrange()
{
    const int px = Screen::twipsPerPixelX(), py = Screen::twipsPerPixelY();
    const int w = scaleWidth(), h = scaleHeight();
    Panel1->move(0, 0, std::max(0, w - px), std::max(0, h - py));
    const int pw = Panel1->width(), ph = Panel1->height();
    lTitle->move(1080, 300, std::max(0, w - 1335), 615);
    tText->move(1080, 1065, std::max(0, w - 1335), std::max(0, h - 1275));
    // The button stands in the picture's column, below the picture, left of the text.
    bClose->move(120, std::max(0, ph - 420), 900, 330);
    // Frame lines a pixel wide, 60 twips inside the panel.
    lineTop->move(60, 60, std::max(0, pw - 120), py);
    lineBottom->move(60, ph - 60 - py, std::max(0, pw - 120), py);
    lineLeft->move(60, 60, px, std::max(0, ph - 120));
    lineRight->move(pw - 60 - px, 60, px, std::max(0, ph - 120));
}

void ft7boxFrm::answerAndClose(int16 answer)
{
    g_boxAnswer = answer;
    unload();
}

ft7boxFrm& ft7boxForm()
{
    if (!g_box) g_box = new ft7boxFrm;
    return *g_box;
}

int16 ft7showBox(const QString& title, const QString& text)
{
    ft7boxFrm& box = ft7boxForm();
    box.lTitle->setCaption(title);
    box.tText->setText(text);
    box.show(1);
    return g_boxAnswer;
}

void ft7setBoxAnswer(int16 answer) { g_boxAnswer = answer; }

// --- Start-up and the inert lesson entry points --------------------------------------------

void ft7init()
{
    fr7modules().balloonMouseMove = [](Control& control, double x, double y) { fh7mouseMove(control, x, y); };
    fr7modules().balloonKeyDown = [](Form&) { fh7keyTyped(); };
    fr7modules().balloonMouseDown = [](Control&) { fh7mousePressed(); };
    fr7modules().balloonMouseLeave = [](Control&) { fh7mouseLeft(); };
    fr7modules().balloonActivate = [](Form&) { fh7windowActivated(); };
    tim7setRunner(QStringLiteral("FH7"), [](const QString& text) { fh7action(text); });
    tim7setRunner(QStringLiteral("FT7"), [](const QString& text) { ft7runAction(text); });
}

void ft7formLoad(Form&) { }
void ft7formActivate(Form&) { }
void ft7formDeactivate(Form&) { }
void ft7linkReady() { }
void ft7beforeAction() { }
void ft7afterAction() { }
bool ft7canClick(Control&, int) { return true; }
bool ft7canFocus(Control&) { return true; }
bool ft7canLeave(Control&) { return true; }
bool ft7canCheck(Control&, int) { return true; }
bool ft7canKeyDown(int, int) { return true; }
bool ft7canKeyPress(int) { return true; }
bool ft7canChangeRow(Control&, int, int) { return true; }
int ft7lockedItem() { return 0; }
bool ft7mouseLocked() { return false; }
void fh7changeHelp(Control&, int) { }
void fh7setPosX(int) { }
void fh7setPosY(int) { }
void ft7runAction(const QString&) { }
void ft7controlUsed(Control&) { }
void ft7gridNotify(int) { }
void ft7gridKeyNotify() { }
void ft7pocketNotify(int, const QString&) { }
void ft7notify(const QString&) { }
void ft7guideLink(const QString&) { }

void fh7resetForTests()
{
    g_delay = 0;
    g_hideDelay = 0;
    g_linkState = 0;
    g_lastNumber = 0;
    g_lastRow = -1;
    g_sending = false;
    g_sentCount = 0;
    g_suppress = 0;
    g_balloonOut = false;
    g_hideOwed = false;
    g_gridField = nullptr;
    g_boxAnswer = 0;
    g_activateForm = nullptr;
}
