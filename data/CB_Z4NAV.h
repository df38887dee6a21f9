#pragma once
// Navigation by table handle: top, bottom, skip, go, seek and relative position inside
// the table's order and selection state (dbRange): the selected tag, an optional key
// range, an optional filter expression and the switch that hides deleted records.
// Every movement honours that state. Results: 0 done or found, 2 only a following key,
// 3 end of the file or range, 4 before its start, 50 locked, below 0 an engine error.

#include "data/BQ_DBLIST.h"

#include <QString>
#include <array>
#include <cstdint>

// Range modes; 0x20 and 0x40 combine with the others. Any other value acts as a key
// range from..to.
enum : std::int16_t {
    RANGE_NONE = 0,
    RANGE_KEYS = 1,
    RANGE_PREFIX = 2, // a seek makes the sought key the range
    RANGE_STORE = 8, // stored without positioning
    RANGE_CLAMP = 16, // stored without positioning; seeks are clamped into it
    RANGE_BACK_IN = 0x20, // after a seek the table is brought back into the range
    RANGE_KEEP = 0x40, // seeks leave mode and tag untouched
};

constexpr int maxRangeKey = 100;

struct dbRange {
    std::int16_t mode = 0;
    QString tag; // "" = record-number order
    QString from; // upper case, key prefix included
    QString to;
    QString upper; // exclusive upper bound
    std::int16_t filterOn = 0;
    QString filter;
    std::int16_t prefixOn = 0; // -1 on
    QString prefix;
    std::int16_t hideDeleted = 0; // non-zero: deleted records fail the filter
};

// One per handle, 1-based (index 0 unused).
extern std::array<dbRange, maxDatabases + 1> dbRanges;

// Resets a handle's order, range and filter state (h = 0: every handle) and empties the
// filter parse cache. Called whenever a slot is (re)filled with a table.
void z4rangeClear(dbHndl h);

// The exclusive upper bound of a to text: its last character replaced by the next
// character code (by CP1250 byte); the single character of code 254 for "".
QString z4upperBound(const QString& to);
// Keys compare by CP1250 byte value: below 0, 0 or above 0.
int z4keyCompare(const QString& a, const QString& b);

std::int16_t z4setRange(dbHndl h, std::int16_t mode, QString& tag, const QString& from, const QString& to);
void z4setPrefix(dbHndl h, const QString& prefix);
std::int16_t z4setFilterExpr(dbHndl h, const QString& text);
QString z4getFilterExpr(dbHndl h);
std::int16_t z4hideDeleted(dbHndl h, std::int16_t value);

std::int16_t z4top(dbHndl h);
std::int16_t z4bottom(dbHndl h);
std::int16_t z4skip(dbHndl h, std::int32_t count);
std::int16_t z4go(dbHndl h, std::int32_t rec);
std::int16_t z4positionSet(dbHndl h, double x);
std::int16_t z4seek(dbHndl h, QString& tag, const QString& key);
std::int16_t z4seek(dbHndl h, const QString& tag, const QString& key);
std::int16_t z4seekField(dbHndl h, const QString& tag, const QString& key, int field, const QString& text);

std::int16_t z4inRange(dbHndl h);
// Non-zero when the current record passes; h = 0 empties the parse cache.
std::int16_t z4filterTrue(dbHndl h);

QString z4keyValue(dbHndl h);
// Whether the current record stands under the entry of the selected tag its bytes give (it
// was reached through its own key, admitted by the tag's filter): false for a record whose
// keys a save stopped on another workstation moved ahead of its bytes. True for a virtual
// table or a record not reached through the tag.
bool z4entryAgrees(dbHndl h);
bool z4tagExists(dbHndl h, const QString& name);
// The tag after `name` ("" after the last); "" gives the first tag.
QString z4tagNext(dbHndl h, const QString& name);
