#include "programs/Dokument/later_parts.h"

void app_ArrangeWindow() { }
void app_SetGoodsLabels() { }
void app_BuildKindButtons() { }
void app_ApplyRights() { }
void app_SelectDokKind(const QString&, bool) { }
void app_InitGoodsSearch() { }
void app_DefFindList() { }
void app_ViewedReadIni() { }
void app_ViewedWriteIni() { }
