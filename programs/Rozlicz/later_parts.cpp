#include "programs/Rozlicz/later_parts.h"

#include "views/MV_C7.h"
#include "views/MV_ENG7X.h"

// The save question answered as No: the new record is not appended and its edit ends.
std::int16_t roz__ConfirmSave(dbHndl h)
{
    if (h == 0) return 1;
    x7stopEdit(h);
    c7editState(1, h, C7E_NONE);
    return 1;
}
void roz__WriteHeader(dbHndl) { }
std::int16_t roz__TextChanged(dbHndl, int) { return 0; }
void rozMemoLoad(dbHndl) { }
void rozMemoWrite(dbHndl) { }
void roz__ReadIni() { }
void roz__WriteIni() { }
void roz__Options() { }
void roz__Print(std::int32_t) { }
void roz__ChangeGroup() { }
void roz__Approve() { }
void roz__Correct() { }
void roz__SupplierDocument() { }
