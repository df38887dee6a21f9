/*
 * Answers the "#" functions that a report's text calls. A request travels whole through
 * vq4evaluate and rp4evalFunction: rp4name takes the function name from it, table() supplies the
 * matching entry, and that entry picks its own arguments out of the same text with rp4arg. A
 * numeric conversion that fails throws Skip, which ends the function and turns its answer into an
 * empty text. Names the table lacks are passed on as an event, with evntS[0] carrying the request
 * out and the answer back. The result type, the status page and the temporary indexes are
 * file-wide state that outlives a single request.
 */
#include "programs/reportdesk/RP_PARSE.h"

#include "programs/reportdesk/AA_EVNT.h"
#include "programs/reportdesk/AA_INIT.h"
#include "programs/reportdesk/DrukarzFrm.h"
#include "programs/reportdesk/PrintFrm.h"
#include "programs/reportdesk/RP_DLL.h"
#include "programs/reportdesk/RP_READV.h"

#include "data/BQ_DBLIST.h"
#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_FTEXT.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"

#include "platform/system/sysclock.h"
#include "platform/text/cp1250.h"
#include "platform/text/ini.h"
#include "platform/text/winpath.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <cmath>
#include <functional>
#include <map>
#include <limits>
#include <vector>

namespace {

// Result type of the table function answered last; rp4evalFunction stores it through
// rp4setResultType.
std::int16_t g_type = 0;
// Page number last given to rp7statusPage; "#STRONA" reads it back by passing -1.
std::int16_t g_page = 0;

// A step that cannot be done: the function's answer stays what it was.
struct Skip { };

// Rounds to the nearest whole number instead of cutting, and leaves the calling function through
// Skip when the result does not fit 16 bits.
std::int16_t to16(double v)
{
    if (const auto r = rp4whole16(v)) return *r;
    throw Skip{};
}

std::int32_t to32(double v)
{
    if (const auto r = rp4whole32(v)) return *r;
    throw Skip{};
}

// An argument read as a number; one beyond the double's range is a failed conversion.
double number(const QString& text)
{
    // Text without leading digits reads as 0 and passes; only a number too large for a double,
    // which reads as infinity, is refused here.
    const double v = rp4number(text);
    if (!std::isfinite(v)) throw Skip{};
    return v;
}

// A day number's whole days (a time of day in the fraction does not move the date).
std::int32_t wholeDays(double v) { return to32(std::trunc(v)); }

// Expects a value that floor or trunc has already made whole, so the cast loses nothing. The range
// test has to come first, because casting a double that does not fit the integer type is
// undefined.
std::int32_t whole32(double v)
{
    if (!std::isfinite(v) || v < double(std::numeric_limits<std::int32_t>::min())
        || v > double(std::numeric_limits<std::int32_t>::max()))
        throw Skip{};
    return std::int32_t(v);
}

// A number argument that passes the number-text normaliser first.
double normalised(const QString& text) { return rp4number(fm4numText(text)); }

// The conversion can hand back several numeric types, so each is tried in turn and widened to
// double. A value of another type counts as 0, not as a failed step.
double variantNumber(const QString& text)
{
    const fmValue v = fm4numVariant(fmValue(text));
    if (v.is<double>()) return v.get<double>();
    if (v.is<std::int32_t>()) return v.get<std::int32_t>();
    if (v.is<std::int16_t>()) return v.get<std::int16_t>();
    if (v.is<Money>()) return v.get<Money>().toDouble();
    return 0;
}

// The generic library's number-format kind: kind 5, set at start-up.
constexpr int kGenericKind = 5;

QString genericNumber(double v)
{
    // Whole values go to the formatter as integers and the rest as doubles. The bound keeps the
    // cast to int in range; infinity and NaN fail the test and take the second path.
    if (v == std::floor(v) && std::fabs(v) < 2147483648.0) return fm4number(fmValue(int(v)), kGenericKind);
    return fm4number(fmValue(v), kGenericKind);
}

// Takes 0 to 99 and picks by the tens digit: 47 gives entry 4, "czterdzieści ". The first two
// entries are empty because sl4l has a single word for each number below 20.
QString tensWord(int r)
{
    static const char* const tens[] = {"",
                                       "",
                                       "dwadzieścia ",
                                       "trzydzieści ",
                                       "czterdzieści ",
                                       "pięćdziesiąt ",
                                       "sześćdziesiąt ",
                                       "siedemdziesiąt ",
                                       "osiemdziesiąt ",
                                       "dziewięćdziesiąt "};
    return QString::fromUtf8(tens[r / 10]);
}

// A number outside 1 to 12 gives an empty name.
QString month(int n)
{
    static const char* const names[] = {"styczeń", "luty",     "marzec",   "kwiecień",    "maj",      "czerwiec",
                                        "lipiec",  "sierpień", "wrzesień", "październik", "listopad", "grudzień"};
    return n >= 1 && n <= 12 ? QString::fromUtf8(names[n - 1]) : QString();
}

// Shared by "#LOADINI" and "#SAVEINI", so a value saved by one report can be read by a later one.
QString settingsFile() { return QDir(winpath::resolve(fl4programFolder())).filePath(QStringLiteral("Solvshell.ini")); }

// A key or value that would add lines or sections to the settings file.
bool unsafeIni(const QString& key, const QString& value)
{
    for (QChar c : key)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('[') || c == QLatin1Char(']')
            || c == QLatin1Char('='))
            return true;
    // Brackets and '=' are allowed in a value, since it stands after the key's own '='; only a
    // line break could begin another line.
    return value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n'));
}

