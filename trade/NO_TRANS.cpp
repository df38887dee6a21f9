// The empty twin of the undo journal, for the programs that keep none: what the shared
// code journals is not journaled there. A journaled append is a plain append.
#include "trade/T_TRANS.h"

#include "data/CB_Z4REC.h"

std::int16_t tr4LogNew(dbHndl, std::int32_t) { return 0; }
std::int16_t tr4LogRec(dbHndl, std::int32_t) { return 0; }
std::int16_t tr4LogLock(std::int32_t, std::int32_t, const QString&, const QString&) { return 0; }
std::int32_t tr4Append(dbHndl h) { return z4append(h); }
bool tr4InJournal() { return false; }
