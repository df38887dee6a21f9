#pragma once
// The parameters window of a column inserted into the goods grid "Parametry wstawianej
// kolumny" (form 7): the period or the day, the warehouse, the column's title and width.
// Its callers choose the panels shown, fill the boxes, show it modally and read KeyCode
// ("OK" or "ANULUJ") and the values afterwards.

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/panel3d.h"
#include "platform/forms/picture.h"

#include <array>
#include <cstdint>
#include <functional>

class AddColParam : public forms::Form {
public:
    AddColParam();

    std::array<forms::Panel3D*, 4> Panel{};
    std::array<forms::Label*, 11> Label1{}; // 0, 2, 4, 6 and 10 are made
    std::array<forms::TextBox*, 3> SerText{}; // 0 the first day (or the day), 2 the last
    forms::ComboBox* MagCombo;
    forms::TextBox* AddOpis;
    forms::HScrollBar* AddScroll;
    forms::Image* msgFBut;
    forms::Image* msgFBut1;
    forms::CommandButton* RetKey;
    forms::Label* KeyCode;

    // The panels stacked from the top, the window fitted around them and moved up when
    // it would reach below the screen; skipped while `reentry` is set.
    void arrangePanels();
    // The title box as wide as the width value asks (at most 2385 twips).
    void fitTitleWidth();
    // The warehouse chosen in the list: 0 for all warehouses, its id, -1 when not found.
    std::int32_t chosenWarehouse() const;
    // The title and width worked out again when a period box or the warehouse changes.
    std::function<void()> onParamsChanged;

    bool reentry = false;
};
