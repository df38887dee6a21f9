// The settlements program's event hook: what it does with each event of the framework,
// its command catalogue, its private DDE commands, its quick search, its delayed action,
// and the kinds of a settlement's lines.

#include "programs/Rozlicz/AP_INIT.h"
#include "programs/Rozlicz/RozTblFrm.h"
#include "programs/Rozlicz/RozDost.h"
#include "programs/Rozlicz/RozKor.h"
#include "programs/Rozlicz/RozParams.h"
#include "programs/Rozlicz/later_parts.h"

#include "uiext/MV_INI.h"
#include "uiext/MV_MENU.h"

#include "trade/T_EXPORT.h"
#include "trade/TowInfo.h"
#include "trade/warehouse_services.h"

#include "views/MV_C7.h"
#include "views/MV_ENG7X.h"
#include "views/MV_LL7.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_STATE.h"
#include "data/CB_USER.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/T3_DBF_R.h"
#include "data/T_PROJ.h"

#include "ui/PlugFrm.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_ICONS.h"
#include "ui/MV_TIMER.h"
#include "ui/MV_UTILS.h"
#include "ui/T_ACCESS.h"

#include "platform/forms/menu.h"
#include "platform/forms/screen.h"
#include "platform/system/sysproc.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// Fields of ROZLICZ, TOW_ROZ, ROZTMP, OSOBY and TOW_HURT by number.
enum : int {
    // One number serves two uses: F_TR_IDT goes to g4getCell as a column of the lines grid and to
    // z4readLong as a field of TOW_ROZ. A number changed here must therefore still fit both the
    // table and the grid that shows it.
    F_RZ_IDLAN = 1,
    F_RZ_IDR = 2,
    F_RZ_DATA = 3,
    F_RZ_NUMER = 4,
    F_RZ_IDD = 6,
    F_RZ_IDR2 = 14,
    F_RZ_KW = 16,
    F_TR_IDT = 3,
    F_TR_STATUS = 7,
    F_RT_IDT = 4,
    F_OS_IDLAN = 1,
    F_OS_IDDK = 2,
    F_OS_NAZWASK = 5,
    F_OS_OPIS = 21,
    F_TH_IDLAN = 1,
    F_TH_IDT = 2,
    F_TH_NRT = 3,
    F_TH_NAZWA = 4,
    F_TH_KODPAS = 21,
};

// The goods id roz__Timer passed on last, as text. The timer skips an id equal to it, so returning
// to the same goods sends nothing twice; showGoodsInfo neither reads nor sets it.
QString g_lastGoodsSent;

// The goods id of the current line of the lines grid in modes 1 and 2; "" otherwise.
QString currentGoodsId()
{
    // One grid shows two tables: ROZTMP in mode 2, with the id in column 4, and TOW_ROZ in mode 1,
    // with the id in column 3. Each branch also wants its table's handle, so a mode whose table is
    // not open gives an empty id, which callers take as "nothing to show".
    if (rozLinesTable <= 0) return QString();
    if (RozView.mode == 2 && hRozTmp) return g4getCell(rozLinesTable, F_RT_IDT).trimmed();
    if (RozView.mode == 1 && hTowRoz) return g4getCell(rozLinesTable, F_TR_IDT).trimmed();
    return QString();
}

// "=TOWINFO" passes 0 and "=TOWINFOPIC" passes 1, while roz__Timer calls TInfo_Update itself with
// -1. With no current goods line the window is not even shown.
void showGoodsInfo(int pictureMode)
{
    const QString id = currentGoodsId();
    if (id.isEmpty()) return;
    TInfo_Show(true, false);
    TInfo_Update(std::int32_t(ut7val(id)), false, pictureMode);
}

// Whether the lookup list that raised event 86 is one of the two supplier lists.
bool supplierList(int16 listHandle)
{
    // The test for a positive handle comes first, so that an event carrying 0 cannot match a field
    // for which ll7fieldHndl gives 0 too.
    return listHandle > 0 && (listHandle == ll7fieldHndl(hRozlicz, 20) || listHandle == ll7fieldHndl(hRozlicz, 27));
}

