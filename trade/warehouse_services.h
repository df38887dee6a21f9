#pragma once
// What the document engine uses of the global re-pricing and the goods information window,
// in their smallest working form until those modules come: the switch of a global
// re-pricing with its stock check and the entry to the goods information window
// (trade/TowInfo.h). The returns work tables are trade/AP_V_TOW.h.

#include "data/BQ_DBLIST.h"
#include "data/Money.h"

#include <QString>
#include <cstdint>
#include <vector>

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

// Start of a test: no re-pricing, no recorded updates.
void whs4resetForTests();
