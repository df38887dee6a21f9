#pragma once
// The new version of a contractor already on documents, as one journaled operation
// (mask 32): the successor appended with every stored field of the old record from the
// number on (a new id from the counter, the old branch), the old record superseded (OLD
// "X", IDFPS and IDFPZ naming the successor), and the records of the old id moved to the
// new one table by table: the delivery lots of TOW_PZ, the receivables of DOKUMENT (IDDK2
// always, IDDK only of those entered by hand, "$"), the payments of KASA, the supplier
// settlements of ROZLICZ and the producer links of TOW_HURT. A refused lock (the wait
// cancelled) or a failed write rolls all of it back; a stop midway is rolled back by the
// next start check of mask 32 on the workstation.
//
//   OsVersion v;
//   if (os_NewVersion(oldRec, v) == 0) ... write the edited data into v.newRec ...
//
// The contractors program and the demo data builder open the tables it works on; the
// handles of BANKI and ROZLICZ are theirs.

#include "data/BQ_DBLIST.h"

#include <cstdint>

extern dbHndl hBanki, hRozlicz;

struct OsVersion {
    std::int32_t oldId = 0;
    std::int32_t newRec = 0;
    std::int32_t newId = 0;
};

// 0 done (the journal committed); -1 nothing done (another program of the workstation is
// in its save, or an unfinished journal waits for its start check: the journal's own note
// was shown); -2 it failed midway and was rolled back.
std::int16_t os_NewVersion(std::int32_t oldRec, OsVersion& out);
