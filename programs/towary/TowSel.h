#pragma once
// The selection-letters window "Zaznaczanie towarów i usług" (form 10): the letter and
// what to do with it on the goods the grid lists (mark, clear, invert). The window
// changes no data: tw_Select shows it modally, reads KeyCode, the letter and the option,
// and writes SEL of the goods itself.

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/panel3d.h"
#include "platform/forms/picture.h"

#include <array>
#include <memory>
#include <vector>

// The framework's last senders (a closed window's buttons) forgotten, so that nothing reaches
// them once the window is gone.
void tw_ForgetSenders();
// A modal small window closed for good: unloaded, destroyed, and its senders forgotten.
template <class F> void tw_CloseModal(std::unique_ptr<F>& f)
{
    f->unload();
    f.reset();
    tw_ForgetSenders();
}

// The confirming and cancelling image buttons of a small window with their Tags, the
// hidden Enter button (its click goes to the form's key handling as Enter) and the hidden
// KeyCode label ("Key" until a button closes it).
void tw_AddCloseButtons(forms::Form& f, const QString& okTag, const QString& cancelTag, forms::Image*& ok,
                        forms::Image*& cancel, forms::CommandButton*& ret, forms::Label*& keyCode);

// The logo at the foot of the button column and the framework's two help labels (the help
// stack with its caption, the exception label).
forms::Image* tw_AddLogoAndHelp(forms::Form& f, const QPixmap& logo, const QString& stack);
// A small window's load: its buttons' faces shown, the window widened to its panel and the
// button column, the buttons stacked at the column's top (the first `firstGap` twips above
// the next, the others 60), the logo under them `logoGap` twips above the panel's foot,
// the window centred on the screen when asked, and its registration with the keyboard
// registry and the help client.
void tw_LoadSmallWindow(forms::Form& f, forms::Control& panel, const std::vector<forms::Image*>& buttons,
                        forms::Image& logo, int logoGap, bool centre, int firstGap = 60);
// The same load for a window whose buttons take their faces from the program's strip 9
// (tw_buttons.png), loaded first.
void tw_LoadStripWindow(forms::Form& f, forms::Control& panel, const std::vector<forms::Image*>& buttons,
                        forms::Image& logo, int logoGap, bool centre, int firstGap = 60);

// A resizable small window's resize: the width kept to the panel and the button column of
// that width, the height at least minHeight twips, the panel as high as the window's
// inside and the logo 150 twips above its foot. Answers the inside height.
int tw_FitResizedWindow(forms::Form& f, forms::Control& panel, int column, int minHeight, forms::Image& logo);

class TowSel : public forms::Form {
public:
    TowSel();

    forms::Panel3D* Panel0;
    std::array<forms::Label*, 4> Label1{};
    forms::TextBox* SelSymbol;
    std::array<forms::OptionButton*, 3> SelOpt{};
    forms::Image* msgFBut;
    forms::Image* msgFBut1;
    forms::CommandButton* RetKey;
    forms::Label* KeyCode;
    forms::Image* Logo;

    // Every showing starts with the letter "S" and the first option.
    void reset();
    // The chosen option: 0 mark, 1 clear, 2 invert.
    int option() const;
};

// "=TOWSEL": the window, then the letters written record by record over the goods the
// grid lists (its order, range and filter), the next record always taken before one is
// changed, so that a record a change moves in the order or takes out of it is not
// visited twice and none after it is skipped.
void tw_Select();
