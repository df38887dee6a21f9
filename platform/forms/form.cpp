#include "platform/forms/form.h"

#include "platform/forms/keys.h"
#include "platform/forms/screen.h"
#include "platform/text/cp1250.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPointer>
#include <QWidget>
#include <QScreen>

#include <algorithm>
#include <stdexcept>

namespace forms {

// The top-level window of a form: hands window events to the form.
class FormWindow : public QWidget {
public:
    explicit FormWindow(Form* f) : form_(f) { }
    Form* form() const { return form_; }

protected:
    bool event(QEvent* e) override
    {
        switch (e->type()) {
            case QEvent::WindowActivate: {
                const bool r = QWidget::event(e);
                form_->windowActivated();
                return r;
            }
            case QEvent::WindowDeactivate: {
                const bool r = QWidget::event(e);
                form_->windowDeactivated();
                return r;
            }
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
                if (form_->windowKey(static_cast<QKeyEvent*>(e))) return true;
                break;
            case QEvent::Move: {
                // A window manager frames the window after it is shown: once the frame is
                // known, a window whose frame would reach past the screen is made to fit.
                const bool r = QWidget::event(e);
                if (!form_->fittedToScreen_ && isVisible() && frameGeometry().size() != geometry().size()) {
                    form_->fittedToScreen_ = true;
                    form_->fitToScreen();
                }
                return r;
            }
            case QEvent::LayoutRequest:
                // The menu bar asks for another height (menus added or hidden on a
                // shown form): the client area follows it.
                form_->layoutClient();
                break;
            default: break;
        }
        return QWidget::event(e);
    }
    void resizeEvent(QResizeEvent* e) override
    {
        QWidget::resizeEvent(e);
        form_->layoutClient();
        form_->windowResized();
    }
    void changeEvent(QEvent* e) override
    {
        QWidget::changeEvent(e);
        if (e->type() == QEvent::WindowStateChange) form_->windowResized();
    }
    void closeEvent(QCloseEvent* e) override
    {
        if (form_->windowCloseRequested())
            e->accept();
        else
            e->ignore();
    }

private:
    Form* form_;
};

namespace {
void (*g_beforeModalWait)() = nullptr;
} // namespace

void setBeforeModalWait(void (*hook)()) { g_beforeModalWait = hook; }

namespace {
// Default size of a new form: 4800 x 3600 twips.
constexpr int kDefaultWidthTw = 4800;
constexpr int kDefaultHeightTw = 3600;

bool isFocusTab(const QKeyEvent* e)
{
    return (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab)
        && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

Form* formOfWindow(QWidget* w)
{
    auto* fw = dynamic_cast<FormWindow*>(w);
    return fw ? fw->form() : nullptr;
}
} // namespace

void activateWindow(QWidget* w)
{
    // Synchronous activation (activateWindow() waits for the platform): the classic
    // Activate and GotFocus have been raised when Show returns.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QApplication::setActiveWindow(w);
    QT_WARNING_POP
}

void raiseWindow(QWidget* w)
{
    // The offscreen platform has no stacking order and warns on every raise.
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) w->raise();
}

Form::Form(const QString& name) : name_(name), window_(std::make_unique<FormWindow>(this))
{
    window_->setAttribute(Qt::WA_DeleteOnClose, false);
    window_->setObjectName(name);
    client_ = new QWidget(window_.get());
    client_->setObjectName(QStringLiteral("client"));
    client_->setAutoFillBackground(true);
    client_->installEventFilter(this);
    client_->setMouseTracking(true);
    window_->setFocusPolicy(Qt::NoFocus);
    setBackColor(backColor_);
    applyWindowFlags();
    window_->resize(Screen::toPixelsX(kDefaultWidthTw), Screen::toPixelsY(kDefaultHeightTw));
    layoutClient();
}

Form::~Form()
{
    destroying_ = true;
    if (modalLoop_) modalLoop_->quit();
    if (window_->isVisible()) handOverModals();
    Screen::formGone(this);
    // Children first (later controls may sit inside earlier containers).
    activeControl_ = focusOwner_ = nullptr;
    order_.clear();
    tabOrder_.clear();
    while (!owned_.empty()) owned_.pop_back();
    client_->removeEventFilter(this);
    window_.reset();
}

void Form::fire(const std::function<void()>& ev, const char* what)
{
    if (ev && !destroying_) detail::guarded(name_ + QLatin1Char('.') + QLatin1String(what), ev);
}

// --- controls ---------------------------------------------------------------------

void Form::adopt(Control* c)
{
    std::unique_ptr<Control> holder(c);
    for (Control* o : order_) {
        if (o->name().compare(c->name(), Qt::CaseInsensitive) != 0) continue;
        if (o->index() == c->index())
            throw std::logic_error("forms: control " + c->displayName().toStdString() + " exists twice on form "
                                   + name_.toStdString());
        if ((o->index() < 0) != (c->index() < 0))
            throw std::logic_error("forms: " + c->name().toStdString()
                                   + " is both a control array and a single control");
    }
    order_.push_back(c);
    owned_.push_back(std::move(holder));
    registerTab(c);
}

void Form::registerTab(Control* c)
{
    switch (c->kind()) {
        case ControlKind::Timer:
        case ControlKind::Menu:
        case ControlKind::Image: return;
        default: break;
    }
    if (std::find(tabOrder_.begin(), tabOrder_.end(), c) != tabOrder_.end()) return;
    c->tabIndex_ = int(tabOrder_.size());
    tabOrder_.push_back(c);
}

// Tab and Shift+Tab walk the controls in TabIndex order (Qt's own focus chain is
// left alone: it cannot be reordered reliably in every Qt version).
Control* Form::nextTabControl(Control* from, bool backwards) const
{
    const int n = int(tabOrder_.size());
    if (n == 0) return nullptr;
    int start = -1;
    for (int i = 0; i < n; ++i)
        if (tabOrder_[i] == from) start = i;
    for (int step = 1; step <= n; ++step) {
        int i = start < 0 ? (backwards ? n - step : step - 1) : ((start + (backwards ? -step : step)) % n + n) % n;
        Control* c = tabOrder_[i];
        if (c->focusable_ && c->tabStop_ && c->widget_ && c->widget_->isVisibleTo(window_.get())
            && c->widget_->isEnabled())
            return c;
    }
    return nullptr;
}

Control* Form::control(const QString& name, int index) const
{
    for (Control* c : order_)
        if (c->index() == (index < 0 ? -1 : index) && c->name().compare(name, Qt::CaseInsensitive) == 0) return c;
    return nullptr;
}

std::vector<Control*> Form::controlArray(const QString& name) const
{
    std::vector<Control*> r;
    for (Control* c : order_)
        if (c->index() >= 0 && c->name().compare(name, Qt::CaseInsensitive) == 0) r.push_back(c);
    std::sort(r.begin(), r.end(), [](Control* a, Control* b) { return a->index() < b->index(); });
    return r;
}

Control* Form::loadElement(const QString& name, int index)
{
    if (index < 0) return nullptr;
    const auto elems = controlArray(name);
    if (elems.empty() || control(name, index)) return nullptr;
    Control* model = elems.front();
    Control* c = model->createSibling(index);
    c->runtimeLoaded_ = true;
    adopt(c);
    c->copyFrom(*model);
    if (onElementLoaded) onElementLoaded(*c);
    return c;
}

bool Form::unloadElement(const QString& name, int index)
{
    Control* c = control(name, index);
    if (!c || !c->runtimeLoaded_) return false;
    order_.erase(std::find(order_.begin(), order_.end(), c));
    auto t = std::find(tabOrder_.begin(), tabOrder_.end(), c);
    if (t != tabOrder_.end()) {
        tabOrder_.erase(t);
        for (int k = 0; k < int(tabOrder_.size()); ++k) tabOrder_[k]->tabIndex_ = k;
    }
    auto o = std::find_if(owned_.begin(), owned_.end(), [c](const auto& p) { return p.get() == c; });
    owned_.erase(o);
    return true;
}

void Form::controlGone(Control* c)
{
    if (activeControl_ == c) activeControl_ = nullptr;
    if (focusOwner_ == c) focusOwner_ = nullptr;
}

// --- properties -------------------------------------------------------------------

QString Form::caption() const { return window_->windowTitle(); }
void Form::setCaption(const QString& c) { window_->setWindowTitle(c); }

int Form::left() const { return Screen::toTwipsX(framePosition().x()); }
int Form::top() const { return Screen::toTwipsY(framePosition().y()); }

bool Form::frameUnheard() const
{
    // Shown, and its frame geometry still its own: Qt has not yet heard of a frame. A window
    // without a frame (the splash) never gets one: its place is Qt's, with no X server asked.
    return window_->isVisible() && !(window_->windowFlags() & Qt::FramelessWindowHint)
        && window_->frameGeometry() == window_->geometry();
}

QPoint Form::framePosition() const
{
    QMargins frame;
    QPoint corner;
    if (frameUnheard() && managerFrame(window_.get(), frame, corner)) return corner - QPoint(frame.left(), frame.top());
    return window_->frameGeometry().topLeft();
}

// The size is the window's own area (the menu bar included), without the window manager's
// frame: the size asked for is the size the window gets, before and after the frame
// arrives, so a size saved at the end and restored at the next start stays the same.
int Form::width() const { return Screen::toTwipsX(window_->geometry().width()); }
int Form::height() const { return Screen::toTwipsY(window_->geometry().height()); }

void Form::move(int l, int t, int w, int h)
{
    // A side not given keeps the size the window has now: a shown window may have been
    // resized by the window manager since the program last gave its size.
    const bool shown = window_->isVisible();
    if (w >= 0)
        wantW_ = w;
    else if (shown && wantW_ >= 0)
        wantW_ = width();
    if (h >= 0)
        wantH_ = h;
    else if (shown && wantH_ >= 0)
        wantH_ = height();
    // A place the program gives a shown window is kept: only the first framing is fitted.
    if (window_->isVisible()) fittedToScreen_ = true;
    const QPoint at(Screen::toPixelsX(l), Screen::toPixelsY(t));
    // The place is the frame's. A shown window that the manager framed before Qt heard of
    // the frame would be moved by its own corner, its title bar pushed off the screen's
    // edge: its own corner is put inside the frame the manager noted.
    QMargins frame;
    QPoint corner;
    if (frameUnheard() && managerFrame(window_.get(), frame, corner))
        window_->setGeometry(QRect(at + QPoint(frame.left(), frame.top()), window_->size()));
    else
        window_->move(at);
    if (w >= 0 || h >= 0) applyOuterSize();
}

void Form::applyOuterSize()
{
    // The size asked for is kept and applied again at Show.
    const QRect inner = window_->geometry();
    const int pw = wantW_ >= 0 ? Screen::toPixelsX(wantW_) : inner.width();
    const int ph = wantH_ >= 0 ? Screen::toPixelsY(wantH_) : inner.height();
    if (pw != inner.width() || ph != inner.height()) window_->resize(qMax(1, pw), qMax(1, ph));
    layoutClient();
    windowResized();
}

void Form::fitToScreen()
{
    QScreen* s = window_->screen();
    if (!s || window_->isMaximized() || window_->isFullScreen()) return;
    const QRect avail = s->availableGeometry();
    const QRect frame = window_->frameGeometry();
    const QRect inner = window_->geometry();
    const int extraW = frame.width() - inner.width(), extraH = frame.height() - inner.height();
    const int w = std::min(inner.width(), avail.width() - extraW);
    const int h = std::min(inner.height(), avail.height() - extraH);
    if (w != inner.width() || h != inner.height()) window_->resize(std::max(1, w), std::max(1, h));
    const int x = std::clamp(frame.x(), avail.left(), std::max(avail.left(), avail.right() + 1 - (w + extraW)));
    const int y = std::clamp(frame.y(), avail.top(), std::max(avail.top(), avail.bottom() + 1 - (h + extraH)));
    if (x != frame.x() || y != frame.y()) window_->move(x, y);
}

void Form::setLeft(int v) { move(v, top()); }
void Form::setTop(int v) { move(left(), v); }
void Form::setWidth(int v) { move(left(), top(), v, -1); }
void Form::setHeight(int v) { move(left(), top(), -1, v); }

int Form::menuHeight() const { return menuBar_ && !menuBar_->isHidden() ? menuBar_->sizeHint().height() : 0; }

int Form::scaleWidth() const { return Screen::toTwipsX(window_->width()); }
int Form::scaleHeight() const { return Screen::toTwipsY(qMax(0, window_->height() - menuHeight())); }

void Form::layoutClient()
{
    const int mh = menuHeight();
    if (menuBar_) menuBar_->setGeometry(0, 0, window_->width(), mh);
    client_->setGeometry(0, mh, window_->width(), qMax(0, window_->height() - mh));
}

QMenuBar* Form::ensureMenuBar()
{
    if (!menuBar_) {
        menuBar_ = new QMenuBar(window_.get());
        menuBar_->setNativeMenuBar(false);
        menuBar_->show();
        layoutClient();
    }
    return menuBar_;
}

QMenuBar* Form::menuBar() const { return menuBar_; }

int Form::windowState() const
{
    const Qt::WindowStates s = window_->windowState();
    if (s & Qt::WindowMinimized) return 1;
    if (s & (Qt::WindowMaximized | Qt::WindowFullScreen)) return 2;
    return 0;
}

void Form::setWindowState(int s)
{
    Qt::WindowStates st = Qt::WindowNoState;
    if (s == 1) st = Qt::WindowMinimized;
    if (s == 2) st = Qt::WindowMaximized;
    if (window_->windowState() == st) return;
    window_->setWindowState(st);
}

void Form::applyWindowFlags()
{
    Qt::WindowFlags f = Qt::Window | Qt::CustomizeWindowHint;
    const bool tool = borderStyle_ == borderStyle::FixedToolWindow || borderStyle_ == borderStyle::SizableToolWindow
        || !showInTaskbar_;
    if (tool) f = Qt::Tool | Qt::CustomizeWindowHint;
    if (borderStyle_ == borderStyle::None) {
        f |= Qt::FramelessWindowHint;
    } else {
        f |= Qt::WindowTitleHint;
        if (controlBox_) {
            f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
            if (borderStyle_ == borderStyle::Sizable) {
                if (minButton_) f |= Qt::WindowMinimizeButtonHint;
                if (maxButton_) f |= Qt::WindowMaximizeButtonHint;
            }
        }
        if (borderStyle_ == borderStyle::FixedSingle || borderStyle_ == borderStyle::FixedDialog
            || borderStyle_ == borderStyle::FixedToolWindow)
            f |= Qt::MSWindowsFixedSizeDialogHint;
    }
    if (topmost_) f |= Qt::WindowStaysOnTopHint;
    if (window_->windowFlags() == f) return;
    const bool wasVisible = window_->isVisible();
    const QRect g = window_->geometry();
    window_->setWindowFlags(f);
    window_->setGeometry(g);
    if (wasVisible) window_->show();
}

void Form::setBorderStyle(int s)
{
    borderStyle_ = qBound(0, s, 5);
    applyWindowFlags();
}
void Form::setControlBox(bool b)
{
    controlBox_ = b;
    applyWindowFlags();
}
void Form::setMinButton(bool b)
{
    minButton_ = b;
    applyWindowFlags();
}
void Form::setMaxButton(bool b)
{
    maxButton_ = b;
    applyWindowFlags();
}
void Form::setShowInTaskbar(bool b)
{
    showInTaskbar_ = b;
    applyWindowFlags();
}
void Form::setTopmost(bool b)
{
    topmost_ = b;
    applyWindowFlags();
}

void Form::setBackColor(Color c)
{
    backColor_ = c;
    QPalette pal = client_->palette();
    pal.setColor(QPalette::Window, toQColor(c));
    client_->setPalette(pal);
}

bool Form::enabled() const { return window_->isEnabled(); }
void Form::setEnabled(bool e) { window_->setEnabled(e); }

QWidget* Form::window() const { return window_.get(); }
QWidget* Form::client() const { return client_; }

bool Form::visible() const { return window_->isVisible(); }
bool Form::isActive() const { return window_->isActiveWindow(); }

// --- lifecycle --------------------------------------------------------------------

void Form::load()
{
    if (loaded_) return;
    loaded_ = true;
    fire(onLoad, "Load");
}

void Form::show(int modal) { doShow(true, modal); }

void Form::setVisible(bool v)
{
    if (v)
        show();
    else
        hide();
}
void Form::showNoActivate() { doShow(false, 0); }

void Form::doShow(bool activate, int modal)
{
    QPointer<Form> self(this);
    load();
    if (!self || !loaded_) return; // Load unloaded the form again
    const bool wasVisible = window_->isVisible();
    if (modal && !wasVisible) window_->setWindowModality(Qt::ApplicationModal);
    // A modal window (shown modally here, or made modal by its caller, as the message box is)
    // stands for the form it interrupts: the window manager must never stack that one over it.
    const bool standsFor = !wasVisible && window_->windowModality() != Qt::NonModal;
    if (standsFor) owner_ = ownerOfModal();
    window_->setAttribute(Qt::WA_ShowWithoutActivating, !activate);
    if (!wasVisible) awaitWithdrawal(window_.get());
    showing_ = true;
    window_->show();
    showing_ = false;
    if (!self) return;
    if (standsFor && owner_) setTransientFor(window_.get(), owner_->window());
    applyOuterSize();
    if (!self) return;
    if (activate) {
        // The first control in TabIndex order takes the focus when the form has none yet.
        if (!focusOwner_)
            if (Control* first = nextTabControl(nullptr, false))
                first->focusWidget()->setFocus(Qt::ActiveWindowFocusReason);
        raiseWindow(window_.get());
        activateWindow(window_.get());
        if (!self) return;
    }
    if (modal && !modalLoop_) {
        // A form hidden or unloaded by its own Load or Activate never waits.
        if (window_->isVisible() && loaded_) {
            if (g_beforeModalWait) g_beforeModalWait();
            QEventLoop loop;
            modalLoop_ = &loop;
            loop.exec(QEventLoop::DialogExec);
            if (!self) return;
            modalLoop_ = nullptr;
        }
        window_->setWindowModality(Qt::NonModal);
    }
}

void Form::handOverModals()
{
    // A modal window standing for this one (a pop-up menu that opened it and closes as it
    // takes the keyboard) stands from now on for the form the user goes back to: the window
    // manager would otherwise keep it transient for a window that is gone, free to go below.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        Form* f = formOfWindow(w);
        if (!f || f == this || f->owner_.data() != this || !f->window_->isVisible()) continue;
        f->owner_ = f->ownerOfModal();
        if (f->owner_) setTransientFor(f->window_.get(), f->owner_->window());
    }
}

