#pragma once
// What the document engine uses of the warehouse operations, the company record and the
// goods information window, in their smallest working form until those modules come:
// the returns work tables in the local folder (V_TOW of returnable goods, V_PZ of the
// receipt lots with tag PzNum), the switch of a global re-pricing with its stock check,
// the entry to the goods information window (trade/TowInfo.h) and the company's VAT-payer flag.
//
//   if (vt__OpenTow(QString()) == 0) { vt__AddTow(goodsRec); ...; vt__ClearTow(); }

#include "data/BQ_DBLIST.h"
#include "data/Money.h"

#include <QString>
#include <cstdint>
#include <vector>

extern dbHndl hVTow, hVPz;

// --- Returns ------------------------------------------------------------------------------------
// 0 when the returns work table (V_TOW by default) was made empty and opened in the
// local folder; -1 otherwise.
std::int16_t vt__OpenTow(const QString& name);
// Adds the goods item of the TOW_HURT record (THREC, IDT, NAZWA, NRT).
void vt__AddTow(std::int32_t goodsRec);
// Reindexes and reopens the table after the additions.
void vt__ClearTow();
void vt__CloseTow();
// The receipt lots table V_PZ, made empty and opened in the local folder (tag PzNum): its
// handle, 0 when it could not be made.
dbHndl vt__OpenPz();
void vt__ClosePz();
// The key of PzNum: the goods id as 7 digits and the receipt number ("" gives the prefix
// of the goods item's lots).
QString vt__PzKey(std::int32_t goods, const QString& receiptNumber);

// --- Global re-pricing --------------------------------------------------------------------------
// The previous state of the flag that a global re-pricing runs (-1 on, 0 off): -1 sets
// it, 0 clears it, -5 only asks.
std::int16_t gp__Switch(std::int16_t value);
bool gp__Available();
// 0 when the available stock of the goods item over all warehouses covers the quantity;
// otherwise the user is told, the quantity becomes the available stock and -6.
std::int16_t gp__CheckStock(std::int32_t goods, Money& quantity);

// --- Goods information window ---------------------------------------------------------------
struct TInfoCall {
    std::int32_t goods;
    bool refresh;
    int pictureMode;
};
// Shows the goods item in the goods information window of the program (trade/TowInfo.h),
// when the program has one; every call is also kept in the list below.
void TInfo_Update(std::int32_t goods, bool refresh, int pictureMode);
// The window's update, registered by the window's host.
void tinfo4setWindow(void (*update)(std::int32_t goods, bool refresh, int pictureMode));
// The updates asked for so far.
const std::vector<TInfoCall>& TInfo_calls();

// Start of a test: the tables closed, no re-pricing, no recorded updates.
void whs4resetForTests();
