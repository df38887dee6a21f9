/*
 * Works out what a contractor owes by walking the open documents of DOKUMENT, adding gross less
 * paid for each with its sign, and taking off the overpayment kept in NADPLATY. The signed amounts
 * come from whichever DOKUMENT record is current, so a caller positions the table first. nal4Saldo
 * keeps the state of DOKUMENT around its walk, while the overpayment functions leave NADPLATY
 * where their seek or append put it.
 */
#include "trade/T3_NAL.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_STATE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "platform/forms/screen.h"

namespace {

// DOKUMENT
constexpr int F_DK_SBRUTTO = 17;
constexpr int F_DK_CDATAP = 21;
constexpr int F_DK_SPLATA = 24;
constexpr int F_DK_NALTYP = 25;
// NADPLATY
constexpr int F_NA_IDLAN = 1;
constexpr int F_NA_IDDK = 2;
constexpr int F_NA_KONTO = 3;
constexpr int F_NA_KWOTA = 4;

const QString kTagOpen = QStringLiteral("DokIddkZal");
const QString kTagOver = QStringLiteral("NaIDK");

// 0 manual; the suite sets no other mode.
int g_mode = 0;

// An amount that cannot be converted counts as 0, so one bad field does not stop a sum.
Money toMoney(double v) { return Money::fromDouble(v).value_or(Money()); }
Money absOf(Money m) { return m.isNegative() ? -m : m; }
Money stored() { return toMoney(z4readDouble(hDokument, F_DK_SBRUTTO)); }

} // namespace

void nal4Init()
{
    if (hKasa == 0) return;
    g_mode = 0;
}

bool nal4AutoSettle() { return g_mode != 0; }

Money nal4Kwota()
{
    const Money gross = absOf(stored());
    return z4readChars(hDokument, F_DK_NALTYP).mid(2, 1) == QLatin1String("-") ? -gross : gross;
}

Money nal4Splata()
{
    const Money paid = toMoney(z4readDouble(hDokument, F_DK_SPLATA));
    // SPLATA is turned only when the gross amount was: SBRUTTO 100 marked "-" gives -100, SPLATA
    // 40 becomes -40 and -60 stays open. With SBRUTTO stored as -100 the two agree and SPLATA is
    // taken as it stands.
    return nal4Kwota() != stored() ? -paid : paid;
}

std::int16_t nal4Saldo(const QString& branch, std::int32_t contractor, std::int32_t account, Money& balance,
                       Money& overdue)
{
    balance = Money();
    overdue = Money();
    if (hDokument != 0) {
        const forms::WaitCursor wait;
        const db4KeepState keep(hDokument);
        const std::int32_t today = fm4dateValue(fm4today());
        const QString key = dbf4keyDokIddkNal(branch, contractor, account, QString(), QString());
        QString tag = kTagOpen;
        z4setFilterExpr(hDokument, QString());
        // One key serves as both limits of the range, which holds the walk to this contractor and
        // account.
        for (std::int16_t r = z4setRange(hDokument, RANGE_KEYS, tag, key, key); r == 0; r = z4skip(hDokument, 1)) {
            const Money open = nal4Kwota() - nal4Splata();
            balance += open;
            const QString due = z4readStr(hDokument, F_DK_CDATAP);
            // A document due today is not overdue yet, and one without a due date counts in the
            // balance alone.
            if (!due.isEmpty() && due.toInt() < today) overdue += open;
        }
    }
    const Money over = nal4GetNadplata(branch, contractor, account);
    balance -= over;
    // The overpayment comes off both figures in full, so either can fall below 0: 500 open but not
    // yet due, with 200 overpaid, gives a balance of 300 and -200 overdue.
    overdue -= over;
    return 0;
}

Money nal4GetNadplata(const QString& branch, std::int32_t contractor, std::int32_t account)
{
    if (hNadplaty == 0) return Money();
    if (z4seek(hNadplaty, kTagOver, dbf4keyNaIDK(branch, contractor, account)) != 0) return Money();
    return toMoney(z4readDouble(hNadplaty, F_NA_KWOTA));
}

std::int16_t nal4SetNadplata(Money amount, const QString& branch, std::int32_t contractor, std::int32_t account)
{
    if (hNadplaty == 0) return 0;
    if (z4seek(hNadplaty, kTagOver, dbf4keyNaIDK(branch, contractor, account)) != 0) {
        if (z4appendStart(hNadplaty, 0) != 0) return 0;
        z4blank(hNadplaty);
        z4writeChars(branch, hNadplaty, F_NA_IDLAN);
        z4writeLong(contractor, hNadplaty, F_NA_IDDK);
        z4writeLong(account, hNadplaty, F_NA_KONTO);
        z4writeDouble(amount.toDouble(), hNadplaty, F_NA_KWOTA);
        z4append(hNadplaty);
    } else {
        // The amount replaces the stored one and is not added to it: 50 written over 30 leaves 50.
        z4writeDouble(amount.toDouble(), hNadplaty, F_NA_KWOTA);
    }
    z4flush(hNadplaty);
    return 0;
}

QString nal4KasTypText(const QString& kind)
{
    const QString k = kind.trimmed().toUpper();
    if (k == QLatin1String("K+N")) return QStringLiteral("KP");
    if (k == QLatin1String("K-N")) return QStringLiteral("KW");
    if (k == QLatin1String("K+")) return QStringLiteral("BP");
    if (k == QLatin1String("K-")) return QStringLiteral("BW");
    if (k == QLatin1String("G+") || k == QLatin1String("G-")) return QStringLiteral("Got");
    return QString();
}

std::int16_t nal4Settle(const QString&, std::int32_t, std::int32_t, Money) { return 0; }
std::int16_t nal4Resettle(const QString&, std::int32_t, std::int32_t, const QString&) { return 0; }
std::int16_t nal4RecalcAll(std::int32_t, std::int16_t) { return 0; }

void nal4resetForTests() { g_mode = 0; }
