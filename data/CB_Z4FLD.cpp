/*
 * Moves values between table fields and the program, as display text, as typed values, as whole
 * records or as raw bytes. Text access looks at the kind's first letter to choose between an
 * event, a related or virtual table's own routine, and the field itself; the second letter picks
 * the format. Numbers from text, doubles and integers meet in one routine that rounds them and
 * refuses what does not fit, leaving the old value in place. The handle of the access under way is
 * held in a module variable so that messages can name the table, and refusals are counted for
 * callers to compare.
 */
#include "data/CB_Z4FLD.h"

#include "data/BQ_FMT.h"
#include "data/CB_C4DLL.h"
#include "data/CB_HOOKS.h"
#include "data/CB_Z4REC.h"
#include "data/Money.h"
#include "data/decimal.h"
#include "platform/engine/c4.h"
#include "platform/text/cp1250.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstring>
#include <set>
#include <tuple>

namespace {

// A position past the end reads as a blank, so a one-letter kind such as "D" is the same as one
// with a blank variant.
QChar letter(const QString& kind, int i) { return i < kind.size() ? kind.at(i) : QChar(' '); }

// Blanks only, as the old platform's Trim: tabs and line breaks stay.
QString trimBlanks(const QString& s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s.at(b) == ' ') ++b;
    while (e > b && s.at(e - 1) == ' ') --e;
    return s.mid(b, e - b);
}

QString trimLeadingBlanks(const QString& s)
{
    qsizetype b = 0;
    while (b < s.size() && s.at(b) == ' ') ++b;
    return s.mid(b);
}

// The count is not reset here, so a caller learns whether its own writes were refused by comparing
// z4refusedWrites before and after them.
std::int32_t g_refusedWrites = 0;
dbHndl g_writeHandle = 0; // the table of the field access under way, for the messages

// The table and record of numeric fields that held no number (asterisks another program
// stored), each told once.
std::set<std::tuple<QString, long, QString>> g_unreadable;

// A number too wide for its field is refused: the field keeps its value, and the box
// names the field and the value.
void refuseWide(FIELD4* f, const Decimal& value)
{
    ++g_refusedWrites;
    const QString name = cb::f4name(f).trimmed();
    const int len = cb::f4len(f), dec = cb::f4decimals(f);
    QString shown = QString::fromStdString(value.plain());
    shown.replace(QLatin1Char('.'), QLatin1Char(','));
    const QString table = g_writeHandle ? dbTableName(g_writeHandle).trimmed() : QString();
    const QString where = table.isEmpty() ? name : table + QLatin1Char('.') + name;
    ib7show(48,
            QStringLiteral("Wartość ") + shown + QStringLiteral(" nie mieści się w polu ") + where + QLatin1Char('.'),
            QStringLiteral("Pole ") + where + QStringLiteral(" mieści liczby o szerokości %1 znaków").arg(len)
                + (dec > 0 ? QStringLiteral(", w tym %1 po przecinku").arg(dec) : QString())
                + QStringLiteral(". Wartość nie została zapisana, pole zachowuje poprzednią wartość."));
}

// A typed text that is no number is refused as well: the field keeps its value rather
// than take 0 for a text that is not empty.
void refuseText(FIELD4* f, const QString& text)
{
    ++g_refusedWrites;
    const QString name = cb::f4name(f).trimmed();
    const QString table = g_writeHandle ? dbTableName(g_writeHandle).trimmed() : QString();
    z4refuseNumberText(text, table.isEmpty() ? name : table + QLatin1Char('.') + name);
}

// The number of a numeric field's digits; a field that holds no number (asterisks of
// another program) reads as 0 and is reported once with its table, record and field.
double numberOf(FIELD4* f, dbHndl h)
{
    const double v = cb::f4double(f);
    if (!std::isnan(v)) return v;
    // Puts the engine's error code back to 0, so that the unreadable digits do not leave an error
    // standing for the calls that follow.
    if (DATA4* d = dbData(h)) cb::code4errorCode(cb::d4codeBase(d), 0);
    z4reportUnreadable(dbTableName(h).trimmed(), z4recNo(h), cb::f4name(f).trimmed(), cb::f4ptr(f));
    return 0.0;
}

