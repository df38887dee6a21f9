#pragma once
// The operations of neighbouring modules that the documents program calls and that are
// not built yet, in their empty form: the contractor settlement window reached from a
// document and the print settings window. Each answers as a window cancelled by the user
// would.

#include <cstdint>

// The contractor settlement window for a contractor: the document record chosen, or 0.
std::int32_t Roz_ShowFor(std::int32_t partyRec);
// The print settings window.
void app_SetupPrint();
