// Corrections of saved settlements: the start in mode 3, the working list of the corrected
// settlement's lines and the checks of the corrected quantities.

#include "programs/Rozlicz/RozKor.h"

#include "programs/Rozlicz/AP_INIT.h"
#include "programs/Rozlicz/RozOpts.h"
#include "programs/Rozlicz/RozPrep.h"
#include "programs/Rozlicz/RozSave.h"
#include "programs/Rozlicz/RozTblFrm.h"
#include "programs/Rozlicz/RozViews.h"
#include "programs/Rozlicz/rozfields.h"

#include "views/MV_C7.h"
#include "views/MV_G4.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_C4DLL.h"
#include "data/CB_ENGINE.h"
#include "data/CB_STATE.h"
#include "data/CB_USER.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/T3_DBF_R.h"
#include "data/dictionary.h"

#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"

#include "platform/forms/screen.h"

using namespace rozf;

namespace {

// Starts a correction of a saved settlement and guards the quantities typed into it. roz__Correct
// reads what it needs from the old settlement, switches to mode 3 and lets roz__PrepareCorrection
// copy the old lines into a fresh ROZTMP. Each copied line holds the settled quantity twice: DOZAM
// stays as the old value and DOKOR is the one corrected. roz__ValidateCorrection limits an entry
// and keeps the quantity and the difference in step, and roz__CorrectionChanged compares the two
// fields to tell whether anything was altered.
QString korText(const char* s) { return QString::fromUtf8(s); }

constexpr int kKorNote = 10;

const QString kAccess = korText("Problem z dostępem do tymczasowej bazy ROZTMP w katalogu roboczym.");

// One ROZTMP record for the current line of TOW_ROZ: false when the append fails.
bool appendCorrectionLine()
{
    // Source and target are both used at their current record: the caller moves TOW_ROZ, and this
    // only reads it.
    const dbHndl t = hRozTmp, l = hTowRoz;
    const QString lineBranch = z4readChars(l, 1);
    const std::int32_t idf = z4readLong(l, TR_IDF), idt = z4readLong(l, TR_IDT);
    if (rozseam::fault(QStringLiteral("roztmp-append")) || z4appendStart(t, 0) < 0) return false;
    z4writeStr(lineBranch, t, RT_IDLAN);
    z4writeLong(idf, t, RT_IDF);
    z4writeLong(z4readLong(l, TR_POZ), t, RT_POZ);
    z4writeLong(idt, t, RT_IDT);
    // When the lot's texts cannot be had, the date kept on the settlement line itself is used
    // instead.
    if (!roz__TmpLotTexts(lineBranch, idf, idt)) z4writeStr(z4readChars(l, TR_CDATA), t, RT_CDATAPZ);
    const Money settledBy = roz__ReadMoney(l, TR_ILOSC);
    z4writeDouble(roz__ReadMoney(l, TR_ILEDOST).toDouble(), t, RT_ILEDOST);
    // Returned and invoiced quantities start at zero, so in roz__ValidateCorrection the upper
    // limit of a fresh line is simply delivered less settled before.
    z4writeDouble(0.0, t, RT_ILEZWR);
    z4writeDouble(0.0, t, RT_ILEFAK);
    z4writeDouble(roz__ReadMoney(l, TR_ILESPRZ).toDouble(), t, RT_ILESPRZ);
    z4writeDouble(roz__ReadMoney(l, TR_ILEROZ).toDouble(), t, RT_ILEROZ);
    // Both fields get the same quantity, so a new correction begins with no difference and
    // roz__CorrectionChanged answers false until one is edited.
    z4writeDouble(settledBy.toDouble(), t, RT_DOZAM);
    z4writeDouble(settledBy.toDouble(), t, RT_DOKOR);
    z4writeDouble(roz__ReadMoney(l, TR_CENA).toDouble(), t, RT_CENA);
    z4writeLong(z4readLong(l, TR_VAT), t, RT_VAT);
    z4writeStr(z4readChars(l, TR_STATUS), t, RT_STATUS);
    return z4append(t) > 0;
}

} // namespace

