#pragma once
// Money: the suite's fixed-point amount with four decimal places, held as a 64-bit
// count of 1/10000 units (so 12.34 is 123400). Sums, differences and products by
// whole numbers are exact; a product of two amounts and every conversion from a text
// or a binary float is rounded to the fourth decimal with an exact half going to the
// even neighbour, as the old platform's currency type did. No binary floating point
// ever decides a rounding here: a double is first written as its 15 significant
// decimal digits and that decimal text is rounded.
//
// The range is that of the old currency type, about +-922 337 203 685 477.5807.
// Arithmetic that leaves the range throws std::overflow_error (amounts of this
// suite never come near it; readers of outside input return no value instead).

#include <QString>
#include <QStringView>
#include <compare>
#include <cstdint>
#include <optional>

class Money {
public:
    static constexpr std::int64_t Scale = 10000;

    constexpr Money() = default;
    static constexpr Money fromUnits(std::int64_t units)
    {
        Money m;
        m.m_units = units;
        return m;
    }
    // A whole amount (throws when out of range).
    static Money fromWhole(std::int64_t whole);

    // A plain number text: optional sign, digits, an optional "." or "," with digits,
    // optional exponent ("1.5E3"), blanks around it allowed. More than four decimals
    // round half to even. No value for anything else or out of range.
    static std::optional<Money> fromText(QStringView text);
    // No value for NaN, infinities and out of range.
    static std::optional<Money> fromDouble(double value);

    constexpr std::int64_t units() const { return m_units; }
    double toDouble() const { return double(m_units) / double(Scale); }
    // Plain text with "." and no trailing zeros: "-1234.5", "0", "0.0001".
    QString toText() const;

    constexpr bool isZero() const { return m_units == 0; }
    constexpr bool isWhole() const { return m_units % Scale == 0; }
    constexpr bool isNegative() const { return m_units < 0; }

    Money operator-() const;
    Money& operator+=(Money other);
    Money& operator-=(Money other);
    Money& operator*=(std::int64_t factor);
    friend Money operator+(Money a, Money b) { return a += b; }
    friend Money operator-(Money a, Money b) { return a -= b; }
    friend Money operator*(Money a, std::int64_t f) { return a *= f; }
    friend Money operator*(std::int64_t f, Money a) { return a *= f; }
    // The product of two amounts, rounded to four decimals (half to even).
    friend Money operator*(Money a, Money b);

    friend constexpr auto operator<=>(Money, Money) = default;
    friend constexpr bool operator==(Money, Money) = default;

private:
    std::int64_t m_units = 0;
};

namespace money {

// num / den rounded to a whole number, an exact half to the even neighbour (den != 0).
__int128 divRoundHalfEven(__int128 num, __int128 den);
// num / den rounded to a whole number, an exact half away from zero (den != 0).
__int128 divRoundHalfUp(__int128 num, __int128 den);
// A count of 1/10000 units as Money; no value when it does not fit.
std::optional<Money> fromWideUnits(__int128 units);

} // namespace money
