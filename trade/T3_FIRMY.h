#pragma once
// The company record: finds the current company of FIRMY and gives a new data set its
// first content. FIRMY holds one control record (branch "@", company 0, NAZWASK the
// number of the current company) and the company records of the branches.
//
//   firm4InitTable();                 // at start-up: an empty FIRMY gets its two records
//   if (firm4Current() > 0) name = z4readStr(hFirmy, z4fieldNumber(hFirmy, "NAZWA"));
//
// Both do nothing (firm4Current gives 0) while FIRMY is not open.

#include <cstdint>
#include <functional>

// The current company's id with FIRMY standing on its record; 0 when the control record or
// the company of the program's branch it names is missing.
std::int32_t firm4Current();
// Fills a FIRMY without any record with the control record and the sample company 1. The
// table is looked at again under its lock, so of two workstations that find it empty at
// the same time only the first fills it.
void firm4InitTable();
// True when the first character of FLAGS of the current FIRMY record is an odd digit.
bool firm4VatPayer();

// Tests: called by firm4InitTable when it has seen the table empty, before it locks it.
void firm4setInitObserver(std::function<void()> observer);
