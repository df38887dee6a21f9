/*
 * Puts the state shared by the program's services back to a known start between tests. The fiscal
 * device is set to 1 after the fiscal reset, and the print slots are emptied.
 */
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

void services6ResetForTests()
{
    fis__ResetForTests();
    fis__SetDevice(1);
    printTab = {};
    gp__ResetForTests();
    prn__SetProvider(nullptr);
    exp4ResetForTests();
    AskPz_ResetForTests();
    inw__ResetForTests();
}
