#pragma once
// The goods program's event hook: what the framework reports of the goods grid (rows
// read, shown and changed, row heights, column sets), the delayed actions that keep the
// goods information window on the user's row, the program's own settings, and the status
// icon of a goods row.
//
//   registerProgram(twHook, end);   // by the start (AP_INIT)
//
// The status icons are the cells of the program's strip kTwStatusStrip ("tw_status.png"),
// loaded by the start after the framework's strips.

#include "views/MV_G4.h"

#include "ui/MV_EVENT.h"

#include <QString>
#include <cstdint>

// The program's settings (the suite section [Solvanta] and the own section of the file,
// empty: the settings file found at start): automatic numbering and repeating the last
// SWW ("NIE" in any case switches them off), the last and the default SWW, the name
// column's width (outside 700..7000: 2000), the column set (0 or less: 1), the export
// folder. Written back at the end: the width only from a built-in set showing the name.
void tw_ReadIni(const QString& file = QString());
void tw_WriteIni(const QString& file = QString());
// Makes the program the goods information window's host (its settings file and section,
// the main window, the settlement tables once they are open).
void tw_SetInfoHost(const QString& file = QString());

// TOW_HURT fields the program reads by number.
enum : int {
    F_IDLAN = 1,
    F_IDT = 2,
    F_NRT = 3,
    F_NAZWA = 4,
    F_JEDNOSTKA = 5,
    F_GRUPA = 6,
    F_VAT = 7,
    F_SWW = 8,
    F_CENA = 9,
    F_CENAB = 10,
    F_CENADET = 11,
    F_CENADETB = 12,
    F_CENAKATB = 13,
    F_PROD = 14,
    F_SEL = 16,
    F_FLAGS = 18,
    F_JMOP = 19,
    F_MARZA = 20,
    F_KODPAS = 21,
    F_CURR = 22,
    F_OLD = 25,
    F_OPIS = 24,
    F_KSIEG = 26,
    F_STATUS = 37,
    F_NUM2 = 27, // the optional second number
    F_UNITNAME = 36, // the unit's name shown for JEDNOSTKA
    F_VATNAME = 38, // the VAT rate's name shown for VAT
    F_LOCATION = 46, // the storage place in a warehouse
    F_MINSTOCK = 48, // the minimum stock in a warehouse
    F_LISTPRICE = 49, // the price kept in a picked list
    F_LISTQTY = 50, // the quantity kept in a picked list
    F_MARGIN = 51, // the wholesale-to-retail margin
    F_COMPUTED = 52, // a computed column by the code of its Tag
    F_GROUPNAME = 54, // the goods group's name shown for GRUPA
    F_PRODNAME = 55, // the producer's short name shown for PROD
    F_BOOKINGNAME = 58, // the way of booking purchases shown for KSIEG
    F_CURRNAME = 59, // the currency shown for CURR
};
// OSOBY fields: the id, the short name and the selection letter.
enum : int {
    F_OS_IDLAN = 1,
    F_OS_IDDK = 2,
    F_OS_INDEKS = 3,
    F_OS_NAZWA = 4,
    F_OS_NAZWASK = 5,
    F_OS_GRUPA = 11,
    F_OS_SEL = 17,
    F_OS_TYP = 18
};

// A new row begun in the goods grid (event 7): 0 allowed (with right 10; the memo
// buffer emptied, the SWW cell given the last or the default SWW), -1 refused.
std::int16_t tw_AppendBegin();

// An existing row's edit begun (event 6): the edit's flags cleared.
void tw_EditBegin();
// Text typed into a goods cell that is no memo cell (event 11): 0 accepted, 1 refused.
std::int16_t tw_CellChanged(int field);
// A typed goods cell converted before it is stored (events 15 and 17): 0 the text as
// typed, 2 the text in evntS 1, 5 refused (the previous text back).
std::int16_t tw_Validate(int field, const QString& text);

// The user leaves a changed row (event 60): 0 write it, 2 drop the changes.
std::int16_t tw_RowLeave();
// A changed or new row about to be written (events 32, 33): 0 write, 1 not (the row back
// as stored, a beep, no message).
std::int16_t tw_WriteCheck();
// The cells copied into the record (event 35): the id shown, a number generated for an
// item without one, the price pairs completed from the columns shown.
void tw_WriteComplete();

// A row deleted (event 25): 0 allowed; refused (non-zero) without right 55 and for goods
// on a document, kits and kit parts.
std::int16_t tw_Delete();
// A deleted row restored (event 26): 0 allowed, 1 refused (silently) when another goods
// item carries its name.
std::int16_t tw_Undelete();

// The goods grid (nullptr before it is painted).
forms::Grid* tw_GoodsGrid();

