/*
 * Gives the print settings command an empty body, so calling it changes nothing.
 */
#include "programs/Dokument/later_parts.h"

void app_SetupPrint() { }
