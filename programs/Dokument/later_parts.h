#pragma once
// The steps of the start that belong to the documents program's later modules, in their
// empty form until those come: the event hook, the kind selection, the document
// finder's lookup list and the viewed-documents list. The event hook already passes the
// closing commands of the settings windows on, and answers everything else with 0.
// The modules of the main window, the event hook and the document lookup replace this file.

#include "ui/MV_EVENT.h"

#include <QString>

// The program's event hook.
void dokHook(int16& code, int16& source, int16& handle, int16& result);

void app_SelectDokKind(const QString& kind, bool open);
// The lookup list of the document finder.
void app_DefFindList();
void app_ViewedReadIni();
void app_ViewedWriteIni();
