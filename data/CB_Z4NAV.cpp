/*
 * Moves a table's current record through the order, key range and filter that dbRanges keeps for
 * its handle. z4setRange and z4seek put upper-case limits there. z4top, z4bottom and z4skip then
 * make an engine move, ask z4inRange whether the key reached lies inside and z4filterTrue whether
 * the record passes, and step on with z4skip when it does not. Handles of virtual tables branch to
 * the vt4 hooks for their moves. One parsed filter expression serves all handles, so z4rangeClear
 * drops it when a slot gets another table.
 */
#include "data/CB_Z4NAV.h"

#include "data/CB_C4DLL.h"
#include "data/CB_HOOKS.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4REC.h"
#include "data/CB_N4.h"
#include "platform/text/cp1250.h"
#include "ui/MV_IBOX.h"

std::array<dbRange, maxDatabases + 1> dbRanges;

namespace {

dbTable& tbl(dbHndl h) { return dbSlotOrEmpty(h); }

bool inList(dbHndl h) { return h >= 1 && h <= maxDatabases; }

// Handles outside the list share one empty state, so that no call reads past the list.
dbRange& rangeOf(dbHndl h)
{
    static dbRange outside;
    if (!inList(h)) {
        // Cleared on each request, so that nothing written through one bad handle is read back
        // through the next.
        outside = dbRange{};
        return outside;
    }
    return dbRanges[h];
}

bool isVirtualTable(dbHndl h) { return dbIsVirtual(h) != 0; }

// The mode without the seek bits 0x20 and 0x40.
int baseMode(const dbRange& r) { return r.mode & ~(RANGE_BACK_IN | RANGE_KEEP); }

QString keyUpper(const QString& s) { return cp1250::upperText(s); }

bool blanksOnly(const QString& s)
{
    for (QChar c : s)
        if (c != ' ') return false;
    return true;
}

QString trimTrailing(const QString& s)
{
    qsizetype e = s.size();
    while (e > 0 && s.at(e - 1) == ' ') --e;
    return s.left(e);
}

// The filter parse cache: one parsed expression for the whole program, with the handle
// and the engine table it was parsed for.
struct ParseCache {
    // Belongs to the engine and is freed only through cacheFree, which also resets the other
    // members, so a stale handle or text never stands beside a null expression.
    EXPR4* expr = nullptr;
    dbHndl handle = 0;
    DATA4* table = nullptr;
    QString text; // the source text the expression was parsed from
};
ParseCache cache;

void cacheFree()
{
    if (cache.expr) cb::expr4freeVB(cache.expr);
    cache = ParseCache{};
}

// Sets the three texts together, because upper is derived from the upper-cased to: "ab" is stored
// as "AB" with the upper bound "AC".
void storeRangeTexts(dbRange& r, const QString& from, const QString& to)
{
    r.from = keyUpper(from);
    r.to = keyUpper(to);
    r.upper = z4upperBound(r.to);
}

// Seek without upper-casing: the stored range texts are upper case already, and the
// bound of an empty to text (code 254) must stay as it is.
std::int16_t seekBound(dbHndl h, const QString& tag, const QString& key)
{
    const int r = n4tagSelect(tbl(h), tag, false);
    // Without the right tag the seek would search another order, so a failed selection is answered
    // at once.
    if (r != 0) return static_cast<std::int16_t>(r);
    return static_cast<std::int16_t>(n4seek(tbl(h), key));
}

} // namespace

namespace {
// A table opened into a slot starts without the range and filter of the slot's last table.
const bool g_rangeResetRegistered = (fl4addSlotReset(&z4rangeClear), true);
} // namespace

void z4rangeClear(dbHndl h)
{
    if (h == 0) {
        for (auto& r : dbRanges) r = dbRange{};
        z4filterTrue(0);
        return;
    }
    // A handle outside the list has no state to reset, but the cache below is emptied for it as
    // well.
    if (inList(h)) dbRanges[h] = dbRange{};
    // The cached expression may belong to the table that last stood in this slot.
    z4filterTrue(0);
}

QString z4upperBound(const QString& to)
{
    if (to.isEmpty()) return QString(QChar(cp1250::toChar(254)));
    QByteArray b = cp1250::fromUnicode(to);
    unsigned char last = static_cast<unsigned char>(b.back());
    // Code 255 has no successor: adding one would wrap to 0 and put the bound below the text
    // itself.
    if (last < 255) b.back() = static_cast<char>(last + 1);
    return cp1250::toUnicode(b);
}

