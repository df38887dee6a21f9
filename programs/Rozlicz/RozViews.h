#pragma once
// The four views of the settlements window: the list (mode 0), a saved settlement shown
// with its lines (1), a new settlement being prepared (2) and a correction (3); the
// switch between them, the texts of the virtual fields of the grids and the form, the
// marks and computed values of the lines' rows and the sums panel.

#include "data/BQ_DBLIST.h"
#include "data/Money.h"
#include "views/MV_G4.h"

#include <cstdint>

// One row of the modes table: what the window shows and enables in a mode.
struct RozModeRow {
    int mode;
    bool listShown; // Panel(1) with the list, else Panel(2) with the settlement
    int activeGrid; // 1 the list, 2 the lines
    int columnSet; // of the lines grid (0: hidden)
    int options, help; // of the lines grid
    const char* on; // menu entries enabled, comma items
    bool filterIcon, sortIcon;
    bool supplierEditable; // fields 20, 27 and 21 of the form
};
// The row of a mode 0 to 3 (nullptr for any other).
const RozModeRow* roz__ModeRow(int mode);

// 0 always; a switch to the current mode does nothing, a form that will not be written
// keeps the current mode.
std::int16_t roz__SetMode(int mode);
void roz__GridSwitch(g4tHandle t, dbHndl h, int columnSet, int options, int help);
// The lines grid's table was opened anew: the next switch lays it out whatever it showed.
void roz__GridForget();
std::int16_t roz__Show(std::int32_t recNo);
void roz__FieldText(dbHndl h);
void roz__FieldWrite(dbHndl h);
void roz__RowShown(dbHndl h);
void roz__LineValues(Money price, Money quantity, std::int16_t slot);
// Event 83 of the lines grid: 1 when the heading got its picture.
std::int16_t roz__PaintTitle(dbHndl h);
std::int16_t roz__Sums(int recompute);

// The counts and amounts of the last roz__Sums, for the tests and the save.
struct RozSums {
    Money netF, grossF, netP, grossP, netLeft, grossLeft;
    int below = 0, zero = 0, above = 0;
};
const RozSums& roz__LastSums();

// A quantity as the lines grid shows it: "." replaced by the regional separator, no
// trailing zeros.
QString roz__QtyText(Money q);
Money roz__ReadMoney(dbHndl h, int field);
