#pragma once
// The operations of the document window's new, load and save that the kinds, the finder
// and the small windows call, in their stand-in form until that module comes, and the
// new-goods window's check. The event hook is AP_EVENT.
// The module of the document window's new, load and save replaces this file.

#include "ui/MV_EVENT.h"

#include <QString>
#include <cstdint>

#include "programs/Dokument/AP_EVENT.h"

// An empty document of the kind; in list mode the document list is shown (stand-in:
// the empty document and the list or the document panel).
std::int16_t app_NewDok(const QString& kind, std::int16_t listMode, std::int16_t adjust);
// The record into the window (stand-in: the hook's load, else nothing).
std::int16_t app_LoadDok(std::int32_t rec);
// The save of the open document, with its question unless silent (stand-in: the hook's
// save, else 0).
std::int16_t app_SaveDok(std::int16_t silent);
// The print of the open document (stand-in: nothing).
void app_PrintDokument(std::int16_t direct, std::int16_t repeated);
// The print settings window (stand-in: nothing).
void app_SetupPrint();
// Whether the new-goods window may close with OK (stand-in: yes, -1).
std::int16_t app_NewTowCheck();