int z4keyCompare(const QString& a, const QString& b)
{
    // Character by character through the code page's byte, without a converted copy:
    // the range test runs on every step of a walk.
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char cx = cp1250::fromChar(a.at(i).unicode());
        const unsigned char cy = cp1250::fromChar(b.at(i).unicode());
        if (cx != cy) return cx < cy ? -1 : 1;
    }
    // With an equal beginning the shorter text comes first. So "ABC" lies above a from of "AB" and
    // below its upper bound "AC", and a range of "AB" takes in all keys that begin with it.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// --- Range, prefix, filter ---------------------------------------------------------------

std::int16_t z4setRange(dbHndl h, std::int16_t mode, QString& tag, const QString& fromIn, const QString& toIn)
{
    // An empty table is answered before anything is stored, so the former range and tag stay in
    // force.
    if (z4recCount(h) == 0) return 3;
    dbRange& r = rangeOf(h);
    QString from = fromIn.left(maxRangeKey);
    QString to = toIn.left(maxRangeKey);
    if (r.prefixOn) {
        from = r.prefix + from;
        to = r.prefix + to;
    }
    // Record-number order has no keys to compare, so an empty tag switches the range off whatever
    // mode was asked for.
    r.mode = tag.isEmpty() ? std::int16_t(0) : mode;
    r.tag = tag;
    storeRangeTexts(r, from, to);
    const int base = baseMode(r);
    // The seek bits are masked out first: mode 0x28 (8 with 0x20) still counts as RANGE_STORE and
    // returns without moving the table.
    if (r.mode != 0 && (base == RANGE_STORE || base == RANGE_CLAMP)) return 0;
    if (tag.startsWith(QLatin1String("vr"), Qt::CaseInsensitive)) return 0;

    std::int16_t result;
    if (tag.startsWith(QLatin1String("xr"), Qt::CaseInsensitive)) {
        // The number behind "xr" picks the relation: "xr12" gives 12. The hooks then turn the from
        // text into the real key and name the real tag, which the caller gets back through the tag
        // reference.
        const auto n = static_cast<std::int16_t>(tag.mid(2).toInt());
        if (!r.from.isEmpty())
            from = xr7rangeKey(h, n, r.from);
        else
            from.clear();
        // The translated range covers one key, so a given to text is replaced by the translated
        // from text.
        to = r.to.isEmpty() ? QString() : from;
        storeRangeTexts(r, from, to);
        r.tag = xr7rangeTag(h, n);
        tag = r.tag;
        result = static_cast<std::int16_t>(n4tagSeek(tbl(h), r.tag, r.from));
        // A seek that stops past the key (not found, or the end) may stand outside the
        // range as well as one that found it; only a failed seek is answered as it is.
        if (result >= 0 && result != 50 && z4inRange(h) != 0) result = z4top(h);
        if (result != 0) return result;
    } else if (isVirtualTable(h)) {
        vt4tagSelect(h, tag);
        // The untouched fromIn is passed because z4seek adds the prefix itself; the from built
        // above would carry it twice.
        return z4seek(h, tag, fromIn);
    } else if (r.mode != 0) {
        // z4top selects the tag only when there is a from text; with an empty one it goes to the
        // top of whatever tag is selected, so the tag must be set here.
        n4tagSelect(tbl(h), tag, false);
        return z4top(h);
    } else {
        result = static_cast<std::int16_t>(n4tagSeek(tbl(h), tag, r.from));
    }
    // A 2 goes on to the filter test like a 0, since the table then stands on a real record that
    // may have to be skipped.
    if (result == 3 || result == 50 || result < 0) return result;
    return z4filterTrue(h) ? result : z4skip(h, 1);
}

void z4setPrefix(dbHndl h, const QString& prefix)
{
    dbRange& r = rangeOf(h);
    if (!prefix.isEmpty()) {
        r.prefixOn = -1;
        r.prefix = prefix;
        // The limits keep their old texts until the next seek under the same tag, which makes
        // prefix plus key the new range.
        r.mode = RANGE_PREFIX;
    } else {
        r.prefixOn = 0;
    }
}

