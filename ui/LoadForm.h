#pragma once
// The splash window a program shows while it starts: a panel with a small picture and
// "Wczytuję" followed by what is being loaded. The start-up code calls LoadStart first,
// LoadRefresh to change the picture as the start proceeds, and LoadEnd when the main
// window is ready. A click on the panel ends the program at once (without appEnd): the
// user may give up a start that takes too long.
//
//   LoadStart(1);      // "     Wczytuję  DOKUMENTY ..."
//   LoadRefresh(1);    // the tables are being opened
//   LoadEnd();

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/panel3d.h"
#include "platform/forms/picture.h"

#include <functional>

class LoadForm : public forms::Form {
public:
    LoadForm();
    forms::Panel3D* Panel = add<forms::Panel3D>(QStringLiteral("Panel"), 0);
    forms::Image* Image1 = add<forms::Image>(QStringLiteral("Image1"), Panel);
    forms::Image* Pics0 = add<forms::Image>(QStringLiteral("Pics"), 0);
    forms::Image* Pics1 = add<forms::Image>(QStringLiteral("Pics"), 1);
    forms::Image* Pics100 = add<forms::Image>(QStringLiteral("Pics"), 100);

    // Reads the pictures Pics(0), (1) and (100) from their files; Image1 shows Pics(0).
    void loadPictures();

private:
    void arrange();
    bool arranging_ = false;
};

// Shows the splash for program number 1 to 12 (any other number: "???" where number 1
// stands).
void LoadStart(int program);
// Image1 takes the picture of Pics(n) (nothing when there is no such picture).
void LoadRefresh(int n);
// Unloads the splash and gives the mouse pointer back.
void LoadEnd();
// The splash form (created on first use; it lives until the process ends).
LoadForm& loadForm();

// What a click on the panel does: by default the process ends at once with code 0.
// Tests put their own procedure here.
void loadSetEndProc(std::function<void()> proc);
