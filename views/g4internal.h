#pragma once
// What the grid engine's source files share among themselves.

#include "platform/forms/screen.h"
#include "views/MV_G4.h"

#include <QPixmap>
#include <array>
#include <functional>

namespace g4 {

extern std::array<LiveTbl, g4maxLive + 1> liveSlots;
// Rows were painted below an empty row: the next such request does nothing.
extern bool trimGuard;
extern int rowChangeMark;

// The live table when its slot holds a table and its grid still exists.
LiveTbl* live(g4tHandle t);
int gridIndex(const forms::Control* grid);
int onePixelX();
int onePixelY();

// Keeps the grid's current cell: puts Row and Col back at the end, all moves made
// under a non-zero evntSuppress.
class CellKeeper {
public:
    CellKeeper(forms::Grid* g, int16 code);
    ~CellKeeper();
    CellKeeper(const CellKeeper&) = delete;
    CellKeeper& operator=(const CellKeeper&) = delete;

private:
    forms::Grid* g_;
    int row_, col_;
    G4Suppress s_;
};

// One cell's text, read or written by making it current (under suppression).
QString cellText(forms::Grid* g, int r, int c);
void setCell(forms::Grid* g, int r, int c, const QString& text);
QPixmap delMark(const LiveTbl& l);

// A grid property the grid refused, reported as the old run-time errors were.
struct GridError {
    int number;
    QString text;
};
void must(bool ok);
// Runs a step; an error inside it shows "<operation>:<number>,<text>[,<step>]" in the
// plain box and the work goes on.
void guardStep(const char* operation, const QString& step, const std::function<void()>& body);

// 0 left, 1 right, 2 centre by an alignment kind text.
int alignOfKind(const QString& kind);
QString alignKindOf(const LiveTbl& l, int col);

// Paints a row from record recNo taken as it is: 0 is a row without a record, which
// the program may still fill (event 1 answered with bit 2) and is blanked otherwise.
int paintRowFrom(g4tHandle t, std::int32_t recNo, int row);

// Finishes the pending row edit; true when the row stays pending, so that nothing may
// move the rows under it nor the user off it: the finish answered bit 4 (a refused or
// failed write), or the program kept the edit at event 60 (g4rowedit.cpp).
bool rowStaysPending(g4tHandle t);

// The grid events' helpers (MV_G4EV.cpp).
// The live table of the grid (or skip bar, label) of the control's index.
g4tHandle tableOfControl(const forms::Control& c);
// The flag word of a column's field; 0 for column 0, the filler and fields beyond the list.
int colFlags(const LiveTbl& l, int col);
// Moves the current column right past read-only columns, wrapping to FixedCols once and
// stopping there at the second overrun. The caller holds evntSuppress.
void skipReadOnlyRight(LiveTbl& l);
// Event 8 for the current cell: the grid in evntO(1), the live table in evntI(0), the
// row and column in evntI(3) and evntI(4).
void announceCell(g4tHandle t);

} // namespace g4
