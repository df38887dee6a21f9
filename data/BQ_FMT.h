#pragma once
// Number, date and text formatting: every conversion between stored values and the
// texts the user sees and types.
//
// Stored texts never depend on settings: dates are "yyyymmdd", day numbers "00000",
// normalised numbers use "." as the decimal point. Display texts follow the regional
// settings below, which are the suite's own and fixed (the Polish format the suite
// manager sets on its workstations); no C or Qt locale is ever consulted, so a
// process running under any locale formats and reads the same texts.
//
// Numbers are shown through number-format kinds (`numFormat`), each a set of masks in
// the numeric format language: "0" a digit always shown, "#" a digit shown only when
// significant, "," among the digit places turns on grouping by thousands with the group
// separator, "." the decimal separator, any other character is shown as it stands.
// A mask may hold up to three sections "positive;negative;zero"; a negative value shown
// through a negative section gets no sign of its own. The last decimal a mask shows is
// rounded half away from zero, on the exact decimal value.

#include "data/Money.h"

#include <QChar>
#include <QDate>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>
#include <variant>

// --- Regional settings -----------------------------------------------------------
// The one place where the display formats are decided. A settings reader may change
// them (before the program shows anything); everything else reads them from here.
struct fmRegional {
    QChar decimalSep = QLatin1Char(',');
    QChar groupSep = QLatin1Char(' ');
    // Short date: "d"/"dd" day, "M"/"MM" month, "yy"/"yyyy" year, other characters as
    // they stand.
    QString shortDate = QStringLiteral("dd.MM.yyyy");
};
const fmRegional& fm4regional();
void fm4setRegional(const fmRegional& settings);

// --- Values ----------------------------------------------------------------------
// A value handed to the formatting procedures: empty, a boolean, a 16- or 32-bit whole
// number, a binary float, a Money amount, a date or a text.
class fmValue {
public:
    using Storage = std::variant<std::monostate, bool, std::int16_t, std::int32_t, double, Money, QDate, QString>;

    fmValue() = default;
    fmValue(bool v) : m_v(v) { }
    fmValue(std::int16_t v) : m_v(v) { }
    fmValue(int v) : m_v(std::int32_t(v)) { }
    fmValue(double v) : m_v(v) { }
    fmValue(Money v) : m_v(v) { }
    fmValue(QDate v) : m_v(v) { }
    fmValue(const QString& v) : m_v(v) { }
    fmValue(QStringView v) : m_v(v.toString()) { }
    fmValue(const char* v) : m_v(QString::fromUtf8(v)) { }
    template <class T> fmValue(T*) = delete; // no pointer may turn into a boolean

    const Storage& storage() const { return m_v; }
    template <class T> bool is() const { return std::holds_alternative<T>(m_v); }
    template <class T> const T& get() const { return std::get<T>(m_v); }

private:
    Storage m_v;
};

// --- Number-format kinds -----------------------------------------------------------
struct numFormat {
    QString fracPos; // values with a fractional part, positive
    QString fracNeg; // values with a fractional part, negative
    QString zero; // the value 0
    QString wholePos; // whole values, positive
    QString wholeNeg; // whole values, negative
    QString notNumber; // dates, empty values, texts that are no number
    bool defined = false;
};

// The kinds used for the requests 0 ([0]), -1 ([1], the money kind) and -2 ([2]).
extern int fm4defaultKind[3];
// The decimal separator and the display date of 1 January 1997, set by fm4initFormats
// (the sample's length is the length of every display date).
extern QChar fm4decimalSep;
extern QString fm4sampleDate;

// Fills kinds 1 (money) to 5, the default kinds, the decimal separator and the sample
// date. Every program calls it at start; a kind used before gives an empty text.
void fm4initFormats();
// Defines kind n (n >= 1), growing the table. Texts empty after trimming take defaults:
// zero and wholePos take fracPos; fracNeg takes fracPos with a leading "-"; then wholeNeg
// takes fracNeg.
void fm4defFormat(int n, const QString& fracPos, const QString& fracNeg = {}, const QString& zero = {},
                  const QString& wholePos = {}, const QString& wholeNeg = {}, const QString& notNumber = {});
// The definition of kind n (an undefined one when out of the table).
numFormat fm4format(int n);