// The file of "#LOADTEXT" inside the data folder; "" for a name that leaves it.
QString dataFile(const QString& name)
{
    // A relative data folder is taken from the program folder, and a relative file name from the
    // data folder.
    const QString data = QDir::cleanPath(winpath::resolve(fl4.dataFolder, fl4programFolder()));
    if (name.trimmed().isEmpty() || data.isEmpty()) return QString();
    const QString path = QDir::cleanPath(winpath::resolve(name, data));
    // The canonical path resolves links and ".." parts, so the comparison below is made on the
    // real target. It is empty for a file that does not exist, in which case the cleaned path is
    // compared instead.
    QString real = QFileInfo(path).canonicalFilePath();
    if (real.isEmpty()) real = path;
    QString base = QFileInfo(data).canonicalFilePath();
    if (base.isEmpty()) base = data;
    // The slash added to the folder stops a neighbour with the same beginning from matching:
    // "/data2/a.txt" starts with "/data" but not with "/data/".
    return real.startsWith(base + QLatin1Char('/')) ? real : QString();
}

QString arg(const QString& r, int n) { return rp4arg(r, n); }

// The temporary indexes "#ADDINDEX" built, by the ids it answered; "#CLOSEINDEX" closes
// only these (a report's number never reaches the engine as an index).
std::map<std::int32_t, INDEX4*>& tempIndexes()
{
    static std::map<std::int32_t, INDEX4*> m;
    return m;
}
// Raised before use, so the first id is 1 and "0" stays free to mean that "#ADDINDEX" could not
// build the index.
std::int32_t g_nextIndexId = 0;

// Has three kinds of answer: empty for an unknown alias, "0" when the index could not be created,
// and otherwise the id that "#CLOSEINDEX" expects. The first argument is the alias; the second to
// fourth describe the tag.
QString addIndex(const QString& r)
{
    const dbHndl h = z4findAlias(arg(r, 1).trimmed());
    if (!h) return QString();
    // The wait window appears only above 10000 records. The flag is kept so that the window is
    // closed under the same condition, before the failure return, and does not stay open when
    // creation fails.
    const bool notice = z4recCount(h) > 10000;
    if (notice) ib7showWait(QStringLiteral("Trwa przygotowywanie pomocniczego indeksu. Proszę czekać..."));
    dbTagDef tag;
    fl4defTag(tag, arg(r, 2), arg(r, 3), arg(r, 4));
    INDEX4* index = fl4createIndex(dbTables[h].data, QStringLiteral("TmpIdx"),
                                   winpath::resolve(fl4.localFolder, fl4programFolder()), dbTagList{tag});
    if (notice) ib7close();
    if (!index) return QStringLiteral("0");
    const std::int32_t id = ++g_nextIndexId;
    tempIndexes()[id] = index;
    return QString::number(id);
}

QString closeIndex(const QString& r)
{
    const auto it = tempIndexes().find(std::int32_t(number(arg(r, 1))));
    // An id that is unknown or already closed is ignored; erasing the entry below is what makes a
    // second close of the same id harmless.
    if (it == tempIndexes().end()) return QString();
    i4close(it->second);
    tempIndexes().erase(it);
    return QString();
}

using Fn = std::function<QString(const QString& request)>;
// One function of the table: its spellings, the result type to record after a call, and the code
// that runs. The spellings must be in upper case, because rp4name raises the requested name before
// the comparison.
struct Entry {
    std::vector<const char*> names;
    std::int16_t type;
    Fn run;
};

// The first argument read as a currency amount (four decimals).
double amountArg(const QString& r)
{
    // Going through Money brings the argument to currency precision before it is formatted; an
    // amount that Money cannot hold ends the function.
    const std::optional<Money> m = Money::fromDouble(number(arg(r, 1)));
    if (!m) throw Skip{};
    return m->toDouble();
}

// The second argument as a width; one that cannot be read counts as 0.
int widthArg(const QString& r)
{
    // Skip is caught here so that a bad width costs only the padding and the number is still
    // answered. A negative width also becomes 0.
    try {
        return std::max<int>(0, to16(number(arg(r, 2))));
    } catch (const Skip&) {
        return 0;
    }
}

