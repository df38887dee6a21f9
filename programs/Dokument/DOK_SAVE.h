#pragma once
// The document window's life cycle of the open document: a new document of a kind (with
// its new-document options), a stored one loaded, the save (its question, the checks, the
// preparation with the save lock and the journal, the number, the write of the bound form
// that runs the engine's save, the releases that always run and the journal check), the
// approval and the deletion.
//
//   if (app_SaveDok(0) == 0) app_NewDok("V", 0, 1);   // the save question, then new
//
// Results: 0 done or nothing to do, -1 refused, cancelled or failed (its message shown),
// -20 a window cancelled by the user.

#include <QString>
#include <cstdint>

std::int16_t app_NewDok(const QString& kind, std::int16_t listMode, std::int16_t adjust);
std::int16_t app_AskNewDokOptions(const QString& kind);
std::int16_t app_LoadDok(std::int32_t rec);
std::int16_t app_SaveDok(std::int16_t silent);
std::int16_t app_PrepareSave();
// 0 stop the save, 1 keep the number, 2 number set.
std::int16_t app_NumberDok();
QString app_AskSalesKind(const QString& sourceKind);
std::int16_t app_ApproveDok();
std::int16_t app_DeleteDok();

// A kind button selected by the program itself: the guard keeps the selection from
// starting a new document.
void app_SelectKindGuarded(const QString& kind, bool open);
bool app_KindGuard();

void app_SaveResetForTests();
