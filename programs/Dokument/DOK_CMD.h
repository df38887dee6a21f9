#pragma once
// The command dispatcher of the documents program: every button, fast icon, shortcut key
// and window button carries a command word that the event hook hands to app_Command. It
// closes open lookup lists and the cell editor, offers the pocket commands first, then
// runs the first entry of its table that the word matches; a word it does not know goes
// on to the menu commands. Beside it: moving between linked documents, starting a
// correction or a return, and finding the correction of a line.
//
//   app_Command("=NOWY");   // the save question, then a new document of the current kind

#include <QString>
#include <cstdint>

// 1 refused while busy, the answer of the pocket or menu commands, else 0.
std::int16_t app_Command(const QString& word);
void app_KindCommand(const QString& word);
void app_NewCorrection();
void app_FindCorrection();

// The dispatcher and the window's document operations registered with the event hook.
void app_RegisterDokCommands();
// What the document engine asks of the window (the lines grid read and painted, the
// cursor moved to a cell, the totals, progress and goods panel shown, the window set up
// again or the document reloaded) answered by the main window's routines.
void app_RegisterWindowHooks();
