#pragma once
// The steps of the start that belong to the documents program's later modules, in their
// empty form until those come: the kind selection, the document finder's lookup list and
// the viewed-documents list, the pockets and the menu commands, documents made from
// documents and the small windows of document creation and payment. Each answers as a
// window cancelled by the user, or an empty list, would. The event hook is AP_EVENT.
// The modules of the document lookup replace this file.

#include "ui/MV_EVENT.h"

#include "data/Money.h"

#include <QString>
#include <cstdint>

#include "programs/Dokument/AP_EVENT.h"

void app_SelectDokKind(const QString& kind, bool open);
// The lookup list of the document finder.
void app_DefFindList();
void app_ViewedReadIni();
void app_ViewedWriteIni();

// The kind whose list and new documents the window shows.
QString app_CurrentKind();
// The pocket commands ("ZAK_<kind>", "S1" to "S6") and the menu commands: 0 not handled.
std::int16_t app_PocketCommand(const QString& word);
std::int16_t app_MenuCommand(const QString& word);
// A document of the kind made from the open one (mode 1 connected, -1 from the list).
void app_NewDokFrom(const QString& kind, std::int16_t mode);
void app_ShowDokInfo();
// The contractor settlement window for a contractor: the document record chosen, or 0.
std::int32_t Roz_ShowFor(std::int32_t partyRec);

// The document list: shown, its remembered filter forgotten, the search window, whether
// it shows the result of a search; the viewed list.
void fnd__ShowList();
void fnd__ClearFilter();
void fnd__ShowSearch();
bool fnd__ShowsSearchResult();
void fnd__HistAdd(std::int32_t rec, const QString& description);
void fnd__HistRemoveDok(std::int32_t rec);
// The description of the last document added (tests).
QString fnd__LastHistForTests();

// The small windows: the pricing switches of a new document, the kind of a sales
// document made from another, the payment and change. Each answers its KeyCode ("OK",
// "V", "R"; "" closed without an answer).
QString nowyDok_Show(const QString& caption, bool& retailPrices, bool& vatFromGross, bool netEnabled,
                     bool grossEnabled);
QString DokSprzAsk_Show(const QString& text);
QString Wplata_Show(Money toPay, bool keepPaid, Money& paid);
