/*
 * Computes a month's tax advance by replaying the year from January: each month's sums row is
 * added to the year's members of pod4Data, the tax on the year so far is worked out, and the
 * advance found becomes part of the advances already due when the next month is taken. The VAT
 * figures are then summed from the month's register rows. pod4Scale caches the scale of one year
 * at a time and is loaded when the tax is first asked for. The order of the steps within a month
 * matters, since they pass their results on through pod4Data.
 */
#include "trade/T3_Podatki.h"

#include "data/BQ_FILE.h"
#include "data/CB_STATE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T_PROJ.h"
#include "data/dictionary.h"
#include "data/kpirrows.h"

dbHndl pod4Hndl = 0;
PodatkiRec pod4Data;
pod4ScaleRec pod4Scale;

namespace pod4impl {

// The fields of KPiR the module reads and writes.
enum : int {
    fTYP = 11,
    fFIRMA = 2,
    // The names from here run on to 21 and those from fSUM_N22 to 33, so a name put in between
    // would shift the field numbers of all that follow it in its run.
    fPRZYCH1 = 15,
    fPRZYCH2,
    fZAK,
    fKOSZTYZAK,
    fREKLAMA,
    fPLACE,
    fWYDATKI,
    fSUM_N22 = 26,
    fSUM_V22,
    fSUM_N7,
    fSUM_V7,
    fSUM_0,
    fSUM_ZW,
    fSUM_N4,
    fSUM_V4
};

// The scale's rows in the thresholds row: (threshold, rate) field pairs.
constexpr std::array<std::pair<int, int>, 5> kScaleFields
    = {{{fPRZYCH1, fPRZYCH2}, {fZAK, fKOSZTYZAK}, {fREKLAMA, fPLACE}, {fSUM_N22, fSUM_V22}, {fSUM_N7, fSUM_V7}}};

Money money(const char* text) { return Money::fromText(QString::fromLatin1(text)).value_or(Money()); }
Money readMoney(int field) { return Money::fromDouble(z4readDouble(pod4Hndl, field)).value_or(Money()); }

// The fraction dropped, toward zero: a correction's negative amount keeps as many whole
// units as the sale it corrects (-1000.99 gives -1000).
Money whole(Money v) { return Money::fromUnits(v.units() - v.units() % Money::Scale); }

void builtInScale(int year)
{
    // Both arrays are cleared first, so a year without a built-in scale ends with zero rates and
    // gives no tax.
    pod4Scale.threshold.fill(Money());
    pod4Scale.rate.fill(Money());
    const char* rows[3][2] = {};
    if (year == 1998) {
        rows[0][0] = "1771.58", rows[1][0] = "25252", rows[2][0] = "50504";
    } else if (year == 1999) {
        rows[0][0] = "2077.90", rows[1][0] = "29624", rows[2][0] = "59248";
    } else {
        return;
    }
    const char* rates[3] = {"0.19", "0.30", "0.40"};
    for (std::size_t k = 0; k < 3; ++k) {
        pod4Scale.threshold[k] = money(rows[k][0]);
        pod4Scale.rate[k] = money(rates[k]);
    }
}

// Works on the current record and takes no arguments, since kp4yearRow also gets it as the filler
// of a new row. The ledger's amount fields carry the scale here: threshold 3 goes into fREKLAMA
// and its rate into fPLACE.
void writeScale()
{
    for (std::size_t k = 0; k < kScaleFields.size(); ++k) {
        z4writeDouble(pod4Scale.threshold[k].toDouble(), pod4Hndl, kScaleFields[k].first);
        z4writeDouble(pod4Scale.rate[k].toDouble(), pod4Hndl, kScaleFields[k].second);
    }
}

} // namespace pod4impl
using namespace pod4impl;

Money& pod4Member(PodatkiRec& rec, int n)
{
    static Money scratch;
    if (n < 1 || n > pod4Members) return scratch = Money();
    // Counts on from the first member, so the order of the members in PodatkiRec is the numbering:
    // n = 4 gives yearCosts.
    return (&rec.monthRevenue)[n - 1];
}

void pod4Clear(bool all)
{
    if (all) {
        pod4Data = PodatkiRec{};
        return;
    }
    // advanceDue goes with the month members, so a caller that still needs it adds it to
    // advancesPrev before this call.
    for (Money* m :
         {&pod4Data.monthRevenue, &pod4Data.monthCosts, &pod4Data.monthAnnuities, &pod4Data.monthSocialIns,
          &pod4Data.monthOtherDeductions, &pod4Data.monthBaseIncrease, &pod4Data.monthHealthIns, &pod4Data.advanceDue})
        *m = Money();
}

