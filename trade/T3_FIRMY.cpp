/*
 * Seeds an empty FIRMY table and finds the company the program works for. The control record's
 * NAZWASK gives a number, and that number with the program's branch leads to the company record,
 * on which the table is left standing. The odd-digit test of FLAGS reads whatever record is
 * current, so it relies on that positioning having been done first. The seeded control record and
 * sample company agree on number 1, so the lookup can follow the seeding directly.
 */
#include "trade/T3_FIRMY.h"

#include "data/BQ_FILE.h"
#include "data/CB_COUNT.h"
#include "data/CB_STATE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "ui/MV_UTILS.h"

#include <QString>

namespace {

std::function<void()> g_initObserver;

int fld(dbHndl h, const char* name) { return z4fieldNumber(h, QString::fromLatin1(name)); }

bool firmyOpen() { return hFirmy != 0 && dbData(hFirmy); }

void writeSampleCompany(dbHndl h)
{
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
}

} // namespace

std::int32_t firm4Current()
{
    const dbHndl h = hFirmy;
    if (!firmyOpen()) return 0;
    // A filter set elsewhere could hide the control record or the company. Neither the filter nor
    // the record position is put back afterwards.
    z4setFilterExpr(h, QString());
    z4hideDeleted(h, 1);
    const QString tag = QStringLiteral("FiIdfi");
    if (z4seek(h, tag, dbf4keyFiIdfi(QStringLiteral("@"), 0)) != 0) return 0;
    const std::int32_t current = std::int32_t(ut7val(z4readStr(h, fld(h, "NAZWASK"))));
    if (z4seek(h, tag, dbf4keyFiIdfi(fl4.branchId, current)) != 0) return 0;
    return z4readLong(h, fld(h, "IDFI"));
}

void firm4InitTable()
{
    const dbHndl h = hFirmy;
    if (!firmyOpen() || z4recCount(h) != 0) return;
    if (g_initObserver) g_initObserver();
    db4KeepState keep(h);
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
            writeSampleCompany(h);
            z4append(h);
        }
    }
    // Flushed while the lock is still held, so that the next holder counts the new records.
    z4flush(h);
    z4unlock(h);
}

bool firm4VatPayer()
{
    const dbHndl h = hFirmy;
    if (h == 0 || z4recNo(h) < 1 || z4recNo(h) > z4recCount(h)) return false;
    const int digit = db4fieldDigit(h, fld(h, "FLAGS"), 1);
    // The digit is tested for its lowest bit: the sample company's 3 gives 3 % 2 = 1 and so true,
    // a 2 gives false.
    return digit > 0 && digit % 2 == 1;
}

void firm4setInitObserver(std::function<void()> observer) { g_initObserver = std::move(observer); }
