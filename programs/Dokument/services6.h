#pragma once
// The neighbouring services the documents program stands on, in one place: the global
// re-pricing AP_PRZEC.h, the print settings SetDruk.h, the returns trade/AP_V_TOW.h, the receipt parameters
// trade/AskPz.h, the stocktake corrections AP_INWENT.h, the fiscal printers trade/DOK_FISKAL.h, the goods information
// window trade/TowInfo.h, the export and the company record trade/T_EXPORT.h and
// trade/T3_FIRMY.h.

#include "programs/Dokument/AP_INWENT.h"
#include "programs/Dokument/AP_PRZEC.h"
#include "programs/Dokument/SetDruk.h"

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

void services6ResetForTests();
