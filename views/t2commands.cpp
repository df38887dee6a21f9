/*
 * Carries out the commands of table windows on the active grid and toggles their settings.
 * t2install hands both entry points to the form framework, which calls t2command with a command
 * text or t2toggleSetting with a setting's name. Both go from a grid index to a table handle by
 * the grid map and from there to the live table. Event handlers and hooks that run in between may
 * close that table, so its pointer is fetched again with live() after such calls and the work ends
 * when it is gone.
 */
#include "views/t2commands.h"

#include "views/FsEditFrm.h"
#include "views/MV_G4.h"
#include "views/MV_G4EV.h"
#include "views/g4fastlist.h"
#include "views/g4internal.h"
#include "views/g4print.h"

#include "data/CB_USER.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/grid.h"
#include "platform/forms/maskedit.h"
#include "platform/forms/menu.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_FRM.h"
#include "ui/MV_UTILS.h"

using namespace g4;

namespace {

int g_active = 1;

forms::Grid* gridOf(forms::Form& form, int n) { return form.get<forms::Grid>(QStringLiteral("DTable"), n); }

// The caption of the table's current range ("" when it has none).
QString currentRangeCaption(dbHndl db, int& n)
{
    n = u4getCurRange(db);
    const auto& ranges = u4slotData(dbSlot(db)).ranges;
    if (n < 1 || n > int(ranges.size())) return QString();
    return ranges[size_t(n - 1)].caption;
}

void quickSearch(forms::Form& form, forms::Grid* grid, g4tHandle t, int x, int y, int width)
{
    LiveTbl* l = live(t);
    // A table of kind G4K_MEMORY is not searched; for it, as for a dead handle, just the focus and
    // the repaint at the end are left.
    if (l && !(l->kind & G4K_MEMORY)) {
        const dbHndl db = l->db;
        int n = 0;
        const QString caption = currentRangeCaption(db, n);
        if (!caption.isEmpty() && g4fastEdit(form, x, y, width, caption)) {
            evntS[0] = fsEditFrm().fastEdit->text();
            evntI[0] = int16(n);
            evntI[1] = t;
            const int16 answer = raiseEvent(EVNT_SEEK, EVSRC_GENERAL, dbSlot(db));
            // The program's answer is a set of bits: 1 ends the search here, 2 takes the key from
            // evntS[1] in place of the typed text, 4 skips the search but still repaints. An
            // answer of 6 thus repaints without searching, and the replaced key goes unused.
            const QString key = (answer & 2) ? evntS[1] : fsEditFrm().fastEdit->text();
            if (!(answer & 1) && (l = live(t))) {
                if (!(answer & 4) && z4rangeByKey(db, n, key) > 0) suiteBeep();
                forms::Grid* g = l->grid;
                g4paintRows(t, 1, g->rows() - 1);
                // When the first data row is current already, setting it again would change
                // nothing, so the row change is reported by a direct call.
                if (g->row() == g->fixedRows()) {
                    g4evRowColChange(*g);
                } else {
                    g->setRow(g->fixedRows());
                }
                g4selectRow(t);
            }
        }
    }
    if (grid) {
        grid->setFocus();
        g4invalidateGrid(*grid);
    }
}

void newRow(g4tHandle t)
{
    LiveTbl* l = live(t);
    if (!l) return;
    forms::Grid* g = l->grid;
    // In a G4K_FILE table the last row goes before the new one comes, so the row count stays the
    // same: with 1 fixed row, 12 rows become 11 and then 12 again. A grid with two rows or fewer
    // beyond the fixed ones keeps them.
    if (!(l->kind & G4K_MEMORY) && g->rows() > g->fixedRows() + 2) {
        G4Suppress s(1);
        g->removeItem(g->rows() - 1);
    }
    int row = g->row();
    if (l->kind & G4K_FILE) {
        g4addRow(t, QString(), row);
    } else if (l->kind & G4K_MEMORY) {
        // The blank row comes first and its own edit begins on it, as a new row, so that
        // what is typed into it is written as a new record. The editing phase has begun
        // before: without kind 8 it reads the table again, which would take the row away.
        if (g4hooks().g7beginEditing && !g4hooks().g7beginEditing(t)) return;
        if (!(l = live(t))) return;
        row = g->row();
        auto& st = l->rowStates;
        if (row >= 1) {
            // The states are indexed by grid row and must reach past the row before the insertion:
            // with 2 states and row 3 they grow to 4, and the insertion makes 5, the old state of
            // row 3 now at 4.
            if (int(st.size()) <= row) st.resize(size_t(row) + 1, 0);
            st.insert(st.begin() + row, std::int16_t(0));
        }
        g4addRow(t, QString(), row);
        {
            G4Suppress s(1);
            g->setRow(row);
        }
        const std::int16_t r = g4startRowEdit(t, row);
        if (!(l = live(t))) return;
        // 0 and 10 let the edit stand; another answer takes back both the grid row and its state,
        // which must go together to keep the indexes in step.
        if (r != 0 && r != 10) {
            // Refused: the grid and the row states as they were.
            G4Suppress s(1);
            g->removeItem(row);
            if (row >= 1 && row < int(l->rowStates.size())) l->rowStates.erase(l->rowStates.begin() + row);
            return;
        }
    }
    if (!(l = live(t))) return;
    g4evRowColChange(*l->grid);
    l->grid->refresh();
}

// Grids of the program's live tables by the grid map: the grid index and the handle.
template <class F> void forEachLive(F f)
{
    for (int n = 0; n < int(g4tblOfGrid.size()); ++n) {
        const g4tHandle t = g4tblOfGrid[size_t(n)];
        if (live(t)) f(n, t);
    }
}

} // namespace

