/*
 * Keeps the full texts of a grid row's memo fields in one buffer shared by the calls below, and
 * lets the user edit one of them in a window laid over the cell. Reading or clearing a row sets up
 * the buffer, a confirmed edit replaces a single slot, and the write passes the slots on and
 * empties them. A write does nothing without a read, clear or confirmed edit since the previous
 * one, because writing drops the changed mark.
 */
#include "uiext/AA_MEMO.h"

#include "views/FsEditFrm.h"
#include "views/MemoEdit.h"
#include "views/g4editor.h"

#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"

#include "ui/MV_EVENT.h"
#include "ui/MV_UTILS.h"

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/grid.h"
#include "platform/forms/screen.h"

#include <array>

namespace {

constexpr int kSlots = 60;
constexpr std::int32_t kNewRow = -1;

struct MemoBuffer {
    std::array<QString, kSlots + 1> slot; // slot n for field n
    bool changed = false;
    // The record whose texts the slots hold (kNewRow after a clear): a write goes only
    // into that record, so that texts read for another row shown meanwhile never land
    // in the record being written.
    std::int32_t record = 0;
};

MemoBuffer g_buf;

bool fromGrid(int source) { return source == EVSRC_GRID; }

bool isMemo(dbHndl h, int field)
{
    // The range test comes first because callers index the slots with the field number right after
    // it. Memo fields numbered above 60 count as ordinary ones.
    return field >= 1 && field <= kSlots && dbFldKind(h, field).startsWith(QLatin1Char('M'));
}

// Cuts at whichever break comes first: "ab\r\ncd" has CR at 2 and LF at 3 and gives "ab". A text
// that starts with a break gives an empty line.
QString firstLine(const QString& text)
{
    const qsizetype cr = text.indexOf(QLatin1Char('\r'));
    const qsizetype lf = text.indexOf(QLatin1Char('\n'));
    qsizetype end = text.size();
    if (cr >= 0) end = cr;
    if (lf >= 0 && lf < end) end = lf;
    return text.left(end);
}

QString heading(const forms::Grid& grid)
{
    QString t = grid.cellText(0, grid.col());
    qsizetype i = 0;
    while (i < t.size() && t.at(i).unicode() <= 32) ++i;
    return t.mid(i);
}

// The editor's place: over the cell editor, inside the screen.
void place(MemoEdit& w, const forms::MaskEdBox& editor)
{
    forms::Form& form = editor.parentForm();
    int left = editor.left() + form.left();
    int top = editor.top() + form.top();
    if (const auto* panel = form.get<forms::Panel3D>(QStringLiteral("Panel"), editor.index())) {
        left += panel->left();
        top += panel->top();
    }
    // Only the right and bottom edges are corrected: on a screen 12000 wide, an editor 5000 wide
    // asked for at 9000 goes to 7000.
    if (left + w.width() > forms::Screen::width()) left = forms::Screen::width() - w.width();
    if (top + w.height() > forms::Screen::height()) top = forms::Screen::height() - w.height();
    w.move(left, top);
}

} // namespace

void memo7ClearBuf(dbHndl, int source)
{
    if (!fromGrid(source)) return;
    g_buf.slot.fill(QString());
    g_buf.changed = true;
    g_buf.record = kNewRow;
}

void memo7ReadRow(dbHndl h, int source)
{
    if (!fromGrid(source) || h == 0) return;
    for (int n = 1; n <= kSlots; ++n)
        if (isMemo(h, n)) g_buf.slot[size_t(n)] = z4readText(h, n);
    g_buf.changed = true;
    g_buf.record = z4recNo(h);
}

std::int16_t memo7EditCell(dbHndl h, int source)
{
    if (!fromGrid(source) || h == 0) return 0;
    const int field = evntI[2];
    if (!isMemo(h, field)) return 0;
    auto* editor = qobject_cast<forms::MaskEdBox*>(evntO[0]);
    auto* grid = qobject_cast<forms::Grid*>(evntO[1]);
    QString& kept = g_buf.slot[size_t(field)];
    const QString typed = evntS[0];

    MemoEdit& w = memoEdit();
    // One typed character unlike the text's first starts a new text with it; anything
    // else opens the whole text.
    const bool fresh = typed.size() == 1 && (kept.isEmpty() || typed.at(0) != kept.at(0));
    // With "Hello" kept, typing "X" opens the editor on "X" with the caret after it, while typing
    // "H" opens "Hello" with the caret at the start.
    w.eText->setText(fresh ? typed : kept);
    w.eText->setSelStart(fresh ? 1 : 0);
    if (grid) w.setCaption(QStringLiteral("Edycja pola ") + heading(*grid));
    if (editor) place(w, *editor);
    // Cleared before the window is shown, otherwise a 1 left by an earlier confirmed edit would
    // turn a cancel into a confirmation.
    g4fastEditAnswer = 0;
    ut7showForm(w, 1);

    std::int16_t result;
    if (g4fastEditAnswer == 1) {
        const QString text = w.eText->text();
        // An emptied text keeps the stored one: only texts are written back.
        if (!text.isEmpty()) kept = text;
        evntS[1] = firstLine(text);
        if (grid) grid->setText(evntS[1]);
        g_buf.changed = true;
        result = 2;
    } else {
        if (grid) grid->setText(firstLine(kept));
        result = 1;
    }
    if (editor) g4closeEditor(*editor);
    g4releaseEditor();
    if (grid) {
        grid->refresh();
        if (grid->visible()) grid->setFocus();
    }
    return result;
}

void memo7WriteRow(dbHndl h, int source)
{
    if (!fromGrid(source) || h == 0 || !g_buf.changed) return;
    // Dropped before the writing, so a second copy event for the same row writes nothing.
    g_buf.changed = false;
    const bool own = g_buf.record == kNewRow || g_buf.record == z4recNo(h);
    for (int n = 1; n <= kSlots; ++n) {
        QString& s = g_buf.slot[size_t(n)];
        if (own && !s.isEmpty() && isMemo(h, n)) z4writeText(s, h, n);
        // Emptied even when the record does not match, so texts held for record 12 are discarded,
        // not kept, when record 15 is written.
        s.clear();
    }
}

QString memo7Slot(int field) { return field >= 1 && field <= kSlots ? g_buf.slot[size_t(field)] : QString(); }

void memo7ResetForTests() { g_buf = MemoBuffer(); }
