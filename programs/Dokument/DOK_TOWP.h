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
// most, in the suite's number format ("20", "12,5").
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

// A new goods item typed on a document: the goods window (form 2) with the typed name and
// number. -1 when it was added (name and number then hold the stored ones), 0 when not.
std::int16_t app_NewTow(QString& name, QString& number);
// The goods item shown in the goods panel (else the one of the current line) edited in
// the goods window: 0.
std::int16_t app_EditTow();
// The parameters of a goods receipt asked in the receipt-parameters window: the
// settlement kind letter, TYP characters 6 and 7 and the margin as a number text; empty
// when cancelled. Modes 1 and 3 ask for a new receipt, 2 edits the open receipt's, any
// other only shows the window.
QString app_AskPzParams(std::int16_t mode, std::int32_t& group, std::int16_t& netSalePrices);
// The text of the receipt parameters from the window's words.
QString app_PzParamsText(std::int16_t flags, int priceFlags, Money margin);

// The bare goods window: the boxes bound to the goods table (form 2).
namespace forms {
class Form;
}
forms::Form* app_GoodsWindow();
