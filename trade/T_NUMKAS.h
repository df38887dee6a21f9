#pragma once
// Cash document numbering: cash receipts (KP, dictionary group 30 entry 20, sign "+")
// and payouts (KW, entry 21, sign "-") are numbered when they are written, over all
// cash documents of their kind ("K+N", "K-N") in KASA, as documents are (T_NUMDOK.h),
// with the cash desk's code for "#S" ("#G" is dropped) and the criteria D, M and R only
// ("#4" resets nothing here). The caller holds the cash section (2).
//
//   QString numwew;
//   const QString number = Num_NewKasNumber(fl4.branchId, "+", "K", "20240315", numwew);

#include <QString>
#include <cstdint>

// The number for a cash document stored with `date` (its CDATA): its counter follows the
// highest counter of the date's period among the cash documents of its kind. "---" with an
// empty NUMWEW when the sign has no mask (or the section is not held); "" (the save is
// refused) when the last number cannot be told: the message shown, as Num_NewDokNumber does.
QString Num_NewKasNumber(const QString& branch, const QString& sign, const QString& deskCode, const QString& date,
                         QString& numwew);
QString Num_KasMask(const QString& sign);
// The next counter as Num_DokCounter gives it: -1 when the walk could not decide.
std::int32_t Num_KasCounter(const QString& sign, const QString& mask, const QString& date, QString& criterion);
QString Num_KasFormat(const QString& mask, std::int32_t counter, const QString& date, const QString& deskCode);
bool Num_KasSamePeriod(const QString& criterion, const QString& date1, const QString& date2);
// True when the cash document's date may be used; the current record of KASA is the one
// being edited, `recNo` its record number as text ("0" for a new one).
bool Num_ChangeKasDate(const QString& branch, const QString& sign, QString& date, const QString& recNo);
std::int32_t Num_KasStartNumber();

void Num_KasResetForTests();
