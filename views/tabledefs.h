#pragma once
// Table definitions: the column sets a program declares for its open tables at
// start-up, numbered 1 to 20 per user slot of the open-table list, each with up to 60
// columns. A live table is created from one of them and may be switched to another of
// the same table. The store lives for the whole run, so a table closed and opened
// again finds its column sets where it left them. Beside them each slot keeps a working
// set 0 that a program fills itself (u4tblDefOf) to switch a live table to a layout of
// its own; it is neither counted nor listed nor saved with the users' sets.
//
//   u4newTblDef(hTow, 1, 2, 0, "Towary netto");
//   u4addCol(30, 5, "Idt", "");
//   u4addCol(31, 400, "Poz", "");
//   u4setTblDefOpt(hTow, 1, 0, 0);

#include "data/BQ_DBLIST.h"

#include <QString>
#include <array>
#include <cstdint>

constexpr int g4maxTables = 20; // definitions per user slot
constexpr int g4maxCols = 60; // columns per definition

// Options of a definition (and of a live table).
enum : std::int16_t {
    TBLDEF_NO_NEW_ROWS = 1,
    TBLDEF_NO_EDIT = 2,
    TBLDEF_FIXED_COLS = 4,
};

struct ColDef {
    std::int16_t field = 0; // 1..60 table fields, above 60 served by the program; 0 empty
    QString tag; // section "T" item 1: the alignment kind; handed over in evntS(4)
    std::int16_t width = 0; // twips
    QString title; // "<T-1>" shows yesterday's date
    QString format; // carried for the users' column sets, not read here
};

struct TblDef {
    QString title;
    std::int16_t colCount = 0;
    std::int16_t fixedCols = 0; // the grid's FixedCols, the record-number column included
    std::array<ColDef, g4maxCols + 1> cols; // 1-based
    std::int16_t scrollBars = 0;
    std::int16_t options = 0;
    std::int16_t rowHeight = 0; // twips; 0 = the height of a fresh grid row
};

void u4newTblDef(dbHndl h, int defNo, int fixedCols, int scrollBars, const QString& title);
void u4addCol(int field, int width, const QString& title, const QString& format);
void u4addColTag(int field, const QString& tag, int width, const QString& title, const QString& format);
// Zeros stand for the current definition's table, its number and the column after its
// last one.
void u4addTblDef(dbHndl h, int defNo, int colNo, int field, int width, const QString& title, const QString& format);
void u4setTblDefOpt(dbHndl h, int defNo, int options, int rowHeight);

// The highest definition number declared for the table's user slot (0 when none).
std::int16_t tblDefCount(dbHndl h);
// Sets it (0..20): the definitions above it are forgotten.
void u4setTblDefCount(dbHndl h, int count);
// Forgets the definitions of every user slot.
void u4clearTblDefs();
// Definition defNo of the table's user slot; nullptr outside 1..20 or without a slot.
// A definition never declared reads as an empty one.
const TblDef* u4tblDef(dbHndl h, int defNo);
TblDef* u4tblDefOf(std::int16_t slot, int defNo);

namespace tbldefseam {
// Makes every declaration use user slot `slot` in place of the table's own (0: off),
// so that tests can reach the refusal of a slot the open-table list never hands out.
void forceSlot(int slot);
// Forgets every definition and the current one.
void reset();
} // namespace tbldefseam
