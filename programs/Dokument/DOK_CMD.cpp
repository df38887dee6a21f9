/*
 * Runs the text commands of the document window. app_Command normalises a word, offers it to
 * app_PocketCommand, compares it with its own list and passes what is left to app_MenuCommand; the
 * words for related documents go on to app_KindCommand, app_NewCorrection and app_FindCorrection.
 * They all work on the shared OpenDok record and on the current record, filter and range of
 * DOKUMENT, so a command that leaves the open document first calls app_SaveDok(0) and goes on only
 * when it returns 0. The two register functions at the end hand these commands and the window's
 * services to other modules as callbacks.
 */
#include "programs/Dokument/AP_FIELDS.h"
#include "programs/Dokument/AP_FINDER.h"
#include "programs/Dokument/AP_MENU.h"
#include "programs/Dokument/DOK_KIND.h"
#include "programs/Dokument/DOK_CMD.h"

#include "programs/Dokument/AA_INIT.h"
#include "programs/Dokument/AP_EVENT.h"
#include "programs/Dokument/DOK_CHECK.h"
#include "programs/Dokument/DOK_FORM.h"
#include "programs/Dokument/DOK_PRINT.h"
#include "programs/Dokument/DOK_SAVE.h"
#include "programs/Dokument/DOK_TOWP.h"
#include "programs/Dokument/DOK_ARR.h"
#include "programs/Dokument/MVTblFrm.h"
#include "programs/Dokument/services6.h"
#include "programs/Dokument/settings.h"

#include "data/BQ_DBLIST.h"
#include "data/BQ_FMT.h"
#include "data/CB_LOCKS.h"
#include "data/CB_STATE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/CB_USER.h"
#include "data/T3_DBF.h"
#include "data/T_PROJ.h"
#include "platform/forms/screen.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_LOCKS.h"
#include "data/CB_STATE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/CB_USER.h"
#include "data/T3_DBF.h"
#include "data/T_PROJ.h"
#include "platform/forms/screen.h"
#include "data/T3_DBF.h"
#include "data/T3_DEF.h"
#include "trade/AP_DOKUMENT.h"
#include "trade/AP_TOWED.h"
#include "trade/PaqFrm.h"
#include "trade/AP_MEMO.h"
#include "trade/dokkinds.h"
#include "trade/opendok.h"
#include "trade/warehouse_services.h"
#include "ui/MV_FRM.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"
#include "ui/T_ACCESS.h"
#include "views/MV_C7.h"
#include "views/MV_LL7.h"
#include "views/g4editor.h"
#include "views/g7memory.h"

#include "platform/forms/grid.h"
#include "views/MV_G4.h"
#include <QTimer>
#include "platform/forms/maskedit.h"
#include "platform/forms/screen.h"

