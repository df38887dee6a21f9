#include "programs/towary/AA_THTMP.h"

#include "programs/towary/AA_EVNT.h"
#include "programs/towary/AP_INIT.h"

#include "trade/T3_SELTH.h"

#include "views/MV_G4.h"
#include "views/MV_LL7.h"
#include "views/statusline.h"
#include "views/tabledefs.h"

#include "data/CB_C4DLL.h"
#include "data/CB_STATE.h"
#include "data/CB_USER.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"

#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"

#include "platform/forms/grid.h"

#include "report/model/report_title.h"

#include <QFile>

#include <map>
#include <set>
#include <utility>

namespace {

dbHndl g_shown = 0; // the table tw_ShowPickedList showed last

constexpr int kListFields = 60;

// The grid's current columns, options and row height as the table's working set.
void keepGridAs(dbHndl h, bool addNoNewRows)
{
    const LiveTbl* l = g4tbl(twGoodsTable);
    TblDef* zero = u4tblDefOf(dbSlot(h), 0);
    if (!l || !zero) return;
    zero->cols = l->cols;
    zero->colCount = l->colCount;
    zero->options = std::int16_t(l->options | (addNoNewRows ? TBLDEF_NO_NEW_ROWS : 0));
    zero->rowHeight = l->rowHeight;
    if (l->grid) {
        zero->fixedCols = std::int16_t(l->grid->fixedCols());
        zero->scrollBars = std::int16_t(l->grid->scrollBars());
    }
}

// The list's orders and its one filter, when it has none (a list opened anew starts
// without them).
void declareListOrders()
{
    const dbHndl t = hThTmp;
    const std::int16_t slot = dbSlot(t);
    if (slot <= 0) return;
    dbUserSlot& data = u4slotData(slot);
    data.ranges.clear();
    const QString tag = QStringLiteral("TTNaz");
    u4addRange(t, 1, QStringLiteral("Porządek użytkownika"), QStringLiteral("Szukaj wg ustalonego porządku"), 0, tag, 1,
               QString(), QString());
    u4addRange(t, 2, QString(62, QLatin1Char('-')), QString(), 0, QString(), 1, QString(), QString());
    u4addRange(t, 3, QStringLiteral("Powrót do kryteriów podstawowych..."), QString(), 0, tag, 1, QString(), QString());
    u4addRange(t, 4, QStringLiteral("Zmiana kryterium użytkownika..."), QString(), 0, tag, 1, QString(), QString());
    if (u4GetnumFilters(t) == 0) u4appendFilter(t, QStringLiteral("Wszystkie wybrane pozycje"), QString());
}

} // namespace

void tw_PreparePickedList(bool full)
{
    const dbHndl t = hThTmp, h = hTowHurt;
    if (t == 0 || h == 0) return;
    z4setFilterExpr(h, QString());
    for (int n = 1; n <= kListFields; ++n) {
        // The list's stored quantity and price keep their own kinds: its rows' typed
        // quantity and price live there.
        if (n == 6 || n == 7) continue;
        const dbField& from = dbFields[size_t(h)][size_t(n)];
        dbField& to = dbFields[size_t(t)][size_t(n)];
        QString kind = from.kind;
        if (!kind.startsWith(QLatin1Char('V'))) kind = (QLatin1Char('V') + kind).left(3);
        to.kind = kind.leftJustified(3, QLatin1Char(' '));
        to.flags = std::int16_t(from.flags & ~DBF_FIXED_DEFAULT);
        to.defaultText.clear();
        to.width = from.width;
    }
    // The list's own price and quantity, typed into its rows.
    u4setField(t, F_LISTPRICE, QStringLiteral("VŁ "), 0, QString());
    u4setField(t, F_LISTQTY, QStringLiteral("VN "), 0, QString());
    if (u4slotData(dbSlot(t)).ranges.empty()) declareListOrders();
    if (!full) return;
    const std::int16_t listSlot = dbSlot(t);
    const int sets = tblDefCount(h);
    for (int n = 1; n <= sets; ++n) {
        const TblDef* d = u4tblDef(h, n);
        TblDef* copy = u4tblDefOf(listSlot, n);
        if (!d || !copy) continue;
        if (d->colCount == 0) continue;
        *copy = *d;
        copy->options = std::int16_t(copy->options | TBLDEF_NO_NEW_ROWS);
    }
    if (tblDefCount(t) < sets) u4setTblDefCount(t, sets);
    keepGridAs(t, true);
    if (LiveTbl* l = g4tbl(twGoodsTable)) l->options = std::int16_t(l->options | TBLDEF_NO_NEW_ROWS);
    declareListOrders();
    for (std::int16_t field : {F_GROUPNAME, F_UNITNAME, F_PRODNAME})
        if (ll7fieldHndl(t, field) == 0)
            if (const std::int16_t list = ll7fieldHndl(h, field)) ll7bindField(t, field, list);
}

