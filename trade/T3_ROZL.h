#pragma once
// Delivery lots (TOW_PZ): every receipt line opens a lot of one goods item from one
// supplier with its settlement kind ("G" invoice paid at purchase, "F" invoiced after
// sale, "P" paid after sale). Sales and issues consume an item's lots in the
// company-wide settlement order (letters of "GFP", "GPF", "FPG", "PFG"; empty: by date
// alone), oldest first within a letter; customer returns give quantity back to the lots
// last in that order, newest first; returns to the supplier lower the lot they return.
// A lot with a blank TYP takes no part.
//
// Outside a document save each lot is locked before it changes and written at once.
// Inside one the caller holds TOW_PZ whole (roz4SetLocked) and the lots are neither
// locked nor written one by one. While an undo journal is open the before-image of every
// lot that changes goes into it (lot creation, a line's rewrite, a return, the sales
// distribution and the re-settling), so that a stopped save leaves no lot counted as
// sold by a sale that was never saved; the repairs are not journaled.
//
//   roz4LoadOrder();                               // at start
//   roz4SetLocked(true);                           // the save: TOW_PZ whole
//   kw4UpdateTowRec(0, idt, delta, idd, group, "G");  // per saved TOW_DOK line
//   roz4SetLocked(false);

#include "data/Money.h"

#include <QString>
#include <cstdint>

// While on, the next lot lookup appends a new lot without searching, and roz4Resell
// moves nothing when that lot is the newest of its goods item (the line save sets it
// while it opens the lot of a new receipt line).
extern bool roz4ForceNew;

// roz4_UpTowSprz: a part of the quantity found no lot.
constexpr std::int16_t ROZ4_SHORT = -10;
// roz4_UpTowSprz: a lot that stayed locked by another workstation was passed over (the
// quantity went to the other lots as far as they took it).
constexpr std::int16_t ROZ4_LOCKED = -11;

// Reads the order from the control record, which it creates (under a file lock) when
// it is missing. Nothing when TOW_PZ is not open.
void roz4LoadOrder();
// "*": the current order. Otherwise stores one of "GFP", "GPF", "FPG", "PFG" or "" in
// the control record under its lock and makes it current. The current order is
// answered; it stays as it was when the record is missing, the lock is refused or the
// text is no order.
QString roz4Order(const QString& order);
// On: takes the whole-file lock of TOW_PZ (a few rounds of attempts, no box) and answers
// the previous value (0 or 1), or -1 when the lock cannot be had (the switch then stays
// off). Off: writes what was changed meanwhile, lets the lock go and answers the
// previous value.
std::int16_t roz4SetLocked(bool on);
bool roz4IsLocked();
// The delivery that the line being saved returns to the supplier.
void roz4SetLine(std::int32_t deliveryId, std::int32_t position);

// Makes the lot of the current TOW_DOK line the current record of TOW_PZ: 0 found, the
// record number (> 0) when appended, -1 when it is neither found nor appended or cannot
// be locked. A position of 0 or less takes the line's POZ and EXPOZ.
std::int32_t kw4FindTowRec(std::int32_t rec, bool append, bool write, std::int32_t position,
                           const QString& subPosition);
// Applies the saved line (the current record of TOW_DOK) with its quantity change to
// the lots, by the line's RDOK: receipts answer the lot's record number (-1 without a
// lot), returns to the supplier -1 when the return found no lot; sales, and returns to
// the supplier in their re-settling, ROZ4_LOCKED when a lot stayed locked; else 0.
std::int32_t kw4UpdateTowRec(std::int32_t position, std::int32_t goods, Money change, std::int32_t supplier,
                             std::int32_t group, const QString& kind);
// Distributes a sold quantity over the item's lots (negative: gives it back): 0,
// ROZ4_LOCKED or ROZ4_SHORT.
std::int16_t roz4_UpTowSprz(const QString& branch, std::int32_t goods, Money sold);
// Lowers (a negative change) the lot of the delivery and position, or without a
// position the delivery's first lot of the goods item: 0, or -1 when there is none
// (after a message) or it cannot be locked.
std::int16_t roz4_UpTowZwrot(const QString& branch, std::int32_t goods, std::int32_t deliveryId, Money change,
                             std::int32_t position);
// Re-settles the item's sales from the date ("yyyymmdd") on, so that they fall on the
// lots in the settlement order: 0, or ROZ4_LOCKED when a lot stayed locked.
std::int16_t roz4Resell(const QString& branch, std::int32_t goods, const QString& date);
// The item's unsold remainder over its lots; RestCheck repairs lots with a negative
// ILE or ILESPRZ above ILE first.
Money roz4Rest(const QString& branch, std::int32_t goods);
Money roz4RestCheck(const QString& branch, std::int32_t goods);
Money roz4RestByTyp(const QString& branch, std::int32_t goods, Money& g, Money& f, Money& p);
// " (<remainder> x <expiry>)" for each run of lots (in date order) with one expiry day,
// "?" for none.
QString roz4RestText(const QString& branch, std::int32_t goods);
// Finds the item's last delivery (a lot of a P or J receipt) and by the flags positions
// TOW_DOK on its line (1), DOKUMENT on its receipt (2), OSOBY on its supplier (4): 0
// found, else the failed seek's result (-1 without a delivery).
std::int16_t roz4LastTow(int flags, const QString& branch, std::int32_t goods);

// The net value of a settlement's line: quantity x price to the hundredth, an exact half
// to the even hundredth. Every figure of a settlement (its lines in the window, its sums
// shown and stored, its printout, the check-up's sums and the supplier's document made
// from it) is the sum of these values.
Money roz4LineNet(Money qty, Money price);

void roz4resetForTests();
// Makes `order` current without the control record (windows shown in tests).
void roz4setOrderForTests(const QString& order);
