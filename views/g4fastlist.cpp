/*
 * Turns an entry picked from a pop-up list into a new column set, filter or range of a grid's
 * table. g4fastListShow fills the list and remembers the grid and the kind; the hooks set by
 * g4fastListInstall bring the list's keys, clicks and focus loss back, and gridFor finds the grid
 * they concern. g4fastListApply then settles the pending row and unsaved memory rows before it
 * dispatches on the kind. Each apply routine raises an event that can refuse the change, looks the
 * table up again, makes the change and repositions before painting. Grid and kind are shared by
 * all windows, so the list shown last sets them.
 */
#include "views/g4fastlist.h"

#include "views/MV_G4.h"
#include "views/MV_G4EV.h"
#include "views/g4internal.h"
#include "views/statusline.h"
#include "views/t2commands.h"
#include "views/tabledefs.h"

#include "data/CB_USER.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/grid.h"
#include "platform/forms/panel3d.h"
#include "platform/forms/screen.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_FRM.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"

#include <QPointer>
#include <algorithm>
#include <memory>

QString g4fastListKind;

using namespace g4;

namespace {

QPointer<forms::Grid> g_grid; // the grid the list was shown for
// Expires with the gridKeyDown handler that owns the token, so the hooks can be installed again
// once that handler has been dropped.
std::weak_ptr<int> g_installed;
bool g_release = false; // a button release on an entry is being handled

forms::Panel3D* panelOf(forms::Form& f) { return f.get<forms::Panel3D>(QStringLiteral("FSTPanel")); }
forms::ListBox* listOf(forms::Form& f) { return f.get<forms::ListBox>(QStringLiteral("FastList")); }

// Setting ListIndex is reported as a click too; the non-zero suppression code keeps
// g4evFastListClick from taking a mere move for a choice.
void select(forms::ListBox& list, int index, int16 code)
{
    G4Suppress s(code);
    list.setListIndex(index);
}

void hidePanel(forms::Form& f)
{
    if (auto* p = panelOf(f)) p->setVisible(false);
}

void focusGrid(forms::Grid& grid)
{
    if (grid.visible()) grid.setFocus();
}

// The grid a list event concerns: the one it was shown for, else the window's active one.
forms::Grid* gridFor(forms::Control& list)
{
    // The remembered grid counts only for a list on the same form, so a list in one window cannot
    // switch a grid in another.
    if (g_grid && &g_grid->parentForm() == &list.parentForm()) return g_grid;
    return list.parentForm().get<forms::Grid>(QStringLiteral("DTable"), t2activeTable(0));
}

// A memory table's rows come again through the memory grids, when the program has them.
std::int16_t readMemoryRows(g4tHandle t)
{
    auto& read = g4hooks().g7readTable;
    // Without the hook the memory rows stay as they are and the answer is 0.
    return read ? read(t, true) : 0;
}

void refill(g4tHandle t, LiveTbl& l)
{
    if (l.kind & G4K_MEMORY)
        readMemoryRows(t);
    else
        g4paintRows(t, 1, l.grid->rows() - 1);
}

// The skip bar carries the same index as its grid; a window without one is passed over.
void syncBar(g4tHandle t, forms::Grid& g)
{
    if (auto* bar = g.parentForm().get<forms::ScrollBar>(QStringLiteral("SSkip"), g.index())) g4syncSkipBar(t, bar);
}

void toFirstRow(forms::Grid& g)
{
    G4Suppress s(1);
    g.setRow(g.fixedRows());
}

// Expects a live table, which g4fastListApply has checked. The title is copied before the event
// because the handler may change or close what the definition belongs to; for the same reason the
// table is looked up again afterwards.
void applyColumnSet(g4tHandle t, int k)
{
    LiveTbl* l = live(t);
    const dbHndl db = l->db;
    const TblDef* d = u4tblDef(db, k);
    const QString title = d ? d->title : QString();
    evntS[1] = title;
    if (raiseEvent(EVNT_COLSET_BEFORE, EVSRC_GENERAL, 0) != 0 || !(l = live(t))) return;
    // Read before the columns change, so that the database can be put back on this record and the
    // rows painted from it; without a record number the painting starts at the top.
    const std::int32_t rec = g4rowRecNo(t, 0);
    g4modifyTable(t, db, k);
    st7setText(title, 2);
    forms::Grid* g = l->grid;
    {
        G4Suppress s(1);
        g->setCols(62);
    }
    if (rec > 0)
        z4go(db, rec);
    else
        z4top(db);
    if (l->kind & G4K_MEMORY) {
        readMemoryRows(t);
    } else {
        g4paintRows(t, 1, g->rows() - 1);
        g4fitRows(t);
    }
    g4paintTable(t);
    {
        G4Suppress s(1);
        g->setRow(g->fixedRows());
        g->setCol(g->fixedCols());
    }
    syncBar(t, *g);
    // The event arrays are shared, and painting may raise events of its own, so the arguments are
    // set afresh for the closing event.
    evntI[0] = t;
    evntI[1] = int16(k);
    evntS[1] = title;
    raiseEvent(EVNT_COLSET_DONE, EVSRC_GENERAL, 0);
    if (!live(t)) return;
    g4selectRow(t);
    focusGrid(*g);
}

void applyFilter(g4tHandle t, int k)
{
    LiveTbl* l = live(t);
    const dbHndl db = l->db;
    const auto& filters = u4slotData(dbSlot(db)).filters;
    // k counts from 1: entry 1 is filters[0], and with three filters k = 4 is refused.
    if (k > int(filters.size())) return;
    const QString name = filters[size_t(k - 1)].name;
    evntS[0] = name;
    evntS[1] = filters[size_t(k - 1)].expression;
    if (raiseEvent(EVNT_FILTER_APPLY, EVSRC_GENERAL, db) != 0 || !(l = live(t))) return;
    const std::int32_t rec = g4rowRecNo(t, 0);
    // The expression is taken from evntS[1] after the event, so a handler can replace it; the name
    // shown was copied earlier and stays.
    z4setFilterExpr(db, evntS[1]);
    st7setText(name, 1);
    {
        forms::WaitCursor hourglass;
        // The first record from the current one on that passes; past the last of them the
        // first that passes at all.
        if (rec <= 0 || z4go(db, rec) != 0 || (z4filterTrue(db) == 0 && z4skip(db, 1) != 0)) z4top(db);
    }
    refill(t, *l);
    toFirstRow(*l->grid);
    syncBar(t, *l->grid);
    g4selectRow(t);
}

void applyRange(g4tHandle t, int k)
{
    LiveTbl* l = live(t);
    const dbHndl db = l->db;
    const auto& ranges = u4slotData(dbSlot(db)).ranges;
    // A range with an empty tag is still listed, which keeps the entry numbers in step with the
    // ranges, but choosing it changes nothing.
    if (k > int(ranges.size()) || ranges[size_t(k - 1)].tag.isEmpty()) return;
    evntS[1] = ranges[size_t(k - 1)].name;
    evntI[0] = std::int16_t(t);
    evntI[1] = std::int16_t(k);
    if (raiseEvent(EVNT_RANGE_APPLY, EVSRC_GENERAL, db) != 0 || !(l = live(t))) return;
    const std::int32_t rec = g4rowRecNo(t, 0);
    u4useRange(db, k);
    // A handler may have changed evntS[1], and with it the text shown; the range applied is still
    // number k.
    st7setText(evntS[1], 0);
    // The old record is kept only if it can be reached and a step back from it succeeds; the step
    // forward then undoes that step. Any other answer starts the table at its top.
    if (rec > 0 && z4go(db, rec) == 0 && z4skip(db, -1) == 0)
        z4skip(db, 1);
    else
        z4top(db);
    toFirstRow(*l->grid);
    refill(t, *l);
    syncBar(t, *l->grid);
    g4selectRow(t);
}

} // namespace

