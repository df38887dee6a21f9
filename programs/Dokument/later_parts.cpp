#include "programs/Dokument/later_parts.h"

void app_SelectDokKind(const QString&, bool) { }
void app_DefFindList() { }
void app_ViewedReadIni() { }
void app_ViewedWriteIni() { }