bool isCounterKind(const QString& kind) { return kind.mid(1, 2) == QLatin1String("xx"); }

// The kind with "P" resolved to the engine's type letter of the field.
QString resolvedKind(FIELD4* f, const QString& kind)
{
    if (letter(kind, 0) != 'P') return kind;
    QString k = kind.isEmpty() ? QStringLiteral(" ") : kind;
    // Only the first letter is replaced and the variant is kept: "P0" on a character field becomes
    // "C0", which still preserves blanks.
    k[0] = QChar(cb::f4type(f));
    return k;
}

// The value of a numeric field for the formatters: the stored digits as an exact amount
// where they fit, else the engine's float.
fmValue numericValue(FIELD4* f)
{
    // The stored digits are tried before the engine's float so that an amount keeps its exact
    // decimals. A blank field counts as zero and is not reported as unreadable.
    const QString raw = trimBlanks(cb::f4ptr(f));
    if (raw.isEmpty()) return fmValue(Money());
    if (auto m = Money::fromText(raw)) return fmValue(*m);
    return fmValue(numberOf(f, g_writeHandle));
}

QString numericText(FIELD4* f, QChar variant)
{
    // Variant 1 gives the plain digits with no display formatting, Ł the money format, W the
    // number format with argument 3, and other letters the one with 4.
    if (variant == '1') {
        const QString raw = trimBlanks(cb::f4ptr(f));
        if (auto d = Decimal::parse(raw)) return QString::fromStdString(d->plain());
        return QStringLiteral("0");
    }
    if (variant == QChar(0x0141)) // Ł
        return fm4money(numericValue(f));
    return fm4number(numericValue(f), variant == 'W' ? 3 : 4);
}

// Stores an exact number into a numeric field: rounded half away from zero on its
// decimal digits to the field's decimals and right-aligned in its width. A number too
// wide for the field is refused (false).
bool storeDecimal(FIELD4* f, const Decimal& value)
{
    const int dec = cb::f4decimals(f);
    const int len = cb::f4len(f);
    std::string whole, frac;
    // With width 8 and 2 decimals, 1234.565 becomes "1234.57" and is stored with one leading
    // blank. 123456.785 becomes "123456.79", nine characters, and is refused. The width is checked
    // after rounding, since rounding can add a digit: 99.996 turns into "100.00".
    value.split(dec < 0 ? 0 : dec, Decimal::Half::Up, whole, frac);
    if (whole.empty()) whole = "0";
    // A negative number that rounds to nothing loses its sign: -0.004 at two decimals is stored as
    // "0.00", not "-0.00". With no decimals the fraction is empty and also counts as zero.
    const bool zero = whole == "0" && frac.find_first_not_of('0') == std::string::npos;
    std::string text = (value.neg && !zero ? "-" : "") + whole;
    if (dec > 0) text += "." + frac;
    if (static_cast<int>(text.size()) > len) {
        refuseWide(f, value);
        return false;
    }
    const QString s = QString::fromLatin1(text.c_str()).rightJustified(len, ' ');
    cb::f4assignNVB(f, s, static_cast<int>(s.size()));
    return true;
}

// Names the table of the writes within its scope.
// The table of the field access within its scope (a handle: names are looked up only
// for a message).
struct WriteTable {
    // The handle in force before, put back at the end so that a nested access does not take the
    // table's name from the outer one.
    dbHndl before;
    explicit WriteTable(dbHndl h) : before(g_writeHandle) { g_writeHandle = h; }
    ~WriteTable() { g_writeHandle = before; }
};

void assignText(FIELD4* f, const QString& text) { cb::f4assignNVB(f, text, static_cast<int>(text.size())); }

