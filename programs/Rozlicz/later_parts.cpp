#include "programs/Rozlicz/later_parts.h"

#include "programs/Rozlicz/AP_INIT.h"
#include "programs/Rozlicz/RozTblFrm.h"

#include "views/statusline.h"
#include "views/tabledefs.h"

#include "data/CB_USER.h"

void roz__SetMode(int mode)
{
    if (mode != 0) return;
    RozView.mode = 0;
    RozView.changed = false;
    if (RozTblFrm* w = rozWindow()) {
        w->Panel2->setVisible(false);
        w->Panel1->setVisible(true);
    }
    // The status line speaks of the list: its order, filter and column set in use.
    if (const std::int16_t slot = dbSlot(hRozlicz); slot > 0) {
        const dbUserSlot& us = u4slotData(slot);
        const int range = std::max<int>(1, us.curRange);
        st7setText(int(us.ranges.size()) >= range ? us.ranges[size_t(range - 1)].name : QString(), 0);
        st7setText(us.filters.empty() ? QString() : us.filters[0].name, 1);
        const TblDef* d = u4tblDef(hRozlicz, 1);
        st7setText(d ? d->title : QString(), 2);
    }
}

void roz__Show(std::int32_t) { }
void roz__RowShown(dbHndl) { }
void roz__FieldText(dbHndl) { }
void roz__FieldWrite(dbHndl) { }
std::int16_t roz__Validate(dbHndl) { return 0; }
std::int16_t roz__ConfirmSave(dbHndl) { return 1; }
void roz__WriteHeader(dbHndl) { }
void roz__Sums(int) { }
std::int16_t roz__TextChanged(dbHndl, int) { return 0; }
std::int16_t roz__PaintTitle(dbHndl) { return 0; }
void rozMemoLoad(dbHndl) { }
void rozMemoWrite(dbHndl) { }
void roz__ReadIni() { }
void roz__WriteIni() { }
void roz__Options() { }
void roz__Print(std::int32_t) { }
void roz__NewSettlement() { }
void roz__ZeroQuantities() { }
void roz__ChangeGroup() { }
void roz__Approve() { }
void roz__Correct() { }
void roz__SupplierDocument() { }

void roz__InitMode()
{
    RozView.mode = -1;
    roz__SetMode(0);
}
