#pragma once
// The second stage of the data conversion: the four previous-version tables with notes
// (Faktury, Rozlicz, Osoby, Tow_hurt) rebuilt in their own folder with memo fields of the
// current format, every record keeping its number, and their notes written back from the
// side tables the first stage (memolift) left: REC, then the note in three pieces of 200.
//
//   cm4ConvertMemos(sourceFolder);   // before kv2Run on the same folder

#include "data/BQ_FILE.h"

#include <QString>

// The whole stage on the folder; the data and index folders are given back at its end.
void cm4ConvertMemos(const QString& folder);

// The four tables' definitions as the previous version lays them out (the goods' optional
// fields as wide as Tow_Hurt.def of the data folder says, 1 where it is silent).
dbFieldList cm4Fields(const QString& table);
// The tags of one of the four tables (an empty list for another name).
dbTagList cm4Tags(const QString& table);
// The side table of a table: its name with "M", cut to eight characters; the goods' side
// table is TOW_HURM.
QString cm4SideName(const QString& table);
// One of the four tables of the data folder opened for its notes (by record number: no
// structure check, no index files, no box); 0 when it does not open.
dbHndl cm4OpenForNotes(const QString& name);
// Moves the notes of the side table into memo field `field` of the open table `name`. A
// side table that does not open at first (its open may have repaired its structure and
// closed every table) is tried once more after all tables are closed and the table is
// opened again into `table` (0 when it did not open); false after its box when the side
// table cannot be opened.
bool cm4MoveNotes(dbHndl& table, const QString& name, int field);