// 2.1
void whoEdit()
{
    const std::int32_t rec = roz__CurrentRec();
    if (rec < 1) {
        suiteBeep();
        return;
    }
    if (!a4checkRight(88)) return;
    // The record ROZLICZ stands on is remembered, because the settlement asked about may be
    // another one and the reads below need the table moved to it.
    const std::int32_t was = z4recNo(hRozlicz);
    z4go(hRozlicz, rec);
    const QString title = QStringLiteral("Informacja o wystawieniu rozliczenia o numerze ") + QStringLiteral("\r\n")
        + z4readStr(hRozlicz, F_RZ_NUMER) + QStringLiteral("\r\n") + QStringLiteral(" z dnia ")
        + z4readDateText(hRozlicz, F_RZ_DATA);
    const QString description = QStringLiteral("\r\n")
        + QStringLiteral("Sygnatura użytkownika, który zatwierdził rozliczenie: ") + QStringLiteral("\r\n")
        + a4unscrambleName(z4readText(hRozlicz, F_RZ_KW));
    // Both texts are already built as strings, so the table goes back before the box opens and
    // whatever runs while it is shown finds ROZLICZ where it was. With no earlier record, 0 or
    // less, there is nothing to go back to.
    if (was > 0) z4go(hRozlicz, was);
    ib7setNext(0, 0, QStringLiteral("WHOEDITINFO"));
    ib7show(160, title, description);
}

// 2.2
void showCorrected()
{
    const std::int32_t rec = roz__CurrentRec();
    if (rec < 1) {
        suiteBeep();
        return;
    }
    z4go(hRozlicz, rec);
    // IDR2 holds the IDR of the settlement this one corrects; 0 means it corrects none, and the
    // command answers with a beep.
    const std::int32_t idr2 = z4readLong(hRozlicz, F_RZ_IDR2);
    if (idr2 == 0) {
        suiteBeep();
        return;
    }
    // The corrected settlement is sought in the branch of the correcting one, not in the user's
    // own: an IDR is looked up together with its IDLAN.
    const QString key = dbf4keyRzIDR(z4readStr(hRozlicz, F_RZ_IDLAN), idr2);
    // Only the record number leaves the block. The seek moves ROZLICZ and the end of the block
    // puts it back, so roz__Show starts from the restored state and not from inside the search.
    std::int32_t found = 0;
    {
        db4KeepState keep(hRozlicz);
        if (z4seek(hRozlicz, QStringLiteral("RzIDR"), key) == 0) found = z4recNo(hRozlicz);
    }
    if (found > 0) roz__Show(found);
}

// 2.3
void exportSettlement()
{
    const std::int32_t rec = roz__CurrentRec();
    if (rec < 1) return;
    // Asking for kind 1 alone lets the reading of lines stop at the first one with status F. The
    // mask may still carry bit 2 from a line read before it, hence the "& 1".
    if (roz__Kinds(rec, 1) & 1) {
        if (exp4FirmaOk(true) != 0) exp4Rozlicz(rec);
        return;
    }
    suiteBeep();
    ib7msg(QStringLiteral("Rozliczenie nie zawiera pozycji fakturowanych po sprzedaży, nie może zostać "
                          "wyeksportowane."),
           64);
}

// 2.4
void exportStocks()
{
    const std::int32_t rec = roz__CurrentRec();
    // The company check runs only when there is a settlement to export for, since "||" stops at
    // the first true condition.
    if (rec < 1 || exp4FirmaOk(true) == 0) return;
    const QString description
        = QStringLiteral("Na dysk zostaną wyeksportowane wszelkie informacje o towarach rozliczanych z dostawcą")
        + QStringLiteral(". Zapisane zostaną informacje o posiadanej ilości i wartości towaru konsygnacyjnego, "
                         "niezależnie od tego, w jakim magazynie się on znajduje. UWAGA: Zapis kilku tysięcy "
                         "pozycji może nie zmieścić się na jedną tradycyjną dyskietkę - w sytuacji takiej stany "
                         "trzeba będzie zapisać na dysku twardym.");
    if (ib7show(36,
                QStringLiteral("Eksport stanów towarów konsygnacyjnych dla dostawcy ze wskazanego rozliczenia. Czy "
                               "kontynuować?"),
                description)
        == IB7_YES)
        exp4StanyKons(rec);
}

