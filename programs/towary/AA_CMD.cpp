/*
 * Carries out the goods window's commands. tw_Command routes by the number of the sending form,
 * then by the command text, and its branches act on the goods grid behind twGoodsTable, on the
 * goods table hTowHurt or on a picked list in hThTmp. The switches they change lie in
 * twHookState(), where the event hook reads them. Changing the columns or an item's status first
 * flushes the row in edit and stops when the flush answers with bit 4. A modal window answers
 * through its KeyCode label, which closeWith sets and the code that opened the window reads.
 */
#include "programs/towary/AA_CMD.h"

#include "programs/towary/AA_EVNT.h"
#include "programs/towary/AA_THTMP.h"
#include "programs/towary/AP_INIT.h"
#include "programs/towary/AddColParam.h"
#include "programs/towary/KodPasForm.h"
#include "programs/towary/KplForm.h"
#include "programs/towary/TowBlok2.h"
#include "programs/towary/TowPrzec.h"
#include "programs/towary/TowSel.h"

#include "uiext/MVTblFrm.h"
#include "uiext/MV_G4IO.h"
#include "uiext/MV_MENU.h"
#include "uiext/MV_Q1.h"
#include "uiext/MV_POPUP.h"

#include "views/MV_G4.h"
#include "views/MV_G4EX.h"
#include "views/g4editor.h"
#include "views/statusline.h"

#include "trade/T3_CHECK.h"
#include "trade/T3_HIST.h"
#include "trade/T3_MAG.h"
#include "trade/T3_SELTH.h"
#include "trade/T_SEEKTH.h"
#include "trade/T3_TM.h"
#include "trade/T_EXPORT.h"
#include "trade/TowInfo.h"
#include "trade/warehouse_services.h"

#include "data/BQ_FMT.h"
#include "data/BQ_FILE.h"
#include "data/CB_ENGINE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"

#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_TIMER.h"
#include "ui/MV_UTILS.h"
#include "ui/T_ACCESS.h"

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/grid.h"
#include "platform/forms/menu.h"
#include "platform/forms/screen.h"
#include "platform/text/winpath.h"

#include <QFile>

#include <memory>

