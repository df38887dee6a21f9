#pragma once
// The base of every control of a classic form: Name and Index (control arrays),
// Tag, geometry in twips relative to the container, Visible, Enabled, TabIndex,
// TabStop, colours, Font, SetFocus, Move, ZOrder, and the common events.
//
// Events are std::function slots with the classic signatures; they are raised
// synchronously, in the order of the old platform. A handler may change the
// arguments passed by reference (a key set to 0 is swallowed).

#include "platform/forms/colors.h"
#include "platform/forms/fonts.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget> // QPointer<QWidget> members need the complete type
#include <functional>

class QEvent;
class QKeyEvent;
class QMouseEvent;

namespace forms {

class Form;

enum class ControlKind {
    Label,
    TextBox,
    CommandButton,
    CheckBox,
    OptionButton,
    ListBox,
    ComboBox,
    HScrollBar,
    VScrollBar,
    Frame,
    PictureBox,
    Image,
    Timer,
    Menu,
    DirListBox,
    FileListBox,
    Custom, // controls built on this runtime by later layers (grid, masked edit ...)
};

class Control : public QObject {
    Q_OBJECT
public:
    ~Control() override;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    ControlKind kind() const { return kind_; }
    const QString& name() const { return name_; }
    // The index in a control array; -1 for a control that is not in an array.
    int index() const { return index_; }
    bool isArrayElement() const { return index_ >= 0; }
    // "Name" or "Name(3)", for messages and event logs.
    QString displayName() const;

    // The form that holds the control (the classic Parent).
    Form& parentForm() const { return *form_; }
    // The frame or picture box that contains the control; nullptr for the form itself.
    Control* container() const { return container_; }

    const QString& tag() const { return tag_; }
    void setTag(const QString& t) { tag_ = t; }
    // The field a bound control shows ("FIELD,TABLE"); empty when not bound.
    const QString& dataField() const { return dataField_; }
    void setDataField(const QString& f) { dataField_ = f; }

    // Geometry in twips, relative to the container's client area.
    int left() const;
    int top() const;
    int width() const;
    int height() const;
    void setLeft(int twips);
    void setTop(int twips);
    void setWidth(int twips);
    void setHeight(int twips);
    // Move left, top and optionally width and height (negative: unchanged).
    void move(int left, int top, int width = -1, int height = -1);

    // The control's own Visible and Enabled (true also while its form is hidden).
    virtual bool visible() const;
    virtual void setVisible(bool v);
    virtual bool enabled() const;
    virtual void setEnabled(bool e);

    int tabIndex() const { return tabIndex_; }
    void setTabIndex(int i);
    bool tabStop() const { return tabStop_; }
    void setTabStop(bool s);

    Color foreColor() const { return foreColor_; }
    virtual void setForeColor(Color c);
    Color backColor() const { return backColor_; }
    virtual void setBackColor(Color c);

    const Font& font() const { return font_; }
    virtual void setFont(const Font& f);
    void setFontName(const QString& n);
    void setFontSize(double pt);
    void setFontBold(bool b);
    void setFontItalic(bool b);
    void setFontUnderline(bool b);

    // Gives the control the focus (activating its form); false when the control cannot
    // take it (hidden, disabled, form not shown, or a control that never takes it).
    bool setFocus();
    bool hasFocus() const;
    // 0 brings the control to the front of its container, 1 sends it to the back.
    void zOrder(int position = 0);
    void refresh();

    // The Qt widget that shows the control (nullptr for timers and menu items).
    QWidget* widget() const { return widget_; }
    // The control shown by a widget or one of its children; nullptr when none.
    static Control* fromWidget(const QWidget* w);
    // Whether the control can hold the keyboard focus at all.
    bool canTakeFocus() const { return focusable_; }

    // Events.
    std::function<void()> onClick;
    std::function<void()> onDblClick;
    std::function<void()> onGotFocus;
    std::function<void()> onLostFocus;
    std::function<void()> onChange;
    std::function<void(int& keyCode, int& shift)> onKeyDown;
    std::function<void(int& keyAscii)> onKeyPress;
    std::function<void(int& keyCode, int& shift)> onKeyUp;
    std::function<void(int button, int shift, double x, double y)> onMouseDown;
    std::function<void(int button, int shift, double x, double y)> onMouseUp;
    std::function<void(int button, int shift, double x, double y)> onMouseMove;
    // The pointer left the control (for a child of it, nothing is raised).
    std::function<void()> onMouseLeave;

protected:
    Control(Form& form, ControlKind kind, const QString& name, int index, Control* container);

    // Installs the widget: parents it to the container, hooks its events. focusable
    // says whether it takes the focus (labels, frames and images do not).
    void attachWidget(QWidget* w, bool focusable);
    // Hooks the events of an inner widget too (the viewport of a list ...).
    void hookWidget(QWidget* w);
    // The widget in which children of this control are placed (frames, picture boxes).
    virtual QWidget* childArea() const { return widget_; }
    // The widget that receives the keys of the control.
    virtual QWidget* focusWidget() const { return widget_; }
    // Controls that raise Click on a left-button release themselves (labels, images,
    // frames, picture boxes) answer true; buttons and lists raise it on their own.
    virtual bool clickOnRelease() const { return false; }
    // The caption whose "&" marks the control's access key (Alt + that letter); empty
    // for controls without one.
    virtual QString accessCaption() const { return QString(); }
    // What the access key does: buttons click, check boxes toggle, option buttons
    // choose, labels and frames give the focus to the next control in TabIndex order.
    virtual void accessKeyAction();
    // A key the control acts on itself once the key events let it through (Enter on a
    // command button clicks it); true when the key was used.
    virtual bool keyAction(int keyCode, int shift)
    {
        (void)keyCode;
        (void)shift;
        return false;
    }
    // Copies the properties of another element of the same array (run-time Load).
    virtual void copyFrom(const Control& other);
    // A new control of the same class on the same form and container (run-time Load).
    virtual Control* createSibling(int index) const = 0;
    // Applies font and colours to the widget.
    virtual void applyLook();

    void fire(const std::function<void()>& ev) const;
    void fireChange() const { fire(onChange); }
    void fireClick() const { fire(onClick); }

    bool eventFilter(QObject* watched, QEvent* e) override;

    Form* form_;
    Control* container_;
    QPointer<QWidget> widget_;
    bool focusable_ = false;

private:
    bool handleMouse(QWidget* w, QMouseEvent* e);

    friend class Form;
    ControlKind kind_;
    bool passKeys_ = false;
    bool dying_ = false;
    QRect geometryTw_; // for controls without a widget
    QString name_;
    int index_;
    QString tag_;
    QString dataField_;
    int tabIndex_ = -1;
    bool tabStop_ = true;
    Color foreColor_;
    Color backColor_;
    Font font_;
    bool pressed_ = false;
    bool runtimeLoaded_ = false;
};

// Called when an event handler throws; the event is then treated as handled as far
// as it went. The default writes a warning. Set by the framework to show its box.
extern std::function<void(const QString& where, const QString& what)> onHandlerError;

namespace detail {
// Runs a handler, reporting whatever it throws through onHandlerError.
void guarded(const QString& where, const std::function<void()>& call);
// The classic button code of a Qt mouse button: 1 left, 2 right, 4 middle, 0 other.
int mouseButtonOf(Qt::MouseButton b);
} // namespace detail

} // namespace forms
