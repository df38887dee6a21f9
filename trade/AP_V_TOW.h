#pragma once
// The returns work tables of a workstation, in its local folder: V_PZ with every returnable
// delivery lot of a supplier in a warehouse (tag PzNum), V_TOW with the goods that have such
// lots (tags TzIDT, TzNazwa, TzNRT), their lookup lists and the texts of their virtual columns.
// A return ("S" to a supplier, "F" to the head office) picks its goods from V_TOW and the lot
// of each line from V_PZ. The same goods list serves a document opened for editing and, under
// another name ("INW_TOW", tag TzIdt alone), the stocktake corrections.
//
// Both tables are made afresh for every preparation and held by a whole-file lock while they
// are open; their indexes are closed while they are filled and rebuilt once at the end.
//
//   vt__PrepareZwrot(branch, supplier, warehouse);   // a return's supplier chosen
//   if (!vt__OpenTow(QString())) { vt__AddTow(goodsRec); ...; vt__ClearTow(); }

#include "data/BQ_DBLIST.h"

#include <QString>
#include <cstdint>
#include <functional>

extern dbHndl hVTow, hVPz;

// V_PZ fields.
enum : int {
    F_VP_IDT = 1,
    F_VP_IDF = 2,
    F_VP_POZ = 3,
    F_VP_NUMER = 4,
    F_VP_ILE = 5,
    F_VP_SOLD = 6, // ILESPRZ
    F_VP_SETTLED = 7, // ILEROZ
    F_VP_CENA = 8,
    F_VP_DATA = 9,
    F_VP_TYP = 10,
    F_VP_LOT = 11, // TPZREC
};

// The six lookup lists over the two tables (0 until the program declares them).
struct VtLists {
    std::int16_t lots = 0; // V_PZ, three rows a lot
    std::int16_t lotsWide = 0; // V_PZ, the enlarged display
    std::int16_t goodsByNameWide = 0;
    std::int16_t goodsByNumberWide = 0;
    std::int16_t goodsByName = 0;
    std::int16_t goodsByNumber = 0;
};
VtLists& vt__Lists();
// The lookup lists over the two tables belong to the program that shows them: `declare`
// is called whenever a table is made or opened again (with its handle; goods true for
// V_TOW, false for V_PZ), `rowPicture` while a goods list row is filled (the picture cell,
// -1 none).
struct VtListHooks {
    std::function<void(dbHndl table, bool goods)> declare;
    std::function<void(std::int16_t cell)> rowPicture;
};
void vt__setListHooks(VtListHooks hooks);

// Fills V_TOW and V_PZ for the open document's return ("S" or "F") to the supplier from
// the warehouse: the supplier's lots in that warehouse (in any during a global re-pricing)
// that can still be returned. Nothing for another kind or supplier 0, nor when both tables
// are open for the same supplier and warehouse.
void vt__PrepareZwrot(const QString& branch, std::int32_t supplier, std::int32_t warehouse);
// True on failure: the goods list (V_TOW) and the lot table made afresh, their indexes
// closed for the fill.
bool vt__OpenPz();
// The lot table's index rebuilt and the table opened again (after the fill).
bool vt__ClearPz();
// True on failure: the goods list of that name (empty: "V_TOW") made afresh in the local
// folder, its index closed for the fill.
bool vt__OpenTow(const QString& name);
// True on failure: the goods item of that TOW_HURT record appended to the goods list.
bool vt__AddTow(std::int32_t goodsRec);
// True on failure: the goods list's index rebuilt, the table opened and locked again.
bool vt__ClearTow();
// The goods list closed and its table deleted.
void vt__CloseTow();
void vt__ClosePz();
// The id as 7 digits, followed by the text: the keys of PzNum and TzIDT.
QString vt__PzKey(std::int32_t goods, const QString& receiptNumber);
QString vt__IdKey(std::int32_t id);
// The texts of the virtual columns for the current row (event 68); the goods columns 20 and
// 22 also set the row's picture in the list being filled (evntI(6) row).
QString vt__PzCellText(int field);
QString vt__TowCellText(int field);

// Whether the documents program shows its enlarged lists (the row pictures 2 further on).
void vt__setEnlargedProbe(std::function<bool()> probe);

// Start of a test: no tables, no lists, nothing prepared.
void vt__ResetForTests();
