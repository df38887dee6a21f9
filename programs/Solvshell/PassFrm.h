#pragma once
// The login of the suite manager: the window PassFrm (form number 3) that asks for the
// identifier and the password, the login itself (three attempts), the new-password boxes
// and the password change of the current user. The user found becomes the current user
// a4User (T_ACCESS.h), which the suite manager hands to every program. Every login reads
// the ask-password switch from the users file of the data folder it logs into; until it
// ends the current user is empty and has no rights.
//
//   if (!a4Login(dataSetName)) appEnd();      // at start and for a new login
//   a4ChangePassword();                        // the launcher's "PASSCHANGE"
//
// The window's image buttons raise the commands "=OK" and "=ANULUJ" as event 101 of form
// 3; the suite manager's hook passes them to a4LoginCommand.

#include "platform/forms/forms.h"

#include <QString>

class PassFrm : public forms::Form {
public:
    PassFrm();

    forms::Panel3D* panel0;
    forms::Label* label[2];
    forms::TextBox* input[2]; // Input(0) the identifier, Input(1) the password ("#" echo)
    forms::Image* iBut[2]; // "=OK" (Shift+Enter), "=ANULUJ" (Escape)

    // The caption before the first login, the base of every later caption.
    const QString& baseCaption() const { return baseCaption_; }

private:
    void place();
    QString baseCaption_;
};

// The login window (made on first use, hidden while no login runs).
PassFrm& passFrm();
// The splash window below which the login window stands (nullptr: the top of the screen).
extern forms::Form* passFrmSplash;

// True when a user is logged in; the current user is set. A non-empty data set name is
// shown in the caption.
bool a4Login(const QString& dataSetName);
// The commands of the login window (form 3): the focus goes to the identifier box and the
// window is hidden; "=ANULUJ" also empties both boxes.
void a4LoginCommand(const QString& command);
// The new password in upper case, or an empty text when nothing is to change.
QString a4AskNewPassword(const QString& identifier);
// The password change of the current user ("PASSCHANGE").
void a4ChangePassword();

void passFrmResetForTests();
