/*
 * Carries a new settlement or a correction from the form into the tables while the form's own
 * write runs. roz__ConfirmSave asks, and Roz_Zapisz_P checks the form, fills g_form and begins the
 * save; roz__WriteHeader then stores its part, and roz__HeaderWritten or roz__HeaderFailed ends
 * it. g_formSaving is true from a successful begin to that end, and the later handlers leave the
 * save alone without it. Once begun, a save must reach roz__SaveEnd exactly once, with false on
 * failure. g_saved hands the stored record to roz__Approve, which starts the write and shows the
 * result.
 */
#include "programs/Rozlicz/later_parts.h"

#include "programs/Rozlicz/AP_INIT.h"
#include "programs/Rozlicz/RozKor.h"
#include "programs/Rozlicz/RozSave.h"
#include "programs/Rozlicz/RozViews.h"
#include "programs/Rozlicz/rozfields.h"

#include "trade/T_TRANS.h"
#include "data/killpoint.h"

#include "views/MV_C7.h"
#include "views/MV_ENG7X.h"
#include "views/MV_G4.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_STATE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/dictionary.h"

#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"

using namespace rozf;

namespace {

QString formText(const char* s) { return QString::fromUtf8(s); }

// The save the form's write carries from event 33 to event 36.
RozSave g_form;
bool g_formSaving = false;
std::int32_t g_saved = 0;

bool editing() { return RozView.mode == 2 || RozView.mode == 3; }

// The prepared lines of ROZTMP in name order.
void collectLines(RozSave& s)
{
    db4KeepState keep(hRozTmp);
    // Cleared so that rows hidden by a filter are saved too.
    z4setFilterExpr(hRozTmp, QString());
    QString tag = QStringLiteral("TvNAZWA");
    z4setRange(hRozTmp, RANGE_NONE, tag, QString(), QString());
    for (std::int16_t r = z4top(hRozTmp); r == 0; r = z4skip(hRozTmp, 1)) {
        RozSaveLine l;
        l.idt = z4readLong(hRozTmp, RT_IDT);
        l.idf = z4readLong(hRozTmp, RT_IDF);
        l.poz = z4readLong(hRozTmp, RT_POZ);
        l.vat = z4readLong(hRozTmp, RT_VAT);
        l.status = z4readChars(hRozTmp, RT_STATUS);
        l.cena = roz__ReadMoney(hRozTmp, RT_CENA);
        l.ilesprz = roz__ReadMoney(hRozTmp, RT_ILESPRZ);
        l.iledost = roz__ReadMoney(hRozTmp, RT_ILEDOST) - roz__ReadMoney(hRozTmp, RT_ILEZWR);
        const Money dozam = roz__ReadMoney(hRozTmp, RT_DOZAM);
        // Mode 3 saves a difference: a line settled at 5 and corrected to 3 gives qty -2. Mode 2
        // takes RT_DOZAM as it is.
        l.qty = RozView.mode == 3 ? roz__ReadMoney(hRozTmp, RT_DOKOR) - dozam : dozam;
        // A correction's line was settled before by what the corrected settlement left,
        // so that correcting the correction holds its quantities within the lot.
        l.ileroz = roz__ReadMoney(hRozTmp, RT_ILEROZ) + (RozView.mode == 3 ? dozam : Money());
        s.lines.push_back(l);
    }
}

} // namespace

