#pragma once
// The import program's settings and the files of its import folder: the keys of its own
// section of the settings file, the import folder they name, and the rows of the file
// list, each file recognised as an exchange or WSIP file with its list columns and the
// mark of a document already recorded in IMPORT.
//
//   im_ReadSettings(fl4.iniPath, section);            // on the settings-read event
//   const auto rows = im_ScanRows(im_ImportFolder());

#include "programs/Import/readers.h"

#include <QString>
#include <cstdint>
#include <vector>

// The keys of the section (the matching's keys live in imOpt).
struct ImSettings {
    QString folder; // Katalog as stored
    bool salePrices = true; // ZapisCeny2
    bool askReport = true; // PytanieRaport
    int maxLines = 300; // MaxIloscPozycji, 50..9000
};
extern ImSettings imSet;

// Reads the keys (missing keys give their defaults and are not written) and remembers the
// file and the section for the per-contractor symbol keys; writes them all back.
void im_ReadSettings(const QString& file, const QString& section);
void im_WriteSettings();
// The number symbol last given for a contractor ("IDDK_<id>"), and storing one at once.
QString im_ContractorSymbol(std::int32_t contractor);
void im_SetContractorSymbol(std::int32_t contractor, const QString& symbol);

// The import folder with a trailing separator (a path of the settings' kind): Katalog
// without its "\", or the main folder followed by "import" when that folder does not
// exist; created when missing. What it returns is what the settings keep from then on.
QString im_ImportFolder();

// One row of the file list.
struct ImpRow {
    bool imported = false; // "x": the document is recorded in IMPORT
    int number = 0; // running number of the listed file
    ImpListInfo info;
    QString path; // the file as the settings write paths
    QString formatName; // "Targos" or "WSIP"
};
// The recognised files among the first 50 names of the folder, in the directory's order;
// `readError` set when the folder could not be read.
std::vector<ImpRow> im_ScanRows(const QString& folder, bool* readError = nullptr);
// Whether the document of the list columns is recorded in IMPORT (looked up only with a
// contractor found).
bool im_IsRecorded(const ImpListInfo& info);
// The key of a document on ImID.
QString im_DocKey(std::int32_t number, std::int32_t contractor, const QString& kindText);

void im_ResetSettingsForTests();
