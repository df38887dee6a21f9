// The store of table definitions: 20 user slots of 20 definitions, grown on demand.
#include "views/tabledefs.h"

#include "ui/MV_IBOX.h"

#include <memory>
#include <vector>

namespace {

// Each definition lies in its own allocation, so pointers handed out by u4tblDefOf stay valid
// while the list grows. A number passed over has a null entry until it is asked for.
struct SlotDefs {
    std::vector<std::unique_ptr<TblDef>> defs; // definition n at n - 1
    std::int16_t count = 0; // tblDefCount
    std::unique_ptr<TblDef> working; // set 0, never counted, listed or saved
};

// Slot 0 exists but holds no definitions: slots are checked to be 1 to maxDatabases before they
// are indexed.
std::array<SlotDefs, maxDatabases + 1> g_store;
int g_forcedSlot = 0;

// The definition that u4addCol and u4addColTag extend, and the source of the values that zeros
// stand for in u4addTblDef.
struct Current {
    int slot = 0;
    int defNo = 0;
    int lastCol = 0;
    dbHndl table = 0;
} g_cur;

int slotOfTable(dbHndl h) { return g_forcedSlot != 0 ? g_forcedSlot : dbSlot(h); }

// The harmless-error box of a declaration outside the store; true when it was shown.
bool refused(int slot, int defNo)
{
    QString text;
    if (slot < 1 || slot > maxDatabases)
        text = QStringLiteral("[u4addTblDef] dBHndl > maxDatabases%");
    else if (defNo < 1 || defNo > g4maxTables)
        text = QStringLiteral("[u4addTblDef] defHndl > g4maxTables%");
    else
        return false;
    text += QStringLiteral("\n\r(To nic poważnego i nie ma wpływu na działanie aplikacji)");
    ib7error(2500, text, QStringLiteral("Pracuj dalej"));
    return true;
}

// Both numbers must have been checked by the caller. Asking for definition 3 in an empty slot
// makes three entries but builds only the third; the count is left alone, so a mere look declares
// nothing.
TblDef& defAt(int slot, int defNo)
{
    SlotDefs& s = g_store[slot];
    if (int(s.defs.size()) < defNo) s.defs.resize(defNo);
    auto& d = s.defs[defNo - 1];
    if (!d) d = std::make_unique<TblDef>();
    return *d;
}

void raiseCount(int slot, int defNo)
{
    if (g_store[slot].count < defNo) g_store[slot].count = std::int16_t(defNo);
}

void setColumn(TblDef& d, int colNo, int field, const QString& tag, int width, const QString& title,
               const QString& format)
{
    ColDef& c = d.cols[colNo];
    c.field = std::int16_t(field);
    c.tag = tag;
    c.width = std::int16_t(width);
    c.title = title;
    c.format = format;
}

void appendColumn(int field, const QString& tag, int width, const QString& title, const QString& format)
{
    if (refused(g_cur.slot, g_cur.defNo)) return;
    TblDef& d = defAt(g_cur.slot, g_cur.defNo);
    // A definition with 60 columns would get 61 here and is left as it is, and so is lastCol;
    // without the check the write would run past the array, whose last index is 60.
    const int colNo = d.colCount + 1;
    if (colNo > g4maxCols) return; // a definition holds 60 columns; more are dropped
    setColumn(d, colNo, field, tag, width, title, format);
    d.colCount = std::int16_t(colNo);
    g_cur.lastCol = colNo;
}

} // namespace

void u4newTblDef(dbHndl h, int defNo, int fixedCols, int scrollBars, const QString& title)
{
    const int slot = slotOfTable(h);
    // A refused declaration still becomes the current one, so that the columns that
    // follow it are refused too instead of landing in the previous definition.
    g_cur = {slot, defNo, 0, h};
    if (refused(slot, defNo)) return;
    TblDef& d = defAt(slot, defNo);
    // Declaring a number again starts from nothing, so no columns, options or row height of the
    // earlier declaration remain; the object keeps its address.
    d = TblDef{};
    d.title = title;
    d.fixedCols = std::int16_t(fixedCols);
    d.scrollBars = std::int16_t(scrollBars);
    raiseCount(slot, defNo);
}

void u4addCol(int field, int width, const QString& title, const QString& format)
{
    appendColumn(field, QString(), width, title, format);
}

void u4addColTag(int field, const QString& tag, int width, const QString& title, const QString& format)
{
    appendColumn(field, tag, width, title, format);
}

void u4addTblDef(dbHndl h, int defNo, int colNo, int field, int width, const QString& title, const QString& format)
{
    const int slot = h != 0 ? slotOfTable(h) : g_cur.slot;
    if (defNo == 0) defNo = g_cur.defNo;
    if (refused(slot, defNo)) return;
    TblDef& d = defAt(slot, defNo);
    // Zero continues after the last column written through the current declaration: after column 4
    // it means 5.
    if (colNo == 0) colNo = g_cur.lastCol + 1;
    if (colNo < 1 || colNo > g4maxCols) return;
    setColumn(d, colNo, field, QString(), width, title, format);
    d.colCount = std::int16_t(colNo);
    raiseCount(slot, defNo);
    g_cur = {slot, defNo, colNo, h != 0 ? h : g_cur.table};
}

void u4setTblDefOpt(dbHndl h, int defNo, int options, int rowHeight)
{
    // Going through u4tblDefOf lets number 0 set the options of the working set, and a number out
    // of range is ignored without a box.
    TblDef* d = u4tblDefOf(std::int16_t(slotOfTable(h)), defNo);
    if (!d) return;
    d->options = std::int16_t(options);
    d->rowHeight = std::int16_t(rowHeight);
}

std::int16_t tblDefCount(dbHndl h)
{
    const int slot = slotOfTable(h);
    return slot >= 1 && slot <= maxDatabases ? g_store[slot].count : 0;
}

void u4setTblDefCount(dbHndl h, int count)
{
    const int slot = slotOfTable(h);
    if (slot < 1 || slot > maxDatabases || count < 0 || count > g4maxTables) return;
    SlotDefs& s = g_store[slot];
    // Cutting the list destroys the definitions above count, so pointers to them end here. A
    // raised count adds no entries; they are made empty when asked for.
    if (int(s.defs.size()) > count) s.defs.resize(count);
    s.count = std::int16_t(count);
}

void u4clearTblDefs()
{
    for (SlotDefs& s : g_store) s = SlotDefs{};
}

TblDef* u4tblDefOf(std::int16_t slot, int defNo)
{
    if (slot < 1 || slot > maxDatabases || defNo < 0 || defNo > g4maxTables) return nullptr;
    if (defNo == 0) {
        auto& w = g_store[slot].working;
        if (!w) w = std::make_unique<TblDef>();
        return w.get();
    }
    return &defAt(slot, defNo);
}

const TblDef* u4tblDef(dbHndl h, int defNo) { return u4tblDefOf(std::int16_t(slotOfTable(h)), defNo); }

namespace tbldefseam {
void forceSlot(int slot) { g_forcedSlot = slot; }
void reset()
{
    for (SlotDefs& s : g_store) s = SlotDefs{};
    // Unlike u4clearTblDefs, this also drops the current declaration and the forced slot, which
    // would otherwise reach into the next test.
    g_cur = Current{};
    g_forcedSlot = 0;
}
} // namespace tbldefseam
