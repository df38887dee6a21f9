#pragma once
// The documents program's event hook: every numbered event of the framework and the data
// layer reaches dokHook, which picks the handler for the table concerned and answers with
// the handler's result. The hook keeps the three chosen-record cells of the lookup lists
// and the goods id held between the two events of the journal's roll-back.
//
// The operations of the line entry, the document save and load, the history and the
// commands, menu and timed actions are called through dokEventCalls; each has a default
// that does nothing and answers 0 until its module registers itself.

#include "data/BQ_DBLIST.h"
#include "trade/warehouse_services.h"
#include "ui/MV_EVENT.h"

#include <QString>
#include <cstdint>
#include <functional>

void dokHook(int16& code, int16& source, int16& handle, int16& result);

// The chosen-record cells (0: nothing chosen).
struct DokChosen {
    std::int32_t goods = 0; // TOW_HURT record
    std::int32_t lot = 0; // V_PZ record
    std::int32_t contractor = 0; // OSOBY record
};
extern DokChosen dokChosen;

// The list handles the hook tells apart, beside those of dokLists.
struct DokEventLists {
    std::int16_t finder = 0; // the document finder's list
    std::int16_t vtow[4] = {0, 0, 0, 0}; // returnable goods
    std::int16_t vpz[2] = {0, 0}; // lots
    std::int16_t contractor[4] = {0, 0, 0, 0};
    // The lists of the layout without the goods panel: after an entry is taken from them
    // the lines grid is shown again at once.
    std::int16_t noPanel[5] = {0, 0, 0, 0, 0};
};
extern DokEventLists dokEventLists;

// The operations of other modules the hook calls.
struct DokEventCalls {
    // Line entry: a cell typed in the lines grid (field, text): a numeric text.
    std::function<QString(int field, const QString& text)> towFieldChange;
    // The record of a grid row (-1 deleted) and the row count of a grid (2: count given).
    std::function<std::int32_t(int row)> towRowRecNo;
    std::function<std::int16_t(std::int16_t grid)> towRowCount;
    std::function<QString(int field, int row, bool sourceLines)> towCellText;
    std::function<void(std::int32_t goodsNumber)> towFindOnDok;
    // Document header save, save with its question (mode), load by record.
    std::function<void()> dokZapisz;
    std::function<std::int16_t(int mode)> saveDok;
    std::function<std::int16_t(std::int32_t rec)> loadDok;
    // History recalculation of a goods item in a warehouse from a date ("": its first
    // movement), and the stock and reservation checks.
    std::function<void(const QString& branch, std::int32_t idm, std::int32_t idt, const QString& from)> hisRecalculate;
    std::function<void(std::int32_t idt)> chkStan;
    std::function<void(std::int32_t idt)> chkRezerwacja;
    // Commands, menu commands, timed actions: their answers.
    std::function<std::int16_t(const QString& text)> command;
    std::function<std::int16_t(const QString& text)> menuCommand;
    std::function<void(const QString& text)> timerAction;
    std::function<void()> printSelection; // the document list's selection into evntS(3)
    std::function<std::int16_t(std::int32_t rec)> finderChosen;
    std::function<void()> finderClosed;
    // The goods panel emptied (goods id -1000, warehouse -1).
    std::function<void()> emptyGoodsPanel;
    // Whether the goods panel and the document search panel are shown.
    std::function<bool()> goodsPanelShown;
    std::function<bool()> searchPanelShown;
    // The lines emptied, the note's memo window, the focus into the lines grid.
    std::function<void()> towClear;
    std::function<void()> memoEdit;
    std::function<void()> focusLines;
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

void dokEventResetForTests();
