#pragma once
// Document numbering. A document gets its number when it is approved, from the mask of
// its kind's numbering scheme (dictionary group 30, the entry of the kind's numbering
// slot: TEXT2 the mask, TEXT3 from its third character the start number, FLAG "Global":
// one numbering over all warehouses, else one per kind and warehouse). The counter is
// read from the last numbered document of the same numbering, whose NUMWEW holds the
// counter (six digits) and the reset criterion it was made under (D day, M month, R
// year, N never). The caller holds the documents section (1) while it numbers, which
// serialises the numbering of all workstations; without it no number is given.
//
// A mask is walked once from left to right: "#" and a letter (any case) is a token, any
// other character is copied; "#" before an unknown letter is dropped with it, a "#" at
// the end is dropped. Tokens: #N the counter, #D day, #M month, #R year (two digits up to
// 1999), #W and #4 the year in four digits, #G the warehouse's number (#S, the cash
// desk's code, is dropped here).
//
//   QString numwew;
//   const QString number = Num_NewDokNumber(fl4.branchId, 1, "V", "20240315", numwew);
//   // "FV 8/2024", numwew "000008R"

#include "data/BQ_DBLIST.h"

#include <QChar>
#include <QString>
#include <cstdint>
#include <functional>

// The number for a document stored with `date`: its counter follows the highest counter of
// the date's period in the numbering (the record `ownRecord`, the document itself when it
// is stored already, does not count).
QString Num_NewDokNumber(const QString& branch, std::int32_t warehouse, const QString& kind, const QString& date,
                         QString& numwew, std::int32_t ownRecord = 0);
// The kind's mask ("" for a kind without a numbering slot); sets the start number.
QString Num_DokMask(const QString& kind);
// True for a kind whose scheme numbers over all warehouses (never K, M, I, D, T).
bool Num_DokPerKind(const QString& kind);
// The next counter and, out, the criterion of the mask; 0 (nothing read) when the
// program does not hold the documents section. With no numbered document yet the scheme's
// start number; after a changed criterion the question (continue, or 1); otherwise one
// above the highest counter of the date's period, 1 when the period has none; -1 when the
// walk could not decide (NumLast::undecided). Above the counter of a document of the same
// numbering and period whose delete the documents section names as uncommitted.
std::int32_t Num_DokCounter(const QString& kind, std::int32_t warehouse, const QString& mask, const QString& date,
                            QString& criterion, std::int32_t ownRecord = 0);
QString Num_DokFormat(const QString& mask, std::int32_t counter, const QString& date, std::int32_t warehouse);
// Before a numbered document's delete (record `rec` of DOKUMENT, as stored) takes its keys
// out of the numbering's tags: the delete is announced in the documents section's record,
// so that a numbering of another workstation, while the delete lies uncommitted on a
// station stopped dead, never gives its number again (Num_DokCounter takes the next one).
// Nothing for a document without a number.
void Num_NoteDelete(std::int32_t rec);
// Dates "yyyymmdd" in the same period of the criterion.
bool Num_SamePeriod(const QString& criterion, const QString& date1, const QString& date2);
// True when the date may be used; false when it is earlier than the date of the last
// numbered document of the same numbering (the date then holds that date).
bool Num_ChangeDokDate(const QString& branch, std::int32_t warehouse, const QString& kind, QString& date,
                       const QString& ownId);

// The start number of the last scheme read (documents), and the program's branch of the
// numbering calls.
std::int32_t Num_DokStartNumber();

// The mask walk shared with the cash numbering: `token` gives the text of a token (its
// letter upper-cased), "" to drop it.
QString num__Walk(const QString& mask, const std::function<QString(QChar)>& token);
// The letters of the tokens of a mask, upper-cased, in order.
QString num__Tokens(const QString& mask);
// The reset criterion of a mask: "D" with #D, else "M" with #M, else "R" with #R or #4, else "N".
QString num__Criterion(const QString& mask);
// The start number of a scheme's TEXT3: from the third character on, 0 or less or empty 1.
std::int32_t num__StartNumber(const QString& text3);
// A field of the numbering scheme in entry `slot` of the branch's dictionary group 30; ""
// when there is no such entry.
QString num__SchemeText(const QString& branch, int slot, int field);
// The date parts of the tokens of both numberings ("" for a token that is no date token).
QString num__DatePart(QChar token, const QString& date);

// What a numbering's documents say of the next counter, for both numberings.
struct NumLast {
    bool found = false; // a numbered document exists
    std::int32_t counter = 0; // the last one's (by date) counter and criterion
    QString criterion;
    QString date;
    bool inPeriod = false; // a numbered document lies in the date's period
    std::int32_t highest = 0; // the highest counter among those
    // The walk met a record whose stored data do not belong where its index key stands (a
    // save stopped dead between moving the record's keys and writing its data): what it
    // read says nothing sure about the last number.
    bool undecided = false;
};
// The first and last day ("yyyymmdd") of the criterion's period around the date, the last
// not after `lastDay`; "" and `lastDay` for "N" (all).
void num__Period(const QString& criterion, const QString& date, const QString& lastDay, QString& first, QString& last);
// Sets the key range from..to on the tag (mode RANGE_KEYS): false when the table is empty
// or the range cannot be set; a range whose first record lies outside it stands.
bool num__SetRange(dbHndl h, const QString& tag, const QString& from, const QString& to);
// What a seek on a numbering's period tag says of the highest counter of the date's period.
enum class NumSeek {
    Walk, // no tag, or numbers made under another criterion lie in the period: walk it
    None, // the period holds no number
    Found, // the highest counter
    Undecided, // the period's last index entry and its record disagree
};
using NumPeriodSeek = std::function<NumSeek(const QString& criterion, const QString& date, const QString& first,
                                            const QString& last, std::int32_t skipRecord, std::int32_t& highest)>;
// The seek on a tag whose keys are `prefix`, the criterion letter and the period
// (dbf4keyNumPeriod), then the six-digit counter.
NumSeek num__SeekHighest(dbHndl h, const QString& tag, const QString& prefix, const QString& criterion,
                         const QString& date, const QString& first, const QString& last, std::int32_t skipRecord,
                         int numwewField, std::int32_t& highest);
// Reads the numbering's last numbered record (setRange(first, last) sets the range of those
// dated in it) and the highest counter of the date's period: by `seekHighest` where it
// answers, else by a walk over the period; the record `skipRecord` does not count.
NumLast num__Scan(dbHndl h, const std::function<bool(const QString&, const QString&)>& setRange,
                  const QString& criterion, const QString& date, const QString& lastDay, int numwewField, int dateField,
                  std::int32_t skipRecord, const NumPeriodSeek& seekHighest = {});
std::int32_t num__NextCounter(const NumLast& last, const QString& criterion, std::int32_t start,
                              const std::function<bool()>& continueChanged);

void Num_resetForTests();
