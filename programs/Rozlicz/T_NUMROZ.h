#pragma once
// Settlement numbering: a saved settlement gets its number from entry 22 of the branch's
// numbering schemes (dictionary group 30: TEXT2 the mask, TEXT3 from its third character
// the start number), walked as documents' masks are (T_NUMDOK.h: #N the counter, #D, #M,
// #R, #W and #4 the date), over every numbered settlement of ROZLICZ by tag "RzCZAS".
// NUMWEW keeps the counter in six digits and the reset letter (D, M, R or N). The caller
// holds the settlements section (B4_ROZL) from the reading of the last counter to the
// write of the new settlement, so that two workstations never take one counter.
//
//   QString numwew;
//   const QString number = Num_NewRozNumber(fl4.branchId, "20260315", numwew);
//   // "RZ/1/03/2026", numwew "000001M"

#include <QString>
#include <cstdint>

// The number for a settlement stored with `date` ("yyyymmdd"); "---" with an empty NUMWEW
// when the scheme has no mask.
QString Num_NewRozNumber(const QString& branch, const QString& date, QString& numwew);
// The next counter and, out, the reset letter of the mask: one above the highest counter
// of the date's period (so a date in a period before the last settlement's never repeats
// a number of its own period), 1 when the period has none, the start number before the
// first settlement; a changed letter asks whether to go on.
std::int32_t Num_RozCounter(const QString& mask, const QString& date, QString& letter);
// "D" the whole dates, "M" the months, "R" and "4" the years, "N" always the same period;
// any other letter never.
bool Num_RozSamePeriod(const QString& letter, const QString& date1, const QString& date2);
QString Num_RozFormat(const QString& mask, std::int32_t counter, const QString& date);
// The mask and the start number of the scheme (entry 22).
QString Num_RozMask(const QString& branch, std::int32_t& start);
