#pragma once
// Money and day numbers written the short way in the engine's tests.

#include "data/BQ_FMT.h"
#include "data/tests/money_print.h"

inline Money whole(int v) { return Money::fromWhole(v); }
inline Money m(double v) { return Money::fromDouble(v).value_or(Money()); }
inline QString day(const QString& date) { return fm4dayNumber(fm4dateValue(date)); }
