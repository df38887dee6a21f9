#pragma once
// The contractors program's event hook: what may be edited in a contractor row and by
// whom (the edit mode of the field flags), the checks of what is typed, the completion of
// a row that is written, the bank table and the contractor groups kept in step with what
// is typed, the texts of the computed columns, the quick search, the status picture and
// overdue figures of a shown row, the new version of a contractor already on documents,
// the commands, the timed announcement of the current contractor to the receivables and
// payments programs, and the DDE commands of the peers.
//
// A new version is one journaled operation (mask 32): the successor appended with the old
// record's data, the old record marked superseded, and every receivable, payment,
// settlement, delivery lot and producer link of the old id moved to the new one, table by
// table. A failure or a refused lock anywhere rolls all of it back; an unfinished one is
// rolled back by the next start of the program on the workstation.

#include "ui/MV_EVENT.h"

#include <QString>
#include <cstdint>

void osHook(int16& code, int16& source, int16& handle, int16& result);

// The edit mode of the contractor fields: 0 an existing row, 1 a new row being begun, -1
// the current row has no record yet; applied only when it differs from the current one
// (a value below -1 always applies the mode for existing rows).
void os_EditMode(int mode);
int os_CurrentEditMode();
// The text of computed field `field` for OSOBY's current record.
QString os_FieldText(int field);
// Event 15/17: 0 keep, 2 take evntS(1), 5 refuse.
int16 os_Validate(int field, const QString& text);
// The command dispatcher of events 101 and 102 (upper case).
void os_Command(const QString& command);
// A DDE command of a peer; the answer (empty when none).
QString os_DdeCommand(const QString& text);
// The announcement of the contractor of a "SEND_IDK,<name>" action that came due.
void os_Announce(const QString& action);
// The switch that shows the overdue pictures in every set.
bool os_OverduePictures();

void osEventResetForTests();
