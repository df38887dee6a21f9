#pragma once
// The goods program's commands: every command of its icons, menus and window buttons
// reaches tw_Command through the hook (events 101 and 102) with the number of the form
// whose control sent it (0 for a menu). The filter builder's window (form 3) and the
// column-set window (form 6) get their own commands; any other text is compared exactly
// with the catalogue and one that matches nothing is ignored.

#include <QString>
#include <cstdint>

void tw_Command(const QString& command, int form);

// Repaints the goods grid keeping its place: the record of grid row 1 (else the current
// row's, else the first), sought again by its key in the current order.
void tw_RefreshGrid();

// Deactivates an active goods item (its physical stock over every warehouse must not be
// above 0) or activates an inactive one, after the question; the record is locked with
// five further rounds of the waiting lock.
void tw_MakeOld();

// Recounts the stock of a goods item (its id; 0 does nothing) from its history in every
// warehouse and recounts the reservations; differences between the kept stock, the
// history and the open lots are reported and repaired on the user's Yes.
void tw_UpdateState(std::int32_t goods);

// The goods export ("=EXPORT"): the exporting company loaded when it is not yet; the
// picked list the grid shows, else one chosen in the criteria window (an empty one refused
// with its box); the warehouse of the stock exported chosen; the list written to an
// exchange file. A list opened here is closed at the end.
void tw_Export();
// The column parameters window as a warehouse chooser, centred, with only its warehouse
// list: 0 for all warehouses, the chosen warehouse's id, -1 when cancelled or not found.
std::int32_t tw_ExportWarehouse();
