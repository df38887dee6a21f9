// The in-place cell editor: opening it over a cell, its change and key handlers, the
// conversion of the edited text, closing, the mask and the repaint of the band of rows
// around the current one.
#include "views/g4editor.h"

#include "views/MV_C7.h"
#include "views/MV_G4EV.h"
#include "views/g4internal.h"

#include "data/BQ_FMT.h"
#include "data/CB_HOOKS.h"
#include "data/CB_Z4FLD.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/grid.h"
#include "platform/forms/maskedit.h"
#include "platform/forms/screen.h"
#include "ui/MV_FRM.h"
#include "ui/MV_UTILS.h"

#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <functional>

using namespace g4;

namespace {

// Runs the text box that floats over the current grid cell. g4beginCellEdit starts the row edit if
// needed, places the box and calls g4evEditChange, which raises the change event and opens the
// lookup list. Enter, an arrow, lost focus or a command then sends the text through g4editedText
// into the cell, and g4closeEditor hides the box. g4edInstall must run first to connect these
// steps to the grid and form hooks. They share this flag, which makes g4repaintEditBand invalidate
// the whole grid. Events can remove the table, so live() is asked again after them.
bool g_fullRepaint = false;

// Either bit bars a column from editing: flags of 0x10, 0x100 or both give a nonzero result
// against 0x110.
constexpr std::int16_t kNotEditable = 0x10 | 0x100;

// The editor's index is taken as its grid's index; a negative one, as for a control outside an
// array, counts as 0.
g4tHandle tableOfEditor(const forms::Control& editor) { return g4tblOfGridAt(std::max(editor.index(), 0)); }

forms::MaskEdBox* editorOf(g4tHandle t)
{
    return qobject_cast<forms::MaskEdBox*>(g4companion(t, QStringLiteral("TEdit")));
}
forms::Control* frameOf(g4tHandle t) { return g4companion(t, QStringLiteral("TEdBack")); }
forms::Control* skipOf(g4tHandle t)
{
    // A skip control set on the table itself goes before the companion found by name.
    LiveTbl* l = live(t);
    if (l && l->skip) return l->skip;
    return g4companion(t, QStringLiteral("SSkip"));
}

// The label's caption holds the cell's text from before the edit. It is found by name on the form,
// so the form's grids share it, and only one edit's old text can be kept at a time.
forms::Label* undoLabel(const forms::Control& c) { return c.parentForm().get<forms::Label>(QStringLiteral("TUndo")); }
QString undoText(const forms::Control& c)
{
    forms::Label* u = undoLabel(c);
    return u ? u->caption() : QString();
}

// Columns count from 1; one outside 1 to g4maxCols gives field 0 instead of reading past the
// array.
int fieldOfCol(const LiveTbl& l, int col) { return col >= 1 && col <= g4maxCols ? l.cols[size_t(col)].field : 0; }
std::int16_t flagsOfCol(const LiveTbl& l, int col) { return dbFldFlags(l.db, fieldOfCol(l, col)); }

// Keeps what stands before the first carriage return or tab: in "ab", tab, "cd", return the tab is
// at 2 and the return at 5, so "ab" remains.
QString cutText(const QString& text)
{
    int end = int(text.size());
    const int cr = text.indexOf(QLatin1Char('\r'));
    const int tab = text.indexOf(QLatin1Char('\t'));
    if (cr >= 0) end = std::min(end, cr);
    if (tab >= 0) end = std::min(end, tab);
    return text.left(end);
}

// Only hides. The lookup list and the skip control are left alone, which is why ending an edit
// goes through g4closeEditor.
void hideBoth(g4tHandle t, forms::MaskEdBox& editor)
{
    editor.setVisible(false);
    if (forms::Control* f = frameOf(t)) f->setVisible(false);
}

void enableSkip(g4tHandle t, bool on)
{
    if (forms::Control* s = skipOf(t)) s->setEnabled(on);
}

// The column's lookup list, opened or updated for the editor's text.
void openList(g4tHandle t, forms::MaskEdBox& editor, int field, std::int16_t answer)
{
    LiveTbl* l = live(t);
    // Bit 0x10 in the change event's answer lets the program keep the list from opening.
    if (!l || (answer & 0x10)) return;
    C7Hooks& h = c7hooks();
    const std::int16_t list = h.fieldList ? h.fieldList(l->db, field) : std::int16_t(0);
    if (list == 0) return;
    if (h.setBackCtrl) h.setBackCtrl(list, l->grid.data());
    if (h.boxOpen) h.boxOpen(list, editor, 0);
}

// The table must be live, as it is used unchecked. After the event the caller must check the table
// and the editor again, and finds a replacement text in evntS[1].
std::int16_t raiseChanged(g4tHandle t, forms::MaskEdBox& editor)
{
    LiveTbl* l = live(t);
    evntO[0] = &editor;
    evntO[1] = l->grid.data();
    evntS[0] = editor.text();
    evntI[0] = t;
    evntI[2] = std::int16_t(fieldOfCol(*l, l->grid->col()));
    return raiseEvent(EVNT_TEXT_CHANGED, EVSRC_GRID, l->db);
}

// Stores the editor's text into the current cell; the program's answer.
std::int16_t storeText(g4tHandle t, forms::MaskEdBox& editor)
{
    LiveTbl* l = live(t);
    if (!l) return 0;
    std::int16_t answer = 0;
    const int col = l->grid->col();
    const QString text = g4editedText(editor.text(), t, col, answer);
    // The conversion can raise program events, so the table is looked up again before its grid is
    // written.
    if (!(l = live(t))) return answer;
    G4Suppress s(2);
    l->grid->setText(text);
    return answer;
}

// Set while a typed text is being stored. Moving the focus can bring g4evEditLostFocus back into
// takeTyped, and without this flag the same text would be converted twice.
bool g_taking = false;

// The text typed into the open cell editor of a table, taken into the row as Enter takes it
// (converted and checked, without moving on to the next column) and the editor closed: every
// road that ends the editor or finishes the row passes here first, so that the row's own rules
// then write or refuse what the user typed. An editor holding the cell's text as it was is only
// closed. `toGrid` gives the focus back to the grid (a command); a click elsewhere keeps the
// focus where the user put it. False when the table went away meanwhile.
bool takeTyped(g4tHandle t, bool toGrid)
{
    LiveTbl* l = live(t);
    if (!l || !l->grid || g_taking) return l != nullptr;
    forms::MaskEdBox* editor = editorOf(t);
    if (!editor || !editor->visible()) return true;
    forms::Grid* grid = l->grid;
    QPointer<forms::MaskEdBox> self(editor);
    // An untouched text raises no conversion or validation events.
    if (editor->text() == undoText(*editor)) {
        G4Suppress s(2);
        g4closeEditor(*editor);
        return live(t) != nullptr;
    }
    g_taking = true;
    {
        G4Suppress s(2);
        const std::int16_t answer = storeText(t, *editor);
        if (!live(t)) {
            g_taking = false;
            return false;
        }
        // Answer bit 8 asks that the focus be left where it is.
        if (toGrid && !(answer & 8)) grid->setFocus();
        if (self) g4closeEditor(*editor);
    }
    g_taking = false;
    if (c7hooks().stopAll) c7hooks().stopAll();
    if (!live(t)) return false;
    g4selectRow(t);
    g4repaintEditBand(*grid);
    return true;
}

// Before a command runs on the form: the typed texts of its grids' editors are taken.
bool takeTypedText(forms::Form& form)
{
    // Stops at the first table that goes away during the storing; commandBegins then answers
    // false. The size is read anew on each pass because events run inside the loop.
    for (int n = 0; n < int(g4tblOfGrid.size()); ++n) {
        const g4tHandle t = g4tblOfGrid[size_t(n)];
        LiveTbl* l = live(t);
        if (!l || !l->grid || &l->grid->parentForm() != &form) continue;
        if (!takeTyped(t, true)) return false;
    }
    return true;
}

} // namespace