namespace {

// The closing buttons of a modal window: its KeyCode label gets the answer and the
// window hides (the code that showed it reads the label).
void closeWith(const QString& answer)
{
    // The window is taken from the event's form slot; when that holds no forms::Form, the press
    // does nothing.
    auto* form = qobject_cast<forms::Form*>(evntF[0]);
    if (!form) return;
    if (auto* k = form->get<forms::Label>(QStringLiteral("KeyCode"))) k->setCaption(answer);
    form->hide();
}

// Toggles a switch and ticks the menu item of that command to match.
void toggle(bool& flag, const char* command)
{
    flag = !flag;
    // The menu gets -1 for a switch that is on and 0 for one that is off. Without a main window
    // the switch still changes and just the tick is left out.
    if (MVTblFrm* w = twWindow()) dm7SetItem(*w, QString::fromLatin1(command), 3, flag ? -1 : 0, QString());
}

// Shows the information window for the current row at once. A delayed SEND_IDT still waiting is
// dropped first, so that it cannot arrive after this update; a cell that holds no number gives the
// id 0.
void goodsInfo(bool pictures)
{
    tim7delAction(QStringLiteral("SEND_IDT"));
    const std::int32_t id = g4getCell(twGoodsTable, F_IDT).trimmed().toInt();
    TInfo_Show(!pictures, pictures);
    TInfo_Update(id, false, pictures ? 1 : 0);
}

// Takes the expression from the filter builder. The text "CANCEL" leaves the present filter alone;
// another text goes to the goods table, sets the userFilter mark and is announced in the status
// line before the grid is repainted from its place.
void userFilter()
{
    const QString expr = q1Build(1);
    if (expr == QLatin1String("CANCEL")) return;
    twHookState().userFilter = true;
    z4setFilterExpr(hTowHurt, expr);
    st7setText(QStringLiteral("(filtr indywidualny)"), 1);
    if (forms::Grid* g = tw_GoodsGrid()) g->refresh();
    tw_RefreshGrid();
}

// The box edits a copy, so an answer other than OK leaves the stored number as it was.
// tw_AppendBegin puts the number into a new row when repeating the last one is switched off.
void defaultSww()
{
    QString text = twHookState().defaultSww;
    ib7Flags flags = 33;
    if (ib7inputEx(QStringLiteral("Proszę podać numer SWW, który ma być automatycznie wstawiany przy dopisywaniu "
                                  "nowych towarów i usług (może być pusty)."),
                   QStringLiteral("Podany numer będzie wstawiany, jeżeli wyłączona jest opcja 'Wstawianie ostatniego "
                                  "SWW'."),
                   text, flags)
        == IB7_OK)
        twHookState().defaultSww = text;
}

void deleteColumn()
{
    // The row in edit is ended before a column goes from under it; bit 4 in the answer gives the
    // deletion up.
    if (g4flushRow(twGoodsTable) & 4) return;
    forms::Grid* g = tw_GoodsGrid();
    if (!g) return;
    g4selectCol(twGoodsTable);
    g->refresh();
    int col = g->col();
    g4delCol(twGoodsTable, col, true);
    g4selectRow(twGoodsTable);
}

// The column pop-up under the current column: its top 1500 twips below the main window's,
// kept so that the pop-up's 4300 twips stay on the screen.
void addColumn()
{
    if (g4flushRow(twGoodsTable) & 4) return;
    MVTblFrm* w = twWindow();
    forms::Grid* g = tw_GoodsGrid();
    if (!w || !g) return;
    std::int32_t top = w->top() + 1500;
    // Example: on a screen 11000 high with the window's top at 6000, top is 7500; 7500 + 4300 =
    // 11800 is past the edge, so the pop-up opens at 6700.
    if (top + 4300 > forms::Screen::height()) top = forms::Screen::height() - 4300;
    const std::int32_t left = w->left() + g->left() + g4colLeft(twGoodsTable, g->col()) + 300;
    pm7Show(QString(), left, top);
    g4selectCol(twGoodsTable);
}

// The goods table checked against its definition file, then the program ends whatever
// the answer: the next start opens (and indexes) the table as the definition has it.
void newDefinition()
{
    // The check needs the open handle, so it runs before z4closeAll. It answers 0 for a table that
    // agrees with its definition and 100 for one that must be indexed anew; other values are
    // reported as an error in the definition.
    const std::int16_t r = dbf4checkTowHurtDef(hTowHurt);
    ib7close();
    z4closeAll();
    if (r == 100) {
        ib7msg(QStringLiteral("Po ponownym otwarciu Kartoteki towarowej i reindeksacji dane będą gotowe."), 64);
        const QString folder = winpath::resolve(fl4.indexFolder, fl4programFolder());
        const QString index = winpath::findInFolder(folder, QStringLiteral("Tow_hurt.") + indexExtension);
        // Removed after z4closeAll, when this program no longer holds the file open. An empty path
        // means that no index was found, and then there is nothing to remove.
        if (!index.isEmpty()) QFile::remove(index);
    } else if (r != 0) {
        ib7msg(QStringLiteral("Błąd w definicji bazy, proszę sprawdzić poprawność definicji w pliku Tow_hurt.def."),
               64);
    } else {
        ib7msgSized(QStringLiteral("Baza danych jest zgodna z definicją.  Jeżeli zmieniony został opis uporządkowania "
                                   "danych, należy skasować plik TOW_HURT.CDX i otworzyć ponownie Kartotekę Towarów."),
                    64, 0, 1800);
    }
    appEnd();
}

} // namespace

