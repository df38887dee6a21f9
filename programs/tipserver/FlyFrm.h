#pragma once
// The balloon window: borderless, topmost when shown, never activated. The panel FlyHelp
// fills it and holds the title flyHText, the text FlyHMore, the buttons FlhButton(0-3)
// (switch, edit, options, hide), the pointer fPoint, the small panel FlyInfo and the
// light and shadow lines under the title. Collapsed it shows the title only (the record's
// width by 300 twips); extended the title, the text and the buttons.

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/picture.h"

#include <QPixmap>
#include <QString>

class FlyFrm : public forms::Form {
public:
    FlyFrm();

    forms::PictureBox* FlyHelp;
    forms::Label* flyHText;
    forms::Label* FlyHMore;
    forms::PictureBox* FlhButton[4];
    forms::PictureBox* fPoint;
    forms::Label* FlyInfo;
    forms::Label* lineLight;
    forms::Label* lineShadow;
    forms::Timer* Timer1;

    // The pictures the window copies: Arrow 0-7 (6 empty), the switch on and off, the
    // pressed buttons.
    static QPixmap arrow(int n);
    static QPixmap buttonPicture(int n, bool pressed, bool on = true);
    static constexpr int kPointerSize = 240; // twips

    void arrange();
    void applyColours(int set);
    bool extended() const { return height() >= 350; }

private:
    void overBalloon();
    void clickBalloon();
    void overButton(int n);
    void buttonDown(int n);
    void buttonUp(int n);
    void buttonClick(int n);
};

FlyFrm& flyFrm();
bool flyFrmLoaded();
bool flyFrmShown();
void flyHide();
void flyUnload();

void flh7show();
void flh7extended();
void flh7place(int flags, double px, double py, int w, int h);
// The delayed actions of the balloon ("COUNTHIDE", "SPYMOUSE", "BLINK", "EXTRA").
void flhAction(const QString& action);
// Opens the editor or the options window from the balloon's buttons (tests replace them).
void flhSetDialogs(std::function<void()> editor, std::function<void()> options);
