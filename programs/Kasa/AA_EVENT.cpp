/*
 * Turns the events of the shared grid, list, timer and DDE code into the actions of the cash
 * program. kasHook is the way in: it guards kasHookEvents, which switches on the event code, takes
 * its arguments from the shared evnt arrays and answers through result or evntS. Button and menu
 * commands go on to kas_Command, texts of other programs to kas_DdeCommand. A changed row is
 * announced to the peers only after a delay, by a timer action that comes back through the same
 * hook. Much of the code first calls mainRecord, which moves KASA to the grid's current record,
 * and then reads the fields from there.
 */
#include "programs/Kasa/AA_EVENT.h"

#include "programs/Kasa/AP_INIT.h"
#include "programs/Kasa/AP_KASA.h"
#include "programs/Kasa/KAS_REC.h"
#include "programs/Kasa/KasParam.h"
#include "programs/Kasa/KasState.h"

#include "uiext/MVTblFrm.h"
#include "uiext/MV_INI.h"
#include "uiext/MV_MENU.h"

#include "trade/PaqFrm.h"
#include "trade/dokfields.h"
#include "trade/kasfields.h"

#include "views/MV_G4.h"
#include "views/MV_G4EV.h"
#include "views/MV_LL7.h"
#include "views/g4editor.h"
#include "views/tabledefs.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_STATE.h"
#include "data/CB_USER.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/dictionary.h"

#include "ui/DDE_RDSK.h"
#include "ui/FBmpFrm.h"
#include "ui/MV_FLH1.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_ICONS.h"
#include "ui/MV_PLGUT.h"
#include "ui/MV_TIMER.h"
#include "ui/MV_UTILS.h"
#include "ui/T_ACCESS.h"

#include "platform/forms/grid.h"
#include "platform/forms/menu.h"
#include "platform/forms/screen.h"
#include "platform/system/sysproc.h"
#include "platform/text/winpath.h"

#include <QCoreApplication>
#include <exception>

// List numbers compared with evntI[5] when a list reports a choice or its closing; 0 stands for no
// list, which is why the receivables list is also tested for > 0.
std::int16_t kasDueList = 0;
std::int16_t kasNameList = 0, kasShortNameList = 0;

