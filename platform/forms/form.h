#pragma once
// A classic form: a top-level window with Caption, outer geometry in twips, the
// client area's ScaleWidth/ScaleHeight, WindowState, BorderStyle, ControlBox, MaxButton,
// ShowInTaskbar, topmost, KeyPreview, the Controls collection in design order,
// Show (modeless, modal, without activation), Hide and Unload, and the form events.
//
// A form's controls are created with add<T>(name[, index][, container]) in design
// order, usually in the constructor of a Form subclass:
//
//   class OrderForm : public forms::Form {
//   public:
//     forms::Label* title = add<forms::Label>("Tytul");
//     forms::TextBox* field = add<forms::TextBox>("Pole", 0);
//   };

#include "platform/forms/colors.h"
#include "platform/forms/control.h"

#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QWidget;
class QMenuBar;
class QEventLoop;
class QKeyEvent;

namespace forms {

class Menu;

// The reasons a form is asked to unload (the mode of QueryUnload).
namespace unloadMode {
constexpr int ControlMenu = 0; // the user closed the window
constexpr int Code = 1; // Unload from code
constexpr int AppWindows = 2; // the session ends
constexpr int TaskManager = 3;
constexpr int MdiForm = 4;
constexpr int Owner = 5;
} // namespace unloadMode

// BorderStyle values.
namespace borderStyle {
constexpr int None = 0, FixedSingle = 1, Sizable = 2, FixedDialog = 3, FixedToolWindow = 4, SizableToolWindow = 5;
} // namespace borderStyle

class FormWindow;

// Raises a top-level window where the platform stacks windows.
void raiseWindow(QWidget* w);
// Makes a top-level window the active one at once.
void activateWindow(QWidget* w);
// On an X server with a window manager (x11window.cpp): before a shown top-level window is
// hidden, waits until the manager has mapped it; before a hidden one is shown again, until the
// manager has withdrawn it. A window shown and hidden quicker than the manager follows can
// otherwise stay unmapped while it counts as shown.
void awaitMapped(QWidget* w);
void awaitWithdrawal(QWidget* w);
// The window manager's frame around a shown top-level window (_NET_FRAME_EXTENTS) and the
// place of the window's own corner on the screen, as the X server has them once the manager
// has mapped the window (Qt hears of both later); false off an X server, without a manager
// or for a window the manager does not frame.
bool managerFrame(QWidget* w, QMargins& frame, QPoint& corner);
// Brings a shown top-level window in front and gives it the keyboard although its program
// is not the one the user works in (a window a program opens at another program's request):
// the window manager is asked as a task bar asks it, which a manager's focus-stealing
// prevention lets through. Waits until the manager has mapped the window first. Does nothing
// off an X server.
void bringToFront(QWidget* w);
// On an X server with its window manager: true while no shown window of the program is the
// active one, as after the window that had the keyboard (a message box just answered) was
// hidden: the manager hands the keyboard to another window some time later, so a window
// shown now is made active by the program first and loses that to the manager's choice
// after. False off an X server.
bool keyboardInTransit();
// On an X server: a top-level window takes the pointer's presses and moves only inside
// `area` (its own pixels; an empty area: nowhere), elsewhere they reach the window below
// it, as if it were not there; setWholeInputArea gives it its whole surface again. Does
// nothing off an X server.
void setInputArea(QWidget* w, const QRect& area);
void setWholeInputArea(QWidget* w);
// On an X server: marks a shown top-level window as standing for `owner` (WM_TRANSIENT_FOR),
// so that the window manager keeps it over its owner, raises it with its owner and never
// stacks the owner over it. Does nothing off an X server or without an owner.
void setTransientFor(QWidget* w, QWidget* owner);
// Called before a modal form waits for the user (the data layer lets its short-term
// holds go there, so that other workstations never wait on a person).
void setBeforeModalWait(void (*hook)());

class Form : public QObject {
    Q_OBJECT
public:
    explicit Form(const QString& name = QString());
    ~Form() override;
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    const QString& name() const { return name_; }
    const QString& tag() const { return tag_; }
    void setTag(const QString& t) { tag_ = t; }

