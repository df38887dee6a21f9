#pragma once
// The manual matching window "Ręczne kojarzenie towarów...": an imported goods line that
// no test tied to a goods record is shown with what the file says of it, and the user
// finds the record by name, number or bar code (the goods lists open under the search
// box as he types), accepts it, adds the line as new goods, or cancels the import.
//
//   const std::int32_t idt = kojarzShow(true);    // 0: cancelled
//
// The lists' chosen row, their computed field 56 and the search box's lost focus come
// through the program's event hook, which hands events 68, 86 and 14 to kojarzEvent.

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

#include "ui/MV_EVENT.h"

#include <cstdint>

class Kojarz : public forms::Form {
public:
    Kojarz();

    forms::Label* TowInfo[4];
    forms::Label* RetIdt;
    forms::Label* SearchLabel;
    forms::TextBox* Search;
    forms::CommandButton* Accept;
    forms::CommandButton* AddNew;
    forms::CommandButton* Cancel;

    std::int32_t result = 0;
    bool typed = false; // the next change of the search box comes from the user
};

// Shows the window modally for imItem; the chosen goods id, 0 when cancelled.
std::int32_t kojarzShow(bool canAdd);
// The window while it is shown (tests look at it).
Kojarz* kojarzForm();
// The goods description of the current TOW_HURT record in the window.
void im_ShowGoods();
// The window's share of the program's events: true when the event was its.
bool kojarzEvent(int16& code, int16& source, int16& handle, int16& result);
