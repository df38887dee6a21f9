/*
 * Carries the open document through its life: a blank form, a load from the table, the save, the
 * approval and the deletion. The entry points share the global OpenDok record, whose dokFlags bits
 * drive the save: 2 for editing, 4 for an approval in progress, 8 as another reason to save
 * silently. Approval sets the target state and bit 4, then calls app_SaveDok silently, which
 * checks the document, prepares it, writes it and ends the frame. app_PrepareSave must return 0
 * before anything is written, because it opens the frame that zap4End closes. Screen work mostly
 * runs inside step, so one failing part does not stop the rest.
 */
#include "programs/Dokument/AP_FINDER.h"
#include "programs/Dokument/DOK_KIND.h"
#include "programs/Dokument/DokSmall.h"
#include "programs/Dokument/DOK_SAVE.h"

#include "programs/Dokument/AA_INIT.h"
#include "programs/Dokument/AP_EVENT.h"
#include "programs/Dokument/DOK_CHECK.h"
#include "programs/Dokument/DOK_FORM.h"
#include "programs/Dokument/DOK_PRINT.h"
#include "programs/Dokument/DOK_TOWP.h"
#include "programs/Dokument/MVTblFrm.h"
#include "programs/Dokument/SetDruk.h"
#include "programs/Dokument/services6.h"
#include "programs/Dokument/settings.h"

#include "data/BQ_DBLIST.h"
#include "data/BQ_FMT.h"
#include "data/CB_COUNT.h"
#include "data/CB_LOCKS.h"
#include "data/CB_STATE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/CB_USER.h"
#include "data/T3_DBF.h"
#include "data/T_PROJ.h"
#include "platform/forms/screen.h"
#include "data/T3_DEF.h"
#include "data/dictionary.h"
#include "platform/system/sysclock.h"
#include "trade/AP_DOKCHK.h"
#include "trade/AP_DOKUMENT.h"
#include "trade/AP_MEMO.h"
#include "trade/AP_ZAPIS.h"
#include "trade/T3_ROZL.h"
#include "trade/T3_TM.h"
#include "trade/T_NUMDOK.h"
#include "trade/T_TRANS.h"
#include "trade/dokconn.h"
#include "trade/dokkinds.h"
#include "data/killpoint.h"
#include "trade/opendok.h"
#include "trade/texts.h"
#include "trade/warehouse_services.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"
#include "ui/T_ACCESS.h"
#include "views/MV_C7.h"
#include "views/MV_ENG7X.h"
#include "views/MV_G4.h"
#include "views/g4editor.h"
#include "views/g7memory.h"

#include "platform/forms/form.h"
#include "platform/forms/maskedit.h"

#include <functional>

namespace {

// The DK_ and OS_ numbers go to the form calls such as app_FormWrite, while the F_ numbers below
// go to reads of the stored record such as z4readStr.
enum : int { DK_NUMER = 11, DK_NUMER2 = 12, DK_DATA2 = 15, DK_PAYDATE = 40, DK_ISSUE = 46, DK_MAG = 47 };
enum : int { DK_DISCOUNT = 48, DK_PAID = 51, OS_NAZWA = 4 };
constexpr int F_DK_NUMER = 11, F_DK_NUMWEW = 13, F_DK_KW = 29;
constexpr int F_MG_NAZWA = 4, F_MG_RABAT = 10;

// True when the kind is exactly one letter found in the list: "V" matches "VRG", while an empty
// kind or "VR" does not.
bool is(const QString& kind, const char* letters)
{
    return kind.size() == 1 && QString::fromLatin1(letters).contains(kind.at(0));
}

DokTblFrm* window() { return mainWindowExists() ? &mainWindow() : nullptr; }

// One step of the save: an error in it does not stop the following ones.
void step(const std::function<void()>& f)
{
    // Whatever the step changed before it threw stays changed. A caller that needs the outcome
    // must therefore start its result variable at a failure value and let the step overwrite it.
    try {
        f();
    } catch (...) {
    }
}

void lockUpdate()
{
    if (DokTblFrm* w = window()) ut7lockUpdate(w);
}
void unlockUpdate()
{
    if (DokTblFrm* w = window()) ut7unlockUpdate(w);
}

// The header's texts of the open document's records, read where the form binds them.
QString formText(dbHndl h, int field) { return app_FormText(h, field); }

void closeEditor()
{
    // The cast gives null when the control is missing or of another type, and then nothing is
    // closed.
    if (DokTblFrm* w = window())
        if (auto* e = dynamic_cast<forms::MaskEdBox*>(w->TEdit[1])) g4closeEditor(*e);
}

// The date and time of a viewed-list entry: "yyyy-mm-dd (hh:mm)" as the program shows it.
QString stamp()
{
    const QDateTime now = sysclock::now();
    return fm4todayText() + QStringLiteral(" (") + now.time().toString(QStringLiteral("hh:mm")) + QStringLiteral(")");
}

// The whole-table holds, the record locks (through the flush) and the sections.
void releaseAll()
{
    // Each release has its own step, so an error in one cannot leave the later ones held.
    step([] {
        if (tm4IsLocked()) tm4SetLocked(false);
    });
    step([] {
        if (roz4IsLocked()) roz4SetLocked(false);
    });
    step([] { z4flush(0); });
    step([] { b4_EndSet(-1); });
}

// A save or delete refused because another station changed the stored document: the
// editing ends and the document is shown as it is stored now (gone when it was deleted).
void showStoredAgain()
{
    // Called after releaseAll, once zap4StoredChanged has reported that the stored record differs.
    OpenDokRecord& d = OpenDok;
    step([] {
        if (c7editState(1, hDokument, -1) != 0) x7stopEdit(hDokument);
        if (c7editState(1, hOsoby, -1) != 0) x7stopEdit(hOsoby);
        if (hTowDok != 0) x7stopEdit(hTowDok);
    });
    // Clears editing, approval and bit 8 together, so that the reloaded document does not look
    // modified or half approved.
    d.dokFlags = static_cast<std::int16_t>(d.dokFlags & ~(2 | 4 | 8));
    // Kept in a local because the history entry is removed by this number after the reload has
    // been tried.
    const std::int32_t rec = d.recNo;
    bool live = false;
    if (rec > 0 && hDokument != 0) {
        // The probe moves the table's position, so it runs under a kept state that ends with this
        // block, before app_LoadDok positions the table itself.
        db4KeepState keep(hDokument);
        live = z4go(hDokument, rec) == 0 && z4deleted(hDokument) == 0;
    }
    if (live && app_LoadDok(rec) == 0) return;
    fnd__HistRemoveDok(rec);
    d.recNo = 0;
    dok__SetEmpty();
    fnd__ShowList();
}

} // namespace