// Despite its name this does not touch the editor: it only makes the next band repaints cover the
// whole grid until the flag is cleared.
void g4holdEditor() { g_fullRepaint = true; }
void g4releaseEditor() { g_fullRepaint = false; }
bool g4editorHeld() { return g_fullRepaint; }

std::optional<Money> g4typedNumber(const QString& text, const QString& where)
{
    // Set before the text is examined and not cleared here, whatever the outcome.
    g4holdEditor();
    return z4typedNumber(text, where);
}

// Fills the grid hooks outright but chains the form hooks: the handler found there is kept as prev
// and still gets the controls that are not cell editors. A handler installed later wraps these in
// turn.
void g4edInstall()
{
    G4Hooks& h = g4hooks();
    h.holdEditor = [](g4tHandle) { g4holdEditor(); };
    h.releaseEditor = [](g4tHandle) { g4releaseEditor(); };
    h.closeEditor = [](g4tHandle t) {
        if (forms::MaskEdBox* e = editorOf(t)) g4closeEditor(*e);
    };
    h.takeTypedCell = [](g4tHandle t) { return takeTyped(t, true); };
    h.repaintBand = [](g4tHandle t) {
        if (LiveTbl* l = live(t)) g4repaintEditBand(*l->grid);
    };
    h.prepareEditor = [](g4tHandle t) {
        LiveTbl* l = live(t);
        forms::MaskEdBox* e = editorOf(t);
        if (!l || !e) return;
        // The mask comes first because g4editorSetMask also empties the text.
        g4editorSetMask(*e);
        G4Suppress s(35);
        e->setText(cutText(l->grid->text()));
    };
    h.beginCellEdit = [](g4tHandle t, const QString& text, int caret) {
        LiveTbl* l = live(t);
        forms::MaskEdBox* e = editorOf(t);
        if (l && e) g4beginCellEdit(*l->grid, *e, text, caret);
    };
    Fr7Modules& m = fr7modules();
    const QString E = QStringLiteral("E");
    {
        auto prev = m.commandBegins;
        // The earlier handler is asked first; if it refuses, the typed texts are not taken and the
        // command does not begin. No earlier handler counts as consent.
        m.commandBegins = [prev](forms::Form& form) { return (!prev || prev(form)) && takeTypedText(form); };
    }
    {
        auto prev = m.gridKeyDown;
        m.gridKeyDown = [prev, E](forms::Control& c, const QString& p, int& k, int& s) {
            auto* e = qobject_cast<forms::MaskEdBox*>(&c);
            // Both the prefix and the control's type must fit; anything else goes to the earlier
            // handler.
            if (p == E && e)
                g4evEditKeyDown(*e, k, s);
            else if (prev)
                prev(c, p, k, s);
        };
    }
    {
        auto prev = m.gridLostFocus;
        m.gridLostFocus = [prev, E](forms::Control& c, const QString& p) {
            auto* e = qobject_cast<forms::MaskEdBox*>(&c);
            if (p == E && e)
                g4evEditLostFocus(*e);
            else if (prev)
                prev(c, p);
        };
    }
}

