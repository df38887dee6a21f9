#pragma once
// Money helpers of the trading code: rounding by mode, two successive discounts, the
// price before a discount, interest for a date span, money as text, Polish month names
// and two small text helpers for numbers. Every amount is Money (four decimals) and
// every rounding is exact on it; R(x) below is x rounded to a whole number with an exact
// half going to the even neighbour. A rounding or discount whose result leaves Money's
// range throws std::overflow_error, as Money's own arithmetic does.

#include "data/Money.h"

#include <QString>

// Rounds v by mode:
//   1 unchanged            2 R(v*1000 + 0.001)/1000   3 R(v*100 + 0.001)/100
//   4 R(v*10 + 0.001)/10   5 R(v + 0.0001)            6 R(v/10)*10
//   7 R(v/100)*100         8 R(v/1000)*1000           other R(v*100)/100
// The addend of modes 2 to 5 turns an exact half of a positive value upward and of a
// negative value toward zero. Mode 3 is the mode of document money.
Money pj4round(int mode, Money v);

// v after a discount of p1 percent and then of p2 percent, each step to four decimals,
// the result rounded by mode 3. A negative result beeps and shows a note, and is
// returned all the same.
Money pj4discount2(Money p1, Money p2, Money v);

// The value before a discount of p percent: 100*q/(100-p) to four decimals; 0 when it
// would be negative or beyond Money's range, and for p of 100 or more (nothing can be
// worked back from them).
Money pj4grossUp(Money p, Money q);

// Interest on `amount` for the days from `from` to `to` (stored dates) at the yearly
// rate in `rate` ("12%", "13,5"), on a 365-day year, rounded to 0.01 (halves to the even
// hundredth). 0 for an empty date, a span of 0 days or less, or a result out of range.
Money pj4interest(const QString& from, const QString& to, Money amount, const QString& rate);

// v with n decimals and the regional decimal separator for n > 0 (last decimal half away
// from zero); R(v) as a whole number for n <= 0.
QString pj4moneyText(Money v, int n);

// "Styczeń" .. "Grudzień" for 1..12, an empty text otherwise.
QString pj4monthName(int month);

// A numeric text (bar codes) made 6 characters long: a shorter one is padded with zeros
// on the left, a longer one loses leading zeros while it is longer than 6. Any other
// text is returned trimmed.
QString pj4pad6(const QString& text);

// Removes leading blanks and keeps the first 14 characters, in place.
void pj4cutNumber(QString& text);