int g4fastListShow(forms::Grid& grid, int left, int top, int width, forms::Control& command, const QString& kind)
{
    (void)command;
    forms::Form& form = grid.parentForm();
    g4fastListSetup(form);
    forms::Panel3D* panel = panelOf(form);
    forms::ListBox* list = listOf(form);
    const dbHndl db = g4tableDb(g4tblOfGridAt(grid.index()));
    list->setWidth(std::max(0, width - 150));
    g4fastListKind = kind;
    {
        // Emptying the list may change its current entry, which must not count as a choice.
        G4Suppress s(845);
        list->clear();
    }
    if (kind == QLatin1String("TBLDEF")) {
        ut7tagSetSection(*list, QStringLiteral("H 10"));
        for (int k = 1; k <= tblDefCount(db); ++k) {
            const TblDef* d = u4tblDef(db, k);
            // A missing definition still gets a blank line, or each later entry would select the
            // wrong column set.
            list->addItem(d ? d->title : QString());
        }
    } else if (kind == QLatin1String("TAG")) {
        ut7tagSetSection(*list, QStringLiteral("H 9"));
        for (const dbRangeDef& r : u4slotData(dbSlot(db)).ranges) list->addItem(r.name);
    } else if (kind == QLatin1String("FILTER")) {
        ut7tagSetSection(*list, QStringLiteral("H 11"));
        for (const dbFilter& f : u4slotData(dbSlot(db)).filters) list->addItem(f.name);
    } else {
        list->addItem(QStringLiteral("NIC"));
    }
    int listHeight = list->listCount() * 210 + 60;

    // Asking again while the panel is open works as a switch: the focus goes back to the grid, and
    // the list's focus loss hides the panel. The list and the kind have been renewed by then.
    if (panel->visible()) {
        focusGrid(grid);
        return 0;
    }
    g_grid = &grid;
    // Keeps the panel from starting left of the screen when the form does: with the form at -200,
    // left is at least 200.
    left = std::max(left, -form.left());
    const int bottom = form.scaleHeight() - 120;
    // A list too tall for the space below top is first moved up, then cut. With bottom 5000 and
    // top 4600, three entries need 690, so top becomes 4310; thirty need 6360, so top becomes 0
    // and the height 5000.
    if (listHeight > bottom - top) top = std::max(0, bottom - listHeight);
    if (listHeight > bottom - top) listHeight = std::max(0, bottom - top);
    list->move(60, 60, list->width(), listHeight);
    panel->move(left, top, list->width() + 120, listHeight + 120);

    panel->zOrder(0);
    panel->setVisible(true);
    if (list->listCount() > 0) select(*list, 0, 845);
    list->setVisible(true);
    list->setFocus();
    return 1;
}

