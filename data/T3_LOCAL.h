#pragma once
// Tables of the workstation's local folder made for one use (the report manager's
// temporary report tables): the old files removed, the table created, indexed and opened
// without boxes.

#include "data/BQ_FILE.h"

#include <QString>

// Removes the table's file and its index file from the local folder; false when the table
// file is still there afterwards (another program holds it).
bool dbf4removeLocal(const QString& name);
// Creates, indexes and opens the table in the local folder: its handle, 0 on failure.
dbHndl dbf4makeLocal(const QString& name, const dbFieldList& fields, const dbTagList& tags);
