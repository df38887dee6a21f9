#pragma once
// An exact decimal number for the formatting code: a sign, a string of digits and a
// power of ten. Numbers from texts, whole numbers and Money convert into it exactly,
// a double through its 15 significant digits; roundings are done on the digits, so
// binary floating point never decides one. Internal to the data layer.

#include <QStringView>
#include <cstdint>
#include <optional>
#include <string>

class Money;

struct Decimal {
    bool neg = false;
    std::string digits; // significant digits without leading or trailing zeros; "" is zero
    int exp10 = 0; // value = digits * 10^exp10

    enum class Half { Up, Even }; // Up: an exact half away from zero

    static Decimal fromInt(std::int64_t v);
    static Decimal fromMoney(const Money& m);
    // No value for NaN and infinities.
    static std::optional<Decimal> fromDouble(double v);
    // Optional blanks, sign, digits, one "." or "," and digits, an optional exponent
    // ("E", "e", optional sign, digits), optional blanks. Exponents beyond +-1000 are refused.
    static std::optional<Decimal> parse(QStringView text);

    bool isZero() const { return digits.empty(); }
    bool isWhole() const { return exp10 >= 0; }

    // The value rounded to `places` decimals (places >= 0).
    Decimal rounded(int places, Half half) const;
    // After rounding to `places`: the whole part's digits ("" for 0) and exactly `places`
    // fraction digits.
    void split(int places, Half half, std::string& whole, std::string& frac) const;

    // The digits of the whole part, the fraction cut off ("" when below 1).
    std::string wholeDigits() const;
    // Plain text with "." as the decimal point, no exponent, no trailing zeros.
    std::string plain() const;
    double toDouble() const;
    // Count of 1/10000 units, rounded half to even; no value when beyond 64 bits.
    std::optional<std::int64_t> toUnits() const;

    void normalize();
};
