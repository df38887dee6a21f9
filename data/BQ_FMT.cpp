/*
 * Turns numbers and dates between their stored forms and the text shown or typed. Numbers become a
 * Decimal, a kind or mask picks one of up to three sections (positive, negative, zero), and that
 * section places the digits with the regional separators. Dates go through a day serial counted
 * from 30 December 1899: stored YYYYMMDD text and display text are each read to a serial and
 * written from it. The regional settings, the list of kinds and the cached sample date are globals
 * shared by these functions, so the kinds must be set up by fm4initFormats before fm4number can
 * show a number.
 */
#include "data/BQ_FMT.h"

#include "data/decimal.h"
#include "platform/system/sysclock.h"

#include <QList>

#include <cmath>
#include <optional>
#include <vector>

// Indexed by resolveKind, not by kind number: element 1 serves request -1, element 2 serves -2,
// and element 0 serves 0 and the remaining negative requests.
int fm4defaultKind[3] = {1, 1, 2};
QChar fm4decimalSep;
QString fm4sampleDate;

namespace {

// Read at each formatting call, so new settings take effect without redefining the kinds: the
// masks hold neutral "," and "." and the real separators are put in when digits are written.
fmRegional g_regional;
// Kind n is stored at index n - 1.
std::vector<numFormat> g_kinds;
std::optional<QString> g_dateMask;

// --- Numbers -------------------------------------------------------------------------

// The exact decimal of a number value; none for other values.
std::optional<Decimal> decimalOf(const fmValue& v)
{
    if (v.is<std::int16_t>()) return Decimal::fromInt(v.get<std::int16_t>());
    if (v.is<std::int32_t>()) return Decimal::fromInt(v.get<std::int32_t>());
    if (v.is<double>()) return Decimal::fromDouble(v.get<double>());
    if (v.is<Money>()) return Decimal::fromMoney(v.get<Money>());
    return std::nullopt;
}

// The number a typed text stands for (through fm4numText); none when it is no number.
std::optional<Decimal> decimalOfText(QStringView text) { return Decimal::parse(fm4numText(text)); }

// Decimal::plain writes a "." as its point, so it is swapped here when the wanted point is another
// character.
QString plainText(const Decimal& d, QChar point)
{
    QString s = QString::fromStdString(d.plain());
    if (point != QLatin1Char('.')) s.replace(QLatin1Char('.'), point);
    return s;
}

// One mask character after parsing. Zero forces a digit to appear, Hash shows one where the number
// has it, and Literal is copied as it stands; the commas and the point that parseSection
// recognises leave no item.
struct MaskItem {
    enum Kind { Zero, Hash, Literal } kind;
    QChar c;
};

// One section of a mask, cut at its first point. places counts the digit places after the point
// without the literals and is the precision the value is rounded to.
struct ParsedSection {
    std::vector<MaskItem> whole, frac;
    bool grouping = false;
    bool point = false;
    int places = 0;
};

// A comma before the point merely switches grouping on; where it stands does not matter, as
// formatSection groups by threes from the right. After the first point, further commas and points
// become literals. "(-#,##0.00)" gives whole items "(", "-", "#", "#", "#", "0" and fraction items
// "0", "0", ")", with places 2.
ParsedSection parseSection(QStringView sec)
{
    ParsedSection p;
    for (QChar c : sec) {
        std::vector<MaskItem>& items = p.point ? p.frac : p.whole;
        if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            items.push_back({c == QLatin1Char('0') ? MaskItem::Zero : MaskItem::Hash, c});
            if (p.point) ++p.places;
        } else if (c == QLatin1Char(',') && !p.point) {
            p.grouping = true;
        } else if (c == QLatin1Char('.') && !p.point) {
            p.point = true;
        } else {
            items.push_back({MaskItem::Literal, c});
        }
    }
    return p;
}