// Built once, on the first call, and searched from the top by rp4evalFunction. Each entry receives
// the full request, and a missing argument reaches it as an empty text.
const std::vector<Entry>& table()
{
    static const std::vector<Entry> t = {
        {{"#NAST_STRONA"},
         RP4_NONE,
         [](const QString& r) {
             rp7statusPage(to16(number(arg(r, 1))));
             return QString();
         }},
        {{"#GETMESSAGE"},
         RP4_TEXT,
         [](const QString& r) {
             // The running job's own text: a command poked meanwhile (the copy that follows
             // an original) must not change what the running report reads.
             const QString text = rp7runningText();
             const QString key = arg(r, 1);
             // A missing second argument reads as 0. With a key that selects the whole section,
             // while 1 or more selects one item of it; without a key the number picks an item of
             // the full text.
             const double n = number(arg(r, 2));
             if (key.isEmpty()) return ut7item(text, to16(n));
             const QString section = ut7tagSectionStar(text, key);
             return n >= 1 ? ut7item(section, to16(n)) : section;
         }},
        {{"#LOADTEXT"},
         RP4_TEXT,
         [](const QString& r) {
             const QString file = dataFile(arg(r, 1));
             return file.isEmpty() ? QString() : rp4loadText(file, arg(r, 2));
         }},
        {{"#LOADINI"},
         RP4_TEXT,
         [](const QString& r) {
             // The value is cut to 254 characters. A missing key and an empty value look the same
             // here, and both give the caller's default from the second argument.
             const QString value
                 = ini::readString(settingsFile(), QStringLiteral("Raporty"), arg(r, 1), QString()).left(254);
             return value.isEmpty() ? arg(r, 2) : value;
         }},
        {{"#SAVEINI"},
         RP4_NONE,
         [](const QString& r) {
             const QString key = arg(r, 1), value = arg(r, 2);
             // A refused key or value is dropped without a message, and the file keeps what it
             // had.
             if (!key.trimmed().isEmpty() && !unsafeIni(key, value))
                 ini::writeString(settingsFile(), QStringLiteral("Raporty"), key, value);
             return QString();
         }},
        {{"#MOVEDATA", "#MOVEDATE"},
         RP4_TEXT,
         [](const QString& r) { return fm4addDaysText(arg(r, 1), to16(number(arg(r, 2)))); }},
        {{"#CBTONUM_DATA", "#DATECBTONUM", "#CBTONUM"},
         RP4_NUMBER,
         [](const QString& r) { return QStringLiteral("%1").arg(fm4dateValue(rp4trimmed(number(arg(r, 1)))), 5); }},
        {{"#NUMTOCB_DATA", "#DATENUMTOCB", "#NUMTOCB"},
         RP4_TEXT,
         [](const QString& r) { return fm4dateToDbf(wholeDays(number(arg(r, 1)))); }},
        {{"#WINTONUM_DATA", "#DATEWINTONUM", "#WINTONUM"},
         RP4_NUMBER,
         [](const QString& r) { return QStringLiteral("%1").arg(fm4textDateValue(arg(r, 1)), 5); }},
        {{"#NUMTOWIN_DATA", "#DATENUMTOWIN", "#NUMTOWIN"},
         RP4_TEXT,
         [](const QString& r) { return fm4dateShort(fmValue(int(wholeDays(number(arg(r, 1)))))); }},
        {{"#WINDATE", "#WIN_DATE"},
         RP4_TEXT,
         [](const QString& r) { return arg(r, 1).size() == 8 ? fm4dateText(arg(r, 1)) : QString(); }},
        {{"#DB_DATA", "#DB_DATE", "#CBDATE"}, RP4_TEXT, [](const QString& r) { return fm4dateFromText(arg(r, 1)); }},
        {{"#DB_MMDD"},
         RP4_TEXT,
         [](const QString& r) {
             // Pads a single character to two, so 5 becomes "05" and 12 stays "12".
             const QString t = rp4local(number(arg(r, 1)));
             return t.size() == 1 ? QLatin1Char('0') + t : t;
         }},
        {{"#SŁOWNIE", "#SLOWNIE"}, RP4_TEXT, [](const QString& r) { return rp4amountWords(arg(r, 1)); }},
        {{"#SŁOWNIEZŁ", "#SLOWNIEZL"}, RP4_TEXT, [](const QString& r) { return rp4amountWordsZl(arg(r, 1)); }},
        {{"#DZISIAJ"}, RP4_TEXT, [](const QString&) { return fm4todayText(); }},
        {{"#CZAS"}, RP4_TEXT, [](const QString&) { return sysclock::time().toString(QStringLiteral("hh:mm")); }},
        {{"#NAZWAMIESIACA"}, RP4_TEXT, [](const QString& r) { return month(to16(number(arg(r, 1)))); }},
        {{"#ROK"}, RP4_TEXT, [](const QString& r) { return fm4dateFromText(arg(r, 1)).mid(0, 4); }},
        {{"#MIESIĄC"}, RP4_TEXT, [](const QString& r) { return fm4dateFromText(arg(r, 1)).mid(4, 2); }},
        {{"#DZIEŃ"}, RP4_TEXT, [](const QString& r) { return fm4dateFromText(arg(r, 1)).mid(6, 2); }},
        {{"#LASTDAY"}, RP4_TEXT, [](const QString& r) { return fm4monthEnd(arg(r, 1)); }},
        {{"#PIERWSZYDZIEN"}, RP4_TEXT, [](const QString&) { return fm4today().left(6) + QStringLiteral("01"); }},
        {{"#STRONA"}, RP4_TEXT, [](const QString&) { return QString::number(rp7statusPage(-1)); }},
        {{"#S4SEEK"},
         RP4_NONE,
         [](const QString& r) {
             if (dbHndl h = z4findAlias(arg(r, 1).trimmed())) z4seek(h, arg(r, 2).trimmed(), arg(r, 3).trimmed());
             return QString();
         }},
        {{"#S4GO"},
         RP4_NONE,
         [](const QString& r) {
             if (dbHndl h = z4findAlias(arg(r, 1).trimmed())) z4go(h, to32(number(arg(r, 2))));
             return QString();
         }},
        {{"#RECCOUNT"},
         RP4_TEXT,
         [](const QString& r) {
             const dbHndl h = z4findAlias(arg(r, 1).trimmed());
             // An unknown alias answers empty, which a report can tell from "0" for a table
             // without records.
             return h ? QString::number(z4recCount(h)) : QString();
         }},
        {{"#RECNO"},
         RP4_NUMBER,
         [](const QString& r) {
             const dbHndl h = z4findAlias(arg(r, 1).trimmed());
             return h ? QString::number(z4recNo(h)) : QString();
         }},
        {{"#ADDINDEX"}, RP4_NUMBER, addIndex},
        {{"#CLOSEINDEX"}, RP4_NONE, closeIndex},
        {{"#CHR"},
         RP4_TEXT,
         [](const QString& r) {
             const std::int32_t code = to32(variantNumber(arg(r, 1)));
             // The code is a single byte of code page 1250, not a Unicode number: 65 gives "A" and
             // 185 gives "ą".
             if (code < 0 || code > 255) throw Skip{};
             return cp1250::toUnicode(QByteArray(1, char(code)));
         }},
        {{"#NL"}, RP4_TEXT, [](const QString&) { return QStringLiteral("\r\n"); }},
        {{"#AND"},
         RP4_TEXT,
         [](const QString& r) {
             // Each side falls back to 0 on its own when it does not fit 32 bits, so this function
             // answers a number where others would answer empty. The operation is bitwise: 6 and 3
             // give 2.
             auto part = [](const QString& t) {
                 try {
                     return to32(rp4number(t));
                 } catch (const Skip&) {
                     return std::int32_t(0);
                 }
             };
             return QString::number(part(arg(r, 1)) & part(arg(r, 2)));
         }},
        {{"#INT"},
         RP4_TEXT,
         [](const QString& r) { return genericNumber(whole32(std::floor(normalised(arg(r, 1))))); }},
        {{"#FIX"},
         RP4_TEXT,
         [](const QString& r) { return genericNumber(whole32(std::trunc(normalised(arg(r, 1))))); }},
        {{"#ABS"}, RP4_TEXT, [](const QString& r) { return genericNumber(std::fabs(normalised(arg(r, 1)))); }},
        {{"#FRC"},
         RP4_TEXT,
         [](const QString& r) {
             const double x = variantNumber(arg(r, 1));
             const double d = variantNumber(arg(r, 2));
             // Gives the first d decimals as a whole number, without the sign. Adding 0.49 rounds
             // an exact half down: 12.345 with d = 2 gives 34.5, then 34.99, then 34, while 12.346
             // gives 35.
             return genericNumber(std::floor(std::fabs(x - std::trunc(x)) * std::pow(10.0, d) + 0.49));
         }},
        {{"#MOD"},
         RP4_TEXT,
         [](const QString& r) {
             const std::int32_t a = to32(variantNumber(arg(r, 1))), b = to32(variantNumber(arg(r, 2)));
             // Division by zero answers empty.
             if (b == 0) return QString();
             // The 64-bit operands matter for the smallest 32-bit number divided by -1, which
             // would overflow in 32 bits. The sign follows the first argument: -7 and 3 give -1.
             return genericNumber(double(std::int64_t(a) % std::int64_t(b)));
         }},
        {{"#RZYMSKA"}, RP4_TEXT, [](const QString& r) { return rp4roman(arg(r, 1)); }},
        {{"#NZŁ", "#NZL"},
         RP4_TEXT,
         [](const QString& r) {
             const std::optional<Money> m = Money::fromDouble(normalised(arg(r, 1)));
             if (!m) throw Skip{};
             return fm4number(fmValue(*m), 1);
         }},
        {{"#FNUM0"},
         RP4_TEXT,
         [](const QString& r) {
             const int width = widthArg(r);
             // Rounding comes before the sign test, so -0.2 prints without a minus.
             const double v = std::round(amountArg(r));
             // Only the digits are padded and the minus is put in front afterwards, outside the
             // width: -5 with width 3 gives "-005". A number longer than the width is not cut.
             const QString digits = QString::number(std::fabs(v), 'f', 0).rightJustified(width, QLatin1Char('0'));
             return v < 0 ? QLatin1Char('-') + digits : digits;
         }},
        {{"#FORMNUM", "#FNUM"},
         RP4_TEXT,
         [](const QString& r) { return rp4local(amountArg(r)).rightJustified(widthArg(r), QLatin1Char(' ')); }},
        {{"#FSTR"},
         RP4_TEXT,
         [](const QString& r) {
             const QString text = arg(r, 1);
             // Unlike widthArg, a width beyond 16 bits is not caught here and empties the whole
             // answer.
             const int w = std::max<int>(0, to16(number(arg(r, 2))));
             // With "P" the text is pushed to the right and kept whole even when it is too long;
             // otherwise it is padded on the right and cut to the width. "abcdef" with width 4
             // gives "abcdef" or "abcd".
             if (arg(r, 3).startsWith(QLatin1Char('P'), Qt::CaseInsensitive))
                 return text.rightJustified(w, QLatin1Char(' '));
             return text.leftJustified(w, QLatin1Char(' '), true);
         }},
        {{"#STR2NUM"}, RP4_NUMBER, [](const QString& r) { return rp4plain(double(ut7unpackNum(arg(r, 1)))); }},
        {{"#MSG", "#MSGBOX"},
         RP4_NONE,
         [](const QString& r) {
             ib7msg(arg(r, 1), 64);
             return QString();
         }},
        {{"#ISTXT"},
         RP4_NUMBER,
         [](const QString&) { return rp7engine().GetOutput() == 1 ? QStringLiteral("1") : QStringLiteral("0"); }},
    };
    return t;
}

} // namespace