// Opens the editor on the grid's current cell. It is hidden first, so every early return leaves no
// editor over the cell. textIn may differ from the cell's text, for instance when a typed
// character starts the edit; the cell's own text goes to the undo label.
void g4beginCellEdit(forms::Grid& grid, forms::MaskEdBox& editor, const QString& textIn, int caretIn)
{
    const g4tHandle t = g4tableOfGrid(&grid);
    LiveTbl* l = live(t);
    if (!l) return;
    hideBoth(t, editor);
    const int col = grid.col();
    // Three separate bars: the column's flags, the table's option bit 2 and a read-only table
    // kind. They are tested before the row edit starts, so a barred cell does not put the row into
    // edit.
    if ((flagsOfCol(*l, col) & kNotEditable) || (l->options & 2) || (l->kind & G4K_READONLY)) return;
    if (l->editState == 0) {
        if (g4startRowEdit(t, grid.row()) < 0) {
            // Refused (a record another station holds, or the program): the user is back
            // on the row with the focus on the grid, where the key that tried is spent; a
            // focus left nowhere by the message box would hand the key to the window,
            // which would try the row again.
            if (live(t) && grid.visible()) {
                G4Suppress s(674);
                grid.setFocus();
            }
            return;
        }
        // Starting the row can run program code, so the table and the column's flags are checked
        // once more.
        if (!(l = live(t))) return;
        if (flagsOfCol(*l, grid.col()) & kNotEditable) return;
    }
    // The property makes the wiring happen once per editor. Without it each opening would wrap
    // onChange again, and one keystroke would raise the change event several times.
    if (!editor.property("g4edWired").toBool()) {
        editor.setProperty("g4edWired", true);
        QPointer<forms::MaskEdBox> e(&editor);
        std::function<void()> prev = editor.onChange;
        editor.onChange = [e, prev] {
            if (e) g4evEditChange(*e);
            if (prev) prev();
        };
    }
    const QString text = cutText(textIn);
    // A negative caret means the end of the text: for "12.5", -1 and 9 both give 4, while 1 stays
    // 1.
    const int caret = caretIn < 0 ? int(text.size()) : std::min(caretIn, int(text.size()));
    {
        G4Suppress s(674);
        // Read before the editor gets its text, because Esc and a refused text put this value
        // back.
        const QString before = grid.text();
        if (forms::Label* u = undoLabel(grid)) u->setCaption(before);
        if (c7hooks().setEntryText) c7hooks().setEntryText(before);
        g4editorSetMask(editor);
        editor.setSelText(text);
        // Inserting under the mask may give a different text; then the whole text is set directly.
        if (editor.text() != text) editor.setText(text);
    }
    // Over the cell, the frame two pixels further out on every side.
    const int px = forms::Screen::twipsPerPixelX(), py = forms::Screen::twipsPerPixelY();
    const int row = grid.row();
    const int left = grid.left() + grid.colPos(col) + 3 * px;
    const int top = grid.top() + grid.rowPos(row) + (grid.borderStyle() != 0 ? 2 : 1) * py;
    // Four pixels narrower than the column, but at least one pixel: at 15 twips a pixel a column
    // of 1500 gives 1440, and one of 30 gives 15 rather than -30. The frame adds the four pixels
    // back, so it is 1500 wide again.
    const int width = std::max(grid.colWidth(col) - 4 * px, px);
    const int height = std::max(grid.rowHeight(row) - 2 * py, py);
    editor.move(left, top, width, height);
    forms::Control* frame = frameOf(t);
    if (frame) {
        frame->move(left - 2 * px, top - 2 * py, width + 4 * px, height + 4 * py);
        frame->setVisible(true);
    }
    editor.setVisible(true);
    // The frame is raised before the editor; the other way round it would cover the text box.
    if (frame) frame->zOrder(0);
    editor.zOrder(0);
    {
        G4Suppress s(674);
        editor.setFocus();
    }
    // Stays disabled while the editor is open; g4closeEditor enables it again.
    enableSkip(t, false);
    editor.setSelStart(caret);
    {
        // g4evEditChange returns at once while evntSuppress is not 0, so the first change pass,
        // which may open the list, runs under 0.
        G4Suppress s(0);
        g4evEditChange(editor);
    }
    if (live(t)) g4repaintEditBand(grid);
}

