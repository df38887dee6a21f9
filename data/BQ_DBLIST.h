#pragma once
// The open-table list: every table a program opens lives in one of 20 slots, and the
// slot number is the table handle that all data, grid and form operations take.
// A slot is in use exactly while its engine table object is non-zero. Beside it runs
// a second list of 20 user slots (the user filters and ranges of a table), bound one
// to one to the open tables.

#include "data/CB_C4DLL.h"

#include <QString>
#include <array>
#include <cstdint>

using dbHndl = std::int16_t;

constexpr int maxDatabases = 20;
constexpr int maxDbFields = 60;
constexpr int maxDbIndexes = 4;

// The three-character kind code of a field: storage kind (engine type letter, "V"
// virtual, "R" relation), display variant, and "xx" in characters 2 and 3 for a
// counter-filled read-only field.
using dbFieldKind = QString;

struct dbIndexDef {
    std::int16_t firstTag = 0; // range of the table's tag list held by this file;
    std::int16_t lastTag = 0; // both 0: every tag
    INDEX4* index = nullptr; // nullptr while the file is not open
    QString fileName; // upper case, without folder and extension; "" = none
};

struct dbTable {
    DATA4* data = nullptr; // nullptr: the slot is free
    QString name; // the name the table was opened under
    QString alias;
    std::int16_t numFields = 0;
    std::int16_t isVirtual = 0; // non-zero: records served by the virtual-table hooks
    std::array<dbIndexDef, maxDbIndexes> indexes; // index files 1..4
};

// Flag word values of a field.
enum : std::int16_t {
    DBF_FIXED_DEFAULT = 1,
    DBF_ASKED_DEFAULT = 2,
    DBF_COUNTER = 16,
    DBF_VALIDATED = 128,
    DBF_NAMED_DEFAULT = -1,
};

struct dbField {
    FIELD4* field = nullptr;
    QString name; // trimmed, as the engine reports it
    dbFieldKind kind = QStringLiteral("   ");
    std::int16_t flags = 0;
    QString defaultText;
    std::int16_t width = 0; // stored length, 0 for memo fields
};

// The slots, 1-based: dbTables[h] and dbFields[h][n] (index 0 unused).
extern std::array<dbTable, maxDatabases + 1> dbTables;
// The slot of a handle; handles outside the list get one empty slot (cleared on every
// call), so that no operation reads past the list and the engine answers "no table".
dbTable& dbSlotOrEmpty(dbHndl h);
extern std::array<std::array<dbField, maxDbFields + 1>, maxDatabases + 1> dbFields;

// --- Slot management -----------------------------------------------------------
// The first free handle 1..20 (0 when all are in use). The slot becomes used when the
// caller stores the engine table object in it.
dbHndl fl4allocHandle();
// Modules that keep state per table handle (ranges, filters, state cells) register a
// reset here; every reset runs for a handle as it is handed out, so a table opened
// into a slot never inherits what the slot's previous table left behind.
void fl4addSlotReset(void (*reset)(dbHndl h));
void fl4clearIndexes(dbHndl h);
void fl4setAlias(dbHndl h, const QString& alias);
// Releases a slot: frees its user slot, clears the table object, the name and the
// index records (field descriptors stay until the next open overwrites them).
void fl4releaseHandle(dbHndl h);

// User slots.
std::int16_t dbSlotAlloc(dbHndl h);
void dbSlotFree(dbHndl h);
std::int16_t dbSlot(dbHndl h);
dbHndl dbSlotOwner(std::int16_t slot);
// The binding of user slot 1..20: a number that changes each time dbSlotAlloc gives the
// slot to a table (0 for a slot never given, and for any other number). What is kept per
// user slot belongs to the binding it was made under.
std::uint32_t dbSlotBinding(std::int16_t slot);

// --- Accessors -------------------------------------------------------------------
DATA4* dbData(dbHndl h);
QString dbTableName(dbHndl h);
QString dbAlias(dbHndl h);
// Handle 0 shows "Error: dbHndl=0 w dbIsVirtual " and answers -1 (treated as virtual).
std::int16_t dbIsVirtual(dbHndl h);
QString dbIndexName(dbHndl h, int n);
INDEX4* dbIndexPtr(dbHndl h, int n);
FIELD4* dbFldPtr(dbHndl h, int n);
QString dbFldName(dbHndl h, int n);
dbFieldKind dbFldKind(dbHndl h, int n);
std::int16_t dbFldFlags(dbHndl h, int n);
QString dbFldDefault(dbHndl h, int n);
std::int16_t dbFldLen(dbHndl h, int n);

// Clears the whole list and the user slots (start of a test; the engine's objects are
// not touched).
void dbListReset();