namespace {

constexpr int F_DK_TYP = 9;
constexpr int F_OS_NAZWA = 4, F_OS_OPIS = 21;
// The DK_ numbers are fields of the header form, used through app_FormText, app_FormWrite and
// app_FormFocus; the F_ numbers above are table fields read with the z4read calls.
enum : int { DK_NUMER2 = 12, DK_DATA2 = 15, DK_PAYFORM = 37, DK_ISSUE = 46, DK_MAG = 47 };

bool is(const QString& kind, const char* letters)
{
    // The size test must come first: at(0) needs a character, so an empty kind gives false here
    // instead of reading past the end. A longer string never matches either.
    return kind.size() == 1 && QString::fromLatin1(letters).contains(kind.at(0));
}

// The result is null before the window is created, so every caller has to test it.
DokTblFrm* window() { return mainWindowExists() ? &mainWindow() : nullptr; }

// Window updates stopped for the scope.
struct UpdateLock {
    UpdateLock()
    {
        if (DokTblFrm* w = window()) ut7lockUpdate(w);
    }
    ~UpdateLock()
    {
        // The window is looked up again instead of being kept from the constructor, so a window
        // that has gone in the meantime is not touched. As this is a destructor, an early return
        // in the scope also releases the lock.
        if (DokTblFrm* w = window()) ut7unlockUpdate(w);
    }
};

// The first document of the kinds with the key's id, sought by DokIdf, DOKUMENT put back.
std::int32_t findByIdf(std::int32_t id, const QStringList& kinds)
{
    // An id of 0 or less means there is no link. The result 0 stands for "not found", and
    // loadFound ignores it, so callers can pass the result on unchecked.
    if (hDokument == 0 || id <= 0) return 0;
    db4KeepState keep(hDokument);
    // A filter or range left by the document list could hide the wanted record from the seek, so
    // both are dropped first; keep restores the state on return.
    z4setFilterExpr(hDokument, QString());
    QString none;
    z4setRange(hDokument, 0, none, QString(), QString());
    for (const QString& k : kinds) {
        // Callers pass srcKind straight from the open document, and it may be blank. The order of
        // the list matters, as the first kind with a hit wins.
        if (k.trimmed().isEmpty()) continue;
        // The key uses the branch of the open document, so links are followed within that branch
        // only. The record number is read before keep's destructor moves DOKUMENT back.
        if (z4seek(hDokument, QStringLiteral("DokIdf"), dbf4keyDokIDF(OpenDok.IDLAN, id, k)) == 0)
            return z4recNo(hDokument);
    }
    return 0;
}

void loadFound(std::int32_t rec)
{
    if (rec <= 0) return;
    UpdateLock lock;
    app_LoadDok(rec);
}

forms::Grid* linesGrid()
{
    DokTblFrm* w = window();
    return w ? w->DTable[1] : nullptr;
}

void closeLookups()
{
    DokTblFrm* w = window();
    if (!w) return;
    for (int i : {0, 1}) {
        // The panel itself is not passed on: the box is closed through the control that has the
        // focus, so nothing happens when no control is active.
        forms::Control* panel = w->control(QStringLiteral("LibPanel"), i);
        if (panel && panel->visible()) {
            if (forms::Control* a = forms::Screen::activeControl()) ll7boxClose(0, *a);
        }
    }
    // The cast gives null when TEdit[1] is missing or of another type, and then there is no editor
    // to close.
    if (auto* e = dynamic_cast<forms::MaskEdBox*>(w->TEdit[1])) g4closeEditor(*e);
}

std::int16_t hideForm(forms::Form* form, const QString& code)
{
    if (!form) return 0;
    // The answer is written before the form is hidden, so it is already in the KeyCode label when
    // whoever waits for the form looks at it.
    if (auto* key = form->get<forms::Label>(QStringLiteral("KeyCode"))) key->setCaption(code);
    form->hide();
    return 0;
}

} // namespace

