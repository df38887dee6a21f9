#pragma once
// Stock checkpoints (TOW_SYS): the stock of one goods item in one warehouse of one branch
// at the end of a day, so that the stock at a date is the nearest checkpoint at or before
// it plus the history lines after it. ST of a checkpoint always equals the sum of the
// item's history lines (TOW_DOK, PM "+H" positive, "-H" negative) up to its day DC; C
// counts the lines since the item's previous checkpoint and decides when a new one is
// started (after 20). Days are day numbers (date serials), stock is Money.
//
//   sys4Open(0);                                  // at start, beside the other tables
//   sys4ApplyChange("", idm, idt, day, delta);    // for every changed history line
//   std::int32_t at = 0;
//   Money st = sys4StateBefore("", idm, idt, day, at);

#include "data/BQ_DBLIST.h"
#include "data/BQ_FILE.h"
#include "data/Money.h"

#include <QString>
#include <cstdint>

extern dbFieldList sysFields;
extern dbTagList sysTags;

void sys4Define();
// The handle (also kept by the module), 0 when the table could not be opened.
dbHndl sys4Open(int options);
dbHndl sys4Handle();
// Reads the TOW_SYS some other owner opened under handle h (0: none) from now on: the
// report manager's borrowed tables. The handle read before is answered.
dbHndl sys4adopt(dbHndl h);
// Rebuilds the index file of "TOW_SYS" (any other name: -1): the data layer's result.
std::int16_t sys4Create(const QString& tableName);
// Appends one checkpoint with C = 1: 0, or 50 (after a message) when it cannot be added.
std::int16_t sys4_CreatePack(const QString& branch, std::int32_t idm, std::int32_t idt, std::int32_t day, Money stock);
// The stock of the item's last checkpoint at or before the day, and that checkpoint's
// day in `atDay`; 0 and day 0 when there is none.
Money sys4StateBefore(const QString& branch, std::int32_t idm, std::int32_t idt, std::int32_t day, std::int32_t& atDay);
// The day of the item's last checkpoint as "yyyymmdd", "" when it has none.
QString sys4LastDate(const QString& branch, std::int32_t idm, std::int32_t idt);
// Applies a change of the item's physical stock on a day to its checkpoints: 0.
std::int16_t sys4ApplyChange(const QString& branch, std::int32_t idm, std::int32_t idt, std::int32_t day, Money delta);
// Builds the checkpoints of an empty table from every history line: -1 done (or nothing
// to do), 0 refused. The index files are closed and deleted; the caller rebuilds them.
std::int16_t sys4RebuildAll();

// On inside a document save: the changes of the checkpoints are written record by record
// and brought to the device once, when it is switched off (the engine's result; 0).
std::int16_t sys4Defer(bool on);

void sys4resetForTests();

// ==========================================================================================
// Stock history and valuation. Every TOW_DOK line whose PM is "+H" (receipt) or "-H"
// (issue) is a history line of its goods item in its warehouse. Of a receipt EXVAL is the
// quantity already issued from it; of an issue its average unit purchase value (0.01);
// one record per warehouse and item with PM "**" and day 1 keeps in EXVAL the quantity
// issued that no receipt covered (the backlog). Issues are valued in the data set's
// order, first in first out or last in first out, fixed by a control record.
//
//   his4LoadFifoLifo();                    // at start, after TOW_DOK is open
//   his4UpdateLine(delta);                 // TOW_DOK on a line just written
//   if (his4NeedsRecalc(b, idm, idt, date) != 0) his4Recalculate(b, idm, idt, date);
//
// Branches "" mean the workstation's branch; dates are "yyyymmdd".

// Reads the valuation order, or asks for it once on an empty table (the control record
// is written under TOW_DOK's file lock, so two stations starting at once ask once). Not
// confirming ends the program and writes nothing.
void his4LoadFifoLifo();
bool his4IsFifo();
// The detail switch: the previous setting.
std::int16_t his4SetTrace(std::int16_t on);
// The breakdown of the last valuation or query that ran with the switch on.
QString his4Detail();

// TOW_DOK stands on a line just written; delta is the change of physical stock the
// change of the line caused. Leaves TOW_DOK on the line.
void his4UpdateLine(Money delta);
// 0 when the incremental update of the current line was enough, -1 when the item's
// history must be recalculated from the date.
std::int16_t his4NeedsRecalc(const QString& branch, std::int32_t idm, std::int32_t idt, const QString& date);

// --- Queries (read only) --------------------------------------------------------------------
// Stock at the end of the date; warehouse 0 or less: all warehouses.
Money his4StateAtDate(const QString& branch, std::int32_t idm, std::int32_t idt, const QString& date);
// The current stock from the open receipts less the backlog; their purchase value.
Money his4StateAct(const QString& branch, std::int32_t idm, std::int32_t idt, Money& value);
// Stock at the end of the date and its purchase value under the valuation order;
// warehouse 0: every active warehouse.
Money his4StateWart(const QString& branch, std::int32_t idm, std::int32_t idt, const QString& date, Money& value);
// The purchase value of the current line and of the item's stock right after it: 0.
std::int16_t his4LineWart(Money& stockValue, QString& stockText, Money& lineValue, QString& lineText);
// The quantity sold in the days first..last (last 0: no limit), its purchase value and,
// when `sales` comes in not negative, its sales value. TOW_DOK is left where the walk ends.
Money his4SprzSum(const QString& branch, std::int32_t idm, std::int32_t idt, std::int32_t firstDay,
                  std::int32_t lastDay, Money& purchase, Money& sales);
// Positions TOW_DOK on the item's newest history line of one of the kinds: 0, else not 0.
std::int16_t his4LastDok(const QString& branch, std::int32_t idt, std::int32_t idm, const QString& kinds);

// --- Recalculation ----------------------------------------------------------------------------
// Recalculates the item from the date ("" the whole history) in one warehouse or (0) in
// every active one, and the receiving warehouses of transfers it reprices: 0.
std::int16_t his4Recalculate(const QString& branch, std::int32_t idm, std::int32_t idt, const QString& date);
std::int16_t his4RecalcMag(const QString& branch, std::int32_t idm, std::int32_t idt, const QString& date);
// What the last his4Recalculate rewrote and how many lines it walked.
std::int32_t his4RecalcWrites();
std::int32_t his4RecalcLines();

// After a roll-back of the undo journal. Its writes to other lines, to the backlog and to
// the checkpoints are not journaled, so every goods item whose line the roll-back undoes
// is recalculated from the line's day once every record is back. The roll-back notes
// each TOW_DOK record as it stands before it is undone and again once it is restored
// (TOW_DOK standing on it); a record of another table is passed over.
void his4NoteUndone(dbHndl h);
// A goods item of the stock history in a warehouse from a day ("yyyymmdd").
struct his4Item {
    QString branch;
    std::int32_t idm = 0, idt = 0;
    QString date;
};
// The item of the stock line TOW_DOK stands on, or of a TOW_DOK record image as the undo
// journal keeps it: false for a record that is no stock line.
bool his4LineItem(his4Item& item);
bool his4ImageItem(const QString& image, his4Item& item);
// Notes the item for his4RecalcUndone (its earliest day kept).
void his4NoteItem(const his4Item& item);
// Recalculates every noted item in its warehouse from its earliest noted day and forgets
// them: the number of items recalculated.
std::int32_t his4RecalcUndone();

void his4resetForTests();
