#pragma once
// The menu commands of the documents program: every menu entry, a few shortcut keys and
// every command word the command dispatcher does not know end here. They open the settings
// windows, remember and load goods, give a receipt its client, change a goods receipt's
// parameters and supplier number, show the edit information, switch the display options
// and start the search and import programs.

#include <QString>
#include <cstdint>

// Always 0.
std::int16_t app_MenuCommand(const QString& command);
// Registers app_MenuCommand as the event hook's menu command.
void app_MenuRegister();

void app_ReceiptClient();
// 0, or -1 when nothing was remembered.
std::int16_t app_RememberGoods();
// 0, or -1 when a pending grid row blocks it.
std::int16_t app_LoadGoods();
void app_HistAdd();
void app_ToggleNonVat();
// The settlement kind, group and price parameters of a saved goods receipt, with its lots
// and, on the way to settlement by invoice, the removal of its supplier's document and that
// document's cash record: one save under the documents section and the undo journal.
void app_ChangePzParams();
void app_ChangePzSupplierNo();
// The edit information of the open document ("DOKINFO").
QString app_EditInfoText();