// One guard for the kind selection: while a document's own kind is selected (its load, a
// document made from it) the kind's pocket and tab change without a new document and
// without setting the document list's range, filter and title to the kind.
bool app_KindGuard() { return dokKind.kindGuard; }

void app_SelectKindGuarded(const QString& kind, bool open)
{
    // The earlier value is put back instead of false, so a guarded call made inside another one
    // leaves the outer guard standing.
    const bool was = dokKind.kindGuard;
    dokKind.kindGuard = true;
    app_SelectDokKind(kind, open);
    dokKind.kindGuard = was;
}

// --- New document ----------------------------------------------------------------------------

std::int16_t app_NewDok(const QString& kind, std::int16_t listMode, std::int16_t adjust)
{
    // Selecting a kind under the guard must not replace the document being loaded, so the request
    // ends here with nothing touched.
    if (dokKind.kindGuard) return 0;
    OpenDokRecord& d = OpenDok;
    // Runs before the options are asked, because app_AskNewDokOptions writes its answers straight
    // into OpenDok.
    dok__New(kind, 0);
    // The tests run in this order: list mode and a missing issue right both lead to the list
    // without a question, and -20 means the user cancelled the options.
    if (listMode != 0 || !dok__RightIssue(kind) || app_AskNewDokOptions(kind) == -20) {
        dokseam::note(QStringLiteral("list ") + kind);
        fnd__ShowList();
        return 0;
    }
    dokseam::note(QStringLiteral("new ") + kind);
    forms::WaitCursor busy;
    // Paired with unlockUpdate below. The work between them runs almost wholly in steps, which
    // swallow errors so that the unlock is still reached.
    lockUpdate();
    step([] {
        if (hDokument != 0) z4setFilterExpr(hDokument, QString());
        c7setLocked(1, hDokument, 0, false);
        c7setLocked(1, hOsoby, 0, false);
        c7clearRecord(1, hDokument);
        c7clearRecord(1, hOsoby);
        memo4Clear(hDokument);
    });
    // Set by app_ApproveDok when it opens a fresh form right after an approval.
    if (adjust != 0) dok__AdjustFlags();
    step([] {
        app_SetupDokForm(-1);
        app_ShowSums();
        app_SetDokMode(0);
        // The document panel in place of the document list.
        fnd__ShowDokPanel();
    });
    // Fills in the warehouse name and, for kinds V, R and G with bit 1 of ParamRoboczeDokumentow
    // set, the warehouse's default discount. Without a warehouse record both stay as they were.
    step([&d] {
        if (hMagazyny == 0 || d.magRecNo <= 0) return;
        db4KeepState keep(hMagazyny);
        if (z4go(hMagazyny, d.magRecNo) != 0) return;
        app_FormWrite(hDokument, DK_MAG, z4readStr(hMagazyny, F_MG_NAZWA).trimmed());
        if (is(d.RDOK, "VRG") && (appSettings.ParamRoboczeDokumentow & 1) != 0) {
            // A discount text that cannot be read as a number counts as an empty amount. The form
            // then shows d.RABAT, as dok__SetRabat left it, with a percent sign.
            dok__SetRabat(Money::fromText(z4readStr(hMagazyny, F_MG_RABAT).trimmed()).value_or(Money()));
            app_FormWrite(hDokument, DK_DISCOUNT, fm4number(d.RABAT.toDouble(), 4) + QStringLiteral("%"));
        }
    });
    step([&d] {
        // Other kinds start in the issue date field. A receipt (G) takes today's date at once and
        // puts the focus on DTable[1], so no date has to be entered.
        if (d.RDOK != QLatin1String("G")) {
            app_FormFocus(hDokument, DK_ISSUE);
            c7swapEntryText(formText(hDokument, DK_ISSUE));
        } else {
            d.DATA = fm4today();
            app_FormWrite(hDokument, DK_ISSUE, fm4todayText());
            if (DokTblFrm* w = window()) w->DTable[1]->setFocus();
        }
    });
    unlockUpdate();
    if (d.RDOK == QLatin1String("G") && fis__IsActive() && fis__TestPort(fisSettings.port)) fis__ShowClock(true);
    return 0;
}