// The number a text begins with: leading blanks, a sign and digits (0 when none).
std::int32_t leadingNumber(const QString& s)
{
    qsizetype i = 0;
    while (i < s.size() && (s.at(i) == ' ' || s.at(i) == '\t')) ++i;
    bool neg = false;
    if (i < s.size() && (s.at(i) == '-' || s.at(i) == '+')) neg = s.at(i++) == '-';
    std::int64_t v = 0;
    // The limit of 128 keeps out digits of other scripts, which isDigit accepts but which would
    // give wrong values when '0' is subtracted.
    for (; i < s.size() && s.at(i).isDigit() && s.at(i).unicode() < 128; ++i) {
        v = v * 10 + (s.at(i).unicode() - '0');
        // Stopping just past 2147483648 keeps the 64-bit sum from overflowing on a long digit
        // string, yet lets -2147483648 through whole. The clamps below then turn 9999999999 into
        // 2147483647.
        if (v > 2147483648LL) break;
    }
    if (neg) v = -v;
    if (v > INT32_MAX) v = INT32_MAX;
    if (v < INT32_MIN) v = INT32_MIN;
    return static_cast<std::int32_t>(v);
}

bool isVirtualTable(dbHndl h) { return dbIsVirtual(h) != 0; }

} // namespace

void z4reportUnreadable(const QString& table, long record, const QString& field, const QString& stored)
{
    // The insert fails when this table, record and field were already told, which keeps a grid
    // that redraws from showing the box again. z4forgetUnreadable empties the set, and the
    // messages can then return.
    if (!g_unreadable.emplace(table, record, field).second) return;
    ib7show(48,
            QStringLiteral("Pole ") + field + QStringLiteral(" rekordu %1 bazy ").arg(record) + table
                + QStringLiteral(" nie zawiera liczby."),
            QStringLiteral("Zapisana wartość '") + trimBlanks(stored)
                + QStringLiteral("' nie jest liczbą (nie zmieściła się w polu). Liczę ją jako 0."));
}

void z4refuseNumberText(const QString& text, const QString& where)
{
    ib7show(48,
            QStringLiteral("'") + trimBlanks(text) + QStringLiteral("' nie jest liczbą dla pola ") + where
                + QLatin1Char('.'),
            QStringLiteral("Wpisz liczbę cyframi, z przecinkiem przed częścią ułamkową (np. 1234,50 lub 1 234,50). "
                           "Pole zachowuje poprzednią wartość."));
}

// True means the text was refused and the user told. Nothing is stored here, and a kind that does
// not begin with N passes unchecked, including an unresolved "P".
bool z4refusedTypedNumber(const QString& text, dbHndl h, int n)
{
    if (!dbFldKind(h, n).startsWith(QLatin1Char('N')) || fm4typedNumber(text)) return false;
    const QString table = dbTableName(h).trimmed(), name = dbFldName(h, n).trimmed();
    z4refuseNumberText(text, table.isEmpty() ? name : table + QLatin1Char('.') + name);
    return true;
}

std::optional<Money> z4typedNumber(const QString& text, const QString& where)
{
    std::optional<Money> v = fm4typedNumber(text);
    if (!v) z4refuseNumberText(text, where);
    return v;
}

// --- Text access ---------------------------------------------------------------------

QString z4readText(dbHndl h, int n)
{
    // Numbers above maxDbFields have no descriptor, so they go straight to the event below, as do
    // kinds V and blank. Kind R is tested before the virtual table check, so it takes precedence
    // there.
    if (n <= maxDbFields) {
        const QString kind = dbFldKind(h, n);
        const QChar k = letter(kind, 0);
        if (k != 'V' && k != ' ') {
            if (k == 'R') return xr7readField(h, static_cast<std::int16_t>(n));
            if (isVirtualTable(h)) return vt4readField(h, static_cast<std::int16_t>(n));
            const WriteTable named(h);
            return z4fieldToText(dbFldPtr(h, n), kind);
        }
    }
    evntI[2] = static_cast<std::int16_t>(n);
    // The handler leaves its answer in this string. Emptying it first means that an event nobody
    // answers reads as empty and not as the previous field's text.
    evntS[1] = QString();
    raiseEvent(EVNT_VFIELD_READ, EVSRC_GENERAL, h);
    return evntS[1];
}