namespace {

// The form number that comes in evntI[1] with a command of the cash document editor; kas_Command
// routes by it before it looks at the command's name.
constexpr int kEditorForm = 3;
// The first item of the delayed timer text. EVNT_TIMER knows the announcement by it, so rowChanged
// and the hook must use the same word.
const QString kAnnounce = QStringLiteral("SEND_IDK");

// What has to outlive a single event: the last announced name stops repeats, and the column set is
// kept for the APP_STATE answer.
struct HookState {
    QString lastAnnounced;
    std::int32_t chosenContractor = 0; // OSOBY record chosen in a contractor list
    std::int32_t chosenDue = 0; // DOKUMENT record chosen in the receivables list
    int columnSet = 0;
};
HookState g_state;

// The Polish texts are narrow literals holding UTF-8; read as Latin-1, their accented letters
// would fall apart into two signs each.
QString utf8(const char* s) { return QString::fromUtf8(s); }

// The main table's current record (KASA stands on it), 0 when the row holds none.
std::int32_t mainRecord()
{
    if (kasMainTable <= 0 || g4tableDb(kasMainTable) == 0) return 0;
    const std::int32_t rec = g4rowRecNo(kasMainTable, 0);
    // Moving KASA is part of the answer: after a positive result callers read its fields without a
    // seek of their own. A record that cannot be reached counts as none.
    if (rec <= 0 || z4go(hKasa, rec) != 0) return 0;
    return rec;
}

// A whole number of a DDE item; false when it is none.
bool number(const QString& text, std::int32_t& value)
{
    // toInt writes 0 into value when it fails, so the return must be tested: " 12 " gives true and
    // 12, while "12a" and an empty item give false and 0.
    bool ok = false;
    value = text.trimmed().toInt(&ok);
    return ok;
}

void sendToPeers(const QString& text)
{
    // Both peers get the same text, and each send is noted before it is made, so the trace shows
    // the attempt whatever comes of it.
    for (const char* peer : {"OSOBY", "DUESBOOK"}) {
        kasseam::note(QStringLiteral("sent %1 %2").arg(QLatin1String(peer), text));
        pl7sendCommand(QString::fromLatin1(peer), text);
    }
}

// The contractor of OSOBY by branch and id, OSOBY's state kept: its record number, 0 when
// he is missing.
std::int32_t contractorRecord(const QString& branch, std::int32_t id)
{
    if (hOsoby == 0 || id <= 0) return 0;
    db4KeepState keep(hOsoby);
    if (z4seek(hOsoby, QStringLiteral("DkIDDK"), dbf4keyDkIDDK(branch, id)) != 0) return 0;
    // The number is read while OSOBY still stands on the found record; keep puts the table back
    // only after the return value is formed.
    return z4recNo(hOsoby);
}

// --- Row pictures ------------------------------------------------------------------------

QPixmap markCell(int cell)
{
    forms::PictureClip* clip = fbm7form().mag(10);
    // Without the picture strip the cell is an empty pixmap, which paints nothing.
    return clip ? clip->graphicCell(cell) : QPixmap();
}

// The state picture of a KASA row painted on a grid: the cell for the record that KASA and
// (on the receivables grid) DOKUMENT stand on, 0 none.
int rowCell(bool mainTable)
{
    if (mainTable) {
        // The flag is tested before the type, so a flagged row shows cell 8 even when its type
        // begins with G.
        if ((db4fieldDigit(hKasa, F_KS_FLAGS, 1) & 1) != 0) return 8;
        return z4readChars(hKasa, F_KS_TYP).startsWith(QLatin1Char('G')) ? 4 : 0;
    }
    if (hDokument == 0) return 0;
    if (z4readChars(hDokument, F_DK_NALTYP).mid(1, 1) == QLatin1String("G")) return 4;
    // The amounts are compared as Money, not as doubles, so equality does not hang on binary
    // fractions. An amount that cannot be converted counts as zero.
    const Money gross = Money::fromDouble(z4readDouble(hDokument, F_DK_SBRUTTO)).value_or(Money());
    const Money paid = Money::fromDouble(z4readDouble(hDokument, F_DK_SPLATA)).value_or(Money());
    if (gross == paid) return 0;
    const QString due = z4readDate(hDokument, F_DK_CDATAP);
    // The dates are compared as text. With gross 100 and a due date before today, nothing paid
    // gives cell 2 and 40 paid gives cell 3; due today, later or without a date gives 5, whatever
    // part is paid. A fully paid document has already left with 0.
    if (!due.isEmpty() && due < fm4today()) return paid == Money() ? 2 : 3;
    return 5;
}

void rowPicture()
{
    const g4tHandle t = evntI[0];
    auto* g = qobject_cast<forms::Grid*>(evntO[1]);
    const int col = g4fieldCol(t, 34);
    if (!g || col <= 0 || evntL[0] <= 0) return;
    // The main table is the main window's grid (its handle is not known yet while the start
    // paints it first).
    const MVTblFrm* w = kasWindow();
    const int cell = rowCell(w && g == w->DTable1);
    // setPicture works on the grid's current cell, so the row and column are remembered, moved to
    // the painted cell and put back; otherwise painting would shift the user's position.
    const int row = g->row(), was = g->col();
    g->setRow(evntI[1]);
    g->setCol(col);
    // An empty pixmap is set on purpose when there is no state: the grid row may still carry the
    // picture of the record it showed before.
    g->setPicture(cell > 0 ? markCell(cell) : QPixmap());
    g->setCol(was);
    g->setRow(row);
}

// --- The deletion rule -------------------------------------------------------------------

int16 deleteRule()
{
    // An answer of 1 refuses the deletion and 0 lets it go on. The right is checked first, then
    // the type (only one beginning with G may be deleted here), and the question comes last, so
    // nobody confirms a deletion that would be refused anyway.
    if (!a4checkRight(87)) return 1;
    if (!z4readChars(hKasa, F_KS_TYP).startsWith(QLatin1Char('G'))) {
        suiteBeep();
        return 1;
    }
    g4holdEditor();
    return ib7ask(utf8("Czy potwierdzasz skasowanie wskazanej korekty kasy ?"), 4 + 32) == IB7_YES ? 0 : 1;
}

// --- Commands ------------------------------------------------------------------------------

void whoEdit()
{
    const std::int32_t rec = mainRecord();
    if (rec == 0) {
        suiteBeep();
        return;
    }
    if (!a4checkRight(88)) return;
    // mainRecord has already moved KASA, so the state kept here is the one on the shown row.
    db4KeepState keep(hKasa);
    z4go(hKasa, rec);
    const QString title = utf8("Informacja o ostaniej edycji dokumentu kasowego o numerze ") + QLatin1Char('\n')
        + z4readStr(hKasa, F_KS_NUMER) + QLatin1Char('\n') + utf8(" z dnia ") + z4readDateText(hKasa, F_KS_CDATA);
    // The editing user's name is stored scrambled and must be unscrambled before it is trimmed and
    // shown.
    const QString desc = utf8("Data ostaniej edycji: ") + z4readDateText(hKasa, F_KS_CDATAW) + QStringLiteral("\n\n")
        + utf8("Sygnatura użytkownika edytującego: ") + a4unscrambleName(z4readChars(hKasa, F_KS_KW)).trimmed()
        + QLatin1Char('.');
    ib7setNext(0, 1, QStringLiteral("WHOEDITINFO"));
    ib7show(64 | IB7_DESC, title, desc);
}

void menu3()
{
    suiteBeep();
    // The offsets -35 and 5 go out twice, through the fh7 calls and inside the DO_SET text; a
    // change of one needs the same change of the other.
    fh7setPosX(-35);
    fh7setPosY(5);
    ft7setTalkMaster(QStringLiteral("DO_SET,-35,5"));
    tim7putDelayed(QStringLiteral("FT7MOVE_MOUSE,8,30,8"), 5);
}

void partyFind()
{
    const QString folder = fl4programFolder();
    // A missing program only beeps; the message is kept for a program that is there but does not
    // start.
    if (!sysproc::programExists(folder, QStringLiteral("partyfind.exe"))) {
        suiteBeep();
        return;
    }
    if (!sysproc::startProgram(folder, QStringLiteral("partyfind.exe"), {})) {
        ib7msg(utf8("Problemy z uruchomieniem aplikacji, proszę spróbować zamknąć nieużywane aplikacje i ponowić "
                    "próbę."),
               48);
        return;
    }
    // Waiting events are handled before the command returns, so the hook can be entered again from
    // inside this call.
    QCoreApplication::processEvents();
}

void osInfo()
{
    if (mainRecord() == 0) return;
    const std::int32_t id = z4readLong(hKasa, F_KS_IDDK);
    if (id <= 0) return;
    // The first character of IDLAN is the branch. The id alone does not name a contractor: the key
    // is built from both.
    const std::int32_t rec = contractorRecord(z4readChars(hKasa, F_KS_IDLAN).left(1), id);
    if (rec <= 0) return;
    // The window is opened only once the contractor is found, so a row without one leaves the
    // screen as it was.
    Roz_Show(0);
    Roz_Update(rec);
}

void printDocument()
{
    if (mainRecord() == 0) {
        suiteBeep();
        return;
    }
    // The type's last sign after trimming decides: "K+N" and "K-N" pass, while "K+ " becomes "K+"
    // and is refused with the message.
    if (!z4readChars(hKasa, F_KS_TYP).trimmed().endsWith(QLatin1Char('N'))) {
        suiteBeep();
        ib7msg(utf8("Opcja wydruku dotyczy wyłącznie dokumentów KP i KW."), 64);
        return;
    }
    kas__PrintDoc(z4recNo(hKasa));
}

} // namespace

