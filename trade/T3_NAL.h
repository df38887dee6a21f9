#pragma once
// Receivables and payments: the signed amount and paid amount of a document, the balance
// and overdue balance of a contractor's settlement account, the overpayments of NADPLATY,
// the texts of the payment record kinds, and the settlement mode. Settlement is manual in
// the whole suite: the automatic operations answer 0 and change nothing.

#include "data/Money.h"

#include <QString>
#include <cstdint>

// At start-up: nothing while KASA is not open; otherwise the settlement mode is manual.
void nal4Init();
// True while automatic settlement is on (never, in the manual mode the suite sets).
bool nal4AutoSettle();

// The signed gross amount of the current DOKUMENT record: negative for a liability
// (character 3 of NALTYP "-"), positive otherwise, whatever the stored sign.
Money nal4Kwota();
// The signed paid amount of the current DOKUMENT record: SPLATA, negated when the signed
// gross amount differs from SBRUTTO as stored.
Money nal4Splata();
// The balance of a contractor's account (0: every account) and its overdue part (open
// documents due before today), each less the account's overpayment. Answers 0.
std::int16_t nal4Saldo(const QString& branch, std::int32_t contractor, std::int32_t account, Money& balance,
                       Money& overdue);

// The overpayment of a contractor's account (0 or less: the contractor's first record);
// 0 when NADPLATY is not open or holds no record for the key.
Money nal4GetNadplata(const QString& branch, std::int32_t contractor, std::int32_t account);
// Stores an overpayment, appending its record when missing, and flushes NADPLATY; takes
// no lock (the callers hold their own save). Nothing when NADPLATY is not open. Answers 0.
std::int16_t nal4SetNadplata(Money amount, const QString& branch, std::int32_t contractor, std::int32_t account);

// "KP", "KW", "BP", "BW" or "Got" for a payment record kind (trimmed, any case); empty
// for any other kind.
QString nal4KasTypText(const QString& kind);

// The automatic settlement of a payment, the re-settling of an account from a date and
// the recalculation of every payment: in the manual mode each answers 0 at once.
std::int16_t nal4Settle(const QString& branch, std::int32_t contractor, std::int32_t account, Money amount);
std::int16_t nal4Resettle(const QString& branch, std::int32_t contractor, std::int32_t account, const QString& date);
std::int16_t nal4RecalcAll(std::int32_t contractor, std::int16_t flag);

void nal4resetForTests();
