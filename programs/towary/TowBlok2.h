#pragma once
// The blocks window "Zmiana blokowania towaru" (form 12) and "=LOCK" (Ctrl+B): one row per
// warehouse with the four marks S (sales and issues), Z (purchases and receipts), MR
// (transfers out) and MP (transfers in), stored as one block letter per warehouse (64 +
// bits: Z 1, S 2, MR 4, MP 8; "_" for none in an existing stock record). The goods record
// keeps bit 1 of its first FLAGS digit: blocked in at least one warehouse.

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/grid.h"
#include "platform/forms/panel3d.h"
#include "platform/forms/picture.h"

#include <array>
#include <cstdint>

class TowBlok2 : public forms::Form {
public:
    TowBlok2();

    forms::Panel3D* Panel0;
    forms::Label* Opis;
    std::array<forms::Label*, 3> TabOpis{};
    forms::Grid* LockGrid;
    std::array<forms::CommandButton*, 5> FillKey{};
    std::array<forms::Image*, 2> LockPic{};
    forms::Label* ActIdt;
    forms::Image* msgFBut;
    forms::Image* msgFBut1;
    forms::CommandButton* RetKey;
    forms::Label* KeyCode;
    forms::Image* Logo;

    // The grid's columns and one row per warehouse of the cached list.
    void InitLockGrid();
    // The goods item's description and its marks in every warehouse.
    void ReadLockGrid(std::int32_t goods);
    // The current mark cell toggled; with move-on the cursor goes one column right, from
    // column 7 to column 4 of the next row (not past the last row).
    void ToggleLockCell(bool moveOn);
    // Key 0 all four mark columns, key n column n + 3: every row set when the first
    // affected column of the current row is 0, else cleared.
    void fill(int key);
    // The mark cell's value and picture.
    void setMark(int row, int col, bool on);

private:
    bool resizing_ = false;
};

// "=LOCK" on the goods grid's current row.
void tw_Lock();
// Shows the window for the goods item and stores the letters when it is confirmed: true
// then, with anyBlocked telling whether a warehouse keeps a block.
bool tw_LockWindow(bool& anyBlocked, const QString& branch, std::int32_t goods);
// The window's place kept within the run (a test starts from the first use).
void tw_LockWindowResetForTests();
