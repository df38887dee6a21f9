#pragma once
// The discount program's event hook and its matrix: the discount of every goods group
// (dictionary group 7, the rows) for every contractor group (group 6, the columns) as one
// grid, loaded from RABATY, edited under the file lock of RABATY and saved back in one step
// with every pair written; new groups added from here are registered in the dictionary
// when the matrix is saved.
//
//   rb4LoadMatrix(grid);                  // at start and on "=READ"
//   if (rb4BeginEdit(grid)) ...           // before every change (AP_G4)
//   if (rb4SaveMatrix(grid)) rbEditMode = false;

#include "ui/MV_EVENT.h"

#include <QString>
#include <cstdint>
#include <vector>

class RbTblFrm;
namespace forms {
class Control;
class Grid;
} // namespace forms

namespace rabaty {

struct RbGroup {
    QString name;
    int number = 0; // -1: added in this run, not yet in the dictionary
    QString text2; // rate text of a contractor group, margin of a goods group
};

// The matrix's columns (contractor groups) and rows (goods groups), entry i at index i - 1.
extern std::vector<RbGroup> rbParties;
extern std::vector<RbGroup> rbGoods;
// On while this program holds the file lock of RABATY and the matrix may differ from it.
extern bool rbEditMode;
// On while an added group waits for the save.
extern bool rbAddedGroups;
// The program's report bit (the print panel lists the reports whose kind carries it).
constexpr std::int32_t rbReportBit = 16;

// The window (nullptr before the start made it).
RbTblFrm* rbWindow();
void rbSetWindow(RbTblFrm* window);

bool rb4LoadGroups();
// `underLock`: the table's file lock, taken for edit mode, is kept (the matrix is read
// under it); otherwise the table's locks are released.
void rb4LoadMatrix(forms::Grid& grid, bool underLock = false);
// False when a group could not be added to the dictionary or a pair not written: edit mode
// and the lock stay, nothing is lost from the grid.
bool rb4SaveMatrix(forms::Grid& grid);
void rb4FillSelection(forms::Grid& grid);
void rb4NewPartyGroup(forms::Grid& grid);
void rb4NewGoodsGroup(forms::Grid& grid);
// The contractor group's rate text of a typed answer ("0,15" gives "0.15%", "-3" "0%").
QString rb4RateText(const QString& answer);
// The goods group's margin text of a typed answer ("12,5%" gives "12").
QString rb4MarginText(const QString& answer);
// The save question: Yes, No or Cancel (IB7_*).
int rb4SaveQuestion();

void rb4Command(const QString& command);
void rb4DdeCommand();
void t2stdCommand(forms::Control& control, const QString& command, int left, int top, int width);
void t2settingToggle(forms::Control& control, const QString& command);

void mirvaEvent(int16& code, int16& source, int16& handle, int16& result);

// Tests: forgets the state.
void rbResetForTests();

namespace rbseam {
// The append of the n-th pair of the next saves fails (0: none).
void failAppendAt(int n);
} // namespace rbseam

} // namespace rabaty