// Settles retailPrices and vatFromGross for the kind and, for some kinds, further opening choices.
// Returns 0 to go on and -20 when the user cancelled, which app_NewDok turns into a return to the
// list.
std::int16_t app_AskNewDokOptions(const QString& kind)
{
    OpenDokRecord& d = OpenDok;
    const int bits = appSettings.ParamNowychDokumentow;
    const bool vatPayer = appSettings.vatPayer;
    // The shared rule of several kinds, driven by ParamNowychDokumentow. Bit 2 keeps the flags as
    // they are, bit 1 asks in a dialog, and otherwise bits 8 and 4 set retail prices and VAT from
    // gross directly. With 12 both flags become 1 without a question; with 13 the same two choices
    // are only preset in the dialog.
    auto general = [&]() -> std::int16_t {
        if ((bits & 2) != 0) return 0;
        if ((bits & 1) != 0) {
            bool retail = (bits & 8) != 0, gross = (bits & 4) != 0;
            // These switch the net and gross choices of the dialog on or off. A kind that allows
            // only one of them also has gross forced to match, so the preset cannot contradict the
            // disabled choice.
            bool netOn = true, grossOn = true;
            if (kind == QLatin1String("G")) {
                netOn = false;
                gross = true;
            } else if (kind == QLatin1String("O")) {
                grossOn = false;
                gross = false;
            } else if (kind == QLatin1String("R") && !vatPayer) {
                netOn = false;
                gross = true;
            }
            static const struct {
                const char* kind;
                const char* caption;
            } captions[]
                = {{"V", "Nowa faktura VAT"}, {"W", "Nowy dokument WZ"},     {"R", "Nowy rachunek upr."},
                   {"G", "Nowy paragon"},     {"O", "Nowe przesunięcie MR"}, {"Q", "Ceny do informacji o przecenie"}};
            // Stays in the caption only for a kind missing from the table above.
            QString caption = QStringLiteral("???");
            for (const auto& c : captions)
                if (kind == QLatin1String(c.kind)) caption = QString::fromUtf8(c.caption);
            if (nowyDok_Show(caption, retail, gross, netOn, grossOn) != QLatin1String("OK")) {
                if (DokTblFrm* w = window()) w->Panel[1]->refresh();
                return -20;
            }
            d.retailPrices = retail ? 1 : 0;
            d.vatFromGross = gross ? 1 : 0;
            return 0;
        }
        // Without the dialog a receipt is still forced to VAT from gross, whatever bit 4 says.
        d.retailPrices = (bits & 8) != 0 ? 1 : 0;
        d.vatFromGross = (kind == QLatin1String("G") || (bits & 4) != 0) ? 1 : 0;
        return 0;
    };
    if (is(kind, "VQ")) return general();
    if (is(kind, "RW")) {
        // In retail mode a seller who is not a VAT payer gets fixed flags, and the settings bits
        // are not consulted.
        if (dokRetail && !vatPayer) {
            d.vatFromGross = 1;
            d.retailPrices = 0;
            return 0;
        }
        return general();
    }
    if (kind == QLatin1String("O")) {
        // Transfers (O) start with both flags clear. Retail mode keeps them so, and without bit
        // 128 only the retail flag follows bit 8; the dialog can appear only when bit 128 is set.
        d.vatFromGross = d.retailPrices = 0;
        if (dokRetail) return 0;
        if ((appSettings.ParamRoboczeDokumentow & 128) == 0) {
            d.retailPrices = (bits & 8) != 0 ? 1 : 0;
            return 0;
        }
        return general();
    }
    if (kind == QLatin1String("G")) {
        // Set before general() so that they hold even when bit 2 makes it return without writing
        // the flags.
        d.retailPrices = 0;
        d.vatFromGross = 1;
        if (dokRetail) return 0;
        return general();
    }
    // These kinds ask nothing and leave both flags as dok__New left them.
    if (is(kind, "ZACBT9")) return 0;
    d.vatFromGross = d.retailPrices = 0;
    if (kind == QLatin1String("K")) {
        // The answer becomes the sign in connState: 1 gives "+", 2 gives "-", and any other value
        // cancels the new document.
        const std::int16_t a = inw__AskParams();
        if (a == 1)
            d.connState = QStringLiteral("+");
        else if (a == 2)
            d.connState = QStringLiteral("-");
        else
            return -20;
        return 0;
    }
    if (is(kind, "PJ")) {
        if (!AskPz_Show(1)) return -20;
        std::int32_t flags = 0, priceFlags = 0;
        Money margin;
        AskPZ_Get(flags, priceFlags, margin);
        // The settlement kind letter and the two price-flag characters.
        const QChar letter = (flags & 2) != 0 ? QLatin1Char('P')
            : (flags & 4) != 0                ? QLatin1Char('F')
                                              : QLatin1Char('G');
        // Packs the settlement letter and the price flags into three characters, the low six bits
        // first and the rest second, each offset by 48, the code of '0'. With flags 2 and price
        // flags 69 the letter is P, 69 % 64 is 5 and 69 / 64 is 1, giving "P51".
        d.rozlCode = QString(letter) + QChar(48 + (priceFlags % 64)) + QChar(48 + priceFlags / 64);
        d.RABAT = margin;
        // Drops the four low bits, which include the settlement choice read above: flags 34 gives
        // letter P and pzParams 2.
        d.pzParams = flags / 16;
        // Bit 1 of the price flags: sale prices set gross; clear, net.
        d.netSalePrices = (priceFlags & 1) == 0 ? 1 : 0;
    }
    return 0;
}

