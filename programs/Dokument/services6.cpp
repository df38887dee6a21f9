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

QString g_exportDir;
bool g_exportFirm = false;
QString g_preparedFor; // contractor and warehouse of the prepared returns tables

int fld(dbHndl h, const char* name) { return z4fieldNumber(h, QString::fromLatin1(name)); }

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

// --- Export and company -----------------------------------------------------------------------

void exp4LoadFirma() { g_exportFirm = hFirmy > 0 && firm4Current() > 0; }

int exp4FirmaOk(bool showMessage)
{
    if (g_exportFirm) return -1;
    if (showMessage) {
        suiteBeep();
        ib7msg(QStringLiteral("Brak danych firmy eksportującej dokument. Proszę uzupełnić dane w 'Danych firmy' "
                              "dostępnych w Zarządcy. Do czasu uzupełnienia danych eksport nie będzie możliwy."),
               48);
    }
    return 0;
}

void exp4SetDir(const QString& folder) { g_exportDir = folder.isEmpty() ? QString() : ut7addSlash(folder); }
QString exp4GetDir() { return g_exportDir; }

void exp4Dok(std::int32_t) { ib7msg(QStringLiteral("Eksport dokumentów nie jest dostępny."), 48); }

void firm4InitTable()
{
    const dbHndl h = hFirmy;
    if (h == 0 || !dbData(h) || z4recCount(h) != 0) return;
    db4KeepState keep(h);
    // Made once: the table is looked at again under its lock, so of two workstations that
    // found it empty at once only the first fills it.
    if (c4lockRetry(h, QStringLiteral("Zakładanie danych firmy"), [h] { return z4lockAll(h); }) != 0) return;
    if (z4recCount(h) == 0) {
        if (z4appendStart(h, 0) == 0) {
            z4writeStr(QStringLiteral("@"), h, fld(h, "IDLAN"));
            z4writeLong(0, h, fld(h, "IDFI"));
            z4writeStr(QStringLiteral("(Dane kontrolne)"), h, fld(h, "NAZWA"));
            z4writeStr(QStringLiteral("1"), h, fld(h, "NAZWASK"));
            z4append(h);
        }
        if (z4appendStart(h, 0) == 0) {
            const QString town = QStringLiteral("Warszawa");
            const QString street = QStringLiteral("Prosta");
            const QString code = QStringLiteral("00-001");
            const QString shortName = QStringLiteral("Firma 'W'");
            auto w = [h](const char* field, const QString& v) { z4writeStr(v, h, fld(h, field)); };
            w("IDLAN", fl4.branchId);
            z4writeLong(1, h, fld(h, "IDFI"));
            w("NAZWA", QStringLiteral("Firma Wielobranżowa"));
            w("NAZWASK", shortName);
            w("KRAJ", QStringLiteral("Polska"));
            w("WOJEW", QStringLiteral("mazowieckie"));
            w("ULICA", street);
            w("NRDOMU", QStringLiteral("1"));
            w("NRLOKALU", QStringLiteral("1"));
            w("MIASTO", town);
            w("KOD", code);
            w("POCZTA", town);
            w("ULICA_F", street);
            w("KOD_F", code);
            w("MIASTO_F", town);
            w("REGON", QStringLiteral("000000000"));
            w("NIP", QStringLiteral("000-000-00-00"));
            w("FLAGS", QStringLiteral("3"));
            const QString heading = shortName + QStringLiteral("\r\n") + town;
            w("NAGDOK", heading);
            w("NAGRAP", heading);
            z4append(h);
        }
    }
    z4flush(h);
}

std::int32_t firm4Current()
{
    const dbHndl h = hFirmy;
    if (h == 0 || !dbData(h)) return 0;
    z4setFilterExpr(h, QString());
    z4hideDeleted(h, 1);
    const QString tag = QStringLiteral("FiIdfi");
    if (z4seek(h, tag, dbf4keyFiIdfi(QStringLiteral("@"), 0)) != 0) return 0;
    const std::int32_t current = std::int32_t(ut7val(z4readStr(h, fld(h, "NAZWASK"))));
    if (z4seek(h, tag, dbf4keyFiIdfi(fl4.branchId, current)) != 0) return 0;
    return z4readLong(h, fld(h, "IDFI"));
}

void services6ResetForTests()
{
    fis__ResetForTests();
    fis__SetDevice(1);
    printTab = {};
    g_exportDir.clear();
    g_exportFirm = false;
    g_preparedFor.clear();
    AskPZ_Set(17, QString(), Money());
}
