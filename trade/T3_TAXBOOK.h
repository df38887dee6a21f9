#pragma once
// The revenue-and-expense ledger (KPiR): its control rows, the numbering of its entries,
// the sums rows and posting approved documents into it.
//
// Row kinds by TYP: "XX" a ledger entry, "XXU" the daily retail entry of a date, "XR" an
// entry of a VAT register only, "-S" the sums row of a month (REJ blank) or of one VAT
// register in a month, "-P" the tax thresholds of a year (FIRMA 0), "--" the settings of
// a year. The filter "TYP='XX'" selects the ledger entries ("XX", "XXU"), "TYP='X'" every
// row of a VAT register ("XX", "XXU", "XR"): the engine's "=" compares by prefix.
//
// The finders (tb4SumsRow, tb4YearRow, tb4DailyRetailEntry) leave KPiR on the row found
// or made, with no filter; every other routine puts the table's state back. A control
// row is appended only when a second seek, made while the table's append bytes are held,
// still finds none: two workstations making one month's row make one.
//
// Posting runs as one operation: the undo journal (mask 2) first, then the section 1024.
// Every record it changes is journaled before its write and every row it appends has its
// NEW entry ahead of it; a write that fails after rows changed rolls the operation back.
//
//   if (tb4BeginPosting(true) != 0) return;          // refused, or the user said No
//   for (rec : documents) if (tb4PostDocument(tb4Company, rec) == TB4_FAILED) break;
//   tb4EndPosting(!failed);                            // committed, or rolled back
//
// or, without a window, tb4PostDocuments(tb4Company, recs, true).

#include "data/BQ_DBLIST.h"
#include "data/Money.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

extern dbHndl hKpir;

// The program's company, its posting settings (bit 1: a VAT payer; bit 128 always set)
// and the VAT register of each of the six document classes (index 1..6).
extern std::int32_t tb4Company;
extern std::int32_t tb4PostFlags;
extern std::array<std::int32_t, 7> tb4KindRegister;
// The date tb4RecalcDailyRetail recomputed last in this run ("" none).
extern QString tb4RetailDay;

// Results beside 0: -1 refused (nothing written); TB4_FAILED a write or journal entry
// failed after rows changed (the operation must be rolled back: tb4EndPosting(false)).
constexpr std::int16_t TB4_FAILED = -5;

// The fields of KPiR.
enum : int {
    F_KP_IDLAN = 1,
    F_KP_FIRMA,
    F_KP_NR,
    F_KP_NRDOK,
    F_KP_IDF,
    F_KP_RDOK,
    F_KP_IDDK,
    F_KP_DATA,
    F_KP_DATA2,
    F_KP_GRUPA,
    F_KP_TYP,
    F_KP_FLAGS,
    F_KP_OPIS,
    F_KP_UWAGI,
    F_KP_PRZYCH1,
    F_KP_PRZYCH2,
    F_KP_ZAK,
    F_KP_KOSZTYZAK,
    F_KP_REKLAMA,
    F_KP_PLACE,
    F_KP_WYDATKI,
    F_KP_KE,
    F_KP_CDE,
    F_KP_REJ,
    F_KP_RES,
    F_KP_SUM_N22,
    F_KP_SUM_V22,
    F_KP_SUM_N7,
    F_KP_SUM_V7,
    F_KP_SUM_0,
    F_KP_SUM_ZW,
    F_KP_SUM_N4,
    F_KP_SUM_V4
};

// --- Control rows, numbering, sums -------------------------------------------------------
// Sets tb4PostFlags from the current company of FIRMY.
void tb4LoadVatPayer();
// The "-S" row of the month (register 0: the month's own, REJ blank) or of the register in
// the month: its record number; 0 when missing and not to be made, or when making failed.
std::int32_t tb4SumsRow(std::int32_t company, const QString& month, std::int32_t registerNo, bool create);
// The year's "-P" row (company 0) or "--" row (any other company).
std::int32_t tb4YearRow(std::int32_t company, const QString& year, bool create);
// The number of a new ledger entry dated in the month of the date.
std::int32_t tb4NextEntryNumber(std::int32_t company, const QString& date);
// Recomputes the month's sums rows from its entries: 0, or TB4_FAILED when a write failed.
std::int16_t tb4RecalcMonthSums(std::int32_t company, const QString& month);
// The month's sums rows that do not hold what its entries and register rows add up to
// (none: all agree); a missing row agrees when there is nothing to sum. Writes nothing.
QStringList tb4CheckMonthSums(std::int32_t company, const QString& month);
// 0 when the month's numbering may be closed, -1 when not (the message shown).
std::int16_t tb4CheckNumbering(const QString& month);
// Renumbers the later months of the year after the month was closed (in a journal): 0,
// or TB4_FAILED when an entry's journal entry or write failed (the journal must be
// rolled back: the entry would keep a number of the closed month).
std::int16_t tb4Renumber(std::int32_t company, const QString& month);

