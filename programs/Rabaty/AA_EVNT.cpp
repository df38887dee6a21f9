/*
 * Shows a discount matrix, one row per goods group and one column per contractor group, and writes
 * it back to hRabaty. rb4LoadMatrix fills rbGoods, rbParties and the grid; edits then stay in the
 * grid cells and those lists until rb4SaveMatrix gives new groups their dictionary numbers and
 * stores a record per cell. Grid positions and list positions must stay in step: row r is
 * rbGoods[r - 1], column c is rbParties[c - 1]. rbEditMode marks unsaved work and decides whether
 * writing, reloading and closing go ahead or ask. mirvaEvent routes menu, DDE, printing and
 * closing events to these functions.
 */
#include "programs/Rabaty/AA_EVNT.h"

#include "programs/Rabaty/AP_G4.h"
#include "programs/Rabaty/AP_G4EV.h"
#include "programs/Rabaty/RbTblFrm.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/Money.h"
#include "data/T3_DBF.h"
#include "data/T3_DBUTL.h"
#include "data/dictionary.h"

#include "ui/PlugFrm.h"
#include "ui/MV_FRM.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_ICONS.h"
#include "ui/MV_UTILS.h"
#include "ui/T_ACCESS.h"

#include "platform/forms/grid.h"
#include "platform/forms/screen.h"

#include <QRegularExpression>
#include <optional>

