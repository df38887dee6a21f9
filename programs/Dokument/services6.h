#pragma once
// What the documents program uses of the warehouse operations, the print settings and the
// What the documents program uses of the warehouse operations and the print settings beyond
// the engine's own forms of them (trade/warehouse_services.h), in their smallest working form:
// a global re-pricing is never in progress. The modules of those services replace this file.
// The fiscal printers are trade/DOK_FISKAL.h, the goods information window trade/TowInfo.h,
// the export and the company record trade/T_EXPORT.h and trade/T3_FIRMY.h.

#include "trade/DOK_FISKAL.h"
#include "trade/TowInfo.h"

#include "data/Money.h"
#include "trade/T3_FIRMY.h"
#include "trade/T_EXPORT.h"

#include <QString>
#include <array>
#include <cstdint>

namespace forms {
class Control;
class Form;
} // namespace forms

// --- Returns --------------------------------------------------------------------------
// Prepares V_TOW and V_PZ for a return of kind "S" or "F" to a contractor in a warehouse:
// here both are made empty and opened once per contractor and warehouse.
void vt__PrepareZwrot(const QString& branch, std::int32_t contractor, std::int32_t warehouse, const QString& kind);
// The cell texts of the V_TOW and V_PZ lookup grids (event 68), from the current rows.
QString vt__TowCellText(int field);
QString vt__PzCellText(int field);

// --- Global re-pricing (never in progress here) -----------------------------------------
// The answer of the question that starts a re-pricing: always No (7), no box.
std::int16_t gp__AskStart();
// Non-zero: there is no re-pricing to save, so the approval stops.
std::int16_t gp__Save();
void gp__SecondPhase();
void gp__PrepareReceipt();
void gp__LogAndPrint();
void gp__ClearDokList();

// --- Receipt parameters and stocktaking windows -------------------------------------------
// Shows the receipt-parameters window AskPz modally (form 14): true when a receipt's
// parameters were confirmed (mode 0, the defaults window, only shows them: false).
bool AskPz_Show(int mode);
void AskPZ_Get(std::int16_t& flags, QString& priceFlags, Money& margin);
void AskPZ_Set(std::int16_t flags, const QString& priceFlags, Money margin);
void AskPZ_IniRead();
void AskPZ_IniWrite(int option);
// The stock-correction window AskKM (form 15): 0 cancelled, 1 a receipt correction by
// hand, 2 an issue correction by hand.
std::int16_t inw__AskParams();

// --- Fiscal printers (trade/DOK_FISKAL.h) and print settings -------------------------------
// The print-settings window's print-file table, one report per slot (1..34); the
// window fills it and PrintTab_Save stores it into the program's settings.
extern std::array<QString, 35> printTab;
void PrintTab_Save();


void services6ResetForTests();
