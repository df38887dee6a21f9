/*
 * Does the checked arithmetic behind the fixed-point amount. Sums and whole-number products stay
 * in 64 bits and throw on overflow, while a product of two amounts goes through 128 bits, is
 * rounded and then narrowed. Conversions from and to text go through Decimal.
 */
#include "data/Money.h"

#include "data/decimal.h"

#include <stdexcept>

namespace {

[[noreturn]] void overflow() { throw std::overflow_error("Money: amount out of range"); }

} // namespace

namespace money {

__int128 divRoundHalfEven(__int128 num, __int128 den)
{
    // With den positive, the sign of num is the sign of the quotient, which the rounding step
    // relies on.
    if (den < 0) {
        num = -num;
        den = -den;
    }
    __int128 q = num / den, r = num % den; // truncates toward zero
    __int128 twice = (r < 0 ? -r : r) * 2;
    // -25 / 10 is a tie with even q = -2 and stays; -35 / 10 has odd q = -3 and becomes -4.
    if (twice > den || (twice == den && (q % 2 != 0))) q += num < 0 ? -1 : 1;
    return q;
}

__int128 divRoundHalfUp(__int128 num, __int128 den)
{
    if (den < 0) {
        num = -num;
        den = -den;
    }
    __int128 q = num / den, r = num % den;
    __int128 twice = (r < 0 ? -r : r) * 2;
    // Here -25 / 10 becomes -3.
    if (twice >= den) q += num < 0 ? -1 : 1;
    return q;
}

std::optional<Money> fromWideUnits(__int128 units)
{
    if (units > INT64_MAX || units < INT64_MIN) return std::nullopt;
    return Money::fromUnits(std::int64_t(units));
}

} // namespace money

Money Money::fromWhole(std::int64_t whole)
{
    std::int64_t u;
    if (__builtin_mul_overflow(whole, Scale, &u)) overflow();
    return fromUnits(u);
}

namespace {
// The amount of an exact decimal, or nothing when there is none or it is out of range.
std::optional<Money> fromDecimal(const std::optional<Decimal>& d)
{
    if (!d) return std::nullopt;
    std::optional<std::int64_t> u = d->toUnits();
    if (!u) return std::nullopt;
    return Money::fromUnits(*u);
}
} // namespace

std::optional<Money> Money::fromText(QStringView text) { return fromDecimal(Decimal::parse(text)); }

std::optional<Money> Money::fromDouble(double value) { return fromDecimal(Decimal::fromDouble(value)); }

QString Money::toText() const { return QString::fromStdString(Decimal::fromMoney(*this).plain()); }

Money Money::operator-() const
{
    // INT64_MIN has no positive counterpart in 64 bits.
    if (m_units == INT64_MIN) overflow();
    return fromUnits(-m_units);
}

Money& Money::operator+=(Money other)
{
    std::int64_t r;
    // The sum goes to r first, so a throw leaves the amount unchanged.
    if (__builtin_add_overflow(m_units, other.m_units, &r)) overflow();
    m_units = r;
    return *this;
}

Money& Money::operator-=(Money other)
{
    std::int64_t r;
    if (__builtin_sub_overflow(m_units, other.m_units, &r)) overflow();
    m_units = r;
    return *this;
}

Money& Money::operator*=(std::int64_t factor)
{
    std::int64_t r;
    if (__builtin_mul_overflow(m_units, factor, &r)) overflow();
    m_units = r;
    return *this;
}

Money operator*(Money a, Money b)
{
    // The raw product carries the scale twice: 1.5 * 0.0001 is 15000 * 1, and 15000 / 10000 is a
    // tie that rounds to 2 units.
    __int128 p = __int128(a.units()) * b.units();
    std::optional<Money> r = money::fromWideUnits(money::divRoundHalfEven(p, Money::Scale));
    if (!r) overflow();
    return *r;
}