// Formats a value with a kind: 0 and requests below -2 use fm4defaultKind[0], -1 the money
// kind, -2 fm4defaultKind[2]. `resolved`, when given, receives the kind used. Whole-number
// types use the whole masks; floats and Money the whole masks when whole, else the
// fractional ones; a text is rounded to two decimals first and then shown as a float (or
// the notNumber text when it is no number); dates, empty values and booleans give notNumber.
// Kind 4 is plain text: a text gives fm4numText of it, a number its plain text with ".".
// An undefined kind gives an empty text.
QString fm4number(const fmValue& value, int kind, int* resolved = nullptr);
// The money kind; a text is rounded to two decimals first.
QString fm4money(const fmValue& value);
// Grouped with at most two decimals, a fraction below 1 with its leading zero ("0,5"); a
// text is read first (fm4numText); an empty text for anything else.
QString fm4displayNumber(const fmValue& value);
// A typed number as digits, a "." decimal point and a leading "-": blanks, group
// separators, currency signs and letters are dropped, a "-" after the first digit is
// dropped. Where both "." and "," occur, the last one is the decimal point and the others
// are group separators ("1.234,56" and "1,234.56" are "1234.56"). A text whose decimal
// point character occurs twice ("1.234.567") is refused: an empty text. With an exponent
// the number is written out with eight decimals and the regional decimal separator
// ("1,5E3" is "1500,00000000"); an exponent that does not read is refused too.
QString fm4numText(QStringView text);
// The one reader of a number a person types, for every cell of every program: the text
// normalised by fm4numText and read as an amount (more than four decimals round half to
// even). A blank text is 0. A text that is no number ("12,,5", "1.5.2024", "abc") or
// beyond the amount's range gives no value: the caller refuses it and keeps what it held.
std::optional<Money> fm4typedNumber(QStringView text);
// A number for a value: a text becomes the double read from fm4numText of it (0 when it is
// none); whole numbers, Money and dates stay as they are; a double stays, except that one
// below 1E-4 in size (which the old platform wrote with an exponent) is cut to nine
// decimals; anything else is 0.
fmValue fm4numVariant(const fmValue& value);
// Formats a number value with a mask of up to three sections (see above); an empty mask
// gives the plain text with the regional decimal separator. An empty text for values that
// are no number.
QString fm4formatMask(const fmValue& value, QStringView mask);

// The display text of an edited field text by the field's three-character kind code:
// "C"/"M" trimmed; "D" the typed date in display form (empty when it is none); "N" by the
// second character: "Ł" money, "W" kind 3, otherwise kind 4; any other kind an empty text.
QString fm4fieldText(const QString& text, const QString& kindCode);

// --- Dates -------------------------------------------------------------------------
// A stored date is "yyyymmdd"; a date serial counts days from 30 December 1899
// (1 January 1900 is 2); 0 also stands for no date. The platform's dates run from the
// year 100 to 9999.

// The serial of a stored date: 8 characters after trimming, year, month and day digits;
// a month or day beyond its range rolls over ("20240231" is 2 March 2024), 0 steps back.
// 0 for anything else.
std::int32_t fm4dateValue(QStringView stored);
// The stored date of a serial above 0; an empty text otherwise.
QString fm4dateToDbf(std::int32_t serial);
// The display date of a serial (a number above 0) or of a date value; empty otherwise.
QString fm4dateShort(const fmValue& value);
// The display date of a stored date (8 characters after leading blanks); empty when it
// is no date.
QString fm4dateText(QStringView stored);
// The stored date of a display date: the trimmed text must be as long as fm4sampleDate and
// a real date in the regional order (the separators ".", "-" and "/" are all taken, and a
// year-first "yyyy-mm-dd"); an empty text otherwise.
QString fm4dateFromText(QStringView display);
// fm4dateValue(fm4dateFromText(display)).
std::int32_t fm4textDateValue(QStringView display);
// y as "0000", m and d as "00" (no check).
QString fm4dbfDate(int year, int month, int day);
// The five-digit day number of a serial ("00000" format).
QString fm4dayNumber(std::int32_t serial);

// Calendar steps on stored dates; an empty text when the year and month do not read.
QString fm4monthEnd(QStringView stored); // last day of its month (Gregorian leap years)
QString fm4nextMonth(QStringView stored); // first day of the following month
QString fm4prevMonth(QStringView stored); // first day of the preceding month
// fm4dateToDbf(fm4dateValue(stored) + n); an empty text counts as serial 0.
QString fm4addDays(QStringView stored, int n);
// fm4dateText(fm4addDays(fm4dateFromText(display), n)).
QString fm4addDaysText(QStringView display, int n);
// Today from the suite clock, stored and displayed.
QString fm4today();
QString fm4todayText();

// The edit mask of display dates ("##\.##\.####"), built once on first use.
QString fm4dateMask();
// The edit mask of a field kind: the date mask for "D", else empty.
QString fm4kindMask(QStringView kindCode);

// Test support: forget the kinds, the sample date, the date mask and the settings.
void fm4resetForTests();