Form* Form::ownerOfModal() const
{
    // The form the user was in; else (the keyboard between windows) a shown form of the
    // program that no modal window holds.
    auto usable = [this](Form* f) { return f && f != this && !f->destroying_ && f->window_->isVisible(); };
    if (Form* active = Screen::activeForm(); usable(active)) return active;
    if (Form* active = formOfWindow(QApplication::activeWindow()); usable(active)) return active;
    // A modal window standing (a box asked from a window that has just closed over it).
    if (Form* modal = formOfWindow(QApplication::activeModalWidget()); usable(modal)) return modal;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (Form* f = formOfWindow(w); usable(f) && w->windowModality() == Qt::NonModal) return f;
    return nullptr;
}

void Form::hide()
{
    closingByCode_ = true;
    awaitMapped(window_.get());
    window_->hide();
    closingByCode_ = false;
    handOverModals();
    if (Screen::activeForm() == this) Screen::formGone(this);
    if (modalLoop_) modalLoop_->quit();
}

bool Form::unload(int mode)
{
    if (!loaded_ || unloading_) return true;
    QPointer<Form> self(this);
    unloading_ = true;
    int cancel = 0;
    if (onQueryUnload) detail::guarded(name_ + ".QueryUnload", [&] { onQueryUnload(cancel, mode); });
    if (!self) return true;
    if (cancel == 0) {
        if (onUnload) detail::guarded(name_ + ".Unload", [&] { onUnload(cancel); });
        if (!self) return true;
    }
    unloading_ = false;
    if (cancel != 0) return false;
    loaded_ = false;
    hide();
    std::vector<std::pair<QString, int>> runtime;
    for (Control* c : order_)
        if (c->runtimeLoaded_) runtime.emplace_back(c->name(), c->index());
    for (const auto& [n, i] : runtime) unloadElement(n, i);
    activeControl_ = focusOwner_ = nullptr;
    lastClientW_ = lastClientH_ = -1;
    return true;
}