std::int16_t Roz_Zapisz_P()
{
    if (!editing()) return 0;
    const dbHndl h = hRozlicz;
    // The row still in the editor must reach ROZTMP first, because collectLines reads the
    // quantities from that table; a row that cannot be written stops the save.
    if (rozLinesTable > 0 && g4flushRow(rozLinesTable) != 0) return -1;
    const std::int32_t idd = std::int32_t(ut7val(c7readJ(1, h, RZ_IDD)));
    if (idd == 0) return -1;
    if (c7readJ(1, h, 22).trimmed().isEmpty()) c7writeJ(slow4defaultText(fl4.branchId, 2, 0, 6), 1, h, 22);
    if (RozView.lineCount == 0) {
        ib7msg(formText("Rozliczenie bez rozliczanych pozycji. Nie można zapisać takiego rozliczenia."), 16);
        return -1;
    }
    if (RozView.mode == 3 && !roz__CorrectionChanged()) {
        ib7msg(formText("Korekta rozliczenia bez korygowanych pozycji. Nie można zapisać takiego rozliczenia."), 16);
        return -1;
    }
    // Yes fills in today's date and the checks go on with it; another answer puts the focus on the
    // date and refuses the save.
    if (fm4textDateValue(c7readJ(1, h, RZ_DATA)) <= 0) {
        if (ib7ask(formText("Rozliczenie niekompletne (brak daty wystawienia).") + QStringLiteral("\r\n")
                       + formText("Czy wpisać dzisiejszą datę ?"),
                   100)
            != IB7_YES) {
            c7setFocus(1, h, RZ_DATA);
            return -1;
        }
        c7writeJ(fm4todayText(), 1, h, RZ_DATA);
    }
    if (c7readJ(1, h, 20).trimmed().isEmpty()) {
        ib7note(formText("Nie podano dostawcy ... zapis rozliczenia nie jest możliwy."));
        c7setFocus(1, h, 20);
        return -1;
    }
    if (c7readJ(1, h, 21).trimmed().isEmpty()) {
        suiteBeep();
        ib7note(formText("Nie podano grupy rozliczeniowej ... zapis rozliczenia nie jest możliwy."));
        c7setFocus(1, h, 21);
        return -1;
    }
    RozSave& s = g_form;
    // g_form outlives each save and collectLines appends to it, so without a fresh object the
    // lines of a refused attempt would be collected again.
    s = RozSave();
    s.branch = fl4.branchId;
    s.date = fm4dateFromText(c7readJ(1, h, RZ_DATA));
    s.supplier = idd;
    s.group = slow4findNrPrefix(fl4.branchId, 11, c7readJ(1, h, 21), 6);
    s.plat = slow4findNrPrefix(fl4.branchId, 2, c7readJ(1, h, 22), 6);
    s.correctedId = RozView.correctedId;
    s.status = RozView.status;
    s.correction = RozView.mode == 3;
    s.nonZeroOnly = (rozSettings.ParamRozliczen & 1) != 0;
    const RozSums& sums = roz__LastSums();
    s.sumBF = sums.grossF;
    s.sumNF = sums.netF;
    s.sumBKW = sums.grossP;
    s.lastSettlement = roz_lastSettlement;
    collectLines(s);
    if (roz__SaveBegin(s) != 0) return -1;
    // The form's blank append that follows gets its NEW entry in the journal.
    if (tr4ArmAppend(h) != 0) {
        // roz__SaveBegin has succeeded by now, so the save has to be closed here; g_formSaving is
        // still false and no later handler would do it.
        roz__SaveEnd(false);
        return -1;
    }
    g_formSaving = true;
    return 0;
}

namespace {

// Nothing of the new settlement is written: the form leaves its edit.
void dropNew(dbHndl h)
{
    z4flush(hRozlicz);
    if (hRozTmp != 0) z4flush(hRozTmp);
    // Read before the state is reset, because afterwards nothing would tell that x7stopEdit is
    // due.
    const bool edited = c7editState(1, h, -1) != C7E_NONE;
    c7editState(1, h, C7E_NONE);
    if (edited) x7stopEdit(h);
}

} // namespace