    // Creates a control in design order. index >= 0 makes it an element of the control
    // array `name`; container is a Frame or PictureBox (nullptr: the form). A second
    // control with the same name and index is a programming error (std::logic_error).
    template <class T> T* add(const QString& name, int index = -1, Control* container = nullptr)
    {
        T* c = new T(*this, name, index, container);
        adopt(c);
        return c;
    }
    template <class T> T* add(const QString& name, Control* container) { return add<T>(name, -1, container); }

    // The Controls collection, in design order (run-time elements at the end).
    const std::vector<Control*>& controls() const { return order_; }
    int controlCount() const { return int(order_.size()); }
    // A control by name (case-insensitive) and, for arrays, index; nullptr when none.
    Control* control(const QString& name, int index = -1) const;
    template <class T> T* get(const QString& name, int index = -1) const
    {
        return dynamic_cast<T*>(control(name, index));
    }
    // The elements of a control array, by ascending index.
    std::vector<Control*> controlArray(const QString& name) const;
    // Loads a new element of a control array at run time, copying the properties of
    // the array's lowest element (hidden, as the old platform does; handlers are not
    // copied; onElementLoaded then runs). nullptr when the array does not exist or the
    // index is taken.
    Control* loadElement(const QString& name, int index);
    // Unloads a run-time element; false for design-time controls and unknown ones.
    bool unloadElement(const QString& name, int index);

    // Properties.
    QString caption() const;
    void setCaption(const QString& c);
    int left() const;
    int top() const;
    int width() const;
    int height() const;
    void setLeft(int twips);
    void setTop(int twips);
    void setWidth(int twips);
    void setHeight(int twips);
    void move(int left, int top, int width = -1, int height = -1);
    int scaleWidth() const;
    int scaleHeight() const;
    // 0 normal, 1 minimised, 2 maximised.
    int windowState() const;
    void setWindowState(int s);
    int borderStyle() const { return borderStyle_; }
    void setBorderStyle(int s);
    bool controlBox() const { return controlBox_; }
    void setControlBox(bool b);
    // MinButton, MaxButton: a sizable window with a control box offers minimising and
    // maximising (both true by default).
    bool minButton() const { return minButton_; }
    void setMinButton(bool b);
    bool maxButton() const { return maxButton_; }
    void setMaxButton(bool b);
    bool showInTaskbar() const { return showInTaskbar_; }
    void setShowInTaskbar(bool b);
    bool topmost() const { return topmost_; }
    void setTopmost(bool b);
    bool keyPreview() const { return keyPreview_; }
    void setKeyPreview(bool b) { keyPreview_ = b; }
    Color backColor() const { return backColor_; }
    void setBackColor(Color c);
    bool enabled() const;
    void setEnabled(bool e);

    // The control that has (or last had, while another form is active) the focus.
    Control* activeControl() const { return activeControl_; }

    // Lifecycle.
    bool isLoaded() const { return loaded_; }
    // Raises Load once (Show loads a form that is not loaded).
    void load();
    // Shows the form: modal 0 modeless, 1 modal (returns when the form is hidden or
    // unloaded). Raises Load when needed, Resize, Activate and the GotFocus of the
    // first control.
    void show(int modal = 0);
    // Shows the form without making it the active window.
    void showNoActivate();
    void hide();
    // Asks QueryUnload (with the mode) and Unload; false when either cancelled.
    bool unload(int mode = unloadMode::Code);
    bool visible() const;
    // Visible = True shows the form modeless (loading it when needed); False hides it.
    void setVisible(bool v);
    bool isModal() const { return modalLoop_ != nullptr; }
    // The form a modal form stands for: the one active (or else shown) when it was shown
    // modally; null for a form never shown modally or shown with no other form on screen.
    Form* owner() const { return owner_.data(); }
    bool isActive() const;