QString z4writeText(const QString& text, dbHndl h, int n)
{
    if (n <= maxDbFields) {
        const QString kind = dbFldKind(h, n);
        if (letter(kind, 0) != 'V') {
            if (letter(kind, 0) == 'R') return xr7writeField(text, h, static_cast<std::int16_t>(n));
            // A counter field is left untouched and an empty text is returned, so the ID given by
            // the counter cannot be typed over.
            if (isCounterKind(kind)) return QString();
            QString value = text;
            // The default stands in for blank input before the virtual table check, so virtual and
            // real fields both get it. Flags must equal DBF_NAMED_DEFAULT exactly; combined with
            // another flag it has no effect.
            if (trimBlanks(value).isEmpty() && dbFldFlags(h, n) == DBF_NAMED_DEFAULT) value = dbFldDefault(h, n);
            if (isVirtualTable(h)) return vt4writeField(value, h, static_cast<std::int16_t>(n));
            const WriteTable named(h);
            return z4textToField(value, dbFldPtr(h, n), kind);
        }
    }
    // The event receives the text as typed, without a default filled in, and the same text is
    // returned whatever the handler does with it.
    evntI[2] = static_cast<std::int16_t>(n);
    evntS[0] = text;
    raiseEvent(EVNT_VFIELD_WRITE, EVSRC_GENERAL, h);
    return text;
}

QString z4fieldToText(FIELD4* f, const QString& kindIn)
{
    if (!f) return QStringLiteral("ERROR!");
    const QString kind = resolvedKind(f, kindIn);
    const QChar k = letter(kind, 0);
    const QChar v = letter(kind, 1);
    switch (k.unicode()) {
        case 'C': {
            const QString raw = cb::f4ptr(f);
            return v == '0' ? raw : trimBlanks(raw);
        }
        case 'D': return fm4dateText(cb::f4ptr(f));
        case 'N': return numericText(f, v);
        case 'M': return cb::f4memoPtr(f);
        case 'G': return cb::f4memoLenVB(f) > 0 ? QStringLiteral("(any data)") : QString();
        default: return trimBlanks(cb::f4ptr(f));
    }
}

// For character, date and number fields the result is read back from the field, so the caller
// shows what is really stored: trimmed, reformatted, or the old value after a refusal.
QString z4textToField(const QString& text, FIELD4* f, const QString& kindIn)
{
    if (!f) return QStringLiteral("ERROR!");
    const QString kind = resolvedKind(f, kindIn);
    const QChar k = letter(kind, 0);
    const QChar v = letter(kind, 1);
    switch (k.unicode()) {
        case 'C':
            if (v == '0') {
                assignText(f, text);
                return cb::f4ptr(f);
            }
            assignText(f, trimBlanks(text));
            return trimBlanks(cb::f4ptr(f));
        case 'D': assignText(f, fm4dateFromText(text)); return fm4dateText(cb::f4ptr(f));
        case 'N': {
            const auto value = Decimal::parse(fm4numText(text));
            // Blank text is not an error and stores zero; other text that does not parse is
            // refused. A parsed number can still be refused by storeDecimal for its width, and
            // either way the line after shows what the field now holds.
            if (!value && !trimBlanks(text).isEmpty())
                refuseText(f, text);
            else
                storeDecimal(f, value ? *value : Decimal{});
            return numericText(f, v);
        }
        case 'M': {
            // A memo of nothing but blanks and line breaks is stored as empty; one with other
            // content keeps its spacing.
            const QString memo = z4emptyIfBlank(text);
            cb::f4memoAssign(f, memo);
            return memo;
        }
        case 'G': return QString();
        default: assignText(f, trimBlanks(text)); return trimBlanks(cb::f4ptr(f));
    }
}

// Returns 0 when the kind matches, or -1 after a message. The raw-byte memo routines stop on -1,
// while the typed accessors show the message and carry on with the field.
int z4checkKind(const QString& kind, QChar expected)
{
    if (letter(kind, 0) == expected) return 0;
    showPlainMessage(QStringLiteral("Użyta niepoprawna funkcja zapisu/odczytu. Typ pola :") + kind
                     + QStringLiteral(" typ funkcji: ") + expected);
    return -1;
}

// Character 7 counts as blank along with spaces and line breaks, but a tab does not. The first
// other character returns the text whole, untrimmed.
QString z4emptyIfBlank(const QString& text)
{
    for (QChar c : text) {
        if (c != ' ' && c != '\r' && c != '\n' && c != QChar(7)) return text;
    }
    return QString();
}

