/*
 * Keeps the filters and ranges declared for each user slot and passes them to z4setFilterExpr and
 * z4setRange on request. A handle is first turned into a slot number, and on the way declarations
 * left by an earlier table in that slot are dropped, so the slot array can then be indexed
 * directly. Declaring calls report a bad handle; applying calls quietly do nothing. Field
 * descriptors are indexed by the handle itself and must be filled from the open table before kind,
 * width or counter are set over them.
 */
#include "data/CB_USER.h"

#include "data/CB_C4DLL.h"
#include "data/CB_COUNT.h"
#include "data/CB_Z4NAV.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"

#include <array>

namespace {

std::array<dbUserSlot, maxDatabases + 1> userSlots;
dbUserSlot noSlot;

// The declarations of a slot belong to the table it was given to when they were made;
// once the slot serves another table (the first was closed) they are forgotten. The
// slot's binding number tells, not the table object's address: a closed table's memory
// may well hold the next one.
std::int16_t current(std::int16_t s)
{
    dbUserSlot& u = userSlots[s];
    const std::uint32_t binding = dbSlotBinding(s);
    if (u.binding != binding) {
        u = dbUserSlot();
        u.binding = binding;
    }
    return s;
}

// The user slot of h, or 0 after the error report naming the operation.
std::int16_t slotOf(dbHndl h, const char* operation)
{
    const std::int16_t s = dbSlot(h);
    if (s < 1 || s > maxDatabases) {
        ib7error(2500, QStringLiteral("[%1] dBHndl > maxDatabases%\n").arg(QLatin1String(operation)),
                 QStringLiteral("Pracuj dalej"));
        return 0;
    }
    return current(s);
}

// The user slot of h without a report (0 when it has none).
std::int16_t slotQuiet(dbHndl h)
{
    const std::int16_t s = dbSlot(h);
    return (s < 1 || s > maxDatabases) ? std::int16_t(0) : current(s);
}

} // namespace

dbUserSlot& u4slotData(std::int16_t slot)
{
    // noSlot is shared, so it is emptied on every such call and whatever an earlier caller wrote
    // through the reference is gone.
    if (slot < 1 || slot > maxDatabases) {
        noSlot = dbUserSlot();
        return noSlot;
    }
    return userSlots[current(slot)];
}

void u4resetAll()
{
    for (dbUserSlot& s : userSlots) s = dbUserSlot();
}

void u4slotClear(std::int16_t slot)
{
    if (slot >= 1 && slot <= maxDatabases) userSlots[slot] = dbUserSlot();
}

void u4addFilter(dbHndl h, int n, const QString& name, const QString& expression)
{
    const std::int16_t s = slotOf(h, "u4addFilter");
    if (s == 0 || n < 1) return;
    auto& f = userSlots[s].filters;
    // Filters may be declared out of order: filter 3 on an empty list makes it three long, with
    // blank entries at 1 and 2. Declaring a number again replaces its entry.
    if (static_cast<int>(f.size()) < n) f.resize(n);
    f[n - 1] = dbFilter{name, 0, expression};
}

void u4appendFilter(dbHndl h, const QString& name, const QString& expression)
{
    const std::int16_t s = slotOf(h, "u4addFilter");
    if (s == 0) return;
    u4addFilter(h, static_cast<int>(userSlots[s].filters.size()) + 1, name, expression);
}

std::int16_t u4delFilter(dbHndl h, int n)
{
    const std::int16_t s = slotOf(h, "u4delFilter");
    if (s == 0) return 0;
    auto& f = userSlots[s].filters;
    // -1 tells an already empty list apart from the 0 returned when the last filter has just been
    // removed.
    if (f.empty()) return -1;
    // Removing from the middle renumbers the later filters: of three, deleting 2 turns filter 3
    // into filter 2. A number outside the list, such as 0, takes off the last one.
    if (n >= 1 && n <= static_cast<int>(f.size()))
        f.erase(f.begin() + (n - 1));
    else
        f.pop_back();
    return static_cast<std::int16_t>(f.size());
}

std::int16_t u4GetnumFilters(dbHndl h)
{
    const std::int16_t s = slotOf(h, "u4GetnumFilters");
    return s == 0 ? 0 : static_cast<std::int16_t>(userSlots[s].filters.size());
}

QString u4GetUsrFilter(dbHndl h, int n, QString& expression)
{
    const std::int16_t s = slotOf(h, "u4GetUsrFilter");
    if (s == 0) return QString();
    const auto& f = userSlots[s].filters;
    if (n < 1 || n > static_cast<int>(f.size())) {
        expression.clear();
        return QString();
    }
    expression = f[n - 1].expression;
    return f[n - 1].name;
}