void kas__PrintDoc(std::int32_t rec)
{
    if (rec <= 0) {
        suiteBeep();
        return;
    }
    // The reports folder of the main folder, as a path of this system.
    const QString path = winpath::toPosix(fl4.mainFolder + QStringLiteral("RAPORTY\\")) + QStringLiteral("d_kpw1.vqr");
    // A report file that is missing or no report reads no head.
    if (!rp7readTitle(path, nullptr, nullptr)) {
        suiteBeep();
        return;
    }
    // The label carries the conversation with the report program, so without the main window there
    // is nothing to send through, and the print ends silently, as it does when the connection
    // fails.
    forms::Label* line = kasWindow() ? kasWindow()->PrintLine : nullptr;
    if (!line || !rp7connect(QStringLiteral("reportdesk"), *line, 15)) return;
    const QString full = a4User.USERFULLNAME.trimmed();
    // The message names the table and the record number, not the document's values. The user's
    // full name goes along as " <*W name*>", or as an empty item when there is none.
    rp7send(*line, QStringLiteral("RP7PRINT"), path, dbTableName(hKasa), rec,
            full.isEmpty() ? QString() : QStringLiteral(" <*W ") + app_ReportName(full) + QStringLiteral("*>"));
}

namespace {

void modalAnswer(const QString& command)
{
    forms::Form* f = forms::Screen::activeForm();
    if (!f) return;
    // The answer is put into the form's KeyCode label before the form is hidden, so it is in place
    // when the code that showed the form goes on. A form without that label is just hidden.
    if (auto* key = dynamic_cast<forms::Label*>(f->control(QStringLiteral("KeyCode")))) key->setCaption(command);
    f->hide();
}

// --- The contractor announcement and DKFIND ------------------------------------------------

void rowChanged()
{
    // The waiting announcement is dropped first, even if the new row is empty. Moving quickly over
    // ten rows therefore announces only the row on which the user stops for the whole delay.
    tim7delAction(kAnnounce);
    const std::int32_t rec = mainRecord();
    kasseam::note(QStringLiteral("row %1").arg(rec));
    if (rec == 0) return;
    const QString name = kas__FieldText(hKasa, 31);
    if (name.isEmpty()) return;
    tim7putDelayed(kAnnounce + QLatin1Char(',') + name, ini7prefs().sendDelay);
}

// Puts the main grid on a contractor named by another program. It keeps out of the way unless the
// grid is in order 1 with no edit going on, because the seek below uses that order and moves the
// rows.
void dkFind(const QString& branch, std::int32_t id)
{
    const LiveTbl* l = g4tbl(kasMainTable);
    if (!l || l->db == 0 || u4getCurRange(hKasa) != 1 || l->editState > 0) return;
    // A row of this contractor is already current; seeking would throw the user from it to the
    // first one of the range.
    if (mainRecord() != 0 && z4readLong(hKasa, F_KS_IDDK) == id && z4readChars(hKasa, F_KS_IDLAN).left(1) == branch)
        return;
    if (z4rangeByKey(hKasa, 1, dbf4keyKasIddk(branch, id, 0, QString())) != 0) return;
    // The seek may stop on a neighbouring key, so the record found is checked against both id and
    // branch before the grid is repainted.
    if (z4readLong(hKasa, F_KS_IDDK) != id || z4readChars(hKasa, F_KS_IDLAN).left(1) != branch) return;
    forms::Grid* g = l->grid;
    if (!g) return;
    // The rows are painted from the record just found, below the grid's row 0, and only then is
    // row 1 selected, so the selection falls on that record.
    g4paintRows(kasMainTable, 1, g->rows() - 1);
    g->setRow(1);
    g4selectRow(kasMainTable);
}

void showIcon(std::int32_t help)
{
    if (MVTblFrm* w = kasWindow()) mvtShowIcon(*w, help);
}

// --- Quick search --------------------------------------------------------------------------

// The contractor by index number, short name or name: branch + id, empty when none.
QString contractorKey(const QString& text)
{
    db4KeepState keep(hOsoby);
    const QString branch = fl4.branchId;
    const QString t = text.trimmed();
    bool found = false;
    bool isNumber = false;
    const std::int32_t index = t.toInt(&isNumber);
    // The ways are tried in turn: index number, short name, name. A number that is no index in
    // this branch is still sought as a name, so a firm called "2000" can be found by typing it.
    if (isNumber && index > 0)
        found = z4seekField(hOsoby, QStringLiteral("DkINDEKS"), dbf4keyDkINDEKS(branch, index), F_OS_INDEKS, t) == 0;
    if (!found && !t.isEmpty()) found = z4seek(hOsoby, QStringLiteral("DkNAZWASK"), t.toUpper()) == 0;
    if (!found && !t.isEmpty()) found = z4seek(hOsoby, QStringLiteral("DkNAZWA"), t.toUpper()) == 0;
    if (!found) return QString();
    return z4readChars(hOsoby, 1).left(1) + z4readChars(hOsoby, F_OS_IDDK);
}

} // namespace