namespace {

// A memory grid is read again by a column set, a filter or a range: its rows changed,
// added or marked for deletion and not yet written would be lost, so the user is asked.
bool mayReadAgain(g4tHandle t)
{
    LiveTbl* l = live(t);
    // A table that is gone answers false, and a table-file grid answers true without a question.
    if (!l || !(l->kind & G4K_MEMORY)) return l != nullptr;
    bool unsaved = l->editState > 0;
    for (std::int16_t s : l->rowStates) unsaved = unsaved || (s & (G4R_EDITED | G4R_NEW | G4R_DELETED));
    if (!unsaved) return true;
    // The table may have gone while the box was open, so a yes counts only if it is still live.
    return ib7ask(
               QStringLiteral("Zmiany wprowadzone w tabeli nie zostały zapisane i zostaną utracone. Czy kontynuować ?"),
               36)
        == IB7_YES
        && live(t);
}

} // namespace

void g4fastListApply(forms::Grid& grid)
{
    forms::ListBox* list = listOf(grid.parentForm());
    // Also covers an empty list, where Enter finds nothing to select.
    if (!list || list->listIndex() < 0) return;
    const int k = list->listIndex() + 1;
    const g4tHandle t = g4tblOfGridAt(grid.index());
    if (!live(t)) return;
    // What was typed into the cell goes into the row first; a row that stays pending keeps
    // the rows where they are.
    if (rowStaysPending(t) || !mayReadAgain(t)) return;
    // The first event of each apply routine finds the table and the entry number here; they are
    // set last because finishing the row may raise events that use the same array.
    evntI[0] = t;
    evntI[1] = int16(k);
    if (g4fastListKind == QLatin1String("TBLDEF"))
        applyColumnSet(t, k);
    else if (g4fastListKind == QLatin1String("FILTER"))
        applyFilter(t, k);
    else if (g4fastListKind == QLatin1String("TAG"))
        applyRange(t, k);
}

void g4evFastListClick(forms::Grid& grid)
{
    if (evntSuppress != 0) return;
    // With the panel hidden first, a focus loss that follows ends at the visibility check in
    // g4evFastListLostFocus.
    hidePanel(grid.parentForm());
    g4fastListApply(grid);
}

