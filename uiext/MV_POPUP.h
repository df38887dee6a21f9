#pragma once
// Multi-level pop-up menus defined in code: one list of entries, each with its level, and a
// window (PopUpFrm) per open level. An item of kind 0 opens the deeper entries that follow
// it as a sub-pop-up beside its row; choosing a normal item reports it to the program's
// hook (source 21) with its command Tag. The module's pm7rowClick (ui/NO_POPUP.h) is the
// one the Tag dispatcher calls for "PM" grids; a program without pop-up menus links the
// empty twin ui_no_popup instead.
//
//   pm7Init();
//   pm7AddTitle(1, "Wstaw kolumnę", "C,0", 0);
//   pm7AddItem(1, 1, "Cena", "C,21");
//   pm7AddSub(1, "Stany", "C,30", 0);
//   pm7AddItem(2, 2, "Magazyn 1", "C,31");
//   pm7Show("", x, y);                // twips, screen; events 201, 202; a choice 203
//
// Entry kinds: 1 or more a normal item (icon cell kind - 1), 0 opens a sub-pop-up, -1 a
// separator, -2 the title row of its pop-up, -3 hidden (names a pop-up by its Tag).

#include "ui/NO_POPUP.h"

#include <QString>
#include <cstdint>

class PopUpFrm;

enum : int16 {
    EVSRC_POPUP = 21,
};
enum : int16 {
    EVNT_POPUP_CLOSED = 201, // evntI 0 the levels still open
    EVNT_POPUP_OPENED = 202, // evntI 0 its level
    EVNT_POPUP_CHOSEN = 203, // evntI 0 its level, evntS 0 its Tag, evntI 1 its entry number
};

// Forgets every open window (closing it, without an event).
void pm7Init();
// For windows opened later: style -1 plain type, other bold; the first level's placement
// flags (1 sub-pop-ups to the left, 2 above the anchor).
void pm7SetLook(int16 style, int16 flags);
// Appends an entry; a mask of 0 is stored as -1 (all bits).
void pm7AddEntry(int16 level, int16 kind, const QString& caption, const QString& tag, std::int32_t mask);
void pm7AddItem(int16 level, int16 icon, const QString& caption, const QString& tag);
void pm7AddSub(int16 level, const QString& caption, const QString& tag, std::int32_t mask);
void pm7AddTitle(int16 level, const QString& caption, const QString& tag, std::int32_t mask);
void pm7AddSeparator(int16 level, const QString& tag, std::int32_t mask);
void pm7AddHidden(int16 level, const QString& tag, std::int32_t mask);
// Opens the pop-up starting at the entry carrying the Tag (empty or not found: entry 1) at
// the screen point (twips), showing the entries whose mask shares a bit with the start's.
void pm7Show(const QString& tag, std::int32_t x, std::int32_t y);
// -1 closes the topmost window; any other level closes the windows from it upwards (0 and
// 1 all of them); 201 reports the levels left.
void pm7Close(int16 level);
int16 pm7Count();
// The window of the level: its place and size (twips) and its Direct flags as result; -1
// and the outputs unchanged when no such window is open.
int16 pm7GetRect(int16 level, std::int32_t* left, std::int32_t* top, std::int32_t* width, std::int32_t* height);
// The entry's caption, its kind and level (outputs untouched for an unknown number).
QString pm7GetEntry(int number, int16* kind, int16* level);

// The window of an open level (nullptr when none).
PopUpFrm* pm7window(int level);
// The stored mask of an entry (0 for an unknown number).
std::int32_t pm7entryMask(int number);
// Test support: no entries, no windows, the look as at start.
void pm7resetForTests();