// Formats the absolute value of d with one section.
QString formatSection(const Decimal& d, const ParsedSection& p)
{
    const fmRegional& rs = g_regional;
    std::string whole, frac;
    // The rounding happens before any digit is placed, so a carry reaches the whole part: 9.999
    // with two places splits into "10" and "00". The sign is not written here; formatDecimal deals
    // with it.
    d.split(p.places, Decimal::Half::Up, whole, frac);

    // Whole part, built backwards: digits fill the placeholders from the right, the
    // leftmost placeholder takes every digit that remains.
    std::vector<MaskItem> items = p.whole;
    int placeholders = 0, firstZero = -1;
    for (const MaskItem& it : items) {
        if (it.kind == MaskItem::Literal) continue;
        if (it.kind == MaskItem::Zero && firstZero < 0) firstZero = placeholders;
        ++placeholders;
    }
    if (placeholders == 0) {
        // No digit places before the point: the digits stand just before it.
        items.push_back({MaskItem::Hash, QLatin1Char('#')});
        placeholders = 1;
    }
    // The leftmost "0" sets the least number of whole digits. In "#,###,###,##0" there are 10
    // placeholders and the zero has index 9, giving 1 digit, which is why 0.5 shows "0" before its
    // point; with "#" alone nothing is padded.
    const int minDigits = firstZero < 0 ? 0 : placeholders - firstZero;
    if (int(whole.size()) < minDigits) whole.insert(0, std::size_t(minDigits) - whole.size(), '0');

    QString rev;
    int next = int(whole.size()) - 1; // next digit to place, from the right
    int emitted = 0;
    // The separator is written just before the 4th, 7th and later digits counted from the right,
    // so a number with exactly three digits gets no leading separator.
    auto emitDigit = [&] {
        if (p.grouping && emitted > 0 && emitted % 3 == 0) rev.append(rs.groupSep);
        rev.append(QLatin1Char(whole[std::size_t(next--)]));
        ++emitted;
    };
    int seen = 0;
    // Walking the items from the right keeps trailing literals after the digits and leading ones
    // before them. Here rev holds the text reversed, so "(-" goes in as "-" then "(" and is turned
    // round by the loop below.
    for (auto i = items.size(); i-- > 0;) {
        const MaskItem& it = items[i];
        if (it.kind == MaskItem::Literal) {
            rev.append(it.c);
            continue;
        }
        ++seen;
        if (seen == placeholders) {
            while (next >= 0) emitDigit();
        } else if (next >= 0) {
            emitDigit();
        }
    }
    QString out;
    out.reserve(rev.size() + p.places + 2);
    for (auto i = rev.size(); i-- > 0;) out.append(rev[i]);

    // Fraction: "#" places show only up to the last significant digit.
    if (p.point) {
        // showUpTo is the index of the last fraction digit to show. With ".##" the digits "50"
        // give 0 (one digit shown), "05" gives 1 and "00" leaves -1, which drops the decimal
        // separator as well. Literals such as a closing ")" are written in each case.
        int showUpTo = -1, k = 0;
        for (const MaskItem& it : p.frac) {
            if (it.kind == MaskItem::Literal) continue;
            if (it.kind == MaskItem::Zero || frac[std::size_t(k)] != '0') showUpTo = k;
            ++k;
        }
        if (showUpTo >= 0) out.append(rs.decimalSep);
        k = 0;
        for (const MaskItem& it : p.frac) {
            if (it.kind == MaskItem::Literal) {
                out.append(it.c);
                continue;
            }
            if (k <= showUpTo) out.append(QLatin1Char(frac[std::size_t(k)]));
            ++k;
        }
    }
    return out;
}

// Chooses the section, then formats without the sign. A negative section of its own must carry its
// sign as literals, for example "(-0.00)"; without one the positive section is used and a minus is
// put in front. An empty mask gives the plain decimal with the regional point.
QString formatDecimal(const Decimal& value, QStringView mask)
{
    if (mask.isEmpty()) return plainText(value, g_regional.decimalSep);
    QList<QStringView> secs = mask.split(QLatin1Char(';'));
    const QStringView pos = secs[0];
    const QStringView neg = secs.size() > 1 ? secs[1] : QStringView();
    const QStringView zero = secs.size() > 2 ? secs[2] : QStringView();

    Decimal abs = value;
    abs.neg = false;
    const bool negative = value.neg && !value.isZero();
    const bool ownNeg = negative && !neg.isEmpty();
    ParsedSection p = parseSection(ownNeg ? neg : pos);
    // A value that rounds to zero in its section is shown by the zero section.
    const bool roundsToZero = abs.rounded(p.places, Decimal::Half::Up).isZero();
    if (roundsToZero) {
        if (!zero.isEmpty()) return formatSection(Decimal(), parseSection(zero));
        return formatSection(Decimal(), parseSection(pos));
    }
    QString s = formatSection(abs, p);
    if (negative && !ownNeg) s.prepend(QLatin1Char('-'));
    return s;
}

