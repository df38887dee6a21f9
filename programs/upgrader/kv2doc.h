#pragma once
// The previous version's documents and everything hanging on them, carried into the
// current tables by the main conversion (kv2Run): the document headers, their receipt
// and issue lines, the stock, the delivery lots, the cash documents and the supplier
// settlements (kv2doc.cpp); then, once the indexes are built, the transfer pairs given new
// adjacent ids, the lines completed (dates, kinds, stock effect, links of returns) with the
// documents' totals, and the receivables turned into the documents' receivable fields
// (kv2link.cpp).

#include "data/BQ_DBLIST.h"

#include <QString>
#include <cstdint>

// The documents whose previous id was negative get new ids; the lines, lots and settlement
// lines that name such an id follow them through this list (it has no size limit).
void kv2RenumReset();
void kv2RenumAdd(std::int32_t oldId, std::int32_t newId);
// The new id of the first pair with that old id, or 0.
std::int32_t kv2RenumFind(std::int32_t oldId);
// A document id as the lines name it: a negative one through the list (0 without a pair).
std::int32_t kv2DocumentId(std::int32_t v2Id);

// The table steps, in the order kv2Run calls them (after the warehouses).
void kv2Faktury();
void kv2TowDost();
void kv2TowSprz();
void kv2TowMag();
void kv2TowDst2();
void kv2Kasa();
void kv2Rozlicz();
void kv2TowRoz();

// The renumbering table of transfers, IDF in the local folder (OLDIDF, NEWIDF: seven digits).
extern dbHndl hIdf;
void kv2IdfCreate();
void kv2IdfAdd(std::int32_t oldId, std::int32_t newId);
void kv2IdfReindex();

// The phases across tables.
void kv2Transfers();
void kv2CompleteLines();
void kv2Receivables();
// On the current document and its current line (a return from a customer): the line is
// linked to the line of the returned issue that holds the same goods.
void kv2LinkReturnLine();

// The character kinds of the BLOK letter rule and the document TYP, for the tests.
QString kv2BlockLetters(const QString& v2Block);
QString kv2DocumentTyp(const QString& v2Typ, bool* fromL = nullptr);