void roz__Correct()
{
    // A correction can start from the list or from a settlement in view. In modes 2 and 3 the
    // record is 0 and the command only beeps, as it does for a settlement whose number is 0.
    const std::int32_t rec = (RozView.mode == 0 || RozView.mode == 1) ? roz__CurrentRec() : 0;
    if (rec <= 0 || hRozlicz == 0 || z4go(hRozlicz, rec) != 0 || z4readLong(hRozlicz, RZ_IDR) == 0) {
        suiteBeep();
        return;
    }
    // What the form shows of the corrected settlement, read before mode 3 clears the form.
    const QString branch = z4readChars(hRozlicz, RZ_IDLAN);
    const std::int32_t idr = z4readLong(hRozlicz, RZ_IDR), idd = z4readLong(hRozlicz, RZ_IDD);
    const QString number = z4readStr(hRozlicz, RZ_NUMER).trimmed();
    const QString date = z4readDateText(hRozlicz, RZ_DATA);
    const QString group = slow4getText(branch, 11, z4readLong(hRozlicz, RZ_GRUPA), 6);
    if (hRozTmp != 0) {
        // The working list shows nothing until the correction's lines are made.
        z4setFilterExpr(hRozTmp, QString());
        QString tag = QStringLiteral("TvNAZWA");
        z4setRange(hRozTmp, RANGE_KEYS, tag, QString(QChar(31)), QString(QChar(31)));
    }
    roz__SetMode(3);
    // The switch can fail to reach mode 3; the state of the settlement shown is then left alone.
    if (RozView.mode != 3) return;
    // The correction is a new settlement, so its own number is 0 and the old one is kept only as
    // the number it corrects.
    RozView.settlementId = 0;
    RozView.correctedId = idr;
    RozView.changed = false;
    RozView.lineCount = 0;
    RozView.status = QChar(31);
    RozView.flagsDigit = 0;
    // Stays 0 when the supplier is not found. The beep tells of it, and the correction goes on
    // with an empty name.
    std::int32_t supplier = 0;
    QString name;
    if (hOsoby != 0 && z4seek(hOsoby, QStringLiteral("DkIddk"), dbf4keyDkIDDK(branch, idd)) == 0
        && z4readLong(hOsoby, OS_IDDK) == idd) {
        supplier = z4readLong(hOsoby, OS_IDDK);
        name = z4readStr(hOsoby, OS_NAZWA);
    } else {
        suiteBeep();
    }
    roz__PrepareCorrection(idr, supplier);
    rozMemoClear(hRozlicz);
    const QString note = korText("Korekta do rozliczenia ") + number + korText(" z dnia ") + date;
    // Padded to seven digits: supplier 42 is shown as 0000042.
    c7writeJ(QStringLiteral("%1").arg(supplier, 7, 10, QLatin1Char('0')), 1, hRozlicz, RZ_IDD);
    c7writeJ(name, 1, hRozlicz, 20);
    c7writeJ(group, 1, hRozlicz, 21);
    c7writeJ(note, 1, hRozlicz, kKorNote);
    rozMemoSet(note, hRozlicz);
    c7writeJ(fm4todayText(), 1, hRozlicz, RZ_DATA);
    // The group was carried over as text and is turned back into a number here, looked up under
    // the current branch and not the one of the old settlement.
    RozView.group = slow4findNrPrefix(fl4.branchId, 11, group, 6);
    c7setFocus(1, hRozlicz, kKorNote);
    // If editing cannot start, the program goes back to the list instead of staying in mode 3 with
    // a form that takes no input.
    if (c7startEdit(1, hRozlicz) != 0) roz__SetMode(0);
}

std::int16_t roz__PrepareCorrection(std::int32_t idr, std::int32_t supplier)
{
    if (idr == 0) return 0;
    roz__MarkLast(supplier);
    // The lines grid is emptied before its file is made anew, so it does not hold on to rows of
    // the old one; the refresh after that shows the new table.
    g4clear(rozLinesTable);
    if (rozseam::fault(QStringLiteral("roztmp-create")) || dbf4openRozTmp(hRozTmp, ROZTMP_RECREATE) == 0) {
        ib7box(16, kAccess, korText("Bez dostępu do tej bazy przygotowanie korekty rozliczenia nie jest możliwe."), 0,
               0);
        return 0;
    }
    if (RozTblFrm* w = rozWindow()) w->DTable2->refresh();
    const QString wait = korText("Trwa przygotowywanie korekty rozliczenia...") + QStringLiteral("\r\n\r\n");
    ib7showWait(wait);
    forms::WaitCursor hourglass;
    const dbHndl t = hRozTmp;
    z4hideDeleted(t, -1);
    // The lines are appended with the indexes closed, and roz__TmpIndexed takes over once they are
    // all in, so the order tags cannot be relied on during the copying.
    fl4closeIndexes(t, nullptr, false);
    // Flushing is turned down for the mass append and the old setting kept. Every way out from
    // here must put it back: the failure below does so itself, the normal end hands the value to
    // roz__TmpIndexed.
    const int flushBefore = cb::code4fileFlush(dbEngine, 0);
    std::int32_t written = 0;
    {
        db4KeepState keep(hTowRoz);
        // Documents and goods are kept along with the lines, so that any move made in them while
        // the lines are copied does not outlast this block.
        db4KeepState keepDoc(hDokument), keepGoods(hTowHurt);
        z4hideDeleted(hTowRoz, -1);
        z4setFilterExpr(hTowRoz, QString());
        QString tag = QStringLiteral("TrIDR");
        // Lines 1 to 998: the key without a line is below every line's.
        if (z4setRange(hTowRoz, RANGE_KEYS, tag, dbf4keyTrIDR(fl4.branchId, idr, 0),
                       dbf4keyTrIDR(fl4.branchId, idr, ROZ_CORRECTION_LINES))
            >= 0) {
            for (std::int16_t r = z4top(hTowRoz); r == 0; r = z4skip(hTowRoz, 1)) {
                // The first failed append ends the copying: the flush setting is restored and the
                // wait box closed before the message about space.
                if (!appendCorrectionLine()) {
                    cb::code4fileFlush(dbEngine, flushBefore);
                    ib7close();
                    roz__TmpOutOfSpace();
                    return 0;
                }
                // Counted only after a successful append, so the total passed on equals the
                // records really in the list. The spinner moves at every fiftieth.
                if (++written % 50 == 0) ib7showWait(wait + ut7spinner());
            }
        }
    }
    // What the corrected settlement settled is shown, not edited.
    roz__TmpIndexed(wait, flushBefore, 16, written);
    return 0;
}