// "=SHOWDKMEMO": the note of the form's supplier.
void supplierNote()
{
    if (RozView.mode != 1 && RozView.mode != 2) return;
    // The supplier the form shows: the buffer of ROZLICZ still holds another record's while
    // a new settlement is being made.
    const std::int32_t supplier = std::int32_t(ut7val(c7readJ(1, hRozlicz, F_RZ_IDD)));
    if (supplier <= 0) return;
    // A saved settlement names its own branch, which may differ from the user's. In mode 2 the
    // record in ROZLICZ is not the new settlement, so the branch comes from fl4.
    const QString branch = RozView.mode == 1 ? z4readStr(hRozlicz, F_RZ_IDLAN) : fl4.branchId;
    QString note;
    bool found = false;
    {
        db4KeepState keep(hOsoby);
        if (z4seek(hOsoby, QStringLiteral("DkIDDK"), dbf4keyDkIDDK(branch, supplier)) == 0) {
            found = true;
            note = z4readText(hOsoby, F_OS_OPIS);
        }
    }
    // A supplier missing from OSOBY ends the command without a word; one that is there but has a
    // blank note gets a message. The flag is needed because the note's text is empty in both
    // cases.
    if (!found) return;
    if (note.trimmed().isEmpty())
        ib7msg(QStringLiteral("Brak notatki dla dostawcy z rozliczenia..."), 64);
    else
        ib7show(64, QStringLiteral("Notatka dla dostawcy:"), note);
}

void partyFind()
{
    const QString path = roz__PartyFindPath();
    if (path.isEmpty()) {
        suiteBeep();
        return;
    }
    // The program is started on its own, with its own folder as the working directory and this
    // process's environment, and the hook does not wait for it to end. A false result means it did
    // not start.
    if (!sysproc::startDetached(path, {}, QFileInfo(path).absolutePath(), QProcessEnvironment::systemEnvironment())) {
        ib7msg(QStringLiteral("Problemy z uruchomieniem aplikacji, proszę spróbować zamknąć nieużywane aplikacji i "
                              "ponowić próbę."),
               16);
        return;
    }
    QCoreApplication::processEvents();
}

// "=OK", "=ANULUJ", "=CANCEL": the small window's outcome in its KeyCode, the window hidden.
void closeSmallWindow(const QString& code)
{
    // The window comes with the event in evntF[0]. The caption is set before the form is hidden,
    // and the form is not destroyed, so the code that opened it can still read the outcome from
    // KeyCode.
    auto* form = dynamic_cast<forms::Form*>(evntF[0]);
    if (!form) return;
    if (auto* key = form->get<forms::Label>(QStringLiteral("KeyCode"))) key->setCaption(code);
    form->hide();
}

// The contractor of a quick search text's first item, by the tags of order 1 or 2: its
// record in OSOBY, or 0.
std::int32_t supplierOf(const QString& item, bool byShortName)
{
    const QString branch = fl4.branchId;
    const bool number = !item.isEmpty() && item.at(0).isDigit();
    db4KeepState keep(hOsoby);
    // Only a seek result of 0 counts as a hit; any other code becomes record 0, even if the table
    // was left standing on some record.
    auto found = [](std::int16_t r) { return r == 0 ? z4recNo(hOsoby) : 0; };
    if (!byShortName) {
        // In order 1 an exact short name wins over a number. For "15" the contractor whose short
        // name is "15" is tried first, then the one with index 15 in the user's branch, and last
        // the full name.
        const std::int16_t exact = z4seekField(hOsoby, QStringLiteral("DkNAZWASK"), item.toUpper(), F_OS_NAZWASK, item);
        if (exact == 0) return z4recNo(hOsoby);
        if (number) {
            if (const std::int32_t r = found(
                    z4seek(hOsoby, QStringLiteral("DkINDEKS"), dbf4keyDkINDEKS(branch, std::int32_t(ut7val(item))))))
                return r;
        }
        return found(z4seek(hOsoby, QStringLiteral("DkNAZWA"), item.toUpper()));
    }
    // In order 2 an item starting with a digit is looked up by index alone: a miss gives 0 and the
    // short name is not tried.
    if (number)
        return found(z4seek(hOsoby, QStringLiteral("DkINDEKS"), dbf4keyDkINDEKS(branch, std::int32_t(ut7val(item)))));
    return found(z4seek(hOsoby, QStringLiteral("DkNAZWASK"), item.toUpper()));
}