std::int32_t pod4SumsRow(std::int32_t company, const QString& month, std::int32_t registerNo, bool create)
{
    return kp4sumsRow(pod4Hndl, company, month, registerNo, create);
}

std::int32_t pod4YearRow(std::int32_t company, const QString& year, bool create)
{
    return kp4yearRow(pod4Hndl, company, year, create);
}

std::int16_t pod4SaveThresholds()
{
    if (pod4Hndl == 0 || z4recNo(pod4Hndl) <= 0 || z4readStr(pod4Hndl, fTYP) != QLatin1String("-P")
        || z4readLong(pod4Hndl, fFIRMA) != 0)
        return -1;
    std::int32_t rec = z4recNo(pod4Hndl);
    if (z4lockWait(pod4Hndl, rec, 3) != 0) return 50;
    // The record is read again under the lock, so the other fields keep what another workstation
    // wrote meanwhile.
    if (z4go(pod4Hndl, rec) != 0) return -1;
    writeScale();
    return z4flush(pod4Hndl) < 0 ? -1 : 0;
}

void pod4LoadThresholds(int year)
{
    if (pod4Scale.year == year) return;
    // The built-in scale must be in pod4Scale before the row is sought, because writeScale copies
    // it from there into a new row.
    builtInScale(year);
    if (pod4Hndl != 0) {
        const db4KeepState keep(pod4Hndl);
        // A new row is made with the built-in scale in it: the row another workstation
        // made meanwhile keeps what it holds, and is read.
        bool made = false;
        const std::int32_t rec = kp4yearRow(pod4Hndl, 0, QString::number(year), true, {}, writeScale, &made);
        if (rec > 0 && !made && z4go(pod4Hndl, rec) == 0) {
            for (std::size_t k = 0; k < kScaleFields.size(); ++k) {
                pod4Scale.threshold[k] = readMoney(kScaleFields[k].first);
                pod4Scale.rate[k] = readMoney(kScaleFields[k].second);
            }
        }
        if (made) z4flush(pod4Hndl);
    }
    // The year is marked as loaded even when no row could be read; the built-in scale then serves
    // until another year is asked for.
    pod4Scale.year = year;
}

Money pod4ScaleTax(Money base, const QString& month)
{
    pod4LoadThresholds(month.left(4).toInt());
    Money tax, prevThreshold, prevRate;
    for (std::size_t k = 0; k < 5; ++k) {
        const Money t = pod4Scale.threshold[k];
        // Each band is taxed one step late, when the next threshold gives its upper end. For 1998
        // and a base of 30000, step 2 taxes 25252 - 1771.58 at 0.19 (4461.2798 before rounding)
        // and step 3 taxes 30000 - 25252 at 0.30 (1424.40); step 4 adds nothing, as 50504 is above
        // the base.
        if (prevThreshold < base && prevRate > Money()) {
            const Money upper = !t.isZero() && t < base ? t : base;
            tax += pj4round(3, (upper - prevThreshold) * prevRate);
        }
        prevThreshold = t;
        prevRate = pod4Scale.rate[k];
    }
    return tax;
}

void pod4CalcTax(const QString& month)
{
    PodatkiRec& d = pod4Data;
    d.incomeAfterDeductions
        = (d.yearRevenue - d.yearCosts) - (d.yearAnnuities + d.yearSocialIns + d.yearOtherDeductions);
    if (d.incomeAfterDeductions.isNegative()) d.incomeAfterDeductions = Money();
    Money base;
    // Without revenue, or with a loss larger than the base increase, nothing is taxed. A loss the
    // increase covers reduces it: revenue 1000, costs 1200 and an increase of 500 leave 300.
    if (d.yearRevenue.isZero() || d.yearBaseIncrease < d.yearCosts - d.yearRevenue)
        base = Money();
    else if (d.yearCosts < d.yearRevenue)
        base = d.incomeAfterDeductions + d.yearBaseIncrease;
    else
        base = d.yearBaseIncrease - (d.yearCosts - d.yearRevenue) + d.incomeAfterDeductions;
    d.taxBase = pj4round(5, base);
    d.taxOnBase = pod4ScaleTax(d.taxBase, month);
    // The tax is that of the whole year so far, so what was already due comes off: 1000 less 100
    // earlier health insurance, 700 earlier advances and 50 of this month leaves 150.
    const Money advance = d.taxOnBase - d.healthInsPrev - d.advancesPrev - d.monthHealthIns;
    d.advanceDue = advance.isNegative() ? Money() : pj4round(4, advance);
}

