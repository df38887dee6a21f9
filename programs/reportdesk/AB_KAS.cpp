/*
 * Answers report functions on payments, receivables and the month's tax figures, using tables
 * borrowed from the report engine. Each entry point compares the exact name, takes its arguments
 * by position and answers with text. Where one text cannot hold the result, ab4Arrays carries the
 * figures to consecutive positions starting at the number the request gives. The tax figures come
 * from a computation on shared variables, so its table handle is swapped in and put back
 * afterwards.
 */
#include "programs/reportdesk/AB_KAS.h"

#include "programs/reportdesk/AB_ARGS.h"
#include "programs/reportdesk/RP_DLL.h"
#include "programs/reportdesk/RP_PARSE.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_STATE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/T3_DBF.h"
#include "data/dictionary.h"
#include "trade/T3_Podatki.h"

namespace {

constexpr int kAccountsGroup = 8;

// A payment date: a value above 100 is "yyyymmdd", any other a display date.
QString paymentDate(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return t;
    // "20240115" reads as a number far above 100 and passes unchanged; a text worth 100 or less is
    // converted.
    return rp4number(t) > 100 ? t : fm4dateFromText(t);
}

// One object collects the sums over all the accounts and ranges of a request, so it must not be
// reset between ranges.
struct Payments {
    Money cashIn, bankIn, cashOut, bankOut;
    // Adds the amount to the sum of its kind; other kinds count nowhere.
    void add(const QString& typ, Money amount)
    {
        if (typ == QLatin1String("K+N"))
            cashIn += amount;
        else if (typ == QLatin1String("K+"))
            bankIn += amount;
        else if (typ == QLatin1String("K-N"))
            cashOut += amount;
        else if (typ == QLatin1String("K-"))
            bankOut += amount;
    }
};

// Every record of the range of KASA added to the payments.
void addRange(dbHndl kasa, const char* tagName, const QString& from, const QString& to, Payments& sums)
{
    QString tag = QLatin1String(tagName);
    const int fTyp = ab4field(kasa, "TYP"), fAmount = ab4field(kasa, "KWOTA");
    for (std::int16_t r = z4setRange(kasa, RANGE_KEYS, tag, from, to); r == 0; r = z4skip(kasa, 1))
        sums.add(z4readStr(kasa, fTyp), ab4money(z4readDouble(kasa, fAmount)));
    // The range is lifted on the same tag, so the next call does not start inside this one.
    z4setRange(kasa, RANGE_NONE, tag, QString(), QString());
}

QString paymentSums(const QString& request)
{
    rp4setResultType(RP4_MONEY);
    const std::int32_t contractor = ab4id(request, 1), account = ab4id(request, 2);
    const QString from = paymentDate(rp4arg(request, 3)), to = paymentDate(rp4arg(request, 4));
    const std::int16_t n = ab4to16(ab4number(request, 5));
    Payments sums;
    if (const dbHndl kasa = ab4borrowed("KASA")) {
        // Taken before the filter is cleared, so that the report gets KASA back with its own
        // filter and position.
        const db4KeepState keep(kasa);
        z4setFilterExpr(kasa, QString());
        const int first = account > 0 ? account : 1;
        // Account 3 gives the loop 3 to 3; without an account it runs from 1 to the size of the
        // accounts group.
        const int last = account > 0 ? account : slow4groupSize(ab4branch(), kAccountsGroup);
        for (int a = first; a <= last; ++a) {
            // The contractor's key has no kind, so one range per account is enough. The account
            // key takes a kind, hence the two ranges below.
            if (contractor != 0) {
                addRange(kasa, "KasIddk", dbf4keyKasIddk(ab4branch(), contractor, a, from),
                         dbf4keyKasIddk(ab4branch(), contractor, a, to), sums);
                continue;
            }
            for (const char* kind : {"K+", "K-"})
                addRange(kasa, "KasKonto", dbf4keyKasKonto(QLatin1String(kind), a, from),
                         dbf4keyKasKonto(QLatin1String(kind), a, to), sums);
        }
    }
    if (n > 0)
        ab4Arrays()
            .number(n, sums.cashIn)
            .number(n + 1, sums.bankIn)
            .number(n + 2, sums.cashOut)
            .number(n + 3, sums.bankOut)
            .send();
    // The amounts are added with the signs they have in KWOTA; outgoing sums are not subtracted.
    // Without KASA the result is built from four zero sums.
    return rp4trimmed((sums.cashIn + sums.bankIn + sums.cashOut + sums.bankOut).toDouble());
}

} // namespace

QString ab4kas(const QString& name, const QString& request)
{
    if (name == QLatin1String("#KAS_SUMAWPLAT")) return paymentSums(request);
    return QString();
}

bool ab4nal(const QString& name, const QString& request, QString* answer)
{
    answer->clear();
    if (name == QLatin1String("#NAL_OSKEY")) {
        *answer = dbf4keyDokIddkNal(ab4branch(), ab4id(request, 1), ab4id(request, 2), rp4arg(request, 3),
                                    rp4arg(request, 4).trimmed());
    } else if (name == QLatin1String("#NAL_NADPLATA")) {
        // A missing table still counts as answered, with empty text; a missing record gives a
        // formatted zero amount.
        const dbHndl h = ab4borrowed("NADPLATY");
        if (!h) return true;
        Money amount;
        if (z4seek(h, QStringLiteral("NaIDK"), dbf4keyNaIDK(ab4branch(), ab4id(request, 1), ab4id(request, 2))) == 0)
            amount = ab4readMoney(h, "KWOTA");
        *answer = fm4money(fmValue(amount));
    } else {
        return false;
    }
    return true;
}

QString ab4taxbook(const QString& name, const QString& request)
{
    if (name != QLatin1String("#TAXBOOK_PODATKI")) return QString();
    rp4setResultType(RP4_NONE);
    const std::int16_t n = ab4to16(ab4number(request, 3));
    const dbHndl kpir = ab4borrowed("KPIR");
    if (n <= 0 || !kpir || !ab4borrowed("SLOWNIK")) return QString();
    // The month's figures computed on the borrowed ledger, then the handle as it was.
    struct Ledger {
        // The destructor restores the handle even when the computation throws. The old handle is
        // saved here, so this object must exist before pod4Hndl is changed.
        dbHndl before = pod4Hndl;
        ~Ledger() { pod4Hndl = before; }
    } ledger;
    pod4Hndl = kpir;
    pod4CalcMonth(1, rp4arg(request, 2).trimmed(), true);
    const PodatkiRec& d = pod4Data;
    // The order fixes the report's positions: yearRevenue lands at n and taxOnBase at n + 10. An
    // entry inserted in the middle would shift the later ones.
    const Money amounts[] = {d.yearRevenue,         d.yearCosts,        d.yearAnnuities, d.yearSocialIns,
                             d.yearOtherDeductions, d.yearBaseIncrease, d.taxBase,       d.healthInsPrev,
                             d.monthHealthIns,      d.advancesPrev,     d.taxOnBase};
    ab4Arrays tabs;
    for (int i = 0; i < int(std::size(amounts)); ++i) tabs.number(n + i, amounts[i]);
    tabs.send();
    return QString();
}
