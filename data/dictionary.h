#pragma once
// The dictionary: the suite's small code lists (payment forms, units, currencies, VAT
// rates, numbering schemes ...) in one shared table SLOWNIK, a group per list and
// numbered entries in a group, each with five texts, a flag and a default mark.
//
// A program may keep chosen groups in memory (up to 10, in a growing entry cache). A
// change counter in the table's control record tells every program of every
// workstation that its copy is stale: the readers compare it at most once every 10
// seconds of the suite clock and reload the cached groups when it moved. Every change
// made here moves it. The counter and the number of a new entry are taken under the
// control record's lock, so two workstations never lose a change or share a number.
//
// Field numbers: 4 the default mark ("x"), 5 the flag, 6 to 10 TEXT1 to TEXT5.

#include "data/BQ_FILE.h"

#include <QString>
#include <cstdint>

constexpr int slowMaxGroups = 10;
constexpr int slowCacheStep = 100;

void slow4defFields(dbFieldList& fields);
void slow4defTags(dbTagList& tags);

// --- Opening and maintenance ----------------------------------------------------------
// Opens (or creates) SLOWNIK with the caller's mode, hides its deleted records and
// starts the cache: the handle, 0 on failure.
dbHndl slow4open(int mode);
dbHndl slow4handle();
// Reads the SLOWNIK some other owner opened under handle h (0: none) from now on, with no
// group cached and without writing to it (a missing control record is not made): the
// report manager's borrowed tables. The handle read before is answered.
dbHndl slow4adopt(dbHndl h);
// -1 when the table is not open; else the result of slow4controlRecord.
int slow4initCache();
// 0, or 1 when a missing control record could not be appended. A missing one is made
// under the table's file lock, so two workstations starting at once make one.
int slow4controlRecord();
// -1 for any name but "SLOWNIK"; else the index rebuild's result.
int slow4reindex(const QString& tableName);

// --- Keys -------------------------------------------------------------------------------
// The key of SLOW_NR; a negative number gives branch + group alone (the whole group).
QString slow4keyNr(const QString& branch, int group, int number);
QString slow4keyText(const QString& branch, int group, const QString& text);

// --- Cache control ------------------------------------------------------------------------
int slow4cacheGroup(const QString& branch, int group); // 0, -1 when all 10 are taken
int slow4uncacheGroup(const QString& branch, int group);
int slow4findGroup(const QString& branch, int group); // 1..10, 0 when not registered
int slow4findInGroup(int groupEntry, int number); // the slot, 0 when absent
void slow4clearCache();
int slow4loadGroup(const QString& branch, int group, int& first, int& last);
int slow4reload();
// Compares the change counter (at most every 10 s) and reloads the cached groups when it
// moved; force -1 compares now and reloads whatever the counter says.
int slow4refresh(const QString& branch, int group, int force);
// While frozen nothing is reloaded; switching on forces one refresh first.
bool slow4freeze(bool on);
// Moves the change counter on (after 999999 comes 1): 0, -1 no control record, -2 it
// cannot be reached, -3 the record there is no control record, 50 it stayed locked.
int slow4touch();
std::int32_t slow4counter(); // the cached counter
// Moves on whenever a reload changed what the cache holds (an entry, a group): what a
// window that shows cached texts compares, since a forced reload may bring a change the
// counter did not show.
std::int32_t slow4generation();

// --- Reading ------------------------------------------------------------------------------
QString slow4getText(const QString& branch, int group, int number, int field);
int slow4groupSize(const QString& branch, int group);
// The group's highest entry number (0 for an empty group): a walk over every entry of a
// group with gaps in its numbers runs to it, not to the group's size.
int slow4highestNr(const QString& branch, int group);
int slow4defaultNr(const QString& branch, int group, int start);
QString slow4defaultText(const QString& branch, int group, int start, int field);
int slow4findNrPrefix(const QString& branch, int group, const QString& text, int field);
int slow4findNr(const QString& branch, int group, const QString& text, int field);
// The entry whose first text begins with the (trimmed) text, else the group's default entry:
// what a cell naming a dictionary entry stores.
int slow4nrOrDefault(const QString& branch, int group, const QString& text);
std::int16_t slow4seekText(const QString& branch, int group, const QString& text, int field);
std::int16_t slow4seekTextExact(const QString& branch, int group, const QString& text, int field);
std::int16_t slow4seekNr(const QString& branch, int group, int number);
int slow4scanGroup(int groupEntry, const QString& text, int field, bool exact);
QString slow4cacheField(int slot, int field);

// --- Writing ------------------------------------------------------------------------------
// The new entry's number (the group's highest + 1), -1 when it could not be appended.
int slow4addEntry(const QString& branch, int group, const QString& text1, const QString& text2, const QString& text3,
                  const QString& flag, bool isDefault, const QString& text4, const QString& text5);
int slow4putEntry(const QString& branch, int group, int number, const QString& text1, const QString& text2,
                  const QString& text3, const QString& flag, bool isDefault);
int slow4setText(const QString& text, const QString& branch, int group, int number, int field);
int slow4setDefault(const QString& branch, int group, int number, int mode);
// Holds the lock under which slow4addEntry numbers and appends an entry, for a program
// that appends an entry of its own (a grid row): 0 held (until slow4releaseAdd), else the
// lock's result. The changes made here meanwhile take the same lock again.
int slow4holdForAdd();
void slow4releaseAdd();

// Fills every group of the default content that has no entries (a fresh data set, or a
// group the user emptied), for the program's branch; groups with entries are left alone.
void slow4fillDefaults();

// Start of a test: forgets the handle, the cache and the clock of the comparisons.
void slow4resetForTests();