// --- window events ----------------------------------------------------------------

void Form::windowActivated()
{
    // The form that loses the activation hears it first, as on the old platform
    // (Qt tells the new window before the old one).
    if (Form* prev = Screen::activeForm(); prev && prev != this && !prev->deactivated_) {
        prev->deactivated_ = true;
        prev->fire(prev->onDeactivate, "Deactivate");
    }
    deactivated_ = false;
    Screen::setActiveForm(this);
    fire(onActivate, "Activate");
}

void Form::windowDeactivated()
{
    // Deactivate belongs to a switch between the program's own forms.
    if (deactivated_) return;
    if (Form* other = formOfWindow(QApplication::activeWindow()); other && other != this) {
        deactivated_ = true;
        fire(onDeactivate, "Deactivate");
    }
}

void Form::windowResized()
{
    if (!loaded_ || showing_ || !window_->isVisible()) return;
    const int w = window_->width();
    const int h = window_->height();
    if (w == lastClientW_ && h == lastClientH_) return;
    lastClientW_ = w;
    lastClientH_ = h;
    fire(onResize, "Resize");
}

bool Form::windowCloseRequested()
{
    if (closingByCode_ || destroying_) return true;
    unload(unloadMode::ControlMenu);
    return false; // unload() hid the window when it was not cancelled
}