std::int16_t z4setFilterExpr(dbHndl h, const QString& textIn)
{
    dbRange& r = rangeOf(h);
    QString text = textIn;
    if (text.trimmed().isEmpty()) {
        r.filterOn = 0;
    } else {
        r.filterOn = 1;
        // Expansion has two stages: this one runs once and its outcome is stored, while
        // z4filterTrue runs the second for each record tested. A bad expression is therefore not
        // noticed here but at the first test.
        prs4expandText(h, text, 1);
    }
    r.filter = text;
    return 0;
}

QString z4getFilterExpr(dbHndl h)
{
    const dbRange& r = rangeOf(h);
    return r.filterOn ? r.filter : QString();
}

// Gives back the former setting, and -5 asks for it without a change. Handle 0 sets the whole list
// and answers -1 if some handle had it on before; with -5 it answers 0.
std::int16_t z4hideDeleted(dbHndl h, std::int16_t value)
{
    if (h > 0) {
        dbRange& r = rangeOf(h);
        const std::int16_t prev = r.hideDeleted;
        if (value != -5) r.hideDeleted = value;
        return prev;
    }
    if (h < 0 || value == -5) return 0;
    bool any = false;
    for (dbHndl i = 1; i <= maxDatabases; ++i) {
        any = any || dbRanges[i].hideDeleted != 0;
        dbRanges[i].hideDeleted = value;
    }
    return any ? -1 : 0;
}

// Callers only distinguish zero from non-zero: 0 rejects the record, 1 means the expression held,
// and -1 that no logical expression decided.
std::int16_t z4filterTrue(dbHndl h)
{
    if (h == 0) {
        cacheFree();
        return 0;
    }
    if (isVirtualTable(h)) return -1;
    dbRange& r = rangeOf(h);
    DATA4* d = dbData(h);
    std::int16_t result = -1;
    if (r.filterOn) {
        QString text = r.filter;
        prs4expandText(h, text, 2);
        // The text is compared after the second expansion, so the parsed expression is reused from
        // record to record until that expansion yields something else. Handle and table are
        // checked too, because an expression is bound to the table it was parsed for.
        if (cache.handle != h || cache.table != d || !cache.expr || cache.text != text) {
            cacheFree();
            cache.expr = cb::expr4parseVB(d, text);
            cache.table = d;
            cache.text = text;
        }
        if (!cache.expr) {
            cacheFree();
            // Switched off before the box is shown, so that a walk over many records reports the
            // bad expression once and then goes on without it.
            r.filterOn = 0;
            const int code = cb::code4errorCode(cb::d4codeBase(d), 0);
            const QString br = QStringLiteral("\n\r");
            ib7error(static_cast<std::int16_t>(code),
                     QStringLiteral("Nie rozumiem wyrażenia: ") + br + r.filter + br
                         + QStringLiteral("i nie mogę stwierdzić, czy jakieś dane je spełniają, czy nie") + br
                         + QStringLiteral("Jeżeli to wyrażenie wpisałeś sam, popraw je - teraz będzie ono ignorowane."),
                     QStringLiteral("Pracuj dalej"));
            return 1;
        }
        // An expression of another type, such as a number or text, cannot reject a record and
        // leaves the result at -1.
        if (cb::expr4typeVB(cache.expr) == QLatin1String("L")) result = cb::expr4true(cache.expr) > 0 ? 1 : 0;
        cache.handle = h;
    }
    // Deletion is tested last and overrules an expression that held; a record already rejected
    // needs no further call.
    if (result != 0 && r.hideDeleted != 0 && cb::d4deleted(d) != 0) return 0;
    return result;
}

// Answers 0 inside, 4 before the start and 3 past the end. With from "B" and to "D" the upper
// bound is "E": key "A" gives 4, "DX" gives 0 and "E" gives 3.
std::int16_t z4inRange(dbHndl h)
{
    if (isVirtualTable(h)) return vt4inRange(h);
    const dbRange& r = rangeOf(h);
    if (r.mode == 0 || (r.from.isEmpty() && r.to.isEmpty())) return 0;
    const QString key = z4keyValue(h);
    if (z4keyCompare(key, r.from) < 0) {
        // A blank key sorts below the from text, yet counts as inside while the record number lies
        // within the table. Past the last record it gives 4.
        if (blanksOnly(key)) return z4recNo(h) > z4recCount(h) ? 4 : 0;
        return 4;
    }
    if (z4keyCompare(key, r.upper) >= 0) return 3;
    return 0;
}

// --- Movement ----------------------------------------------------------------------

