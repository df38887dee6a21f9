#pragma once
// Form event dispatch: every framework form hands its form events and the events of
// its tagged controls to the fr7* procedures, which route them by the control's Tag
// prefix to the part of the framework that handles that kind of control, or turn them
// into events of the program's hook: "FB<C=OK>" clicked raises 101 with "=OK", a menu
// entry "M<C NOWY>" raises 102, closing the main window raises 110 and then appEnd.
//
// A framework form carries KeyPreview, a hidden label c7frmHndl holding its number and
// a disabled Timer1 that is the delayed-action clock while the form is active;
// fr7setupForm adds what is missing and wires the events:
//
//   MainForm f;                       // creates its tagged controls
//   fr7setupForm(f, 1);               // c7frmHndl = "1", Timer1, KeyPreview, wiring
//   fr7wireMainWindow(f);             // QueryUnload -> event 110 -> appEnd
//
// The modules that handle some prefixes (grids, bound forms, lookup lists, pockets,
// standard table-window commands, the help-balloon client) register themselves in
// fr7modules(); a module that is not there leaves its prefixes doing nothing, and the
// help-balloon checks then always allow.

#include "ui/MV_EVENT.h"

#include <QString>
#include <functional>

namespace forms {
class Form;
class Control;
} // namespace forms

// The framework's event-suppression code: non-zero while a framework procedure moves
// a control itself; control-event handlers do nothing meanwhile.
extern int16 evntSuppress;
// When above 0 the next focus gain or loss of a tagged control is not handled.
extern int16 fr7skipFocus;

struct Fr7Modules {
    // Help-balloon client.
    std::function<void(forms::Form&)> balloonActivate;
    std::function<void(forms::Form&)> balloonDeactivate;
    std::function<void(forms::Form&)> balloonKeyDown; // a key typed in the form
    std::function<bool(forms::Control&)> balloonLetsAct; // may the control act now
    std::function<void(forms::Control&)> balloonClickBegin;
    std::function<void(forms::Control&)> balloonClickEnd;
    std::function<bool(forms::Control&)> balloonBlocksFocus;
    std::function<bool()> balloonShowing; // a balloon is current
    std::function<bool(forms::Form&, int keyCode, int shift)> balloonKeyBegins; // false refuses
    std::function<void(forms::Form&)> balloonKeyEnds;
    std::function<bool(int keyAscii)> balloonKeyPress; // false refuses
    std::function<void(forms::Control&, double x, double y)> balloonMouseMove; // twips inside the control
    std::function<void(forms::Control&)> balloonMouseDown; // a press on the control
    std::function<void(forms::Control&)> balloonMouseLeave; // the pointer left the control
    std::function<bool(forms::Control&)> balloonPressed; // false blocks the pressed look
    std::function<void(const QString& text)> balloonTell; // "CANCEL"
    std::function<forms::Control*(int n)> balloonButton; // the numbered button list

    // The message box's own buttons (its form number is -10): pressed, released and
    // blinking by queued actions; each answers -1 done, 0 failed.
    std::function<int(forms::Control&)> messageBoxPress;
    std::function<int(forms::Control&)> messageBoxRelease;
    std::function<int(forms::Control&, int phase)> messageBoxBlink;

    // Grid layer: prefixes "T", "E", "FL", "PL", "FE".
    std::function<void(forms::Control&, const QString& prefix)> gridGotFocus;
    std::function<void(forms::Control&, const QString& prefix)> gridLostFocus;
    std::function<void(forms::Control&, const QString& prefix)> gridClick;
    std::function<void(forms::Control&, const QString& prefix, int& keyCode, int& shift)> gridKeyDown;
    std::function<void(forms::Control&, int& keyCode, int& shift)> gridKeyUp;
    std::function<void(forms::Control&, int keyAscii)> gridKeyPress;
    std::function<void(forms::Control&, bool down, int button, int shift, double x, double y)> gridMouse;
    // The grid's current row and row count, for focus movement; false when unknown.
    std::function<bool(forms::Control&, int& row, int& rows)> gridRow;