bool Form::windowKey(QKeyEvent* e)
{
    if (destroying_) return false;
    // Keys that reach the window itself: the form has no focused control. A key that
    // a focused control left unused passes here too; it was dispatched already.
    if (isFocusTab(e)) return false;
    if (Control* fc = Control::fromWidget(QApplication::focusWidget()); fc && &fc->parentForm() == this) return false;
    int code = keyCodeOf(*e);
    int shift = shiftOf(e->modifiers());
    if (e->type() == QEvent::KeyRelease) {
        if (e->isAutoRepeat() || !code) return false;
        if (onKeyUp) detail::guarded(name_ + ".KeyUp", [&] { onKeyUp(code, shift); });
        return true;
    }
    if (code && onKeyDown) detail::guarded(name_ + ".KeyDown", [&] { onKeyDown(code, shift); });
    if (code == 0 && keyCodeOf(*e) != 0) return true;
    int ascii = keyAsciiOf(*e);
    if (ascii && onKeyPress) detail::guarded(name_ + ".KeyPress", [&] { onKeyPress(ascii); });
    return true;
}

bool Form::controlKey(Control* c, QWidget* target, QKeyEvent* e)
{
    if (isFocusTab(e)) {
        // Tab moves the focus; the classic model raises no key event for it.
        if (e->type() == QEvent::KeyPress) {
            const bool back = e->key() == Qt::Key_Backtab || (e->modifiers() & Qt::ShiftModifier);
            if (Control* next = nextTabControl(c, back); next && next != c)
                next->focusWidget()->setFocus(back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
        }
        e->accept();
        return true;
    }
    QPointer<Control> self(c);
    const QString where = c->displayName();
    int code = keyCodeOf(*e);
    int shift = shiftOf(e->modifiers());
    auto swallow = [e] {
        e->accept();
        return true;
    };

    if (e->type() == QEvent::KeyRelease) {
        if (!e->isAutoRepeat() && code) {
            if (keyPreview_ && onKeyUp) detail::guarded(name_ + ".KeyUp", [&] { onKeyUp(code, shift); });
            if (code == 0 || !self) return swallow();
            if (c->onKeyUp) detail::guarded(where, [&] { c->onKeyUp(code, shift); });
            if (code == 0 || !self) return swallow();
        }
    } else {
        if (code) {
            if (keyPreview_ && onKeyDown) detail::guarded(name_ + ".KeyDown", [&] { onKeyDown(code, shift); });
            if (code == 0 || !self) return swallow();
            if (c->onKeyDown) detail::guarded(where, [&] { c->onKeyDown(code, shift); });
            if (code == 0 || !self) return swallow();
        }
        // Alt + a letter: the access key of a caption on the form.
        if (code && (shift & AltMask) && !(shift & CtrlMask) && accessKey(code)) return swallow();
        if (!self) return swallow();
        const int typed = keyAsciiOf(*e);
        int ascii = typed;
        if (ascii) {
            if (keyPreview_ && onKeyPress) detail::guarded(name_ + ".KeyPress", [&] { onKeyPress(ascii); });
            if (ascii == 0 || !self) return swallow();
            if (c->onKeyPress) detail::guarded(where, [&] { c->onKeyPress(ascii); });
            if (ascii == 0 || !self) return swallow();
        }
        if (ascii != typed) {
            // A handler replaced the character: the control gets the new one.
            const QChar ch(cp1250::toChar(static_cast<unsigned char>(ascii & 0xFF)));
            int key = e->key();
            if (ascii == 13)
                key = Qt::Key_Return;
            else if (ascii == 8)
                key = Qt::Key_Backspace;
            else if (ascii == 27)
                key = Qt::Key_Escape;
            else if (ch.isLetterOrNumber() && ch.unicode() < 128)
                key = ch.toUpper().unicode();
            Qt::KeyboardModifiers mods = e->modifiers();
            if (ascii >= 32) mods &= ~(Qt::ControlModifier | Qt::AltModifier);
            QKeyEvent replaced(e->type(), key, mods, QString(ch), e->isAutoRepeat(), e->count());
            c->passKeys_ = true;
            QCoreApplication::sendEvent(target, &replaced);
            if (self) c->passKeys_ = false;
            return swallow();
        }
    }
    if (e->type() == QEvent::KeyPress && code && c->keyAction(code, shift)) return swallow();
    // The control's widget takes the key now; the focus test of the containers and
    // the window keeps a key it leaves unused from being dispatched twice.
    return false;
}

namespace {
// The key code of a caption's access key ("&Zapisz" -> 'Z'); 0 when none.
int accessKeyOf(const QString& caption)
{
    for (int i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != u'&') continue;
        const QChar k = caption[i + 1];
        if (k == u'&') {
            ++i;
            continue;
        }
        if (k.isDigit() && k.unicode() < 128) return k.unicode();
        return keyCodeOf(0, {}, QString(k));
    }
    return 0;
}
} // namespace

