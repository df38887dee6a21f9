#pragma once
// What the programs' small settings windows share: the framework form with its number, the two image buttons msgFBut(0)
// and (1) in a column at the right, the hidden label KeyCode that says how the window was closed ("OK" or "Exit"), the
// centring and widening on load and the keyboard, focus and help-balloon registrations.

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/picture.h"

#include <QString>

class SettingsForm : public forms::Form {
public:
    ~SettingsForm() override;
    // The two button Tags; the client area of the window without its button column.
    SettingsForm(const QString& name, const QString& caption, int number, const char* okTag, const char* cancelTag,
                 int clientWidth, int clientHeight);

    forms::Image* msgFBut[2];
    forms::Label* KeyCode;

    int number() const { return number_; }
    bool confirmed() const { return KeyCode->caption() == QLatin1String("OK"); }
    // "=OK" or "=ANULUJ": KeyCode says so and the window is hidden.
    void close(bool ok);

private:
    int number_;
    int clientWidth_, clientHeight_;
};

// The window of that form number while it exists; nullptr otherwise.
SettingsForm* settingsForm(int number);

// Shows the window modally (the modal-window seam plays it in tests) and answers
// whether it was confirmed.
bool showSettingsForm(SettingsForm& form);
