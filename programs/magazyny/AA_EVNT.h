#pragma once
// The warehouses program's event hook: the state picture of a row, the checks of a
// warehouse's number and branch mark, the computed receivables account and branch mark,
// the save question of an edited warehouse and the completion of a new one, the two
// commands that start and end a stocktaking and deactivate and activate a warehouse, the
// quick search and the suite manager's remote commands. Warehouses are never deleted.

#include "ui/MV_EVENT.h"

#include <QString>
#include <cstdint>

void mgHook(int16& code, int16& source, int16& handle, int16& result);

// The state character of the current warehouse's FLAGS: "0" active, "1" stocktaking,
// "2" inactive.
QString mgState();
// The picture of a state in strip 10 of the picture form: 13 stocktaking, 32 inactive, 0 none.
int mgStatePicture(const QString& state);
// "=INWENT" and "=LOCK" on the grid's current row.
void mg_Command(const QString& command);
// The column set shown (1 when none was switched).
int mgColumnSet();

void mgHookResetForTests();
