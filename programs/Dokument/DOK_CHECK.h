#pragma once
// The checks of the open document before the window saves it: the warehouse and its
// stocktaking, a contractor typed as new, the target warehouse, a blocked contractor, the
// NIP of an invoice, the dates, the payment form and transport, the cash station, the
// cash and invoice limits, the price list of a receipt, the lines, the fiscal printer and
// the payment window of a cash sale. The first problem stops the check with its message
// and the focus on the field to correct.
//
//   if (app_CheckDok() != 0) return -1;   // stopped, the message shown

#include "data/BQ_DBLIST.h"
#include "data/Money.h"

#include <QString>
#include <cstdint>
#include <utility>

// 0 the document may be saved, -1 stopped.
std::int16_t app_CheckDok();
// An invoice during its approval becomes a simplified bill (kind R).
void app_TurnIntoBill();
// The payment window of a sales document: -1 the payment was entered, 0 cancelled or not
// a sales document.
std::int16_t app_AskPayment();
// A field of the header form (form 1): its text ("" when the form does not bind it),
// a text put into it, the focus on it; a field the form does not bind is left alone.
bool app_FormBinds(dbHndl h, int field);
QString app_FormText(dbHndl h, int field);
void app_FormWrite(dbHndl h, int field, const QString& text);
void app_FormFocus(dbHndl h, int field);
// The field the last focus request named (table, field), whether or not its control could
// take the focus (a hidden one cannot).
std::pair<dbHndl, int> app_LastFocusRequest();

// The amount paid that the payment window returned last.
extern Money dokPaidAmount;

void app_CheckResetForTests();