// --- Load --------------------------------------------------------------------------------------

std::int16_t app_LoadDok(std::int32_t rec)
{
    OpenDokRecord& d = OpenDok;
    forms::WaitCursor busy;
    app_ShowProgress(QStringLiteral("Wczytywanie danych dokumentu"));
    if (hDokument == 0 || z4go(hDokument, rec) != 0) {
        app_HideProgress();
        return 3;
    }
    // Field 8 of the record holds the kind. It is selected under the guard before dok__Load, since
    // an unguarded selection could start a new document in the middle of the load.
    app_SelectKindGuarded(z4readStr(hDokument, 8).trimmed(), true);
    const std::int16_t r = dok__Load(rec);
    if (r != 0) {
        app_HideProgress();
        return r;
    }
    step([] { app_SetupDokForm(-1); });
    step([rec] {
        c7readRow(1, hDokument, rec);
        memo4Load(hDokument);
    });
    // Only kinds with party mode 1 show a contractor record here. A document without one must
    // clear the form, or the previous document's contractor would stay visible.
    step([&d] {
        if (d.prof.partyMode != 1) return;
        if (d.partyRecNo <= 0)
            c7clearRecord(1, hOsoby);
        else
            c7readRow(1, hOsoby, d.partyRecNo);
    });
    app_ShowProgress(QStringLiteral("Wczytanie towarów do tabeli"));
    // The earlier freeze state is remembered and put back after both tables are read, so a caller
    // that had already frozen the screen keeps it frozen.
    const bool frozen = slow4freeze(true);
    step([&d] {
        if (d.prof.sourceLines != 0 && dokSecondTable != 0) g7ReadTable(dokSecondTable, false);
        if (dokLinesTable != 0) g7ReadTable(dokLinesTable, false);
    });
    slow4freeze(frozen);
    step([] {
        app_FormWrite(hDokument, DK_PAID, QStringLiteral("0"));
        app_ShowSums();
        if (dok__IsLoaded()) app_SetDokMode(0);
        app_FormFocus(hDokument, DK_ISSUE);
        c7swapEntryText(formText(hDokument, DK_ISSUE));
    });
    // Bit 1 of ParamRoboczeProgramu turns the viewed list off; app_SaveDok honours the same bit.
    if ((appSettings.ParamRoboczeProgramu & 1) == 0) fnd__HistAdd(rec, QString());
    app_HideProgress();
    return 0;
}

// --- Save ---------------------------------------------------------------------------------------