// The goods item of a lines search by its number, then its bar code (then, when asked,
// the beginning of its name): its record in TOW_HURT, or 0.
std::int32_t goodsOf(const QString& text, bool byName)
{
    // The record number is read before this guard puts TOW_HURT back on return, so a caller that
    // needs the goods' fields has to go to the record itself, as roz__Seek does.
    db4KeepState keep(hTowHurt);
    const QString upper = text.toUpper();
    if (z4seekField(hTowHurt, QStringLiteral("ThNRT"), upper, F_TH_NRT, text) == 0) return z4recNo(hTowHurt);
    const QString code = pj4pad6(text);
    if (z4seekField(hTowHurt, QStringLiteral("ThKODPAS"), code.toUpper(), F_TH_KODPAS, code) == 0)
        return z4recNo(hTowHurt);
    // The name comes last and only on request, since the beginning of a name is the loosest match
    // and would otherwise hide a hit by number or bar code.
    if (byName && z4seek(hTowHurt, QStringLiteral("ThNAZWA"), upper) == 0) return z4recNo(hTowHurt);
    return 0;
}

} // namespace

// --- The current settlement and its kinds ----------------------------------------------------

std::int32_t roz__CurrentRec()
{
    // Mode 0 takes the list's current row and mode 1 the record open in the form. Modes 2 and 3
    // give 0, having no saved record of their own, and that is why the commands above test for a
    // number below 1.
    if (RozView.mode == 0) return rozListTable > 0 ? g4rowRecNo(rozListTable, 0) : 0;
    if (RozView.mode == 1) return c7editRecNo(1, hRozlicz);
    return 0;
}

// Gives a mask: 1 for a line with status F, 2 for one with status P, 3 for both, 0 for neither or
// for a record that can't be read. Reading stops once all wanted bits are found, and wanted 0
// means both. For lines P, F, P and wanted 1 it stops at the second line and returns 3, so callers
// must test the bit they need. ROZLICZ is left on recNo, while TOW_ROZ is put back.
int roz__Kinds(std::int32_t recNo, int wanted)
{
    if (wanted == 0) wanted = 3;
    if (recNo < 1 || hRozlicz == 0 || hTowRoz == 0 || z4go(hRozlicz, recNo) != 0) return 0;
    forms::WaitCursor hourglass;
    const QString branch = z4readStr(hRozlicz, F_RZ_IDLAN);
    const std::int32_t idr = z4readLong(hRozlicz, F_RZ_IDR);
    int mask = 0;
    db4KeepState keep(hTowRoz);
    QString tag = QStringLiteral("TrIDR");
    // The range limits the walk to this settlement's lines by the third part of the key, 1 to
    // 9998. Its result already tells whether there is a first line, so an empty settlement skips
    // the loop and gives 0.
    for (std::int16_t r
         = z4setRange(hTowRoz, RANGE_KEYS, tag, dbf4keyTrIDR(branch, idr, 1), dbf4keyTrIDR(branch, idr, 9998));
         r == 0 && (mask & wanted) != wanted; r = z4skip(hTowRoz, 1)) {
        const QString status = z4readStr(hTowRoz, F_TR_STATUS);
        if (status.startsWith(QLatin1Char('F'))) mask |= 1;
        if (status.startsWith(QLatin1Char('P'))) mask |= 2;
    }
    return mask;
}

// --- Commands ----------------------------------------------------------------------------

