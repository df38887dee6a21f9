#pragma once
// The table editor: opens any dBASE/FoxPro table as the file itself defines it, with or
// without its index files, shows every field of every record in the shared table window
// and lets the user edit, append, delete and undelete records, order and seek by any
// tag, search a field for a value and replace it, filter, pack the table and check its
// index. It takes no user from the suite manager and refuses no edit (every right is
// granted); it shows no help balloons and prints nothing.
//
//   int main(int argc, char** argv) { return edMain(argc, argv); }

#include "data/BQ_DBLIST.h"
#include "ui/MV_EVENT.h"
#include "views/MV_G4.h"

#include <QString>
#include <functional>

class MVTblFrm;

extern const QString kEdSection;
// The open table, the grid's live table, the folders in use.
extern dbHndl edTable;
extern g4tHandle edGrid;
extern QString edDataFolder, edIndexFolder;
extern bool edWithIndexes;

// 0 a table was opened (or a pending row kept the old one), 1 nothing was opened.
int ed4OpenTable(int gridFlag);
// 0 opened (edTable set), -1 not.
int ed4OpenFile(const QString& name, const QString& indexList, const QString& dataFolder, const QString& indexFolder);
void ed4DefineColumns(dbHndl h);
void ed4SeekTag();
void ed4SeekText();
void ed4SearchReplace(const QString& mode);
void ed4ShowInfo();
void edHook(int16& code, int16& source, int16& handle, int16& result);

MVTblFrm* edWindow();
// The start; the end's steps without ending the process (false while a row stays
// pending, or when they had run already).
void edStart();
bool edEndSteps();
void edInstall(std::function<void()> end);
int edMain(int argc, char** argv);
void edResetForTests();
