#pragma once
// DatePicker: a date field with a drop-down calendar, kept within MinDate..MaxDate.
// A change of the value, by the user or from code, raises Change.

#include "platform/forms/control.h"

#include <QDate>

class QDateEdit;

namespace forms {

class DatePicker : public Control {
    Q_OBJECT
public:
    DatePicker(Form& form, const QString& name, int index = -1, Control* container = nullptr);

    QDate value() const;
    // A date outside the limits is taken as the nearer limit; an invalid date is
    // ignored (false).
    bool setValue(const QDate& d);
    QDate minDate() const;
    QDate maxDate() const;
    // Limits; the value moves inside them when it lay outside (raising Change). A
    // minimum above the maximum is refused (false).
    bool setMinDate(const QDate& d);
    bool setMaxDate(const QDate& d);

protected:
    void copyFrom(const Control& other) override;
    Control* createSibling(int index) const override { return new DatePicker(*form_, name(), index, container_); }

private:
    QDateEdit* edit_;
    QDate last_;
};

} // namespace forms
