#pragma once
// Typing entries into the ledger: whether an edit may begin, what a typed cell becomes
// (dates kept in the month, amounts and their totals, VAT from the net, the register,
// the contractor), how a row of the book or of a register view is written with the
// month's sums rows moved by the difference, the deletion with the renumbering of the
// later entries, the change of an entry's number and the last-edit boxes.
//
// Every save, deletion and number change runs as one posting operation (the journal of
// mask 2, then the section 1024): the entry's image (or the NEW entry of the grid's
// append) and each sums row's image are journaled before their writes, and the posting
// is committed on event 35, when the grid has copied the row into the record. A write
// that never reaches event 35 rolls the posting back.
//
// Kill points (SUITE_KILL_POINT): "tb-save-sums" after a save's sums rows, "tb-fill" and
// "tb-fill-number" before and after a new entry's number, "tb-delete-renumber" at the
// n-th renumbered entry of a deletion; the commit is the posting's "post-commit".

#include "ui/MV_EVENT.h"

#include <QString>
#include <cstdint>

// The events of the entry editing: true when the code is one of them (result set).
bool tb4EditEvent(int code, int source, std::int16_t& result);
// The commands of the entry editing ("KTO_WPIS", "KTO_MC", "NUMER"): true when handled.
bool tb4EditCommand(const QString& command);

// 0 allowed, 1 refused (the user told why).
std::int16_t tb4CheckMonthEditable();
// Every road that writes into the current month begins here: the month opened (asking as
// `askFirst` says, and always for a month closed since the road's last look), the posting
// begun (`automatic`: the automatic posting's section), then the month read again while
// the section is held, which every close holds for its whole run: a close that came
// between is seen, the posting ended with nothing written, and the opening runs again.
// 0 begun; 1 not opened (refused or, with `declined` set, the answer No); 2 the posting
// not begun.
std::int16_t tb4OpenForPosting(bool askFirst, bool automatic, bool* declined = nullptr);
// The display date of a typed one kept in the current month (today when none).
QString tb4DefaultDate(const QString& text);
// A typed cell of a field: 0 accept, 1 refuse, 2 replace by evntS(1).
std::int16_t tb4ValidateCell(int field, const QString& text);
// Bits 2 (book amounts) and 4 (VAT amounts) of the current row: true when the book
// amounts mix revenue, purchases and expenses (nothing written then).
bool tb4RowTotals(int bits);
// Events 32 and 33: 0 write, 1 put back, 4 kept in editing, 5 not now (still pending).
std::int16_t tb4SaveBookRow(int row);
std::int16_t tb4SaveRegisterRow(int row);
// Event 35: the record completed before it is written.
void tb4FillNewRecord();
// Event 25: the current entry deleted; false when it failed after its journal began
// (the journal rolled back).
bool tb4DeleteEntry();
void tb4ChangeNumber();
// 1 the current entry, 2 the month's close.
void tb4ShowLastEdit(int kind);

// Tests: the editing's state back to its start.
void tb4editResetForTests();