// Joins the masks in the order in which formatDecimal takes its sections apart; an empty middle
// part means no negative section.
QString maskOf(const QString& pos, const QString& neg, const QString& zero)
{
    return pos + QLatin1Char(';') + neg + QLatin1Char(';') + zero;
}

// Every number shown with a fraction keeps its leading zero ("0,5", never ",5").
const QString kDisplayFrac = QStringLiteral("#,###,###,##0.##;-#,###,###,##0.##;0");
const QString kDisplayWhole = QStringLiteral("#,###,###,###;-#,###,###,###;0");

QString displayOfDecimal(const Decimal& d) { return formatDecimal(d, d.isWhole() ? kDisplayWhole : kDisplayFrac); }

// A number shown with a kind: whole values through the whole masks, others the fractional ones.
QString formatWithKind(const numFormat& f, const Decimal& d)
{
    if (d.isWhole()) return formatDecimal(d, maskOf(f.wholePos, f.wholeNeg, f.zero));
    return formatDecimal(d, maskOf(f.fracPos, f.fracNeg, f.zero));
}

// Positive kinds pass through unchanged, whether or not they are defined; fm4number checks that
// afterwards.
int resolveKind(int kind)
{
    if (kind == -1) return fm4defaultKind[1];
    if (kind == -2) return fm4defaultKind[2];
    if (kind <= 0) return fm4defaultKind[0];
    return kind;
}

// --- Dates -----------------------------------------------------------------------------

// Days since 1 March of the year 0 of the proleptic Gregorian calendar (H. Hinnant's
// civil-day algorithm); exact for every year of the platform's range.
std::int64_t daysFromCivil(std::int64_t y, int m, int d)
{
    // The year is taken to begin in March, so January and February belong to the year before and
    // the leap day falls at the year's end. This keeps the month formula below free of leap-year
    // cases.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Subtracting 719468 makes 1 January 1970 day 0. Serials are differences against kEpoch, so
    // this base cancels out as long as civilFromDays adds the same number back.
    return era * 146097 + doe - 719468;
}

// The inverse of daysFromCivil. It expects days on that function's scale, so callers holding a
// serial must add kEpoch first. mp counts months from March (0) to February (11), and the year
// moves on by one for January and February.
void civilFromDays(std::int64_t z, int& y, int& m, int& d)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(yoe + era * 400 + (m <= 2));
}

// Serial 0 is 30 December 1899, so 1 January 1900 is serial 2 and 1 January 1997 is 35431. The two
// limits below are serials too and need kEpoch initialised before them; the first is negative.
const std::int64_t kEpoch = daysFromCivil(1899, 12, 30);
const std::int64_t kFirstDay = daysFromCivil(100, 1, 1) - kEpoch;
const std::int64_t kLastDay = daysFromCivil(9999, 12, 31) - kEpoch;

bool serialInRange(std::int64_t s) { return s >= kFirstDay && s <= kLastDay; }

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month must be 1 to 12, since it indexes the table directly. The callers check it beforehand.
int daysInMonth(int y, int m)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

