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

namespace {

QString g_preparedFor; // contractor and warehouse of the prepared returns tables

} // namespace

// --- Returns ------------------------------------------------------------------------------

void vt__PrepareZwrot(const QString& branch, std::int32_t contractor, std::int32_t warehouse, const QString& kind)
{
    if ((kind != QLatin1String("S") && kind != QLatin1String("F")) || contractor == 0) return;
    const QString key
        = branch + QLatin1Char('|') + QString::number(contractor) + QLatin1Char('|') + QString::number(warehouse);
    if (key == g_preparedFor && hVTow > 0 && hVPz > 0) return;
    if (vt__OpenTow(QString()) != 0) return;
    vt__ClearTow();
    if (vt__OpenPz() == 0) return;
    g_preparedFor = key;
}

QString vt__TowCellText(int field)
{
    if (hVTow <= 0 || field < 1 || field > z4numFields(hVTow)) return QString();
    return z4readText(hVTow, field).trimmed();
}

QString vt__PzCellText(int field)
{
    if (hVPz <= 0 || field < 1 || field > z4numFields(hVPz)) return QString();
    return z4readText(hVPz, field).trimmed();
}

// --- Global re-pricing ------------------------------------------------------------------------

std::int16_t gp__AskStart() { return IB7_NO; }
std::int16_t gp__Save() { return -1; }
void gp__SecondPhase() { }
void gp__PrepareReceipt() { }
void gp__LogAndPrint() { }
void gp__ClearDokList() { }

// --- Receipt parameters and stocktaking -------------------------------------------------------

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
    g_preparedFor.clear();
    AskPZ_Set(17, QString(), Money());
}