void roz__Command()
{
    const QString command = evntS[0].toUpper();
    // The upper-case form is written back before the busy test, so evntS[0] is changed even when
    // the command is then dropped.
    evntS[0] = command;
    // While roz_busy is set, commands are dropped and not queued, "=OK" and "=CANCEL" included.
    if (roz_busy) return;
    if (command == QLatin1String("=GRPCHANGE")) {
        if (RozView.mode == 2) roz__ChangeMethod();
    } else if (command == QLatin1String("=OPTIONS")) {
        roz__Options();
    } else if (command == QLatin1String("=NEWROZ")) {
        if (a4checkRight(93)) roz__NewSettlement();
    } else if (command == QLatin1String("=GENDOST")) {
        // The rights the menu offers these by are checked here too: a command reaches the
        // hook by other ways than the menu.
        if (a4checkRight(24)) roz__GenSupplierDoc();
    } else if (command == QLatin1String("=ZEROROZ")) {
        if (RozView.mode == 2) roz__ZeroQuantities();
    } else if (command == QLatin1String("=TOWINFO")) {
        showGoodsInfo(0);
    } else if (command == QLatin1String("=TOWINFOPIC")) {
        showGoodsInfo(1);
    } else if (command == QLatin1String("=PRINT")) {
        roz__Print(roz__CurrentRec());
    } else if (command == QLatin1String("=VIEWROZ")) {
        // One command works both ways: from the list it opens the current settlement, from any
        // other mode it returns to the list.
        if (RozView.mode == 0)
            roz__Show(roz__CurrentRec());
        else
            roz__SetMode(0);
    } else if (command == QLatin1String("=ZATWIERDZ")) {
        // The flag is up only for the length of the call, so that code reached from roz__Approve
        // can tell approving from other work. It has to be lowered whatever the approval's
        // outcome.
        roz_approving = true;
        roz__Approve();
        roz_approving = false;
    } else if (command == QLatin1String("=SHOWDKMEMO")) {
        supplierNote();
    } else if (command == QLatin1String("=WHOEDIT")) {
        whoEdit();
    } else if (command == QLatin1String("=KORYGUJ")) {
        if (a4checkRight(90)) roz__Correct();
    } else if (command == QLatin1String("=KORYGOWANY")) {
        showCorrected();
    } else if (command == QLatin1String("=EXPORT")) {
        exportSettlement();
    } else if (command == QLatin1String("=EXPORTSTANY")) {
        exportStocks();
    } else if (command == QLatin1String("=PARTYFIND")) {
        partyFind();
    } else if (command == QLatin1String("=OK")) {
        // The supplier document's window closes only with its data complete.
        if (AskDokDost* ask = rozAskDokDost(); ask && evntF[0] == ask && !askDD_Check(*ask)) return;
        // The data check above concerns only the supplier document's window; any other small
        // window gets here directly. Cancelling is never checked.
        closeSmallWindow(QStringLiteral("OK"));
    } else if (command == QLatin1String("=ANULUJ") || command == QLatin1String("=CANCEL")) {
        closeSmallWindow(QStringLiteral("NO"));
    }
}

// --- DDE commands --------------------------------------------------------------------------