std::int16_t app_SaveDok(std::int16_t silent)
{
    OpenDokRecord& d = OpenDok;
    DokTblFrm* w = window();
    // 1. The pending row of the lines grid.
    if (dokLinesTable != 0 && (g4flushRow(dokLinesTable) & 4) != 0) return -1;
    // Values still being typed must reach the form before the editing flag is judged and the
    // checks read the fields.
    if (dok__IsLoaded()) {
        step([w] {
            if (w) c7flushActive(*w);
        });
        step([] { closeEditor(); });
    }
    // 2. The answer.
    int answer = 0;
    const bool editing = (d.dokFlags & 2) != 0;
    if (silent != 0) {
        // A silent save asks nothing. It writes when bit 2 or 8 is set, and otherwise only ends
        // the edit states.
        answer = (d.dokFlags & (2 | 8)) != 0 ? 6 : 7;
    } else if (!editing) {
        answer = 0;
    } else if (dok__RepricingActive()) {
        // The question is whether to abandon the re-pricing, so yes maps to 7, leaving without
        // saving, and any other answer to 2.
        answer = ib7ask(QStringLiteral("Dokument do przeceny globalnej nie został zatwierdzony. Czy przerwać "
                                       "przygotowywanie przeceny?"),
                        36)
                == IB7_YES
            ? 7
            : 2;
    } else if (d.locked != 0) {
        // A locked document is not offered for saving; its editing simply ends.
        answer = 7;
    } else {
        ib7setNext(0, 1, QStringLiteral("DOKSAVEASK"));
        const ib7Answer a = ib7show(35, QStringLiteral("\n\rDokument był modyfikowany, czy zapisać go ?"));
        answer = a == IB7_YES ? 6 : a == IB7_NO ? 7 : 2;
    }
    bool saved = false;
    if (answer == 6) {
        forms::WaitCursor busy;
        step([] { dok__Reposition(); });
        const bool frozen = slow4freeze(true);
        // All three start as failures, so a stage that throws or is never reached counts as
        // refused when saved is worked out.
        std::int16_t checked = -1, prepared = -1, written = -1;
        bool rolledBack = false;
        step([&] {
            app_ShowProgress(QStringLiteral("Sprawdzanie poprawności wypełnienia dokumentu"));
            checked = app_CheckDok();
            // The editor is held so that the user can correct the line the check complained about.
            if (checked != 0) g4holdEditor();
        });
        if (checked == 0)
            step([&] {
                app_ShowProgress(QStringLiteral("Przygotowanie dokumentu do zapisu"));
                prepared = app_PrepareSave();
            });
        if (checked == 0 && prepared == 0) {
            // The save's frame is open (zap4Begin in the preparation): from here on it ends
            // with zap4End, committed or rolled back, whatever happens.
            bool ok = false;
            step([w] {
                if (w) w->Panel[1]->refresh();
                app_ShowProgress(QStringLiteral("Początek zapisu dokumentu"));
            });
            step([&d] {
                // A contractor typed on the form as a new one is written first.
                if (d.prof.partyMode == 1 && d.partyRecNo == 0 && !formText(hOsoby, OS_NAZWA).trimmed().isEmpty()) {
                    // Written ahead of the header because dok__SetOsoba needs the new record's
                    // number, and the document saved next has to refer to it. An empty name writes
                    // no contractor.
                    c7startEdit(1, hOsoby);
                    if (c7writeRow(1, hOsoby) == 0) dok__SetOsoba(0, z4recNo(hOsoby));
                }
                dok__MarkOsobaTyp();
            });
            step([&] {
                // The document's record (a new one appended with its id), then the form's
                // write of it, whose event runs the engine's header and line save.
                if (!zap4Header()) return;
                // The form's binding is pointed at the record zap4Header settled, so the write
                // below goes to that record and not to the one shown before.
                if (c7Binding* b = c7binding(1, hDokument)) b->recNo = d.recNo;
                if (c7editState(1, hDokument, -1) == 0) x7startEdit(hDokument);
                c7editState(1, hDokument, C7E_EXISTING);
                // Both the form's write and zap4HeaderSaved must succeed. An exception on the way
                // leaves ok false, and zap4End then rolls back.
                ok = c7writeRow(1, hDokument) == 0 && zap4HeaderSaved();
            });
            // Only after a good header write, while the frame is still open.
            if (ok) step([] { memo4Write(hDokument); });
            // The second half of a global re-pricing: its failure fails the save, which
            // then rolls the whole run back.
            if (ok && dok__RepricingActive()) step([&ok] { ok = gp__SecondPhase() == 0; });
            step([&] {
                // The callback runs on a rollback, and rolledBack then sends the code below back
                // to the list instead of refreshing the document.
                written = zap4End(ok, [&] {
                    // 13. The unfinished save was rolled back at once.
                    rolledBack = true;
                    suiteBeep();
                    g4holdEditor();
                    ib7msg(trtext::saveFailed, 64);
                });
            });
        }
        // 8. Whatever happened.
        releaseAll();
        slow4freeze(frozen);
        step([&d] {
            TInfo_Update(0, false, -1);
            app_TowPanel(QString(), 0, d.IDM);
            // An approved document's lines show the values of fields 43 and 44 anew.
            if (d.dokState == QLatin1String("Z") && dokLinesTable > 0 && g4fieldCol(dokLinesTable, 43) >= 0)
                for (int field : {43, 44}) {
                    const int col = g4fieldCol(dokLinesTable, field);
                    if (col >= 0) g4refreshCol(dokLinesTable, col);
                }
        });
        saved = checked == 0 && prepared == 0 && written == 0;
        // Only a save that went through enters the viewed list: a failed first save
        // has no document to show.
        if (!rolledBack)
            step([&d, saved] {
                // The label depends on the approval bit, which app_ApproveDok clears only after
                // this function returns. An approval reads like "zatw.: 2024-03-05 (14:07)", a
                // plain save like "zapis: 2024-03-05 (14:07)".
                if (saved && (appSettings.ParamRoboczeProgramu & 1) == 0 && d.recNo > 0)
                    fnd__HistAdd(d.recNo,
                                 ((d.dokFlags & 4) != 0 ? QStringLiteral("zatw.: ") : QStringLiteral("zapis: "))
                                     + stamp());
            });
        if (!saved) d.dokFlags = static_cast<std::int16_t>(d.dokFlags & ~4);
        app_HideProgress();
        if (rolledBack) {
            zap4KeepEditLocks(); // the window goes on editing
            fnd__HistRemoveDok(d.recNo);
            fnd__ShowList();
            return -1;
        }
        // Comes after releaseAll, because the document may be loaded afresh here.
        if (!saved && zap4StoredChanged()) showStoredAgain();
        if (!saved) {
            // A window that goes on editing keeps its edit locks.
            zap4KeepEditLocks();
            return -1;
        }
    } else if (answer == 2) {
        return -1;
    }
    // 5. The edit states end.
    step([] {
        if (c7editState(1, hDokument, -1) != 0) x7stopEdit(hDokument);
        if (c7editState(1, hOsoby, -1) != 0) x7stopEdit(hOsoby);
    });
    // The flush depends on the editing bit, so it has to come before the bit is cleared.
    if ((d.dokFlags & 2) != 0) z4flush(0);
    d.dokFlags = static_cast<std::int16_t>(d.dokFlags & ~2);
    // 6. - 7.
    if (!saved || d.recNo <= 0) return 0;
    lockUpdate();
    // The form is read again from the table, so that it shows what was really stored.
    step([&d] {
        c7readRow(1, hDokument, d.recNo);
        app_ShowSums();
        app_SetupDokForm(0);
        if (DokTblFrm* w = window()) w->DTable[1]->setFocus();
    });
    unlockUpdate();
    return 0;
}