// A result of 0 means that the word was handled, not that the action succeeded: a failed save
// under ZAPISZ, for example, still ends in 0. The result 1 from the first test means the command
// was refused.
std::int16_t app_Command(const QString& text)
{
    OpenDokRecord& d = OpenDok;
    // Refused while a document print runs or a redraw's pending window messages go through.
    if (dokBusy || fr7unlockPending) return 1;
    // This happens for every accepted word, even one that turns out to be unknown, so no command
    // starts with a lookup panel open or the search filter set.
    closeLookups();
    fnd__ClearFilter();
    QString word = text;
    // Only one leading sign is removed, so "=zapisz" becomes "zapisz" here and "ZAPISZ" in w. The
    // word in its original case is kept for app_PocketCommand and app_MenuCommand.
    if (word.startsWith(QLatin1Char('='))) word.remove(0, 1);
    if (const std::int16_t r = app_PocketCommand(word)) return r;
    const QString w = word.trimmed().toUpper();
    const bool loaded = dok__IsLoaded();
    if (w == QLatin1String("ADDTOW")) {
        if (a4checkRight(10)) {
            QString name, number;
            app_NewTow(name, number);
        }
    } else if (w == QLatin1String("EDITTOW")) {
        app_EditTow();
    } else if (w == QLatin1String("EDITMEMO")) {
        if (DokTblFrm* m = window()) memo4Edit(*m, 26);
    } else if (w == QLatin1String("ZAPISZ")) {
        app_SaveDok(1);
    } else if (w == QLatin1String("ZATWIERDZ")) {
        app_ApproveDok();
    } else if (w == QLatin1String("SERVICE")) {
        app_ShowDokInfo();
    } else if (w == QLatin1String("FISSPECIAL")) {
        fis__SpecialMenu();
    } else if (QStringList{QStringLiteral("MAINDOK"), QStringLiteral("PZ"), QStringLiteral("WZ"), QStringLiteral("MR"),
                           QStringLiteral("MP"), QStringLiteral("KOR"), QStringLiteral("FAKTURA"),
                           QStringLiteral("ZAMÓW")}
                   .contains(w)) {
        app_KindCommand(w);
    } else if (w == QLatin1String("KOREKTA") || w == QLatin1String("ZWROT")) {
        app_NewCorrection();
    } else if (w == QLatin1String("WHOKOR")) {
        app_FindCorrection();
    } else if (w == QLatin1String("KORZWROT")) {
        // Lines are copied only into a document that has no record yet, and only when bit 2 or bit
        // 8 of the lock check is set: a result of 8 or 10 passes, 1 or 4 does not. The grid and
        // then the sums are refreshed from the copied lines.
        if (d.recNo == 0 && (dok__LockCheck(0) & (2 | 8)) != 0) {
            tow__CopyLines(2);
            if (dokLinesTable != 0) g7ReadTable(dokLinesTable, true);
            app_ShowSums();
        }
    } else if (w == QLatin1String("DELTOW")) {
        if (forms::Grid* g = linesGrid()) tow__DelLine(g->row());
    } else if (w == QLatin1String("DRUKUJ")) {
        app_PrintDokument(0, 0);
    } else if (w == QLatin1String("WYD") || w == QLatin1String("PRZ") || w == QLatin1String("GWAR")) {
        const int slot = app_PrintIndex(w.toLower(), 1);
        // A slot of 0 or less means no print is set for this word, and the command does nothing.
        // Otherwise the setting's first item names the print and the second goes into the PR mark.
        if (slot > 0) {
            const QString s = appSettings.Wydruk[static_cast<std::size_t>(slot)];
            app_PrintDok(ut7item(s, 1).trimmed(), 0,
                         QStringLiteral("<PR ") + ut7item(s, 2).trimmed() + QStringLiteral(">"), 0);
        }
    } else if (w == QLatin1String("FIND")) {
        if (loaded) {
            const QString t
                = ib7input(QStringLiteral("Szukaj towaru (nazwa, numer, kod kreskowy)"), QString(), QString());
            // Cancelling or entering only blanks ends quietly; the beep is for a text that was
            // searched for and not found on the document.
            if (!t.trimmed().isEmpty() && tow__FindOnDok(t, true) <= 0) suiteBeep();
        } else {
            fnd__ShowSearch();
        }
    } else if (w == QLatin1String("NOWY")) {
        if (app_SaveDok(0) == 0) {
            gp__Switch(0);
            app_NewDok(app_CurrentKind(), 0, 1);
        }
    } else if (w == QLatin1String("MCHANGE")) {
        if (loaded) app_FormFocus(hDokument, DK_MAG);
    } else if (w == QLatin1String("DOKTABLE")) {
        if (app_SaveDok(0) == 0) {
            // A search result keeps its own filter and range. Otherwise the list is narrowed to
            // the current kind by giving the same key as both ends of the range.
            if (!fnd__ShowsSearchResult() && hDokument != 0) {
                z4setFilterExpr(hDokument, QString());
                QString tag = QStringLiteral("DokTyp");
                // Without an open document IDLAN is empty, and the current branch takes its place
                // in the key.
                const QString key
                    = dbf4keyDokTyp(d.IDLAN.isEmpty() ? dokProgram.curBranch : d.IDLAN, app_CurrentKind(), QString());
                z4setRange(hDokument, 1, tag, key, key);
            }
            fnd__ShowList();
            gp__Switch(0);
        }
    } else if (w == QLatin1String("SKASUJ")) {
        // The order of the tests matters: app_DeleteDok is the action itself and must run only
        // after the profile allows it and a document is loaded.
        if (d.prof.canDelete != 0 && loaded && app_DeleteDok() != 0) fnd__ShowList();
    } else if (w == QLatin1String("INSERTNEW")) {
        if (loaded) {
            const int n = d.ILEPOZ;
            if (n < 0) {
                suiteBeep();
            } else if (forms::Grid* g = linesGrid()) {
                // With 3 lines, row 3 becomes the top row and row 4, the free one after the last
                // line, is selected. With no lines max keeps the top row at 1, and row 1 is
                // selected.
                g->setTopRow(std::max(1, n));
                g->setRow(n + 1); // the current row is the selected one
            }
        }
    } else if (w == QLatin1String("SZUFLADA")) {
        if (a4hasRight(21) && fis__IsActive()) fis__OpenDrawer();
    } else if (w == QLatin1String("RESZTA")) {
        if (loaded) app_AskPayment();
    } else if (w == QLatin1String("SHOWDKMEMO")) {
        // z4go has to succeed before the fields are read, as the note and the name come from
        // whatever record the contractor table stands on.
        if (loaded && d.partyRecNo > 0 && hOsoby != 0 && z4go(hOsoby, d.partyRecNo) == 0) {
            const QString note = z4readText(hOsoby, F_OS_OPIS).trimmed();
            const QString name = z4readStr(hOsoby, F_OS_NAZWA).trimmed();
            if (!note.isEmpty())
                ib7show(64, QStringLiteral("Notataka dla kontrahenta\n\r") + name, note);
            else
                ib7msg(QStringLiteral("Brak notataki dla kontrahenta\n\r") + name, 64);
            g4holdEditor();
        } else {
            suiteBeep();
        }
    } else if (w == QLatin1String("PERSONINFO")) {
        if (loaded && d.partyRecNo > 0) {
            // Shown modally once filled; a document chosen in it is left in its RecNo.
            Roz_Show(3);
            Roz_Update(d.partyRecNo);
            // A caption that is empty or not a number converts to 0, which means that no document
            // was chosen. The number is taken before the save, and the choice is loaded only if
            // that save succeeds.
            const std::int32_t rec = paqFrmExists() ? paqFrm().recNo->caption().trimmed().toInt() : 0;
            if (rec > 0 && app_SaveDok(0) == 0) app_LoadDok(rec);
        }
    } else if (w == QLatin1String("REFRESH")) {
        Roz_Update(-1);
    } else if (w == QLatin1String("SCHOWAJ")) {
        // Zero is written before hiding, so PERSONINFO, which reads this caption once the form
        // closes, loads no document.
        if (paqFrmExists()) paqFrm().recNo->setCaption(QStringLiteral("0"));
        Roz_Hide();
    } else if (w == QLatin1String("SCROLL-") || w == QLatin1String("SCROLL+") || w == QLatin1String("SCROLLEND")) {
        UpdateLock lock;
        if (app_SaveDok(0) == 0 && hDokument != 0) {
            // Saving may leave DOKUMENT on another record, so it is put back on the open document
            // before stepping to a neighbour. A document without a record has no such place, and
            // the step starts from the current record.
            if (d.recNo > 0) z4go(hDokument, d.recNo);
            std::int16_t r = 0;
            if (w == QLatin1String("SCROLLEND"))
                r = z4bottom(hDokument);
            else
                r = z4skip(hDokument, w.endsWith(QLatin1Char('-')) ? -1 : 1);
            // A non-zero result, such as at either end of the table, leaves the open document as
            // it is.
            if (r == 0) app_LoadDok(z4recNo(hDokument));
        }
    } else if (w == QLatin1String("OK")) {
        return hideForm(forms::Screen::activeForm(), QStringLiteral("OK"));
    } else if (w == QLatin1String("ANULUJ")) {
        return hideForm(forms::Screen::activeForm(), QStringLiteral("NO"));
    } else if (w == QLatin1String("VAT") || w == QLatin1String("RACH")) {
        return hideForm(forms::Screen::activeForm(),
                        w == QLatin1String("VAT") ? QStringLiteral("V") : QStringLiteral("R"));
    } else {
        // The word is passed on with its original case and spaces, not in the upper-case form used
        // for the comparisons above.
        return app_MenuCommand(word);
    }
    return 0;
}