// Recalculates the item first and then compares, warehouse by warehouse, three figures that should
// agree: the kept stock, the history and the open lots. Without a difference it ends silently; the
// repair runs on the user's Yes.
void tw_UpdateState(std::int32_t goods)
{
    if (goods <= 0) return;
    const QString branch = fl4.branchId;
    ib7showWait(QStringLiteral("Trwa przelicznaie stanów towaru..."));
    his4Recalculate(branch, 0, goods, QString());
    QString report;
    int cursor = 1;
    std::int32_t idm = 0, number = 0;
    // mag4Next moves the cursor on and gives the next warehouse's id and number; the id 0 ends the
    // list.
    for (;;) {
        mag4Next(cursor, idm, number);
        if (idm == 0) break;
        Money available, kept, lotValue;
        tm4Stan(branch, idm, goods, available, kept);
        // A day far ahead makes the history take in the movements dated up to it, so the figure
        // can be set against the stock kept now.
        const Money history = his4StateAtDate(branch, idm, goods, QStringLiteral("20991230"));
        const Money lots = his4StateAct(branch, idm, goods, lotValue);
        chk4Rezerwacja(branch, idm, goods);
        // Two comparisons cover all three figures. Kept 5, history 5 and lots 4 give a report
        // line; so do three equal figures of -1, because a stock below zero is reported by itself.
        if (kept != history || history != lots || kept < Money())
            report += QStringLiteral("mag. ") + QString::number(number) + QStringLiteral(" (Tm/Hi/HiAct)   ")
                + fm4formatMask(kept, {}) + QStringLiteral(" / ") + fm4formatMask(history, {}) + QStringLiteral(" / ")
                + fm4formatMask(lots, {}) + QStringLiteral("\r\n");
    }
    ib7close();
    if (report.isEmpty()) return;
    if (ib7show(36, QStringLiteral("Błędy zgodności stanów dla towaru. Czy poprawić?"), report) == IB7_YES)
        chk4Stan(branch, 0, goods);
}

void tw_RefreshGrid()
{
    forms::Grid* g = tw_GoodsGrid();
    // The grid's own table: the goods table or the picked list it shows.
    const dbHndl h = g4tableDb(twGoodsTable);
    if (!g || h == 0) return;
    forms::WaitCursor hourglass;
    // Grid row 1 is the anchor that keeps the view where it was. If it holds no record, the
    // current row's is used, and if that has none either, the table starts at its top.
    std::int32_t rec = g4rowRecNo(twGoodsTable, g->fixedRows());
    const bool first = rec > 0;
    if (!first) rec = g4rowRecNo(twGoodsTable, g->row());
    if (rec > 0 && z4go(h, rec) == 0) {
        // The anchor may have dropped out of the filter since it was painted; the next record then
        // takes its place.
        if (!z4filterTrue(h)) z4skip(h, 1);
    } else {
        z4top(h);
    }
    if (first) {
        // The move above went by record number. Seeking the key finds the place in the current
        // order again, and an inexact answer steps one record on.
        const QString key = z4keyValue(h);
        QString tag;
        if (!key.isEmpty() && z4seek(h, tag, key) != 0) z4skip(h, 1);
    }
    g4paintRows(twGoodsTable, 1, g->rows() - 1);
    g4fitRows(twGoodsTable);
}

