#pragma once
// Readable Money values in test failures, and Money from a literal.
#include "data/Money.h"

#include <ostream>

inline void PrintTo(const Money& m, std::ostream* os) { *os << m.toText().toStdString(); }

inline Money m(const char* text) { return Money::fromText(QString::fromLatin1(text)).value(); }
