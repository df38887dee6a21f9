#pragma once
// The document window set up for the open document: the command buttons and the menu
// entries and fast icons that depend on it, the header's captions, visibility and locks,
// the contractor area, the document and list modes, the status line, and the kind tabs
// of the function pockets.

#include "trade/opendok.h"

#include <QString>
#include <array>

class DokTblFrm;

// The command buttons by index (FastButton 0 to 19).
enum DokButton {
    BTN_ZAPISZ,
    BTN_KOREKTA,
    BTN_NOWY,
    BTN_MR,
    BTN_WZ,
    BTN_DRUKUJ,
    BTN_SKASUJ,
    BTN_WYD,
    BTN_PZ,
    BTN_PRZ,
    BTN_MP,
    BTN_ZATWIERDZ,
    BTN_MAINDOK,
    BTN_KOR,
    BTN_ZWROT,
    BTN_KORZWROT,
    BTN_FAKTURA,
    BTN_WHOKOR,
    BTN_GWAR,
    BTN_ZAMOW
};

// Which buttons the open document shows (`repricing`: a global re-pricing runs).
std::array<bool, 20> app_DokButtonsShown(const OpenDokRecord& d, bool repricing);
// The status line of the open document; `retail` the retail profile, `paramRobocze` the
// working options of documents.
QString app_DokStatusText(const OpenDokRecord& d, bool retail, int paramRobocze);
// The cell of the marks strip (10) that the payment-state picture of a saved document
// shows: 2 the due day (a day number, 0 none) passed and nothing paid, 3 passed and part
// paid, 5 not yet due; -1 no picture (paid in full, or not saved).
int app_PaymentStateCell(bool saved, Money paid, Money gross, std::int32_t dueDay, std::int32_t today);

// One cell of the kind-button table: its picture cell, caption, kind and help.
struct DokKindCell {
    QString picture = QStringLiteral("5");
    QString caption;
    QString kind;
    int help = 0;
};
// Pockets 1 to 5, tabs 1 to 12.
extern std::array<std::array<DokKindCell, 13>, 6> dokKindCells;
extern std::array<int, 6> dokPocketTab; // the remembered tab of each pocket

std::int16_t app_SetupDokForm(std::int16_t full);
void app_ShowDokButtons();
void app_SetupHeader();
void app_SetDokMode(std::int16_t listMode);
void app_SetContractorArea(bool warehouseMode);
void app_ShowDokStatus();
void app_BuildKindButtons();
void app_DrawPocketTabs(int pocket);