void u4useFilter(dbHndl h, int n)
{
    const std::int16_t s = slotQuiet(h);
    if (s == 0) return;
    const auto& f = userSlots[s].filters;
    if (n >= 1 && n <= static_cast<int>(f.size())) z4setFilterExpr(h, f[n - 1].expression);
}

void u4addRange(dbHndl h, int n, const QString& name, const QString& caption, std::int16_t mode, const QString& tag,
                std::int16_t relation, const QString& from, const QString& to)
{
    const std::int16_t s = slotOf(h, "u4addRange");
    if (s == 0 || n < 1) return;
    auto& r = userSlots[s].ranges;
    if (static_cast<int>(r.size()) < n) r.resize(n);
    r[n - 1] = dbRangeDef{name, caption, mode, tag, relation, from, to};
}

void u4useRange(dbHndl h, int n)
{
    const std::int16_t s = slotQuiet(h);
    if (s == 0) return;
    const auto& r = userSlots[s].ranges;
    // A range declared without a tag is not applied, but its number is still recorded below as the
    // current one.
    if (n >= 1 && n <= static_cast<int>(r.size()) && !r[n - 1].tag.isEmpty()) {
        QString tag = r[n - 1].tag;
        z4setRange(h, r[n - 1].mode, tag, r[n - 1].from, r[n - 1].to);
    }
    userSlots[s].curRange = static_cast<std::int16_t>(n);
}

std::int16_t z4rangeByKey(dbHndl h, int n, const QString& key)
{
    const std::int16_t s = slotQuiet(h);
    if (s == 0) return 0;
    const auto& r = userSlots[s].ranges;
    if (n < 1 || n > static_cast<int>(r.size())) return 0;
    QString tag = r[n - 1].tag;
    // The key serves as both bounds; the declared from and to are not used, and the current range
    // number stays as it was.
    return z4setRange(h, r[n - 1].mode, tag, key, key);
}

std::int16_t u4getCurRange(dbHndl h)
{
    const std::int16_t s = slotQuiet(h);
    return s == 0 ? std::int16_t(0) : userSlots[s].curRange;
}

void u4setCurRange(dbHndl h, std::int16_t n)
{
    const std::int16_t s = slotQuiet(h);
    if (s != 0) userSlots[s].curRange = n;
}

void u4initField(dbHndl h, int n)
{
    if (h < 1 || h > maxDatabases || n < 1 || n > maxDbFields) return;
    dbField& f = dbFields[h][n];
    f.field = cb::d4fieldJVB(dbData(h), n);
    f.name = cb::f4name(f.field).trimmed();
    // The type letter is padded to three characters, so the variant positions exist and read as
    // blanks until u4setField gives a fuller kind.
    f.kind = QString(QChar(cb::f4type(f.field))).leftJustified(3, QLatin1Char(' '));
    f.flags = 0;
    f.defaultText.clear();
    f.width = f.kind.startsWith(QLatin1Char('M')) ? 0 : static_cast<std::int16_t>(cb::f4len(f.field));
}

// Leaves the field pointer, name and width alone. It belongs after u4initField, which would reset
// the kind, flags and default set here.
void u4setField(dbHndl h, int n, const QString& kind, std::int16_t flags, const QString& defaultText)
{
    if (h < 1 || h > maxDatabases || n < 1 || n > maxDbFields) return;
    dbField& f = dbFields[h][n];
    f.kind = kind.leftJustified(3, QLatin1Char(' '));
    f.flags = flags;
    f.defaultText = defaultText;
}

void u4setFieldLen(dbHndl h, int n, std::int16_t width)
{
    if (h < 1 || h > maxDatabases || n < 1 || n > maxDbFields) return;
    dbFields[h][n].width = width;
}

void u4setCounter(dbHndl h, int field, const QString& tag)
{
    if (h == 0) {
        showPlainMessage(QStringLiteral("u4setCounter: dbHndl=0, CTag=") + tag);
        return;
    }
    if (h < 1 || h > maxDatabases || field < 1 || field > maxDbFields) return;
    // The kind of a numeric field becomes "Nxx"; z4writeText recognises the xx and skips the
    // field, so typed text cannot replace the ID. The letter comes from the present kind, so the
    // field must be initialised first.
    const QString kind = dbFields[h][field].kind.left(1) + QStringLiteral("xx");
    u4setField(h, field, kind, DBF_COUNTER, QString());
    c4setCounter(h, static_cast<std::int16_t>(field), tag);
}