// The word must already be trimmed and in upper case, as the comparisons are exact. The numbered
// steps are tried in order, and each of the first three returns once its condition holds, so the
// last block sees only what they let through.
void app_KindCommand(const QString& word)
{
    OpenDokRecord& d = OpenDok;
    // 1. The order of this document.
    if (word == QLatin1String("ZAMÓW")) {
        if (app_SaveDok(0) != 0) return;
        // IDF2 holds the id of the linked document. A zero link, or a document of kind class 3,
        // ends the command after the save.
        if (d.IDF2 > 0 && d.prof.kindClass != 3)
            loadFound(findByIdf(d.IDF2, {QStringLiteral("G"), QStringLiteral("U"), QStringLiteral("I")}));
        return;
    }
    // 2. The sales or purchase document made of this one.
    if (word == QLatin1String("FAKTURA") && d.IDF2 == 0) {
        if (d.dokState != QLatin1String("Z")) {
            if (ib7ask(QStringLiteral("Bieżący dokument zostanie zatwierdzony, następnie utworzony do niego odpowiedni "
                                      "dokument sprzedaży. Czy kontynuować ?"),
                       36)
                != IB7_YES)
                return;
            const std::int32_t kept = appSettings.ParamRoboczeProgramu;
            // Bits 2 and 16 are switched off for this approval only: a value of 19 becomes 1. The
            // old value is restored right after the call, before any return, so a failed approval
            // cannot leave the setting changed.
            appSettings.ParamRoboczeProgramu &= ~(2 | 16);
            const std::int16_t r = app_ApproveDok();
            appSettings.ParamRoboczeProgramu = kept;
            // Both the result and the state are checked, so no sales document is made unless the
            // open one really reached state Z.
            if (r != 0 || d.dokState != QLatin1String("Z")) return;
        } else if (app_SaveDok(0) != 0) {
            return;
        }
        // Kind U leads to D without a question; for the others the user picks, and an empty answer
        // makes nothing.
        const QString kind = d.RDOK == QLatin1String("U") ? QStringLiteral("D") : app_AskSalesKind(d.RDOK);
        if (!kind.isEmpty()) app_NewDokFrom(kind, -1);
        return;
    }
    // 3. The linked document: found, or made.
    if (d.connMode != 0 || d.dokState == QLatin1String("S") || d.returnMode) {
        if (app_SaveDok(0) != 0) return;
        // Outside return mode only link mode 1 is followed. A document in state S with connMode 0,
        // for example, is saved and nothing else happens.
        if (!d.returnMode && d.connMode != 1) return;
        std::int32_t rec = 0;
        if (word == QLatin1String("FAKTURA")) {
            rec = findByIdf(d.IDF2, {QStringLiteral("V"), QStringLiteral("R"), QStringLiteral("D")});
        } else if (word == QLatin1String("KOR") || word == QLatin1String("MP") || word == QLatin1String("MR")) {
            // A correction made by app_NewCorrection keeps its source's id in IDF2 and the
            // source's kind in srcKind, and that pair leads back to it.
            rec = findByIdf(d.IDF2, {d.srcKind});
        } else if (word == QLatin1String("PZ") && d.returnMode) {
            // The receipt of the current row's delivery lot.
            forms::Grid* g = linesGrid();
            const std::int32_t row = g ? g->row() : 0;
            // The row is checked against the line count before dokLines is indexed, since the grid
            // can stand on a row that holds no line. A line without a lot record has no receipt to
            // look for.
            if (row > 0 && row <= dokLines.count && dokLines[row].lotRec > 0)
                rec = findByIdf(dokLines[row].srcDok, {QStringLiteral("P"), QStringLiteral("J")});
        } else {
            // The linked document may share this document's own id, so that is tried first; IDF2
            // is used only when it finds nothing.
            rec = findByIdf(d.IDF, {d.srcKind});
            if (rec == 0 && d.IDF2 > 0) rec = findByIdf(d.IDF2, {d.srcKind});
        }
        loadFound(rec);
        return;
    }
    // The word no longer matters here: the kind of the approved document decides what is made. D
    // gives P, V and R give W, P gives D, and for W the user is asked.
    if (d.connMode == 0 && d.dokState == QLatin1String("Z") && !d.returnMode) {
        if (app_SaveDok(0) != 0) return;
        if (d.RDOK == QLatin1String("D")) {
            app_NewDokFrom(QStringLiteral("P"), 1);
            // d is a reference to OpenDok, so after app_NewDokFrom these assignments go to the new
            // receipt, not to the document it was made from. They must therefore stay after the
            // call.
            d.pzParams = 0;
            d.rozlCode = QStringLiteral("G15");
            d.RABAT = Money();
            d.netSalePrices = 0;
        } else if (is(d.RDOK, "VR")) {
            app_NewDokFrom(QStringLiteral("W"), 1);
        } else if (d.RDOK == QLatin1String("P")) {
            app_NewDokFrom(QStringLiteral("D"), 1);
        } else if (d.RDOK == QLatin1String("W")) {
            const QString k = app_AskSalesKind(QStringLiteral("W"));
            if (!k.isEmpty()) app_NewDokFrom(k, 1);
        }
    }
}

