#pragma once
// The settlement view, preparation, save, correction, supplier document, options, note
// and printing that the event hook hands its work to. Until those are built each stands
// here as a twin that changes nothing: no virtual field gets a text, the window stays in
// its list mode, and a new settlement record is never appended (nothing is written
// before the save exists).

#include "data/BQ_DBLIST.h"

#include <cstdint>

// The list mode (0) hides the settlement panel and shows the list; other modes are not
// entered yet.
void roz__SetMode(int mode);
void roz__Show(std::int32_t recNo);
void roz__RowShown(dbHndl h);
void roz__FieldText(dbHndl h);
void roz__FieldWrite(dbHndl h);
std::int16_t roz__Validate(dbHndl h);
// 1: the append is refused.
std::int16_t roz__ConfirmSave(dbHndl h);
void roz__WriteHeader(dbHndl h);
void roz__Sums(int mode);
std::int16_t roz__TextChanged(dbHndl h, int source);
std::int16_t roz__PaintTitle(dbHndl h);
void rozMemoLoad(dbHndl h);
void rozMemoWrite(dbHndl h);
void roz__ReadIni();
void roz__WriteIni();
void roz__Options();
void roz__Print(std::int32_t recNo);
void roz__NewSettlement();
void roz__ZeroQuantities();
void roz__ChangeGroup();
void roz__Approve();
void roz__Correct();
void roz__SupplierDocument();