std::int16_t roz__ConfirmSave(dbHndl h)
{
    if (h == 0 || h != hRozlicz) return 0;
    // With roz_approving set the question is skipped and the checks alone decide.
    if (roz_approving) return Roz_Zapisz_P();
    if (editing()) {
        const bool correction = RozView.mode == 3;
        const ib7Answer a = ib7show(
            99 | IB7_DESC,
            QStringLiteral("\r\n")
                + (correction ? formText("Czy zatwierdzić i zapisać korektę rozliczenia ?")
                              : formText("Czy zatwierdzić i zapisać rozliczenie ?")),
            correction
                ? formText("Korekta rozliczenia po zapisaniu będzie wyglądała jak zwykłe rozliczenie, będzie można "
                           "ją wydrukować. Korekty nie będzie można już edytować, dalsze korekty będą możliwe.")
                : formText("Rozliczenie po zapisaniu zostanie wydrukowane. Nie będzie można go już edytować."));
        if (a == IB7_YES) return Roz_Zapisz_P() != 0 ? -1 : 0;
        if (a == IB7_CANCEL) return -1;
    }
    // Reached on No, and also when the window is in neither mode 2 nor mode 3; Cancel has already
    // returned -1 with the edit kept.
    dropNew(h);
    return 1;
}

bool roz__DropUnsettledAtEnd()
{
    if (!editing() || hRozTmp == 0) return false;
    // A quantity still in the lines' editor counts as typed.
    if (rozLinesTable > 0 && g4flushRow(rozLinesTable) != 0) return false;
    roz__Sums(1);
    const RozSums& s = roz__LastSums();
    // Lines counted in zero do not matter; a single line in below or above is enough to keep the
    // settlement.
    if (s.below != 0 || s.above != 0) return false;
    dropNew(hRozlicz);
    return true;
}

void roz__WriteHeader(dbHndl h)
{
    if (h == 0 || h != hRozlicz || !g_formSaving) return;
    const std::int32_t rec = tr4ArmedAppend();
    bool ok = rec != -1;
    if (ok) killpoint::reached("roz-header-new");
    g_form.note = rozMemoText();
    g_form.notePending = false; // written by rozMemoWrite before
    ok = ok && roz__SaveHeader(g_form) == 0;
    if (!ok) {
        // Lowered before the end, so that roz__HeaderWritten or roz__HeaderFailed, should either
        // follow, does not end the same save twice.
        g_formSaving = false;
        roz__SaveEnd(false);
        return;
    }
    c7writeJ(g_form.number, 1, h, RZ_NUMER);
}

void roz__HeaderWritten(dbHndl h)
{
    if (h == 0 || h != hRozlicz || !g_formSaving) return;
    g_formSaving = false;
    killpoint::reached("roz-header");
    // Another result leaves g_saved alone, so roz__Approve, which emptied it beforehand, gets 0
    // and shows nothing.
    if (roz__SaveEnd(true) == ROZ_SAVED) g_saved = g_form.rec;
}

void roz__HeaderFailed(dbHndl h)
{
    if (h == 0 || h != hRozlicz) return;
    tr4ArmedAppend();
    if (!g_formSaving) return;
    g_formSaving = false;
    roz__SaveEnd(false);
}

std::int32_t roz__TakeSaved()
{
    const std::int32_t r = g_saved;
    g_saved = 0;
    return r;
}

void roz__AfterSave(std::int32_t rec)
{
    if (rec <= 0) return;
    roz__Show(rec);
    if (rozListTable > 0) g4refreshFrom(rozListTable, rec);
    if (ib7ask(formText("Czy wydrukować dokumenty rozliczenia?"), 36) == IB7_YES) roz__Print(rec);
}

void roz__Approve()
{
    if (!editing() || hRozlicz == 0) return;
    // A record left from an earlier write is thrown away; otherwise a write that saves nothing
    // would show that old settlement as its own.
    roz__TakeSaved();
    // The form's events run the handlers above inside this call, so g_saved is already filled when
    // it returns.
    if (c7writeRow(1, hRozlicz) != 0) return;
    roz__AfterSave(roz__TakeSaved());
}