// Builds the search key for the grid's order from the typed text. It returns 2 with key filled, 1
// when the text is refused and 0 for an order it does not handle; the hook passes the key on only
// for 2. Orders 3 to 5 take the text as two comma items, a name prefix and a date.
int16 kas_QuickSearch(int order, const QString& text, QString& key)
{
    const QString branch = fl4.branchId;
    const QString first = ut7item(text, 1).trimmed(), second = ut7item(text, 2).trimmed();
    switch (order) {
        case 1: key = contractorKey(text); break;
        case 3: {
            // With no station typed the number is -1, which the key takes as 0, so this search
            // still goes on to a place in the order.
            const int station = first.isEmpty() ? -1 : slow4findNrPrefix(branch, 12, first, kSlowText1);
            key = dbf4keyKasData(branch, std::max(0, station), second);
            break;
        }
        case 4:
        case 5: {
            const QString kind = order == 4 ? QStringLiteral("K+") : QStringLiteral("K-");
            const int account = first.isEmpty() ? -1 : slow4findNrPrefix(branch, 8, first, kSlowText1);
            // If the first item names no account, the whole text must be a date. It is then sought
            // in the account of the current row, or in account 1 when the grid stands on no
            // record.
            if (account > 0) {
                key = dbf4keyKasKonto(kind, account, second);
                break;
            }
            if (fm4dateFromText(text.trimmed()).isEmpty()) return 1;
            const std::int32_t current = mainRecord() != 0 ? z4readLong(hKasa, F_KS_KONTO) : 1;
            key = dbf4keyKasKonto(kind, current, text.trimmed());
            break;
        }
        case 6:
        case 7:
        case 8:
        case 9: {
            // Indexed by order - 6, so order 8 takes "K-N". The blank in "K+ " and "K- " is the
            // third sign of the type and belongs to the key; the table and the case labels must
            // stay in step.
            static const char* kinds[] = {"K+N", "K+ ", "K-N", "K- "};
            key = dbf4keyKasTyp(branch, QString::fromLatin1(kinds[order - 6]), text.trimmed());
            break;
        }
        default: return 0;
    }
    if (key.isEmpty()) {
        suiteBeep();
        return 1;
    }
    return 2;
}