// Returns 0 with the save's frame open, which the caller must close through zap4End, and -1 with
// no frame left open. Questions and block checks come before zap4Begin, so a refusal there has
// nothing to undo.
std::int16_t app_PrepareSave()
{
    OpenDokRecord& d = OpenDok;
    const bool approval = (d.dokFlags & 4) != 0;
    QString connKind = d.RDOK;
    bool generate = false, approve = false;
    // 1. The sales kind of a WZ's document.
    if (approval && d.RDOK == QLatin1String("W") && d.connMode == 0) {
        dok__ConnRules(connKind, generate, approve);
        if (generate) {
            // An empty answer means the user cancelled, and the whole save stops with it.
            const QString k = app_AskSalesKind(QStringLiteral("W"));
            if (k.isEmpty()) return -1;
            connKind = k;
        }
    }
    // 2. The goods blocks of an approved document.
    if (d.dokState == QLatin1String("Z")) {
        // app_ApproveDok sets the new state before saving, so a document just being approved into
        // state Z is checked here too.
        if (tow__CheckBlocked(d.RDOK, d.IDM, true) != 0) return -1;
        // A transfer touches two warehouses: the source is checked under its own kind, the target
        // idm2 under kind Y.
        if (d.RDOK == QLatin1String("O") && tow__CheckBlocked(QStringLiteral("Y"), d.idm2, true) != 0) return -1;
    }
    // 3. The save's frame: the save lock, the journal, the holds of the stock and the lots.
    if (zap4Begin() != 0) return -1;
    // 4.
    bool ok = true;
    // Documents with toReceipt set skip the stock checks. A transfer with connMode 1 must also
    // pass the check of its target.
    if (d.toReceipt == 0) {
        ok = tow__CheckStanAll() == 0;
        if (ok && d.RDOK == QLatin1String("O") && d.connMode == 1) ok = tow__CheckStanTarget(true) == 0;
    }
    // 5.
    std::int16_t numbered = 0;
    if (ok) {
        // 0 refuses the save and 2 means a number was assigned in this attempt, which the undo
        // below has to take back.
        numbered = app_NumberDok();
        ok = numbered != 0;
    }
    // 6. The partner approved with this document is numbered now.
    if (ok && approval) ok = dok__PrepareConnNumber(generate ? connKind : QString());
    // 7. The correction letters of one document.
    if (ok && d.isCorrection && d.korMark.trimmed().isEmpty() && dok__NextKorMark()) {
        suiteBeep();
        ib7msg(QStringLiteral("Korekta nie może zostać zapisana, wyczerpany został limit ilości korekt do jednego "
                              "dokumentu."),
               16);
        ok = false;
    }
    if (ok) return 0;
    // 9. Undo the start.
    if (numbered == 2) {
        // Both number fields return to what the table holds. A document never stored has no record
        // to read, so they become empty and the next attempt numbers it again.
        QString numer, numwew;
        if (d.recNo > 0 && hDokument != 0) {
            db4KeepState keep(hDokument);
            if (z4go(hDokument, d.recNo) == 0) {
                numer = z4readStr(hDokument, F_DK_NUMER);
                numwew = z4readStr(hDokument, F_DK_NUMWEW);
            }
        }
        d.NUMER = numer;
        d.NUMWEW = numwew;
        app_FormWrite(hDokument, DK_NUMER, numer);
    }
    zap4Abandon();
    return -1;
}

std::int16_t app_NumberDok()
{
    OpenDokRecord& d = OpenDok;
    // dok__NumberDok may change the date, so the old one is kept and the form field rewritten only
    // when it differs.
    const QString date = d.DATA;
    bool dateRefused = false;
    const std::int16_t r = dok__NumberDok(dateRefused);
    if (r == 2) app_FormWrite(hDokument, DK_NUMER, d.NUMER);
    if (dateRefused) {
        if (d.DATA != date) app_FormWrite(hDokument, DK_ISSUE, fm4dateText(d.DATA));
        app_FormFocus(hDokument, DK_ISSUE);
    }
    return r;
}