std::int16_t roz__DdeCommand()
{
    // The command's name is the first item of evntS[0] and its arguments are the next ones. An
    // answer goes back in evntS[1]; the return value is 0 on every path and says nothing about
    // success.
    const QString text = evntS[0];
    const QString name = ut7item(text, 1).trimmed().toUpper();
    RozTblFrm* w = rozWindow();
    if (!w) return 0;
    auto digit = [](bool b) { return b ? QLatin1Char('1') : QLatin1Char('0'); };
    auto checked = [w](const char* item) {
        const forms::Menu* m = dm7find(*w, QString::fromLatin1(item));
        return m && m->checked();
    };
    // Ids and numbers of a command are numbers; a text that is none is ignored.
    auto number = [&text](int n, std::int32_t& value) {
        // On a text that is no number toInt sets the value to 0, which could pass for a real id,
        // so callers must go by the returned flag.
        bool ok = false;
        value = ut7item(text, n).trimmed().toInt(&ok);
        return ok;
    };
    if (name == QLatin1String("APP_STATE")) {
        // The answer is read by position, so the order of the parts matters. With icons, status
        // line and SHOW_ICONS on, TBLBOLD off, window state 2, range 0 and a settlement selected
        // it is "111020110"; the seventh and the last character are fixed.
        QString answer;
        answer += digit(w->IconBox->visible());
        answer += digit(w->StatusLine->visible());
        answer += digit(checked("SHOW_ICONS"));
        // The menu has no fifth item: the fourth digit is its last item's mark, the fine
        // type of the tables.
        answer += digit(checked("TBLBOLD"));
        answer += QString::number(std::clamp(w->windowState(), 0, 2));
        answer += QString::number(hOsoby ? u4getCurRange(hOsoby) : 0);
        answer += QLatin1Char('1');
        answer += digit(rozListTable > 0 && g4rowRecNo(rozListTable, 0) > 0);
        answer += QLatin1Char('0');
        evntS[1] = answer;
    } else if (name == QLatin1String("SHOWICON")) {
        std::int32_t help = 0;
        if (!number(2, help)) return 0;
        for (int i = 0; i <= 16; ++i) {
            forms::Control* icon = w->control(QStringLiteral("FastIcon"), i);
            // The number is turned back into text before the comparison, so "040" in the command
            // finds an icon whose H section is "40". Numbers with no icon are passed over.
            if (!icon || ut7tagSection(icon->tag(), QStringLiteral("H")).trimmed() != QString::number(help)) continue;
            // Icon 16 can be found, which ends the search, but it is not scrolled to.
            if (i <= 15) fi7scrollTo(*w, i);
            break;
        }
    } else if (name == QLatin1String("MOVE")) {
        ut7placeWindow(*w, ut7item(text, 2).trimmed());
    } else if (name == QLatin1String("DKFIND")) {
        std::int32_t id = 0;
        if (!number(3, id) || rozListTable <= 0) return 0;
        const QString branch = ut7item(text, 2).trimmed();
        const LiveTbl* live = g4tbl(rozListTable);
        // The list is left alone while one of its cells is being edited, since the repaint and the
        // row change below would disturb the edit.
        if (!live || live->editState > 0) return 0;
        // The current row already belongs to this supplier, so the user's place in the list is
        // kept instead of jumping to the first row.
        if (ut7val(g4getCell(rozListTable, F_RZ_IDD)) == id && g4rowRecNo(rozListTable, 0) > 0) return 0;
        std::int32_t found = 0;
        {
            db4KeepState keep(hOsoby);
            // The filter is cleared for the search, so that a supplier the current filter hides
            // can be found too.
            z4setFilterExpr(hOsoby, QString());
            if (z4seek(hOsoby, QStringLiteral("DkIDDK"), dbf4keyDkIDDK(branch, id)) == 0) found = z4recNo(hOsoby);
        }
        if (found <= 0) return 0;
        // This move comes after the block on purpose: made inside it, it would be undone when the
        // state of OSOBY is put back.
        z4go(hOsoby, found);
        forms::Grid* g = w->DTable1;
        g4paintRows(rozListTable, 1, g->rows() - 1);
        if (g->row() != g->fixedRows()) g->setRow(g->fixedRows());
        g4selectRow(rozListTable);
    }
    return 0;
}

// --- Quick search -------------------------------------------------------------------------

