/*
 * Checks how numbers are shown and how typed numbers are read. Values of several types go through
 * numbered kinds or an explicit mask to a display text, and typed text is brought to a plain form
 * that can be parsed. A value that is no number normally gives an empty text, while a kind that is
 * not defined gives "000". The kinds and the regional settings are shared state, which the fixture
 * resets and fills before each test. The last test joins both directions by reading displayed
 * amounts back.
 */
#include "data/BQ_FMT.h"
#include "data/tests/typed_texts.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

struct Formats : ::testing::Test {
    void SetUp() override
    {
        fm4resetForTests();
        fm4initFormats();
    }
};

// The value call throws on a text that does not parse, so a mistyped constant fails the test
// instead of turning into 0.
Money amount(const char* text) { return Money::fromText(QString::fromLatin1(text)).value(); }

struct NumCase {
    // The type of each literal matters: 1234, 1234.5, "1234,5" and a Money amount are held as
    // different types and take different paths to the same display.
    fmValue value;
    int kind;
    const char* want;
};

} // namespace

TEST_F(Formats, KindsShowNumbersOfEveryType)
{
    // The mask is chosen after rounding, so 7.001 in kind 2 shows as "7" and not "7,00". A
    // negative in kind 1 has both brackets and a minus, and a whole 1234 still gets its ",00". In
    // kind 5 the type decides: the number 1.23456 shows all its decimals, the same digits as text
    // only "1,23".
    const NumCase cases[] = {
        // money
        {1234.5, 1, "1 234,50"},
        {-1234.5, 1, "(-1 234,50)"},
        {0.0, 1, "0"},
        {0, 1, "0"},
        {amount("1234.5"), 1, "1 234,50"},
        {1234, 1, "1 234,00"},
        {std::int16_t(-7), 1, "(-7,00)"},
        {0.5, 1, "0,50"},
        {1234567.891, 1, "1 234 567,89"},
        {-0.001, 1, "0"}, // rounds to zero: the zero section
        {0.005, 1, "0,01"}, // the last decimal: half away from zero
        {1.005, 1, "1,01"}, // decided by the decimal digits, not the binary value
        {2.675, 1, "2,68"},
        {amount("-0.005"), 1, "(-0,01)"},
        {123456789012.5, 1, "123 456 789 012,50"}, // more digits than the mask has places
        {"1234,5", 1, "1 234,50"},
        {"-1 234,56 zł", 1, "(-1 234,56)"},
        // kind 2
        {7, 2, "7"},
        {7.25, 2, "7,25"},
        {7.0, 2, "7"},
        {-7.25, 2, "(-7,25)"},
        {-7, 2, "(-7)"},
        {1234.5, 2, "1 234,5"},
        {7.001, 2, "7"},
        // kind 3
        {0.5, 3, "0,5"}, // a fraction below 1 keeps its leading zero
        {-0.5, 3, "-0,5"},
        {1234567, 3, "1 234 567"},
        {-1234.56, 3, "-1 234,56"},
        {12.0, 3, "12"},
        // kind 5: a number keeps five decimals, a text is rounded to two first
        {1.23456, 5, "1,23456"},
        {0.18, 5, "0,18"}, // a price below 1 zloty keeps its leading zero
        {"1.23456", 5, "1,23"},
        {"1,235", 5, "1,24"},
        {1000000.0, 5, "1 000 000"},
        // kind 4: plain text
        {"1 234,5", 4, "1234.5"},
        {1234.5, 4, "1234.5"},
        {-5, 4, "-5"},
        {amount("0.1"), 4, "0.1"},
        {0.1 + 0.2, 4, "0.3"},
        // values that are no number
        {QDate(2024, 3, 15), 1, ""},
        {fmValue(), 1, ""},
        {true, 1, ""},
        {"abc", 1, ""},
        {"", 3, ""},
    };
    for (const NumCase& c : cases) {
        int used = 0;
        EXPECT_EQ(fm4number(c.value, c.kind, &used), QString::fromUtf8(c.want))
            << "kind " << c.kind << " want " << c.want;
        // The kind is reported even when the value is no number and the text is empty.
        EXPECT_EQ(used, c.kind);
    }
}

TEST_F(Formats, RequestsResolveToTheirKinds)
{
    struct Case {
        int request;
        int kind;
        const char* want;
    };
    // 0 and negative requests ask for a default: -2 leads to kind 2, and 0, -1 and the lower
    // values tried here to kind 1. A positive request is the kind itself.
    const Case cases[] = {
        {0, 1, "7,25"}, {-1, 1, "7,25"}, {-2, 2, "7,25"}, {-3, 1, "7,25"}, {-100, 1, "7,25"}, {3, 3, "7,25"},
    };
    for (const Case& c : cases) {
        int used = -99;
        EXPECT_EQ(fm4number(7.25, c.request, &used), c.want) << c.request;
        EXPECT_EQ(used, c.kind) << c.request;
    }
    // 7.25 looks the same in kinds 1 and 2, so a whole number is needed to tell them apart by
    // their text.
    EXPECT_EQ(fm4number(7.0, -2), "7");
    EXPECT_EQ(fm4number(7.0, -3), "7,00");
}

