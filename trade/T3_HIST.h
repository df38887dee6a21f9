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

void sys4resetForTests();
