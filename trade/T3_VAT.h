#pragma once
// VAT: the company's rate table, loaded at start from the dictionary group of VAT rates,
// and the VAT arithmetic of the suite on fixed-point amounts (Money, four decimals):
// the VAT of a net amount, the VAT in a gross amount, net from gross and gross from net,
// each rounded to 0.01 with halves away from zero. Documents, lines and goods store a
// rate as its slot number in this table. Beside it the per-rate totals of the open
// document, the rate a user typed, and the conversion of the previous version's codes.

#include "data/BQ_DBLIST.h"
#include "data/Money.h"

#include <QString>
#include <cstdint>

constexpr int vatSlots = 10; // slots 1..10; the totals use the same ten
constexpr int vatGroup = 26; // the dictionary group of the rates

// Fills the table from the dictionary group of the program's branch; nothing while the
// dictionary is not open.
void vat4Load();
// Fills one slot (a bad slot is ignored); with isDefault set the slot becomes the default.
void vat4SetRate(std::int16_t slot, const QString& name, Money percent, bool isDefault);
bool vat4BadSlot(std::int16_t slot);
// The rate of a slot as a fraction and the share of VAT in a gross amount (0 for a bad slot).
Money vat4Rate(std::int16_t slot);
Money vat4Share(std::int16_t slot);

Money vat4Round(Money amount);
// 1 VAT of net, 2 VAT in gross, 3 net of gross, 4 gross of net; 0 for a bad slot or mode.
Money vat4Calc(std::int16_t mode, std::int16_t slot, Money amount);
// The slot of a typed rate: the default slot for an empty text or when nothing matches.
std::int16_t vat4Find(const QString& text);
QString vat4DefaultName();
QString vat4RateText(bool name, std::int16_t slot);

// Document totals: 1002 resets, 1003 adds a net amount, 1004 a gross amount to the slot
// (slots of 50 and above are taken less 50); any other code asks a total (0 for codes
// with no answer).
Money vat4Sum(std::int16_t code, std::int16_t slot, Money amount);

// Rewrites the numeric field of every record by the table of old VAT codes, under the
// progress box: the number of records changed.
std::int32_t vat4ConvertCodes(dbHndl h, int field);

// Start of a test: an empty table, no default, empty totals.
void vat4resetForTests();
