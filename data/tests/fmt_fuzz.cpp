// Typed numbers and dates come from users and files: every reader must answer, never
// crash, and keep its output in its stated form.
#include "data/BQ_FMT.h"
#include "data/T_PROJ.h"

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool init = (fm4initFormats(), true);
    (void)init;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));

    const QString n = fm4numText(text);
    for (QChar c : n)
        if (!(c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('E')
              || c == QLatin1Char('e') || c == QLatin1Char(',')))
            std::abort();
    for (int kind = -3; kind <= 6; ++kind) fm4number(text, kind);
    fm4money(text);
    fm4displayNumber(text);
    fm4numVariant(text);
    fm4fieldText(text, QStringLiteral("NW "));
    fm4formatMask(1234.5, text);
    fm4formatMask(Money::fromUnits(-12345), text);

    const QString stored = fm4dateFromText(text);
    if (!stored.isEmpty() && (stored.size() != 8 || fm4dateFromText(fm4dateText(stored)) != stored)) std::abort();
    const std::int32_t serial = fm4dateValue(text);
    if (serial > 0 && fm4dateValue(fm4dateToDbf(serial)) != serial) std::abort();
    fm4dateText(text);
    fm4monthEnd(text);
    fm4addDays(text, int(size) - 100);
    fm4dateShort(text);

    if (auto money = Money::fromText(text)) {
        for (int mode = 0; mode <= 9; ++mode) {
            try {
                pj4round(mode, *money);
            } catch (const std::overflow_error&) {
                // only a value within half a step of the end of the range
                if (money->units() < INT64_MAX - 10000000 && money->units() > INT64_MIN + 10000000) std::abort();
            }
        }
        pj4moneyText(*money, int(size % 7) - 1);
        fm4money(*money);
    }
    pj4pad6(text);
    pj4interest(text, QStringLiteral("20240101"), Money::fromWhole(1000), text);
    return 0;
}
