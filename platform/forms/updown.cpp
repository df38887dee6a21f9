/*
 * Either arrow button, like up and down, ends in step. It starts from the number in the buddy's
 * text when there is one, works out the next value and passes it to setValue, which clamps and
 * stores it, writes the buddy and raises Change, in that order. The click event comes last. A
 * resize of the box runs layout, which shares the area between the buttons.
 */
#include "platform/forms/updown.h"
#include "platform/forms/resizebox.h"

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/maskedit.h"

#include <QResizeEvent>
#include <QToolButton>
#include <QWidget>

namespace forms {

UpDown::UpDown(Form& form, const QString& name, int index, Control* container)
    : Control(form, ControlKind::Custom, name, index, container)
{
    auto* box = new detail::ResizeBox;
    box_ = box;
    upButton_ = new QToolButton(box_);
    downButton_ = new QToolButton(box_);
    for (QToolButton* b : {upButton_, downButton_}) {
        // The buttons take no focus, so a click leaves the keyboard where it was, for instance in
        // the buddy.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRepeat(true);
        hookWidget(b);
    }
    QObject::connect(upButton_, &QToolButton::clicked, this, [this] { step(1); });
    QObject::connect(downButton_, &QToolButton::clicked, this, [this] { step(-1); });
    box->onResize = [this] { layout(); };
    attachWidget(box_, false);
    setOrientation(0);
    move(0, 0, 255, 375);
}

void UpDown::setOrientation(int o)
{
    orientation_ = o ? 1 : 0;
    upButton_->setArrowType(orientation_ ? Qt::RightArrow : Qt::UpArrow);
    downButton_->setArrowType(orientation_ ? Qt::LeftArrow : Qt::DownArrow);
    layout();
}

void UpDown::layout()
{
    const int w = box_->width(), h = box_->height();
    if (orientation_ == 0) {
        upButton_->setGeometry(0, 0, w, h / 2);
        downButton_->setGeometry(0, h / 2, w, h - h / 2);
    } else {
        downButton_->setGeometry(0, 0, w / 2, h);
        upButton_->setGeometry(w / 2, 0, w - w / 2, h);
    }
}

void UpDown::setMin(int v)
{
    min_ = v;
    // Min may stand above Max: with value 0 and Max 10, setMin(20) makes the range 10..20, so the
    // value becomes 10 and Change is raised.
    if (value_ < std::min(min_, max_) || value_ > std::max(min_, max_)) setValue(value_);
}

void UpDown::setMax(int v)
{
    max_ = v;
    if (value_ < std::min(min_, max_) || value_ > std::max(min_, max_)) setValue(value_);
}

void UpDown::setValue(int v)
{
    v = std::clamp(v, std::min(min_, max_), std::max(min_, max_));
    // Setting the same value again stops here, which also ends a loop through a Change handler.
    if (v == value_) return;
    value_ = v;
    writeBuddy();
    fireChange();
}

void UpDown::setBuddy(Control* c) { buddy_ = c; }

void UpDown::writeBuddy()
{
    if (!buddy_) return;
    const QString t = QString::number(value_);
    if (auto* tb = qobject_cast<TextBox*>(buddy_.data()))
        tb->setText(t);
    else if (auto* mb = qobject_cast<MaskEdBox*>(buddy_.data()))
        mb->setText(t);
}

void UpDown::step(int dir)
{
    // The buddy's text is the value the user sees: a number typed there is the
    // starting point of the step.
    if (buddy_) {
        bool ok = false;
        int typed = 0;
        if (auto* tb = qobject_cast<TextBox*>(buddy_.data()))
            typed = tb->text().trimmed().toInt(&ok);
        else if (auto* mb = qobject_cast<MaskEdBox*>(buddy_.data()))
            typed = mb->text().trimmed().toInt(&ok);
        // Stored without Change: with 3 kept and 7 typed, a step up gives 8 and one Change.
        if (ok) value_ = std::clamp(typed, std::min(min_, max_), std::max(min_, max_));
    }
    // With Min above Max the buttons run the values the other way.
    const int sign = min_ <= max_ ? 1 : -1;
    const int lo = std::min(min_, max_), hi = std::max(min_, max_);
    long next = long(value_) + long(dir) * sign * increment_;
    // Wrapping lands on the end itself and drops the excess: in 0..10 by 3, a step up from 9 gives
    // 0, not 2.
    if (next > hi) next = wrap_ ? lo : hi;
    if (next < lo) next = wrap_ ? hi : lo;
    // A Change handler may delete this control, so the members are used again only if it still
    // exists.
    QPointer<UpDown> self(this);
    setValue(int(next));
    if (!self) return;
    fire(dir > 0 ? onUpClick : onDownClick);
}

void UpDown::up() { step(1); }
void UpDown::down() { step(-1); }

void UpDown::copyFrom(const Control& other)
{
    Control::copyFrom(other);
    const auto& o = static_cast<const UpDown&>(other);
    min_ = o.min_;
    max_ = o.max_;
    value_ = o.value_;
    increment_ = o.increment_;
    wrap_ = o.wrap_;
    setOrientation(o.orientation_);
}

} // namespace forms