int t2activeTable(int n)
{
    // Zero or a negative n just reads the index; the returned one lets a caller restore it.
    const int prev = g_active;
    if (n > 0) g_active = n;
    return prev;
}

void t2command(forms::Control& control, const QString& command, int x, int y, int width)
{
    forms::Form& form = control.parentForm();
    forms::Grid* grid = gridOf(form, g_active);
    const g4tHandle t = g4tblOfGridAt(g_active);
    // Asked before the command is looked at, so a row that stays pending holds back every command,
    // =CLOSE included.
    if (t > 0 && rowStaysPending(t)) return;
    LiveTbl* l = live(t);

    if (command == QLatin1String("=CLOSE")) {
        // A nonzero answer to the closing event keeps the program running.
        if (raiseEvent(EVNT_CLOSING, EVSRC_GENERAL, 0) == 0) appEnd();
    } else if (command == QLatin1String("=TBLREFRESH")) {
        g4refresh(t);
    } else if (command == QLatin1String("=DEFTBL")) {
        if (l && (l->kind & G4K_FILE) && grid) g4fastListShow(*grid, x, y, width, control, QStringLiteral("TBLDEF"));
    } else if (command == QLatin1String("=SORT")) {
        if (l && grid) g4fastListShow(*grid, x, y, width, control, QStringLiteral("TAG"));
    } else if (command == QLatin1String("=FILTER")) {
        if (l && grid) g4fastListShow(*grid, x, y, width, control, QStringLiteral("FILTER"));
    } else if (command == QLatin1String("=SEEK")) {
        quickSearch(form, grid, t, x, y, width);
    } else if (command == QLatin1String("=NEW")) {
        newRow(t);
    } else if (command == QLatin1String("=DEL")) {
        if (l && grid && grid->visible()) {
            g4toggleDeleted(t);
            grid->setFocus();
        }
    } else if (command == QLatin1String("=PRINT") || command == QLatin1String("=VIEW")) {
        // Both commands open the same panel and differ only in its caption and in the value of the
        // preview box.
        const bool view = command == QLatin1String("=VIEW");
        g4printSetup(form);
        if (auto* c = form.get<forms::Label>(QStringLiteral("PrintCaption")))
            c->setCaption(view ? QStringLiteral("Pokaż...") : QStringLiteral("Drukuj..."));
        if (auto* p = form.get<forms::CheckBox>(QStringLiteral("PreviewCheck"))) p->setValue(view ? 1 : 0);
        if (grid) g4printPanel(*grid, x, y);
    }
}