bool allDigits(QStringView s)
{
    if (s.isEmpty()) return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

// The text must already be known to hold digits and be short enough for an int; the callers pass
// at most four characters.
int digitsValue(QStringView s)
{
    int v = 0;
    for (QChar c : s) v = v * 10 + (c.unicode() - '0');
    return v;
}

// Serial of year/month/day with the calendar's roll-over of months and days.
std::optional<std::int64_t> serialOf(int y, int m, int d)
{
    // This check covers just the year as written; the rolled result is tested again below, because
    // month 13 of 9999 leaves the range.
    if (y < 100 || y > 9999) return std::nullopt;
    // Months 13.. roll into the following years, month 0 is December of the year before;
    // days beyond the month roll on, day 0 is the last day of the month before.
    std::int64_t yy = y;
    int mm = 12;
    if (m == 0)
        --yy;
    else {
        yy += (m - 1) / 12;
        mm = (m - 1) % 12 + 1;
    }
    // Counting from the first of the month lets the day roll without special cases: 30 February
    // 1997 becomes 1 February plus 29 days, 2 March 1997.
    const std::int64_t s = daysFromCivil(yy, mm, 1) + (d - 1) - kEpoch;
    if (!serialInRange(s)) return std::nullopt;
    return s;
}

// Takes exactly eight digits once outer spaces are removed. Impossible days and months roll over
// through serialOf instead of being refused, unlike in displaySerial.
std::optional<std::int64_t> storedSerial(QStringView text)
{
    QStringView t = text.trimmed();
    if (t.size() != 8) return std::nullopt;
    QStringView ys = t.mid(0, 4), ms = t.mid(4, 2), ds = t.mid(6, 2);
    if (!allDigits(ys) || !allDigits(ms) || !allDigits(ds)) return std::nullopt;
    return serialOf(digitsValue(ys), digitsValue(ms), digitsValue(ds));
}

// The width counts digits alone: the minus is added after the padding, so -5 at width 5 gives
// "-00005". A longer number is not cut.
QString pad(int v, int width)
{
    QString s = QString::number(v < 0 ? -v : v);
    if (s.size() < width) s.prepend(QString(width - s.size(), QLatin1Char('0')));
    if (v < 0) s.prepend(QLatin1Char('-'));
    return s;
}

// Writes the short date run by run: one "d" or "M" gives an unpadded number, two or more give two
// digits; up to two "y" give a two-digit year, more give four digits. Other characters are copied.
// With "yyyy-MM-dd" serial 35431 becomes "1997-01-01". A serial out of range gives an empty text.
QString displayOfSerial(std::int64_t serial)
{
    if (!serialInRange(serial)) return QString();
    int y, m, d;
    civilFromDays(serial + kEpoch, y, m, d);
    const QString& f = g_regional.shortDate;
    QString out;
    for (qsizetype i = 0; i < f.size();) {
        QChar c = f[i];
        qsizetype run = 1;
        while (i + run < f.size() && f[i + run] == c) ++run;
        if (c == QLatin1Char('d'))
            out += pad(d, run >= 2 ? 2 : 1);
        else if (c == QLatin1Char('M'))
            out += pad(m, run >= 2 ? 2 : 1);
        else if (c == QLatin1Char('y'))
            out += run <= 2 ? pad(y % 100, 2) : pad(y, 4);
        else
            out += QString(run, c);
        i += run;
    }
    return out;
}

// Reads a display date strictly: three digit groups in the regional order (or year first
// when the first group has four digits), one separator between them.
std::optional<std::int64_t> displaySerial(QStringView text)
{
    QStringView t = text.trimmed();
    QString order; // "dMy" letters in the order of the short date
    for (QChar c : g_regional.shortDate)
        if ((c == QLatin1Char('d') || c == QLatin1Char('M') || c == QLatin1Char('y')) && !order.contains(c))
            order.append(c);
    // The short date must name day, month and year, otherwise the order of the groups cannot be
    // known and nothing is read.
    if (order.size() != 3) return std::nullopt;
    auto isSep = [](QChar c) {
        return c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('/')
            || (!c.isDigit() && g_regional.shortDate.contains(c) && c != QLatin1Char('d') && c != QLatin1Char('M')
                && c != QLatin1Char('y'));
    };
    QStringView groups[3];
    qsizetype i = 0;
    for (int g = 0; g < 3; ++g) {
        qsizetype start = i;
        while (i < t.size() && t[i] >= QLatin1Char('0') && t[i] <= QLatin1Char('9')) ++i;
        if (i == start) return std::nullopt;
        groups[g] = t.mid(start, i - start);
        if (g < 2) {
            if (i >= t.size() || !isSep(t[i])) return std::nullopt;
            ++i;
        }
    }
    if (i != t.size()) return std::nullopt;
    // Four leading digits can only be a year, so such a text is read as year, month, day whatever
    // the regional order.
    if (groups[0].size() == 4) order = QStringLiteral("yMd");
    int y = -1, m = 0, d = 0;
    for (int g = 0; g < 3; ++g) {
        QStringView s = groups[g];
        if (order[g] == QLatin1Char('y')) {
            if (s.size() == 4)
                y = digitsValue(s);
            else if (s.size() <= 2) {
                int v = digitsValue(s);
                // Two-digit years split at 30: "29" is 2029 and "30" is 1930.
                y = v < 30 ? 2000 + v : 1900 + v;
            } else
                return std::nullopt;
        } else {
            if (s.size() > 2) return std::nullopt;
            (order[g] == QLatin1Char('M') ? m : d) = digitsValue(s);
        }
    }
    // A typed date has to exist in the calendar: 30 February is refused here, not rolled on. The
    // month is tested before daysInMonth uses it as an index.
    if (y < 100 || y > 9999 || m < 1 || m > 12 || d < 1 || d > daysInMonth(y, m)) return std::nullopt;
    return daysFromCivil(y, m, d) - kEpoch;
}

// Year and month of a stored date; false when they do not read.
bool yearMonth(QStringView stored, int& y, int& m)
{
    QStringView t = stored.trimmed();
    if (t.size() != 8) return false;
    QStringView ys = t.mid(0, 4), ms = t.mid(4, 2);
    if (!allDigits(ys) || !allDigits(ms)) return false;
    y = digitsValue(ys);
    m = digitsValue(ms);
    return y >= 100 && y <= 9999 && m >= 1 && m <= 12;
}

// Fills the cached text of 1 January 1997 on first use after it was cleared. Its length is the one
// fm4dateFromText demands of a typed date.
QString sampleDate()
{
    if (fm4sampleDate.isEmpty()) fm4sampleDate = fm4dateText(u"19970101");
    return fm4sampleDate;
}

} // namespace