std::int16_t roz__Seek()
{
    // Results: 0 when nothing was settled here, 1 after a beep for a search that failed, 2 with
    // the key to seek in evntS[1], 4 when TOW_ROZ itself was moved.
    const g4tHandle t = evntI[1];
    const int order = evntI[0];
    const QString text = evntS[0].trimmed();
    if (t == rozListTable && t > 0) {
        if (text.isEmpty()) {
            suiteBeep();
            return 1;
        }
        if (order == 3) {
            evntS[1] = fm4dateFromText(text);
            return 2;
        }
        if (order == 1 || order == 2) {
            // The text may have two items. For "HURT,15" the first picks the supplier and the
            // second goes into the RzIDD key as it is; without a second item that part of the key
            // is empty.
            const QString who = ut7item(text, 1).trimmed();
            const std::int32_t rec = supplierOf(who, order == 2);
            if (rec <= 0) {
                suiteBeep();
                return 1;
            }
            db4KeepState keep(hOsoby);
            z4go(hOsoby, rec);
            // The branch and id come from the contractor's record, not from what was typed, so a
            // search by name or by index ends in the same key.
            evntS[1] = dbf4keyRzIDD(z4readStr(hOsoby, F_OS_IDLAN), z4readLong(hOsoby, F_OS_IDDK),
                                    ut7item(text, 2).trimmed());
            return 2;
        }
        return 0;
    }
    if (t == rozLinesTable && t > 0 && order == 1) {
        if (RozView.mode == 1) {
            const std::int32_t goods = goodsOf(text, true);
            if (goods <= 0) {
                suiteBeep();
                return 1;
            }
            std::int32_t idt = 0;
            {
                db4KeepState keep(hTowHurt);
                z4go(hTowHurt, goods);
                idt = z4readLong(hTowHurt, F_TH_IDT);
            }
            // The lines are compared one by one from the top by goods id. The loop breaks on the
            // first match without a further skip, which leaves TOW_ROZ standing on that line.
            for (std::int16_t r = z4top(hTowRoz); r == 0; r = z4skip(hTowRoz, 1))
                if (z4readLong(hTowRoz, F_TR_IDT) == idt) break;
            return 4;
        }
        if (RozView.mode == 2 || RozView.mode == 3) {
            // Here a name is not searched for: a miss returns 0 without a beep and leaves the
            // typed text as it was. A hit by number or bar code is turned into the goods' name in
            // capitals, so the search goes on by name.
            const std::int32_t goods = goodsOf(text, false);
            if (goods <= 0) return 0;
            db4KeepState keep(hTowHurt);
            z4go(hTowHurt, goods);
            evntS[1] = z4readText(hTowHurt, F_TH_NAZWA).trimmed().toUpper();
            return 2;
        }
    }
    return 0;
}

// --- Delayed action -------------------------------------------------------------------------

void roz__Timer()
{
    const QString action = evntS[0];
    // Other delayed actions are ignored. The expected text is the one built on EVNT_ROW_CHANGED,
    // such as "SEND_IDT,123".
    if (ut7item(action, 1).trimmed().toUpper() != QLatin1String("SEND_IDT")) return;
    const QString id = ut7item(action, 2).trimmed();
    if (id.isEmpty() || id == g_lastGoodsSent) return;
    g_lastGoodsSent = id;
    TInfo_Update(std::int32_t(ut7val(id)), false, -1);
}

// --- The hook -----------------------------------------------------------------------------

