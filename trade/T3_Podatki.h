#pragma once
// The income-tax advance of the simplified ledger and the month's VAT settlement, from
// the sums rows of KPiR and the tax scale of the year. The module stands on the data
// layer alone (the ledger program and the report manager both carry it): the program
// opens KPiR and hands its handle over in pod4Hndl.
//
// The figures of the last month computed live in one record, pod4Data; the report
// manager reads its members by number (pod4Member), in the order below, which both
// programs keep.
//
//   pod4Hndl = hKpir;
//   pod4CalcMonth(company, "20240301", true);   // from the ledger
//   pod4Data.monthHealthIns = ...;               // a figure edited by hand
//   pod4CalcMonth(company, "20240301", false);   // members 15-18 derived again

#include "data/BQ_DBLIST.h"
#include "data/Money.h"

#include <QString>
#include <array>
#include <cstdint>

// The table KPiR of the program (0 while not open).
extern dbHndl pod4Hndl;

struct PodatkiRec {
    Money monthRevenue; //  1
    Money yearRevenue; //  2 from January
    Money monthCosts; //  3
    Money yearCosts; //  4
    Money yearAnnuities; //  5
    Money yearSocialIns; //  6
    Money yearOtherDeductions; //  7
    Money yearBaseIncrease; //  8
    Money healthInsPrev; //  9 health insurance of the earlier months
    Money monthAnnuities; // 10
    Money monthSocialIns; // 11
    Money monthOtherDeductions; // 12
    Money monthBaseIncrease; // 13
    Money monthHealthIns; // 14
    Money incomeAfterDeductions; // 15
    Money taxBase; // 16 whole units
    Money taxOnBase; // 17
    Money advanceDue; // 18 to 0.1, never negative
    Money advancesPrev; // 19
    Money salesNet; // 20 whole units
    Money vatDue; // 21 whole units
    Money vatCarriedIn; // 22
    Money purchaseNet; // 23 whole units
    Money vatInput; // 24 whole units
    Money vatCarriedOut; // 25
};
constexpr int pod4Members = 25;
static_assert(sizeof(PodatkiRec) == pod4Members * sizeof(Money), "PodatkiRec is 25 amounts in a row");

extern PodatkiRec pod4Data;
// Member n (1..25) of the record; n out of range: a scratch amount.
Money& pod4Member(PodatkiRec& rec, int n);

// The tax scale of a year: nothing is taxed up to threshold 1; rate k (a fraction) on
// the part of the base above threshold k up to threshold k + 1 (without limit when that
// is 0); rate 5 is never applied.
struct pod4ScaleRec {
    std::array<Money, 5> threshold{};
    std::array<Money, 5> rate{};
    int year = 0; // the year loaded; 0 none
};
extern pod4ScaleRec pod4Scale;

// With `recompute`: the month's figures from the ledger; without: members 15-18 derived
// again from the members as they stand. 0.
std::int16_t pod4CalcMonth(std::int32_t company, const QString& month, bool recompute);
// Members 15-18 from the year's members (the scale of the month's year).
void pod4CalcTax(const QString& month);
// The tax on the base by the scale of the month's year, each band to 0.01.
Money pod4ScaleTax(Money base, const QString& month);
// Loads the year's scale unless it is loaded: from its thresholds row, or, with no row
// yet, the built-in scale (1998, 1999; every other year all 0), written into a new row.
void pod4LoadThresholds(int year);
// Writes pod4Scale into the current KPiR record: 0; -1 not a thresholds row of company
// 0; 50 the record stayed locked.
std::int16_t pod4SaveThresholds();
// All 25 members to 0, or only the month members (1, 3, 10-14, 18).
void pod4Clear(bool all);
// The finders of the ledger's control rows (see data/kpirrows.h), on pod4Hndl.
std::int32_t pod4SumsRow(std::int32_t company, const QString& month, std::int32_t registerNo, bool create);
std::int32_t pod4YearRow(std::int32_t company, const QString& year, bool create);

// Tests: the record, the scale and the handle back to their start.
void pod4resetForTests();
