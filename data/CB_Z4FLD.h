#pragma once
// Field access by (table handle, field number): the most used calls of the suite. The
// field's three-character kind code decides how a value crosses between the engine's
// field and the text, number or date the program works with. Fields above 60 and fields
// of kind "V" are virtual: the program serves them through events 68 (read) and 69
// (write). Relation fields ("R") go to the cross-relation hooks, fields of a virtual
// table to the virtual-table hooks.
//
// Writes take the value first, then the handle and the field number.

#include "data/BQ_DBLIST.h"
#include "data/Money.h"

#include <QString>
#include <cstdint>
#include <optional>

// --- Text access (grids and bound forms) ----------------------------------------
QString z4readText(dbHndl h, int n);
// The text as stored ("" for a counter field, which is never written).
QString z4writeText(const QString& text, dbHndl h, int n);

// --- Typed access: each checks the field's kind first; a mismatch is reported in a
// plain box and the operation goes on. ------------------------------------------
QString z4readChars(dbHndl h, int n); // kind C, untrimmed
QString z4readStr(dbHndl h, int n); // kind C, trimmed
void z4writeChars(const QString& text, dbHndl h, int n);
void z4writeStr(const QString& text, dbHndl h, int n);
// "yyyymmdd". A character field of width 5 holds the date's day number ("00000" for
// no date); any other field is a date field.
QString z4readDate(dbHndl h, int n);
void z4writeDate(const QString& date, dbHndl h, int n);
// The same through the display date form.
QString z4readDateText(dbHndl h, int n);
void z4writeDateText(const QString& text, dbHndl h, int n);
double z4readDouble(dbHndl h, int n);
// Stored rounded to the field's decimals on the value's decimal digits.
void z4writeDouble(double value, dbHndl h, int n);
// Every numeric write (text, number, whole number) stores the value whole or refuses it:
// a value too wide for its field is not stored, the field keeps its value and a box names
// the field and the value. The count of refused writes so far, for a caller that must
// refuse its whole work when one of its writes was refused (compare before and after).
std::int32_t z4refusedWrites();
// A numeric field that holds no number (the asterisks of another program) reads as 0 and
// is reported once per table, record and field; this forgets what was reported.
void z4forgetUnreadable();
// A character field gives the number its text begins with, without a kind warning; a
// numeric field that holds no number reads as 0 and is reported as z4readDouble does.
std::int32_t z4readLong(dbHndl h, int n);
// The report of a stored number that is no number (table, record, field, stored text),
// once per table, record and field; for readers outside the data layer's field access
// (the report feed).
void z4reportUnreadable(const QString& table, long record, const QString& field, const QString& stored);
// A character field takes the number zero-padded to its width (a negative number
// right-aligned with blanks in width - 1 characters).
void z4writeLong(std::int32_t value, dbHndl h, int n);

// --- Typed numbers of cells ------------------------------------------------------
// The box of a typed text that is no number: "'<text>' nie jest liczbą dla pola <where>."
// (where names the cell: "TABLE.FIELD" of a field, or the cell's label in a window).
void z4refuseNumberText(const QString& text, const QString& where);
// A typed number (fm4typedNumber); a text that is no number is refused with the box
// above and gives no value, so that the cell keeps what it held.
std::optional<Money> z4typedNumber(const QString& text, const QString& where);
// A text typed into a cell of stored numeric field n ("N" kinds) that is no number: the box
// above naming TABLE.FIELD, and true, so that the cell keeps what it held. False for any
// other field or text.
bool z4refusedTypedNumber(const QString& text, dbHndl h, int n);

// --- Whole records ------------------------------------------------------------------
// The record buffer as one text of the record width ("" without a table).
QString z4readRecord(dbHndl h);
// Puts a saved record image back into the buffer (padded with blanks to the record
// width) and marks the record changed.
void z4writeRecord(const QString& text, dbHndl h);

// --- Raw-byte memos and files ---------------------------------------------------
// 0 written, 5 the memo is empty (no file is left), -1 kind mismatch or file error.
int z4memoToFile(dbHndl h, int n, const QString& path);
// 0 stored (an empty path or a file of length 0 stores an empty memo); -1 when the
// file is missing or cannot be read, the memo then left as it was; 0 and nothing done
// on a kind mismatch.
int z4fileToMemo(const QString& path, dbHndl h, int n);

// --- Inner conversions ------------------------------------------------------------
QString z4fieldToText(FIELD4* field, const QString& kind);
QString z4textToField(const QString& text, FIELD4* field, const QString& kind);
// 0 when the kind's first letter is `expected`, else the plain box and -1.
int z4checkKind(const QString& kind, QChar expected);
// A text of blanks, carriage returns, line feeds and bells only becomes "".
QString z4emptyIfBlank(const QString& text);
