/*
 * Overloads beside the Qt types, where gtest's value printer finds them by argument-dependent
 * lookup, with the list printer calling the string one for its elements.
 */
#pragma once
// Readable gtest failure output for Qt strings; force-included into every test.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QByteArray& b, std::ostream* os)
{
    *os << '"';
    for (unsigned char c : b) {
        // Other bytes appear as two hex digits: a line feed prints as \x0A.
        if (c >= 32 && c < 127 && c != '\\')
            *os << c;
        else {
            static const char* hex = "0123456789ABCDEF";
            *os << "\\x" << hex[c >> 4] << hex[c & 15];
        }
    }
    *os << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '{';
    for (qsizetype i = 0; i < l.size(); ++i) {
        if (i) *os << ", ";
        PrintTo(l[i], os);
    }
    *os << '}';
}