// Returns the type it replaces, so a caller can read the last type or put an earlier one back.
std::int16_t rp4setResultType(std::int16_t type)
{
    const std::int16_t old = g_type;
    g_type = type;
    return old;
}

QString rp4arg(const QString& request, int n)
{
    // The argument finder works on bytes and reports byte offsets, so the piece must be cut from
    // this same array before it is turned back into text.
    const QByteArray bytes = cp1250::fromUnicode(request);
    int start = 0, length = 0;
    // An argument that is missing and one that is empty both come back as an empty text; callers
    // cannot tell them apart.
    if (!CReportEngine::c7arg(bytes.constData(), n, &start, &length) || length <= 0) return QString();
    return cp1250::toUnicode(bytes.mid(start, length));
}

QString rp4name(const QString& request)
{
    const qsizetype paren = request.indexOf(QLatin1Char('('));
    const qsizetype equals = request.indexOf(QLatin1Char('='));
    QString name;
    // The name ends at whichever of '(' and '=' comes first, and an '=' stays part of it:
    // "#mod(7,3)" gives "#MOD", "#x=1" gives "#X=", and the '=' in "#x(a=b)" is ignored.
    if (equals >= 0 && (paren < 0 || equals < paren))
        name = request.left(equals + 1);
    else
        name = paren >= 0 ? request.left(paren) : request;
    return cp1250::upperText(name.trimmed());
}

