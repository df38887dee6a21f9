#pragma once
// The column sets and user filters file of a program: "<local folder>/<program>.def"
// keeps every table definition (column set) and every user filter of the open tables,
// so that what a user arranged and named survives the end of the program. It is read at
// start-up (a missing or unusable file leaves the program's built-in sets and default
// filter) and written whole after a change made in the window DefZest.
//
// The format: the head "DEF1" and four blanks; records that begin with their tag as a
// text ("*T" a column set, "*F" a filter) followed by the record's length; the end tag
// "**". Numbers are 16-bit little-endian signed; a text is a 16-bit length and that many
// bytes in code page 1250 (a length of 0 or less reads as an empty text). Every length
// and count is checked against what is left of the file: a file cut or damaged anywhere
// is either loaded up to a whole record or refused, never read past its end.
//
// The file is written whole through a temporary file renamed over the old one, so an
// older, longer file leaves nothing behind and a write that fails half-way leaves the
// old file as it was.

#include "data/BQ_DBLIST.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

// The file's path (the local folder is made when missing).
QString u4defFilePath();

// At start-up: the column sets of the file into the table definitions; 0, or -10 (no
// definitions) when the file is missing or unusable.
std::int16_t u4readUserTbls();
// At start-up: the user filters of the file; 0, or -10 (filters read before the faulty
// record stay).
std::int16_t u4readUserFilters();
// Writes the whole file: false when it could not be written.
bool u4writeUserDefs();

// The same over the bytes of a file (the fuzz target and the tests read these).
std::int16_t u4readUserTblsFrom(const QByteArray& file);
std::int16_t u4readUserFiltersFrom(const QByteArray& file);
QByteArray u4userDefsBytes();

// A text as the file keeps it, and read back from data at pos (advanced); false when
// what is left is too short.
void u4putStr(QByteArray& out, const QString& text);
bool u4getStr(const QByteArray& data, qsizetype& pos, QString& text);

// Adds the current grid layout of the table's live table as its next column set:
// -10 when the table has 20 sets already, 10 when the new one is the 20th, 0 otherwise,
// -1 when the table is not shown on a grid.
std::int16_t u4addUserTbl(dbHndl h, const QString& name);
// Deletes set n and moves the later ones down: the new number of sets, or -10 when the
// set does not exist or is the table's only set.
std::int16_t u4delUserTbl(dbHndl h, int n);

// Fills and shows DefZest modally: mode 1 column sets, 2 filters; the first `skip`
// entries are not listed.
void u4zestShow(int mode, dbHndl h, int skip);
// A button of DefZest: 0 add, 1 delete, 10 OK.
void u4zestCommand(int k);

void u4g4ioResetForTests();