void tw_KeepGoodsLayout(int set)
{
    if (hTowHurt == 0) return;
    keepGridAs(hTowHurt, false);
    if (set == 1)
        if (TblDef* zero = u4tblDefOf(dbSlot(hTowHurt), 0))
            zero->options = std::int16_t(zero->options & ~TBLDEF_NO_NEW_ROWS);
}

void tw_ShowPickedList(dbHndl table, int set)
{
    if (set == 0) set = 1;
    if (table == 0) return;
    LiveTbl* l = g4tbl(twGoodsTable);
    if (!l || !l->grid) return;
    forms::Grid* g = l->grid;
    const dbHndl before = l->db;
    g4clear(twGoodsTable);
    bool modify = true;
    if (table == hThTmp && before == hTowHurt) {
        tw_PreparePickedList(true);
    } else if (table == hTowHurt && before != hTowHurt) {
        // The list's columns stay on the goods table.
        tw_KeepGoodsLayout(set);
    } else if (table == hThTmp) {
        // A new list while one is shown (the list opened anew in the same place).
        tw_PreparePickedList(false);
        l->db = table;
        modify = false;
    } else {
        modify = false;
    }
    if (modify) {
        g4modifyTable(twGoodsTable, table, 0);
        if (const TblDef* d = u4tblDef(table, set)) {
            g->setFixedCols(std::max<int>(1, d->fixedCols));
            g->setScrollBars(d->scrollBars);
        }
    }
    g4paintTable(twGoodsTable);
    const auto& ranges = u4slotData(dbSlot(table)).ranges;
    if (table == hThTmp) {
        // The published texts: this run's, or the previous list's when it was taken again.
        QString description, orderText;
        std::int32_t flags = 0;
        dbf4readThCriteria(description, orderText, flags);
        if (!orderText.isEmpty()) {
            u4addRange(table, 1, orderText, QStringLiteral("Szukaj ") + orderText, 0, QStringLiteral("TTNaz"), 1,
                       QString(), QString());
        }
        const int colon = description.indexOf(QLatin1Char(':'));
        st7setText(colon >= 0 ? description.mid(colon + 1) : description, 1);
    } else {
        const auto& filters = u4slotData(dbSlot(table)).filters;
        st7setText(filters.empty() ? QString() : filters.front().name, 1);
    }
    st7setText(ranges.empty() ? QString() : u4slotData(dbSlot(table)).ranges.front().name, 0);
    const TblDef* d = u4tblDef(table, set);
    st7setText(d ? d->title : QString(), 2);
    u4useFilter(table, 1);
    u4useRange(table, 1);
    z4top(table);
    g4paintRows(twGoodsTable, g->fixedRows(), g->rows() - g->fixedRows());
    g4fitRows(twGoodsTable);
    g->setRow(g->fixedRows());
    g->setCol(std::min(g->cols() - 1, g->fixedCols()));
    g_shown = table;
}

namespace {

std::int32_t listRecordOfGoods()
{
    // THREC itself: the list's field 3 shows the goods number like every list column.
    FIELD4* threc = dbFields[size_t(hThTmp)][3].field;
    return threc ? std::int32_t(cb::f4long(threc)) : 0;
}

} // namespace

std::int32_t tw_PickedGoodsRecord(std::int32_t listRec)
{
    if (hThTmp == 0 || listRec <= 0) return 0;
    if (z4recNo(hThTmp) == listRec) return listRecordOfGoods();
    db4KeepState keep(hThTmp);
    return z4go(hThTmp, listRec) == 0 ? listRecordOfGoods() : 0;
}

bool tw_PickedGoods()
{
    const std::int32_t rec = listRecordOfGoods();
    if (rec <= 0 || hTowHurt == 0) return false;
    return z4recNo(hTowHurt) == rec || z4go(hTowHurt, rec) == 0;
}

namespace {

// The list row being edited: its goods record, locked by this program from the edit's
// begin, the texts its cells showed then (by field), and the fields the user typed into.
struct PickedEdit {
    std::int32_t rec = 0;
    std::map<int, QString> shown;
    std::set<int> typed;
};
PickedEdit g_pickedEdit;

// The goods record of the list row being written, the data layer's count of refused
// writes when the write began, and the goods fields the write put into the record.
struct PickedWrite {
    std::int32_t rec = 0;
    std::int32_t refused = 0;
    int written = 0;
};
PickedWrite g_pickedWrite;

bool holdsGoodsRecord(std::int32_t rec) { return rec > 0 && z4lockTest(hTowHurt, rec) != 0; }

} // namespace