void app_NewCorrection()
{
    OpenDokRecord& d = OpenDok;
    if (app_SaveDok(0) != 0) return;
    if (d.dokState == QLatin1String("S")) {
        suiteBeep();
        return;
    }
    if (hDokument != 0) z4setFilterExpr(hDokument, QString());
    // This has to be a copy: app_NewDok refills OpenDok, and the link, contractor and flags of the
    // corrected document are still needed afterwards. The payment form text is read from the form
    // now for the same reason.
    const OpenDokRecord source = d;
    QString number = d.NUMER, date = d.DATA;
    const QString payForm = app_FormText(hDokument, DK_PAYFORM);
    static const struct {
        // Each pair gives the kind of a document and the kind that corrects it. A, C, B and T map
        // to themselves, so a correction can be corrected again; a kind not in the list, such as
        // U, ends the command without a new document.
        const char* from;
        const char* to;
    } kinds[] = {{"P", "S"}, {"J", "F"}, {"W", "Z"}, {"H", "9"}, {"V", "A"}, {"A", "A"},
                 {"R", "C"}, {"C", "C"}, {"G", "B"}, {"B", "B"}, {"D", "T"}, {"T", "T"}};
    QString kind;
    for (const auto& k : kinds)
        if (source.RDOK == QLatin1String(k.from)) kind = QLatin1String(k.to);
    if (kind.isEmpty()) return;
    // A correction of kind T starts with an empty source number and date, and the form fields for
    // them are skipped further down too.
    if (kind == QLatin1String("T")) number.clear(), date.clear();
    bool archival = false;
    if (source.prof.kindClass == 1 && source.archival != 0) {
        ib7setNext(0, 1, QStringLiteral("KORARCHASK"));
        archival = ib7ask(QStringLiteral("Dokument korygowany jest dokumentem archiwalnym. Czy wystawiana korekta ma "
                                         "również posiadać status dokumentu archiwalnego?"),
                          100)
            == IB7_YES;
    }
    {
        // The inner block ends the lock as soon as the empty document is set up, so the progress
        // texts below are not shown under it.
        UpdateLock lock;
        app_SelectDokKind(kind, false);
        app_NewDok(kind, 0, 0);
    }
    // The kind now in OpenDok shows whether the correcting document came up; if it differs, the
    // fields below would be written into the wrong document.
    if (d.RDOK != kind) return;
    forms::WaitCursor busy;
    // The source's id in IDF2, its kind in srcKind and connMode 1 form the link. app_KindCommand
    // uses them to go back to the source, and app_FindCorrection searches by IDF2 to come the
    // other way.
    d.IDF2 = source.IDF;
    d.srcKind = source.RDOK;
    d.connState = QStringLiteral("Z");
    d.NUMER2 = number;
    d.DATA2 = date;
    d.connMode = 1;
    d.vatFromGross = source.vatFromGross;
    d.toReceipt = source.toReceipt;
    d.nonVat = source.nonVat;
    d.archival = archival ? 1 : 0;
    dok__SetOsoba(0, source.partyRecNo);
    app_ShowProgress(QStringLiteral("Czytanie towarów dokumentu ") + df4kindText(source.RDOK, 1));
    const std::int16_t r
        = d.isCorrection ? tow__LoadLines(source.IDF, source.RDOK, QString()) : tow__LoadLines(source.IDF, source.RDOK);
    // Non-zero means no lines could be taken from the source. The new document is then abandoned
    // for the list, and the progress display has to be closed on this path as well.
    if (r != 0) {
        suiteBeep();
        ib7msg(d.isCorrection ? QStringLiteral("Wszytskie pozycje wybranego dokumentu zostały już skorygowane, brak "
                                               "możliwości bezpośredniej korekty. Proszę korygować dokumenty "
                                               "korygujące...")
                              : QStringLiteral("Brak towarów, które można zwrócić do wybranego dokumentu..."),
               16);
        g4holdEditor();
        fnd__ShowList();
        app_HideProgress();
        return;
    }
    dok__AdjustFlags();
    app_SetupDokForm(-1);
    if (kind != QLatin1String("T")) {
        // Number, date and payment form are written after app_SetupDokForm, so that setting up the
        // form cannot replace them.
        app_FormWrite(hDokument, DK_NUMER2, number);
        app_FormWrite(hDokument, DK_DATA2, fm4dateText(date));
    }
    app_FormWrite(hDokument, DK_PAYFORM, payForm);
    // The contractor's row is read before it is locked; it was taken over from the source
    // document.
    if (d.partyRecNo > 0) c7readRow(1, hOsoby, d.partyRecNo);
    c7setLocked(1, hOsoby, 0, true);
    app_ShowProgress(QStringLiteral("Wczytanie towarów do tabeli"));
    if (dokSecondTable != 0) g7ReadTable(dokSecondTable, true);
    app_FormFocus(hDokument, DK_ISSUE);
    app_HideProgress();
}

