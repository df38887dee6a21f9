#pragma once
// The table TEXT of the data folder: numbered standard texts in groups per branch (the
// ledger keeps the standard descriptions of its entries in group 1). A text's number is
// the highest of its branch and group within 1..998 plus one; deleted texts stay hidden,
// so their numbers come back only when they were the highest.
//
//   txt4open(QString(), 0);
//   const std::int32_t nr = txt4add(fl4.branchId, 1, "Opłata za telefon");   // > 0: its number
//   txt4getText(fl4.branchId, 1, nr);
//
// Two workstations adding at once get two numbers: the highest number is read, and the
// text appended, while the table's append bytes are held.

#include "data/BQ_FILE.h"

#include <QString>
#include <cstdint>

// The table's handle, 0 while it is not open.
extern dbHndl txt4Hndl;

// The failures of txt4add, all below 0 (a number is 1..998).
enum : std::int32_t {
    TXT4_FAILED = -1, // the append or its write failed
    TXT4_LOCKED = -2, // the append could not start (the table held elsewhere, or an error)
    TXT4_FULL = -3, // the group holds number 998: no text is added
};
constexpr std::int32_t txt4MaxNumber = 998;

void txt4defFields(dbFieldList& fields);
void txt4defTags(dbTagList& tags);
// Opens (or offers to create) the table, "TEXT" when the name is empty, with the file
// options switched on around the open: the handle, also in txt4Hndl; 0 on failure.
dbHndl txt4open(const QString& name, std::int32_t options);
// The TXT_NR key: branch, group in 3 characters and, for a number above 0, the number in
// 5, right-aligned with blanks. Number 0: the group's prefix.
QString txt4key(const QString& branch, int group, std::int32_t number);
// Clears the filter and seeks the key in TXT_NR: the engine's result (0 found).
std::int16_t txt4seek(const QString& branch, int group, std::int32_t number);
// The new text's number, or TXT4_FAILED, TXT4_LOCKED, TXT4_FULL. A text over 100
// characters is cut by the field.
std::int32_t txt4add(const QString& branch, int group, const QString& text);
// 0 deleted, -1 no such text.
std::int16_t txt4delete(const QString& branch, int group, std::int32_t number);
// The text without its trailing blanks, or "?" and the number when there is none.
QString txt4getText(const QString& branch, int group, std::int32_t number);

// Tests: forgets the handle.
void txt4resetForTests();