// --- Regional settings ------------------------------------------------------------------

const fmRegional& fm4regional() { return g_regional; }

// The cached sample date must be dropped with the old settings, because its length depends on the
// short date pattern.
void fm4setRegional(const fmRegional& settings)
{
    g_regional = settings;
    fm4sampleDate.clear();
    fm4decimalSep = settings.decimalSep;
}

// --- Kinds -----------------------------------------------------------------------------

void fm4initFormats()
{
    // Drops the kinds defined before, including additional ones. Masks such as "#,###,###,###,##"
    // below have no point, so all their places are whole digits and the last comma does not mark a
    // fraction.
    g_kinds.assign(1, numFormat());
    fm4defFormat(1, "#,###,###,##0.00", "(-#,###,###,##0.00)", "0", "#,###,###,##0.00", "(-#,###,###,##0.00)", "");
    fm4defFormat(2, "#,###,###,##0.##", "(-#,###,###,##0.##)", "0", "#,###,###,###", "(-#,###,###,###)", "");
    // A fraction below 1 is shown with its leading zero in every kind ("0,18", not ",18").
    fm4defFormat(3, "#,###,###,##0.##", "-#,###,###,##0.##", "0", "#,###,###,###,##", "-#,###,###,###,##", "");
    fm4defFormat(4, "", "", "", "", "", "");
    fm4defFormat(5, "#,###,###,##0.#####", "-#,###,###,##0.#####", "0", "#,###,###,###,##", "-#,###,###,###,##", "");
    fm4defaultKind[0] = 1;
    fm4defaultKind[1] = 1;
    fm4defaultKind[2] = 2;
    fm4decimalSep = g_regional.decimalSep;
    fm4sampleDate.clear();
    sampleDate();
}

// Missing masks are filled when a kind is defined, so formatting need not look for them. The zero
// and whole positive masks fall back to fracPos, and wholeNeg to the already completed f.fracNeg,
// which is why that one is set first. A number below 1 is ignored; one past the end extends the
// list.
void fm4defFormat(int n, const QString& fracPos, const QString& fracNeg, const QString& zero, const QString& wholePos,
                  const QString& wholeNeg, const QString& notNumber)
{
    if (n < 1) return;
    if (std::size_t(n) > g_kinds.size()) g_kinds.resize(std::size_t(n));
    numFormat f;
    f.fracPos = fracPos;
    const bool posEmpty = fracPos.trimmed().isEmpty();
    // A negative mask taken from the positive one keeps the minus sign.
    f.fracNeg = !fracNeg.trimmed().isEmpty() ? fracNeg : posEmpty ? fracPos : QLatin1Char('-') + fracPos;
    f.zero = !zero.trimmed().isEmpty() ? zero : fracPos;
    f.wholePos = !wholePos.trimmed().isEmpty() ? wholePos : fracPos;
    f.wholeNeg = !wholeNeg.trimmed().isEmpty() ? wholeNeg : f.fracNeg;
    f.notNumber = notNumber;
    f.defined = true;
    g_kinds[std::size_t(n - 1)] = f;
}

