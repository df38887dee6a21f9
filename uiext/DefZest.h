#pragma once
// The column-set and filter window (form 6): the list of a table's named column sets
// (mode 1) or user filters (mode 2), the buttons that add the current grid layout or
// filter under a name and delete the chosen entry, and OK. Loaded on first use and then
// only hidden, so its list survives between openings of the same mode.

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/picture.h"

#include <array>

class DefZest : public forms::Form {
public:
    DefZest();

    forms::ListBox* DefList;
    forms::Label* DefLabel;
    std::array<forms::CommandButton*, 2> Key{}; // 0 add, 1 delete
    forms::Image* msgFBut;
    forms::Image* Logo;
    forms::Label* KeyCode;
    forms::Label* ft7stackCtrl;
};

DefZest& defZest();
void defZestResetForTests();