std::optional<std::int16_t> rp4whole16(double value)
{
    // The range is tested after rounding, so 32767.4 still fits and 32767.5 does not. In the
    // default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    const double r = std::nearbyint(value);
    if (!std::isfinite(r) || r < -32768 || r > 32767) return std::nullopt;
    return std::int16_t(r);
}

std::optional<std::int32_t> rp4whole32(double value)
{
    // Rounds like rp4whole16. Both 32-bit limits are exact as doubles, so the comparison itself
    // loses nothing.
    const double r = std::nearbyint(value);
    if (!std::isfinite(r) || r < double(std::numeric_limits<std::int32_t>::min())
        || r > double(std::numeric_limits<std::int32_t>::max()))
        return std::nullopt;
    return std::int32_t(r);
}

// Reads the number at the start of the text and ignores what follows: " 12.5zł" gives 12.5. Only a
// point separates decimals and exponents are not read, so "1,5" and "1e5" both give 1.
double rp4number(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' ')) ++i;
    const qsizetype start = i;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) ++i;
    // Set by a digit on either side of the point, so ".5" is a number while a lone sign or point
    // gives 0. The test for codes below 128 leaves out digits of other scripts, which isDigit also
    // accepts.
    bool digits = false;
    while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128) ++i, digits = true;
    qsizetype end = i;
    if (i < text.size() && text[i] == QLatin1Char('.')) {
        ++i;
        while (i < text.size() && text[i].unicode() < 128 && text[i].isDigit()) ++i, digits = true;
        end = i;
    }
    if (!digits) return 0;
    return text.mid(start, end - start).toDouble();
}

