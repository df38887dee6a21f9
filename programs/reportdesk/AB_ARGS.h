#pragma once
// What the commercial report functions share: their arguments read as numbers, whole
// numbers, amounts and dates, the fields of the borrowed tables by name, and the texts
// that hand several values to the report's arrays NTab and STab.

#include "data/BQ_DBLIST.h"
#include "data/Money.h"

#include <QString>
#include <cstdint>

// A step that cannot be done (a whole number beyond its 16 or 32 bits, an amount beyond
// Money's range): the request is answered with the empty text and the job goes on.
struct ab4Fail { };

// The n-th argument as a number (leading blanks skipped, "." the point; 0 when none);
// normalised first by the number-text normaliser.
double ab4number(const QString& request, int n);
double ab4normalised(const QString& request, int n);
// The nearest whole number, halves to the even neighbour; ab4Fail beyond the range.
std::int16_t ab4to16(double value);
std::int32_t ab4to32(double value);
// A value as a currency amount (four decimals); ab4Fail beyond the range.
Money ab4money(double value);
// A date argument in either form: a value below 3000 is a display date, converted to
// "yyyymmdd"; anything else is taken as it stands. A blank argument stays empty.
QString ab4eitherDate(const QString& text);

// The n-th argument as an id (a 32-bit whole number).
std::int32_t ab4id(const QString& request, int n);
// The table borrowed under the alias, 0 when it is not; the current branch.
dbHndl ab4borrowed(const char* alias);
QString ab4branch();

// The field number of a borrowed table's field.
int ab4field(dbHndl h, const char* name);
// A numeric field as an amount, a character field trimmed.
Money ab4readMoney(dbHndl h, const char* name);
QString ab4read(dbHndl h, const char* name);
// A character field holding a number (an id) as a 32-bit whole number.
std::int32_t ab4idField(dbHndl h, const char* name);

// An assignment to the report's arrays: "{NTab(i)= v;STab(j)="t"}", evaluated by the
// engine at send().
class ab4Arrays {
public:
    ab4Arrays& number(int index, Money value);
    ab4Arrays& text(int index, const QString& value);
    void send() const;

private:
    QString parts_;
};
