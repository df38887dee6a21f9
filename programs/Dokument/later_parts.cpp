#include "programs/Dokument/later_parts.h"

std::int32_t Roz_ShowFor(std::int32_t) { return 0; }
void app_SetupPrint() { }