// --- Typed access ----------------------------------------------------------------------

QString z4readChars(dbHndl h, int n)
{
    z4checkKind(dbFldKind(h, n), 'C');
    FIELD4* f = dbFldPtr(h, n);
    return f ? cb::f4ptr(f) : QString();
}

QString z4readStr(dbHndl h, int n) { return trimBlanks(z4readChars(h, n)); }

void z4writeChars(const QString& text, dbHndl h, int n)
{
    z4checkKind(dbFldKind(h, n), 'C');
    if (FIELD4* f = dbFldPtr(h, n)) assignText(f, text);
}

void z4writeStr(const QString& text, dbHndl h, int n) { z4writeChars(text, h, n); }

QString z4readDate(dbHndl h, int n)
{
    FIELD4* f = dbFldPtr(h, n);
    // A width of 5 marks a date kept as a day number in a character field; other widths hold the
    // date's own digits. A day of 0 or less, including a blank field, reads as no date.
    if (dbFldLen(h, n) == 5) {
        z4checkKind(dbFldKind(h, n), 'C');
        const std::int32_t day = f ? leadingNumber(cb::f4ptr(f)) : 0;
        return day > 0 ? fm4dateToDbf(day) : QString();
    }
    z4checkKind(dbFldKind(h, n), 'D');
    // An empty date is stored as blanks, so trimming them from the front gives an empty string for
    // it.
    return f ? trimLeadingBlanks(cb::f4ptr(f)) : QString();
}

void z4writeDate(const QString& date, dbHndl h, int n)
{
    FIELD4* f = dbFldPtr(h, n);
    if (dbFldLen(h, n) == 5) {
        z4checkKind(dbFldKind(h, n), 'C');
        // The date becomes a day number to match what z4readDate expects; one without a positive
        // value is written as day 0, which reads back as empty.
        const std::int32_t day = fm4dateValue(date);
        if (f) assignText(f, fm4dayNumber(day > 0 ? day : 0));
        return;
    }
    z4checkKind(dbFldKind(h, n), 'D');
    if (f) assignText(f, date);
}

QString z4readDateText(dbHndl h, int n) { return fm4dateText(z4readDate(h, n)); }

void z4writeDateText(const QString& text, dbHndl h, int n) { z4writeDate(fm4dateFromText(text), h, n); }

double z4readDouble(dbHndl h, int n)
{
    z4checkKind(dbFldKind(h, n), 'N');
    FIELD4* f = dbFldPtr(h, n);
    return f ? numberOf(f, h) : 0.0;
}

void z4writeDouble(double value, dbHndl h, int n)
{
    z4checkKind(dbFldKind(h, n), 'N');
    FIELD4* f = dbFldPtr(h, n);
    if (!f) return;
    const WriteTable named(h);
    // Going through an exact decimal gives doubles the same rounding and width refusal as typed
    // text.
    if (auto d = Decimal::fromDouble(value))
        storeDecimal(f, *d);
    else
        cb::f4assignDouble(f, 0.0);
}

std::int32_t z4refusedWrites() { return g_refusedWrites; }

void z4forgetUnreadable() { g_unreadable.clear(); }

std::int32_t z4readLong(dbHndl h, int n)
{
    FIELD4* f = dbFldPtr(h, n);
    const QString kind = dbFldKind(h, n);
    // A character field may hold a number as digits, so only its leading part is read: "00042"
    // gives 42, and a blank field gives 0.
    if (letter(kind, 0) == 'C') return f ? leadingNumber(cb::f4ptr(f)) : 0;
    z4checkKind(kind, 'N');
    if (!f) return 0;
    // Asterisks (a value too wide for the field) are no number: reported, read as 0.
    if (std::isnan(cb::f4double(f))) return static_cast<std::int32_t>(numberOf(f, h));
    return static_cast<std::int32_t>(cb::f4long(f));
}