void app_FindCorrection()
{
    OpenDokRecord& d = OpenDok;
    forms::Grid* g = linesGrid();
    const std::int32_t row = g ? g->row() : 0;
    if (row <= 0 || row > dokLines.count) return;
    // The letter is copied before the save, so the search does not depend on what saving does to
    // the line table.
    const QString letter = dokLines[row].KOR;
    if (app_SaveDok(0) != 0) return;
    // Blank text or a character that sorts before A, such as a digit, is no correction letter, and
    // there is nothing to look for.
    if (letter.trimmed().isEmpty() || letter < QLatin1String("A")) return;
    QString kind;
    if (is(d.RDOK, "VA"))
        kind = QStringLiteral("A");
    else if (is(d.RDOK, "RC"))
        kind = QStringLiteral("C");
    else if (is(d.RDOK, "GB"))
        kind = QStringLiteral("B");
    else if (is(d.RDOK, "DTP"))
        kind = QStringLiteral("T");
    else
        return;
    std::int32_t found = 0;
    if (hDokument != 0) {
        db4KeepState keep(hDokument);
        z4setFilterExpr(hDokument, QString());
        QString tag = QStringLiteral("DokIdf2");
        const QString key = dbf4keyDokIDF(d.IDLAN, d.IDF, kind);
        // One document can have several corrections of the same kind, so the range on IDF2 gives
        // only the candidates; the loop picks among them by letter.
        if (z4setRange(hDokument, 1, tag, key, key) == 0) {
            // The loop ends at the first match or when z4skip finds no further record. For letter
            // B it takes the record whose type field has B as its fourth character.
            for (std::int16_t r = z4top(hDokument); r == 0 && found == 0; r = z4skip(hDokument, 1))
                if (z4readChars(hDokument, F_DK_TYP).mid(3, 1) == letter.left(1)) found = z4recNo(hDokument);
        }
        z4setRange(hDokument, 0, tag, QString(), QString());
    }
    // The load stands outside the block on purpose: keep has restored DOKUMENT by then and cannot
    // move it away from the record just loaded.
    loadFound(found);
}

