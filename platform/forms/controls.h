#pragma once
// The standard controls of the classic forms: Label, TextBox, CommandButton,
// CheckBox, OptionButton, ListBox, ComboBox, the scroll bars, Frame and Timer.
// Properties keep their classic names (caption(), setCaption() ...); a value set
// from code raises its Change or Click at once, as the old platform does.

#include "platform/forms/control.h"

#include <QString>
#include <QStringList>
#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QCheckBox;
class QRadioButton;
class QListWidget;
class QComboBox;
class QScrollBar;
class QGroupBox;
class QTimer;

namespace forms {

#define FORMS_CONTROL_SIBLING(T)                                                                                       \
    Control* createSibling(int index) const override { return new T(*form_, name(), index, container_); }

// Case-insensitive order of list items with the Polish letters after their base
// letters (a ą b c ć ... z ź ż), the order of the old platform's sorted lists.
bool listItemLess(const QString& a, const QString& b);

// The text a caption shows: "&&" is one "&", a single "&" marks the access key.
QString captionDisplayText(const QString& caption);

class Label : public Control {
    Q_OBJECT
public:
    Label(Form& form, const QString& name, int index = -1, Control* container = nullptr);

    const QString& caption() const { return caption_; }
    // Sets the caption and raises Change (also for a hidden label used as a value
    // carrier); then captionChanged is emitted for observers such as links.
    void setCaption(const QString& c);
    // 0 left, 1 right, 2 centre.
    int alignment() const { return alignment_; }
    void setAlignment(int a);
    bool autoSize() const { return autoSize_; }
    void setAutoSize(bool a);
    bool wordWrap() const { return wordWrap_; }
    void setWordWrap(bool w);
    // 0 transparent, 1 opaque.
    int backStyle() const { return backStyle_; }
    void setBackStyle(int s);
    // 0 none, 1 fixed single.
    int borderStyle() const { return borderStyle_; }
    void setBorderStyle(int s);
    bool useMnemonic() const { return useMnemonic_; }
    void setUseMnemonic(bool u);

signals:
    void captionChanged(const QString& caption);

protected:
    QString accessCaption() const override { return useMnemonic_ ? caption_ : QString(); }
    bool clickOnRelease() const override { return true; }
    void copyFrom(const Control& other) override;
    void applyLook() override;
    FORMS_CONTROL_SIBLING(Label)

private:
    void show();
    QLabel* label_;
    QString caption_;
    int alignment_ = 0;
    bool autoSize_ = false;
    bool wordWrap_ = false;
    int backStyle_ = 1;
    int borderStyle_ = 0;
    bool useMnemonic_ = true;
};

class TextBox : public Control {
    Q_OBJECT
public:
    TextBox(Form& form, const QString& name, int index = -1, Control* container = nullptr);