QString rp4trimmed(double value)
{
    // Catches negative zero too, since it compares equal to 0.
    if (value == 0) return QStringLiteral("0");
    // The shortest text that reads back as the value: 12345678.91, not the double's
    // 12345678.9100000001; at most ten decimals.
    QString t = QString::number(value, 'f', QLocale::FloatingPointShortest);
    const qsizetype dot = t.indexOf(QLatin1Char('.'));
    if (dot >= 0 && t.size() - dot - 1 > 10) t = QString::number(value, 'f', 10);
    // Zeros may be removed only behind a decimal point; without this test 100 would become 1.
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0'))) t.chop(1);
        if (t.endsWith(QLatin1Char('.'))) t.chop(1);
    }
    // A tiny negative number can round to zero at ten decimals: -0.00000000001 becomes
    // "-0.0000000000", is stripped to "-0", and must not keep its sign.
    return t == QLatin1String("-0") ? QStringLiteral("0") : t;
}

QString rp4plain(double value)
{
    // A number that is not negative gets a space where the minus would stand: 5 gives " 5" and -5
    // gives "-5".
    const QString t = rp4trimmed(value);
    return t.startsWith(QLatin1Char('-')) ? t : QLatin1Char(' ') + t;
}

QString rp4local(double value)
{
    QString t = rp4trimmed(value);
    // The thousands are not grouped, so the decimal point is the only separator to replace.
    t.replace(QLatin1Char('.'), fm4decimalSep);
    return t;
}

// Spells one group of three digits: 345 gives "trzysta czterdzieści pięć ". Each word brings its
// own trailing space, which lets callers simply join the pieces; 0 gives an empty text.
QString sl4l(std::int32_t value)
{
    static const char* const hundreds[] = {"",         "sto ",      "dwieście ",  "trzysta ",  "czterysta ",
                                           "pięćset ", "sześćset ", "siedemset ", "osiemset ", "dziewięćset "};
    static const char* const ones[] = {"",
                                       "jeden ",
                                       "dwa ",
                                       "trzy ",
                                       "cztery ",
                                       "pięć ",
                                       "sześć ",
                                       "siedem ",
                                       "osiem ",
                                       "dziewięć ",
                                       "dziesięć ",
                                       "jedenaście ",
                                       "dwanaście ",
                                       "trzynaście ",
                                       "czternaście ",
                                       "piętnaście ",
                                       "szesnaście ",
                                       "siedemnaście ",
                                       "osiemnaście ",
                                       "dziewiętnaście "};
    QString out;
    // Outside 0 to 999 a message is shown and the hundreds are left out, but the last two digits
    // are still spelled. The amount functions split their numbers so that each group stays in
    // range.
    if (value < 0 || value > 999)
        showPlainMessage(QStringLiteral("sl4l: Nie mogę zamienić na napis: ") + rp4plain(value));
    else
        out += QString::fromUtf8(hundreds[value / 100]);
    // Widened before abs, because the smallest 32-bit number has no positive counterpart in 32
    // bits.
    int r = int(std::abs(std::int64_t(value)) % 100);
    if (r >= 20) {
        out += tensWord(r);
        r %= 10;
    }
    out += QString::fromUtf8(ones[r]);
    return out;
}

namespace {
// Chooses the Polish noun form that fits a count: 1 milion, 2 miliony, 5 milionów. A count of 0
// gives an empty word.
QString countWord(std::int32_t c, const char* one, const char* few, const char* many)
{
    const std::int32_t two = c % 100, last = c % 10;
    // Must come before the test of the last digit: 12 to 14 end in 2 to 4 yet take the "many"
    // form, as in 112 milionów, while 22 takes "few".
    if (two == 12 || two == 13 || two == 14) return QString::fromUtf8(many);
    if (last == 2 || last == 3 || last == 4) return QString::fromUtf8(few);
    // Comes before the test for 1, so 21 gets the "many" form and only a count of exactly 1
    // reaches "one".
    if (c >= 5) return QString::fromUtf8(many);
    if (last == 1) return QString::fromUtf8(one);
    return QString();
}
} // namespace

QString rp4millionWord(std::int32_t count) { return countWord(count, "milion ", "miliony ", "milionów "); }
QString rp4thousandWord(std::int32_t count) { return countWord(count, "tysiąc ", "tysiące ", "tysięcy "); }
QString rp4billionWord(std::int32_t count) { return countWord(count, "miliard ", "miliardy ", "miliardów "); }

