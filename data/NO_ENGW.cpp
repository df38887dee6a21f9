// Empty twin of the virtual-table module: no table of this program is virtual.

#include "data/CB_HOOKS.h"

// Answers each virtual-table hook with a constant and touches no table, so a program without
// virtual tables can still link the code that calls them. Most answers are zero or blank; the
// append reports record 1 and the range test -1. No state is kept between calls.
std::int16_t vt4appendBlank(dbHndl) { return 1; }
std::int16_t vt4bottom(dbHndl) { return 0; }
void vt4delete(dbHndl) { }
std::int16_t vt4eof(dbHndl) { return 0; }
// Goes through vt4unlock because a flush also releases the table's locks; an unlock that did real
// work would be picked up here.
std::int16_t vt4flush(dbHndl h) { return vt4unlock(h); }
std::int16_t vt4go(dbHndl, std::int32_t) { return 0; }
std::int16_t vt4inRange(dbHndl) { return -1; }
QString vt4keyValue(dbHndl) { return QString(); }
std::int16_t vt4lock(dbHndl, std::int32_t) { return 0; }
std::int16_t vt4lockAll(dbHndl) { return 0; }
std::int16_t vt4lockTest(dbHndl, std::int32_t) { return 0; }
std::int16_t vt4reserved12(dbHndl) { return 0; }
double vt4position(dbHndl) { return 0.0; }
std::int16_t vt4positionSet(dbHndl, double) { return 0; }
QString vt4readField(dbHndl, std::int16_t) { return QString(); }
std::int32_t vt4recCount(dbHndl) { return 0; }
std::int32_t vt4recNo(dbHndl) { return 0; }
std::int16_t vt4seek(dbHndl, const QString&, const QString&) { return 0; }
std::int16_t vt4tagSelect(dbHndl, const QString&) { return 0; }
std::int16_t vt4skip(dbHndl, std::int32_t) { return 0; }
std::int16_t vt4top(dbHndl) { return 0; }
std::int16_t vt4unlock(dbHndl) { return 0; }
std::int16_t vt4reserved23(dbHndl) { return 0; }
QString vt4writeField(const QString&, dbHndl, std::int16_t) { return QString(); }