QString kas_PrintExtra(const QString& extra)
{
    QString r = extra;
    const QString full = a4User.USERFULLNAME.trimmed();
    // A full name replaces the extra text that came in, which survives only when the user has
    // none; the short user name is appended in both cases.
    if (!full.isEmpty()) r = QStringLiteral(" <*W ") + app_ReportName(full) + QStringLiteral("*>");
    return r + QStringLiteral("<*S ") + app_ReportName(a4User.USERNAME.trimmed()) + QStringLiteral("*>");
}

void kas_Announce(const QString& action)
{
    const qsizetype comma = action.indexOf(QLatin1Char(','));
    const QString name = comma < 0 ? QString() : action.mid(comma + 1);
    // The name is all that follows the first comma, so a name with commas of its own stays whole.
    // A name equal to the last one is not sent again, which spares the peers while the user moves
    // among rows of one contractor.
    if (name == g_state.lastAnnounced) return;
    // Remembered before the checks below: after contractor A, then a named row without an id, a
    // return to A is announced again.
    g_state.lastAnnounced = name;
    // The timer text brings only the name. Id and branch come from the row that is current now,
    // after the delay.
    if (mainRecord() == 0) return;
    const std::int32_t id = z4readLong(hKasa, F_KS_IDDK);
    const QString branch = z4readChars(hKasa, F_KS_IDLAN).left(1);
    if (id <= 0) return;
    if (Roz_GetVisible()) {
        if (const std::int32_t rec = contractorRecord(branch, id); rec > 0) Roz_Update(rec);
    }
    sendToPeers(QStringLiteral("DKFIND,%1,%2").arg(branch).arg(id));
}

