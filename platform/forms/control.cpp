/*
 * Gives the controls their common behaviour: it owns the Qt widget, converts between twips and
 * pixels, and turns Qt events into calls of the handler slots. A derived constructor hands its
 * widget to attachWidget(), which hooks it to eventFilter(); from there mouse events go to
 * handleMouse(), and key and focus events go to the form. Handlers run through detail::guarded(),
 * so what they throw ends at onHandlerError. A handler may destroy its own control, so
 * handleMouse() tests a QPointer before it touches members again. The dying_ flag and the form's
 * destroying_ flag silence events during teardown.
 */
#include "platform/forms/control.h"

#include "platform/forms/form.h"
#include "platform/forms/keys.h"
#include "platform/forms/screen.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QtDebug>
#include <algorithm>

namespace forms {

// Can be replaced or emptied: guarded() tests it before each call, so with no function set an
// error is dropped silently.
std::function<void(const QString& where, const QString& what)> onHandlerError
    = [](const QString& where, const QString& what) {
          qWarning("forms: error in the handler of %s: %s", qPrintable(where), qPrintable(what));
      };

namespace detail {
// Handlers run inside Qt's event delivery, which does not support exceptions passing through it.
// Whatever is thrown stops here and the caller goes on normally.
void guarded(const QString& where, const std::function<void()>& call)
{
    try {
        call();
    } catch (const std::exception& e) {
        if (onHandlerError) onHandlerError(where, QString::fromUtf8(e.what()));
    } catch (...) {
        if (onHandlerError) onHandlerError(where, QStringLiteral("unknown error"));
    }
}

int mouseButtonOf(Qt::MouseButton b)
{
    switch (b) {
        case Qt::LeftButton: return 1;
        case Qt::RightButton: return 2;
        case Qt::MiddleButton: return 4;
        default: return 0;
    }
}
} // namespace detail

namespace {
const char kControlProperty[] = "_formsControl";

// Where mouseButtonOf() names the one button that caused an event, this combines the buttons being
// held: left and middle together give 1 | 4 = 5.
int mouseButtonsOf(Qt::MouseButtons b)
{
    int r = 0;
    if (b & Qt::LeftButton) r |= 1;
    if (b & Qt::RightButton) r |= 2;
    if (b & Qt::MiddleButton) r |= 4;
    return r;
}
} // namespace

Control::Control(Form& form, ControlKind kind, const QString& name, int index, Control* container)
    : form_(&form),
      container_(container),
      kind_(kind),
      name_(name),
      index_(index < 0 ? -1 : index),
      foreColor_(sysColor::ButtonText),
      backColor_(sysColor::ButtonFace)
{
}

Control::~Control()
{
    // Set first, so that events caused by the teardown below are dropped by fire() and
    // eventFilter().
    dying_ = true;
    form_->controlGone(this);
    // The widget's Qt parent is another widget, not this object, so it must be deleted here. The
    // QPointer is already null if the parent widget went first, and deleting null does nothing.
    delete widget_.data();
}

QString Control::displayName() const { return index_ >= 0 ? QStringLiteral("%1(%2)").arg(name_).arg(index_) : name_; }

// Climbs from the widget towards its window and takes the first one marked by attachWidget(), so
// an inner widget such as a viewport leads to its control. The window itself is still examined
// before the climb stops.
Control* Control::fromWidget(const QWidget* w)
{
    for (; w; w = w->parentWidget()) {
        const QVariant v = w->property(kControlProperty);
        if (v.isValid()) return qobject_cast<Control*>(v.value<QObject*>());
        if (w->isWindow()) break;
    }
    return nullptr;
}

void Control::attachWidget(QWidget* w, bool focusable)
{
    // Stored before the rest because applyLook(), and overrides of it, work through widget_.
    widget_ = w;
    focusable_ = focusable;
    w->setParent(container_ ? container_->childArea() : form_->client());
    w->setProperty(kControlProperty, QVariant::fromValue(static_cast<QObject*>(this)));
    w->setFocusPolicy(focusable ? (tabStop_ ? Qt::StrongFocus : Qt::ClickFocus) : Qt::NoFocus);
    hookWidget(w);
    applyLook();
    // Qt hides a widget when its parent is set, so it has to be shown again explicitly.
    w->show();
}

void Control::hookWidget(QWidget* w)
{
    w->installEventFilter(this);
    // Without tracking, Qt reports moves only while a button is held, and MouseMove would miss
    // plain hovering.
    w->setMouseTracking(true);
    // Keeps a mouse event that the widget ignores from travelling on to the parent widget, where
    // the container's control would raise it a second time.
    w->setAttribute(Qt::WA_NoMousePropagation, true);
}

// With a widget, geometry is read back from its whole pixels, so a value need not equal the twips
// last set. Without one, the stored twips are returned exactly.
int Control::left() const { return widget_ ? Screen::toTwipsX(widget_->x()) : geometryTw_.x(); }
int Control::top() const { return widget_ ? Screen::toTwipsY(widget_->y()) : geometryTw_.y(); }
int Control::width() const { return widget_ ? Screen::toTwipsX(widget_->width()) : geometryTw_.width(); }
int Control::height() const { return widget_ ? Screen::toTwipsY(widget_->height()) : geometryTw_.height(); }

void Control::move(int l, int t, int w, int h)
{
    if (!widget_) {
        geometryTw_.moveTo(l, t);
        if (w >= 0) geometryTw_.setWidth(w);
        if (h >= 0) geometryTw_.setHeight(h);
        return;
    }
    // A negative size keeps the widget's present pixels directly, so that repeated moves do not
    // round it through twips.
    const int pw = w >= 0 ? Screen::toPixelsX(w) : widget_->width();
    const int ph = h >= 0 ? Screen::toPixelsY(h) : widget_->height();
    widget_->setGeometry(Screen::toPixelsX(l), Screen::toPixelsY(t), qMax(0, pw), qMax(0, ph));
}

void Control::setLeft(int v) { move(v, top()); }
void Control::setTop(int v) { move(left(), v); }
void Control::setWidth(int v) { move(left(), top(), v, -1); }
void Control::setHeight(int v) { move(left(), top(), -1, v); }

bool Control::visible() const { return widget_ ? !widget_->isHidden() : false; }
void Control::setVisible(bool v)
{
    if (widget_) widget_->setVisible(v);
}

// Reads the control's own flag; isEnabled() would also answer false when only the container is
// disabled.
bool Control::enabled() const { return widget_ ? !widget_->testAttribute(Qt::WA_ForceDisabled) : true; }
void Control::setEnabled(bool e)
{
    if (widget_) widget_->setEnabled(e);
}

// Takes the control out of the form's order, puts it back at the wanted place and renumbers the
// whole list, so indexes stay 0 to n-1 without gaps. With A, B, C, D, setting A to 2 gives B, C,
// A, D. A control that is not in the order is left alone.
void Control::setTabIndex(int i)
{
    auto& order = form_->tabOrder_;
    auto it = std::find(order.begin(), order.end(), this);
    if (it == order.end()) return;
    order.erase(it);
    // Counted after the removal, so the highest accepted index means "last".
    const int n = int(order.size());
    i = qBound(0, i, n);
    order.insert(order.begin() + i, this);
    for (int k = 0; k < int(order.size()); ++k) order[k]->tabIndex_ = k;
}

void Control::setTabStop(bool s)
{
    tabStop_ = s;
    if (widget_ && focusable_) widget_->setFocusPolicy(s ? Qt::StrongFocus : Qt::ClickFocus);
}

void Control::setForeColor(Color c)
{
    foreColor_ = c;
    applyLook();
}
void Control::setBackColor(Color c)
{
    backColor_ = c;
    applyLook();
}
void Control::setFont(const Font& f)
{
    font_ = f;
    applyLook();
}
void Control::setFontName(const QString& n)
{
    Font f = font_;
    f.name = n;
    setFont(f);
}
void Control::setFontSize(double pt)
{
    Font f = font_;
    f.size = pt;
    setFont(f);
}
void Control::setFontBold(bool b)
{
    Font f = font_;
    f.bold = b;
    setFont(f);
}
void Control::setFontItalic(bool b)
{
    Font f = font_;
    f.italic = b;
    setFont(f);
}
void Control::setFontUnderline(bool b)
{
    Font f = font_;
    f.underline = b;
    setFont(f);
}

void Control::applyLook()
{
    if (!widget_) return;
    widget_->setFont(toQFont(font_));
    // Starts from the widget's own palette so that roles not set below keep their colours. Setting
    // a role without a group covers the disabled and inactive groups too.
    QPalette pal = widget_->palette();
    const QColor fg = toQColor(foreColor_);
    const QColor bg = toQColor(backColor_);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) pal.setColor(role, fg);
    for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button}) pal.setColor(role, bg);
    widget_->setPalette(pal);
}

