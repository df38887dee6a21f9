#pragma once
// The notes of a previous version's table: its dBASE III table file (.DBF) with a memo
// field whose ten characters hold a block number, and its memo file (.DBT) of 512-byte
// blocks in which a note starts at the start of its block and ends at the first 0x1A.
// Everything is read from the files' bytes as they stand; no byte outside them is read,
// whatever the numbers in them say.
//
//   const auto notes = memolift::tableNotes(dbfBytes, dbtBytes, "OPIS");
//   for (const memolift::Note& n : notes) { ... n.rec, n.text ... }

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace memolift {

inline constexpr qsizetype kBlock = 512;
// The side tables keep three pieces of 200 characters of a note.
inline constexpr qsizetype kPiece = 200;
inline constexpr qsizetype kNoteRoom = 3 * kPiece;

// The block number that a memo field's text names: digits with blanks around them; 0 for
// a blank field or one holding anything else.
std::int64_t memoBlock(QByteArrayView field);

// The note that starts at the block of the memo file: its bytes up to the first 0x1A or the
// file's end; empty for block 0 (the file's header) or a block beyond the file.
QByteArray dbtNote(QByteArrayView dbt, std::int64_t block);

struct Field {
    QByteArray name; // upper case, as the header holds it
    char type = 0;
    qsizetype offset = 0; // in the record, after the deletion flag
    qsizetype length = 0;
};

struct Layout {
    std::int64_t records = 0; // the records the file really holds (never more than its length allows)
    qsizetype headerLength = 0;
    qsizetype recordLength = 0;
    std::vector<Field> fields;
};

// The layout of a dBASE III table file; none when the bytes are no such file.
std::optional<Layout> dbfLayout(QByteArrayView dbf);

struct Note {
    std::int64_t rec = 0; // the record's number in the table, from 1
    bool deleted = false; // the record is marked deleted (it keeps its note all the same)
    QByteArray text;
};

// Every record's note of the memo field of that name, in record order; records without a
// note are left out. None when the table file is no table or has no memo field of that name.
std::optional<std::vector<Note>> tableNotes(QByteArrayView dbf, QByteArrayView dbt, QByteArrayView fieldName);

// A note in the three pieces of a side record: characters 1-200, 201-400, 401-600; what
// goes beyond 600 characters does not fit and is left out (the caller says so).
std::array<QByteArray, 3> pieces(const QByteArray& note);

// The head of a dBASE III table file (its version byte, `day` as its last change, the
// count of records, the fields in order), up to its end mark 0x0D; the records follow.
struct FieldDef {
    const char* name;
    char type;
    int length;
};
QByteArray dbfHead(char version, QDate day, std::uint32_t records, const std::vector<FieldDef>& fields);

// The side table of a table's notes, the bytes of its dBASE III file: REC N 7 (the
// owner's record number), M1, M2, M3 C 200 (the note's pieces), one record a note in the
// order given (a record number beyond seven digits left out), `day` as its last change; no
// index (the next stage reads it by record number).
QByteArray sideTable(const std::vector<Note>& notes, QDate day);

} // namespace memolift
