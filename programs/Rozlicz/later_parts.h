#pragma once
// The save, correction, supplier document, options, note and printing that the event
// hook hands its work to (the views and the preparation are RozViews and RozPrep). Until
// those are built each stands here as a twin that changes nothing: a new settlement
// record is never appended (the save question answers as No: nothing is written).

#include "programs/Rozlicz/RozPrep.h"
#include "programs/Rozlicz/RozViews.h"

#include "data/BQ_DBLIST.h"

#include <cstdint>

// 1: the append is refused.
std::int16_t roz__ConfirmSave(dbHndl h);
void roz__WriteHeader(dbHndl h);
std::int16_t roz__TextChanged(dbHndl h, int source);
void rozMemoLoad(dbHndl h);
void rozMemoWrite(dbHndl h);
void roz__ReadIni();
void roz__WriteIni();
void roz__Options();
void roz__Print(std::int32_t recNo);
void roz__ChangeGroup();
void roz__Approve();
void roz__Correct();
void roz__SupplierDocument();
