#pragma once
// The documents program's event hook: every numbered event of the framework and the data
// layer reaches dokHook, which picks the handler for the table concerned and answers with
// the handler's result. The hook keeps the three chosen-record cells of the lookup lists
// and the goods id held between the two events of the journal's roll-back.
//
// The hook calls the engine's line entry, line rows, header save, history and stock
// checks directly. The window's save question and load, the commands, menu and timed
// actions, the print selection and the document finder are called through dokEventCalls;
// each has a default that does nothing and answers 0 until its module registers itself.

#include "data/BQ_DBLIST.h"
#include "trade/AP_V_TOW.h"
#include "trade/warehouse_services.h"
#include "ui/MV_EVENT.h"

#include <QString>
#include <cstdint>
#include <functional>

void dokHook(int16& code, int16& source, int16& handle, int16& result);

// The chosen contractor (an OSOBY record, 0: nothing chosen). The chosen goods record and
// lot are the line entry's towChosen, which it uses and forgets.
struct DokChosen {
    std::int32_t contractor = 0;
};
extern DokChosen dokChosen;

// The list handles the hook tells apart, beside those of dokLists.
struct DokEventLists {
    std::int16_t finder = 0; // the document finder's list
    std::int16_t contractor[4] = {0, 0, 0, 0};
};
extern DokEventLists dokEventLists;

// The operations of the window's later modules the hook calls.
struct DokEventCalls {
    // The save with its question (mode), the load of a document by record.
    std::function<std::int16_t(int mode)> saveDok;
    std::function<std::int16_t(std::int32_t rec)> loadDok;
    // Commands, menu commands, timed actions: their answers.
    std::function<std::int16_t(const QString& text)> command;
    std::function<std::int16_t(const QString& text)> menuCommand;
    std::function<void(const QString& text)> timerAction;
    // The document the print panel prints and the list's selection into evntS(3); non-zero
    // when there is none to print.
    std::function<std::int16_t()> printSelection;
    std::function<std::int16_t(std::int32_t rec)> finderChosen;
    std::function<void()> finderClosed;
    // Whether the document search panel is shown.
    std::function<bool()> searchPanelShown;
};
DokEventCalls& dokEventCalls();

// The small handlers of the hook.
void app_RowChanged(std::int16_t grid);
void app_ColWidthSync(std::int16_t grid, int col);
void app_RowHeader(std::int16_t grid, int row);
void app_PaintTitle();
void app_PaintDone();
void app_LostFocus(const QString& tag);
void app_WriteFields(dbHndl h, int form);
std::int16_t app_ListChosen(std::int16_t list, std::int32_t rec);
void app_ListClosed(std::int16_t list, bool taken);
std::int16_t app_ShowLineDok(std::int32_t lineRec, std::int32_t goodsRec);
// 250 before the restore (appended 1, before-image 0), 251 after it.
void app_JournalUndo(int code, int appended, dbHndl h);

// The lookup grids 0 and 1 of the main window drawn bold or not.
void dokLookupGridsBold(bool bold);

void dokEventResetForTests();