bool Control::setFocus()
{
    if (!focusable_ || !widget_ || !form_->visible()) return false;
    if (!widget_->isVisible() || !widget_->isEnabled()) return false;
    QWidget* target = focusWidget();
    // The focus is set before the window is activated: Qt remembers it as the window's focus
    // widget and delivers it on activation.
    target->setFocus(Qt::OtherFocusReason);
    if (!form_->isActive()) {
        QWidget* win = form_->window();
        raiseWindow(win);
        activateWindow(win);
    }
    return true;
}

// Goes by the form's own record of the focus owner, not by Qt's current focus widget.
bool Control::hasFocus() const { return form_->focusOwner_ == this; }

void Control::zOrder(int position)
{
    if (!widget_) return;
    if (position == 0)
        widget_->raise();
    else
        widget_->lower();
}

void Control::refresh()
{
    if (widget_) widget_->repaint();
}

// Name, index and event handlers are not copied. The new element ends up hidden, and the caller
// has to show it.
void Control::copyFrom(const Control& o)
{
    tag_ = o.tag_;
    dataField_ = o.dataField_;
    tabStop_ = o.tabStop_;
    foreColor_ = o.foreColor_;
    backColor_ = o.backColor_;
    font_ = o.font_;
    applyLook();
    move(o.left(), o.top(), o.width(), o.height());
    setEnabled(o.enabled());
    setTabStop(o.tabStop_);
    setVisible(false);
}