    // Bound forms: prefix "C7".
    std::function<void(forms::Control&)> c7GotFocus;
    std::function<void(forms::Control&)> c7LostFocus;
    std::function<void(forms::Control&, int& keyCode, int& shift)> c7KeyDown;

    // Lookup lists: controls with an L section. The key handler may make another control
    // the active one; the dispatch goes on with that control.
    std::function<void(forms::Control*& active, int& keyCode, int& shift)> listKeyDown;
    std::function<void(forms::Control&, int keyAscii)> listKeyPress;

    // Function pockets and selector tabs: prefixes "FS", "FP".
    std::function<void(forms::Control&)> tabClick;
    std::function<void(forms::Control&)> pocketOpen;
    std::function<void(forms::Control&, int phase)> pocketHighlight;

    // Before a command of a key, a menu item, a button, a settings item, a pop-up row or a
    // pocket (prefixes "F", "FB", "M", "SM", "PM" and "FP") runs on
    // a form: the grid layer takes the text typed into an open cell editor of the form into
    // its row, as Enter would, so that what the command saves is what was typed; false
    // holds the command back.
    std::function<bool(forms::Form&)> commandBegins;

    // Standard table-window commands: prefix "F" (command, left, top, width in twips)
    // and the settings menu "SM".
    std::function<void(forms::Control&, const QString& command, int left, int top, int width)> standardCommand;
    std::function<void(forms::Control&, const QString& command)> settingsCommand;
};
Fr7Modules& fr7modules();

// The form's number from its c7frmHndl label; false when it has none.
bool fr7formNumber(const forms::Form& form, int* number);

// Adds the standard members that are missing (c7frmHndl with the number, Timer1
// disabled with interval 500), sets KeyPreview and wires the form's events and those of
// every control that has a Tag. Handlers set before keep running after the framework's.
void fr7setupForm(forms::Form& form, int number);
// Wires one control (a control array element loaded at run time).
void fr7wireControl(forms::Control& control);
// The program's main window: its QueryUnload goes to fr7queryUnload.
void fr7wireMainWindow(forms::Form& form);

// Procedures the form events are wired to.
void fr7activate(forms::Form& form);
void fr7deactivate(forms::Form& form);
void fr7keyDown(forms::Form& form, int& keyCode, int& shift);
void fr7keyPress(forms::Form& form, int& keyAscii);
void fr7keyUp(forms::Form& form, int& keyCode, int& shift);
void fr7queryUnload(int& cancel, int mode);
void fr7timer(forms::Form& form);
void fr7click(forms::Control& control);
void fr7gotFocus(forms::Control& control);
void fr7lostFocus(forms::Control& control);
void fr7mouseDown(forms::Control& control, int button, int shift, double x, double y);
void fr7mouseUp(forms::Control& control, int button, int shift, double x, double y);
void fr7mouseMove(forms::Control& control, int button, int shift, double x, double y);
// Drag over and drop on the fast-icon bar: accepted, nothing changes.
bool fr7dragOver(forms::Control& bar, forms::Control& source);
bool fr7dragDrop(forms::Control& bar, forms::Control& source);
void fr7dataEvent1(forms::Control& control);
void fr7dataEvent2(forms::Control& control);
void fr7dataEvent3(forms::Control& control);
void fr7dataEvent4(forms::Control& control, int16& a, int16& b);

// Procedures called by programs and other modules.
void fr7runTag(forms::Control& control);
void fr7menuCommand(forms::Form& form, int helpNumber, const QString& tagText);
void fr7keepFocus();
// The control that was active at the last key-down.
forms::Control* fr7lastKeyControl();
// Whether a key is being dispatched (the lookup lists may set it).
bool fr7keyInProgress();
void fr7setKeyInProgress(bool on);

// Set by the repaint unlock while it lets pending events run: control events are
// ignored meanwhile.
extern bool fr7unlockPending;

void fr7resetForTests();
