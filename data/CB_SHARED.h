#pragma once
// The shared control tables of the data folder (COUNTERS, LOCK): a missing file is
// created once even when several workstations start at once.

#include "data/BQ_DBLIST.h"
#include "platform/engine/c4.h"

#include <QString>
#include <cstdint>
#include <functional>

// --- Shared control tables of the data folder ----------------------------------------
// The folder of the shared tables as a path (the data folder of the settings).
QString c4dataPath();
// Opens table `name` of the data folder into a new slot of the open-table list,
// creating it with `fields` (no index) when it is missing. The create is exclusive:
// of two workstations that find the file missing at once one creates it and the other
// opens what the first created. 0 when the table can be neither opened nor created.
// A file whose header counts fewer records than it holds whole (a workstation that
// died inside an append) gets its count mended and opens; one that holds fewer records
// than its header counts (a cut file) is not opened, nor waited for.
dbHndl c4openShared(const QString& name, const FIELD4INFO* fields);
// Why the last c4openShared answered 0, in Polish and naming the file ("" after one that
// opened).
QString c4sharedFailure();
// Closes a table opened by c4openShared and frees its slot.
void c4closeShared(dbHndl& h);
// Runs `attempt` (a lock call answering 0, 50 locked, or an engine error) under the
// lock-retry protocol with the wait box, whose Cancel gives up: the last result.
std::int16_t c4lockRetry(dbHndl h, const QString& operation, const std::function<std::int16_t()>& attempt);