// Returns "V" or "R", or an empty string when no document should be made. Under party mode 1 a
// missing contractor also gives the empty answer.
QString app_AskSalesKind(const QString& sourceKind)
{
    const OpenDokRecord& d = OpenDok;
    QString nip;
    if (d.partyRecNo > 0 && hOsoby != 0) {
        db4KeepState keep(hOsoby);
        if (z4go(hOsoby, d.partyRecNo) == 0) nip = z4readStr(hOsoby, 10).trimmed();
    } else if (d.prof.partyMode == 1) {
        return QString();
    }
    // A seller who is not a VAT payer can issue only the simplified bill, so there is nothing to
    // ask.
    if (!appSettings.vatPayer) return QStringLiteral("R");
    // The free choice needs a tax number whenever the kind requires a contractor. Without the
    // number only "R" remains, and the user has to confirm it.
    if (d.prof.partyMode != 1 || !nip.isEmpty()) {
        QString text = QStringLiteral("Dokument sprzedaży jaki zostanie utworzony na podstawie ");
        if (sourceKind == QLatin1String("W"))
            text += QStringLiteral("dokumentu WZ:");
        else if (sourceKind == QLatin1String("I"))
            text += QStringLiteral("zamówienia od klienta:");
        else if (sourceKind == QLatin1String("G"))
            text += QStringLiteral("paragonu:");
        const QString a = DokSprzAsk_Show(text);
        return a == QLatin1String("V") || a == QLatin1String("R") ? a : QString();
    }
    ib7setNext(0, 1, QStringLiteral("ASKCONNECT"));
    return ib7ask(QStringLiteral("Dany kontrahent nie ma numeru NIP, możliwe jest tylko utworzenie rachunku "
                                 "uproszczonego. Czy kontynuować."),
                  100)
            == IB7_YES
        ? QStringLiteral("R")
        : QString();
}

// --- Approval ------------------------------------------------------------------------------------

std::int16_t app_ApproveDok()
{
    OpenDokRecord& d = OpenDok;
    if (!dok__RightIssue(d.RDOK) || !dok__RightEdit()) return 0;
    const bool repricing = dok__RepricingActive();
    if (repricing) {
        if (d.returnMode) {
            gp__PrepareReceipt();
            return 0;
        }
        if (ib7show(36, QStringLiteral("Czy potwierdzasz zatwierdzenie dokumentu i wykonanie globalnej przeceny ?"))
            != IB7_YES)
            return 0;
    } else if ((appSettings.ParamRoboczeProgramu & 16) != 0) {
        if (ib7show(36, QStringLiteral("Czy potwierdzasz zatwierdzenie dokumentu?"),
                    QStringLiteral("Do edycji dokumentów zatwierdzonych wymagane są odpowiednie uprawnienia. Proszę "
                                   "zawsze sprawdzać się, czy wszystkie dane na dokumencie przeznaczonym do "
                                   "zatwierdzenia są poprawne."))
            != IB7_YES)
            return 0;
    }
    // The silent save below writes only when bit 2 or 8 is set, so approval does not start without
    // one of them.
    if ((dok__LockCheck(1) & (2 | 8)) == 0) return 0;
    if (d.NUMER.trimmed().isEmpty() && d.archival != 0) {
        const QString n = ib7input(QStringLiteral("Podaj numer zatwierdzanego dokumentu archiwalnego"),
                                   QStringLiteral("Wpisz numer dokumentu."), QString());
        if (n.trimmed().isEmpty()) return 0;
        d.NUMER = n;
        app_FormWrite(hDokument, DK_NUMER, n);
    } else if (repricing && gp__Save() != 0) {
        return 0;
    }
    // Kept so that a failed save can put the old state back; otherwise the open document would
    // look approved while the table says otherwise.
    const QString previous = d.dokState;
    d.dokState = QString(d.prof.approveTo);
    // Set before the save because app_PrepareSave reads it to number the partner document. It is
    // cleared right after the save, whatever the result.
    d.dokFlags = static_cast<std::int16_t>(d.dokFlags | 4);
    const std::int16_t r = app_SaveDok(1);
    d.dokFlags = static_cast<std::int16_t>(d.dokFlags & ~4);
    if (repricing && tr4InJournal()) {
        // The receipt was not saved (refused, or stopped before its second half): the
        // run's first half is rolled back, never kept alone.
        tr4RollBack();
        b4_EndSet(-1);
        suiteBeep();
        ib7msg(QStringLiteral("Uwaga: wystąpiły nieprawidłowości przy zapisie dokumentów przeceny. Automatycznie "
                              "został przywrócony stan danych sprzed zapisu..."),
               64);
        gp__Switch(0);
        dok__SetEmpty();
        fnd__ShowList();
        return -1;
    }
    if (r != 0) {
        d.dokState = previous;
        if (repricing) {
            gp__Switch(0);
            fnd__ShowList();
        }
        return r;
    }
    if (repricing) {
        gp__LogAndPrint();
        gp__Switch(0);
        return r;
    }
    // Bit 1 prints after approval and bit 64 asks first: 1 prints at once, 65 prints only after a
    // yes. Archival documents are not printed here.
    const int print = appSettings.ParamWydruku;
    if ((print & 1) != 0 && d.prof.canPrint != 0 && d.archival == 0) {
        bool go = true;
        if ((print & 64) != 0) {
            g4holdEditor();
            go = ib7ask(QStringLiteral("Czy przesłać dokument na drukarkę?"), 100) == IB7_YES;
        }
        if (go) app_PrintDokument(0, 0);
    }
    if ((d.RDOK == QLatin1String("O") && (print & 512) != 0)
        || (d.RDOK != QLatin1String("O") && d.prof.issueSlip != 0 && (print & 256) != 0)) {
        // Transfers are governed by bit 512, other kinds by bit 256 together with their own
        // issueSlip setting. A slot of 0 or less means no report is set up, and nothing is sent.
        const int slot = app_PrintIndex(QStringLiteral("wyd"), 1);
        if (slot > 0) {
            // The first item of the setting names the report, and the second is passed on inside
            // the <PR ...> text.
            const QString text = appSettings.Wydruk[static_cast<std::size_t>(slot)];
            app_PrintDok(ut7item(text, 1), 0, QStringLiteral("<PR ") + ut7item(text, 2) + QStringLiteral(">"), 0);
        }
    }
    // Bit 2 opens a blank document of the same kind and bit 4 adds a question: 2 opens it at once,
    // 6 only after a yes.
    const int program = appSettings.ParamRoboczeProgramu;
    if ((program & 2) != 0
        && ((program & 4) == 0
            || ib7ask(QStringLiteral("Czy przygotować czysty formularz dla nowego dokumentu?"), 36) == IB7_YES))
        app_NewDok(d.RDOK, 0, 1);
    return r;
}