numFormat fm4format(int n)
{
    if (n < 1 || std::size_t(n) > g_kinds.size()) return numFormat();
    return g_kinds[std::size_t(n - 1)];
}

// --- Numbers ---------------------------------------------------------------------------

QString fm4number(const fmValue& value, int kind, int* resolved)
{
    kind = resolveKind(kind);
    // Set before the check below, so the caller learns the resolved kind even when the marker
    // comes back.
    if (resolved) *resolved = kind;
    const numFormat f = fm4format(kind);
    // A kind never defined (or asked for before the formats are set up) is an error of
    // the caller: its marker shows in place of the number rather than an empty text.
    if (!f.defined) return QStringLiteral("000");
    // Kind 4 shows the plain number without a mask: no grouping, no rounding to a mask's places,
    // and "." as the point for number values.
    if (kind == 4) {
        if (value.is<QString>()) return fm4numText(value.get<QString>());
        std::optional<Decimal> d = decimalOf(value);
        return d ? QString::fromStdString(d->plain()) : f.notNumber;
    }
    std::optional<Decimal> d;
    if (value.is<QString>()) {
        d = decimalOfText(value.get<QString>());
        // Typed text is cut to two places whatever the kind, while number values keep theirs until
        // the mask rounds them. In kind 5 the text "1,23456" is shown as 1.23, the double 1.23456
        // with all five places. Rounding first also decides between the whole and fractional
        // masks: "2,999" counts as whole.
        if (d) d = d->rounded(2, Decimal::Half::Up);
    } else {
        d = decimalOf(value);
    }
    if (!d) return f.notNumber;
    // Whole-number types always use the whole masks; a whole float or Money too.
    return formatWithKind(f, *d);
}

QString fm4money(const fmValue& value) { return fm4number(value, -1); }

QString fm4displayNumber(const fmValue& value)
{
    std::optional<Decimal> d = value.is<QString>() ? decimalOfText(value.get<QString>()) : decimalOf(value);
    if (!d) return QString();
    return displayOfDecimal(*d);
}

// Reduces typed text to digits, a minus and a "." point, skipping currency signs, spaces and other
// characters: "1 234,56 zł" and "1.234,56" both give "1234.56". A single point character followed
// by digits is taken as the decimal point, so "1.234" stays 1.234. A result without digits is
// possible, so callers must still parse it.
QString fm4numText(QStringView text)
{
    const QChar localSep = g_regional.decimalSep;
    auto isPoint = [&](QChar c) { return c == QLatin1Char('.') || c == QLatin1Char(',') || c == localSep; };

    auto isDigit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    // The decimal point is the last point character that digits follow (a point after the
    // digits, as in "zł.", is no decimal point); the others are group separators.
    QChar point;
    bool digitAfter = false;
    for (auto i = text.size(); i-- > 0;) {
        if (isDigit(text[i])) digitAfter = true;
        if (isPoint(text[i]) && digitAfter) {
            point = text[i];
            break;
        }
    }
    if (!point.isNull() && text.count(point) > 1) {
        // The same point several times: group separators when each is followed by three
        // digits and the number ends there ("1.234.567"); any other text is no number.
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] != point) continue;
            int digits = 0;
            qsizetype j = i + 1;
            while (j < text.size() && isDigit(text[j])) ++j, ++digits;
            // "1.23.456" fails on its two-digit group and "1.234.567,8" does not come here,
            // because its last point is the comma, which occurs once.
            if (digits != 3 || (j < text.size() && isPoint(text[j]) && text[j] != point)) return QString();
        }
        point = QChar(); // none is the decimal point
    }

    QString out;
    out.reserve(text.size());
    bool digit = false, exponent = false;
    for (QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            out.append(c);
            digit = true;
        } else if (c == QLatin1Char('E') || c == QLatin1Char('e')) {
            out.append(c);
            exponent = true;
        } else if (c == QLatin1Char('-')) {
            // A minus after the first digit is dropped unless an exponent has begun, so "12-"
            // gives "12" while the sign in "5E-3" survives.
            if (!(digit && !exponent)) out.append(c);
        } else if (c == point) {
            out.append(QLatin1Char('.'));
        }
    }
    if (exponent) {
        std::optional<Decimal> d = Decimal::parse(out);
        if (!d) return QString();
        std::string whole, frac;
        d->split(8, Decimal::Half::Up, whole, frac);
        // The split digits carry no sign, so it is put back here, except where the value vanishes
        // at eight places: -1E-12 must not read as minus zero.
        QString s = (d->neg && !d->rounded(8, Decimal::Half::Up).isZero()) ? QStringLiteral("-") : QString();
        s += whole.empty() ? QStringLiteral("0") : QString::fromStdString(whole);
        s += localSep;
        s += QString::fromStdString(frac);
        return s;
    }
    return out;
}