std::int16_t z4top(dbHndl h)
{
    if (isVirtualTable(h)) return vt4top(h);
    const dbRange& r = rangeOf(h);
    std::int16_t result;
    if (r.mode != 0 && !r.from.isEmpty()) {
        // The seek stops on the first key at or after from. Its 2 for a missing key is replaced by
        // the answer of z4inRange, so a range whose exact start does not exist still opens with 0.
        result = seekBound(h, r.tag, r.from);
        if (result != 3 && result != 50 && result >= 0) result = z4inRange(h);
    } else if (r.mode != 0) {
        result = static_cast<std::int16_t>(n4top(tbl(h)));
        if (result == 0) result = z4inRange(h);
    } else {
        result = static_cast<std::int16_t>(n4top(tbl(h)));
    }
    if (result == 0 && !z4filterTrue(h)) result = z4skip(h, 1);
    return result;
}

std::int16_t z4bottom(dbHndl h)
{
    if (isVirtualTable(h)) return vt4bottom(h);
    const dbRange& r = rangeOf(h);
    std::int16_t result;
    if (r.mode != 0) {
        // Seeks the first key past the range and steps back one record. For a to text of "AB" it
        // looks for "AC", and the record before that is the last one beginning with "AB".
        result = seekBound(h, r.tag, r.upper);
        // A 3 is not returned here: it only means that no key lies past the range, and the step
        // back then reaches the last record.
        if (result < 0 || result == 50) return result;
        result = static_cast<std::int16_t>(n4skip(tbl(h), -1));
        if (result == 0) result = z4inRange(h);
    } else {
        result = static_cast<std::int16_t>(n4bottom(tbl(h)));
    }
    if (result == 0 && !z4filterTrue(h)) result = z4skip(h, -1);
    return result;
}

std::int16_t z4skip(dbHndl h, std::int32_t count)
{
    if (isVirtualTable(h)) return vt4skip(h, count);
    if (count == 0) return 0;
    const dbRange& r = rangeOf(h);
    const int dir = count > 0 ? 1 : -1;
    // Widened before the sign is turned, as the lowest 32-bit number has no positive counterpart
    // in 32 bits.
    const std::int64_t steps = count > 0 ? std::int64_t(count) : -std::int64_t(count);
    const bool exactKey = r.mode != 0 && dir > 0 && !r.from.isEmpty() && r.from == r.to;
    for (std::int64_t done = 0; done < steps;) {
        std::int16_t result;
        if (r.mode != 0) {
            if (exactKey) {
                // Past the last record of the key the engine stands on the following key
                // and answers 2: that is the end of the range.
                result = static_cast<std::int16_t>(n4seekNext(tbl(h), r.from));
                // The following key may still begin with the range text: for "AB" a key "ABC" is
                // inside and the walk goes on, while "AC" gives 3.
                if (result == 2) result = z4inRange(h);
            } else {
                result = static_cast<std::int16_t>(n4skip(tbl(h), dir));
                if (result == 0) result = z4inRange(h);
            }
        } else {
            result = static_cast<std::int16_t>(n4skip(tbl(h), dir));
        }
        // The table is left where the failed step put it; a caller that needs the old record must
        // remember its number.
        if (result != 0) return result;
        // Only passing records count: a skip of 3 that meets two rejected ones moves five records.
        if (z4filterTrue(h)) ++done;
    }
    return 0;
}

// Goes straight to the record number without asking range or filter, so the table may then stand
// outside both.
std::int16_t z4go(dbHndl h, std::int32_t rec)
{
    if (rec <= 0) return 4;
    if (isVirtualTable(h)) return vt4go(h, rec);
    return static_cast<std::int16_t>(n4go(tbl(h), rec));
}

std::int16_t z4positionSet(dbHndl h, double x)
{
    if (isVirtualTable(h)) return vt4positionSet(h, x);
    const int moved = n4positionSet(tbl(h), x);
    if (moved < 0 || moved == 50) return static_cast<std::int16_t>(moved);
    // The range is not part of the positioning call, so a landing outside it is corrected to the
    // nearer end.
    const std::int16_t in = z4inRange(h);
    if (in == 3) return z4bottom(h);
    if (in == 4) return z4top(h);
    if (in != 0) return in;
    return z4filterTrue(h) ? std::int16_t(0) : z4skip(h, 1);
}

std::int16_t z4seek(dbHndl h, const QString& tag, const QString& key)
{
    // The other overload writes the tag it settled on into its argument, which a constant tag
    // cannot take.
    QString t = tag;
    return z4seek(h, t, key);
}

