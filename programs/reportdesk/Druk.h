#pragma once
// The print window of the preview ("Drukuj raport"): all pages, a range or the current
// page, and the number of copies.

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/updown.h"

class Druk : public forms::Form {
public:
    Druk();

    forms::OptionButton* Opcja[3]; // all pages, the range, the current page
    forms::TextBox* Od;
    forms::TextBox* Do;
    forms::TextBox* Kopie;
    forms::UpDown* OdUpDown;
    forms::UpDown* DoUpDown;
    forms::UpDown* KopieUpDown;
    forms::Label* KopieLabel;
    forms::CommandButton* OK;
    forms::CommandButton* Anuluj;

    // Shows the window modally over a report of `count` pages whose page `current` is
    // shown; 0 when printing was confirmed, with the pages numbered from 0 (-1 and -1 for
    // all) and the copies; 1 when cancelled. The window is unloaded afterwards.
    int Pokaz(int count, int current, int* first, int* last, int* copies);

private:
    void fieldChanged(forms::TextBox* field);
    bool confirmed_ = false;
    bool filling_ = false;
};

// The print window while it is shown (tests look at it), nullptr otherwise.
Druk* drukShown();

// The preview's printer set-up ("Ustawienia wydruku"): the printer the report manager
// prints on, chosen among those the system offers (and the PDF printer); one copy.
class DrukUst : public forms::Form {
public:
    DrukUst();

    forms::Label* DrukarkaLabel;
    forms::ComboBox* Drukarka; // each printer as "name (port)"
    forms::CommandButton* OK;
    forms::CommandButton* Anuluj;

    // Shows the window modally over the current printer; the printer chosen becomes the
    // current one when confirmed. 0 confirmed, 1 cancelled. The window is unloaded after.
    int Pokaz();

private:
    bool confirmed_ = false;
};