// Keeps blank apart from unreadable: a blank text gives a default Money, while a text such as
// "abc", which leaves nothing after fm4numText, gives no value.
std::optional<Money> fm4typedNumber(QStringView text)
{
    if (text.trimmed().isEmpty()) return Money();
    const QString plain = fm4numText(text);
    if (plain.isEmpty()) return std::nullopt;
    return Money::fromText(plain);
}

fmValue fm4numVariant(const fmValue& value)
{
    const auto& v = value.storage();
    if (std::holds_alternative<std::int16_t>(v) || std::holds_alternative<std::int32_t>(v)
        || std::holds_alternative<Money>(v) || std::holds_alternative<QDate>(v))
        return value;
    if (std::holds_alternative<double>(v)) {
        double x = std::get<double>(v);
        // Infinity and NaN have no decimal form, so they become 0 before any conversion is tried.
        if (!std::isfinite(x)) return 0.0;
        // Very small values are rounded to nine places, for example 0.00001234567 to 0.000012346;
        // from 0.0001 upwards a double is returned untouched.
        if (x != 0 && std::fabs(x) < 1e-4) {
            std::optional<Decimal> d = Decimal::fromDouble(x);
            return d ? d->rounded(9, Decimal::Half::Up).toDouble() : 0.0;
        }
        return value;
    }
    if (std::holds_alternative<QString>(v)) {
        std::optional<Decimal> d = decimalOfText(std::get<QString>(v));
        return d ? d->toDouble() : 0.0;
    }
    return 0.0;
}

// Text and other non-number values give an empty result; unlike fm4displayNumber, this does not
// try to read a number out of text.
QString fm4formatMask(const fmValue& value, QStringView mask)
{
    std::optional<Decimal> d = decimalOf(value);
    if (!d) return QString();
    return formatDecimal(*d, mask);
}

// The first character of the code selects the treatment and the second refines it for "N": "Ł"
// uses the money default, "W" kind 3, anything else kind 4. Dates make a round trip through the
// stored form, so one that does not read comes out empty. An unknown code also gives an empty
// text.
QString fm4fieldText(const QString& text, const QString& kindCode)
{
    const QChar k0 = kindCode.isEmpty() ? QChar() : kindCode[0];
    const QChar k1 = kindCode.size() > 1 ? kindCode[1] : QChar();
    if (k0 == QLatin1Char('C') || k0 == QLatin1Char('M')) return text.trimmed();
    if (k0 == QLatin1Char('D')) {
        const QString stored = fm4dateFromText(text);
        return stored.isEmpty() ? QString() : fm4dateText(stored);
    }
    if (k0 == QLatin1Char('N')) {
        if (k1 == QChar(u'Ł')) return fm4money(text);
        return fm4number(fm4numText(text), k1 == QLatin1Char('W') ? 3 : 4);
    }
    return QString();
}

// --- Dates -----------------------------------------------------------------------------

std::int32_t fm4dateValue(QStringView stored)
{
    std::optional<std::int64_t> s = storedSerial(stored);
    return s ? std::int32_t(*s) : 0;
}

QString fm4dateToDbf(std::int32_t serial)
{
    // Serial 0 means no date here, so it and the negative serials give an empty text, although
    // displayOfSerial can show earlier dates.
    if (serial <= 0 || !serialInRange(serial)) return QString();
    int y, m, d;
    civilFromDays(serial + kEpoch, y, m, d);
    return fm4dbfDate(y, m, d);
}

