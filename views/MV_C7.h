#pragma once
// Bound record forms: text boxes, masked boxes, labels and check boxes whose DataField
// names a field and a table ("NAZWA,OSOBY" or "047,DOKUMENT") show the current record
// of that table, begin its edit under the record lock at the first change, validate
// each value when it is left and write the whole record back through the program's
// event sequence (source 2). Registration rewrites DataField to field + 256 x handle.
// A scroll bar whose Tag is "CS" + one character + a table name moves through the
// table's records.
//
//   c7init(2);                              // once at program start
//   form.onLoad: c7formLoad(form);          // its c7frmHndl caption is its number
//   box.onChange = [&] { c7change(box); };  // Change of text and masked boxes,
//   check.onClick = [&] { c7change(check); }; // Click of check boxes
//   c7readRow(1, h);                        // show the current record
//   c7flushActive(form); c7writeRow(1, h);  // save

#include "data/BQ_DBLIST.h"
#include "ui/MV_EVENT.h"

#include <QPointer>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace forms {
class Control;
class Form;
class ScrollBar;
} // namespace forms

// Edit states of a (form, table).
enum : std::int16_t {
    C7E_NONE = 0,
    C7E_EXISTING = 1,
    C7E_NEW = 10,
    C7E_INSERT_KEY = 127,
};

// Back colours of editable and of locked or disabled controls.
constexpr std::uint32_t c7colorEditable = 0xFFFFFF;
constexpr std::uint32_t c7colorLocked = 0xEAFFFF; // RGB(255, 255, 234)

// The controls of one table on one form.
struct c7Binding {
    std::vector<QPointer<forms::Control>> CtrlTbl; // entry 0 unused
    std::int16_t count = 0;
    std::array<std::int16_t, maxDbFields + 1> fieldMap{}; // field -> index in CtrlTbl
    std::int32_t recNo = 0;
    std::int16_t editState = 0;
    QPointer<forms::ScrollBar> scroll;
    std::int16_t scrollLast = 0;
};

// The binding of (form number, handle); nullptr outside the registry.
c7Binding* c7binding(int formNo, dbHndl h);

// What the lookup lists supply; each does nothing until set.
struct C7Hooks {
    std::function<std::int16_t(dbHndl h, int field)> fieldList; // its list handle, 0 none
    std::function<void(std::int16_t listHandle, forms::Control&, int mode)> boxOpen;
    std::function<void(std::int16_t listHandle, forms::Control&)> boxClose;
    std::function<void(const QString&)> setEntryText;
    // For the cell editor: the control under the list's panel, stopping a running search,
    // and whether the focus went from an edit control into its own open list.
    std::function<void(std::int16_t listHandle, forms::Control*)> setBackCtrl;
    std::function<void()> stopAll;
    std::function<bool(forms::Control& edit)> listHasFocus;
};
C7Hooks& c7hooks();

// --- Forms and bindings -----------------------------------------------------------
void c7init(int formCount);
bool c7formLoad(forms::Form& form);
void c7formUnload(forms::Form& form);
void c7clearConnections(int formNo);
bool c7_addConnection(int formNo, forms::Control& control);

// --- Records ----------------------------------------------------------------------
std::int16_t c7readRow(int formNo, dbHndl h, std::int32_t rec = 0);
std::int16_t c7clearRecord(int formNo, dbHndl h);
std::int16_t c7startEdit(int formNo, dbHndl h);
// Writes the form's record: 0 written (or nothing to write), a program's refusal passes
// through, -1 no write, -5 a field refused by the data layer (the record keeps what it
// held, the form stays in edit over what was typed).
std::int16_t c7writeRow(int formNo, dbHndl h);
std::int16_t c7flushActive(forms::Form& form);

// --- Control events ---------------------------------------------------------------
void c7change(forms::Control& control);
void c7gotFocus(forms::Control& control);
void c7lostFocus(forms::Control& control);
void c7keyDown(forms::Control& control, int& keyCode, int& shift);
QString c7fieldValue(forms::Control& control, dbHndl h, int field, std::int16_t& result);
void c7setText(forms::Control& control, const QString& text);

// --- Single fields ----------------------------------------------------------------
void c7writeJ(const QString& text, int formNo, dbHndl h, int field);
QString c7readJ(int formNo, dbHndl h, int field);
std::int16_t c7setFocus(int formNo, dbHndl h, int field);
std::int16_t c7setLocked(int formNo, dbHndl h, int field, bool locked);
std::int16_t c7setEnabled(int formNo, dbHndl h, int field, bool enabled);
std::int16_t c7editState(int formNo, dbHndl h, std::int16_t state);
std::int32_t c7editRecNo(int formNo, dbHndl h);
QString c7getEntryText();
QString c7swapEntryText(const QString& text);

// --- Record scroll bar -------------------------------------------------------------
void c7setScroll(int formNo, forms::ScrollBar& bar);
void c7scrollChange(forms::ScrollBar& bar);
void c7scrollMove(int formNo, dbHndl h);
void c7scrollSync(int formNo, dbHndl h);

// --- Whole forms ------------------------------------------------------------------
void c7refreshForm(forms::Form& form);
void c7readAll(int formNo);
// Diagnostic: for tables t = 1..4 and the first counts[t] entries controls[n][t], a text
// box or label shows its own binding ("DataBase:  1  Control:  0  DataField: 1282").
void c7showBindings(const std::vector<std::array<forms::Control*, 5>>& controls, const std::array<int, 5>& counts);

void c7resetForTests();