void mirvaEventRoz(int16& code, int16& source, int16& handle, int16& result)
{
    result = 0;
    // The handle arrives by reference, so a copy is taken: the cases below call code that may run
    // further events, and h keeps the value this event came with.
    const dbHndl h = handle;
    switch (code) {
        case EVNT_ROW_SHOWN:
            // A row of the list painted while a settlement is being made leaves its note alone.
            if (h != 0 && h == hRozlicz && RozView.mode != 2 && RozView.mode != 3) rozMemoLoad(h);
            roz__RowShown(h);
            break;
        case EVNT_EDIT_BEGIN:
            if (h != 0 && h == hRozlicz && RozView.mode != 2 && RozView.mode != 3) {
                // Outside modes 2 and 3 the fields of ROZLICZ are read-only: the edit is stopped
                // and refused with result 1.
                x7stopEdit(h);
                result = 1;
                // The note of a saved settlement is edited all the same: into OPIS at once.
                RozTblFrm* w = rozWindow();
                if (RozView.mode == 1 && w && w->C7Text[2] && forms::Screen::activeControl() == w->C7Text[2])
                    rozMemoEdit(h, 10);
            } else if (h != 0 && h == hRozTmp) {
                RozView.changed = true;
            }
            break;
        case EVNT_APPEND_BEGIN:
            // No rows are added to a settlement's lines.
            if (h != 0 && (h == hRozTmp || h == hTowRoz)) result = 1;
            break;
        case EVNT_ROW_CHANGED:
            if (RozView.mode == 1 || RozView.mode == 2) {
                const QString id = currentGoodsId();
                if (!id.isEmpty()) {
                    // The waiting action is removed before a new one is put in. Moving quickly
                    // over goods 5, 6 and 7 then leaves only 7 to be sent once the delay has
                    // passed.
                    tim7delAction(QStringLiteral("SEND_IDT"));
                    tim7putDelayed(QStringLiteral("SEND_IDT,") + id, ini7prefs().sendDelay);
                }
            }
            break;
        case EVNT_TEXT_CHANGED:
            result = 0;
            roz__TextChanged(h, source);
            break;
        case EVNT_DBLCLICK:
            if (rozListTable > 0 && evntI[0] == rozListTable) roz__Show(roz__CurrentRec());
            break;
        case EVNT_C7_VALIDATE:
        case EVNT_C7_NODEF: result = roz__Validate(h); break;
        case EVNT_WRITE_NEW: result = roz__ConfirmSave(h); break;
        case EVNT_WRITE_FIELDS:
            // Saving the header writes the note first and then the header's fields; a saved row of
            // ROZTMP only has the sums counted again.
            if (h != 0 && h == hRozlicz) {
                rozMemoWrite(h);
                roz__WriteHeader(h);
            } else if (h != 0 && h == hRozTmp) {
                roz__Sums(1);
            }
            break;
        // The framework wrote the header after event 35: only now may the journal end.
        case EVNT_WRITE_DONE: roz__HeaderWritten(h); break;
        case EVNT_WRITE_FAILED: roz__HeaderFailed(h); break;
        case EVNT_VFIELD_READ: roz__FieldText(h); break;
        case EVNT_VFIELD_WRITE: roz__FieldWrite(h); break;
        case EVNT_PAINT_TITLE: result = roz__PaintTitle(h); break;
        case EVNT_LIST_CHOSEN:
            if (supplierList(evntI[5])) roz_chosenSupplier = evntL[0];
            break;
        case EVNT_PRINT_PANEL: result = a4checkRight(6) ? 0 : 1; break;
        case EVNT_COMMAND:
        case EVNT_MENU: roz__Command(); break;
        case EVNT_SEEK: result = roz__Seek(); break;
        case EVNT_CLOSING:
            // Result 1 keeps the program open. It is given while work is in progress, and below
            // when the settlement could not be written.
            if (roz_busy) {
                result = 1;
            } else if (RozView.mode == 2 || RozView.mode == 3) {
                // At the suite's end (also a change of user) a new settlement or correction that
                // settles nothing ends without a question; one that settles something asks
                // whether it is saved, while the suite manager waits for its programs to end.
                const bool end = plugSuiteEnds() || evntS[0] == QLatin1String("THEEND");
                // Because of "&&", the settlement can be dropped only when the suite ends; on an
                // ordinary closing it goes straight to saving.
                if (!(end && roz__DropUnsettledAtEnd())) {
                    // The result is thrown away on purpose: it clears what an earlier save may
                    // have left, so the second call hands roz__AfterSave only what the write below
                    // has saved.
                    roz__TakeSaved();
                    if (c7writeRow(1, hRozlicz) < 0)
                        result = 1;
                    else // saved here: shown and offered for printing, as every save is
                        roz__AfterSave(roz__TakeSaved());
                }
            }
            break;
        case EVNT_TIMER: roz__Timer(); break;
        case EVNT_DDE_COMMAND: roz__DdeCommand(); break;
        case EVNT_INI_PATH:
            // An event without a path means the program's usual settings file; saving uses the
            // same rule, so both work on one file.
            roz__ReadIni(evntS[0].isEmpty() ? fl4.iniPath : QString(evntS[0]));
            TInfo_ReadIni();
            break;
        case EVNT_INI_SAVE:
            roz__WriteIni(evntS[0].isEmpty() ? fl4.iniPath : QString(evntS[0]));
            TInfo_WriteIni();
            break;
        default: break;
    }
}