QString fm4dateShort(const fmValue& value)
{
    if (value.is<QDate>()) {
        const QDate d = value.get<QDate>();
        if (!d.isValid()) return QString();
        return displayOfSerial(daysFromCivil(d.year(), d.month(), d.day()) - kEpoch);
    }
    std::optional<Decimal> dec = value.is<QString>() ? Decimal::parse(value.get<QString>()) : decimalOf(value);
    if (!dec || dec->neg || dec->isZero()) return QString();
    // Only the whole days count: a time of day in the fraction does not move the date.
    const std::string days = dec->wholeDigits();
    // The length limit keeps std::stoll from throwing on a huge number; nine digits still exceed
    // the last valid day, and displayOfSerial refuses those. A value of 35431.75 shows 1 January
    // 1997.
    if (days.empty() || days.size() > 9) return QString();
    return displayOfSerial(std::stoll(days));
}

QString fm4dateText(QStringView stored)
{
    std::optional<std::int64_t> s = storedSerial(stored);
    return s ? displayOfSerial(*s) : QString();
}

QString fm4dateFromText(QStringView display)
{
    const QStringView t = display.trimmed();
    // The text must be as long as the sample date. With a short date of "dd.MM.yyyy" that is ten
    // characters, so "1.1.1997" is refused although displaySerial could read it.
    if (t.size() != sampleDate().size()) return QString();
    std::optional<std::int64_t> s = displaySerial(t);
    if (!s) return QString();
    int y, m, d;
    civilFromDays(*s + kEpoch, y, m, d);
    const QString stored = fm4dbfDate(y, m, d);
    return stored == display ? QString() : stored;
}

std::int32_t fm4textDateValue(QStringView display) { return fm4dateValue(fm4dateFromText(display)); }

QString fm4dbfDate(int year, int month, int day) { return pad(year, 4) + pad(month, 2) + pad(day, 2); }

QString fm4dayNumber(std::int32_t serial) { return pad(serial, 5); }

QString fm4monthEnd(QStringView stored)
{
    int y, m;
    if (!yearMonth(stored, y, m)) return QString();
    return fm4dbfDate(y, m, daysInMonth(y, m));
}

QString fm4nextMonth(QStringView stored)
{
    int y, m;
    if (!yearMonth(stored, y, m)) return QString();
    // The result is the first day of the month, whatever day came in: 19971215 gives 19980101.
    // December 9999 has no successor and gives an empty text.
    if (m == 12) {
        m = 1;
        ++y;
    } else {
        ++m;
    }
    return y > 9999 ? QString() : fm4dbfDate(y, m, 1);
}

QString fm4prevMonth(QStringView stored)
{
    int y, m;
    if (!yearMonth(stored, y, m)) return QString();
    if (m == 1) {
        m = 12;
        --y;
    } else {
        --m;
    }
    return y < 100 ? QString() : fm4dbfDate(y, m, 1);
}

QString fm4addDays(QStringView stored, int n)
{
    // The sum is made in 64 bits, so a large n cannot overflow before the range test; the cast
    // back to 32 bits follows that test.
    const std::int64_t s = std::int64_t(fm4dateValue(stored)) + n;
    if (s <= 0 || !serialInRange(s)) return QString();
    return fm4dateToDbf(std::int32_t(s));
}

QString fm4addDaysText(QStringView display, int n) { return fm4dateText(fm4addDays(fm4dateFromText(display), n)); }

QString fm4today()
{
    const QDate d = sysclock::today();
    return fm4dbfDate(d.year(), d.month(), d.day());
}

QString fm4todayText() { return fm4dateText(fm4today()); }

QString fm4dateMask()
{
    if (!g_dateMask) {
        QString mask;
        for (QChar c : fm4dateText(u"19970101")) {
            // Digits become "#" places and each other character is escaped with a backslash, so
            // that a separator such as "." is taken literally: 01.01.1997 gives "##\.##\.####".
            if (c.isDigit())
                mask.append(QLatin1Char('#'));
            else {
                mask.append(QLatin1Char('\\'));
                mask.append(c);
            }
        }
        g_dateMask = mask;
    }
    return *g_dateMask;
}

QString fm4kindMask(QStringView kindCode)
{
    if (!kindCode.isEmpty() && kindCode[0] == QLatin1Char('D')) return fm4dateMask();
    return QString();
}

void fm4resetForTests()
{
    g_regional = fmRegional();
    // With the list empty, fm4number answers its "000" marker until fm4initFormats is called
    // again.
    g_kinds.clear();
    g_dateMask.reset();
    fm4sampleDate.clear();
    fm4decimalSep = QChar();
    fm4defaultKind[0] = 1;
    fm4defaultKind[1] = 1;
    fm4defaultKind[2] = 2;
}
