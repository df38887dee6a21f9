// The displays must not move with the C or Qt locale of the process.
#include "data/BQ_FMT.h"
#include "data/T_PROJ.h"

#include <QLocale>
#include <QStringList>
#include <clocale>
#include <gtest/gtest.h>

namespace {

// Gathers one text per display and reader in a fixed order, so that whole lists can be compared
// between locales. The first 25 entries are the five kinds with five values each, and entry 0 is
// 1234567.891 in kind 1.
QStringList sample()
{
    QStringList out;
    for (int kind = 1; kind <= 5; ++kind)
        for (const fmValue& v : {fmValue(1234567.891), fmValue(-0.5), fmValue(7), fmValue("1 234,5"),
                                 fmValue(Money::fromText(u"-1234.5678").value())})
            out << fm4number(v, kind);
    out << fm4numText(u"-1 234,56 zł") << fm4numText(u"1,5E3") << fm4numText(u"1.234,56") << fm4displayNumber(0.25)
        << fm4money("12,5") << fm4dateText(u"20240315") << fm4dateFromText(u"15.03.2024") << fm4dateShort(36526)
        << QString::number(fm4textDateValue(u"01.01.2000")) << fm4dateMask()
        << pj4moneyText(Money::fromText(u"1.235").value(), 2)
        << QString::number(fm4numVariant("2,5").get<double>() * 2);
    return out;
}

// A C locale with "," as its decimal point when one is installed, else C.UTF-8.
const char* commaLocale()
{
    // A successful setlocale also switches the process, and the caller relies on that side effect;
    // the returned name is only for the failure messages. The decimal point is checked as well,
    // because a locale without the comma would prove nothing.
    for (const char* name : {"pl_PL.UTF-8", "pl_PL.utf8", "de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"}) {
        if (std::setlocale(LC_ALL, name)) {
            const std::lconv* lc = std::localeconv();
            if (lc && lc->decimal_point && lc->decimal_point[0] == ',') return name;
        }
    }
    return std::setlocale(LC_ALL, "C.UTF-8") ? "C.UTF-8" : "C";
}

} // namespace

TEST(FormatsLocale, DisplaysDoNotFollowTheProcessLocale)
{
    fm4resetForTests();
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(QLocale::c());
    fm4initFormats();
    const QStringList reference = sample();
    // Pins the reference to a known text; otherwise lists that are equally wrong would still
    // agree.
    EXPECT_EQ(reference[0], "1 234 567,89");

    // From here to the end of the checks the C locale found stays active, while the Qt default
    // changes three times.
    const char* name = commaLocale();
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    EXPECT_EQ(sample(), reference) << "C locale " << name << ", Qt locale pl_PL";

    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(sample(), reference) << "C locale " << name << ", Qt locale en_US";

    QLocale::setDefault(QLocale(QLocale::German, QLocale::Switzerland));
    fm4initFormats(); // initialised under another locale: still the suite's own settings
    EXPECT_EQ(sample(), reference) << "C locale " << name << ", Qt locale de_CH";
    std::setlocale(LC_ALL, "C");
}
