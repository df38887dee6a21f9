#include "programs/Rozlicz/later_parts.h"

#include "programs/Rozlicz/AP_INIT.h"
#include "programs/Rozlicz/RozTblFrm.h"

#include "uiext/MV_MENU.h"

#include "views/statusline.h"
#include "views/tabledefs.h"

#include "data/CB_USER.h"
#include "ui/MV_ICONS.h"

void roz__SetMode(int mode)
{
    if (mode != 0) return;
    RozView.mode = 0;
    RozView.changed = false;
    if (RozTblFrm* w = rozWindow()) {
        w->Panel2->setVisible(false);
        w->Panel1->setVisible(true);
        // The list's icons and menu entries: the sort icon in place of the filter icon,
        // the export and the printout of the current settlement; the entries of a
        // settlement in view or being prepared off.
        fi7show(*w, QStringLiteral("<4>"), false);
        fi7show(*w, QStringLiteral("<3>"), true);
        for (const char* on : {"<1EXP>", "<1EXPS>", "<1PRN>"}) dm7SetItem(*w, QString::fromLatin1(on), 2, -1, QString());
        for (const char* off : {"<1ZR>", "<1R0>", "<1DD>", "<1KOR>", "<1PK>", "<1TINFO>", "<2TINFO>", "<1DKINFO>"})
            dm7SetItem(*w, QString::fromLatin1(off), 2, 0, QString());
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