// Handles each change of the text: starts the row edit if none is open, lets the program answer,
// then opens or updates the list. A refusal restores the cell's text and closes the editor.
void g4evEditChange(forms::MaskEdBox& editor)
{
    if (evntSuppress != 0) return;
    const g4tHandle t = tableOfEditor(editor);
    LiveTbl* l = live(t);
    if (!l || !editor.visible()) return;
    forms::Grid* grid = l->grid;
    QPointer<forms::MaskEdBox> self(&editor);
    std::int16_t answer = 0;
    int field = 0;
    bool refused = false;
    {
        G4Suppress s(834);
        try {
            if (l->editState == 0) {
                g_fullRepaint = false;
                // Starting the row edit may alter the editor, so the text and caret are saved and
                // put back.
                const QString kept = editor.text();
                const int caret = editor.selStart();
                if (g4startRowEdit(t, grid->row()) < 0) {
                    refused = true;
                } else if (self && live(t)) {
                    editor.setText(kept);
                    editor.setSelStart(caret);
                    g4repaintEditBand(*grid);
                }
            } else {
                fr7skipFocus = 0;
            }
            if (!self || !(l = live(t))) return;
            if (!refused) {
                field = fieldOfCol(*l, grid->col());
                answer = raiseChanged(t, editor);
                if (!self || !live(t)) return;
                if (answer & 1) editor.setText(undoText(editor));
                // Tested after bit 1, so with both bits set the program's replacement wins over
                // the old text.
                if (answer & 2) editor.setText(evntS[1]);
            }
        } catch (...) {
            // An exception from the row start or the program's handler ends like a refusal and
            // does not travel on into the control's change event.
            refused = true;
        }
        if (refused && self && live(t)) {
            // The mask goes first, so that it cannot alter the cell's text being put back.
            editor.setMask(QString());
            editor.setText(grid->text());
        }
    }
    if (!self || !live(t)) return;
    if (refused) {
        g4closeEditor(editor);
        if (live(t) && grid->visible()) {
            grid->setFocus();
            g4repaintEditBand(*grid);
        }
        return;
    }
    openList(t, editor, field, answer);
    if (self) editor.emptyUndo();
}

