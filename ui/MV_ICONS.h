#pragma once
// The fast icons: a bar of image buttons on a program's main window, built at start from
// a list of Tag strings. Each icon is an element of the control array FastIcon inside the
// container IconBox; its Tag ("FB<C=NOWY><M 0,2><K KEY_F4><H 44>" ...) makes it an
// ordinary image button, so a click or its shortcut reaches the program as event 101.
// Hidden entries take part only through their shortcut key.
//
//   fi7reset(0);                               // downwards
//   fi7addIcon("F<C=SEEK,600,0,4000><M 0,0><K KEY_F2>", 0);
//   fi7addIcon("FB<C=NOWY><M 0,2><K KEY_F4>", 60);
//   fi7addKey("FB<C=USUN><K KEY_DELETE,2>", 0);
//   fi7build(mainForm);                        // FastIcon(0) must stand in IconBox

#include <QString>
#include <initializer_list>

namespace forms {
class Form;
}

// Directions of the bar.
enum : int { FI7_DOWN = 0, FI7_RIGHT = 1, FI7_UP = 2, FI7_LEFT = 3 };

// Starts a new list (the old entries are dropped) laid out in the direction.
void fi7reset(int direction);
// Appends a shown entry, placed `gap` twips after the icon before it.
void fi7addIcon(const QString& tag, int gap);
// Appends a hidden entry: its icon is loaded, hidden and enabled, so its shortcut works.
void fi7addKey(const QString& tag, int gap = 0);
// Appends the entries of a list written in a program's text (UTF-8 Tags): a shown icon or
// a hidden key each, an entry whose `shown` is false left out.
struct fi7Entry {
    const char* tag;
    bool icon;
    int gap;
    bool shown = true;
};
void fi7addEntries(std::initializer_list<fi7Entry> entries);
// Creates the icons on the form: FastIcon(0) takes entry 0, FastIcon(i) is loaded for
// every further entry and placed after the last shown icon; elements left over from a
// longer list are unloaded. Nothing when the form has no FastIcon(0).
void fi7build(forms::Form& form);
// Clicks the first icon whose Tag contains the text; nothing when none does.
void fi7press(forms::Form& form, const QString& text);
// Shows and enables, or hides and disables, the first icon whose Tag contains the text.
void fi7show(forms::Form& form, const QString& text, bool visible);
// When IconBox is visible and icon n is not wholly inside it, moves every icon by 90
// twips at a time until icon n stands at least 60 twips inside the box's top and bottom.
// Every element of FastIcon moves, however many there are. When the box is too short
// for that, the icon ends with its top 60 to 150 twips below the box's top and its
// bottom cut off.
void fi7scrollTo(forms::Form& form, int n);

// The number of entries in the list (for tests and diagnostics).
int fi7count();
