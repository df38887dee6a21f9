/*
 * Prepares what a form or grid writes to a field, and answers questions about fields, tables and
 * scroll positions. The first character of a field's kind decides the path: V hands the text to
 * the program through an event, R goes to the cross-relation module, and other kinds are
 * formatted, defaulted and validated here. Events share the globals evntS and evntI, which must be
 * loaded just before each raise and read right after it. z4prepareWrite puts the table on the
 * record to be written, or appends one, before the caller stores its fields.
 */
#include "data/CB_FTEXT.h"

#include "data/BQ_FMT.h"
#include "data/CB_C4DLL.h"
#include "data/CB_HOOKS.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "platform/forms/controls.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"

#include <cmath>

namespace {

// Bit 1 of an event result marks the value invalid, bit 2 takes evntS(1) as the text.
void applyResult(std::int16_t result, QString& text, std::int16_t& invalid)
{
    // The bits are independent: a result of 3 both marks the value invalid and replaces the text.
    // The flag is only ever set here, so the caller has to clear it beforehand.
    if (result & 1) invalid = -1;
    if (result & 2) text = evntS[1];
}

// A kind starting with V takes its mask from the second character: "VN" gets the mask of "N",
// while "V" alone is looked up as it stands.
QString kindMask(const QString& kind)
{
    if (kind.startsWith(QLatin1Char('V'))) {
        const QChar second = kind.size() > 1 ? kind.at(1) : QLatin1Char(' ');
        return second == QLatin1Char(' ') ? fm4kindMask(kind) : fm4kindMask(QString(second));
    }
    return fm4kindMask(kind);
}

} // namespace

QString z4fieldText(const QString& text, dbHndl h, int n, std::int16_t& invalid)
{
    evntS[0] = text;
    evntI[2] = static_cast<std::int16_t>(n);
    const QString kind = dbFldKind(h, n);
    const std::int16_t flags = dbFldFlags(h, n);
    QString out = text;
    std::int16_t result = 0;
    if (kind.startsWith(QLatin1Char('V'))) {
        result = raiseEvent(EVNT_FLD_NODEF, EVSRC_GENERAL, h);
        // The handler may edit evntS[0] in place; evntS[1] replaces that edit only when bit 2 is
        // set.
        out = evntS[0];
        applyResult(result, out, invalid);
        return out;
    }
    if (kind.startsWith(QLatin1Char('R'))) return xr7fieldText(text, h, static_cast<std::int16_t>(n));
    // A typed number is read by the one reader; a text that is no number is refused.
    if (dbIsVirtual(h) == 0 && z4refusedTypedNumber(text, h, n)) {
        invalid = -1;
        return text;
    }
    out = dbIsVirtual(h) == 0 ? fm4fieldText(text, kind) : QString();
    if (out.isEmpty()) {
        // The flag word is compared as a whole value, so a field has one of these behaviours at a
        // time, not a combination.
        if (flags == DBF_FIXED_DEFAULT || flags == DBF_NAMED_DEFAULT) {
            out = dbFldDefault(h, n);
        } else if (flags == DBF_ASKED_DEFAULT) {
            result = raiseEvent(EVNT_FLD_DEFAULT, EVSRC_GENERAL, h);
            applyResult(result, out, invalid);
        }
    }
    if (flags != DBF_VALIDATED) return out;
    // Loaded again because the handler must see the formatted text, not the typed one stored at
    // the top.
    evntS[0] = out;
    evntI[2] = static_cast<std::int16_t>(n);
    result = raiseEvent(EVNT_FLD_VALIDATE, EVSRC_GENERAL, h);
    applyResult(result, out, invalid);
    return out;
}

QString z4fieldMask(dbHndl h, int n)
{
    if (n > maxDbFields) return QString();
    const QString kind = dbFldKind(h, n);
    if (kind.startsWith(QLatin1Char('R'))) return xr7fieldMask(h, static_cast<std::int16_t>(n));
    // An M as the third character lets the program supply the mask. The ordinary mask is put in
    // evntS[0] first, so a handler that leaves it alone keeps it.
    if (kind.size() < 3 || kind.at(2) != QLatin1Char('M')) return kindMask(kind);
    evntI[2] = static_cast<std::int16_t>(n);
    evntS[0] = kindMask(kind);
    raiseEvent(EVNT_FLD_MASK, EVSRC_GENERAL, h);
    return evntS[0];
}

