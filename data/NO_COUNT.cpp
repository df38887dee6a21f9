// The empty twin of the counters module, for a program that takes no IDs from the
// counters table: no table is linked to a counter and no ID is given out. A table that
// asks for a counter all the same is a fault of the program's make-up, and is said so.

#include "data/CB_COUNT.h"

#include "ui/MV_EVENT.h"

std::array<dbCounter, maxDatabases + 1> counterLink;
dbHndl countersHandle = 0;

std::int16_t c4setCounter(dbHndl h, std::int16_t, const QString&)
{
    suiteBeep();
    showPlainMessage(QStringLiteral("Wywołano procedurę c4setCounter z modułu no_count dla bazy ") + dbAlias(h)
                     + QStringLiteral(". Źle skonfigurowany projekt."));
    return 0;
}

std::int32_t c4NextCounter(dbHndl, std::int16_t) { return 0; }
std::int32_t c4NextCounters(dbHndl, std::int32_t) { return 0; }
std::int16_t c4checkMode(dbHndl, std::int16_t) { return 0; }
std::int32_t s4getNextCounterVal(dbHndl, const QString&, std::int16_t) { return 0; }
std::int16_t c4dropCounters() { return 0; }
void c4checkFile() { }
void c4init() { }
std::int16_t c4open() { return 0; }
std::int32_t c4findRecord(dbHndl, std::int16_t, const QString&) { return 0; }
std::int16_t c4checkConsistency(dbHndl, std::int16_t, const QString&) { return 0; }
void c4resetForTests() { }
