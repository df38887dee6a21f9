#pragma once
// UpDown: a pair of arrow buttons that step a value between Min and Max by
// Increment and, with a buddy text box, write the value into it (and read it back
// from there before each step). Each click raises Change when the value moved,
// then UpClick or DownClick.

#include "platform/forms/control.h"

#include <QPointer>
#include <functional>

class QToolButton;

namespace forms {

class UpDown : public Control {
    Q_OBJECT
public:
    UpDown(Form& form, const QString& name, int index = -1, Control* container = nullptr);

    int min() const { return min_; }
    void setMin(int v);
    int max() const { return max_; }
    void setMax(int v);
    int value() const { return value_; }
    // Kept within Min..Max; raises Change when it changes (and writes the buddy).
    void setValue(int v);
    int increment() const { return increment_; }
    void setIncrement(int n) { increment_ = n < 1 ? 1 : n; }
    // Past an end the value starts again at the other end.
    bool wrap() const { return wrap_; }
    void setWrap(bool w) { wrap_ = w; }
    // 0 vertical (up above down), 1 horizontal (down left of up).
    int orientation() const { return orientation_; }
    void setOrientation(int o);
    // The text box or masked box whose text follows the value; nullptr for none.
    Control* buddy() const { return buddy_; }
    void setBuddy(Control* c);

    // Presses a button as a click would.
    void up();
    void down();

    std::function<void()> onUpClick;
    std::function<void()> onDownClick;

protected:
    void copyFrom(const Control& other) override;
    Control* createSibling(int index) const override { return new UpDown(*form_, name(), index, container_); }

private:
    void step(int dir);
    void layout();
    void writeBuddy();
    QWidget* box_;
    QToolButton* upButton_;
    QToolButton* downButton_;
    int min_ = 0;
    int max_ = 10;
    int value_ = 0;
    int increment_ = 1;
    bool wrap_ = false;
    int orientation_ = 0;
    QPointer<Control> buddy_;
};

} // namespace forms