void g4evFastListKey(forms::Grid& grid, int& keyCode)
{
    forms::Form& form = grid.parentForm();
    forms::ListBox* list = listOf(form);
    const int key = keyCode;
    // Every key is consumed, even one without a case below, so neither the list nor the form acts
    // on it a second time.
    keyCode = 0;
    if (!list) return;
    const int n = list->listCount(), i = list->listIndex();
    switch (key) {
        case 38:
            // The arrows wrap round. With four entries Up goes from 0 to 3 and Down from 3 to 0;
            // with none selected Up takes 3 and Down takes 0.
            if (n > 0) select(*list, i <= 0 ? n - 1 : i - 1, 456);
            break;
        case 40:
            if (n > 0) select(*list, i < 0 || i >= n - 1 ? 0 : i + 1, 435);
            break;
        case 13:
            if (i < 0 && n > 0) select(*list, 0, 643);
            focusGrid(grid);
            hidePanel(form);
            g4fastListApply(grid);
            break;
        case 27:
            focusGrid(grid);
            hidePanel(form);
            break;
        default: break;
    }
}

// Leaving the list closes it without applying anything.
void g4evFastListLostFocus(forms::Grid& grid)
{
    if (evntSuppress != 0) return;
    forms::Form& form = grid.parentForm();
    if (auto* p = panelOf(form); !p || !p->visible()) return;
    focusGrid(grid);
    hidePanel(form);
    grid.refresh();
}

void g4fastListSetup(forms::Form& form)
{
    auto* panel = panelOf(form);
    if (!panel) {
        panel = form.add<forms::Panel3D>(QStringLiteral("FSTPanel"));
        panel->setVisible(false);
        panel->setBevelOuter(2);
    }
    auto* list = listOf(form);
    // A list that exists is already wired; going on would chain the mouse handler again and one
    // release would apply the entry twice.
    if (list) return;
    list = form.add<forms::ListBox>(QStringLiteral("FastList"), panel);
    list->setTag(QStringLiteral("FL"));
    fr7wireControl(*list);
    // A click is the left button released on an entry; a change of the current entry
    // (which the list reports as a click itself) is not.
    QPointer<forms::ListBox> p(list);
    // Taken after fr7wireControl, so the handler the framework may have set still runs first. It
    // could destroy the list, hence the guarded pointer.
    auto up = list->onMouseUp;
    list->onMouseUp = [p, up](int button, int shift, double x, double y) {
        if (up) up(button, shift, x, y);
        if (!p || button != 1 || p->listIndex() < 0) return;
        if (y < 0 || y >= p->height()) return;
        // The gridClick hook lets a click of this list through only while this is set, which tells
        // a real release from a change of the current entry.
        g_release = true;
        fr7click(*p);
        g_release = false;
    };
}

void g4fastListInstall()
{
    if (!g_installed.expired()) return;
    auto token = std::make_shared<int>(0);
    g_installed = token;
    Fr7Modules& m = fr7modules();
    const QString FL = QStringLiteral("FL");
    {
        // Each hook keeps its predecessor and passes on every prefix but FL, so the handlers
        // installed earlier go on working.
        auto prev = m.gridKeyDown;
        m.gridKeyDown = [prev, FL, token](forms::Control& c, const QString& p, int& k, int& s) {
            if (p != FL) {
                if (prev) prev(c, p, k, s);
                return;
            }
            if (forms::Grid* g = gridFor(c)) g4evFastListKey(*g, k);
        };
    }
    {
        auto prev = m.gridClick;
        m.gridClick = [prev, FL](forms::Control& c, const QString& p) {
            if (p != FL) {
                if (prev) prev(c, p);
                return;
            }
            if (!g_release) return;
            if (forms::Grid* g = gridFor(c)) g4evFastListClick(*g);
        };
    }
    {
        auto prev = m.gridLostFocus;
        m.gridLostFocus = [prev, FL](forms::Control& c, const QString& p) {
            if (p != FL) {
                if (prev) prev(c, p);
                return;
            }
            if (forms::Grid* g = gridFor(c)) g4evFastListLostFocus(*g);
        };
    }
}

// Clears the remembered grid, kind and release mark; the installed hooks stay in place.
void g4fastListResetForTests()
{
    g_grid = nullptr;
    g4fastListKind.clear();
    g_release = false;
}