TEST_F(Formats, UndefinedKindsGiveTheErrorMarker)
{
    // Kind 6 lies just past the five that fm4initFormats defines and 1000 far past them; both must
    // give the marker and not read beyond the table.
    EXPECT_EQ(fm4number(1234.5, 6), "000");
    EXPECT_EQ(fm4number(1234.5, 1000), "000");
    fm4resetForTests(); // as before fm4initFormats
    EXPECT_EQ(fm4number(1234.5, 1), "000");
    EXPECT_EQ(fm4money(1234.5), "000");
}

TEST_F(Formats, DefinedKindsTakeTheirDefaults)
{
    // Only the first mask has content. An empty mask and one of a single blank both count as
    // missing and are filled from it: the negative ones become "-0.0" and the zero one "0.0". The
    // last text is shown for values that are no number.
    fm4defFormat(8, "0.0", "", " ", "", "", "brak");
    EXPECT_EQ(fm4number(2.5, 8), "2,5");
    EXPECT_EQ(fm4number(-2.5, 8), "-2,5"); // the negative mask keeps its sign
    EXPECT_EQ(fm4number(3, 8), "3,0");
    EXPECT_EQ(fm4number(0, 8), "0,0");
    EXPECT_EQ(fm4number(QDate(2024, 1, 1), 8), "brak");
    EXPECT_EQ(fm4number(fmValue(), 8), "brak");
    EXPECT_EQ(fm4number(1.0, 7), "000"); // grown over, never defined
    EXPECT_EQ(fm4number(1234.5, 1), "1 234,50"); // the kinds already there stay
    const numFormat f = fm4format(8);
    EXPECT_EQ(f.fracNeg, "-0.0");
    EXPECT_EQ(f.wholeNeg, "-0.0");
    EXPECT_EQ(f.zero, "0.0");
    fm4defFormat(0, "0"); // no kind 0
    EXPECT_FALSE(fm4format(0).defined);
}

TEST_F(Formats, MasksWithSectionsAndLiterals)
{
    struct Case {
        fmValue value;
        const char* mask;
        const char* want;
    };
    // With one section a negative gets a minus, but a second section replaces the sign, so -5 in
    // "0;(0)" is "(5)". Places in the mask are a minimum: "000" pads 5 to "005", while "#0" still
    // shows all of 12345. Without a 0 before the point, 0.25 becomes ",25". Rounding can carry
    // through every digit, as 9999999.995 shows.
    const Case cases[] = {
        {1234.5, "0.000", "1234,500"},
        {-5, "0", "-5"},
        {-5, "0;(0)", "(5)"},
        {0, "0.00;-0.00;zero", "zero"},
        {12.5, "0.00 zł", "12,50 zł"},
        {5, "000", "005"},
        {12345, "#0", "12345"},
        {0.25, ".00", ",25"},
        {12.25, ".00", "12,25"},
        {1234.5, "", "1234,5"},
        {amount("9999999.995"), "#,##0.00", "10 000 000,00"},
        {"12", "0", ""}, // texts are no number here
    };
    for (const Case& c : cases)
        EXPECT_EQ(fm4formatMask(c.value, QString::fromUtf8(c.mask)), QString::fromUtf8(c.want)) << c.mask;
}

TEST_F(Formats, NumTextNormalisesTypedNumbers)
{
    struct Case {
        const char* text;
        const char* want;
    };
    // When both marks occur, the last one is the decimal point: "1,234.56" and "1.234,56" both
    // give 1234.56. A minus counts only at the front. A number with an exponent comes back with
    // eight decimals and the regional comma, so "2E-9" shrinks to zero. The answer "--5" shows
    // that a text which is not empty still has to be parsed before use.
    const Case cases[] = {
        {"-1 234,56 zł", "-1234.56"},
        {"12-", "12"},
        {"1-2", "12"},
        {"1 234,50", "1234.50"},
        {",5", ".5"},
        {"1,234.56", "1234.56"},
        {"1.234,56", "1234.56"},
        {"1.234.567,89", "1234567.89"},
        {"1,234,567.89", "1234567.89"},
        // The same point before each group of three digits: group separators.
        {"1.234.567", "1234567"},
        {"1,234,567", "1234567"},
        {"-1.234.567 zł", "-1234567"},
        {"1.23.456", ""}, // the same point twice otherwise: no number
        {"1.234.56", ""},
        {"1,2.3,4", ""},
        // A point that no digit follows is no decimal point: the comma before it is.
        {"12,5.", "12.5"},
        {"12,50 zł.", "12.50"},
        {"12,50 (zł.)", "12.50"},
        {"-12,50 zł.", "-12.50"},
        {"1.234,50 zł.", "1234.50"},
        {"12.", "12"},
        {"   ", ""},
        {"1,5E3", "1500,00000000"},
        {"-1,5E3", "-1500,00000000"},
        {"1.5e-3", "0,00150000"},
        {"2E-9", "0,00000000"},
        {"1E", ""}, // an exponent that does not read
        {"100 EUR", ""},
        {"abc", ""},
        {"", ""},
        {"--5", "--5"},
    };
    for (const Case& c : cases) EXPECT_EQ(fm4numText(QString::fromUtf8(c.text)), QString::fromUtf8(c.want)) << c.text;
}

