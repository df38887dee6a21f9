#pragma once
// The diagnostics program's tests of stored totals and references: the contractors
// replaced by newer versions of their records (their references moved to the newest), the
// sums of the supplier settlements recomputed from their goods lines, and the stock history
// of every goods item recalculated. They work on the tables the program has open in its
// global handles and write without the undo journal: every other program must be closed.
//
//   chk4DocSums("20240101"); // document totals from their lines, from that date
//   chk4Contractors();      // every superseded contractor's references to the newest version
//   chk4SettlementSums();   // SUMBF, SUMNF, SUMBKW of every settlement from its lines
//   chk4HistoryAll();       // every item's history in every warehouse, from the first day

#include "data/BQ_DBLIST.h"

#include <QString>
#include <cstdint>

// The settlements and their goods lines, held by this program.
extern dbHndl hRozlicz, hTowRoz;

// The net and gross totals of every document of the checked kinds dated from `from`
// ("yyyymmdd", empty: every one; the unapproved ones, dated 20991230, too) recomputed from
// its lines and corrected where they differ: true when one was corrected.
bool chk4DocSums(const QString& from);
// The current DOKUMENT record (of that branch and id): true when its stored totals differ
// from its lines' (a correction's lines less the corrected lines of the same number); with
// `write`, the totals are written when its record lock is had.
bool chk4DocSum(const QString& branch, const QString& idf, bool write);

// Every superseded contractor of OSOBY through chk4ContractorChain; 0.
std::int32_t chk4Contractors();
// The current OSOBY record, a superseded version: its chain of IDFPS followed to the newest
// version, and the references of KASA, DOKUMENT, TOW_PZ, ROZLICZ and TOW_HURT moved to it.
// A chain that breaks (a pointer 0, a missing record) or leads back into itself is named in
// a box and nothing is changed. 0.
std::int32_t chk4ContractorChain();
// The three sums of every settlement recomputed from its lines, written where they differ;
// the number of settlements corrected.
std::int32_t chk4SettlementSums();
// Every goods item's stock history recalculated in every warehouse; the number of
// checkpoints rewritten.
std::int32_t chk4HistoryAll();