void Control::fire(const std::function<void()>& ev) const
{
    if (ev && !dying_ && !form_->destroying_) detail::guarded(displayName(), ev);
}

void Control::accessKeyAction()
{
    if (Control* next = form_->nextTabControl(this, false)) next->setFocus();
}

bool Control::eventFilter(QObject* watched, QEvent* e)
{
    QWidget* w = qobject_cast<QWidget*>(watched);
    // Nothing is dispatched while the control or its form is being destroyed: the
    // handlers may refer to what is already gone.
    if (!w || !widget_ || dying_ || form_->destroying_) return false;
    switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            // A key is dispatched where it first arrives, at the focused widget; a key the
            // widget leaves unused then passes the containers on its way to the window.
            if (passKeys_ || w != QApplication::focusWidget()) return false;
            return form_->controlKey(this, w, static_cast<QKeyEvent*>(e));
        case QEvent::ShortcutOverride:
            // Alt combinations come as keys (KeyDown with shift 4 first, then the access
            // keys of the form), not as Qt's own mnemonic shortcuts.
            if (w == QApplication::focusWidget() && (static_cast<QKeyEvent*>(e)->modifiers() & Qt::AltModifier)) {
                e->accept();
                return true;
            }
            return false;
        case QEvent::FocusIn:
            // Focus changes of other hooked inner widgets are ignored, so that the form hears of a
            // change only from the outer widget or the one that takes the keys.
            if (w == widget_ || w == focusWidget()) form_->controlFocusIn(this, static_cast<QFocusEvent*>(e)->reason());
            return false;
        case QEvent::FocusOut:
            if (w == widget_ || w == focusWidget())
                form_->controlFocusOut(this, static_cast<QFocusEvent*>(e)->reason());
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: return handleMouse(w, static_cast<QMouseEvent*>(e));
        case QEvent::Leave:
            if (w == widget_ && onMouseLeave) fire(onMouseLeave);
            return false;
        default: return false;
    }
}

bool Control::handleMouse(QWidget* w, QMouseEvent* e)
{
    // Events of an inner widget carry its own coordinates; handlers get positions relative to the
    // outer widget.
    const QPoint p = w == widget_ ? e->position().toPoint() : w->mapTo(widget_, e->position().toPoint());
    const double x = double(Screen::toTwipsX(p.x()));
    const double y = double(Screen::toTwipsY(p.y()));
    const int shift = shiftOf(e->modifiers());
    QPointer<Control> self(this);
    switch (e->type()) {
        case QEvent::MouseButtonPress: {
            const int b = detail::mouseButtonOf(e->button());
            pressed_ = b == 1;
            if (onMouseDown) detail::guarded(displayName(), [&] { onMouseDown(b, shift, x, y); });
            break;
        }
        case QEvent::MouseButtonRelease: {
            const int b = detail::mouseButtonOf(e->button());
            if (onMouseUp) detail::guarded(displayName(), [&] { onMouseUp(b, shift, x, y); });
            if (!self) return true;
            // Click needs the left button pressed and released on this control, with the pointer
            // still inside at the release.
            if (clickOnRelease() && pressed_ && b == 1 && widget_ && widget_->rect().contains(p)) fireClick();
            if (self) pressed_ = false;
            break;
        }
        case QEvent::MouseButtonDblClick:
            // The release that ends a double click must not raise another Click, so the press is
            // forgotten here.
            pressed_ = false;
            fire(onDblClick);
            break;
        case QEvent::MouseMove: {
            const int b = mouseButtonsOf(e->buttons());
            if (onMouseMove) detail::guarded(displayName(), [&] { onMouseMove(b, shift, x, y); });
            break;
        }
        default: break;
    }
    // A handler that unloaded the control ends the event here.
    return !self;
}

} // namespace forms