void z4writeLong(std::int32_t value, dbHndl h, int n)
{
    FIELD4* f = dbFldPtr(h, n);
    const QString kind = dbFldKind(h, n);
    if (letter(kind, 0) == 'C') {
        const int width = dbFldLen(h, n);
        // Leading zeros make character order match number order for non-negative values: 42 in
        // width 5 is "00042". Negative values are padded with blanks, which leadingNumber skips on
        // reading.
        const QString s = value >= 0 ? QString::number(value).rightJustified(width, '0')
                                     : QString::number(value).rightJustified(width - 1, ' ');
        if (f) assignText(f, s);
        return;
    }
    z4checkKind(kind, 'N');
    const WriteTable named(h);
    // Uses the field's own decimals, so 5 in a field with two of them is stored as "5.00".
    if (f) storeDecimal(f, Decimal::fromInt(value));
}

// --- Whole records -------------------------------------------------------------------

QString z4readRecord(dbHndl h)
{
    DATA4* d = dbData(h);
    if (!d) return QString();
    const char* rec = cb::d4record(d);
    const long width = cb::d4recWidth_v(d);
    return rec && width > 0 ? cp1250::toUnicode(rec, static_cast<std::size_t>(width)) : QString();
}

void z4writeRecord(const QString& text, dbHndl h)
{
    DATA4* d = dbData(h);
    if (!d) return;
    char* rec = cb::d4record(d);
    const long width = cb::d4recWidth_v(d);
    if (!rec || width <= 0) return;
    QByteArray bytes = cp1250::fromUnicode(text);
    // Short text is filled with blanks so that no bytes of the old record remain at the end;
    // longer text is cut to the record width by the copy below.
    if (bytes.size() < width) bytes.append(QByteArray(width - bytes.size(), ' '));
    std::memcpy(rec, bytes.constData(), static_cast<std::size_t>(width));
    // The copy goes straight into the record buffer, past the field functions, so the engine must
    // be told of the change or it would not write the record back.
    cb::d4changedVB(d, 1);
}

// --- Raw-byte memos and files ----------------------------------------------------------
// A raw-byte memo holds no text: its bytes go between the engine and the file as they
// are, without the code-page conversion of text fields.

int z4memoToFile(dbHndl h, int n, const QString& path)
{
    if (z4checkKind(dbFldKind(h, n), 'G') != 0) return -1;
    FIELD4* f = dbFldPtr(h, n);
    if (!f) return -1;
    // An old file is removed first, so that after an empty memo or a failure the path does not
    // hold earlier contents.
    if (QFileInfo::exists(path) && !QFile::remove(path)) return -1;
    const unsigned long len = ::f4memoLenVB(f);
    // This points into the engine's own memo buffer, which f4memoFree releases at the end, so it
    // must not be used after that.
    const char* p = ::f4memoPtr(f);
    int result = 0;
    if (len == 0 || !p) {
        // 5 means the memo is empty and no file was made, as distinct from -1 for a failure.
        result = 5;
    } else {
        constexpr unsigned long piece = 32000;
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            result = -1;
        } else {
            // Writes in pieces: 70000 bytes go out as 32000, 32000 and 6000. A short write ends
            // the loop.
            for (unsigned long at = 0; at < len && result == 0; at += piece) {
                const qint64 size = static_cast<qint64>(std::min(piece, len - at));
                if (file.write(p + at, size) != size) result = -1;
            }
            file.close();
            // Closing flushes buffered bytes, so a full disk may show only now; the partial file
            // is then removed below.
            if (result == 0 && file.error() != QFileDevice::NoError) result = -1;
        }
        if (result != 0) QFile::remove(path);
    }
    ::f4memoFree(f);
    return result;
}

int z4fileToMemo(const QString& path, dbHndl h, int n)
{
    if (z4checkKind(dbFldKind(h, n), 'G') != 0) return 0;
    FIELD4* f = dbFldPtr(h, n);
    if (!f) return -1;
    QByteArray bytes;
    // An empty path leaves the byte array empty, which clears the memo. Otherwise the whole file
    // is read before the memo is touched, so a failed read leaves the old contents.
    if (!path.isEmpty()) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return -1;
        bytes = file.readAll();
        if (file.error() != QFileDevice::NoError) return -1;
    }
    const int r = ::f4memoAssignN(f, bytes.constData(), static_cast<unsigned long>(bytes.size()));
    // Negative engine codes are passed on; a positive code is returned as 0.
    return r < 0 ? r : 0;
}
