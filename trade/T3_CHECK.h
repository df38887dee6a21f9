#pragma once
// Two repairs of a goods item's stock for the service functions of the documents program
// and the goods catalogue: the available stock recounted from what the saved documents of
// a warehouse hold reserved (an approved invoice whose goods issue is not approved too),
// and the stock recounted from the stock history.
// A stock write that cannot be made (a record held elsewhere) is told and not counted.
//
//   if (chk4Rezerwacja(branch, warehouse, goods) == 1) ...   // DYSP was put right
//   const std::int16_t repairs = chk4Stan(branch, 0, goods);

#include <QString>
#include <cstdint>

// Puts DYSP right to physical stock less the reserved quantity: 1 when it was corrected,
// 0 when it was right, could not be read, or could not be written (then told).
std::int16_t chk4Rezerwacja(const QString& branch, std::int32_t warehouse, std::int32_t goods);
// Puts the stock of the goods item in the warehouse (0: every warehouse of the branch, in
// record order) right to what its history says, physical and available stock by the same
// difference; then the lots' unsold remainder to the sum: the number of repairs made.
// A stock that cannot be read stops the recount.
std::int16_t chk4Stan(const QString& branch, std::int32_t warehouse, std::int32_t goods);
