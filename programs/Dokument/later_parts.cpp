#include "programs/Dokument/later_parts.h"

#include "programs/Dokument/settings.h"

void app_SelectDokKind(const QString&, bool) { }
void app_DefFindList() { }
void app_ViewedReadIni() { }
void app_ViewedWriteIni() { }

QString app_CurrentKind() { return appSettings.ActiveDok; }
std::int16_t app_PocketCommand(const QString&) { return 0; }
std::int16_t app_MenuCommand(const QString&) { return 0; }
void app_NewDokFrom(const QString&, std::int16_t) { }
void app_ShowDokInfo() { }
std::int32_t Roz_ShowFor(std::int32_t) { return 0; }

void fnd__ShowList() { }
void fnd__ClearFilter() { }
void fnd__ShowSearch() { }
bool fnd__ShowsSearchResult() { return false; }
namespace {
QString g_lastHist;
}
void fnd__HistAdd(std::int32_t, const QString& description) { g_lastHist = description; }
QString fnd__LastHistForTests() { return g_lastHist; }
void fnd__HistRemoveDok(std::int32_t) { }

QString nowyDok_Show(const QString&, bool&, bool&, bool, bool) { return QString(); }
QString DokSprzAsk_Show(const QString&) { return QString(); }
QString Wplata_Show(Money, bool, Money&) { return QString(); }
