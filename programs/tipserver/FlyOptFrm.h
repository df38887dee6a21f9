#pragma once
// The options window: which balloons show, where and in which form. Modal; the options
// are written to the settings file when the tip server ends.

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

class FlyOptFrm : public forms::Form {
public:
    FlyOptFrm();

    forms::Frame* fWhich;
    forms::OptionButton* oWhich[3]; // "Wszystkie" 2, "Tylko niewyłączone" 1, "Nie pokazuj żadnej" 0
    forms::Frame* fPlace;
    forms::OptionButton* oPlace[5]; // 0, 4, 5, 7, 6
    forms::Frame* fForm;
    forms::OptionButton* oForm[3]; // +8, +16, +0
    forms::CommandButton* bOK;
    forms::CommandButton* bCancel;

    static constexpr int kWhich[3] = {2, 1, 0};
    static constexpr int kPlace[5] = {0, 4, 5, 7, 6};
    static constexpr int kForm[3] = {8, 16, 0};

    void flh7displayOpt();
    void flh7updateOpt();
    // Places the window beside the balloon.
    void placeBesideBalloon();
};

FlyOptFrm& flyOptFrm();
// Opens the options window modally.
void flyOptOpen();
