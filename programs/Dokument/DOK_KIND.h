#pragma once
// The kinds and pockets of the document window: the function pockets at the right edge
// and the kind tabs of the open one, the switch to a kind (its list and an empty document
// of it), a document made from the open one (an invoice from a WZ or a receipt, a purchase
// document from a receipt, the connected document of the open one), the administrator's
// technical information about the open document and the two service repairs.

#include "data/Money.h"
#include "trade/opendok.h"

#include <QString>
#include <cstdint>

struct DokKindState {
    QString kind; // the current kind letter
    int pocket = 0; // the open pocket (0 none)
    // The kind and pocket last applied to the document list.
    QString appliedKind;
    int appliedPocket = -1;
    // While set, selecting a kind button does not start a new document.
    bool kindGuard = false;
    // While set, a kind switch neither offers to save nor starts a new document.
    bool noNewGuard = false;
};
extern DokKindState dokKind;
// The kind whose list and new documents the window shows (the remembered kind of the
// settings until a kind was chosen).
QString app_CurrentKind();

// "ZAK_<kind>", "S1" to "S6": 0, or the switch's result.
std::int16_t app_PocketCommand(const QString& command);
// Pocket 1 to 5: 0, -1 when the save question was cancelled.
std::int16_t app_SelectPocket(int pocket);
std::int16_t app_SelectKind(const QString& kind);
// The kind's button (first match pocket by pocket, tab by tab); with `open` also its
// pocket opened or its tab selected.
void app_SelectDokKind(const QString& kind, bool open);
// A document of kind `kind` from the open one: mode negative a new document that refers
// to it, zero or positive its connected document in that connection state.
std::int16_t app_NewDokFrom(const QString& kind, std::int16_t mode);
// The technical information of the open document (`formNet`, `formGross`: the totals the
// form shows).
QString app_DokInfoText(const OpenDokRecord& d, Money formNet, Money formGross, Money storedNet, Money storedGross);
void app_ShowDokInfo();
// 0 recounts the stock of the lines, 1 recomputes the totals.
void app_ServiceRepair(int operation);

void dokKindResetForTests();