// Handles two cells of the row: DOKOR takes the corrected quantity itself, 31 the difference from
// the old one. Returns 0 for other cells or modes, 1 when the text gives no quantity, and 2 with
// the accepted value in evntS[1]. With 10 delivered, 4 settled before and 3 settled by this
// settlement, typing 8 into DOKOR is cut to 6, and the difference cell gets 3.
std::int16_t roz__ValidateCorrection()
{
    const int field = evntI[2];
    if (RozView.mode != 3 || (field != RT_DOKOR && field != 31)) return 0;
    const dbHndl t = hRozTmp;
    const std::optional<Money> entered = roz__TypedQty(evntS[0], field == 31 ? RT_DOKOR : field);
    if (!entered) return 1;
    const Money typed = roz__UnitRounded(*entered);
    const Money delivered = roz__ReadMoney(t, RT_ILEDOST), returned = roz__ReadMoney(t, RT_ILEZWR),
                before = roz__ReadMoney(t, RT_ILEROZ), settledBy = roz__ReadMoney(t, RT_DOZAM);
    // The lower limit first: a lot delivered less than settled before keeps its settled
    // quantity from going below zero.
    Money lower = -before, upper = delivered - returned - before;
    // For the difference both limits move down by the old quantity. With the same numbers -4 to 6
    // becomes -7 to 3, so typing 8 as a difference gives 3 and again a corrected quantity of 6.
    if (field == 31) {
        lower -= settledBy;
        upper -= settledBy;
    }
    Money q = typed;
    if (q < lower) q = lower;
    // The upper limit is applied last and wins if the two cross, which happens when delivered less
    // returned is below zero.
    if (q > upper) q = upper;
    const Money difference = field == 31 ? q : q - settledBy;
    const Money shouldBe = settledBy + difference;
    // Only the partner of the typed cell is written here; the typed one gets its value through
    // evntS[1].
    g4putCell(roz__QtyText(field == 31 ? shouldBe : difference), rozLinesTable, field == 31 ? RT_DOKOR : 31);
    // The line's values are worked out from the difference, not from the whole corrected quantity,
    // because the correction settles only the change.
    roz__LineValues(roz__ReadMoney(t, RT_CENA), difference, std::int16_t(z4readLong(t, RT_VAT)));
    // What is left of the lot after the correction: in the example 10 - 4 - 6 gives 0.
    g4putCell(roz__QtyText(delivered - before - shouldBe), rozLinesTable, 30);
    evntS[1] = roz__QtyText(q);
    return 2;
}

bool roz__CorrectionChanged()
{
    if (hRozTmp == 0) return false;
    forms::WaitCursor hourglass;
    db4KeepState keep(hRozTmp);
    // Filter and range are both lifted so that an edited line hidden from the grid still counts.
    // The kept state brings them back on either return.
    z4setFilterExpr(hRozTmp, QString());
    QString tag = QStringLiteral("TvNAZWA");
    z4setRange(hRozTmp, RANGE_NONE, tag, QString(), QString());
    // Stops at the first line whose two quantities differ. A quantity changed and then typed back
    // to its old value does not count as a change.
    for (std::int16_t r = z4top(hRozTmp); r == 0; r = z4skip(hRozTmp, 1))
        if (roz__ReadMoney(hRozTmp, RT_DOKOR) != roz__ReadMoney(hRozTmp, RT_DOZAM)) return true;
    return false;
}
