#pragma once
// The operations log: what a user did in a program, one row of the shared table Log (data
// folder) per entry, with the date, the time, the program, the user and a text. Each row is
// appended at once, so several workstations log into the same table. Logging has a switch;
// while it is off or the table is not open a write does nothing, and a row whose append
// cannot begin switches logging off for the rest of the run.
//
//   log4Enable(0);                             // the program's choice at start
//   if (log4Enable(-10) != 0) log4Open(hLog, 6);
//   log4Write(QStringLiteral("Otwarcie Kartoteki towarowej"));

#include "data/BQ_DBLIST.h"

#include <QString>
#include <cstdint>
#include <functional>

// Opens (or creates) Log with the file option word `options` for the open; the handle, 0
// on failure, is stored in h and returned.
dbHndl log4Open(dbHndl& h, std::int16_t options);
// Returns the switch's previous value; a value of -9 or above becomes the switch, one
// below -9 only asks.
std::int16_t log4Enable(std::int16_t value);
// Appends one row while logging is on and Log is open.
void log4Write(const QString& text);

// Test seam: the append start used by log4Write (nullptr: the data layer's).
void log4setAppendStartForTests(std::function<std::int16_t(dbHndl)> start);