    // The text; a multi-line box separates lines with CR LF.
    QString text() const;
    void setText(const QString& t);
    // 0: no limit.
    int maxLength() const { return maxLength_; }
    void setMaxLength(int n);
    bool locked() const { return locked_; }
    void setLocked(bool l);
    bool multiLine() const { return multi_ != nullptr; }
    void setMultiLine(bool m);
    // 0 none, 1 horizontal, 2 vertical, 3 both (multi-line boxes).
    int scrollBars() const { return scrollBars_; }
    void setScrollBars(int s);
    // 0 left, 1 right, 2 centre.
    int alignment() const { return alignment_; }
    void setAlignment(int a);
    // Selection in characters of text() (a CR LF counts two).
    int selStart() const;
    void setSelStart(int s);
    int selLength() const;
    void setSelLength(int n);
    QString selText() const;
    void setSelText(const QString& t);
    // Forgets the edits the user could undo (Ctrl+Z then changes nothing).
    void emptyUndo();

signals:
    void textChanged(const QString& text);

protected:
    void copyFrom(const Control& other) override;
    void applyLook() override;
    QWidget* focusWidget() const override;
    FORMS_CONTROL_SIBLING(TextBox)

private:
    void build(bool multi);
    void changed();
    void select(int start, int length);
    QLineEdit* line_ = nullptr;
    QPlainTextEdit* multi_ = nullptr;
    int maxLength_ = 0;
    bool locked_ = false;
    int scrollBars_ = 0;
    int alignment_ = 0;
    bool rebuilding_ = false;
    QString lastText_;
};

class CommandButton : public Control {
    Q_OBJECT
public:
    CommandButton(Form& form, const QString& name, int index = -1, Control* container = nullptr);
    QString caption() const;
    void setCaption(const QString& c);
    // Value = True of the old platform: clicks the button from code.
    void click();
    // Shows the button pushed in (or out) without clicking it, as a key held on its
    // shortcut does.
    bool pushed() const;
    void setPushed(bool p);

protected:
    QString accessCaption() const override { return caption(); }
    void accessKeyAction() override;
    bool keyAction(int keyCode, int shift) override;
    void copyFrom(const Control& other) override;
    FORMS_CONTROL_SIBLING(CommandButton)

private:
    QPushButton* button_;
};

class CheckBox : public Control {
    Q_OBJECT
public:
    CheckBox(Form& form, const QString& name, int index = -1, Control* container = nullptr);
    QString caption() const;
    void setCaption(const QString& c);
    // 0 unchecked, 1 checked, 2 grey. A change from code or by the user raises Click.
    int value() const { return value_; }
    void setValue(int v);

protected:
    QString accessCaption() const override { return caption(); }
    void accessKeyAction() override;
    void copyFrom(const Control& other) override;
    FORMS_CONTROL_SIBLING(CheckBox)

private:
    void stateChanged();
    QCheckBox* box_;
    int value_ = 0;
    bool setting_ = false;
};

class OptionButton : public Control {
    Q_OBJECT
public:
    OptionButton(Form& form, const QString& name, int index = -1, Control* container = nullptr);
    QString caption() const;
    void setCaption(const QString& c);
    // True when chosen; choosing one (from code or by the user) raises its Click and
    // clears the other option buttons of the same container.
    bool value() const;
    void setValue(bool v);

protected:
    QString accessCaption() const override { return caption(); }
    void accessKeyAction() override;
    void copyFrom(const Control& other) override;
    FORMS_CONTROL_SIBLING(OptionButton)

private:
    QRadioButton* radio_;
};

class ListBox : public Control {
    Q_OBJECT
public:
    ListBox(Form& form, const QString& name, int index = -1, Control* container = nullptr);

    // Adds an item at index (-1: at the end, or at its sorted place when Sorted).
    void addItem(const QString& item, int index = -1);
    void removeItem(int index);
    void clear();
    QString list(int index) const;
    void setList(int index, const QString& text);
    int listCount() const;
    // The current item, -1 for none; setting it raises Click.
    int listIndex() const;
    void setListIndex(int index);
    // The index of the item added last.
    int newIndex() const { return newIndex_; }
    int itemData(int index) const;
    void setItemData(int index, int data);
    bool sorted() const { return sorted_; }
    void setSorted(bool s);
    // 0 standard, 1 check boxes.
    int style() const { return style_; }
    void setStyle(int s);
    // Style 1: the item's check; style 0: whether it is the current item.
    bool selected(int index) const;
    void setSelected(int index, bool s);
    int selCount() const;
    int topIndex() const;
    void setTopIndex(int index);
    // The text of the current item ("" for none).
    QString text() const;

    // Raised when the check of an item of a style-1 list changes.
    std::function<void(int item)> onItemCheck;

protected:
    void copyFrom(const Control& other) override;
    FORMS_CONTROL_SIBLING(ListBox)

private:
    void applyStyle(int row);
    QListWidget* list_;
    bool sorted_ = false;
    int style_ = 0;
    int newIndex_ = -1;
    bool quiet_ = false;
};

class ComboBox : public Control {
    Q_OBJECT
public:
    ComboBox(Form& form, const QString& name, int index = -1, Control* container = nullptr);

