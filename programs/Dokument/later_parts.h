#pragma once
// The steps of the start that belong to the documents program's later modules, in their
// empty form until those come: the kind selection, the document finder's lookup list and
// the viewed-documents list. The event hook is AP_EVENT.
// The modules of the document lookup replace this file.

#include "ui/MV_EVENT.h"

#include <QString>

#include "programs/Dokument/AP_EVENT.h"

void app_SelectDokKind(const QString& kind, bool open);
// The lookup list of the document finder.
void app_DefFindList();
void app_ViewedReadIni();
void app_ViewedWriteIni();