void tw_MakeOld()
{
    // A row in edit is finished first: its goods record's lock, which this write takes and
    // lets go, is the edit's, and the row's typed cells go in before the status does.
    if (g4flushRow(twGoodsTable) & 4) return;
    forms::Grid* g = tw_GoodsGrid();
    const dbHndl h = hTowHurt;
    std::int32_t rec = g ? g4rowRecNo(twGoodsTable, g->row()) : 0;
    const dbHndl table = g ? g4tableDb(twGoodsTable) : dbHndl(0);
    if (rec <= 0 || table == 0 || z4go(table, rec) != 0) {
        suiteBeep();
        return;
    }
    if (!a4checkRight(55)) return;
    if (table != h) {
        // A picked list's row: its goods record.
        if (!tw_PickedGoods()) return;
        // From here rec must be a goods record number: the lock below is taken on the goods table,
        // and the list's own number would lock some other item.
        rec = z4recNo(h);
    }
    const QString name = z4readStr(h, F_NAZWA);
    // An empty F_OLD means an active item. The write below stores "x" to deactivate it and an
    // empty text to activate it again.
    const bool active = z4readStr(h, F_OLD).isEmpty();
    QString question;
    if (active) {
        Money available, physical;
        tm4StanAll(z4readStr(h, 1), z4readLong(h, F_IDT), available, physical);
        // Stock above zero blocks the change; zero or negative stock lets it through. Activating
        // an item asks for no stock at all.
        if (physical > Money()) {
            ib7msg(QStringLiteral("Wybrany towar znajduje się aktualnie na stanie. Zmiana statusu nie jest możliwa..."),
                   16);
            return;
        }
        question = QStringLiteral("Czy potwierdzasz zakwalifikowanie towaru '") + name
            + QStringLiteral("' do grupy towarów niekatywnych ?");
    } else {
        question = QStringLiteral("Czy potwierdzasz aktywowanie towaru '") + name + QStringLiteral("' ?");
    }
    if (ib7ask(question, 36) != IB7_YES) return;
    // The lock is taken after the question, so that other stations are not kept waiting while the
    // user decides.
    if (z4lockWait(h, rec, 5) != 0) {
        suiteBeep();
        ib7msg(QStringLiteral("Problemy z zablokowaniem towaru na czas zapisu danych. Status towaru nie został "
                              "zmieniony."),
               16);
        return;
    }
    z4writeStr(active ? QStringLiteral("x") : QString(), h, F_OLD);
    // Written out while the lock is still held, so that the next station to lock the record finds
    // the new status.
    z4flush(h);
    z4unlock(h);
    // With -1 the cell is painted even when the item has no icon, which wipes the old picture.
    tw_RowIcon(-1);
}

std::int32_t tw_ExportWarehouse()
{
    auto w = std::make_unique<AddColParam>();
    w->load();
    w->setCaption(QStringLiteral("Magazyn dla stanów eksportowanych towarów"));
    w->Panel[1]->setVisible(false);
    w->Panel[2]->setVisible(true);
    w->Panel[3]->setVisible(false);
    w->arrangePanels();
    w->move((forms::Screen::width() - w->width()) / 2, (forms::Screen::height() - w->height()) / 2);
    ut7showForm(*w, 1);
    // The choice must be read before tw_CloseModal ends the window. An answer other than OK gives
    // -1, which the export takes as cancelled.
    const std::int32_t idm = w->KeyCode->caption() == QLatin1String("OK") ? w->chosenWarehouse() : -1;
    tw_CloseModal(w);
    return idm;
}

void tw_Export()
{
    // The first check, with false, decides whether the company has to be loaded; the second, with
    // true, stops the export if it is still not usable.
    if (exp4FirmaOk(false) == 0) {
        if (dbf4openFirmy(hFirmy, 0) != 0) exp4LoadFirma();
        fl4close(hFirmy);
    }
    if (exp4FirmaOk(true) == 0) return;
    // Remembers who opened the list: one that the grid already shows must stay open after the
    // export.
    bool opened = false;
    if (!tw_PickedListShown()) {
        if (sel4ChooseTow() != 0) return;
        if (dbf4openThTmp(QStringLiteral("THTMP")) == 0) return;
        opened = true;
        if (z4recCount(hThTmp) < 1) {
            fl4close(hThTmp);
            suiteBeep();
            ib7msg(QStringLiteral("Żaden towar nie spełnia wybranego kryterium... Eksport przerwany."), 64);
            return;
        }
    }
    const std::int32_t idm = tw_ExportWarehouse();
    // Id 0 exports too, for all warehouses together; -1 skips the export but still reaches the
    // closing of the list below.
    if (idm >= 0) exp4Towary(fl4.branchId, idm);
    if (opened) fl4close(hThTmp);
}

