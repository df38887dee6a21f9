#pragma once
// ID counters: one shared table COUNTERS in the data folder holds, per counted table,
// the last ID given out. An ID is taken under the record lock of the table's counter
// record, after the counter has been checked against the highest ID in the table's
// counter tag, so two workstations never get the same ID and an ID never collides with
// a record already in the table. A table is linked to its counter when it is opened
// (u4setCounter); from then on its appends fill the counter field.
//
// The shared control tables (COUNTERS, LOCK) are opened by CB_SHARED. A program that
// takes no IDs links the empty twin NO_COUNT instead of this module.

#include "data/BQ_DBLIST.h"
#include "data/CB_SHARED.h"
#include "platform/engine/c4.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>

struct dbCounter {
    std::int32_t rec = 0; // the table's COUNTERS record, 0 = not linked
    QString tag; // the tag whose highest key is the highest ID
    std::int16_t field = 0; // the counter field
    std::int16_t state = 0; // 1 linked and counting, 0 off
};

// One link per table handle 1..20 (index 0 unused).
extern std::array<dbCounter, maxDatabases + 1> counterLink;
// The open COUNTERS table, 0 while it is not open.
extern dbHndl countersHandle;

// Result of a take that could not reach the counter record.
constexpr std::int32_t C4_UNREACHABLE = -123;

std::int16_t c4setCounter(dbHndl h, std::int16_t field, const QString& tag);
// The next ID; with a non-zero write flag it is also taken (stored). 0 when the table
// is not linked or COUNTERS is not open; C4_UNREACHABLE when the record cannot be
// reached (also when the user gives up the wait for a record another workstation holds).
std::int32_t c4NextCounter(dbHndl h, std::int16_t write);
// Takes n consecutive IDs in one step under the counter record's lock: the highest of
// them (the others are the n - 1 below it); 0 or C4_UNREACHABLE as c4NextCounter.
std::int32_t c4NextCounters(dbHndl h, std::int32_t n);
// The link's state word; a value of -1 or more also sets it (read with -10).
std::int16_t c4checkMode(dbHndl h, std::int16_t value);
// The highest ID in the tag + 1; 1 for an empty table.
std::int32_t s4getNextCounterVal(dbHndl h, const QString& tag, std::int16_t field);
// Closes COUNTERS and deletes its file: -1 done, 0 on a file error.
std::int16_t c4dropCounters();
// Drops a COUNTERS file whose header is not a table's; the next link rebuilds it.
void c4checkFile();

void c4init();
std::int16_t c4open();
std::int32_t c4findRecord(dbHndl h, std::int16_t field, const QString& tag);
std::int16_t c4checkConsistency(dbHndl h, std::int16_t field, const QString& tag);

// Start of a test: forgets the links and the open state (COUNTERS must be closed).
void c4resetForTests();
