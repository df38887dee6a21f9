#pragma once
// The ledger's views of KPiR on the main window: the book (view 0), the sales and purchase
// registers (1, 2) and the month summary (10); the switch of views, months and registers,
// the month's state with what it allows, the sums grid under the ledger grid, the book's
// heading pictures and column numbers, the computed columns, and the month summary with
// the six figures typed by hand.

#include "data/BQ_DBLIST.h"
#include "data/Money.h"

#include <QString>
#include <cstdint>

// --- Views and months ---------------------------------------------------------------------
// 0, or -1 when the grid panel is shown and its pending row cannot be written (nothing
// changes). A non-empty month ("yyyymmdd") becomes the current month.
std::int16_t tb4ShowMonth(const QString& month);
// 0, or -1 with a pending row that cannot be written.
std::int16_t tb4SetView(int tab);
void tb4ApplyColumnSet();
void tb4EnableForView();
// Event 108: 0 outside the register views, 1 in them.
std::int16_t tb4SwitchRegister(int n);
void tb4ShowMonthState();
// Event 105: 0, or 2 with the key to seek in evntS(1).
std::int16_t tb4SeekKey(const QString& text);
void tb4PrintRecord();
void tb4MarkRegisterCell();
// The month the year and month selectors show ("yyyymm01").
QString tb4SelectorsMonth();
// The up/down control: one month back (-1) or on (1).
void tb4SpinMonth(int step);
// The window's caption title of the current view.
QString tb4ViewTitle();
// Whether register n of group 17 is a purchase register (its flag "+").
bool tb4PurchaseRegister(int n);
// The registers and booking groups renamed or added by the dictionary program while the
// ledger runs: every 10 s of the suite clock the dictionary's change counter is compared,
// and when it moved the rows shown take the new names. The first call arms it.
constexpr const char* kTbDictionaryWatch = "TB_SLOWNIK";
void tb4WatchDictionary();
// The caption and the rows of the ledger grid painted again with the dictionary's names
// as they are now; the row being typed is left untouched, the current cell kept.
void tb4ShowNewNames();

// --- Columns ----------------------------------------------------------------------------
QString tb4VirtualText(int field);
void tb4VirtualWrite(int field, const QString& text);
// Event 83: 1 when the heading got its picture.
std::int16_t tb4PaintHeading(int col);

// --- The window's grids --------------------------------------------------------------------
void tb4FillSums();
void PutFirmy();
void PutColNumbers();
void SumTable_Init();
void SumTable_Synch();

// --- The month summary ----------------------------------------------------------------------
void McTable_Init();
void tb4FillSummary();
// The summary cell under a point of the grid (twips of the grid): false when none.
bool McTable_CellAt(double x, double y, int& col, int& row);
void McTable_EditAt(int col, int row);
void tb4EditSummaryValue(int row, const QString& title);
// 0 stored, 3 the month is not open and may not be opened, 4 the month is closed and
// stays closed (`keepClosed`: nothing stored, nothing shown), -1 no sums row, 50 locked.
std::int16_t tb4StoreTaxFigures(bool keepClosed = false);
// tb4StoreTaxFigures with the user's say: a sums row held elsewhere asks whether to try
// again; a refusal is shown (the month's opening shows its own). 0 stored; 4 the month
// is closed and stays closed (`keepClosed`); -1 not stored.
std::int16_t tb4StoreTaxFiguresAsking(bool keepClosed = false);