// A key handled here is set to 0 so that it goes no further; other keys pass unchanged. Each key
// first drops the full-repaint flag, and a branch that scrolls or leaves the row sets it again.
void g4evEditKeyDown(forms::MaskEdBox& editor, int& keyCode, int& shift)
{
    const g4tHandle t = tableOfEditor(editor);
    LiveTbl* l = live(t);
    if (!l) return;
    forms::Grid* grid = l->grid;
    QPointer<forms::MaskEdBox> self(&editor);
    g_fullRepaint = false;
    switch (keyCode) {
        case 13: {
            std::int16_t answer;
            {
                G4Suppress s(2);
                answer = storeText(t, editor);
                if (!(answer & 8)) grid->setFocus();
                if (self) g4closeEditor(editor);
            }
            keyCode = 0;
            if (!(l = live(t))) return;
            // Answer bit 4 keeps the user in this column after the text is stored.
            if (!(answer & 4)) {
                int b = grid->col();
                bool found = false;
                if (shift == 0) {
                    // The last grid column is left out: with 6 columns and the current one 2, only
                    // 3 and 4 are tried. Columns with flag 0x20 are passed over here although
                    // g4beginCellEdit would open them.
                    for (int c = b + 1; c <= grid->cols() - 2; ++c) {
                        if (flagsOfCol(*l, c) & (0x10 | 0x20 | 0x100)) continue;
                        b = c;
                        found = true;
                        break;
                    }
                }
                if (found) {
                    G4Suppress s(2);
                    grid->setCol(b);
                    g4showCol(t);
                } else {
                    // The grid's own Enter finishes the row and goes on in the next one.
                    int k = 13, sh = 1;
                    g4evKeyDown(*grid, k, sh);
                    g_fullRepaint = true;
                }
            }
            if (c7hooks().stopAll) c7hooks().stopAll();
            if (!live(t)) return;
            g4selectRow(t);
            g4repaintEditBand(*grid);
            return;
        }
        case 27: {
            {
                G4Suppress s(2);
                // Only this cell goes back to its old text; the row edit that was begun stays
                // open.
                grid->setText(undoText(editor));
                grid->setFocus();
                if (self) g4closeEditor(editor);
            }
            keyCode = 0;
            return;
        }
        case 38:
        case 40: {
            const bool down = keyCode == 40;
            keyCode = 0;
            std::int16_t answer;
            {
                G4Suppress s(2);
                grid->setFocus();
                answer = self ? storeText(t, editor) : 0;
                // Taken: the row's finish below must not take it a second time.
                if (self) g4closeEditor(editor);
            }
            if (!(l = live(t))) return;
            bool move = !(answer & 4);
            if (move) {
                // A row that stays pending keeps the user, and the rows, where they are.
                G4Suppress s(2);
                if (rowStaysPending(t) || !(l = live(t))) move = false;
            }
            if (move) {
                // The move itself runs under 0, unlike the storing above, which runs under 2.
                G4Suppress s(0);
                const bool memory = l->kind & G4K_MEMORY;
                const int first = grid->fixedRows();
                if (!down) {
                    if (grid->row() > first) {
                        // On the first data row a memory grid stays put, while other grids scroll
                        // their records by one instead.
                        grid->setRow(grid->row() - 1);
                        if (memory) g4showRow(t);
                    } else if (!memory) {
                        g4scroll(t, -1);
                        g4syncSkipBar(t, nullptr);
                        g_fullRepaint = true;
                    }
                } else {
                    // The last grid row is not entered: with 12 rows, row 10 is the lowest one
                    // reached, and from there a non-memory grid scrolls.
                    if (grid->row() < grid->rows() - 2) {
                        grid->setRow(grid->row() + 1);
                        if (memory) g4showRow(t);
                    } else if (!memory) {
                        g4scroll(t, 1);
                        g4syncSkipBar(t, nullptr);
                        // Puts the current row back on the lowest one after the scroll, but not
                        // above the first data row: with 2 rows and 1 fixed, the larger of 0 and 1
                        // is taken.
                        grid->setRow(std::max(grid->rows() - 2, first));
                        g_fullRepaint = true;
                    }
                }
            }
            if (!live(t)) return;
            G4Suppress s(2);
            g4selectRow(t);
            if (self) g4closeEditor(editor);
            g4repaintEditBand(*grid);
            return;
        }
        // Insert raises the change event for the text as it stands, which opens the list without
        // any typing.
        case 45: {
            std::int16_t answer;
            int field;
            {
                G4Suppress s(2);
                field = fieldOfCol(*l, grid->col());
                answer = raiseChanged(t, editor);
                if (!self || !live(t)) return;
                if (answer == 1) editor.setText(undoText(editor));
                if (answer == 2) editor.setText(evntS[1]);
            }
            openList(t, editor, field, answer);
            return;
        }
        default: return;
    }
}