// --- Deletion ------------------------------------------------------------------------------------

std::int16_t app_DeleteDok()
{
    OpenDokRecord& d = OpenDok;
    if (dok__RepricingActive()
        && ib7ask(QStringLiteral("Skasowanie dokumentu spowoduje przerwanie przygotowywania globalnej przeceny. Czy "
                                 "kontynuować ?"),
                  36)
            != IB7_YES)
        return 0;
    // A document never stored has no record to delete, so it skips the rights and the confirmation
    // and only has its form emptied.
    if (d.IDF > 0 && d.recNo > 0) {
        if (d.prof.canDelete == 0) {
            suiteBeep();
            return 0;
        }
        if (hDokument == 0 || z4go(hDokument, d.recNo) != 0) return 0;
        const std::int32_t rec = d.recNo;
        // The issuer as documents store it, compared whole; an empty issuer is nobody's own.
        const QString issuer = z4readChars(hDokument, F_DK_KW).trimmed().toUpper();
        const bool own = !issuer.isEmpty() && issuer == a4scrambleUser().trimmed().toUpper();
        // Picks the one right that is needed, 0 meaning none. State decides before ownership: an
        // approved M needs 31 and an approved V or R with toReceipt needs 113 even from its
        // issuer. Elsewhere the issuer needs nothing and anyone else needs 30.
        std::int16_t right = 0;
        if (d.RDOK == QLatin1String("M") && d.dokState == QLatin1String("Z"))
            right = 31;
        else if (is(d.RDOK, "VR") && d.dokState == QLatin1String("Z") && d.toReceipt != 0)
            right = 113;
        else if (!own)
            right = 30;
        if (right != 0 && !a4checkRight(right)) return 0;
        if (ib7show(36, QStringLiteral("Czy potwierdzasz skasowanie dokumentu ?"), QStringLiteral("...")) != IB7_YES)
            return 0;
        // The same frame as a save: the lines given back under the save lock and the
        // journal, committed or rolled back at once.
        bool ok = false;
        // If the deletion throws, ok stays false and the document is treated as still stored.
        step([&] {
            db4KeepState keep(hDokument);
            ok = zap4Delete([] {
                     suiteBeep();
                     g4holdEditor();
                     ib7msg(trtext::saveFailed, 64);
                 })
                == 0;
        });
        releaseAll();
        // Put back so that showStoredAgain and the history removal below work on the record the
        // deletion started with.
        d.recNo = rec;
        if (!ok && zap4StoredChanged()) showStoredAgain();
        if (!ok) return 0;
    }
    // Ends the edit states before the form is emptied, so that no pending edit is left on a record
    // that no longer exists.
    step([] {
        if (c7editState(1, hDokument, -1) != 0) c7editState(1, hDokument, 0);
        x7stopEdit(hDokument);
        if (hTowDok != 0) x7stopEdit(hTowDok);
        z4flush(0);
    });
    fnd__HistRemoveDok(d.recNo);
    d.recNo = 0;
    dok__SetEmpty();
    return -1;
}

// A guard left set by one test would make app_NewDok return at once in the next.
void app_SaveResetForTests() { dokKind.kindGuard = false; }