std::int16_t pod4CalcMonth(std::int32_t company, const QString& month, bool recompute)
{
    if (!recompute) {
        pod4CalcTax(month);
        return 0;
    }
    PodatkiRec& d = pod4Data;
    pod4Clear(true);
    if (pod4Hndl == 0) return 0;
    const db4KeepState keep(pod4Hndl);
    const QString year = month.left(4);
    const int n = month.mid(4, 2).toInt();
    bool nFound = false;
    for (int i = 1; i <= n; ++i) {
        const QString m = year + QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')) + QStringLiteral("01");
        const std::int32_t rec = pod4SumsRow(company, m, 0, false);
        // A month without a row is passed over; the advance of the month before it stays in
        // advanceDue until the next row found adds it.
        if (rec <= 0 || z4go(pod4Hndl, rec) != 0) continue;
        if (i == n) nFound = true;
        d.advancesPrev += d.advanceDue;
        pod4Clear(false);
        d.monthRevenue = readMoney(fPRZYCH1) + readMoney(fPRZYCH2);
        d.monthCosts
            = readMoney(fREKLAMA) + readMoney(fPLACE) + readMoney(fWYDATKI) + readMoney(fZAK) + readMoney(fKOSZTYZAK);
        d.monthAnnuities = readMoney(fSUM_N22);
        d.monthSocialIns = readMoney(fSUM_V22);
        d.monthOtherDeductions = readMoney(fSUM_V7);
        d.monthBaseIncrease = readMoney(fSUM_0);
        d.monthHealthIns = readMoney(fSUM_ZW);
        d.vatCarriedOut = readMoney(fSUM_V4);
        d.yearRevenue += d.monthRevenue;
        d.yearCosts += d.monthCosts;
        d.yearAnnuities += d.monthAnnuities;
        d.yearSocialIns += d.monthSocialIns;
        d.yearOtherDeductions += d.monthOtherDeductions;
        d.yearBaseIncrease += d.monthBaseIncrease;
        pod4CalcTax(m);
        // Added only after pod4CalcTax, which takes the month's own health insurance off
        // separately; adding it earlier would deduct it twice.
        if (i < n) d.healthInsPrev += d.monthHealthIns;
        // Only the month directly before passes its surplus on, so January, or a month after a
        // missing row, starts with 0.
        if (i == n - 1) d.vatCarriedIn = readMoney(fSUM_V4);
    }
    if (!nFound) {
        d.advancesPrev += d.advanceDue;
        pod4Clear(false);
        // The surplus carried out is the month's own figure: a month without its row has none.
        d.vatCarriedOut = Money();
    }

    const QString branch = fl4.branchId;
    const int registers = slow4highestNr(branch, 17);
    // Registers start at 1 because number 0 is the month's own row read above. In a register row
    // fSUM_0 and fSUM_ZW are net amounts, not the base increase and health insurance they hold
    // there.
    for (int r = 1; r <= registers; ++r) {
        const std::int32_t rec = pod4SumsRow(company, month, r, false);
        if (rec <= 0 || z4go(pod4Hndl, rec) != 0) continue;
        const Money net = readMoney(fSUM_N22) + readMoney(fSUM_N7) + readMoney(fSUM_0) + readMoney(fSUM_ZW);
        const Money vat = readMoney(fSUM_V22) + readMoney(fSUM_V7);
        if (slow4getText(branch, 17, r, 5).trimmed() == QLatin1String("+")) {
            d.purchaseNet += net;
            d.vatInput += vat;
        } else {
            d.salesNet += net;
            d.vatDue += vat;
        }
    }
    // The fractions are dropped from the totals, not from each register: 10.60 and 10.60 give 21,
    // not 20.
    d.vatDue = whole(d.vatDue);
    d.salesNet = whole(d.salesNet);
    d.vatInput = whole(d.vatInput);
    d.purchaseNet = whole(d.purchaseNet);
    // When VAT is left to pay there is no surplus to carry out: 300 input and 50 carried in
    // against 400 due set it to 0.
    if (d.vatInput + d.vatCarriedIn < d.vatDue) d.vatCarriedOut = Money();
    return 0;
}

void pod4resetForTests()
{
    pod4Hndl = 0;
    pod4Data = PodatkiRec{};
    pod4Scale = pod4ScaleRec{};
}