void g4evEditLostFocus(forms::MaskEdBox& editor)
{
    // A set counter means the focus loss was caused by the code itself, as when g4closeEditor
    // hides a focused editor. It is spent on one loss, so the next one counts.
    if (fr7skipFocus > 0) {
        fr7skipFocus = 0;
        return;
    }
    // The focus going into the editor's own open list leaves the editor open.
    if (c7hooks().listHasFocus && c7hooks().listHasFocus(editor)) return;
    // A click into another cell, row or box of the window, or Tab: the typed text goes into
    // the row before the editor closes.
    QPointer<forms::MaskEdBox> self(&editor);
    takeTyped(tableOfEditor(editor), false);
    // Does nothing more if the editor was closed above; it still closes one that takeTyped passed
    // over.
    if (self) g4closeEditor(editor);
}

// Turns the typed text into the text to store, by the field's kind and flags. Answer bits 1 (keep
// the old text) and 2 (take evntS[1]) are applied here; bits 4 and 8 are left for the callers,
// which decide on moving and focus.
QString g4editedText(const QString& text, g4tHandle t, int col, std::int16_t& answer)
{
    answer = 0;
    LiveTbl* l = live(t);
    if (!l) return text;
    const int field = fieldOfCol(*l, col);
    const std::int16_t flags = dbFldFlags(l->db, field);
    const QString undo = undoText(*l->grid);
    if (flags & kNotEditable) return undo;
    evntS[0] = text;
    evntI[0] = t;
    evntI[2] = std::int16_t(field);
    evntS[4] = col >= 1 && col <= g4maxCols ? l->cols[size_t(col)].tag : QString();
    const QString kind = dbFldKind(l->db, field);
    QString result;
    // For kinds beginning with V the program does the whole conversion: it finds the text in
    // evntS[0] and leaves the result there.
    if (kind.startsWith(QLatin1Char('V'))) {
        answer = raiseEvent(EVNT_C7_NODEF, EVSRC_GRID, l->db);
        result = evntS[0];
    } else if (kind.startsWith(QLatin1Char('R'))) {
        return xr7fieldText(text, l->db, std::int16_t(field));
    } else if (z4refusedTypedNumber(text, l->db, field)) {
        // A text that is no number: refused with its box, the cell keeps what it held.
        g4holdEditor();
        // Bit 1 alone also tells the caller nothing about staying, so Enter still moves on from
        // the refused cell.
        answer = 1;
        return undo;
    } else {
        result = fm4fieldText(text, kind);
        if (result.isEmpty()) {
            // An empty result takes the field's default under flag 1; only without that flag does
            // flag 2 ask the program.
            if (flags & 1) {
                result = dbFldDefault(l->db, field);
            } else if (flags & 2) {
                answer = raiseEvent(EVNT_C7_DEFAULT, EVSRC_GRID, l->db);
                if (answer & 1) result = undo;
                if (answer & 2) result = evntS[1];
            }
        }
        if (flags & 0x80) {
            // The slots are filled again because an earlier event may have changed them. The
            // program now sees the converted text, and its answer replaces the one from the
            // default event.
            evntS[0] = result;
            evntI[0] = t;
            evntI[2] = std::int16_t(field);
            answer = raiseEvent(EVNT_C7_VALIDATE, EVSRC_GRID, l->db);
        }
    }
    if (answer & 1) result = undo;
    if (answer & 2) result = evntS[1];
    return result;
}

