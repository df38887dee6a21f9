/*
 * Looks up contractor and goods data for the trade code: the next contractor number, the blocked
 * flag, the payment term limit and goods prices. The functions share the tables' current records
 * instead of passing records around. ut4OsobaBlocked and ut4TowCena read whichever record is
 * current, so position the table first, for goods with ut4GoTow. ut4CheckTermin may itself move
 * the contractor table.
 */
#include "trade/AP_UTILS.h"

#include "trade/opendok.h"
#include "trade/texts.h"

#include "data/BQ_FMT.h"
#include "data/CB_STATE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"
#include "ui/T_ACCESS.h"

namespace {

// OSOBY
constexpr int F_OS_IDDK = 2;
constexpr int F_OS_INDEKS = 3;
constexpr int F_OS_MAXPLAT = 16;
constexpr int F_OS_FLAGS = 20;
// TOW_HURT
constexpr int F_TH_IDT = 2;
constexpr int F_TH_CENA = 9;
constexpr int F_TH_CENAB = 10;
constexpr int F_TH_CENADET = 11;
constexpr int F_TH_CENADETB = 12;

constexpr std::int16_t kRightPaymentTerm = 29;

bool onRecord(dbHndl h) { return h != 0 && z4recNo(h) >= 1 && z4recNo(h) <= z4recCount(h); }

} // namespace

std::int32_t ut4NextOsobaIndeks()
{
    const dbHndl h = hOsoby;
    if (h == 0) return 1;
    // Every contractor of the branch counts, those a filter in force hides too.
    db4SeeAll every(h);
    QString tag = QStringLiteral("DkINDEKS");
    // Stays 0 when the range fails or is empty, so numbering starts at 1; a last record holding 41
    // gives 42.
    std::int32_t highest = 0;
    if (z4setRange(h, 1, tag, fl4.branchId, fl4.branchId) == 0 && z4bottom(h) == 0)
        highest = z4readLong(h, F_OS_INDEKS);
    return highest + 1;
}

bool ut4OsobaBlocked(bool show)
{
    if (!onRecord(hOsoby)) return false;
    const QString flags = z4readStr(hOsoby, F_OS_FLAGS);
    const int digit = flags.isEmpty() ? 0 : flags.at(0).digitValue();
    // A first character of 3 blocks, 2 does not. A non-digit yields -1, whose low bit is set,
    // hence the test for digit > 0.
    const bool blocked = digit > 0 && (digit & 1) != 0;
    if (blocked && show) {
        suiteBeep();
        ib7msg(trtext::contractorBlocked, 144);
    }
    return blocked;
}

QString ut4CheckTermin(const QString& payDate, const QString& issueDate, bool interactive)
{
    if (payDate.trimmed().isEmpty()) return payDate;
    if (!interactive && a4hasRight(kRightPaymentTerm)) return payDate;
    const dbHndl h = hOsoby;
    if (h == 0) return payDate;
    if (!onRecord(h) || z4readLong(h, F_OS_IDDK) != OpenDok.IDDK) {
        if (z4seek(h, QStringLiteral("DkIDDK"), dbf4keyDkIDDK(fl4.branchId, OpenDok.IDDK)) != 0) {
            suiteBeep();
            return payDate;
        }
    }
    const QString issue = issueDate.trimmed().isEmpty() ? fm4today() : issueDate;
    const QString maxText = z4readStr(h, F_OS_MAXPLAT).trimmed();
    // Blank means no limit, whereas 0 allows no days past the issue date.
    if (maxText.isEmpty()) return payDate;
    const int days = static_cast<int>(ut7val(maxText));
    // With 14 days, issue on the 1st accepts the 15th but not the 16th.
    if (fm4dateValue(payDate) <= fm4dateValue(issue) + days) return payDate;
    // Holders of the right are warned and keep their date; otherwise the latest permitted date is
    // returned.
    if (interactive && a4checkRight(kRightPaymentTerm)) {
        suiteBeep();
        ib7msg(trtext::paymentTermOver.arg(days), 48);
        return payDate;
    }
    return fm4addDays(issue, days);
}

double ut4TowCena(bool retail, bool gross)
{
    if (!onRecord(hTowHurt)) return 0;
    const int field = retail ? (gross ? F_TH_CENADETB : F_TH_CENADET) : (gross ? F_TH_CENAB : F_TH_CENA);
    return z4readDouble(hTowHurt, field);
}

std::int16_t ut4GoTow(std::int32_t goods, bool checkCurrent)
{
    const dbHndl h = hTowHurt;
    if (h == 0) return -1;
    // Skips the seek when the wanted goods record is already current.
    if (checkCurrent && onRecord(h) && z4readLong(h, F_TH_IDT) == goods) return 0;
    return z4seek(h, QStringLiteral("ThIDT"), dbf4keyThIDT(fl4.branchId, goods));
}
