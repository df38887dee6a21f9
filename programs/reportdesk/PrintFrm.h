#pragma once
// The status strip: a narrow window at the top or the bottom of the screen while a report
// is prepared or printed, with the report's title (Opis) and the page reached (Strona).
// The Menedżer bits: 1 at the bottom, 2 of minimal size, 4 topmost. It never takes the
// focus.

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

class PrintFrm : public forms::Form {
public:
    PrintFrm();

    forms::Label* Opis;
    forms::Label* Strona;

    void pokaz(int bits, const QString& title);
    void setStrona(int page);
    void setAction(int state);
    void schowaj();
};

PrintFrm& printFrm();