namespace rabaty {

// A number of -1 marks a group added on screen that has no dictionary entry yet; rb4SaveMatrix
// replaces it with the number the dictionary returns.
std::vector<RbGroup> rbParties;
std::vector<RbGroup> rbGoods;
bool rbEditMode = false;
// Makes rb4SaveQuestion mention the new groups. It is cleared by a load, or in a save once both
// lists have been entered in the dictionary.
bool rbAddedGroups = false;

namespace {

// Not owned here. It may be null, so loading skips text measuring and captions without a window,
// and commands do nothing.
RbTblFrm* g_window = nullptr;
// The cell count at which one append is made to fail, counted from 1 through the matrix; 0 turns
// it off.
int g_failAppendAt = 0;

constexpr int kPartyGroup = 6;
constexpr int kGoodsGroup = 7;

// Numbers each entry by its position from 1, so after a load a group's number equals its grid row
// or column. The second text stays empty because only groups added on screen need it when they are
// saved.
std::vector<RbGroup> loadGroup(int group)
{
    std::vector<RbGroup> list;
    const int n = slow4groupSize(fl4.branchId, group);
    for (int i = 1; i <= n; ++i) list.push_back({slow4getText(fl4.branchId, group, i, 6), i, QString()});
    return list;
}

// The cursor of the grid for the length of a scope: put back where it still exists.
class KeepCursor {
public:
    explicit KeepCursor(forms::Grid& g) : g_(g), row_(g.row()), col_(g.col()) { }
    // Row 0 and column 0 are headings and the last row and column are blank, so a position is
    // restored only between them. In a grid of 5 rows that means rows 1 to 3.
    ~KeepCursor()
    {
        BusyScope busy(115);
        if (row_ >= 1 && row_ < g_.rows() - 1) g_.setRow(row_);
        if (col_ >= 1 && col_ < g_.cols() - 1) g_.setCol(col_);
    }

private:
    forms::Grid& g_;
    int row_, col_;
};

// Without a window there is no text to measure with, so the column keeps its width.
void headColumn(forms::Grid& g, int c, const QString& name)
{
    g.setColAlignment(c, 2);
    g.setFixedAlignment(c, 2);
    setCellText(g, 0, c, name);
    if (g_window) g.setColWidth(c, g_window->textWidth(name) + 60);
}

} // namespace

RbTblFrm* rbWindow() { return g_window; }
void rbSetWindow(RbTblFrm* window) { g_window = window; }

// Both lists need at least one entry; otherwise there is no matrix to show and the caller gets
// false.
bool rb4LoadGroups()
{
    rbParties = loadGroup(kPartyGroup);
    if (rbParties.empty()) return false;
    rbGoods = loadGroup(kGoodsGroup);
    return !rbGoods.empty();
}

// With underLock the caller keeps the lock on hRabaty; otherwise it is released here. The edit
// flag is cleared either way, so a caller that is starting an edit has to set it after this call.
void rb4LoadMatrix(forms::Grid& g, bool underLock)
{
    if (!rb4LoadGroups()) {
        suiteBeep();
        ib7setNext(0, 0, QStringLiteral("NOGROUP"));
        ib7msg(QStringLiteral("Brak grup(y) w słowniku."), 16);
        return;
    }
    forms::WaitCursor hourglass;
    BusyScope busy(111);
    if (!underLock) z4unlock(hRabaty);
    rbEditMode = false;
    rbAddedGroups = false;
    const int rows = int(rbGoods.size()) + 1, cols = int(rbParties.size()) + 1;
    g.setRedraw(false);
    // The fixed counts go to 0 while the grid is resized and return to 1 for the headings
    // afterwards.
    g.setFixedRows(0);
    g.setFixedCols(0);
    g.setRows(rows);
    g.setCols(cols);
    g.setFixedRows(1);
    g.setFixedCols(1);
    g.setRow(0);
    g.setCol(0);
    g.setPicture(g_window ? g_window->TabOpis->picture() : QPixmap());
    // The heading column is at least 1125 wide and fits the longest goods name plus 60: a name
    // measuring 1300 asks for 1360. A column that is already wider is left as it is.
    int col0 = 1125;
    for (int r = 1; r < rows; ++r) {
        const QString& name = rbGoods[size_t(r - 1)].name;
        setCellText(g, r, 0, name);
        if (g_window) col0 = std::max(col0, g_window->textWidth(name) + 60);
    }
    if (g.colWidth(0) < col0) g.setColWidth(0, col0);
    if (g.rowHeight(0) < 375) g.setRowHeight(0, 375);
    for (int c = 1; c < cols; ++c) headColumn(g, c, rbParties[size_t(c - 1)].name);
    // Grid positions can be passed as group numbers here because loadGroup has just numbered both
    // lists by position. The save cannot assume this for added groups and reads the number from
    // the list.
    for (int r = 1; r < rows; ++r)
        for (int c = 1; c < cols; ++c)
            setCellText(g, r, c, rb4LocaleNumber(du4discountPct(fl4.branchId, r, c)) + QStringLiteral("%"));
    // Adds the blank last row and column after the data is filled in. With 3 goods groups the grid
    // grows from 4 rows to 5, and the data ends at rows() - 2, which is 3; the save, fill and add
    // functions rely on that limit.
    g.setRows(rows + 1);
    g.setCols(cols + 1);
    setCellText(g, rows, 0, QString());
    g.setRow(1);
    g.setCol(1);
    g4evSelectCell(g);
    if (g_window) g_window->TUndo->setCaption(g.text());
    g.setRedraw(true);
}

// Works in two stages: new groups first, since the records are keyed by their numbers, then the
// cells. On false the caller leaves rbEditMode set, so the user can save again.
bool rb4SaveMatrix(forms::Grid& g)
{
    const QString note
        = QStringLiteral("Nie można w tej chwili dodać nowych grup do słownika. Prosze spróbować za chwilę.");
    for (RbGroup& e : rbGoods) {
        if (e.number != -1) continue;
        const int n = slow4addEntry(fl4.branchId, kGoodsGroup, e.name, e.text2, QString(), QString(), false, QString(),
                                    QString());
        if (n < 0) {
            ib7setNext(0, 0, QStringLiteral("NOADDGRTOW"));
            ib7note(note);
            return false;
        }
        // Stored at once, so if a later group fails, the next save skips this one instead of
        // adding it twice.
        e.number = n;
    }
    for (RbGroup& e : rbParties) {
        if (e.number != -1) continue;
        const int n = slow4addEntry(fl4.branchId, kPartyGroup, e.name, e.text2, QString(), QString(), false, QString(),
                                    QString());
        if (n < 0) {
            ib7setNext(0, 0, QStringLiteral("NOADDGROS"));
            suiteBeep();
            ib7note(note);
            return false;
        }
        e.number = n;
    }
    rbAddedGroups = false;
    bool ok = true;
    {
        BusyScope busy(112);
        KeepCursor cursor(g);
        forms::WaitCursor hourglass;
        const dbHndl h = hRabaty;
        const int fIdlan = z4fieldNumber(h, QStringLiteral("IDLAN"));
        const int fGtow = z4fieldNumber(h, QStringLiteral("GTOW"));
        const int fGos = z4fieldNumber(h, QStringLiteral("GOS"));
        const int fRabat = z4fieldNumber(h, QStringLiteral("RABAT"));
        const int fInfo = z4fieldNumber(h, QStringLiteral("INFO"));
        int pair = 0;
        for (int r = 1; ok && r <= g.rows() - 2; ++r) {
            const int goods = rbGoods[size_t(r - 1)].number;
            for (int c = 1; ok && c <= g.cols() - 2; ++c) {
                ++pair;
                const int party = rbParties[size_t(c - 1)].number;
                const Money value = rb4ReadMoney(cellText(g, r, c));
                z4setFilterExpr(h, QString());
                // Each number is padded with spaces to 3 places, so goods 5 and party 12 give the
                // branch followed by "  5 12". The padding keeps the two numbers apart in the key.
                const QString key = fl4.branchId + QStringLiteral("%1%2").arg(goods, 3).arg(party, 3);
                // A pair already on file has just its rate replaced; a pair not found gets a new
                // record with its key fields filled in.
                if (z4seek(h, QStringLiteral("RaTowOs"), key) == 0) {
                    z4writeDouble(value.toDouble(), h, fRabat);
                } else {
                    // The simulated failure switches itself off as it fires, so saving again can
                    // succeed. It is tested before z4appendBlank, so no record is appended in that
                    // case.
                    const bool failed = g_failAppendAt > 0 && pair == g_failAppendAt;
                    if (failed) g_failAppendAt = 0;
                    if (failed || z4appendBlank(h) <= 0) {
                        ok = false;
                        break;
                    }
                    z4writeStr(fl4.branchId, h, fIdlan);
                    z4writeLong(goods, h, fGtow);
                    z4writeLong(party, h, fGos);
                    z4writeDouble(value.toDouble(), h, fRabat);
                    z4writeStr(QString(), h, fInfo);
                }
                // A failed flush ends both loops through their conditions.
                if (z4flushRec(h) < 0) ok = false;
            }
        }
        // When a cell failed, the lock is not released here. Cells written before the failure are
        // found by their key on the next save and rewritten, not duplicated.
        if (ok) {
            // The whole matrix is written: the file lock ends with it.
            ok = z4flush(h) >= 0;
            z4unlock(h);
        }
    }
    g.setFocus();
    if (!ok) {
        suiteBeep();
        ib7msg(QStringLiteral("Nie udało się zapisać wszystkich rabatów w tabeli. Rabaty pozostają w edycji: proszę "
                              "zapisać je ponownie."),
               16);
        return false;
    }
    return true;
}

// A negative rate becomes zero, and the text always ends in a percent sign.
QString rb4RateText(const QString& answer)
{
    Money m = rb4ReadMoney(answer);
    if (m.isNegative()) m = Money();
    return m.toText() + QStringLiteral("%");
}

// Unlike the rate, a margin keeps its minus sign and gets no percent sign. An answer that is no
// number counts as zero.
QString rb4MarginText(const QString& answer)
{
    const std::optional<Money> v = fm4typedNumber(answer);
    return rb4LocaleNumber(v ? *v : Money());
}

void rb4FillSelection(forms::Grid& g)
{
    // A selection dragged upwards has its start below its end, so the corners are sorted: from row
    // 4 to row 2 gives 2 to 4. They are read before rb4BeginEdit and set again after it, so the
    // fill uses the area the user marked.
    const int r0 = std::min(g.selStartRow(), g.selEndRow()), r1 = std::max(g.selStartRow(), g.selEndRow());
    const int c0 = std::min(g.selStartCol(), g.selEndCol()), c1 = std::max(g.selStartCol(), g.selEndCol());
    if (!rb4BeginEdit(g)) return;
    {
        BusyScope busy(113);
        g.setSelStartRow(r0);
        g.setSelEndRow(r1);
        g.setSelStartCol(c0);
        g.setSelEndCol(c1);
    }
    ib7setNext(0, 0, QStringLiteral("RABIN"));
    const QString answer = ib7input(
        QStringLiteral("Rabat do wstawienia do zaznaczonych komórek tabeli:"),
        QStringLiteral("Podaj rabat, który ma być wstawiony do zaznaczonych komórek tabelki."), QStringLiteral("0%"));
    if (answer.isEmpty()) return;
    const QString text = rb4NormPercent(answer);
    BusyScope busy(113);
    KeepCursor cursor(g);
    // Clipped to the data cells. In a grid of 5 rows, a selection of rows 0 to 4 fills rows 1 to
    // 3.
    for (int r = std::max(1, r0); r <= std::min(r1, g.rows() - 2); ++r)
        for (int c = std::max(1, c0); c <= std::min(c1, g.cols() - 2); ++c) setCellText(g, r, c, text);
}

// Both answers are collected and checked before the grid is touched, so a cancelled or refused
// answer adds no column.
void rb4NewPartyGroup(forms::Grid& g)
{
    if (!a4checkRight(68) || !rb4BeginEdit(g)) return;
    ib7setNext(0, 0, QStringLiteral("ADDGROS"));
    const QString name = ib7input(QStringLiteral("Podaj nazwę nowej grupy kontrahentów:"),
                                  QStringLiteral("Wpisz nazwę dla nowej grupy konrahentów."), QString());
    if (name.isEmpty()) return;
    ib7setNext(0, 0, QStringLiteral("ADDGROS%"));
    const QString rate = ib7input(
        QStringLiteral("Podaj wysokość dosetek karnych dla grupy kontrahentów ") + name + QStringLiteral(":"),
        QStringLiteral("Wpisz wysokość odsetek karnych naliczanych od zaległości z płatnością."),
        QStringLiteral("34%"));
    if (rate.isEmpty()) return;
    // A rate that is no number is refused with its box, and no group is added.
    if (!fm4typedNumber(rate)) {
        z4refuseNumberText(rate, QStringLiteral("Odsetki karne"));
        return;
    }
    g.setFocus();
    BusyScope busy(114);
    KeepCursor cursor(g);
    // The old blank column becomes the new group and the added one is the new blank. With 4
    // columns the count becomes 5 and the group takes column 3.
    g.setCols(g.cols() + 1);
    const int c = g.cols() - 2;
    headColumn(g, c, name);
    for (int r = 1; r <= g.rows() - 2; ++r) setCellText(g, r, c, QStringLiteral("0%"));
    // Appended last to match the new column. Until a save the group exists just in this list and
    // the grid, and a reload drops it.
    rbParties.push_back({name, -1, rb4RateText(rate)});
    rbAddedGroups = true;
}

void rb4NewGoodsGroup(forms::Grid& g)
{
    if (!a4checkRight(69) || !rb4BeginEdit(g)) return;
    ib7setNext(0, 0, QStringLiteral("ADDGRTOW"));
    const QString name = ib7input(QStringLiteral("Podaj nazwę nowej grupy towarów:"),
                                  QStringLiteral("Wpisz nazwę dla nowej grupy towarów."), QString());
    if (name.isEmpty()) return;
    ib7setNext(0, 0, QStringLiteral("ADDGRMAR"));
    const QString margin
        = ib7input(QStringLiteral("Podaj domyślną marżę dla towarów z grupy ") + name + QStringLiteral(":"),
                   QStringLiteral("Wpisz marżę w procentach."), QStringLiteral("10%"));
    if (margin.isEmpty()) return;
    if (!fm4typedNumber(margin)) {
        z4refuseNumberText(margin, QStringLiteral("Marża"));
        return;
    }
    g.setFocus();
    BusyScope busy(114);
    KeepCursor cursor(g);
    g.setRows(g.rows() + 1);
    const int r = g.rows() - 2;
    // This row was the blank last one until now, so it takes the height of the row above, and the
    // new blank row is set to 5000.
    g.setRowHeight(r, g.rowHeight(r - 1));
    g.setRowHeight(r + 1, 5000);
    setCellText(g, r, 0, name);
    for (int c = 1; c <= g.cols() - 2; ++c) setCellText(g, r, c, QStringLiteral("0%"));
    rbGoods.push_back({name, -1, rb4MarginText(margin)});
    rbAddedGroups = true;
}

// The callers save on Yes, discard on No, and treat any other answer as a cancel.
int rb4SaveQuestion()
{
    QString title = QStringLiteral("Rabaty były zmieniane i nie zostały zapisane, czy zapisać?");
    if (rbAddedGroups)
        title += QStringLiteral("\n\nDodano również nowe grupy, które zarejestrowane zostaną dopiero w momencie zapisu "
                                "rabatów...");
    ib7setNext(0, 0, QStringLiteral("RABSAVE"));
    return ib7ask(title, 35);
}

// --- Commands ----------------------------------------------------------------------------------

void rb4Command(const QString& command)
{
    RbTblFrm* w = g_window;
    if (!w) return;
    forms::Grid& g = *w->DTable1;
    if (command == QLatin1String("=WRITE")) {
        if (!rbEditMode) {
            // Nothing was changed since the last load: writing it back without the lock
            // would overwrite what another workstation saved meanwhile.
            suiteBeep();
            return;
        }
        // The flag stays set after a failed save, so the command can be repeated and closing still
        // asks.
        if (rb4SaveMatrix(g)) rbEditMode = false;
    } else if (command == QLatin1String("=READ")) {
        // A reload replaces the grid and both lists. A failed save or a cancelled question
        // therefore returns before it, with the edits still on screen.
        if (rbEditMode) {
            const int a = rb4SaveQuestion();
            if (a == IB7_YES) {
                if (!rb4SaveMatrix(g)) return;
            } else if (a != IB7_NO) {
                return;
            }
        }
        rb4LoadMatrix(g);
        rbEditMode = false;
        g.setFocus();
    } else if (command == QLatin1String("NEWGRTOW")) {
        rb4NewGoodsGroup(g);
    } else if (command == QLatin1String("NEWGROS")) {
        rb4NewPartyGroup(g);
    } else if (command == QLatin1String("COPYRABAT")) {
        rb4FillSelection(g);
    } else if (command == QLatin1String("FION")) {
        w->mIkony->setChecked(!w->mIkony->checked());
        // State 2 is left before the window is given an explicit position and size below.
        if (w->windowState() == 2) w->setWindowState(0);
        w->IconBox->setVisible(w->mIkony->checked());
        w->move(w->left(), w->top(), w->width() - 15, w->height());
        w->arrange();
    }
}

// The request arrives in evntS[0] and a reply goes back in evntS[1]; APP_STATE answers with an
// empty text.
void rb4DdeCommand()
{
    const QString text = evntS[0];
    const QString verb = ut7item(text, 1).trimmed();
    RbTblFrm* w = g_window;
    if (verb == QLatin1String("APP_STATE")) {
        evntS[1] = QString();
    } else if (verb == QLatin1String("SHOWICON") && w) {
        const int n = ut7item(text, 2).trimmed().toInt();
        // Finds the icon whose H section in its tag equals the requested number, skipping missing
        // controls and tags without that section. A match at index 16 ends the search without
        // scrolling.
        for (int i = 0; i <= 16; ++i) {
            forms::Control* c = w->control(QStringLiteral("FastIcon"), i);
            if (!c || !ut7tagHas(c->tag(), QStringLiteral("H"))) continue;
            if (ut7tagSection(c->tag(), QStringLiteral("H")).trimmed().toInt() != n) continue;
            if (i <= 15) fi7scrollTo(*w, i);
            break;
        }
    } else if (verb == QLatin1String("MOVE") && w) {
        ut7placeWindow(*w, ut7item(text, 2).trimmed());
    }
}

void t2stdCommand(forms::Control&, const QString& command, int, int top, int)
{
    RbTblFrm* w = g_window;
    if (command == QLatin1String("=CLOSE")) {
        evntS[0] = QString();
        // Closing is put to mirvaEvent first; a result other than 0 keeps the program running.
        if (raiseEvent(EVNT_CLOSING, EVSRC_GENERAL, 0) == 0) appEnd();
    } else if ((command == QLatin1String("=PRINT") || command == QLatin1String("=VIEW")) && w) {
        const bool preview = command == QLatin1String("=VIEW");
        w->PrintCaption->setCaption(preview ? QStringLiteral("Pokaż...") : QStringLiteral("Drukuj..."));
        g4evPrintPanel(*w->DTable1, top, preview);
    }
}

void t2settingToggle(forms::Control&, const QString&) { }

// A result of 0 lets the action go on. Printing without right 6 gives -1, and a closing that is
// cancelled or whose save fails gives 1.
void mirvaEvent(int16& code, int16&, int16&, int16& result)
{
    result = 0;
    switch (code) {
        case EVNT_PRINT_PANEL:
            if (!a4checkRight(6)) result = -1;
            break;
        case EVNT_DDE_COMMAND: rb4DdeCommand(); break;
        case EVNT_COMMAND:
        case EVNT_MENU: rb4Command(evntS[0]); break;
        case EVNT_CLOSING: {
            // At the suite's end (also a change of user) the edits are not offered for
            // saving: a Yes would save them after the next user logged in.
            if (!rbEditMode || !g_window || plugSuiteEnds()) break;
            const int a = rb4SaveQuestion();
            if (a == IB7_YES)
                result = rb4SaveMatrix(*g_window->DTable1) ? 0 : 1;
            else if (a != IB7_NO)
                result = 1;
            break;
        }
        default: break;
    }
}

// Forgets the window without deleting it; the caller still has to dispose of it.
void rbResetForTests()
{
    rbParties.clear();
    rbGoods.clear();
    rbEditMode = false;
    rbAddedGroups = false;
    g_window = nullptr;
    g_failAppendAt = 0;
    g4busy = 0;
}

namespace rbseam {
// Takes effect only if the nth cell has no record yet. With 2 contractor groups, n = 3 is row 2,
// column 1; if that pair is already on file, the setting stays armed for the next save.
void failAppendAt(int n) { g_failAppendAt = n; }
} // namespace rbseam

} // namespace rabaty
