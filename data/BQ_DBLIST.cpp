/*
 * Keeps the arrays behind the table handles: the open tables with their fields and index files,
 * and the user slots tied to them. A handle from fl4allocHandle becomes taken once the caller
 * stores the engine table in its slot, and dbSlotAlloc then ties a user slot to it. slotOfHandle
 * and ownerOfSlot mirror each other and have to change together. The accessors check their ranges
 * and answer a neutral value for a bad handle or number.
 */
#include "data/BQ_DBLIST.h"

#include <algorithm>
#include <vector>

#include "ui/MV_EVENT.h"

std::array<dbTable, maxDatabases + 1> dbTables;
std::array<std::array<dbField, maxDbFields + 1>, maxDatabases + 1> dbFields;

namespace {

std::array<std::int16_t, maxDatabases + 1> slotOfHandle{};
std::array<dbHndl, maxDatabases + 1> ownerOfSlot{};
std::array<std::uint32_t, maxDatabases + 1> bindingOfSlot{};
std::uint32_t lastBinding = 0; // never reset: a binding number is not given twice

// Handles outside 1..20 have no slot; the accessors answer them like a free slot
// instead of reading past the list.
bool inList(dbHndl h) { return h >= 1 && h <= maxDatabases; }
bool fieldInList(dbHndl h, int n) { return inList(h) && n >= 1 && n <= maxDbFields; }

} // namespace

namespace {
std::vector<void (*)(dbHndl)>& slotResets()
{
    // A function-local static exists as soon as it is first used, so other modules can register
    // their resets while their own static objects are being set up.
    static std::vector<void (*)(dbHndl)> resets;
    return resets;
}
} // namespace

void fl4addSlotReset(void (*reset)(dbHndl h))
{
    auto& r = slotResets();
    // A null pointer and a function already registered are ignored, so each reset runs once per
    // handed-out handle.
    if (reset && std::find(r.begin(), r.end(), reset) == r.end()) r.push_back(reset);
}

dbTable& dbSlotOrEmpty(dbHndl h)
{
    static dbTable outside;
    if (h < 1 || h > maxDatabases) {
        // Cleared before it is handed out, so nothing written through an earlier reference reaches
        // the next caller.
        outside = dbTable{};
        return outside;
    }
    return dbTables[h];
}

dbHndl fl4allocHandle()
{
    for (dbHndl h = 1; h <= maxDatabases; ++h) {
        if (dbTables[h].data == nullptr) {
            // The search does not reserve the handle: until the caller stores the table object, a
            // second call returns the same number and runs the resets again.
            for (auto reset : slotResets()) reset(h);
            return h;
        }
    }
    return 0;
}

void fl4clearIndexes(dbHndl h)
{
    if (!inList(h)) return;
    for (dbIndexDef& x : dbTables[h].indexes) x = dbIndexDef{};
}

void fl4setAlias(dbHndl h, const QString& alias)
{
    if (h == 0 || !inList(h)) return;
    dbTables[h].alias = alias;
    // The test for handle 0 above keeps dbIsVirtual from showing its message here.
    if (dbIsVirtual(h) != -1 && dbTables[h].data) cb::d4aliasSet(dbTables[h].data, alias);
}

void fl4releaseHandle(dbHndl h)
{
    if (!inList(h)) return;
    dbSlotFree(h);
    dbTables[h].data = nullptr;
    dbTables[h].name.clear();
    fl4clearIndexes(h);
}

std::int16_t dbSlotAlloc(dbHndl h)
{
    if (!inList(h)) return 0;
    for (std::int16_t s = 1; s <= maxDatabases; ++s) {
        if (ownerOfSlot[s] == 0) {
            ownerOfSlot[s] = h;
            slotOfHandle[h] = s;
            bindingOfSlot[s] = ++lastBinding;
            return s;
        }
    }
    return 0;
}

void dbSlotFree(dbHndl h)
{
    if (!inList(h)) return;
    const std::int16_t s = slotOfHandle[h];
    // The slot is freed only while this handle still owns it, so a second call for the same handle
    // does nothing.
    if (s >= 1 && s <= maxDatabases && ownerOfSlot[s] == h) ownerOfSlot[s] = 0;
    slotOfHandle[h] = 0;
}

std::int16_t dbSlot(dbHndl h) { return inList(h) ? slotOfHandle[h] : 0; }
dbHndl dbSlotOwner(std::int16_t slot) { return slot >= 1 && slot <= maxDatabases ? ownerOfSlot[slot] : 0; }
std::uint32_t dbSlotBinding(std::int16_t slot) { return slot >= 1 && slot <= maxDatabases ? bindingOfSlot[slot] : 0; }

DATA4* dbData(dbHndl h) { return inList(h) ? dbTables[h].data : nullptr; }
QString dbTableName(dbHndl h) { return inList(h) ? dbTables[h].name : QString(); }
QString dbAlias(dbHndl h) { return inList(h) ? dbTables[h].alias : QString(); }

std::int16_t dbIsVirtual(dbHndl h)
{
    if (h == 0) {
        showPlainMessage(QStringLiteral("Error: dbHndl=0 w dbIsVirtual "));
        return -1;
    }
    return inList(h) ? dbTables[h].isVirtual : 0;
}

QString dbIndexName(dbHndl h, int n)
{
    return inList(h) && n >= 1 && n <= maxDbIndexes ? dbTables[h].indexes[n - 1].fileName : QString();
}

INDEX4* dbIndexPtr(dbHndl h, int n)
{
    return inList(h) && n >= 1 && n <= maxDbIndexes ? dbTables[h].indexes[n - 1].index : nullptr;
}

FIELD4* dbFldPtr(dbHndl h, int n) { return fieldInList(h, n) ? dbFields[h][n].field : nullptr; }
QString dbFldName(dbHndl h, int n) { return fieldInList(h, n) ? dbFields[h][n].name : QString(); }
dbFieldKind dbFldKind(dbHndl h, int n) { return fieldInList(h, n) ? dbFields[h][n].kind : QStringLiteral("C"); }
std::int16_t dbFldFlags(dbHndl h, int n) { return fieldInList(h, n) ? dbFields[h][n].flags : 0; }
QString dbFldDefault(dbHndl h, int n) { return fieldInList(h, n) ? dbFields[h][n].defaultText : QString(); }
std::int16_t dbFldLen(dbHndl h, int n) { return fieldInList(h, n) ? dbFields[h][n].width : 0; }

void dbListReset()
{
    for (auto& t : dbTables) t = dbTable{};
    for (auto& row : dbFields)
        for (auto& f : row) f = dbField{};
    slotOfHandle.fill(0);
    ownerOfSlot.fill(0);
    // lastBinding goes on counting, so a number remembered from before the reset does not match a
    // later binding.
    bindingOfSlot.fill(0);
}
