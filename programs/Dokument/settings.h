#pragma once
// The documents program's settings: the record appSettings, read once at start from the
// suite settings file (most keys in the program's own section "Dokumenty Solvanta", a
// few in [Solvanta] and [MIRVA]) and written back once at the end; the 34 print slots
// (which report definition prints which kind of document) with their defaults.
//
//   app_ReadSettings();                              // start-up, step 9
//   int slot = app_PrintIndex("S", 1);               // 9: the first print of an S
//   QString report = ut7item(appSettings.Wydruk[slot], 1);
//   app_WriteSettings();                             // appEnd

#include "data/Money.h"

#include <QString>
#include <array>
#include <cstdint>

// The program's own section.
inline const QString kDokSection = QStringLiteral("Dokumenty Solvanta");
constexpr int kPrintSlots = 34;

// Bits of ParamRoboczeDokumentow.
enum : std::int32_t {
    PRD_MAG_DISCOUNTS = 1,
    PRD_TABLE_DISCOUNTS = 2,
    PRD_LAST_PURCHASE_PRICES = 4,
    PRD_MAXCASH_RULE = 8 | 16, // value 0 ignore, 1 warn, 2 forbid, times 8
    PRD_MININVOICE_RULE = 32 | 64, // the same, times 32
    PRD_MR_SALE_PRICES = 128,
    PRD_GLOBAL_ZD_UNSETTLED = 256,
    PRD_EXPIRY_DATES = 512,
    PRD_PAYMENT_DISCOUNTS = 1024,
};

// The record; each item named by its key (Polish letters folded).
struct AppSettings {
    QString SysStart = QStringLiteral("19980101");
    bool AutoNumTow = true;
    bool AutoSWW = true;
    QString OstatniSWW;
    QString DomyslnySWW;
    std::int16_t KontoZak = 1;
    std::int16_t OpoznieniePrzewijania = 300;
    std::int16_t OpoznieniePrzyjeciaDDE = 1500;
    std::int16_t OpoznienieWyslaniaDDE = 750;
    std::int32_t FLHActive = 0; // ms, at most 5000
    bool PodreczneIkony = true;
    bool TabelaTowarow = true; // the goods panel is shown
    QString Katalog;
    bool SzybkiDruk = true;
    bool PodgladWydruku = false;
    std::int16_t ParamWydruku = 201;
    std::int32_t ParamNowychDokumentow = 0;
    std::int32_t ParamRoboczeDokumentow = 0;
    std::int32_t ParamRoboczeProgramu = 8;
    Money MaxGotowka;
    Money MinFaktura;
    std::int16_t AutoDokument = 4095;
    bool DrobnaCzcionka = false;
    QString KatalogExportu;
    std::int16_t SzerokoscNumeru = 660; // twips, 660 to 2010
    std::int16_t MaxPozycjiKM = 200; // 20 to 9000
    QString ActiveDok = QStringLiteral("G");
    std::int16_t DrukarkaFiskalna = 0;
    std::array<QString, kPrintSlots + 1> Wydruk; // 1..34

    // Held with the settings.
    bool vatPayer = true; // the company's VAT-payer flag (start-up)
    bool printSlotsChanged = false; // set by the print settings window
};
extern AppSettings appSettings;

// Hands every setting that the document engine reads (dokSettings) over from appSettings:
// at the end of the start and after each settings window that changes one.
void app_SettingsToEngine();

// The screen width in pixels the settings compare with (the goods panel needs more
// than 799); a test may set it, 0 brings the screen's own back.
void app_setScreenPixelsForTests(int pixels);
int app_screenPixels();

void app_ReadSettings();
void app_WriteSettings();
// The slot of a kind text ("S", "wyd", "prz", "gwar", "#", "=", ...) and print (1 the
// first, anything else the second): 1 to 34, 0 for none.
int app_PrintIndex(const QString& kind, std::int16_t print);
void app_DefaultPrintFiles(std::array<QString, kPrintSlots + 1>& table);
QString app_TakNie(bool flag);

// The settings file in use (after the redirect).
QString app_iniFile();
