#pragma once
// CP1250 (Windows Central European) text: the code page of every table, INI file and
// report file of the suite. Conversions are lossless for all 256 bytes: the five
// bytes that CP1250 leaves undefined (0x81 0x83 0x88 0x90 0x98) map to the C1 control
// of the same value and back. Characters outside CP1250 become '?' on the way out.

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <cstddef>
#include <cstdint>

namespace cp1250 {

// The Unicode character of one CP1250 byte.
char16_t toChar(unsigned char b);
// The CP1250 byte of one character; '?' (and *ok false) when CP1250 has none.
unsigned char fromChar(char16_t c, bool* ok = nullptr);

QString toUnicode(const char* data, std::size_t len);
QString toUnicode(const QByteArray& bytes);
// Decodes into an existing string (reuses its capacity).
void toUnicode(const char* data, std::size_t len, QString& out);

QByteArray fromUnicode(QStringView text);
// Encodes into out[0..outLen); returns the number of characters written
// (min of text length and outLen). Nothing is allocated.
std::size_t fromUnicode(QStringView text, char* out, std::size_t outLen);

// Polish-aware case tables over CP1250 bytes (a..z, ą ć ę ł ń ó ś ź ż and the other
// CP1250 letters). Bytes that have no case map to themselves.
unsigned char upper(unsigned char b);
unsigned char lower(unsigned char b);
void upperInPlace(char* data, std::size_t len);
void lowerInPlace(char* data, std::size_t len);
QByteArray upper(const QByteArray& bytes);
QByteArray lower(const QByteArray& bytes);
bool isLetter(unsigned char b);

// Upper and lower case of a QString through the same tables (characters outside
// CP1250 go through Qt's own case mapping).
QString upperText(QStringView text);
QString lowerText(QStringView text);

} // namespace cp1250
