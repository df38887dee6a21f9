#pragma once
// The sums of a document as its printout shows them: a row per VAT rate (the rate, the net of
// its lines, the VAT and the gross, to the grosz) and the "Razem" row, found in the text of the
// printed page, and the rates' sums equal to the document's net and gross.

#include "data/BQ_FMT.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/Money.h"
#include "data/T3_DBF.h"
#include "trade/T3_VAT.h"

#include <QString>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>

namespace printedtest {

inline double rounded(double v) { return std::round(v * 100.0) / 100.0; }
inline Money moneyOf(double v) { return Money::fromDouble(v).value_or(Money()); }
inline QString shown(Money m) { return fm4money(fmValue(m)); }

// The lines of document idf of branch idlan in TOW_DOK: their net by VAT slot (less the lines
// of the corrected document, when one is named), their stock value and their count.
struct PrintedLines {
    std::map<int, double> byRate;
    double stock = 0;
    int count = 0;
};
inline PrintedLines linesOf(const QString& idlan, const QString& idf, const QString& corrected)
{
    const auto text = [](const char* field) {
        return z4readStr(hTowDok, z4fieldNumber(hTowDok, QString::fromLatin1(field))).trimmed();
    };
    const auto number
        = [](const char* field) { return z4readDouble(hTowDok, z4fieldNumber(hTowDok, QString::fromLatin1(field))); };
    PrintedLines lines;
    for (std::int32_t r = 1; r <= z4recCount(hTowDok); ++r) {
        if (z4go(hTowDok, r) != 0 || z4deleted(hTowDok) || text("IDLAN") != idlan) continue;
        const QString of = text("IDF");
        // Each line's value to the grosz as the document engine keeps it.
        const double value = vat4Round(moneyOf(number("CENA")) * moneyOf(number("ILOSC"))).toDouble();
        if (!corrected.isEmpty() && of == corrected) lines.byRate[int(number("VAT"))] -= value;
        if (of != idf) continue;
        ++lines.count;
        lines.byRate[int(number("VAT"))] += value;
        // A receipt line keeps its unit stock value in CENA (its EXVAL is what was issued
        // from it since); an issue line in EXVAL. Each line's value to the grosz, as the
        // document engine keeps it (the product to four places, an exact half of a grosz
        // away from nought).
        const double unit = text("PM") == QLatin1String("+H") ? number("CENA") : number("EXVAL");
        lines.stock += vat4Round(moneyOf(unit) * moneyOf(number("ILOSC"))).toDouble();
    }
    return lines;
}

// byRate: the net of the document's lines by VAT slot.
inline void expectRatesAndTotal(const QString& page, const std::map<int, double>& byRate, double net, double gross)
{
    double vatSum = 0, netSum = 0;
    for (const auto& [slot, n] : byRate) {
        const double vat = rounded(rounded(n) * vat4Rate(std::int16_t(slot)).toDouble());
        vatSum += vat;
        netSum += rounded(n);
        const QString rateRow = vat4RateText(true, std::int16_t(slot)) + QLatin1Char(' ') + shown(moneyOf(rounded(n)))
            + QLatin1Char(' ') + shown(moneyOf(vat)) + QLatin1Char(' ') + shown(moneyOf(rounded(n) + vat));
        EXPECT_TRUE(page.contains(rateRow)) << rateRow.toStdString() << "\n" << page.toStdString();
    }
    const QString total = QStringLiteral("Razem ") + shown(moneyOf(netSum)) + QLatin1Char(' ') + shown(moneyOf(vatSum))
        + QLatin1Char(' ') + shown(moneyOf(netSum + vatSum));
    EXPECT_TRUE(page.contains(total)) << total.toStdString() << "\n" << page.toStdString();
    // The lines' sums are the document's.
    EXPECT_DOUBLE_EQ(rounded(netSum), rounded(net));
    EXPECT_DOUBLE_EQ(rounded(netSum + vatSum), rounded(gross));
}

} // namespace printedtest