    // The window and its client area (where controls live).
    QWidget* window() const;
    QWidget* client() const;
    QMenuBar* menuBar() const;

    // Events.
    std::function<void()> onLoad;
    std::function<void()> onActivate;
    std::function<void()> onDeactivate;
    std::function<void()> onResize;
    std::function<void(int& cancel, int mode)> onQueryUnload;
    std::function<void(int& cancel)> onUnload;
    std::function<void()> onClick;
    std::function<void()> onDblClick;
    std::function<void(int& keyCode, int& shift)> onKeyDown;
    std::function<void(int& keyAscii)> onKeyPress;
    std::function<void(int& keyCode, int& shift)> onKeyUp;
    std::function<void(int button, int shift, double x, double y)> onMouseDown;
    std::function<void(int button, int shift, double x, double y)> onMouseUp;
    std::function<void(int button, int shift, double x, double y)> onMouseMove;
    // A control array element loaded at run time (loadElement), once its properties are
    // copied: the owner of the form's event wiring wires it as the designed elements.
    std::function<void(Control& element)> onElementLoaded;

private:
    friend class Control;
    friend class FormWindow;
    friend class Menu;

    void adopt(Control* c);
    void registerTab(Control* c);
    Control* nextTabControl(Control* from, bool backwards) const;
    bool accessKey(int keyCode);
    void applyWindowFlags();
    void layoutClient();
    void fire(const std::function<void()>& ev, const char* what);

    // Window events, from FormWindow.
    void windowActivated();
    void windowDeactivated();
    void windowResized();
    bool windowCloseRequested(); // true: let the window close
    bool windowKey(QKeyEvent* e);
    bool clientMouse(QWidget* w, QEvent* e);

    // Control events.
    bool controlKey(Control* c, QWidget* target, QKeyEvent* e);
    void controlFocusIn(Control* c, Qt::FocusReason r);
    void controlFocusOut(Control* c, Qt::FocusReason r);
    void controlGone(Control* c);

    void doShow(bool activate, int modal);
    Form* ownerOfModal() const;
    // The modal windows that stand for this form, which is going, handed to another owner.
    void handOverModals();
    int menuHeight() const;
    void applyOuterSize();
    void fitToScreen();
    // The top left corner of the window with the window manager's frame, in pixels.
    QPoint framePosition() const;
    bool frameUnheard() const;
    QMenuBar* ensureMenuBar();
    bool eventFilter(QObject* watched, QEvent* e) override;

    QString name_;
    QString tag_;
    std::unique_ptr<FormWindow> window_;
    QWidget* client_ = nullptr;
    QMenuBar* menuBar_ = nullptr;
    std::vector<std::unique_ptr<Control>> owned_;
    std::vector<Control*> order_;
    std::vector<Control*> tabOrder_;
    Control* activeControl_ = nullptr;
    Control* focusOwner_ = nullptr; // got GotFocus and has not had its LostFocus yet
    bool loaded_ = false;
    bool unloading_ = false;
    bool closingByCode_ = false;
    bool keyPreview_ = false;
    int borderStyle_ = borderStyle::Sizable;
    bool controlBox_ = true;
    bool minButton_ = true;
    bool maxButton_ = true;
    bool showInTaskbar_ = true;
    bool topmost_ = false;
    Color backColor_ = sysColor::ButtonFace;
    int lastClientW_ = -1, lastClientH_ = -1;
    QEventLoop* modalLoop_ = nullptr;
    QPointer<Form> owner_;
    bool clientPressed_ = false;
    bool showing_ = false;
    bool destroying_ = false;
    bool deactivated_ = false; // Deactivate raised for the last switch away
    int wantW_ = -1, wantH_ = -1; // outer size asked for, in twips
    // The window was fitted into the screen with its frame known (the first move of the
    // shown window: the frame's arrival).
    bool fittedToScreen_ = false;
};

} // namespace forms