// The strip of the status icons and its file.
constexpr int kTwStatusStrip = 11;
bool tw_LoadStatusIcons();

// The hook: result 0 first; from the pop-up menus only their choice is taken.
void twHook(int16& code, int16& source, int16& handle, int16& result);

// The status icon of the current goods record in the current row of the goods grid, in the
// cell of the column that shows field 37 (column 0 when none does): 33 inactive, else 10
// blocked, 34 a kit, 35 a kit's component, else 23 a group with a flag, else the medium
// (36, 37, 38). No icon: always -1 empties the cell, any other value leaves it. The row is
// the current one of the live table (0: the goods grid).
void tw_RowIcon(int always, g4tHandle table = 0);
// The icon tw_RowIcon picks for the current TOW_HURT record, 0 when none.
int tw_IconOf();

// The text of a computed field of the current TOW_HURT record: 36 the unit, 38 the VAT
// rate, 51 the wholesale-to-retail margin, 54 the goods group, 55 the producer's short
// name, 58 the way of booking purchases, 59 the currency; other fields an empty text.
QString tw_VirtualRead(int field);
// A typed computed field stored (event 69): a unit, group, booking way or currency by the
// beginning of its name (else the group's default), a VAT rate by its name, the location
// and minimum stock of the column's warehouse, the producer by its short name (created
// when the user agrees; a declined one empties the cell and the producer).
void tw_VirtualWrite(int field, const QString& text);
// The margin (1 - wholesale / retail) in per cent with two decimals and "%", empty unless
// both are above 0; -1 and -1 take them from the record, a negative one from the row.
QString tw_MarginText(double wholesale, double retail);

// The answer to a filter macro call of the filter builder: "!VAT(rate)" the slot
// ("VAT=n"), "#VAT" the current goods item's rate name without "%" between apostrophes,
// "#PRODSEL" its producer's selection letter between apostrophes (character 31 without
// a producer), any other name itself between « and »? (no filter matches it).
QString tw_FilterMacro(const QString& call);
// The quick search of the goods table in seek order `order`: 4 positioned (a name that is
// a goods number, or digits that are a bar code made six digits long), 2 the key to seek
// in evntS 1 (a group, a producer, a selection letter), 1 not found (a beep), 0 the typed
// text in the order's own tag.
std::int16_t tw_Seek(const QString& text, int order);

// The order list's switch (event 108, `order` the chosen order's number): on the goods
// table the last order, the user's criterion, runs the criteria window; on a picked list
// every order above 1. Non-zero when the program took the switch.
std::int16_t tw_OrderChange(int16 handle, int order);
// Whether the goods grid shows a picked list (THTMP) instead of the goods table.
bool tw_PickedListShown();
// A chosen entry of the column pop-up (event 203 from source 21): for a column entry
// ("C,code") the parameters window, then the column inserted before the current one.
void tw_PopupChosen();

class AddColParam;
// The parameters window prepared for the column code and shown modally at the place
// given: true when it was confirmed with a valid period.
bool tw_ColParamShow(AddColParam& w, const QString& caption, int code, int top, int left);
// 0, or 1 with its box for a period whose first day lies after its last (codes 2 to 5).
std::int16_t tw_ColParamCheck(AddColParam& w);
// The default title (with its period and warehouse) put into the window's title box, the
// default width into its width bar; a negative code takes the last one shown.
QString tw_ColTitle(AddColParam& w, int code);
// The column of the window's last code inserted before the grid's current column with
// its Tag ("<M id><N code>", the dates, "<T kind>"); a stored field already shown, a
// warehouse not found or a full grid insert nothing.
void tw_InsertColumn(AddColParam& w);
// The text of a computed column (field 52) of the current goods record by the Tag in evntS 4.
QString tw_ComputedText();
// Lookup lists' own fields: a TOW_MAG row's warehouse name (21), " prod" for a producer
// on OSOBY (31).
QString tw_ListFieldText(int16 handle, int field);

// The state the hook keeps for the run.
struct TwHookState {
    std::int32_t lastSent = 0; // the goods id last handed to the goods information window
    std::int16_t columnSet = 1; // the column set shown (event 106)
    bool autoNumber = true; // new goods get a number when none is typed
    bool repeatSww = true; // a new row gets the last SWW code
    QString lastSww, defaultSww;
    bool hideZeros = false; // computed cells "0" shown empty
    bool userFilter = false; // a filter built with the filter builder is in force
    bool rowChanged = false; // the row being edited was typed into
    bool nameWarned = false; // the rename question was asked in this edit
    bool vatChanged = false; // the written record's VAT rate differs from its stored one
    int lastColCode = 0; // the column code the parameters window showed last
};
TwHookState& twHookState();
void twHookResetForTests();