namespace {
// Amounts are spelled up to 999 999 999 999 whole units (three words of thousands above
// the hundreds).
constexpr std::int64_t kWordsLimit = 1000000000000LL;

// Spells the whole units of an amount and leaves out the fraction. Each step takes the largest
// group off the number and passes the rest down: 2 001 500 gives "dwa miliony", then "tysiąc",
// then "pięćset".
QString amountWords(const QString& amount)
{
    const std::optional<Money> m = Money::fromDouble(normalised(amount));
    if (!m) throw Skip{};
    std::int64_t a = m->units() / Money::Scale;
    // Integer division cuts towards zero, so a negative amount with a fraction needs one more step
    // down: -2.50 gives -2 and then -3, spelled "minus trzy ".
    if (m->units() < 0 && m->units() % Money::Scale != 0) --a; // rounded down
    // The limit also keeps the highest group at 999 or less, the most sl4l can spell.
    if (a <= -kWordsLimit || a >= kWordsLimit) throw Skip{};
    QString out;
    if (a < 0) {
        out = QStringLiteral("minus ");
        a = -a;
    }
    if (a == 0) out = QStringLiteral("zero ");
    // From two upwards the group is counted; exactly one takes the branch below and gets the bare
    // noun without "jeden". The millions and thousands follow the same pattern.
    if (a >= 2000000000) {
        const std::int32_t mld = std::int32_t(a / 1000000000);
        out += sl4l(mld) + rp4billionWord(mld) + QLatin1Char(' ');
        a %= 1000000000;
    } else if (a >= 1000000000) {
        out += QStringLiteral("miliard ");
        a -= 1000000000;
    }
    if (a >= 2000000) {
        const std::int32_t mln = std::int32_t(a / 1000000);
        out += sl4l(mln) + rp4millionWord(mln) + QLatin1Char(' ');
        a %= 1000000;
    } else if (a >= 1000000) {
        out += QStringLiteral("milion ");
        a -= 1000000;
    }
    if (a >= 2000) {
        const std::int32_t t = std::int32_t(a / 1000);
        out += sl4l(t) + rp4thousandWord(t) + QLatin1Char(' ');
        a %= 1000;
    } else if (a >= 1000) {
        out += QString::fromUtf8("tysiąc ");
        a -= 1000;
    }
    if (a > 0) out += sl4l(std::int32_t(a));
    return out;
}

QString amountWordsZl(const QString& amount)
{
    const double x = normalised(amount);
    // Works in whole grosze to avoid carrying fractions further. The small addition pushes an
    // exact half upwards: 0.125 gives 12.501 and so 13, where 12.5 alone would round to the even
    // 12.
    const double g = std::nearbyint(x * 100 + 0.001);
    // Tested before the cast, which is undefined for a double outside the 64-bit range.
    if (!std::isfinite(g) || std::fabs(g) > 1e17) throw Skip{};
    const std::int64_t grosze = std::int64_t(g);
    const std::int64_t zl = grosze / 100; // cut towards zero
    if (zl <= -kWordsLimit || zl >= kWordsLimit) throw Skip{};
    QString out;
    std::int64_t z = zl;
    // The sign of the amount, also of one below a zloty (minus pięćdziesiąt groszy).
    if (grosze < 0) {
        out = QStringLiteral("minus ");
        z = -z;
    }
    // Here a group of one is counted as well, so 1000 begins with "jeden tysiąc", unlike in
    // amountWords.
    if (z >= 1000000000) {
        const std::int32_t mld = std::int32_t(z / 1000000000);
        out += sl4l(mld) + rp4billionWord(mld) + QLatin1Char(' ');
        z %= 1000000000;
    }
    if (z >= 1000000) {
        const std::int32_t mln = std::int32_t(z / 1000000);
        out += sl4l(mln) + rp4millionWord(mln) + QLatin1Char(' ');
        z %= 1000000;
    }
    if (z >= 1000) {
        const std::int32_t t = std::int32_t(z / 1000);
        out += sl4l(t) + rp4thousandWord(t) + QLatin1Char(' ');
        z %= 1000;
    }
    if (z > 0) out += sl4l(std::int32_t(z));
    // Turns 11 to 14 into 0 so that they miss the test for a last digit of 2 to 4: 12 takes
    // "złotych", while 22 takes "złote".
    auto lastTwo = [](std::int64_t v) {
        const std::int64_t r = std::abs(v) % 100;
        return r >= 11 && r <= 14 ? 0 : r;
    };
    // The noun is chosen from the full amount, not from what is left in z after the groups were
    // taken off. Below one zloty the whole part is left out.
    if (zl != 0) {
        const std::int64_t r = lastTwo(zl);
        if (std::abs(zl) == 1)
            out += QStringLiteral("złoty");
        else if (r % 10 >= 2 && r % 10 <= 4)
            out += QStringLiteral("złote");
        else
            out += QStringLiteral("złotych");
    }
    const std::int32_t gr = std::int32_t(std::abs(grosze) % 100);
    if (gr > 0) {
        // The comma is needed only after a zloty part. Without one, the text begins with a space
        // or with the "minus " already written: 0.50 gives " pięćdziesiąt groszy".
        if (zl != 0)
            out += QStringLiteral(", ");
        else if (out.isEmpty())
            out += QLatin1Char(' ');
        out += sl4l(gr);
        const std::int64_t r = lastTwo(gr);
        if (gr == 1)
            out += QStringLiteral("grosz");
        else if (r % 10 >= 2 && r % 10 <= 4)
            out += QStringLiteral("grosze");
        else
            out += QStringLiteral("groszy");
    }
    // An amount of zero reaches this point with nothing added and is answered empty, whereas
    // amountWords says "zero ".
    return out;
}

QString roman(const QString& number)
{
    // Rounds down before the sign is dropped, so a value of -3.5 becomes -4 and is written "IV".
    const double v = std::floor(normalised(number));
    if (!std::isfinite(v) || std::fabs(v) > 2147483647.0) throw Skip{};
    const std::int64_t n = std::abs(std::int64_t(v));
    if (n == 0) return QStringLiteral("0");
    // From 400 on, the number is written in ordinary digits, so the hundreds below need no more
    // than three "C".
    if (n >= 400) return QString::number(n);
    // Writes one decimal digit with the three symbols of its place: with I, V and X, 4 gives "IV",
    // 7 gives "VII" and 9 gives "IX". A 0 gives nothing.
    auto digit = [](int d, const char* one, const char* five, const char* ten) {
        const QString o = QLatin1String(one), f = QLatin1String(five), t = QLatin1String(ten);
        if (d <= 3) return o.repeated(d);
        if (d == 4) return o + f;
        if (d <= 8) return f + o.repeated(d - 5);
        return o + t;
    };
    // The places are simply joined: 294 gives "CC", "XC" and "IV".
    return QStringLiteral("C").repeated(int(n / 100)) + digit(int(n / 10 % 10), "X", "L", "C")
        + digit(int(n % 10), "I", "V", "X");
}

// The public functions below can be called without rp4evalFunction around them, so Skip has to be
// caught here or it would leave them as an exception.
template <class F> QString orEmpty(F f)
{
    try {
        return f();
    } catch (const Skip&) {
        return QString();
    }
}
} // namespace