QString kas_AppState()
{
    MVTblFrm* w = kasWindow();
    return w ? mvtAppState(*w, hKasa, g_state.columnSet, mainRecord() != 0) : QString();
}

// Only APP_STATE has an answer; the other commands return an empty text, for which the hook leaves
// evntS[1] alone. The command may come in any letter case, and wrong arguments are passed over
// silently: "DKFIND,A,17" seeks id 17 of branch A, but "DKFIND,AB,17" does nothing.
QString kas_DdeCommand(const QString& text)
{
    const QString command = ut7item(text, 1).trimmed().toUpper();
    kasseam::note(QStringLiteral("dde ") + text);
    std::int32_t n = 0;
    if (command == QLatin1String("APP_STATE")) return kas_AppState();
    if (command == QLatin1String("SHOWICON")) {
        if (number(ut7item(text, 2), n)) showIcon(n);
    } else if (command == QLatin1String("MOVE")) {
        if (MVTblFrm* w = kasWindow()) ut7placeWindow(*w, ut7item(text, 2).trimmed());
    } else if (command == QLatin1String("DKFIND")) {
        const QString branch = ut7item(text, 2).trimmed();
        if (branch.size() == 1 && number(ut7item(text, 3), n)) dkFind(branch, n);
    }
    return QString();
}

// The form is looked at before the command, because windows may share words such as OK: those
// named below must get their own, and only what is left reaches the main window's commands. A menu
// command comes with form 0.
void kas_Command(const QString& command, int form)
{
    kasseam::note(QStringLiteral("command ") + command);
    // The cash document editor and its kind question answer their own commands.
    if (form == kEditorForm) {
        kas__EditorCommand(command);
        return;
    }
    if (form == kDokAskForm) {
        kas__AskAnswer(command);
        return;
    }
    // The cash state, the correction and the defaults windows answer theirs.
    if (form == kKasStateForm || form == kKasKorektaForm) {
        kas__StateCommand(command, dynamic_cast<forms::Form*>(evntF[0]));
        return;
    }
    if (form == kKasParamForm) {
        kas__ParamCommand(command, dynamic_cast<forms::Form*>(evntF[0]));
        return;
    }
    if (command == QLatin1String("PRINT"))
        printDocument();
    else if (command == QLatin1String("=WHOEDIT"))
        whoEdit();
    else if (command == QLatin1String("=MENU3"))
        menu3();
    else if (command == QLatin1String("PARTYFIND"))
        partyFind();
    else if (command == QLatin1String("OSINFO"))
        osInfo();
    else if (command == QLatin1String("=REFRESH"))
        Roz_Update(-1);
    else if (command == QLatin1String("=SCHOWAJ"))
        Roz_Hide();
    else if (command == QLatin1String("NEWDOK")) {
        // Either of the two rights is enough. With neither, a4checkRight is called just for its
        // refusal, and its answer is not used.
        if (!a4hasRight(83) && !a4hasRight(85))
            a4checkRight(85);
        else
            kas__NewDoc();
    } else if (command == QLatin1String("EDITDOK")) {
        kas__EditDoc(mainRecord());
    } else if (command == QLatin1String("KASSTATE")) {
        kas__ShowState();
    } else if (command == QLatin1String("PARAMS")) {
        kas__EditParams();
    } else {
        // Only these words close the active window; an unknown command must not hide it.
        for (const char* answer : {"OK", "ANULUJ", "NEW_BP", "NEW_KPKW", "NEW_BW"})
            if (command == QLatin1String(answer)) modalAnswer(command);
    }
    // CNTALL and CNTONE do nothing here.
}

