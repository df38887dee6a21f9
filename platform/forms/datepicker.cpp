/*
 * Wraps a QDateEdit as a form control and turns its dateChanged signal into Change. The widget
 * itself holds the value and the limits, and the setters write straight to it; last_ remembers the
 * date last reported, so a repeated signal for that date raises nothing.
 */
#include "platform/forms/datepicker.h"

#include "platform/forms/form.h"

#include <QDateEdit>

namespace forms {

DatePicker::DatePicker(Form& form, const QString& name, int index, Control* container)
    : Control(form, ControlKind::Custom, name, index, container), edit_(new QDateEdit)
{
    edit_->setCalendarPopup(true);
    edit_->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    edit_->setDateRange(QDate(1900, 1, 1), QDate(9999, 12, 31));
    // Set before the signal is connected, so the starting date raises no Change.
    edit_->setDate(QDate::currentDate());
    last_ = edit_->date();
    setBackColor(sysColor::WindowBackground);
    setForeColor(sysColor::WindowText);
    attachWidget(edit_, true);
    QObject::connect(edit_, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (d == last_) return;
        last_ = d;
        fireChange();
    });
    move(0, 0, 1500, 315);
}

QDate DatePicker::value() const { return edit_->date(); }

bool DatePicker::setValue(const QDate& d)
{
    if (!d.isValid()) return false;
    edit_->setDate(std::clamp(d, edit_->minimumDate(), edit_->maximumDate()));
    return true;
}

QDate DatePicker::minDate() const { return edit_->minimumDate(); }
QDate DatePicker::maxDate() const { return edit_->maximumDate(); }

bool DatePicker::setMinDate(const QDate& d)
{
    // Qt would push the maximum up to fit a later minimum; refusing here keeps the other limit as
    // it was.
    if (!d.isValid() || d > edit_->maximumDate()) return false;
    edit_->setMinimumDate(d);
    return true;
}

bool DatePicker::setMaxDate(const QDate& d)
{
    if (!d.isValid() || d < edit_->minimumDate()) return false;
    edit_->setMaximumDate(d);
    return true;
}

void DatePicker::copyFrom(const Control& other)
{
    Control::copyFrom(other);
    const auto& o = static_cast<const DatePicker&>(other);
    // The limits go first, since the widget would force the copied date into the old range.
    edit_->setDateRange(o.minDate(), o.maxDate());
    edit_->setDate(o.value());
    last_ = edit_->date();
}

} // namespace forms
