#pragma once
// The launcher bar, the suite manager's main form (form number 2): a strip along the top
// edge of the screen with the exit button at the left, the application icons in Panel(1),
// the 2 x 2 block of tool buttons, the help and the layout button at the right, and the
// run-time menus. Its Timer1 is the clock of the delayed-action queue. Application icons
// that do not fit (all of them in the compact layout) are shown in the icon panel
// (MoreFrm). Closing the bar ends the suite.
//
//   sh4BarIcons();               // once at start: the icons that fit
//   sh4More(*evntO[0]);          // "MORE": opens or closes the icon panel below the control

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/panel3d.h"
#include "platform/forms/picture.h"

class QuickFrm : public forms::Form {
public:
    QuickFrm();
    // The bar's layout for its state and width (runs on every resize, not within itself).
    void layoutBar();

    forms::Panel3D* Panel[2];
    forms::Image* ExitB;
    forms::Image* ToolB[6];
    forms::Image* FastIcon0;
    forms::Label* dm7ctrl;
    forms::Timer* Timer1 = nullptr;

private:
    bool inLayout_ = false;
};

constexpr int kQuickFrmNumber = 2;

QuickFrm& quickFrm();
bool quickFrmExists();

// The application icons' Tags, index 0 to 9.
extern const char* const kSh4IconTags[10];

// Fills the icon list (phases 1011 and 1012): -1 when an icon was added, else 0.
int sh4FillIcons();
// The bar's icons (once at start).
void sh4BarIcons();
// "MORE": opens or closes the icon panel under the issuing control.
void sh4More(forms::Control& issuer);
// "PANEL": shows or hides the bar's row of icons and buttons; the issuing menu entry's
// check mark follows.
void sh4Panel();
// "ICONS": switches between the full-width and the compact layout.
void sh4Icons();
// "MENU": hides or shows the bar's menu.
void sh4Menu();