namespace {

void kasHookEvents(int16& code, int16& source, int16& handle, int16& result)
{
    // A result of 0 lets the caller go on, so an event not handled here changes nothing.
    result = 0;
    const dbHndl h = handle;
    // A table that is not open has handle 0, and an event may carry 0 too; without the first test
    // the two would match.
    const auto is = [h](dbHndl t) { return t != 0 && h == t; };
    switch (code) {
        case EVNT_ROW_SHOWN:
            if (source == EVSRC_GRID && is(hKasa))
                rowPicture();
            else if (source == EVSRC_LIST && is(hOsoby) && z4readChars(hOsoby, F_OS_TYP).mid(4, 1) > QLatin1String(" "))
                ll7setRowPic(evntI[6], 1, 10, 10);
            break;
        case EVNT_APPEND_BEGIN:
            if (!a4hasRight(83) && !a4hasRight(85)) {
                a4checkRight(85);
                result = 1;
            }
            break;
        case EVNT_ROW_CHANGED:
            if (kasMainTable > 0 && evntI[0] == kasMainTable) rowChanged();
            if (kasDueTable > 0 && evntI[0] == kasDueTable) kas__DueRowChanged();
            break;
        case EVNT_TEXT_CHANGED:
            // A changed text no longer belongs to the contractor picked earlier, so the choice is
            // dropped here and in the editor.
            g_state.chosenContractor = 0;
            kas__ListChosen(false, 0);
            if (source == EVSRC_GRID && kasDueTable > 0 && evntI[0] == kasDueTable && evntI[2] == F_KS_OPIS)
                kas__DueListOpen();
            break;
        case EVNT_DBLCLICK:
            // While the editor is open a double click is ignored, so a second document cannot be
            // opened over the first.
            if (kasMainTable > 0 && evntI[0] == kasMainTable && !kasEditorOpen()) kas__EditDoc(mainRecord());
            break;
        case EVNT_EDIT_BEGIN:
            if (kasEditorOpen() && is(hKasa)) result = kas__EditBegin(source);
            break;
        case EVNT_C7_VALIDATE:
        case EVNT_C7_NODEF:
            if (kasEditorOpen() && is(hKasa)) result = kas__FieldChange(h, evntI[2], source);
            break;
        case EVNT_ROW_DELETE:
            if (kasMainTable > 0 && evntI[0] == kasMainTable) result = deleteRule();
            break;
        case EVNT_ROW_UNDELETE:
            suiteBeep();
            result = 1;
            break;
        case EVNT_VFIELD_READ: evntS[1] = kas__FieldText(h, evntI[2]); break;
        case EVNT_VFIELD_WRITE: kas__FieldWrite(h, evntI[2], QString(evntS[0])); break;
        case EVNT_LIST_CHOSEN:
            if (evntI[5] == kasDueList && kasDueList > 0) {
                // The choice is handed over first, then the filter on DOKUMENT is lifted, so the
                // table is whole again for later readers.
                g_state.chosenDue = evntL[0];
                kas__ListChosen(true, evntL[0]);
                if (hDokument) z4setFilterExpr(hDokument, QString());
            } else if (evntI[5] == kasNameList || evntI[5] == kasShortNameList) {
                g_state.chosenContractor = evntL[0];
                // 31 and 32 tell the editor which field the choice was made for, the name or the
                // short name.
                kas__ListChosen(false, evntL[0], evntI[5] == kasNameList ? 31 : 32);
            }
            break;
        case EVNT_LIST_CLOSED:
            if (evntI[5] == kasDueList && kasDueList > 0 && evntI[8] != 0 && hDokument) {
                z4setFilterExpr(hDokument, QString());
                // The receivables grid painted again over the place the list covered.
                if (LiveTbl* l = g4tbl(kasDueTable); l && l->grid) {
                    forms::Grid& g = *l->grid;
                    // The grid is disabled just for the repaint and gets back the state it had,
                    // since it may have been disabled already.
                    const bool enabled = g.enabled();
                    g.setEnabled(false);
                    g4invalidateGrid(g);
                    g.refresh();
                    g.setEnabled(enabled);
                }
            }
            kas__ListClosed(evntI[5] > 0 && (evntI[5] == kasNameList || evntI[5] == kasShortNameList));
            break;
        case EVNT_PRINT: evntS[3] = kas_PrintExtra(evntS[3]); break;
        case EVNT_PRINT_PANEL:
            if (!a4checkRight(6)) result = 1;
            break;
        case EVNT_COMMAND:
        case EVNT_MENU: {
            // Copied out first: carrying out the command can raise further events, which use the
            // same shared arrays.
            const QString command = evntS[0];
            kas_Command(command, code == EVNT_COMMAND ? evntI[1] : 0);
            break;
        }
        case EVNT_SEEK:
            if (kasMainTable > 0 && evntI[1] == kasMainTable) {
                QString key;
                result = kas_QuickSearch(evntI[0], QString(evntS[0]), key);
                if (result == 2) evntS[1] = key;
            }
            break;
        case EVNT_COLSET_DONE:
            if (kasMainTable > 0 && evntI[0] == kasMainTable) g_state.columnSet = evntI[1];
            break;
        case EVNT_TIMER:
            if (ut7item(evntS[0], 1) == kAnnounce) kas_Announce(QString(evntS[0]));
            break;
        case EVNT_DDE_COMMAND: {
            const QString answer = kas_DdeCommand(QString(evntS[0]));
            if (!answer.isEmpty()) evntS[1] = answer;
            break;
        }
        case EVNT_INI_PATH: {
            // An event without a path means the program's own settings file. Reading and saving
            // follow the same rule, so settings go back to where they came from.
            const QString file = evntS[0].isEmpty() ? fl4.iniPath : QString(evntS[0]);
            kas_ReadSettings(file);
            Roz_ReadIni(file, kKasSection);
            break;
        }
        case EVNT_INI_SAVE: {
            const QString file = evntS[0].isEmpty() ? fl4.iniPath : QString(evntS[0]);
            Roz_WriteIni(file, kKasSection);
            kas_WriteSettings(file);
            break;
        }
        default: break;
    }
}

} // namespace

// The callers get no exception from here. After an error result keeps what it held at the throw,
// which is 0 unless a case had already set it, so the caller goes on as if the event had not been
// handled.
void kasHook(int16& code, int16& source, int16& handle, int16& result)
{
    // An error inside the hook is shown with its text; the program goes on.
    QString what;
    try {
        kasHookEvents(code, source, handle, result);
        return;
    } catch (const std::exception& e) {
        what = QString::fromUtf8(e.what());
    } catch (...) {
        what = QStringLiteral("nieznany błąd");
    }
    suiteBeep();
    showPlainMessage(QStringLiteral("Error: mirvaEvent (") + what + QStringLiteral(")"));
}

void kasEventResetForTests()
{
    // These values live as long as the process; without the reset a name announced in one test
    // would silence the same name in the next.
    g_state = HookState();
    kasDueList = kasNameList = kasShortNameList = 0;
}
