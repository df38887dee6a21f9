#pragma once
// The receivables program's event hook and its commands: the texts of the grid's computed
// columns and what typing into them stores, the edit, row-check and deletion rules of a
// receivable, the row pictures, the quick search, the selection of one contractor's
// receivables with its print list NALTMP, the global sums, the last edit's information,
// the timed announcement of the contractor the user stops on, and the DDE commands of the
// peers.
//
// A receivable is a record of DOKUMENT whose NALTYP begins with "N"; RDOK "$" marks one
// entered by hand here (its description in NUMER and NUMER2), any other one was made by a
// document of the documents program and keeps everything but its account.

#include "ui/MV_EVENT.h"

#include <QString>
#include <cstdint>
#include <vector>

void duesHook(int16& code, int16& source, int16& handle, int16& result);

// The command dispatcher of events 101 and 102.
void dues_Command(const QString& command);
// A DDE command of a peer; the answer (empty when none).
QString dues_DdeCommand(const QString& text);
// The DDE state word "1100 0111": icons, status line, deleted rows shown, small table font,
// a blank, the main window's state, the order, the column set, whether a record is current.
QString dues_AppState();
// The text of computed field `field` for DOKUMENT's current record.
QString dues_FieldText(int field);
// The quick search of event 105 in order `order`: 2 with the key, 1 nothing found (a
// beep).
int16 dues_QuickSearch(int order, const QString& text, QString& key);
// The announcement of the contractor named in a "SEND_IDK," action that has come due.
void dues_Announce(const QString& action);
// Builds NALTMP in the local folder from the selection: 0, or -1 when the print must not
// go on (the old list is held open elsewhere, or an append failed).
int16 dues_BuildPrintList();
// The four global sums: outstanding and overdue receivables, outstanding and overdue
// liabilities, in the money format, as "ZALINFO" shows them.
struct DuesSums {
    QString due, overdue, owed, owedOverdue;
};
DuesSums dues_Sums();

// The selection: DOKUMENT record numbers of one contractor (-1: none).
const std::vector<std::int32_t>& duesSelection();
std::int32_t duesSelectionContractor();

void duesEventResetForTests();
