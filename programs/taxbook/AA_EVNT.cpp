// The ledger program's event hook: the events of its window (views, sums, headings,
// print, the computed columns) and the commands of its buttons, icons and menus.

#include "programs/taxbook/AP_INIT.h"
#include "programs/taxbook/AutoKsieguj.h"
#include "programs/taxbook/OptionsForm.h"
#include "programs/taxbook/TbEdit.h"
#include "programs/taxbook/TbTblFrm.h"
#include "programs/taxbook/TbViews.h"

#include "trade/T3_Podatki.h"
#include "trade/T3_TAXBOOK.h"

#include "views/MV_G4.h"
#include "views/g4editor.h"

#include "data/BQ_FILE.h"
#include "data/CB_STATE.h"
#include "data/T_PROJ.h"

#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"
#include "ui/T_ACCESS.h"

#include "platform/system/sysproc.h"

namespace {

// The form that raised the event: hidden, its KeyCode caption set.
void hideForm(const QString& key)
{
    auto* f = qobject_cast<forms::Form*>(evntF[0]);
    if (!f) return;
    if (auto* k = f->get<forms::Label>(QStringLiteral("KeyCode"))) k->setCaption(key);
    f->hide();
}

} // namespace

void tb4CloseMonth()
{
    if (!tb4MonthEditable) {
        suiteBeep();
        return;
    }
    g4holdEditor();
    const int m = tb4Month.mid(4, 2).toInt();
    if (ib7ask(QStringLiteral("Czy potwierdzasz operację zamknięcia miesiąca (") + pj4monthName(m) + QLatin1Char(' ')
                   + tb4Month.left(4) + QStringLiteral(") ?"),
               4 + 32)
        != IB7_YES)
        return;
    {
        db4KeepState keep(hKpir);
        pod4Hndl = hKpir;
        pod4CalcMonth(tb4Company, tb4Month, true);
        // The figures are stored into a month that is open or was never closed: the store
        // opens the month it writes, so a month another workstation has closed or left for
        // another one is not opened again here. That look holds no lock: a month another
        // workstation closes after it is found closed again by the store, under the store's
        // locks, and stays closed. The close reads the month's state again under its locks
        // and tells why it stops. A month whose figures cannot be stored is not closed.
        const std::int16_t state = tb4MonthState(tb4Company, tb4Month);
        tbseam::closeLooked();
        if ((state != m && state != 0) || tb4StoreTaxFiguresAsking(true) != -1) tb4CloseMonthData(tb4Company, tb4Month);
    }
    tb4FillSums();
    tb4ShowMonthState();
}

void tb4Command(const QString& text)
{
    TbTblFrm* w = tbWindow();
    // A command while the grid's pending row cannot be written is dropped.
    if (w && w->Panel1->visible() && tb4MainTable > 0 && (g4flushRow(tb4MainTable) & 4) != 0) return;
    const QString c = text.trimmed();
    if (c == QLatin1String("OK") || c == QLatin1String("=OK")) {
        hideForm(QStringLiteral("OK"));
    } else if (c == QLatin1String("ANULUJ") || c == QLatin1String("=ANULUJ")) {
        hideForm(QString());
    } else if (c == QLatin1String("ZAMKNIJ")) {
        tb4CloseMonth();
    } else if (c == QStringLiteral("KSIĘGUJ")) {
        tb4AutoPostCommand();
    } else if (c == QLatin1String("OPCJE")) {
        tb4OptionsCommand();
    } else if (tb4EditCommand(c)) {
    } else if (c == QLatin1String("SLOW")) {
        // The ledger's dictionary program, when it stands in the program folder; a running
        // copy brings itself forward. Without it nothing happens.
        const QString folder = fl4programFolder();
        if (sysproc::programExists(folder, QStringLiteral("taxwords")))
            sysproc::startProgram(folder, QStringLiteral("taxwords"));
    }
}

void mirvaEventTb(int16& code, int16& source, int16& handle, int16& result)
{
    (void)handle;
    result = 0;
    TbTblFrm* w = tbWindow();
    if (code == EVNT_ROW_SHOWN) tb4MarkRegisterCell();
    if (tb4EditEvent(code, source, result)) return;
    switch (code) {
        case EVNT_ROW_CHANGED:
        case EVNT_COL_HEADER: SumTable_Synch(); break;
        case EVNT_ROW_HEADER:
            if (evntI[5] > 0 && tb4MainTable > 0 && w) {
                g4setRowHeight(tb4MainTable, w->DTable1->rowHeight(evntI[5]));
            }
            break;
        case EVNT_WRITE_DONE: break;
        case EVNT_VFIELD_READ: evntS[1] = tb4VirtualText(evntI[2]); break;
        case EVNT_VFIELD_WRITE: tb4VirtualWrite(evntI[2], evntS[0]); break;
        case EVNT_PAINT_TITLE: result = tb4PaintHeading(evntI[4]); break;
        case EVNT_PRINT: tb4PrintRecord(); break;
        case EVNT_PRINT_PANEL:
            g4holdEditor();
            result = a4checkRight(6) ? 0 : -1;
            break;
        case EVNT_COMMAND:
        case EVNT_MENU: tb4Command(evntS[0]); break;
        case EVNT_SEEK: result = tb4SeekKey(evntS[0]); break;
        case EVNT_COLSET_DONE:
            tb4FillSums();
            if (tb4MainTable > 0) {
                const int o = g4tbl(tb4MainTable)->options;
                g4setFlags(tb4MainTable, tb4MonthEditable ? (o & ~2) : (o | 2));
            }
            break;
        case EVNT_RANGE_APPLY: result = tb4SwitchRegister(evntI[1]); break;
        case EVNT_TIMER:
            if (evntS[0] == QLatin1String(kTbDictionaryWatch)) tb4WatchDictionary();
            break;
        // The option word from the settings file; the keys of Common.ini once the data
        // folder is known. Nothing missing is written back.
        case EVNT_INI_PATH: tb4ReadSettings(evntS[0]); break;
        case EVNT_INI_LOADED: tb4ReadPostingKeys(); break;
        case EVNT_INI_SAVE: tb4WriteIni(evntS[0], evntS[3]); break;
        default: break;
    }
}