TEST_F(Formats, TypedNumberIsOneReaderForEveryCell)
{
    // The table is shared through typed_texts.h, so each typed form has one expected reading.
    // Refused texts must give no value at all, which keeps them apart from a real 0.
    for (const TypedText& t : kTypedTexts) {
        const std::optional<Money> v = fm4typedNumber(QString::fromUtf8(t.text));
        if (refusedText(t))
            EXPECT_FALSE(v.has_value()) << t.text;
        else
            EXPECT_EQ(v, Money::fromText(QString::fromLatin1(t.value))) << t.text;
    }
    // Beyond the amount's range is no amount either.
    EXPECT_FALSE(fm4typedNumber(u"99999999999999999999").has_value());
}

TEST_F(Formats, DisplayNumberAndMoney)
{
    struct Case {
        fmValue value;
        const char* display;
        const char* money;
    };
    // The two displays differ in small ways: -0.5 is "-0,5" as a number but "(-0,50)" as money,
    // and only money fills up the decimals. Texts are read like typed numbers first, so wrong
    // grouping as in "1.23.456" shows nothing in either.
    const Case cases[] = {
        {1234.567, "1 234,57", "1 234,57"},
        {0.5, "0,5", "0,50"},
        {-0.5, "-0,5", "(-0,50)"},
        {1234, "1 234", "1 234,00"},
        {0, "0", "0"},
        {amount("-1234.5"), "-1 234,5", "(-1 234,50)"},
        {"1234,5", "1 234,5", "1 234,50"},
        {"1234,567", "1 234,57", "1 234,57"},
        {",5", "0,5", "0,50"},
        {"1.234.567", "1 234 567", "1 234 567,00"},
        {"1.23.456", "", ""},
        {"x", "", ""},
        {QDate(2024, 1, 1), "", ""},
        {fmValue(), "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fm4displayNumber(c.value), QString::fromUtf8(c.display)) << c.display;
        EXPECT_EQ(fm4money(c.value), QString::fromUtf8(c.money)) << c.money;
    }
}

TEST_F(Formats, NumVariant)
{
    EXPECT_EQ(fm4numVariant("1 234,5").get<double>(), 1234.5);
    EXPECT_EQ(fm4numVariant("-1,5E3").get<double>(), -1500.0);
    EXPECT_EQ(fm4numVariant("x").get<double>(), 0.0);
    // Integers, amounts and dates keep their own type, and get asks for exactly that type. Texts
    // turn into doubles.
    EXPECT_EQ(fm4numVariant(42).get<std::int32_t>(), 42);
    EXPECT_EQ(fm4numVariant(std::int16_t(-3)).get<std::int16_t>(), -3);
    EXPECT_EQ(fm4numVariant(amount("1.5")).get<Money>(), amount("1.5"));
    EXPECT_EQ(fm4numVariant(QDate(2024, 1, 2)).get<QDate>(), QDate(2024, 1, 2));
    EXPECT_EQ(fm4numVariant(2.5).get<double>(), 2.5);
    EXPECT_EQ(fm4numVariant(1e-10).get<double>(), 0.0);
    // Both small values agree with rounding to nine decimals: 0.0000123456789 becomes 0.000012346,
    // and 1e-10 vanishes.
    EXPECT_DOUBLE_EQ(fm4numVariant(1.23456789012e-5).get<double>(), 1.2346e-5);
    // A boolean, an empty value and an unreadable text all become 0.0, so a caller cannot tell
    // them from a typed zero.
    EXPECT_EQ(fm4numVariant(true).get<double>(), 0.0);
    EXPECT_EQ(fm4numVariant(fmValue()).get<double>(), 0.0);
}

TEST_F(Formats, FieldTextByKind)
{
    struct Case {
        const char* text;
        const char* kind;
        const char* want;
    };
    // The kind code picks the path: "NŁ" shows money, "NW" a grouped number, and "N" and "N1"
    // plain text with a point. With an exponent "N" gives "1500.00000000", although fm4numText
    // answers with a comma. Dates are read strictly, so "31.02.2024" gives nothing. An unknown or
    // empty code drops the text.
    const Case cases[] = {
        {"  abc ", "C  ", "abc"},
        {"  abc ", "M  ", "abc"},
        {"  abc ", "L  ", ""},
        {"  abc ", "", ""},
        {"1234,5", "NŁ ", "1 234,50"},
        {"0,5", "NW ", "0,5"},
        {"1 234,567", "NW ", "1 234,57"},
        {"1 234,5", "N  ", "1234.5"},
        {"1 234,5", "N1 ", "1234.5"},
        {"1,5E3", "N  ", "1500.00000000"},
        {"15-03-2024", "D  ", "15.03.2024"},
        {"15.03.2024", "D  ", "15.03.2024"},
        {"5.3.2024", "D  ", ""},
        {"31.02.2024", "D  ", ""},
        {"", "D  ", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fm4fieldText(QString::fromUtf8(c.text), QString::fromUtf8(c.kind)), QString::fromUtf8(c.want))
            << c.text << " / " << c.kind;
}

TEST_F(Formats, InitFillsTheSettings)
{
    EXPECT_EQ(fm4decimalSep, QLatin1Char(','));
    EXPECT_EQ(fm4sampleDate, "01.01.1997");
    // These entries answer the default requests: request 0 uses entry 0, -1 entry 1 and -2 entry
    // 2.
    EXPECT_EQ(fm4defaultKind[0], 1);
    EXPECT_EQ(fm4defaultKind[1], 1);
    EXPECT_EQ(fm4defaultKind[2], 2);
    EXPECT_EQ(fm4format(1).fracNeg, "(-#,###,###,##0.00)");
    // The mask ends in a group of two places, yet kind 3 shows 1234567 as "1 234 567": digits are
    // grouped in threes, whatever the spacing in the mask.
    EXPECT_EQ(fm4format(3).wholePos, "#,###,###,###,##");
}

TEST_F(Formats, OtherRegionalSettingsReachEveryDisplay)
{
    fmRegional r;
    r.decimalSep = QLatin1Char('.');
    r.groupSep = QLatin1Char(',');
    r.shortDate = QStringLiteral("yyyy-MM-dd");
    fm4setRegional(r);
    // Initialising again must keep the settings handed over just before and not bring back the
    // comma and the day-first date.
    fm4initFormats();
    EXPECT_EQ(fm4money(1234.5), "1,234.50");
    EXPECT_EQ(fm4number(0.5, 3), "0.5");
    EXPECT_EQ(fm4numText(QStringLiteral("1,234.56")), "1234.56");
    // Typing with a comma still works, but the result now carries the new decimal point.
    EXPECT_EQ(fm4numText(QStringLiteral("1,5E3")), "1500.00000000");
    EXPECT_EQ(fm4sampleDate, "1997-01-01");
    EXPECT_EQ(fm4dateText(u"20240315"), "2024-03-15");
    EXPECT_EQ(fm4dateFromText(u"2024-03-15"), "20240315");
    // The mask is the sample date "1997-01-01" with each digit turned into a place and each
    // separator escaped.
    EXPECT_EQ(fm4dateMask(), "####\\-##\\-##");
}

TEST_F(Formats, DisplayedNumbersReadBackAsTheirValue)
{
    // What a grid shows must come back unchanged when the user leaves the cell as it is.
    const char* values[] = {"0", "0.5", "-0.5", "7", "-7", "1234.5", "-1234.56", "1234567.8912", "0.01"};
    struct KindPlaces {
        int kind;
        int places;
    };
    // The number of decimals each kind can show for an amount. Kind 5 has five in its mask, but an
    // amount holds only four.
    const KindPlaces kinds[] = {{1, 2}, {2, 2}, {3, 2}, {5, 4}};
    for (const char* text : values) {
        const Money v = amount(text);
        for (const KindPlaces& k : kinds) {
            const QString shown = fm4number(v, k.kind);
            const auto back = Money::fromText(fm4numText(shown));
            // The next lines read through the optional, so an unreadable display must end the test
            // here. The brackets of kind 1 are part of what has to be readable.
            ASSERT_TRUE(back) << text << " kind " << k.kind << " shown " << shown.toStdString();
            const std::int64_t step = k.places == 2 ? 100 : 1;
            // Units are ten-thousandths, so two decimals make a step of 100 and allow a difference
            // of 50. 1234567.8912 shown as "1 234 567,89" comes back 12 units short, which is
            // within that. For kind 5 the integer division 1 / 2 gives 0, so the value must return
            // exactly.
            EXPECT_LE(std::llabs(back->units() - v.units()), step / 2) << text << " kind " << k.kind;
        }
    }
}
