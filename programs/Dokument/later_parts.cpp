#include "programs/Dokument/later_parts.h"

#include "programs/Dokument/AP_FINDER.h"
#include "trade/opendok.h"

std::int16_t app_NewDok(const QString& kind, std::int16_t listMode, std::int16_t)
{
    dok__New(kind, 0);
    if (listMode != 0)
        fnd__ShowList();
    else
        fnd__ShowDokPanel();
    return 0;
}

std::int16_t app_LoadDok(std::int32_t rec) { return dokEventCalls().loadDok ? dokEventCalls().loadDok(rec) : 0; }

std::int16_t app_SaveDok(std::int16_t silent)
{
    return dokEventCalls().saveDok ? dokEventCalls().saveDok(silent != 0 ? 0 : 1) : 0;
}

void app_PrintDokument(std::int16_t, std::int16_t) { }

void app_SetupPrint() { }

std::int16_t app_NewTowCheck() { return -1; }
