#pragma once
// What the documents program uses of the global re-pricing and the print settings beyond the
// engine's own forms of them (trade/warehouse_services.h), in their smallest working form: a
// global re-pricing is never in progress. The modules of those services replace this file.
// The returns are trade/AP_V_TOW.h, the receipt parameters trade/AskPz.h, the stocktake
// corrections AP_INWENT.h, the fiscal printers trade/DOK_FISKAL.h, the goods information
// window trade/TowInfo.h, the export and the company record trade/T_EXPORT.h and
// trade/T3_FIRMY.h.

#include "programs/Dokument/AP_INWENT.h"

#include "trade/AP_V_TOW.h"
#include "trade/AskPz.h"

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

// --- Global re-pricing (never in progress here) -----------------------------------------
// The answer of the question that starts a re-pricing: always No (7), no box.
std::int16_t gp__AskStart();
// Non-zero: there is no re-pricing to save, so the approval stops.
std::int16_t gp__Save();
void gp__SecondPhase();
void gp__PrepareReceipt();
void gp__LogAndPrint();
void gp__ClearDokList();

// --- Fiscal printers (trade/DOK_FISKAL.h) and print settings -------------------------------
// The print-settings window's print-file table, one report per slot (1..34); the
// window fills it and PrintTab_Save stores it into the program's settings.
extern std::array<QString, 35> printTab;
void PrintTab_Save();

void services6ResetForTests();
