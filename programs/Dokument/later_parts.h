#pragma once
// The steps of the start that belong to the documents program's later modules, in their
// empty form until those come: the event hook, the main window's arrangement, its goods
// panel, kind buttons, rights and kind selection, the goods search line, the document
// finder's lookup list and the viewed-documents list. The event hook already passes the
// closing commands of the settings windows on, and answers everything else with 0.
// The modules of the main window, the event hook and the document lookup replace this file.

#include "ui/MV_EVENT.h"

#include <QString>

// The program's event hook.
void dokHook(int16& code, int16& source, int16& handle, int16& result);

void app_ArrangeWindow();
void app_SetGoodsLabels();
void app_BuildKindButtons();
void app_ApplyRights();
void app_SelectDokKind(const QString& kind, bool open);
void app_InitGoodsSearch();
// The lookup list of the document finder.
void app_DefFindList();
void app_ViewedReadIni();
void app_ViewedWriteIni();