bool Form::accessKey(int keyCode)
{
    for (Control* c : order_) {
        const QString cap = c->accessCaption();
        if (cap.isEmpty() || accessKeyOf(cap) != keyCode) continue;
        if (!c->visible() || !c->enabled()) continue;
        if (c->widget() && !c->widget()->isVisibleTo(window_.get())) continue;
        QPointer<Control> guard(c);
        detail::guarded(c->displayName(), [&] { c->accessKeyAction(); });
        return true;
    }
    return false;
}

void Form::controlFocusIn(Control* c, Qt::FocusReason)
{
    if (destroying_) return;
    activeControl_ = c;
    if (c == focusOwner_) return; // back from another window or a pop-up
    QPointer<Control> self(c);
    if (Control* old = focusOwner_) {
        focusOwner_ = nullptr;
        old->fire(old->onLostFocus);
    }
    if (!self) return;
    focusOwner_ = c;
    c->fire(c->onGotFocus);
}

void Form::controlFocusOut(Control* c, Qt::FocusReason r)
{
    if (destroying_) return;
    if (c != focusOwner_) return;
    // The focus leaving with its window (another form or program became active, or a
    // pop-up opened) is no focus change of the classic model.
    if (r == Qt::ActiveWindowFocusReason || r == Qt::PopupFocusReason) return;
    focusOwner_ = nullptr;
    if (Control* next = Control::fromWidget(QApplication::focusWidget()); next && &next->parentForm() == this)
        activeControl_ = next;
    c->fire(c->onLostFocus);
}

