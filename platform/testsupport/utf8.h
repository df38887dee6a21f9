#pragma once
// A UTF-8 literal as a QString, for the Polish texts of the tests.

#include <QString>

inline QString u(const char* s) { return QString::fromUtf8(s); }
