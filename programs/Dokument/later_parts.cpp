#include "programs/Dokument/later_parts.h"

#include "programs/Dokument/SetAppParams.h"

void dokHook(int16& code, int16&, int16&, int16& result)
{
    result = 0;
    if (code != EVNT_COMMAND) return;
    // A copy: the focus changes that closing a window causes reuse the event texts.
    const QString command = evntS[0];
    app_SettingsFormCommand(evntI[1], command);
}

void app_ArrangeWindow() { }
void app_SetGoodsLabels() { }
void app_BuildKindButtons() { }
void app_ApplyRights() { }
void app_SelectDokKind(const QString&, bool) { }
void app_InitGoodsSearch() { }
void app_DefFindList() { }
void app_ViewedReadIni() { }
void app_ViewedWriteIni() { }