void t2toggleSetting(forms::Control& menuItem, const QString& name)
{
    auto* item = dynamic_cast<forms::Menu*>(&menuItem);
    forms::Form& form = menuItem.parentForm();
    bool ticked = false;
    // TBLBOLD is left out because its tick is worked out from a grid's font after the change. For
    // other names the tick is turned first and its new value is what the branches below apply; a
    // control that is no menu item counts as not ticked.
    if (name != QLatin1String("TBLBOLD") && item) {
        item->setChecked(!item->checked());
        ticked = item->checked();
    }

    if (name == QLatin1String("TBLBOLD")) {
        forEachLive([](int n, g4tHandle t) {
            LiveTbl* l = live(t);
            forms::Grid* g = l->grid;
            const bool bold = !g->font().bold;
            g->setFontBold(bold);
            if (auto* e = g->parentForm().get<forms::MaskEdBox>(QStringLiteral("TEdit"), n)) e->setFontBold(bold);
        });
        if (item) {
            const LiveTbl* first = live(1);
            item->setChecked(first && !first->grid->font().bold);
        }
    } else if (name == QLatin1String("UNDO")) {
        const g4tHandle t = g4tblOfGridAt(1);
        LiveTbl* l = live(t);
        if (l && l->editState > 0) {
            const int row = l->editRow;
            // Cleared before the editor is closed, so that whatever the closing runs finds no edit
            // under way.
            l->editState = 0;
            if (g4hooks().closeEditor) g4hooks().closeEditor(t);
            if (!(l = live(t))) return;
            // The row shows its own record again (a new row: nothing), whatever record
            // the table has been moved to since the edit began.
            paintRowFrom(t, g4rowRecNo(t, row), row);
            if (!(l = live(t))) return;
            if (l->kind & G4K_FILE) {
                // The row edit took the record's lock; nothing is written now, so it goes.
                z4unlock(l->db);
            } else if (row >= 1 && row < int(l->rowStates.size())) {
                // The row is its record again (a new row is no row to write): only the
                // delete marks stay.
                l->rowStates[size_t(row)] &= std::int16_t(G4R_DELETED | G4R_RESTORE);
            }
        }
    } else if (name == QLatin1String("SHOW_DEL")) {
        // Every table at once or none: a row that stays pending keeps all the rows where
        // they are, and the tick as it was.
        bool pending = false;
        // Once one table has a pending row, the short circuit leaves the remaining tables unasked.
        forEachLive([&pending](int, g4tHandle t) { pending = pending || rowStaysPending(t); });
        if (pending) {
            if (item) item->setChecked(!ticked);
            return;
        }
        forEachLive([ticked](int, g4tHandle t) {
            // Ticked means that deleted records are shown, hence 0 for hiding.
            z4hideDeleted(live(t)->db, ticked ? 0 : 1);
            g4refresh(t);
        });
    } else if (name == QLatin1String("SHOW_ICONS")) {
        if (forms::Control* c = form.control(QStringLiteral("IconBox"))) c->setVisible(ticked);
        if (form.windowState() == 2) form.setWindowState(0);
        form.setWidth(form.width() - 15);
    } else if (name == QLatin1String("SHOW_STATUS")) {
        for (const char* n : {"StatusLine", "Spy"})
            if (forms::Control* c = form.control(QString::fromLatin1(n))) c->setVisible(ticked);
        if (form.windowState() == 2) form.setWindowState(0);
        form.setHeight(form.height() + 15);
    } else if (name == QLatin1String("ON_TOP")) {
        if (ticked)
            ut7topmostQuiet(form);
        else
            ut7notTopmost(form);
    }
}

void t2install()
{
    Fr7Modules& m = fr7modules();
    m.standardCommand = [](forms::Control& c, const QString& command, int left, int top, int width) {
        t2command(c, command, left, top, width);
    };
    m.settingsCommand = [](forms::Control& c, const QString& name) { t2toggleSetting(c, name); };
    g4fastEditInstall();
    g4fastListInstall();
    g4printInstall();
}

// The active index outlives a single test, so a test that chose another grid would pass it on to
// the next.
void t2resetForTests() { g_active = 1; }