std::int16_t z4seek(dbHndl h, QString& tag, const QString& keyIn)
{
    dbRange& r = rangeOf(h);
    QString key = keyIn;
    if (r.prefixOn) key = r.prefix + key;
    key = key.left(maxRangeKey);
    // An empty tag means the stored one, and the caller gets its name back.
    if (tag.isEmpty()) tag = r.tag;
    if (!(r.mode & RANGE_KEEP)) {
        // Only modes 0 and 1 are dropped: 0x20 alone still stands for a key range.
        if (tag.compare(r.tag, Qt::CaseInsensitive) != 0 || r.mode < RANGE_PREFIX) {
            r.mode = 0;
            r.tag = tag;
        }
        if (baseMode(r) == RANGE_PREFIX) {
            // The sought key becomes both limits, so later moves stay among the keys that begin
            // with it.
            storeRangeTexts(r, key, key);
        } else if (baseMode(r) == RANGE_CLAMP) {
            // With limits "B" and "D", a seek for "A" looks for "B" and one for "E" looks for "D".
            const QString k = keyUpper(key);
            if (z4keyCompare(k, r.from) < 0)
                key = r.from;
            else if (z4keyCompare(k, r.to) > 0)
                key = r.to;
        }
    }
    std::int16_t result
        = isVirtualTable(h) ? vt4seek(h, tag, key) : static_cast<std::int16_t>(n4tagSeek(tbl(h), tag, key));
    if ((r.mode & RANGE_BACK_IN) && result >= 0 && result != 50) {
        // The range's answer replaces the seek's, so a following key inside the range counts as 0
        // here.
        result = z4inRange(h);
        if (result == 3)
            result = z4bottom(h);
        else if (result == 4)
            result = z4top(h);
    }
    // A record that fails the filter is never the answer, also when the seek stopped on
    // the following key: the position moves on to the next record that passes.
    if ((result != 0 && result != 2) || z4filterTrue(h)) return result;
    const std::int16_t skipped = z4skip(h, 1);
    // The record reached after skipping counts as found only if the seek had hit the key and the
    // new key still begins with it. For "AB", "ABC" gives 0 and "AD" gives 2.
    if (skipped == 0 && (result == 2 || !z4keyValue(h).startsWith(key))) return 2;
    return skipped;
}

// Looks among the records of one key for the one whose field shows the text, compared in upper
// case. An empty text means the key itself is expected in the field.
std::int16_t z4seekField(dbHndl h, const QString& tag, const QString& key, int field, const QString& text)
{
    if (key.isEmpty()) return 3;
    std::int16_t result = z4seek(h, tag, key);
    if (result != 0) return result;
    // The full key of the first hit limits the walk, not the sought key, which may be only its
    // beginning.
    const QString found = trimTrailing(z4keyValue(h));
    const QString wanted = keyUpper(text.isEmpty() ? key : text);
    for (;;) {
        if (keyUpper(z4readText(h, field)) == wanted) return 0;
        result = z4skip(h, 1);
        if (result != 0) return result;
        if (trimTrailing(z4keyValue(h)) != found) return -1;
    }
}

QString z4keyValue(dbHndl h)
{
    if (isVirtualTable(h)) return vt4keyValue(h);
    return n4keyValue(tbl(h));
}

bool z4entryAgrees(dbHndl h)
{
    if (isVirtualTable(h)) return true;
    DATA4* d = dbData(h);
    return !d || cb::d4entryAgrees(d) != 0;
}

bool z4tagExists(dbHndl h, const QString& name)
{
    if (name.isEmpty()) return false;
    DATA4* d = dbData(h);
    if (!d) return false;
    TAG4* t = cb::d4tag(d, name);
    // Clears the error a failed lookup may leave in the engine, so that a later check does not
    // take it for a real one.
    if (!t) cb::code4errorCode(cb::d4codeBase(d), 0);
    return t != nullptr;
}

QString z4tagNext(dbHndl h, const QString& name)
{
    DATA4* d = dbData(h);
    if (!d) return QString();
    TAG4* t = nullptr;
    if (!name.isEmpty()) {
        t = cb::d4tag(d, name);
        if (!t) {
            // An unknown name ends the listing with "", just as the last tag does.
            cb::code4errorCode(cb::d4codeBase(d), 0);
            return QString();
        }
    }
    TAG4* next = cb::d4tagNext(d, t);
    return next ? cb::t4alias(next) : QString();
}
