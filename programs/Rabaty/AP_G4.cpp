/*
 * Reads and writes matrix cells for the discount program, turns typed discounts into numbers and
 * back, and takes the matrix into edit mode. Cell access works by moving the grid's current cell
 * and putting it back, so it runs under g4busy, which the grid's change handlers test before doing
 * anything. Every change passes through rb4BeginEdit, which must hold the lock and reload the grid
 * before the user's text may count. g4install ties the event handlers to the framework's hooks,
 * choosing each by the prefix it is given.
 */
#include "programs/Rabaty/AP_G4.h"

#include "programs/Rabaty/AA_EVNT.h"
#include "programs/Rabaty/AP_G4EV.h"
#include "programs/Rabaty/RbTblFrm.h"

#include "data/BQ_FMT.h"
#include "data/CB_Z4REC.h"
#include "data/Money.h"
#include "data/T3_DBF.h"

#include "ui/MV_FRM.h"
#include "ui/MV_IBOX.h"
#include "ui/T_ACCESS.h"

#include "platform/forms/grid.h"
#include "platform/text/cp1250.h"

#include <optional>

namespace rabaty {

std::uint16_t g4busy = 0;

QString cellText(forms::Grid& grid, int row, int col)
{
    const int r = grid.row(), c = grid.col();
    if (r == row && c == col) return grid.text();
    // A busy code already in force is kept and 1 is used only when idle. Without a code the moves
    // below would count as the user's own and hide the editor.
    BusyScope busy(g4busy ? g4busy : 1);
    grid.setRow(row);
    grid.setCol(col);
    const QString t = grid.text();
    grid.setRow(r);
    grid.setCol(c);
    return t;
}

void setCellText(forms::Grid& grid, int row, int col, const QString& text)
{
    const int r = grid.row(), c = grid.col();
    BusyScope busy(g4busy ? g4busy : 1);
    grid.setRow(row);
    grid.setCol(col);
    grid.setText(text);
    grid.setRow(r);
    grid.setCol(c);
}

void g4runAction(const QString&) { }
std::int16_t g4colField(forms::Control&, int) { return 0; }
std::int16_t g4gridTable(forms::Control&) { return 0; }
std::int16_t t2activeTable(forms::Control&) { return 1; }

namespace {

std::optional<Money> readValue(const QString& text) { return fm4typedNumber(text); }

} // namespace

QString rb4LocaleNumber(const Money& m) { return fm4formatMask(m, {}); }

Money rb4ReadMoney(const QString& text)
{
    const std::optional<Money> v = readValue(text);
    return v ? *v : Money();
}

QString rb4NormPercent(const QString& text)
{
    Money m;
    if (const std::optional<Money> v = readValue(text)) m = *v;
    // The limit itself is allowed: 100 stays "100%", while 100.01 or -3 falls back to zero and
    // shows as "0%".
    if (m.isNegative() || m.units() > 100 * Money::Scale) m = Money();
    return rb4LocaleNumber(m) + QStringLiteral("%");
}

double rb4CellValue(const QString& text)
{
    const std::optional<Money> v = readValue(text);
    return v ? v->toDouble() : 0.0;
}

bool rb4BeginEdit(forms::Grid& grid)
{
    // Must stay first: this is asked again on nearly every editor key, and a second reload would
    // wipe the changes not yet saved.
    if (rbEditMode) return true;
    if (!a4checkRight(98)) {
        grid.setFocus();
        return false;
    }
    // Noted before the reload, which rebuilds the grid and may leave the cursor elsewhere.
    const int row = grid.row(), col = grid.col();
    // Tries again as long as the user answers Yes; any other answer leaves edit mode off and the
    // grid as it was.
    while (z4lockFile(hRabaty) != 0) {
        suiteBeep();
        if (ib7ask(QStringLiteral("Nie mogę zablokować danych. Prawdopodobnie ktoś edytuje je na innym komuterze. Czy "
                                  "ponowić próbę zablokowania i rozpoczęcia edycji ?"),
                   52)
            != IB7_YES) {
            grid.setFocus();
            return false;
        }
    }
    // Read again under the lock: what another workstation saved until now is what the
    // user edits (a read before the lock could be stale by the time it is held).
    rb4LoadMatrix(grid, true);
    {
        BusyScope busy(115);
        // The last row and column are empty, so with 12 rows only rows 1 to 10 qualify. If the
        // reload brought fewer groups, an old position outside them is dropped.
        if (row < grid.rows() - 1 && col < grid.cols() - 1 && row >= 1 && col >= 1) {
            grid.setRow(row);
            grid.setCol(col);
        }
        g4evSelectCell(grid);
    }
    // The cell's own text is what Esc gives back, not the first cell's of the reload.
    if (RbTblFrm* w = rbWindow()) w->TUndo->setCaption(grid.text());
    // Set only after the lock and the reload, so that each refusal above leaves it off.
    rbEditMode = true;
    return true;
}

void g4install()
{
    Fr7Modules& m = fr7modules();
    m.gridGotFocus = [](forms::Control& c, const QString& p) {
        if (p == QLatin1String("T")) g4evGotFocus(c);
    };
    m.gridLostFocus = [](forms::Control& c, const QString& p) {
        if (p == QLatin1String("T"))
            g4evLostFocus(c);
        else if (p == QLatin1String("E"))
            g4evEditLostFocus(c);
        else if (p == QLatin1String("PL"))
            g4evPrintListLostFocus(c);
        else if (p == QLatin1String("FL"))
            g4evFastListLostFocus(c);
    };
    m.gridClick = [](forms::Control& c, const QString& p) {
        if (p == QLatin1String("T"))
            g4evClick(c);
        else if (p == QLatin1String("PL"))
            g4evPrintListClick(c);
        else if (p == QLatin1String("FL"))
            g4evFastListClick(c);
        else if (p == QLatin1String("FE"))
            g4evFloatEditClick(c);
    };
    m.gridKeyDown = [](forms::Control& c, const QString& p, int& k, int& s) {
        if (p == QLatin1String("T"))
            g4evKeyDown(c, k, s);
        else if (p == QLatin1String("E"))
            g4evEditKeyDown(c, k, s);
        else if (p == QLatin1String("PL"))
            g4evPrintListKeyDown(c, k, s);
        else if (p == QLatin1String("FL"))
            g4evFastListKeyDown(c, k, s);
        else if (p == QLatin1String("FE"))
            g4evFloatEditKeyDown(c, k, s);
    };
    m.gridKeyUp = [](forms::Control& c, int& k, int& s) { g4evKeyUp(c, k, s); };
    // Codes below 32, such as Enter and Esc, open no editor. Any other character replaces the
    // cell's text as the editor's first character, its low byte read as CP1250.
    m.gridKeyPress = [](forms::Control& c, int ascii) {
        if (ascii >= 32) g4evEditOpen(c, QString(QChar(cp1250::toChar(static_cast<unsigned char>(ascii & 0xFF)))));
    };
    m.gridMouse = [](forms::Control& c, bool down, int button, int shift, double x, double y) {
        if (down)
            g4evMouseDown(c, button, shift, x, y);
        else
            g4evMouseUp(c, button, shift, x, y);
    };
    // Answers false for a control that is no grid, leaving row and rows untouched.
    m.gridRow = [](forms::Control& c, int& row, int& rows) {
        auto* g = qobject_cast<forms::Grid*>(&c);
        if (!g) return false;
        row = g->row();
        rows = g->rows();
        return true;
    };
    m.standardCommand = [](forms::Control& c, const QString& command, int left, int top, int width) {
        t2stdCommand(c, command, left, top, width);
    };
    m.settingsCommand = [](forms::Control& c, const QString& command) { t2settingToggle(c, command); };
}

} // namespace rabaty
