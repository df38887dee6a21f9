#pragma once
// Focus movement, shortcut keys and image buttons, driven by the controls' Tags:
// - focus movement: Enter and the arrows follow the links of a control's C section
//   ("CX<C 1, 3, 3, 3, 0, 0>": own number, up, down, enter, left, right);
// - shortcuts: a control with "<K KEY_F5,4>" is pressed by Alt+F5 while the key is held
//   and clicked when it is released;
// - image buttons: "<M strip,row>" names a row of an image strip whose cells are the
//   normal, mouse-pressed, key-pressed and (last column) highlighted looks.
// The registries are indexed by the form's number (its c7frmHndl caption).

#include "ui/MV_EVENT.h"

#include <QPixmap>
#include <QString>

namespace forms {
class Form;
class Control;
} // namespace forms

// Registries for forms 1..count (a larger number grows them).
void cr7init(int count);
void kb7init(int count);
// Register a form's controls (from its Load); false, after the note, when the form's
// number is 0 or already registered.
bool cr7formLoad(forms::Form& form);
bool kb7formLoad(forms::Form& form);
void cr7formUnload(forms::Form& form);
void kb7formUnload(forms::Form& form);

void kb7initKeys();
// "KEY_F5" -> 116, one character -> its code ("F" 70), unknown -> 0.
int kb7keyCode(const QString& name);

// Focus movement from control number n of form formNumber; consumes the key (0) as
// the link rules say.
void cr7move(int formNumber, int n, int& keyCode, int& shift);

void kb7keyDown(forms::Form& form, int& keyCode, int& shift);
void kb7keyUp(forms::Form& form, int& keyCode, int& shift);

// Image strips (the picture-clip controls of the hidden bitmap form): strip i cut into
// rows x cols equal cells; cell = row * cols + column.
void kbfsetStrip(int i, const QPixmap& strip, int rows, int cols);
int kbfstripColumns(int i);
QPixmap kbfstripCell(int i, int cell);
// The cell an image button shows now (-1 when none was set by the framework).
int kbfshownCell(const forms::Control& control);

void kbfshowButton(forms::Control& control);
void kbfdownButton(forms::Control& control, int button);
// Buttons addressed by the number of the help-balloon client's button list.
int kbfpressButton(int n);
int kbfpressButtonUp(int n);
int kb7blinkStep(int n, int phase);

// Runs a "KB7..." action of the delayed-action queue; installed as its runner.
void kb7runAction(const QString& text);
void kb7installActions();

void cr7kbResetForTests();