void app_RegisterDokCommands()
{
    // The reference matters: assigning to a copy would leave the shared event calls unset.
    DokEventCalls& c = dokEventCalls();
    c.command = [](const QString& text) { return app_Command(text); };
    c.menuCommand = [](const QString& text) { return app_MenuCommand(text); };
    c.saveDok = [](int) { return app_SaveDok(0); };
    c.loadDok = [](std::int32_t rec) { return app_LoadDok(rec); };
    c.timerAction = [](const QString& text) { app_TimerAction(text); };
    c.printSelection = []() -> std::int16_t {
        // The panel prints DOKUMENT's current record: put it on the document the user points
        // at (the list's row or the open document) whatever the list's reading left current.
        // Without one (a new document not saved yet, a list row without a record) nothing is
        // printed: the record DOKUMENT stands on would be another document.
        const std::int32_t rec = fnd__PointedRec();
        if (rec <= 0 || hDokument == 0 || z4go(hDokument, rec) != 0) {
            ib7msg(fnd__IsListShown() ? QStringLiteral("Nie wskazano dokumentu do wydruku.")
                                      : QStringLiteral("Dokument nie jest jeszcze zapisany. Przed wydrukiem trzeba go "
                                                       "zapisać."),
                   64);
            return 1;
        }
        // The record number is stored before the print panel opens, and the panel's answer goes
        // into evntS[3]. The result 0 says only that a document was found to print.
        evntL[1] = rec;
        evntS[3] = app_PrintSelection();
        return 0;
    };
}

namespace {

// The grid row of a line of the line table (1 the first line).
int gridRowOf(g4tHandle t, std::int32_t line)
{
    LiveTbl* l = g4tbl(t);
    return l && l->grid ? int(line) + l->grid->fixedRows() - 1 : -1;
}

} // namespace