void g4closeEditor(forms::MaskEdBox& editor)
{
    const g4tHandle t = tableOfEditor(editor);
    LiveTbl* l = live(t);
    // A tag with "L" is closed even when the editor is hidden, and its list is closed with it.
    // Without the tag a hidden editor is left alone, so closing twice does no harm.
    if (ut7tagHas(editor.tag(), QStringLiteral("L"))) {
        if (c7hooks().stopAll) c7hooks().stopAll();
        if (c7hooks().boxClose) c7hooks().boxClose(0, editor);
        hideBoth(t, editor);
        enableSkip(t, true);
        if ((l = live(t))) {
            g4invalidateGrid(*l->grid);
            l->grid->refresh();
        }
    } else if (editor.visible()) {
        // Hiding a focused editor makes it lose the focus; the mark stops g4evEditLostFocus from
        // storing the text again.
        if (editor.hasFocus()) fr7skipFocus = 1001;
        hideBoth(t, editor);
        // If no focus loss used up the mark, it is cleared here, or the next real one would be
        // ignored.
        if (fr7skipFocus == 1001) fr7skipFocus = 0;
        enableSkip(t, true);
        if ((l = live(t))) g4repaintEditBand(*l->grid);
    }
}

void g4hideEditor(forms::MaskEdBox& editor) { hideBoth(tableOfEditor(editor), editor); }

void g4editorSetMask(forms::MaskEdBox& editor)
{
    const g4tHandle t = tableOfEditor(editor);
    LiveTbl* l = live(t);
    if (!l) return;
    G4Suppress s(35);
    // The old column's mask is taken off before the text is emptied and the new mask set.
    if (!editor.mask().isEmpty()) editor.setMask(QString());
    editor.setText(QString());
    const int col = l->grid->col();
    const QString mask = g4editMask(t, col);
    editor.setMask(mask);
    // The editor takes the field's whole width (a memo has none).
    const int len = g4fieldLen(t, col);
    const bool memo = dbFldKind(l->db, fieldOfCol(*l, col)).startsWith(QLatin1Char('M'));
    // The length limit is set only without a mask: a field of 30 gives 30, a memo or a length
    // below 1 gives 0.
    if (mask.isEmpty()) editor.setMaxLength(memo || len < 1 ? 0 : len);
}

void g4repaintEditBand(forms::Grid& grid)
{
    if (g_fullRepaint) {
        g4invalidateGrid(grid);
        return;
    }
    const int py = forms::Screen::twipsPerPixelY();
    int y = 1;
    for (int r = 0; r < grid.fixedRows(); ++r) y += grid.rowHeight(r) / py + 1;
    // Sums pixel heights, plus one per row for the grid line, down to the row before the current
    // one. With 17-pixel rows, one fixed row, top row 1 and current row 4, y is 1 + 18 + 36 = 55,
    // and the update covers 60 pixels from 52, enough for rows 3 to 5.
    for (int r = grid.topRow(); r <= grid.row() - 2; ++r) y += grid.rowHeight(r) / py + 1;
    g4validateGrid(grid);
    if (QWidget* w = grid.widget()) w->update(QRect(0, y - 3, w->width(), 3 * (grid.rowHeight(grid.row()) / py) + 9));
}

void g4edResetForTests() { g_fullRepaint = false; }
