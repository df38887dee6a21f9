#pragma once
// Readable Money values in test failures.
#include "data/Money.h"

#include <ostream>

inline void PrintTo(const Money& m, std::ostream* os) { *os << m.toText().toStdString(); }
