#pragma once
// The receipt-parameters window AskPz (form 14) and its named templates: how a goods
// receipt is settled with its supplier (kind "G", "P" or "F" and the settlement group) and
// how the sale prices of its goods are set (input price, margin, rounding, gross or net,
// recalculated automatically). Set 0 is the working set "wg ostatniego przyjęcia" with the
// parameters of the last receipt and the two window options; sets 1 and up are the user's
// templates, kept in the section [DanePZ] of the settings file in use.
//
//   AskPZ_IniRead();                 // at the program's start
//   if (AskPz_Show(1)) AskPZ_Get(flags, priceFlags, margin);
//   AskPZ_IniWrite(0);               // at its end
//
// The window's image buttons send "=OK" and "=ANULUJ" to the program's hook, which hands
// them to AskPz_Command.

#include "data/Money.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace forms {
class Form;
}

constexpr int kAskPzForm = 14;

// Parameter flags: 1 always ask, 2 kind "P", 4 kind "F", 8 only templates, 16 x group.
// Price flags: 1 gross, (/2)%4 input price, (/8)%8 margin source + 1 (0 fixed margin),
// (/64)%4 rounding, 256 automatic, 512 in relation to the wholesale price, 1024 without
// retail prices.
struct AskPzSet {
    QString name;
    std::int32_t flags = 0;
    std::int32_t priceFlags = 0;
    Money margin;
};

// Modes: 0 the defaults window, 1 a new receipt, 2 the change of an open receipt, 3 the
// receipt after a re-pricing; + 0x10 price panel hidden, + 0x20 kinds "P" and "F" disabled,
// + 0x40 kind "G" disabled (both together: neither), + 0x80 the relation box ticked and
// disabled for the retail input price. True on OK, or when no window was needed.
bool AskPz_Show(int mode);
void AskPZ_Get(std::int32_t& flags, std::int32_t& priceFlags, Money& margin);
// The receipt text a document keeps of the parameters (TYP from its fifth character): the
// settlement letter "P", "F" or "G", the characters of code 48 plus the price flags' low six
// bits and plus the price flags / 64, then the margin as text.
QString AskPZ_Text(std::int32_t flags, std::int32_t priceFlags, Money margin);
// Into the window's controls when it is shown (else into the working set).
void AskPZ_Set(std::int32_t flags, std::int32_t priceFlags, Money margin);
void AskPZ_IniRead();
void AskPZ_IniWrite(int options);

// The window's closing commands: true when the command was the window's.
bool AskPz_Command(int formNumber, const QString& command);
// The window the dialog is centred over (none: the screen).
void AskPz_setOwner(std::function<forms::Form*()> owner);

// The sets as held, the default template's number.
const std::vector<AskPzSet>& AskPz_Sets();
int AskPz_Default();

void AskPz_ResetForTests();
