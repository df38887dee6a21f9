#pragma once
// The payments program's event hook and its commands: the routing of every event the
// framework raises (row pictures, the deletion rule of the main table, the computed fields,
// the lists' choices, the print panel's right and extra text, the quick search, the timed
// announcement of the contractor the user stops on, the DDE commands of the peers, the
// settings), the command dispatcher of buttons, icons and menus, and the commands it
// answers itself (the last edit, the help-lesson step, the contractor text search, the
// settlement window of the current contractor, the answers of modal windows).
//
// The cash document editor (form 3) takes every command while it is the sending form; its
// commands, the cash state window and the defaults window come with their own modules.

#include "ui/MV_EVENT.h"

#include <QString>
#include <cstdint>

// The lookup list of a contractor's receivables (opened by the editor) and the two
// contractor lists (set by the start's declarations).
extern std::int16_t kasDueList;
extern std::int16_t kasNameList, kasShortNameList;

void kasHook(int16& code, int16& source, int16& handle, int16& result);

// The command dispatcher of events 101 and 102; `form` is the sending form's number.
void kas_Command(const QString& command, int form);
// A DDE command of a peer; the answer (empty when none).
QString kas_DdeCommand(const QString& text);
// The DDE state word "1100 0111": icons, status line, deleted rows shown, small table font,
// a blank, the main window's state, the order, the column set, whether a record is current.
QString kas_AppState();
// The quick search of event 105 in order `order`: 2 with the key, 1 nothing found (a
// beep), 0 the framework searches the text itself.
int16 kas_QuickSearch(int order, const QString& text, QString& key);
// The extra text of a report command: the user's full name and login in their sections.
QString kas_PrintExtra(const QString& extra);
// Prints the KP or KW of KASA record `rec` with the report "d_kpw1" (a beep without a record
// or when the report file has no title).
void kas__PrintDoc(std::int32_t rec);
// The announcement of the contractor named in a "SEND_IDK," action that has come due.
void kas_Announce(const QString& action);

void kasEventResetForTests();
