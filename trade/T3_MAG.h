#pragma once
// The warehouse list: the active warehouses of MAGAZYNY (hMagazyny) cached in memory,
// kept in step with the other workstations by a change counter in a control record of
// the table (branch "@", IDM 0, FLAGS "CNT", the counter as the name), which a program
// compares at most once every 10 seconds of the suite clock as it reads the list.
// Lookups between a warehouse's id (IDM) and its number (INDEKS), the texts of pick
// lists and the flags of a warehouse (FLAGS character 1: "2" inactive, "1" stocktaking).
//
//   mag4InitTable();           // at start, after MAGAZYNY is open
//   mag4SetOrder(true);        // by number
//   std::int32_t idm = 0, nr = 3; QString name;
//   if (mag4Find(fl4.branchId, idm, nr, name) == 0) ...

#include <QString>
#include <cstdint>
#include <vector>

struct MagEntry {
    QString branch;
    std::int32_t IDM = 0;
    std::int32_t INDEKS = 0;
    QString name;
    QString tel;
    QString address; // KODMIASTO, ", " and ULNR; ULNR alone without KODMIASTO
    QString flags;
};

// Makes the control record when it is missing and warehouse 1 "Główny" when the table
// holds nothing else, under the table's file lock, so that two workstations starting at
// once make them once: 0, or 1 when they could not be made.
int mag4InitTable();
void mag4SetOrder(bool byNumber);
// 0, the load's result, or -1 when the list is not prepared.
std::int16_t mag4Refresh();
std::int16_t mag4Clear();
std::int16_t mag4Load();
void mag4Reload(bool byNumber);
// Moves the change counter on (after 999999 comes 1): 0; -1 no control record known,
// -2 it cannot be reached, -3 the record there is no control record.
std::int16_t mag4Touch();
// The text of the entry at the cursor, which then advances; "" after the last entry.
// A cursor of 1 or less starts at 1 and refreshes the list first. Layout 1: name part,
// a blank, a tab and the address; otherwise the address in brackets after the name.
QString mag4NextText(int& cursor, int layout);
// The name of the entry at the cursor with its id and number; after the last entry ""
// and both 0.
QString mag4Next(int& cursor, std::int32_t& idm, std::int32_t& number);
// By id (idm > 0) or else by number: 0 found (the other two filled), -1 the list is not
// prepared or neither is given, else the seek's result. A warehouse outside the list
// (an inactive one) is looked for in the table.
std::int16_t mag4Find(const QString& branch, std::int32_t& idm, std::int32_t& number, QString& name);
bool mag4IsActive(const QString& branch, std::int32_t idm);
// Character `position` of the warehouse's FLAGS ("0" for a blank one); "" when there is
// no such warehouse. The Cur forms work on the current record of MAGAZYNY.
QString mag4Flag(const QString& branch, std::int32_t idm, int position);
QString mag4FlagCur(int position);
// Writes the first character of `value` (blank: "0") at `position` of FLAGS, padded with
// "0" up to it, without a lock or a flush (the caller holds the record), and leaves the
// table on the record: the character written; "" when there is no such warehouse.
QString mag4SetFlag(const QString& branch, std::int32_t idm, const QString& value, int position);
QString mag4SetFlagCur(const QString& value, int position);

// What the module holds, for the programs' lists and the tests.
const std::vector<MagEntry>& mag4Entries();
int mag4State(); // 0 not prepared, 1 to be loaded, 2 loaded
std::int32_t mag4Counter(); // the cached change counter
std::int32_t mag4ControlRec(); // 0 unknown

// Called at start-up when the first look found the records missing, before the file lock
// is taken (tests hold two workstations there to start them at once).
void mag4setInitObserver(void (*observer)());

// Start of a test: no list, no control record known.
void mag4resetForTests();
