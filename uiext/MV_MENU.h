#pragma once
// Run-time menus: a program defines the titles and items of its forms' menu bars in code at
// start, and dm7Build shows them on the form. A form that takes them carries the eight
// hidden, disabled titles mTitle(0..7), under title t the design-time item mT<t>Item(0)
// (dm7addMenuControls adds what is missing), the label c7frmHndl with its number and the
// hidden label dm7ctrl. Position k of title t is element k - 1 of mT<t>Item; further
// elements are loaded on demand. A click on an item runs the item's command Tag through
// dm7ctrl, as an image button with that Tag would: "M" raises event 102, "FB" event 101,
// "F" a standard command, "SM" a setting.
//
//   dm7Init(2, 6);                                  // forms 1..2, titles 0..6
//   dm7BeginForm(mainForm);
//   dm7AddTitle("&Aplikacja", "");
//   dm7AddItem("&Nowy", "M<C NOWY><H 23>");
//   dm7AddItem("Pokazuj podręczne &ikony", "SM<C SHOW_ICONS><H 26>");
//   dm7SetChecked(-1);
//   dm7Build(mainForm);
//   dm7SetItem(mainForm, "<C NOWY>", 2, 0, "");     // disables the item

#include "ui/MV_EVENT.h"

#include <QString>
#include <initializer_list>
#include <cstdint>

namespace forms {
class Form;
class Control;
class Menu;
} // namespace forms

struct dm7Entry {
    QString caption; // "-" a separator line, "&" the access key
    QString tag; // the command Tag; empty for titles and separators
    int16 checked = 0; // 0 or -1
    int16 enabled = -1;
};

// The eight titles and their design-time items, added hidden and disabled where missing.
void dm7addMenuControls(forms::Form& form);

// An empty map for forms 1..forms, titles 0..titles, positions 0..1; the entry list is
// emptied (entry numbers go on from the last one).
void dm7Init(int16 forms, int16 titles);
// Starts the definition of the form's menus (its number from c7frmHndl).
void dm7BeginForm(forms::Form& form);
void dm7AddTitle(const QString& caption, const QString& tag);
void dm7AddItem(const QString& caption, const QString& tag);
// Appends an entry (checked 0, enabled -1) and returns its number.
int dm7NewEntry(const QString& caption, const QString& tag);
// A non-zero flag checks the entry appended last.
void dm7SetChecked(int16 flag);
// The entry appended last gets enabled = value.
void dm7SetEnabled(int16 value);
// Shows the form's titles and items from its definition; an item that fails is skipped.
void dm7Build(forms::Form& form);
// The click on element index of mT<title>Item: its entry's Tag runs through dm7ctrl (a
// settings toggle "SM" on the item itself, whose tick it turns).
void dm7Click(forms::Control& item, int16 title, int16 index);
// Hides every title of the form and unloads its run-time items; the definition stays.
void dm7Clear(forms::Form& form);
// The first item (titles 0-7 the map holds, positions 1-100) whose command Tag contains
// text (case-sensitive): code 1 Visible, 2 Enabled, 3 Checked (to value), 4 the caption.
void dm7SetItem(forms::Form& form, const QString& text, int16 code, int16 value, const QString& caption);
// The items of a title as a pop-up menu at a screen point in twips (converted with the
// screen's own twips per pixel); a chosen item reaches the form as that item's click.
void dm7PopupTitle(forms::Form& form, int16 title, std::int32_t x, std::int32_t y);

// A title and its entries for the form begun, in the texts a program writes them in
// (UTF-8): an entry not shown is left out, a ticked one is checked as it is added.
struct dm7Item {
    const char* caption;
    const char* tag;
    bool shown = true;
    bool checked = false;
};
void dm7AddTitleItems(const char* title, std::initializer_list<dm7Item> items);

// The item control of the first entry found as dm7SetItem finds it, under a title that
// is shown; nullptr when none.
forms::Menu* dm7find(forms::Form& form, const QString& text);
// The entry at (form, title, position); nullptr when the map holds none there.
const dm7Entry* dm7entryAt(int form, int title, int position);
// The room of the entry list and the highest position of the map.
int dm7entryRoom();
int dm7lastPosition();