    void addItem(const QString& item, int index = -1);
    void removeItem(int index);
    void clear();
    QString list(int index) const;
    void setList(int index, const QString& text);
    int listCount() const;
    // Setting the current item raises Click.
    int listIndex() const;
    void setListIndex(int index);
    int newIndex() const { return newIndex_; }
    int itemData(int index) const;
    void setItemData(int index, int data);
    bool sorted() const { return sorted_; }
    void setSorted(bool s);
    // 0 drop-down combo (editable), 1 simple combo, 2 drop-down list.
    int style() const { return style_; }
    void setStyle(int s);
    // The edit text (styles 0 and 1) or the current item's text (style 2); a change
    // of the edit text raises Change.
    QString text() const;
    void setText(const QString& t);

signals:
    void textChanged(const QString& text);

protected:
    void copyFrom(const Control& other) override;
    FORMS_CONTROL_SIBLING(ComboBox)

private:
    void hookEdit();
    void editChanged(const QString& t);
    QComboBox* combo_;
    bool sorted_ = false;
    int style_ = 0;
    int newIndex_ = -1;
    bool quiet_ = false;
};

class ScrollBar : public Control {
    Q_OBJECT
public:
    int min() const { return min_; }
    int max() const { return max_; }
    // Min may be above Max: the values then run the other way.
    void setMin(int v);
    void setMax(int v);
    int value() const;
    // Clamped into Min..Max; raises Change when it changes.
    void setValue(int v);
    int smallChange() const { return small_; }
    void setSmallChange(int v);
    int largeChange() const { return large_; }
    void setLargeChange(int v);

    // Raised while the thumb is dragged; Change follows when it is released.
    std::function<void()> onScroll;

protected:
    ScrollBar(Form& form, ControlKind kind, const QString& name, int index, Control* container);
    void copyFrom(const Control& other) override;
    // Arrows move by SmallChange, PageUp/PageDown by LargeChange, Home/End to the
    // ends, towards Max for Right, Down and PageDown.
    bool keyAction(int keyCode, int shift) override;

private:
    void applyRange();
    QScrollBar* bar_;
    int min_ = 0;
    int max_ = 32767;
    int small_ = 1;
    int large_ = 1;
    int pressValue_ = 0;
    bool quiet_ = false;
};

class HScrollBar : public ScrollBar {
    Q_OBJECT
public:
    HScrollBar(Form& form, const QString& name, int index = -1, Control* container = nullptr);

protected:
    FORMS_CONTROL_SIBLING(HScrollBar)
};

class VScrollBar : public ScrollBar {
    Q_OBJECT
public:
    VScrollBar(Form& form, const QString& name, int index = -1, Control* container = nullptr);

protected:
    FORMS_CONTROL_SIBLING(VScrollBar)
};

// A frame with a caption that groups controls (and their option buttons).
class Frame : public Control {
    Q_OBJECT
public:
    Frame(Form& form, const QString& name, int index = -1, Control* container = nullptr);
    QString caption() const { return caption_; }
    void setCaption(const QString& c);

protected:
    QString accessCaption() const override { return caption_; }
    bool clickOnRelease() const override { return true; }
    void copyFrom(const Control& other) override;
    FORMS_CONTROL_SIBLING(Frame)

private:
    QGroupBox* box_;
    QString caption_;
};

// A timer: raises Timer every Interval ms (1..65535) while Enabled; 0 stops it.
class Timer : public Control {
    Q_OBJECT
public:
    Timer(Form& form, const QString& name, int index = -1, Control* container = nullptr);
    ~Timer() override;
    int interval() const { return interval_; }
    void setInterval(int ms);
    bool enabled() const override { return enabled_; }
    void setEnabled(bool e) override;

    std::function<void()> onTimer;

protected:
    void copyFrom(const Control& other) override;
    FORMS_CONTROL_SIBLING(Timer)

private:
    void restart();
    QTimer* timer_;
    int interval_ = 0;
    bool enabled_ = true;
};

} // namespace forms
