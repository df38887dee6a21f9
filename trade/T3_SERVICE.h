#pragma once
// The stock repair services of the maintenance programs: each checks, and on request
// repairs, the stock data of the tables the calling program has open in its global
// handles, and shows its progress in the suite's progress box. They write through the
// stock routines of trade/ (no writers of their own).
//
//   const std::int32_t found = srv4Duplicates(true); // duplicates removed, their count

#include <cstdint>

// Duplicate stock records (one goods item twice in one warehouse): the count found; with
// repair, every record after the first of a pair loses its ids (IDT into ILOSC) and is
// deleted. 0 when TOW_MAG is not open or empty.
std::int32_t srv4Duplicates(bool repair);