bool Form::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == client_ && !destroying_) {
        switch (e->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove: return clientMouse(client_, e);
            default: break;
        }
    }
    return QObject::eventFilter(watched, e);
}

bool Form::clientMouse(QWidget*, QEvent* ev)
{
    auto* e = static_cast<QMouseEvent*>(ev);
    const QPoint p = e->position().toPoint();
    const double x = Screen::toTwipsX(p.x());
    const double y = Screen::toTwipsY(p.y());
    const int shift = shiftOf(e->modifiers());
    bool& pressed = clientPressed_;
    switch (e->type()) {
        case QEvent::MouseButtonPress: {
            const int b = detail::mouseButtonOf(e->button());
            pressed = b == 1;
            if (onMouseDown) detail::guarded(name_ + ".MouseDown", [&] { onMouseDown(b, shift, x, y); });
            break;
        }
        case QEvent::MouseButtonRelease: {
            const int b = detail::mouseButtonOf(e->button());
            if (onMouseUp) detail::guarded(name_ + ".MouseUp", [&] { onMouseUp(b, shift, x, y); });
            if (pressed && b == 1) fire(onClick, "Click");
            pressed = false;
            break;
        }
        case QEvent::MouseButtonDblClick:
            pressed = false;
            fire(onDblClick, "DblClick");
            break;
        case QEvent::MouseMove: {
            int b = 0;
            if (e->buttons() & Qt::LeftButton) b |= 1;
            if (e->buttons() & Qt::RightButton) b |= 2;
            if (e->buttons() & Qt::MiddleButton) b |= 4;
            if (onMouseMove) detail::guarded(name_ + ".MouseMove", [&] { onMouseMove(b, shift, x, y); });
            break;
        }
        default: break;
    }
    return false;
}

} // namespace forms
