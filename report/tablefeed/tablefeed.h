#pragma once
// The entry points of the Access data source that the report engine loads by name:
// dbInit, dbOpen and dbClose under their bare names, the rest under C++ names.
//
// A database handle is an id of this library's table of open databases (1, 2, ...,
// never reused); an id the table does not hold is refused, so that a stale or foreign
// handle reaches no memory. A database closed while its data tables live is kept
// (closed) until the last of them ends.

#include "report/tablefeed/tablefeed_api.h"
#include "report/values/custom_data_table.h"

#include <functional>

class QDialog;
namespace dao {
class Database;
}

extern "C" {
// Opens the database file read-only (";PWD=" + password as the connect text when the
// password is not empty); 0 after telling the user why.
TABLEFEED_API unsigned long dbInit(int, vq_string path, int, vq_string password);
// The data table of kind 1 table, 2 stored query, 3 SQL statement, 4 table in order;
// 0 for the handle 0 or a failed open, showing nothing.
TABLEFEED_API CCustomDataTable* dbOpen(unsigned long database, vq_string name, int kind, vq_string text, int options,
                                       string_array* names, variant_array* values);
// Closes the database; 1.
TABLEFEED_API int dbClose(unsigned long database);
}

// The file window for choosing a database; the handle of the chosen one, 0 when the user
// cancels.
TABLEFEED_API unsigned long dbScan();
// Nothing: the engine learns the tables from the metadata functions.
TABLEFEED_API void dbInitDataTable(unsigned long database);

// The database behind a handle, null for one the table does not hold.
TABLEFEED_API dao::Database* dbDatabaseOf(unsigned long database);

// How the library's windows (the message box of a failed open, the file window of
// dbScan) are run: the default shows them modally (exec) in a widget application and
// answers 0 without one. Tests put a runner of their own in place (to photograph the
// window and answer it); an empty function restores the default.
using TablefeedDialogRunner = std::function<int(QDialog& dialog)>;
TABLEFEED_API void tablefeedSetDialogRunner(TablefeedDialogRunner runner);

namespace tablefeed {
// Table bookkeeping of the handles (internal): a data table made on a handle, and ended.
void attachTable(unsigned long database);
void detachTable(unsigned long database);
} // namespace tablefeed
