#pragma once
// The discount program's grid layer in place of the framework's grid engine: the entry
// points the framework's dispatch and help balloons call (most do nothing here, as the
// matrix is no live table), the busy code that stops the grid's and the editor's own
// events while the program changes them, the cell helpers, the normalising of a typed
// discount and the entry into edit mode.

#include "data/Money.h"

#include <QString>
#include <cstdint>

namespace forms {
class Control;
class Grid;
} // namespace forms

namespace rabaty {

// 0 when idle; 1 row and column change, 2 key handling, 35 font change, 66 layout, 111
// loading, 112 saving, 113 filling a selection, 114 adding a group, 115 restoring the
// cursor.
extern std::uint16_t g4busy;

// Sets the busy code for its lifetime and puts the previous one back.
class BusyScope {
public:
    explicit BusyScope(std::uint16_t code) : old_(g4busy) { g4busy = code; }
    ~BusyScope() { g4busy = old_; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    std::uint16_t old_;
};

// The text of a cell and writing it, the current cell put back afterwards (under the
// busy code in force).
QString cellText(forms::Grid& grid, int row, int col);
void setCellText(forms::Grid& grid, int row, int col, const QString& text);

// Entry points of the framework's grid engine.
void g4runAction(const QString& text);
std::int16_t g4colField(forms::Control& grid, int col);
std::int16_t g4gridTable(forms::Control& grid);
std::int16_t t2activeTable(forms::Control& form);

// A typed discount as the cell shows it: the value read (digits, "." "," or the locale's
// separator as decimal point) in the locale's number form followed by "%"; a value that
// does not read, above 100 or negative gives "0%".
QString rb4NormPercent(const QString& text);
// A value in the locale's number form ("12,5"); a text read as a value (0 when it does
// not read: digits kept, "." "," or the locale's separator as decimal point).
QString rb4LocaleNumber(const Money& m);
Money rb4ReadMoney(const QString& text);
// The value of a cell's text (0 when it does not read).
double rb4CellValue(const QString& text);
// True when edit mode is on or now begins (right 98, the matrix reloaded with the cursor
// put back, the file lock of RABATY); false when refused or abandoned.
bool rb4BeginEdit(forms::Grid& grid);

// Registers the grid layer in fr7modules() (prefixes "T", "E", "FL", "PL", "FE" and the
// standard commands "F" and "SM").
void g4install();

} // namespace rabaty
