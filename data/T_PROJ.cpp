/*
 * Computes roundings, discounts and interest on money as whole numbers of 1/10000 units, and holds
 * small text helpers. Products are formed in 128 bits and divided once per step, so no binary
 * fraction enters a result. Failures go two ways: rounding and discounts throw when a result is
 * out of range, while pj4grossUp and pj4interest return 0.
 */
#include "data/T_PROJ.h"

#include "data/BQ_FMT.h"
#include "ui/MV_EVENT.h"

#include <stdexcept>

namespace {

constexpr __int128 S = Money::Scale;

// A result in 1/10000 units; like Money's own arithmetic, one beyond its range throws.
Money checked(__int128 units)
{
    std::optional<Money> m = money::fromWideUnits(units);
    if (!m) throw std::overflow_error("Money: amount out of range");
    return *m;
}

// R(units / den) in whole units of money.
Money roundedWhole(__int128 units, __int128 den) { return checked(money::divRoundHalfEven(units, den) * S); }

// v - p*v/100, the quotient rounded to four decimals (half to even).
Money lessPercent(Money p, Money v)
{
    // Both factors carry the scale, so dividing by 100 * S leaves units: 10 % of 50.00 is 100000 *
    // 500000 / 1000000 = 50000, or 5.00.
    const __int128 cut = money::divRoundHalfEven(__int128(p.units()) * v.units(), 100 * S);
    return checked(__int128(v.units()) - cut);
}

bool isNumericText(const QString& t)
{
    qsizetype i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) ++i;
    bool digits = false, point = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits = true;
        else if ((c == QLatin1Char('.') || c == QLatin1Char(',')) && !point)
            point = true;
        else
            return false;
    }
    return digits;
}

} // namespace

Money pj4round(int mode, Money v)
{
    const __int128 u = v.units();
    auto toScale = [&](__int128 factor, __int128 addend) -> Money {
        // R(v*factor + addend) / factor, everything in 1/10000 units.
        const __int128 r = money::divRoundHalfEven(u * factor + addend, S);
        // Exact, as each factor used divides S. Mode 3 on 2.345: 23450 * 100 + 10 = 2345010,
        // rounded to 235, back to 23500 units, 2.35.
        return checked(r * S / factor);
    };
    switch (mode) {
        case 1: return v;
        case 2: return toScale(1000, 10); // + 0.001
        case 3: return toScale(100, 10);
        case 4: return toScale(10, 10);
        case 5: return toScale(1, 1); // + 0.0001
        // No addend here, so halves go to even: 25 gives 20 and 35 gives 40.
        case 6: return roundedWhole(u, 10 * S) * 10;
        case 7: return roundedWhole(u, 100 * S) * 100;
        case 8: return roundedWhole(u, 1000 * S) * 1000;
        default: return toScale(100, 0);
    }
}

Money pj4discount2(Money p1, Money p2, Money v)
{
    const Money a = lessPercent(p1, v);
    // The second percent is taken from the reduced amount: 100 less 10 % and then 20 % is 72, not
    // 70.
    const Money b = lessPercent(p2, a);
    const Money r = pj4round(3, b);
    // Tests the value before rounding, so -0.004 still warns though it is returned as 0.
    if (b.isNegative()) {
        suiteBeep();
        showPlainMessage(QStringLiteral("Wartość po obliczeniu rabatu jest ujemna ..."));
    }
    return r;
}

Money pj4grossUp(Money p, Money q)
{
    __int128 den = 100 * S - p.units(); // (100 - p) in units
    if (den == 0) return Money(); // a discount of 100 %: no value before it
    __int128 num = __int128(100) * S * q.units();
    // Above 100 % the divisor is negative: the quotient keeps its sign (a negative value
    // gives a positive one), only a negative result becomes 0.
    if (den < 0) {
        den = -den;
        num = -num;
    }
    // For 20 % and 80.00: 100 * 10000 * 800000 / 800000 = 1000000 units, or 100.00.
    const __int128 r = money::divRoundHalfEven(num, den);
    if (r < 0) return Money();
    return money::fromWideUnits(r).value_or(Money());
}

Money pj4interest(const QString& from, const QString& to, Money amount, const QString& rate)
{
    if (from.trimmed().isEmpty() || to.trimmed().isEmpty()) return Money();
    const __int128 days = __int128(fm4dateValue(to)) - fm4dateValue(from);
    if (days <= 0) return Money();
    QString r = rate;
    const qsizetype pct = r.indexOf(QLatin1Char('%'));
    if (pct > 0) r.truncate(pct);
    // A rate that can't be read counts as 0 and gives no interest.
    const Money pr = fm4typedNumber(r).value_or(Money());
    // amount*days*rate/365 in hundredths: units*days*rateUnits / (S*S*365).
    __int128 num;
    if (__builtin_mul_overflow(__int128(amount.units()) * days, __int128(pr.units()), &num)) return Money();
    // 1000.00 for 73 days at 10 % gives 2000 hundredths, or 20.00.
    const __int128 hundredths = money::divRoundHalfEven(num, S * S * 365);
    __int128 units;
    if (__builtin_mul_overflow(hundredths, S / 100, &units)) return Money();
    return money::fromWideUnits(units).value_or(Money());
}

QString pj4moneyText(Money v, int n)
{
    if (n > 0) return fm4formatMask(v, QStringLiteral("0.") + QString(n, QLatin1Char('0')));
    return QString::number(std::int64_t(money::divRoundHalfEven(v.units(), S)));
}

QString pj4monthName(int month)
{
    static const char16_t* const names[12]
        = {u"Styczeń", u"Luty",     u"Marzec",   u"Kwiecień",    u"Maj",      u"Czerwiec",
           u"Lipiec",  u"Sierpień", u"Wrzesień", u"Październik", u"Listopad", u"Grudzień"};
    if (month < 1 || month > 12) return QString();
    return QString::fromUtf16(names[month - 1]);
}

QString pj4pad6(const QString& text)
{
    QString t = text.trimmed();
    if (!isNumericText(t)) return t;
    // "123" becomes "000123"; "00012345" loses two zeros and ends as "012345"; "1234567" stays as
    // it is.
    if (t.size() < 7) return QString(6 - t.size(), QLatin1Char('0')) + t;
    while (t.size() > 6 && t.startsWith(QLatin1Char('0'))) t.remove(0, 1);
    return t;
}

void pj4cutNumber(QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' ')) ++i;
    text = text.mid(i, 14);
}
