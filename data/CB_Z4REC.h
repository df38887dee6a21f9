#pragma once
// Record state, appends, writes and locks by table handle, and the engine-wide lock,
// flush and close operations. A table marked virtual sends each of them to its
// virtual-table hook. Appends fill the table's counter field with its next ID.

#include "data/BQ_DBLIST.h"

#include <QString>
#include <cstdint>
#include <functional>

// What the appends ask of the table's counter link (the ID counters register these):
// the counter field of a table (0: none), the link's state word (non-zero: IDs are
// taken) and the next ID (written back to the counters table).
struct z4CounterLink {
    std::function<std::int16_t(dbHndl)> field;
    std::function<std::int32_t(dbHndl)> state;
    std::function<std::int32_t(dbHndl)> next;
};
void z4setCounterLink(z4CounterLink link);

// --- Appends and writes ----------------------------------------------------------
// The record number of the new, locked, blank record; -1 or below on failure.
std::int32_t z4appendBlank(dbHndl h);
// 0 or below; then the fields are written; then z4append gives the new record number
// (0 or below on failure).
std::int16_t z4appendStart(dbHndl h, std::int16_t memo);
std::int32_t z4append(dbHndl h);
// Writes the table's changes and releases its locks; h = 0 flushes the whole engine.
std::int16_t z4flush(dbHndl h);
std::int16_t z4flushRec(dbHndl h);
// The indexes of the table held for reading between calls, for a long operation that
// reads them often (a document save): the reads take no lock of their own. Another
// workstation's change of them waits until z4releaseIndexHolds (every hold of the
// program); a wait of this program for any lock or for the user lets them go first.
void z4holdIndexes(dbHndl h);
void z4releaseIndexHolds();
void z4blank(dbHndl h);
void z4delete(dbHndl h);
void z4recall(dbHndl h);
// Removes the records marked deleted and compacts the memo file.
std::int16_t z4pack(dbHndl h);

// --- State -----------------------------------------------------------------------
std::int16_t z4deleted(dbHndl h);
std::int16_t z4eof(dbHndl h);
std::int32_t z4recCount(dbHndl h);
std::int32_t z4recNo(dbHndl h);
std::int16_t z4numFields(dbHndl h);
std::int16_t z4fieldNumber(dbHndl h, const QString& name);
// h below 1: every open table.
std::int16_t z4refresh(dbHndl h);
// The current record's unwritten changes dropped and the record read again as stored (its
// lock, if held, stays).
std::int16_t z4dropChanges(dbHndl h);
std::int16_t z4check(dbHndl h);

// --- Locks -------------------------------------------------------------------------
std::int16_t z4lock(dbHndl h, std::int32_t rec);
std::int16_t z4lockCurrent(dbHndl h);
std::int16_t z4lockAll(dbHndl h);
std::int16_t z4lockFile(dbHndl h);
// Holds the table's append bytes until z4unlockAppend (or the table's unlock): no other
// workstation appends meanwhile (they wait as behind one append), so the next append
// gets record z4recCount + 1. 0 held; below 0 an error.
std::int16_t z4lockAppend(dbHndl h);
void z4unlockAppend(dbHndl h);
// Non-zero when this program holds the record's lock; record 0: the current record
// (its number is written back).
std::int16_t z4lockTest(dbHndl h, std::int32_t& rec);
// The first attempt, then up to extraCycles + 1 cycles of 5 paced attempts; no box.
std::int16_t z4lockWait(dbHndl h, std::int32_t& rec, std::int16_t extraCycles);
std::int16_t z4lockAdd(dbHndl h, std::int32_t rec);
std::int16_t z4lockAdded(std::int16_t extraCycles);
void z4lockClear();
// h = 0: every lock of the engine.
std::int16_t z4unlock(dbHndl h);

// --- Engine-wide -------------------------------------------------------------------
// The engine's previous error code (0 clears it, -5 only reads).
std::int16_t z4errorCode(std::int16_t value);
// After a program's table opens: true when the engine reports no error. Any other code
// shows the error box with its number ("Nierozpoznany błąd nr." and why the programs lock
// files, titled "Koniec działania"), clears it and ends the program (appEnd): false.
bool z4openedWithoutError();
std::int16_t z4flushEngine();
// While on, z4flush writes a table's changes out but leaves bringing its files to the
// device to z4syncDeferred, which brings every such file there at once (one sync of the
// file system they lie on): a save of many tables syncs its data once at its end.
void z4deferSyncs(bool on);
bool z4syncsDeferred();
std::int16_t z4syncDeferred();
std::int16_t z4unlockAll();
void z4optStart();
// Empties all 20 slots, frees their user slots, suspends the engine's optimisation and
// closes every table of the engine.
void z4closeAll();