void tw_Command(const QString& command, int form)
{
    g4holdEditor();
    // The sending control matters to the framework windows' own commands only.
    forms::Control* sender = form == 3 || form == 6 ? qobject_cast<forms::Control*>(evntO[0]) : nullptr;
    if (form == 3) {
        if (sender) q1Command(*sender);
        return;
    }
    if (form == 6) {
        // The OK command stands for button 10 whichever control sent it; the other buttons are
        // told apart by their index.
        if (command == QLatin1String("=OK"))
            u4zestCommand(10);
        else if (sender)
            u4zestCommand(sender->index());
        return;
    }
    if (form == 8) {
        tw_KitCommand(command);
        return;
    }
    // The tests run from top to bottom and the first match wins. The refusal of filter and
    // column-set commands on a picked list therefore has to stand before the branches that carry
    // them out.
    TwHookState& st = twHookState();
    const auto is = [&command](const char* c) { return command == QLatin1String(c); };
    if (is("=TOWINFO")) {
        goodsInfo(false);
    } else if (is("=TOWINFOPIC")) {
        goodsInfo(true);
    } else if (is("=TOWSEL")) {
        tw_Select();
    } else if (is("=MAKEOLD")) {
        tw_MakeOld();
    } else if ((is("MENU_FILTERDEF") || is("MENU_FTBLDEF") || is("MENU_TBLDEF")) && tw_PickedListShown()) {
        // Filters and column sets belong to the goods table, not to a picked list.
        ib7msg(QStringLiteral("Przy aktywnym kryterium użytkownika wybrana opcja nie jest dostępna..."), 64);
    } else if (is("MENU_FILTERDEF")) {
        if (a4checkRight(52)) userFilter();
    } else if (is("MENU_FTBLDEF")) {
        if (a4checkRight(52)) u4zestShow(2, hTowHurt, 0);
    } else if (is("MENU_TBLDEF")) {
        if (a4checkRight(53)) u4zestShow(1, hTowHurt, 0);
    } else if (is("MENU_HIDE0")) {
        st.hideZeros = !st.hideZeros;
        // The tick goes to the control that sent the event; if that is no menu item, the switch
        // changes alone.
        if (auto* item = qobject_cast<forms::Menu*>(evntO[0])) item->setChecked(st.hideZeros);
        tw_RefreshGrid();
    } else if (is("MENU_AUTONUM")) {
        toggle(st.autoNumber, "MENU_AUTONUM");
    } else if (is("MENU_AUTOSWW")) {
        toggle(st.repeatSww, "MENU_AUTOSWW");
    } else if (is("MENU_DEFSWW")) {
        defaultSww();
    } else if (is("=DELCOL")) {
        if (a4checkRight(53)) deleteColumn();
    } else if (is("=OK") || is("=SEL_DRUKUJ")) {
        closeWith(QStringLiteral("OK"));
    } else if (is("=SEL_PREV") || is("=SEL_ANULUJ")) {
        // The criteria window's previous list and cancel.
        sel4Command(command, qobject_cast<forms::Form*>(evntF[0]));
    } else if (is("=ANULUJ") || is("=CANCEL")) {
        closeWith(QStringLiteral("ANULUJ"));
    } else if (is("=TOWPRZEC")) {
        tw_Reprice();
    } else if (is("=LOCK")) {
        tw_Lock();
    } else if (is("=KODPAS")) {
        tw_BarCodes();
    } else if (is("=KOMPLET")) {
        tw_Kit();
    } else if (is("=ADDCOL")) {
        if (a4checkRight(53)) addColumn();
    } else if (is("=NEWDB")) {
        newDefinition();
    } else if (is("=UPDATESTATE")) {
        // A new row's empty id cell reads as 0, and tw_UpdateState does nothing for 0.
        tw_UpdateState(g4getCell(twGoodsTable, F_IDT).trimmed().toInt());
    } else if (is("=EXPORT")) {
        tw_Export();
    } else if (is("=GOODSFIND")) {
        sk4Show();
    }
}
