#pragma once
// Record operations on an open table: the one place where the data layer calls the
// engine's navigation, append, flush and lock routines. Each runs its engine call under
// the lock-retry protocol:
//   - a read or index error (-70, -310) is retried once after a short recovery;
//   - data locked by another workstation (50) are retried 5 times after random pauses
//     of 10..1000 ms that block without processing events;
//   - still locked: the modeless wait box is shown for one 500 ms wait with events
//     running, then a new cycle of 5 quick retries starts, until the data are free or
//     the user cancels (cancelling may end the program; otherwise the result is 50);
//   - an engine error (below 0) is reported once in the standard error box.
// Pauses and waits take their time from sysclock, so a frozen clock runs them at once.
//
// Results: 0 done or found, 2 only a following key, 3 end of file, 4 before the start,
// 50 locked by another user, below 0 an engine error.

#include "data/BQ_DBLIST.h"

#include <QString>
#include <cstdint>
#include <functional>

std::int16_t n4top(dbTable& t);
std::int16_t n4bottom(dbTable& t);
std::int16_t n4goEof(dbTable& t);
std::int16_t n4go(dbTable& t, std::int32_t rec);
std::int16_t n4skip(dbTable& t, std::int32_t count);
std::int16_t n4seek(dbTable& t, const QString& key);
std::int16_t n4seekNext(dbTable& t, const QString& key);
std::int16_t n4positionSet(dbTable& t, double position);
// Writes the table's changes and releases its locks.
std::int16_t n4flushAll(dbTable& t);
// While deferred, n4flushAll writes a table's changes out and leaves bringing its files to
// the device to n4syncDeferred, which does it for every such file at once.
void n4deferSyncs(bool on);
bool n4syncsDeferred();
std::int16_t n4syncDeferred(CODE4* c);
// Writes the current record and releases the table's locks; an unchanged record is
// neither written nor released.
std::int16_t n4flushRec(dbTable& t);
// Starts an append (0, or a negated error code); every start counts one in the append
// counter, every n4append takes one off, whatever the outcome.
std::int16_t n4AppendStart(dbTable& t, std::int16_t useMemoEntries);
// The new record number, 0 or below on failure.
std::int32_t n4append(dbTable& t);
// Appends a blank record and locks it: its record number, 0 or below on failure.
std::int32_t n4appendBlank(dbTable& t);
std::int16_t n4lock(dbTable& t, std::int32_t rec);
std::int16_t n4lockAll(dbTable& t);
// Key text of the current record in the selected tag ("" without a tag).
QString n4keyValue(dbTable& t);
// Selects a tag by name ("" = record order); an unknown name asks whether to end the
// program and answers -10.
std::int16_t n4tagSelect(dbTable& t, const QString& tagName, bool resync);
std::int16_t n4tagSeek(dbTable& t, const QString& tagName, const QString& searched);
std::int16_t s4RereadRecord(dbHndl h);
void n4blank(dbTable& t);
// -1 suppresses the error box of n4checkError; returns the previous value.
std::int16_t n4quietErrors(std::int16_t value);
// While on, the error box of n4checkError is followed by the end of the program
// (appEnd), whatever its answer: for a program's start, which cannot go on over a table
// that fails as it is read. Returns the previous value.
bool n4endOnError(bool on);
std::int32_t n4GetAppendCount();

// Parts of the protocol that other operations use too.
void n4retryReset();
bool n4retryNext();
void n4lockBackoff();
// Shows the wait box and waits 500 ms: -1 go on retrying, 0 the user gave up.
std::int16_t n4waitBox(dbTable& t, const QString& operation);
void n4waitBoxClose();
std::int16_t n4checkError(std::int16_t result, const QString& label, dbTable& t);
std::int16_t n4recoverRead(dbTable& t);

// Test seam: called before every quick-retry pause with the retry's number in its
// cycle (1..5) and the pause drawn in ms; tests synchronise other processes with it.
void n4setRetryObserver(std::function<void(int retry, int pauseMs)> observer);
// Forgets the retry state, the switch and the append counter (start of a test).
void n4resetForTests();
