#pragma once
// The run-time menus of the launcher bar: the suite manager's own small build of the menu
// routines (titles and entries defined in code, built on a form's menu bar, cleared again).
// A form that takes them carries the label dm7ctrl; the titles are mTitle(i), the entries
// of title i mT<i>Item(j). A click on an entry copies its Tag into dm7ctrl and clicks that,
// so its command reaches the hook as event 101 as an image button's does.
//
//   dm7Init(2, 6);
//   dm7BeginForm(bar);
//   dm7AddTitle("S&ystem", "");
//   dm7AddItem("&Zmiana użytkownika", "FB<C LOGIN>");
//   dm7AddItem("Pokazuj &panel ikon", "FB <C PANEL><H 27>");
//   dm7SetChecked(-1);
//   dm7Build(bar);
//   dm7SetItem(bar, "<ADM1>", 1, 0, "");       // hides the first entry whose Tag holds it

#include <QString>
#include <vector>

namespace forms {
class Form;
class Control;
class Menu;
} // namespace forms

struct dm7Entry {
    QString caption;
    QString tag;
    bool checked = false;
};

// Sizes the definitions for forms 1..forms and titles 0..titles; all definitions go.
void dm7Init(int forms, int titles);
// Starts new definitions for the form (its number from c7frmHndl).
void dm7BeginForm(forms::Form& form);
void dm7AddTitle(const QString& caption, const QString& tag);
// An entry of the current title ("-" a separator).
void dm7AddItem(const QString& caption, const QString& tag);
// A non-zero flag checks the entry added last.
void dm7SetChecked(int flag);
// Creates the form's titles and entries from its definitions.
void dm7Build(forms::Form& form);
// Removes the form's run-time entries and hides its titles.
void dm7Clear(forms::Form& form);
// The click on entry `entry` of title `title`: its Tag runs through dm7ctrl.
void dm7Click(forms::Control& menu, int title, int entry);
// The first shown entry of the form whose Tag contains text: kind 1 Visible, 2 Enabled,
// 3 the check mark (to value), 4 the caption.
void dm7SetItem(forms::Form& form, const QString& text, int kind, int value, const QString& caption);

// The definitions of a form's titles (title i: entry 0 the title, then its entries).
const std::vector<std::vector<dm7Entry>>& dm7definitions(int form);
// The shown entry of the form whose Tag contains text (nullptr when none).
forms::Menu* dm7find(forms::Form& form, const QString& text);
// The caption of the entry clicked last.
QString dm7lastCaption();
