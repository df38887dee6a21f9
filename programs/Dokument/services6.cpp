#include "programs/Dokument/services6.h"

#include "programs/Dokument/settings.h"

#include "trade/warehouse_services.h"

#include "data/BQ_DBLIST.h"
#include "data/BQ_FILE.h"
#include "data/CB_COUNT.h"
#include "data/CB_STATE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"

std::array<QString, 35> printTab;

// --- Global re-pricing ------------------------------------------------------------------------

std::int16_t gp__AskStart() { return IB7_NO; }
std::int16_t gp__Save() { return -1; }
void gp__SecondPhase() { }
void gp__PrepareReceipt() { }
void gp__LogAndPrint() { }
void gp__ClearDokList() { }

// --- Print settings ------------------------------------------------------------------------

void PrintTab_Save()
{
    for (int i = 1; i <= kPrintSlots; ++i)
        if (!printTab[size_t(i)].isEmpty()) appSettings.Wydruk[size_t(i)] = printTab[size_t(i)];
    appSettings.printSlotsChanged = true;
}

void services6ResetForTests()
{
    fis__ResetForTests();
    fis__SetDevice(1);
    printTab = {};
    exp4ResetForTests();
    AskPz_ResetForTests();
    inw__ResetForTests();
}
