#pragma once
// The goods panel of the document window (the goods item of the current line with its
// stock, lots, last purchase and prices), the totals per VAT rate under the lines, and
// the progress texts of the status panel.

#include "data/Money.h"

#include <QString>
#include <cstdint>

// What the goods panel shows of one goods item in one warehouse.
struct DokGoodsFacts {
    QString name, warehouseName, group, producer, year, vatText, sww, barcode, location, unit;
    int warehouse = 0;
    int decimals = 0;
    bool service = false, noStockControl = false;
    QString name2Caption, name2; // the optional second name (empty caption: not defined)
    Money perPack, weight, physical, available, history, minimum, stockValue;
    Money restG, restF, restP;
    bool lastPurchase = false;
    QString lastNumber, lastDate, lastSupplier;
    Money lastQuantity, lastPrice;
    int lastWarehouse = 0;
    bool receiptOpen = false; // the open document is a P or J
    Money cena, cenab, cenadet, cenadetb;
    bool retail = false;
};

// The value column of the goods panel.
QString app_GoodsPanelText(const DokGoodsFacts& g);
// The margin of a price over the last purchase price, in percent with one decimal at
// most, as a number text ("20", "12.5").
QString app_GoodsMargin(Money cena, Money lastPrice);

// The goods panel shows goods `goods` (-1000 empties it, below 1 the remembered item)
// of warehouse `warehouse` of branch `branch` ("" the program's own).
void app_TowPanel(const QString& branch, std::int32_t goods, std::int32_t warehouse);
// The goods shown (-2 after the panel was emptied).
std::int32_t app_TowPanelGoods();
void app_SetGoodsLabels();
void app_ShowSums();
void app_ShowProgress(const QString& text, int percent = -1);
void app_HideProgress();
int app_ProgressPercent();
void app_TowPanelResetForTests();
