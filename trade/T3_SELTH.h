#pragma once
// Goods picking by criteria: the window "Kryteria wyboru towarów" (SelForm) offers up to
// seventeen criteria, each with its text; every ticked one narrows the goods left by the
// ones before it (a one-byte counter per goods id), and the goods that met them all are
// written into the workstation's list THTMP in one of eight orders. The description of
// the criterion and of the order goes to Solvshell.ini for the report manager.
//
//   sel4setExpiryDates(tw_ExpiryDates());   // once, before the first run
//   if (sel4ChooseTow() == 0 && dbf4openThTmp("THTMP")) ... // the list, in TTNAZ order
//
// The window's buttons send "=SEL_DRUKUJ" (compute), "=SEL_PREV" (the previous list) and
// "=SEL_ANULUJ" (cancel) to the program's hook, which answers them through sel4Command
// (the first like any "=OK"). The program also declares nothing: the window's three
// lookup lists (producers and suppliers by short name and by index, goods groups) are
// declared at its first showing, on the lists the program made with ll7init.

#include "platform/forms/controls.h"
#include "platform/forms/datepicker.h"
#include "platform/forms/form.h"
#include "platform/forms/panel3d.h"
#include "platform/forms/picture.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>

class SelForm : public forms::Form {
public:
    SelForm();

    static constexpr int kSlots = 17;
    forms::Panel3D* Panel1;
    std::array<forms::CheckBox*, kSlots> selCheck{};
    std::array<forms::TextBox*, kSlots> selText{};
    forms::Label* MagLabel;
    forms::ComboBox* MagCombo;
    forms::Label* DataLabel;
    forms::Label* DataLabel1;
    std::array<forms::DatePicker*, 2> SelData{};
    forms::Label* SortLabel;
    forms::ComboBox* SortCombo;
    forms::Label* LastLabel;
    forms::TextBox* LastDesc;
    std::array<forms::Image*, 3> msgFBut{};
    forms::Label* KeyCode;

    // Places the buttons, the previous description and its label at the panel's bottom.
    void arrange();
    // The report manager's build: its places and balloons.
    void placeForReports();
    bool forReports = false;

    bool reentry = false; // the tick handler's own changes
};

// The run: 0 when a list is ready in THTMP (new, or the previous one asked for with
// Ctrl+P), 1 when cancelled or nothing was picked. THTMP is closed on return.
std::int16_t sel4ChooseTow();
// The criterion description of the last run (which 0) or its order description.
QString sel4GetDescr(int which);
// Marks that the goods item meets the criterion being applied.
void sel4DbAddTow(std::int32_t id);
// The criteria window's own commands ("=SEL_DRUKUJ", "=SEL_PREV", "=SEL_ANULUJ") on the
// form that sent them: true when the command was one of them.
bool sel4Command(const QString& command, forms::Form* form);
// Whether the expiry-date criterion is offered (the goods program's switch).
void sel4setExpiryDates(bool on);
// The window's two builds: the goods program's, and the report manager's with its own
// places, help balloons over the labels, boxes and dates, and its rule for producers and
// suppliers (a text typed as a number opens no list, Insert opens the list by numbers).
enum class Sel4Layout { Goods, Reports };
void sel4setLayout(Sel4Layout layout);
// The window while a run shows it, else nullptr.
SelForm* sel4Form();

namespace sel4seam {
// Called after each criterion is applied, inside the run (a test marks an id of its own).
void onApplied(std::function<void()> look);
// The size of the counter array of the run in progress (0 between runs).
std::int32_t counterSize();
void resetForTests();
} // namespace sel4seam