QString rp4amountWords(const QString& amount)
{
    return orEmpty([&] { return amountWords(amount); });
}
QString rp4amountWordsZl(const QString& amount)
{
    return orEmpty([&] { return amountWordsZl(amount); });
}
QString rp4roman(const QString& number)
{
    return orEmpty([&] { return roman(number); });
}

std::int16_t rp7statusPage(std::int16_t page)
{
    // A negative page is a question, not a change: the stored page is answered and no window is
    // touched.
    if (page < 0) return g_page;
    g_page = page;
    printFrm().setStrona(page);
    const std::int16_t state = rp7state();
    // The task display and the caption follow only while a job is in one of these two states; the
    // stored page and the print window are updated regardless.
    if (state == 1 || state == 2) {
        task_Page(page);
        if (drukarzLoaded())
            drukarz().setCaption(state == 1 ? QStringLiteral("Trwa przygotowywanie raportu...")
                                            : QStringLiteral("Trwa przesyłanie raportu do drukarki..."));
    }
    return g_page;
}

QString rp4evalFunction(const QString& request)
{
    const QString name = rp4name(request);
    for (const Entry& e : table()) {
        for (const char* n : e.names) {
            // The table's names are UTF-8 bytes, so they must be decoded before names with Polish
            // letters can match.
            if (name != QString::fromUtf8(n)) continue;
            QString answer;
            try {
                answer = e.run(request);
            } catch (const Skip&) {
                // A failed step still counts as handled: the answer is empty, the type is
                // recorded, and the request does not go on to the event.
                answer.clear();
            }
            rp4setResultType(e.type);
            return answer;
        }
    }
    // The same slot holds the request and then the answer, so a request that no handler changes
    // comes back as it was. This path does not set the result type itself.
    evntS[0] = request;
    raiseEvent(EVNT_RP_FUNCTION, 20, 0);
    return evntS[0];
}

QString vq4evaluate(const QString& request)
{
    // The first character decides who answers: '#' a function, '{' the report engine. Other text
    // is shown in a message and returned unchanged.
    if (request.startsWith(QLatin1Char('#'))) return rp4evalFunction(request);
    if (request.startsWith(QLatin1Char('{'))) return rp7evaluate(request);
    showPlainMessage(QStringLiteral("vq4evaluate: ") + request);
    return request;
}

// Drops the ids without calling i4close on the indexes. The counter keeps running, so an id from
// before cannot match an index added later.
void rp4forgetIndexes() { tempIndexes().clear(); }

// Also restarts the counter, so the next index gets id 1 again.
void rp4resetForTests()
{
    rp4forgetIndexes();
    g_nextIndexId = 0;
    g_type = 0;
    g_page = 0;
}