// --- Opening and closing a month -------------------------------------------------------------
// At most one month of a year is open for editing: GRUPA of the company's year row; a
// closed month has bit 1 in the first character of its month row's FLAGS.
// The open month n (m itself, or m blocked); -1 closed; 0 free. Makes no row.
std::int16_t tb4MonthState(std::int32_t company, const QString& month);
// 1 opened now; -1 open already; 0 not opened (refused, declined, locked, or another
// month open: the message shown; `declined` tells the answer No). The month and year rows
// are made when missing. The state is decided under the two rows' locks; a month found
// closed there is opened only after "Bieżący miesiąc zostanie otwarty do edycji. Czy
// kontynuować?", with `ask` false too (a save whose edit began while it was open).
// `keepClosed`: a month found closed under the locks is not opened again (its closed
// mark stays): -2, nothing shown and nothing written.
std::int16_t tb4OpenMonth(std::int32_t company, const QString& month, bool ask, bool keepClosed = false,
                          bool* declined = nullptr);
// True when the month is the one open for editing: read while the posting's section is
// held (which every close holds for its whole run), or under the month row's lock, so
// that no close comes between this look and the writes that follow.
bool tb4MonthOpenHere(std::int32_t company, const QString& month);
// Closes the month in one operation (journal mask 2, section 1024): the numbering check,
// the sums rows recomputed, no month open, the closed mark with who and when, the later
// months renumbered. 0 closed, or stopped by the numbering check (nothing written); -1
// not run, or a write failed and everything was rolled back (the message shown).
std::int16_t tb4CloseMonthData(std::int32_t company, const QString& month);

// --- Posting ---------------------------------------------------------------------------------
// The value of the current TOW_DOK line (false: no goods, or goods not in TOW_HURT; the
// line counts nothing): price (gross by the line's rate when the document is gross, then
// 0.01 up or down by the line's FLAGS) times quantity, to 0.01. `slot` the line's rate,
// `ksieg` the goods item's booking way.
bool tb4LineValue(bool gross, Money& value, std::int16_t& slot, std::int32_t& ksieg);
// 0 when the DOKUMENT record may be posted (it stays locked), -1 when not; a document
// found in the ledger already is marked posted.
std::int16_t tb4CheckDocument(std::int32_t rec);
// Marks the current DOKUMENT record (switch 11, the save counter raised), journaled first:
// 0, -1 when its journal entry failed (nothing changed), TB4_FAILED when its write failed.
std::int16_t tb4MarkPosted(bool posted, bool flush);
// The daily retail entry of the date: its record number, 0 when missing and not made.
std::int32_t tb4DailyRetailEntry(std::int32_t company, const QString& date, bool create);
// 0 posted; -1 refused; TB4_FAILED a write failed after rows changed.
std::int16_t tb4PostDocument(std::int32_t company, std::int32_t rec);
// Recomputes the daily entry of the date from its receipts: the number read.
std::int32_t tb4RecalcDailyRetail(std::int32_t company, const QString& date);
// 0 begun (the journal open, 1024 held), -1 not (neither held).
std::int16_t tb4BeginPosting(bool automatic);
// Flushes KPiR and DOKUMENT, commits, then ends the sections: 0. With ok false, or when a
// flush or the commit fails, the operation is rolled back while 1024 is still held:
// TB4_FAILED.
std::int16_t tb4EndPosting(bool ok = true);

// The posting without a window: the documents in one operation. A document whose entry
// is dated in a month that is not the one open for editing is refused (read under the
// operation's section, so that no close comes between).
struct tb4PostResult {
    std::int16_t result = 0; // 0; -1 not begun; TB4_FAILED rolled back
    std::int32_t posted = 0, refused = 0;
};
tb4PostResult tb4PostDocuments(std::int32_t company, const std::vector<std::int32_t>& recs, bool automatic);

// Tests: the module's state back to its start; the n-th write of a ledger row by the
// posting fails from now on (0: none).
void tb4resetForTests();
void tb4failRowWriteForTests(int n);
