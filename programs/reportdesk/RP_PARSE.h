#pragma once
// The report functions the report engine asks for while it generates a report: a request
// "#NAME(arguments)" or an expression in braces, answered with a text and an answer type.
// The generic library here answers first (dates, numbers, amounts in words, pages, INI
// values, text blocks, tables by alias); a name it does not know goes through the event
// hook (event 1054) to the commercial library (AB_PARSE).

#include <QString>
#include <cstdint>
#include <optional>

// Answer types: 0 text, 3 number, 14 currency amount, -1 no answer.
constexpr std::int16_t RP4_TEXT = 0;
constexpr std::int16_t RP4_NUMBER = 3;
constexpr std::int16_t RP4_MONEY = 14;
constexpr std::int16_t RP4_NONE = -1;

// Stores the answer type and returns the one it replaces.
std::int16_t rp4setResultType(std::int16_t type);

// One request: "#..." to the libraries, "{...}" to the engine; anything else is shown
// and echoed.
QString vq4evaluate(const QString& request);
// The generic library; a name it does not know goes on to the commercial library.
QString rp4evalFunction(const QString& request);
// The n-th (from 1) argument of NAME(a,b,...) as it stands, "" when there is none.
QString rp4arg(const QString& request, int n);
// The generic library's name of a request: up to the first "(", or through an "=" before
// it, trimmed and upper-cased.
QString rp4name(const QString& request);

// The longest leading decimal number of a text ("." as the point, leading blanks skipped);
// 0 when none, infinite when it lies beyond the double's range (a failed conversion for
// the callers).
double rp4number(const QString& text);
// The nearest whole number, halves to the even neighbour; none when it is not finite or
// lies beyond the 16 or 32 bits. Each caller turns none into its own failure.
std::optional<std::int16_t> rp4whole16(double value);
std::optional<std::int32_t> rp4whole32(double value);
// Number texts: " 12.5" / "-4" (plain), "12.5" (trimmed), "12,5" (local).
QString rp4plain(double value);
QString rp4trimmed(double value);
QString rp4local(double value);

// Amounts in Polish words.
QString sl4l(std::int32_t value); // 0..999
QString rp4millionWord(std::int32_t count);
QString rp4thousandWord(std::int32_t count);
QString rp4billionWord(std::int32_t count);
QString rp4amountWords(const QString& amount);
QString rp4amountWordsZl(const QString& amount);
QString rp4roman(const QString& number);

// The page being prepared: a negative page only reads it; any other is kept and shown on
// the status strip and, while a report is prepared or printed, in the queue.
std::int16_t rp7statusPage(std::int16_t page);
// The ids of the temporary indexes go with the generation's tables.
void rp4forgetIndexes();
void rp4resetForTests();
