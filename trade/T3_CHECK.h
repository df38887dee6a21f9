#pragma once
// Two repairs of a goods item's stock for the service functions of the documents program
// and the goods catalogue: the available stock recounted from what the saved, unapproved
// documents of a warehouse hold reserved, and the stock recounted from the stock history.
// A stock write that cannot be made (a record held elsewhere) is told and not counted.
//
//   if (chk4Rezerwacja(branch, warehouse, goods) == 1) ...   // DYSP was put right

#include <QString>
#include <cstdint>

// Puts DYSP right to physical stock less the reserved quantity: 1 when it was corrected,
// 0 when it was right, could not be read, or could not be written (then told).
std::int16_t chk4Rezerwacja(const QString& branch, std::int32_t warehouse, std::int32_t goods);