// The name must match exactly, including case. The old flag word is overwritten, so an earlier
// validated or asked default setting is lost.
std::int16_t z4DefaultN(dbHndl h, const QString& name, const QString& text)
{
    const int count = h >= 1 && h <= maxDatabases ? dbTables[h].numFields : 0;
    for (int n = 1; n <= count && n <= maxDbFields; ++n) {
        if (dbFields[h][n].name == name) {
            dbFields[h][n].flags = DBF_NAMED_DEFAULT;
            dbFields[h][n].defaultText = text;
            return static_cast<std::int16_t>(n);
        }
    }
    ib7error(1001,
             QStringLiteral("z4DefaultN: Nie znalazłem pola ") + name + QStringLiteral(" w bazie ") + dbTableName(h),
             QString());
    return 0;
}

void z4fillDefaults(dbHndl h)
{
    const int count = h >= 1 && h <= maxDatabases ? dbTables[h].numFields : 0;
    for (int n = 1; n <= count && n <= maxDbFields; ++n) {
        // An odd flag word marks a field with a stored default; the -1 set by z4DefaultN
        // qualifies. Fields that already hold text are left alone.
        if ((dbFields[h][n].flags & 1) == 0) continue;
        if (z4readText(h, n).isEmpty()) z4writeText(dbFields[h][n].defaultText, h, n);
    }
}

std::int16_t z4prepareWrite(dbHndl h, std::int32_t& rec)
{
    if (rec != 0) {
        // A move that fails (the changed current record cannot be written) leaves the
        // table on another record: the caller's writes must not land there.
        if (z4recNo(h) != rec) {
            const std::int16_t moved = z4go(h, rec);
            if (moved != 0) return moved;
            // A move can report success and still end on another record, so the position is
            // checked again.
            if (z4recNo(h) != rec) return -1;
        }
        if (z4deleted(h) != 0) {
            ib7show(
                0, QStringLiteral("Nie można zmieniać skasowanych danych!"),
                QStringLiteral("Skasowane rekordy można tylko przeglądać. Jeżeli chcesz zmienić ten rekord to najpierw "
                               "go 'odkasuj' ([F5]) a dopiero póżniej wprowadź zmiany."));
            return -101;
        }
        return 0;
    }
    const std::int32_t r = z4appendBlank(h);
    // Clamped before narrowing: -65536 cut to 16 bits would become 0 and read as ready.
    if (r < 0) return static_cast<std::int16_t>(r < -32768 ? -32768 : r);
    rec = r;
    return 0;
}

dbHndl z4findAlias(const QString& alias)
{
    int start = 0;
    while (start < alias.size() && alias.at(start) == QLatin1Char(' ')) ++start;
    // An empty alias would otherwise match the first slot whose alias is empty.
    if (start == alias.size()) return 0;
    for (dbHndl h = 1; h <= maxDatabases; ++h)
        if (dbTables[h].alias.compare(alias, Qt::CaseInsensitive) == 0) return h;
    return 0;
}

dbHndl z4findTable(const QString& name)
{
    for (dbHndl h = 1; h <= maxDatabases; ++h)
        if (dbTables[h].data && dbTables[h].name.compare(name, Qt::CaseInsensitive) == 0) return h;
    return 0;
}

dbHndl z4handleOfData(const DATA4* data)
{
    // Without this a null pointer would match the first slot that has no engine object.
    if (!data) return 0;
    for (dbHndl h = 1; h <= maxDatabases; ++h)
        if (dbTables[h].data == data) return h;
    return 0;
}

// Rounds 1000 times the position plus 1 and clamps it: 0 gives 1, 0.5 gives 501, and 1 gives 1001,
// cut to 1000.
int z4scrollValue(double position)
{
    const long v = std::lround(1000.0 * position + 1.0);
    return static_cast<int>(v < 1 ? 1 : (v > 1000 ? 1000 : v));
}

// The divisor is a double; whole-number division would turn every value below 1000 into 0.
std::int16_t z4posFromScroll(dbHndl h, forms::ScrollBar& bar) { return z4positionSet(h, bar.value() / 1000.0); }

int z4posToScroll(dbHndl h, forms::ScrollBar& bar)
{
    const double position = dbIsVirtual(h) != 0 ? vt4position(h) : cb::d4position(dbData(h));
    bar.setValue(z4scrollValue(position));
    // Read back from the bar, so the caller gets the value the bar actually holds.
    return bar.value();
}
