#pragma once
// The stock repair services of the maintenance programs: each checks, and on request
// repairs, the stock data of the tables the calling program has open in its global
// handles, and shows its progress in the suite's progress box. They write through the
// stock routines of trade/ (no writers of their own).
//
//   const std::int32_t found = srv4Duplicates(true); // duplicates removed, their count

#include <QString>
#include <cstdint>

// The stored stock of every stock record (of warehouse `warehouse`, 0 all) against the
// stock its history gives, reported into CMP_TMHI.LOG in the data folder: the count of
// differences (a negative stock counts too); with repair, each differing item's history
// is recalculated and its stock put right. 0 without a report when a needed table is not
// open or TOW_MAG is empty.
std::int32_t srv4CheckHistory(std::int32_t warehouse, bool repair);

// Every goods item's stock (its records of every warehouse summed) against the unsold
// remainder of its delivery lots, reported into CMP_TMT2.LOG: the count of differences;
// with repair, the difference is put on the lots as sales. 0 without a report when a
// needed table is not open or TOW_MAG is empty.
std::int32_t srv4CheckLots(bool repair);

// The first two FLAGS digits of every goods item put right: blocked in some warehouse (1),
// a kit (2), a component of a kit (4); whether it has a picture (a picture whose digit is
// 0 is emptied). The stock records get the kit and service digit. An empty branch
// becomes the program's, written back. 0.
std::int32_t srv4KitsBlocks(QString& branch);

// Duplicate stock records (one goods item twice in one warehouse): the count found; with
// repair, every record after the first of a pair loses its ids (IDT into ILOSC) and is
// deleted. 0 when TOW_MAG is not open or empty.
std::int32_t srv4Duplicates(bool repair);
