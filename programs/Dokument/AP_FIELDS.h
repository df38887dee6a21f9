#pragma once
// The field rules of the document form: the header (DOKUMENT), the contractor block
// (OSOBY), the other warehouse of a transfer and the warehouse of the document search
// window (MAGAZYNY). The validation rules answer 0 (keep the text), 1 (refuse) or 2 (the
// text is replaced by evntS(1)).

#include "data/BQ_DBLIST.h"

#include <QString>
#include <cstdint>

namespace forms {
class Control;
}

std::int16_t app_DokFieldCheck(int field, const QString& text);
std::int16_t app_OsobaFieldCheck(int field, const QString& text);
std::int16_t app_MagTargetCheck(int field, const QString& text);
std::int16_t app_SearchMagCheck(int field, const QString& text);
QString app_DokFieldText(int field);
QString app_OsobaFieldText(int field);
void app_DokFieldWrite(int field, const QString& text);
void app_OsobaFieldWrite(int field, const QString& text);
std::int16_t app_DokTextChanged(int field);
std::int16_t app_OsobaTextChanged(int field);
void app_ListPrepare(dbHndl table, int field);

// The goods fields and goods list texts.
std::int16_t app_TowFieldCheck(int field, const QString& text);
QString app_TowFieldText(int field);
QString app_TowMagFieldText(int field);
void app_TowFieldWrite(int field, const QString& text);
void app_LineTextChanged(int field);
// The OK check of the new-goods window: -1 it may close, 0 not (the reason told).
std::int16_t app_NewTowCheck();
// Opens the goods list for a lines-grid field over the edit control: the number list for
// a text that begins with a digit, else the name list; both 0 forget the open list.
// The lookup lists over the returns work tables (the engine's hooks, trade/AP_V_TOW.h).
void app_DefReturnLists(dbHndl table, bool goods);
void app_ReturnRowPicture(std::int16_t cell);
void app_OpenTowList(int field, std::int16_t numberList, std::int16_t nameList, forms::Control* edit);
// The goods list of the lines grid's goods column (33) or number column (32) in the window's
// layout (with or without the goods panel; the returnable goods while their table is open).
std::int16_t app_TowListOf(int field);
// The margin of the new-goods window as shown: "12.3%".
QString app_MarginText(const QString& typed);