std::int16_t tw_PickedEditBegins(std::int16_t t, int row, std::int32_t listRec)
{
    g_pickedEdit = {};
    if (hTowHurt == 0 || !tw_PickedGoods()) return 0;
    const std::int32_t rec = z4recNo(hTowHurt);
    // The goods record is locked as the goods table's row edit locks it: a record another
    // station holds refuses the row with the same box, before anything is typed.
    if (z4lock(hTowHurt, rec) != 0) return 50;
    g_pickedEdit.rec = rec;
    // The row shows the record as now locked (another station may have written it since
    // the row was painted), and those texts are what the user's changes are told from.
    if (listRec > 0) g4paintRow(t, listRec, row);
    if (const LiveTbl* l = g4tbl(t); l && l->grid && row < l->grid->rows())
        for (int i = 1; i <= l->colCount && i < l->grid->cols(); ++i)
            if (const int field = l->cols[size_t(i)].field; field > 0)
                g_pickedEdit.shown.emplace(field, l->grid->cellText(row, i));
    return 0;
}

void tw_PickedTyped(int field)
{
    if (g_pickedEdit.rec > 0) g_pickedEdit.typed.insert(field);
}

bool tw_PickedHoldsGoods()
{
    if (g_pickedEdit.rec <= 0 || hTowHurt == 0) return true;
    if (holdsGoodsRecord(g_pickedEdit.rec)) return true;
    // Let go since the edit began (nothing of the row is in it yet): taken again, or the
    // row is not written.
    return z4lock(hTowHurt, g_pickedEdit.rec) == 0;
}

void tw_PickedEditEnds()
{
    if (g_pickedEdit.rec > 0 && hTowHurt) z4unlock(hTowHurt);
    g_pickedEdit = {};
}

void tw_PickedWrite(int field, const QString& text)
{
    // Only what the user changed goes into the goods record: a cell that shows what it
    // showed when the edit began (and was not typed into) leaves its field as stored.
    if (g_pickedEdit.rec > 0 && g_pickedEdit.rec == z4recNo(hTowHurt) && !g_pickedEdit.typed.count(field)) {
        const auto shown = g_pickedEdit.shown.find(field);
        if (shown != g_pickedEdit.shown.end() && shown->second == text) return;
    }
    // The goods record is another station's too: written only under this program's lock,
    // held since the edit began; the flush at the end of the row's write lets it go.
    std::int32_t rec = z4recNo(hTowHurt);
    if (!holdsGoodsRecord(rec)) return;
    z4writeText(text, hTowHurt, field);
    ++g_pickedWrite.written;
}

void tw_PickedWriteBegins()
{
    g_pickedWrite = {};
    if (!tw_PickedGoods()) return;
    g_pickedWrite.rec = z4recNo(hTowHurt);
    g_pickedWrite.refused = z4refusedWrites();
}

bool tw_PickedWriteRefused() { return g_pickedWrite.rec > 0 && z4refusedWrites() != g_pickedWrite.refused; }

void tw_PickedWriteFailed()
{
    const PickedWrite kept = std::exchange(g_pickedWrite, PickedWrite());
    if (kept.rec <= 0 || hTowHurt == 0 || z4recNo(hTowHurt) != kept.rec) return;
    // Only a record written under this program's lock took any of the row's fields: they
    // are dropped and the record read again as stored. The lock stays: the row stays in
    // edit, and its giving up lets it go.
    if (!holdsGoodsRecord(kept.rec)) return;
    z4dropChanges(hTowHurt);
}

void tw_PickedWriteEnds()
{
    g_pickedWrite = {};
    g_pickedEdit = {};
}

bool tw_PickedWroteGoods()
{
    if (!tw_PickedGoods() || g_pickedWrite.rec != z4recNo(hTowHurt)) return false;
    return g_pickedWrite.written > 0 && holdsGoodsRecord(g_pickedWrite.rec);
}

std::int16_t tw_PickedRowRead()
{
    const dbHndl t = hThTmp, h = hTowHurt;
    if (t == 0 || h == 0) return 0;
    if (evntL[0] > 0 && z4recNo(t) != evntL[0]) z4go(t, evntL[0]);
    const std::int32_t rec = listRecordOfGoods();
    if (rec <= 0) {
        ib7msg(QStringLiteral("TT bez numeru rekordu TH !!!"), 0);
        return 0;
    }
    z4go(h, rec);
    return 0;
}

namespace {

// The report definition reads the picked list: its tables name THTMP.
bool readsPickedList(const QString& path)
{
    return ReportSectionHolds(QFile::encodeName(path).toStdString(), "#RELATIONS#", "THTMP");
}

} // namespace

bool tw_PrintOffered(const QString& path) { return tw_PickedListShown() || !readsPickedList(path); }

dbHndl tw_ShownTable() { return g_shown; }

void tw_PickedListResetForTests()
{
    g_shown = 0;
    g_pickedWrite = {};
    g_pickedEdit = {};
}
