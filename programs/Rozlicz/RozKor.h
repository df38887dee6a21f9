#pragma once
// Corrections: a saved settlement is never changed; a correction is a new settlement of the
// same supplier and group whose lines carry the differences, linked to the corrected one by
// IDR2 ("=KORYGUJ"). Its working list ROZTMP holds the corrected settlement's lines, each
// with what it settled (DOZAM, shown) and what it should have settled (DOKOR, edited, or
// its difference in field 31); the save writes only the changed lines and adds the
// differences to the lots.

#include <cstdint>

// "=KORYGUJ": the settlement of the list's current row (mode 0) or of the form (mode 1)
// corrected in mode 3; anything else beeps.
void roz__Correct();
// The working list of the corrections of settlement idr (lines 1 to 998): 0.
std::int16_t roz__PrepareCorrection(std::int32_t idr, std::int32_t supplier);
// Events 15 and 17 of ROZTMP in mode 3: fields 14 and 31 held within their limits.
std::int16_t roz__ValidateCorrection();
// True when a line of the working list has DOKOR other than DOZAM.
bool roz__CorrectionChanged();