// The callbacks read the window and the table handles when they are called, not when they are
// registered, so each one tests for a missing window or table itself.
void app_RegisterWindowHooks()
{
    vt__setEnlargedProbe([] { return dokGoodsPanelShown; });
    vt__setListHooks({&app_DefReturnLists, &app_ReturnRowPicture});
    AskPz_setOwner([]() -> forms::Form* { return mainWindowExists() ? &mainWindow() : nullptr; });
    DokWindowHooks w;
    w.setUp = [] {
        if (mainWindowExists()) app_SetupDokForm(0);
    };
    w.grid = [](bool keepRow) {
        if (dokLinesTable > 0) g7ReadTable(dokLinesTable, keepRow);
    };
    w.totals = [] { app_ShowSums(); };
    w.progress = [](const QString& text) {
        if (text.isEmpty())
            app_HideProgress();
        else
            app_ShowProgress(text);
    };
    w.goodsPanel = [] {
        // A blank or non-numeric cell converts to 0, and the goods panel is then left alone.
        const std::int32_t id = dokLinesTable > 0 ? g4getCell(dokLinesTable, 30).trimmed().toInt() : 0;
        if (id > 0) app_TowPanel(QString(), id, OpenDok.IDM);
    };
    w.reload = [] {
        // A document without a record has nothing to be read back from, so its reload is skipped.
        if (OpenDok.recNo > 0) app_LoadDok(OpenDok.recNo);
    };
    w.caption = [](const QString& text) {
        if (!mainWindowExists()) return;
        DokTblFrm& win = mainWindow();
        QString caption = win.caption();
        // An earlier suffix is cut off first, so repeated calls replace it instead of adding up:
        // "X (a)" with " (b)" becomes "X (b)". An empty text just removes it.
        const int open = caption.indexOf(QStringLiteral(" ("));
        if (open >= 0) caption.truncate(open);
        win.setCaption(caption + text);
    };
    dok__setHooks(w);

    TowEdHooks e;
    e.currentRow = [] {
        LiveTbl* l = g4tbl(dokLinesTable);
        return l && l->grid ? std::int32_t(l->grid->row() - l->grid->fixedRows() + 1) : 0;
    };
    // The cursor moves once the grid has finished with the cell it is in.
    e.gotoCell = [](std::int32_t row, int field) {
        if (!mainWindowExists()) return;
        // The zero delay puts the move off until control is back in the event loop. Row and field
        // are captured by value because the caller has returned by then, and the window as context
        // cancels the call if it is destroyed first.
        QTimer::singleShot(0, mainWindow().window(), [row, field] {
            const int r = gridRowOf(dokLinesTable, row < 0 ? -row : row);
            if (r >= 0) g4gotoRow(dokLinesTable, r, g4fieldCol(dokLinesTable, field), false);
        });
    };
    e.showSourceRow = [](std::int32_t srcRow) {
        const int r = gridRowOf(dokSecondTable, srcRow);
        if (r >= 0 && dokSecondTable > 0) g4gotoRow(dokSecondTable, r, -1, false);
    };
    e.readGrid = [] {
        if (dokLinesTable > 0) g7ReadTable(dokLinesTable, true);
    };
    e.newGoods = [](const QString& text, bool byName) -> std::int32_t {
        QString name = byName ? text : QString();
        QString number = byName ? QString() : text;
        // Only -1 from app_NewTow counts as goods created; anything else gives 0, so the record an
        // earlier search left current is not taken for the new one.
        if (app_NewTow(name, number) != -1 || hTowHurt <= 0) return 0;
        return z4recNo(hTowHurt);
    };
    tow__setEdHooks(e);

    DokLineHooks lines;
    lines.paintRow = [](std::int32_t row) {
        // The row numbers passed to these hooks count lines from 1, so they are converted to grid
        // rows before painting or scrolling.
        const int r = gridRowOf(dokLinesTable, row);
        if (r >= 0) g4paintRow(dokLinesTable, 0, r);
    };
    lines.paintPositions = [] {
        if (dokLinesTable > 0) g4refreshCol(dokLinesTable, g4fieldCol(dokLinesTable, 31));
    };
    lines.scrollTop = [](std::int32_t row) {
        const int r = gridRowOf(dokLinesTable, row);
        if (r >= 0) g4setTopRow(dokLinesTable, r, false);
    };
    tow__setHooks(lines);
}
