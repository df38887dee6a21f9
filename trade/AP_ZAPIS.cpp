#include "trade/AP_ZAPIS.h"

#include "trade/AP_DOKUMENT.h"
#include "trade/AP_TOWZAP.h"
#include "trade/T3_HIST.h"
#include "trade/T3_ROZL.h"
#include "trade/T3_TM.h"
#include "trade/T_NUMDOK.h"
#include "trade/T_NUMKAS.h"
#include "trade/T_TRANS.h"
#include "trade/dokconn.h"
#include "trade/dokfields.h"
#include "trade/kasfields.h"
#include "trade/dokkinds.h"
#include "data/killpoint.h"
#include "trade/opendok.h"
#include "trade/texts.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_COUNT.h"
#include "data/CB_LOCKS.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/T3_DEF.h"
#include "data/dictionary.h"
#include "platform/system/sysclock.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"
#include "ui/T_ACCESS.h"
#include "views/g4editor.h"

#include <QThread>

#include <cmath>
#include <functional>
#include <optional>

namespace {

// Dictionary fields.
constexpr int F_SL_FLAG = 5;
constexpr int F_SL_TEXT1 = 6;
constexpr int F_SL_TEXT2 = 7;
constexpr int kPaymentGroup = 2;
constexpr int kAccountGroup = 8;
constexpr int kDeskGroup = 12;
const QString kUnapprovedDate = QStringLiteral("20991230");
const QString kDeletedDate = QStringLiteral("19000101");

bool g_failed = false;
std::int32_t g_refusedAtBegin = 0; // the count of refused numeric writes when the save began
bool g_kasaWritten = false; // the save wrote or removed a cash record
bool g_inFrame = false; // between zap4Begin and zap4End
std::int16_t g_zapisz = -1; // the header and line save of this frame: 0 written to its end
bool g_storedChanged = false; // the last save was refused: another station changed the document

Money toMoney(double v) { return Money::fromDouble(v).value_or(Money()); }
bool is(const QString& kind, const char* letters)
{
    return kind.size() == 1 && QString::fromLatin1(letters).contains(kind.at(0));
}
QString today() { return fm4today(); }
QString dayOf(const QString& date) { return fm4dayNumber(fm4dateValue(date)); }

void progress(const QString& text)
{
    if (dok__hooks().progress) dok__hooks().progress(text);
}

void writeCheck(const QChar phase, std::int16_t counter)
{
    z4writeStr(QString(phase) + QStringLiteral("%1").arg(counter, 3, 10, QLatin1Char('0')), hDokument, F_DK_CHECK);
    killpoint::reached("save-phase", phase.unicode() - 'A' + 1);
}

// The payment form's FLAG: the form is paid at once.
bool paymentFormIsCash(std::int32_t form)
{
    const QString flag = slow4getText(OpenDok.IDLAN, kPaymentGroup, form, F_SL_FLAG).trimmed();
    return !flag.isEmpty() && !flag.startsWith(QLatin1Char('?'));
}

// Takes the cash section, waiting (without a way out) while another station holds it.
bool takeCashSection()
{
    bool waited = false;
    for (;;) {
        QString user = zap4HolderName(), station = fl4.workstation;
        std::int16_t minutes = 1;
        const std::int16_t r = b4_BeginSet(B4_KASA, minutes, user, station, trtext::kasaSection + OpenDok.NUMER);
        if (r == 0) break;
        if (r != B4_HELD) return false;
        if (!waited)
            ib7showWait(trtext::kasaLockTitle,
                        trtext::kasaLockText1 + user + trtext::station + station + trtext::kasaLockText2);
        waited = true;
        QThread::msleep(static_cast<unsigned long>(10 + std::rand() % 200));
    }
    if (tr4LogLock(2, b4_Counter(B4_KASA), zap4HolderName(), fl4.workstation) != 0) {
        b4_EndSet(B4_KASA);
        return false;
    }
    if (waited) {
        QThread::msleep(300);
        ib7close();
    }
    return true;
}

} // namespace

QString zap4HolderName()
{
    const QString full = a4User.USERFULLNAME.trimmed();
    return full.isEmpty() ? a4User.USERNAME : full;
}

bool zap4TakeSection(std::int32_t bit, std::int16_t minutes, const QString& description, const ZapSectionBox& box)
{
    for (;;) {
        QString user = zap4HolderName(), station = fl4.workstation;
        std::int16_t m = minutes;
        const std::int16_t r = b4_BeginSet(bit, m, user, station, description);
        if (r == 0) {
            if (tr4LogLock(bit, b4_Counter(bit), zap4HolderName(), fl4.workstation) == 0) return true;
            b4_EndSet(bit);
            return false;
        }
        if (r != B4_HELD) return false;
        suiteBeep();
        ib7setNext(0, 1, box.help);
        const ib7Answer a
            = ib7show(4 + 32 + IB7_DESC, box.question, box.busyLead + user + trtext::station + station + box.busyTail);
        if (a == IB7_NO) return false;
    }
}

void zap4SaveFailed() { g_failed = true; }
// A numeric write of the save refused as too wide for its field (its box named it) fails
// the whole save: no document is kept with a value other than the one worked out.
bool zap4HasFailed() { return g_failed || tow__SaveFailed() || z4refusedWrites() != g_refusedAtBegin; }

// --- The preparation ------------------------------------------------------------------------
std::int16_t dok__ZapiszMinutes(std::int32_t lines, bool ownDescription)
{
    if (ownDescription) return 6;
    if (lines <= 10) return 1;
    if (lines <= 30) return 4;
    if (lines <= 100) return 6;
    if (lines <= 500) return 12;
    return static_cast<std::int16_t>(std::nearbyint(static_cast<double>(lines) * 12.0 / 500.0));
}

std::int16_t dok__ZapiszStart(const QString& description)
{
    OpenDokRecord& d = OpenDok;
    const bool documentSave = description.isEmpty();
    if (documentSave && d.recNo > 0 && hDokument != 0) {
        std::int32_t rec = d.recNo;
        if (z4lockTest(hDokument, rec) == 0 && z4lock(hDokument, d.recNo) != 0) {
            ib7msg(trtext::saveRecordLocked, 16);
            return 1;
        }
    }
    // A global re-pricing's receipt is saved inside the run's journal and section.
    const bool repricing = dok__RepricingActive() && tr4InJournal();
    if (!repricing && tr4Begin(1, documentSave ? trtext::journalSaveDescription + d.NUMER : description) != 0) return 1;
    const QString user = zap4HolderName();
    const QString station = fl4.workstation;
    const std::int16_t minutes = dok__ZapiszMinutes(dokLines.count, !documentSave);
    QString lockDescription = description;
    if (lockDescription.isEmpty()) lockDescription = d.NUMER;
    if (lockDescription.isEmpty()) lockDescription = df4kindText(d.RDOK, 0);
    if (!repricing) {
        bool retried = false;
        for (;;) {
            QString holder = user, holderStation = station;
            std::int16_t m = minutes;
            const std::int16_t r = b4_BeginSet(B4_DOK, m, holder, holderStation, lockDescription);
            if (r == 0) break;
            if (r != B4_HELD) return 1;
            suiteBeep();
            ib7setNext(0, 1, QStringLiteral("PRAPPLOCK"));
            const ib7Answer a
                = ib7show(4 + 16, trtext::saveLockTitle,
                          trtext::saveLockText1 + holder + trtext::station + holderStation + trtext::saveLockText2);
            if (a != IB7_YES) return 1;
            retried = true;
        }
        if (tr4LogLock(1, b4_Counter(B4_DOK), user, station) != 0) return 1;
        if (retried) QThread::msleep(300);
    }
    // The save reads what the other stations wrote last.
    z4refresh(0);
    // A stored document is written only over what this station loaded or saved last: the
    // edit locks may have gone with a refused or rolled-back save, and another station may
    // have saved, approved or deleted the document since.
    g_storedChanged = false;
    if (documentSave && d.recNo > 0 && hDokument != 0) {
        const bool gone = z4go(hDokument, d.recNo) != 0 || z4deleted(hDokument) != 0;
        if (gone || dbf4dokVersion(hDokument) != d.saveCount) {
            g_storedChanged = true;
            ib7msg(trtext::documentChanged, 64);
            return 1;
        }
    }
    return 0;
}

bool zap4StoredChanged() { return g_storedChanged; }

void zap4KeepEditLocks()
{
    const OpenDokRecord& d = OpenDok;
    // A refusal because another station changed the document ends the editing instead.
    if ((d.dokFlags & 1) != 0 || (d.dokFlags & (2 | 8)) == 0 || g_storedChanged) return;
    const auto keep = [](dbHndl h, std::int32_t rec) {
        if (h == 0 || rec <= 0) return;
        std::int32_t held = rec;
        if (z4lockTest(h, held) == 0) z4lock(h, rec);
    };
    if (d.prof.partyMode == 1) keep(hOsoby, d.partyRecNo);
    keep(hDokument, d.recNo);
}

// --- Small steps ------------------------------------------------------------------------------
void dok__StampTime()
{
    const QDateTime now = sysclock::now();
    z4writeStr(fm4dayNumber(fm4dateValue(today())), hDokument, F_DK_CDE);
    const QString ge = QString(QChar(48 + now.time().hour())) + QChar(48 + now.time().minute());
    z4writeStr(ge, hDokument, F_DK_GE);
}

void dok__SetNalTyp(Money gross, std::int32_t konto)
{
    const OpenDokRecord& d = OpenDok;
    if (d.toReceipt != 0 || d.prof.duesMode == 0) {
        z4writeStr(QString(), hDokument, F_DK_NALTYP);
        return;
    }
    QString letter = QStringLiteral("_");
    if (d.prof.payMode == 2)
        letter = QStringLiteral("G");
    else if (d.prof.payMode == 1 && paymentFormIsCash(z4readLong(hDokument, F_DK_PLATNOSC)))
        letter = QStringLiteral("G");
    const bool negative = gross.isNegative();
    QString sign;
    if (d.prof.duesMode == 1)
        sign = negative ? QStringLiteral("-") : QStringLiteral("+");
    else
        sign = negative ? QStringLiteral("+") : QStringLiteral("-");
    z4writeStr(QStringLiteral("N") + letter + sign, hDokument, F_DK_NALTYP);
    z4writeLong(konto, hDokument, F_DK_KONTO);
}

std::int32_t dok__CashDesk(const QString& login)
{
    if (login.trimmed().isEmpty()) return 0;
    const int n = slow4findNr(fl4.branchId, kDeskGroup, login, F_SL_TEXT1);
    return n > 0 ? n : 0;
}

// --- The cash document ------------------------------------------------------------------------
std::int16_t dok__KasaGen(Money& amount, std::int32_t konto)
{
    OpenDokRecord& d = OpenDok;
    if (d.dokState == QLatin1String("S") || d.toReceipt != 0 || d.prof.payMode == 0 || hKasa == 0) {
        amount = Money();
        return 0;
    }
    d.kasaNote.clear();
    const bool cash = d.prof.payMode == 2 || paymentFormIsCash(z4readLong(hDokument, F_DK_PLATNOSC));
    const bool liability = d.prof.duesMode == 2;
    if (liability) amount = -amount;
    const QString user = a4User.USERNAME;
    const std::int32_t desk = dok__CashDesk(user);
    const QString accountName = slow4getText(d.IDLAN, kAccountGroup, konto, F_SL_TEXT1);
    const QString note = trtext::kasaToDesk + user + trtext::kasaToAccount + accountName
        + (amount > Money() ? trtext::kasaIn : trtext::kasaOut) + QStringLiteral("\n") + trtext::kasaAmount
        + fm4money(amount.isNegative() ? -amount : amount) + trtext::kasaCurrency;
    const bool found = z4seek(hKasa, QStringLiteral("KasIdf"), dbf4keyKasIdf(d.IDLAN, d.IDF, QStringLiteral("K"))) == 0;
    const std::int32_t rec = found ? z4recNo(hKasa) : 0;
    const auto refuse = [&] {
        amount = Money();
        return std::int16_t(-1);
    };
    // A failure leaves the cash section held as well: the save's end rolls back what was
    // written under it first and ends it after.
    const auto failed = [&] {
        zap4SaveFailed();
        return refuse();
    };
    if (!found) {
        if (!cash || amount.isZero()) return refuse();
        if (desk == 0) {
            ib7msg(trtext::kasaNoDesk, 16);
            return refuse();
        }
    }
    g_kasaWritten = true;
    if (!takeCashSection()) {
        zap4SaveFailed();
        return refuse();
    }
    const QString kind = d.prof.kindClass == 3 ? d.srcKind : d.RDOK;
    // A goods issue's cash is its sales document's: while the approval of the pair runs,
    // that document's number is the one prepared for it, not yet the second number.
    const QString number = d.prof.kindClass != 3 ? d.NUMER : d.connNumer.isEmpty() ? d.NUMER2 : d.connNumer;
    if (!found) {
        const QString date = today();
        const QString deskCode = slow4getText(d.IDLAN, kDeskGroup, desk, F_SL_TEXT2);
        QString numwew;
        // Numbered for the date it is stored with (its CDATA, the document's date).
        const QString kasNumber = Num_NewKasNumber(
            d.IDLAN, amount > Money() ? QStringLiteral("+") : QStringLiteral("-"), deskCode, d.DATA, numwew);
        // No number (the last one cannot be told, its message shown): the whole save fails.
        if (kasNumber.isEmpty()) return failed();
        const std::int16_t start = z4appendStart(hKasa, 0);
        if (start != 0) {
            ib7msg(trtext::kasaAppendStart + QString::number(start) + trtext::kasaAppendStartEnd, 16);
            return failed();
        }
        z4blank(hKasa);
        z4writeStr(d.IDLAN, hKasa, F_KS_IDLAN);
        z4writeLong(d.IDF, hKasa, F_KS_IDF);
        z4writeLong(konto, hKasa, F_KS_KONTO);
        z4writeLong(desk, hKasa, F_KS_STKAS);
        z4writeStr(QStringLiteral("1"), hKasa, F_KS_FLAGS);
        z4writeStr(kasNumber, hKasa, F_KS_NUMER);
        z4writeStr(numwew, hKasa, F_KS_NUMWEW);
        z4writeStr(a4scrambleUser(), hKasa, F_KS_KW);
        z4writeStr(dayOf(date), hKasa, F_KS_CDATAW);
        z4writeStr(amount > Money() ? QStringLiteral("K+N") : QStringLiteral("K-N"), hKasa, F_KS_TYP);
        z4writeDouble(amount.toDouble(), hKasa, F_KS_KWOTA);
    } else {
        if (tr4LogRec(hKasa, rec) != 0 || z4go(hKasa, rec) != 0) return failed();
        const Money old = toMoney(z4readDouble(hKasa, F_KS_KWOTA));
        if (!cash) {
            const QString oldNumber = z4readStr(hKasa, F_KS_NUMER);
            z4delete(hKasa);
            if (z4flushRec(hKasa) < 0) return failed();
            // The cash section stays held up to the save's commit (see below).
            if (d.prof.payMode < 2) d.kasaNote = trtext::kasaDeleted1 + oldNumber + trtext::kasaDeleted2;
            amount = liability ? old : -old;
            return 0;
        }
        z4writeStr(amount > Money() ? QStringLiteral("K+N") : QStringLiteral("K-N"), hKasa, F_KS_TYP);
        z4writeDouble(amount.toDouble(), hKasa, F_KS_KWOTA);
        amount = amount - old;
    }
    z4writeStr(dayOf(d.DATA), hKasa, F_KS_CDATA);
    z4writeLong(0, hKasa, F_KS_IDKP);
    if (d.prof.partyMode == 1) z4writeLong(d.IDDK2, hKasa, F_KS_IDDK);
    z4writeStr(trtext::kasaFor + df4kindText(kind, 1) + QStringLiteral(": ") + number, hKasa, F_KS_OPIS);
    z4writeStr(kind, hKasa, F_KS_RDOK);
    if (!found) {
        if (tr4Append(hKasa) <= 0) {
            ib7msg(trtext::kasaAppendFailed, 16);
            return failed();
        }
    } else if (z4flushRec(hKasa) < 0) {
        return failed();
    }
    const QString written = z4readStr(hKasa, F_KS_NUMER);
    // The cash section stays held until the save's end (zap4End) ends it after the commit:
    // until then the new cash record stands in its file with the deletion mark, and a cash
    // save of another workstation numbering meanwhile would not see it and take its number.
    if (!note.isEmpty() && d.prof.payMode < 2) d.kasaNote = trtext::kasaWritten + written.toUpper() + note;
    if (liability) amount = -amount;
    return 1;
}

namespace {
// The save looks up the lines, the stock, its history, the lots and the dictionary many
// times: their indexes are held for reading through the header and line save, or the
// driver's whole save (and let go at once whenever the program waits for a lock or a
// person). The outermost of nested holds lets them go.
int g_holdDepth = 0;
struct IndexHolds {
    IndexHolds()
    {
        if (g_holdDepth++ > 0) return;
        for (dbHndl h : {hDokument, hTowDok, hTowMag, hTowPz, sys4Handle(), slow4handle()}) z4holdIndexes(h);
    }
    ~IndexHolds()
    {
        if (--g_holdDepth == 0) z4releaseIndexHolds();
    }
    IndexHolds(const IndexHolds&) = delete;
    IndexHolds& operator=(const IndexHolds&) = delete;
};
} // namespace

// --- The header save --------------------------------------------------------------------------
std::int16_t dok__Zapisz()
{
    OpenDokRecord& d = OpenDok;
    const dbHndl h = hDokument;
    // The header is written only inside the save's frame, on the record zap4Header made
    // ready (a new document's id already taken there).
    if (!g_inFrame || d.recNo <= 0 || z4recNo(h) != d.recNo) return g_zapisz = -1;
    const IndexHolds holds;
    g_zapisz = -1;
    progress(trtext::saveProgress);
    c4checkMode(h, -1);
    const std::int16_t counter = dbf4nextDokVersion(dbf4dokVersion(h));
    writeCheck(QLatin1Char('A'), counter);
    z4writeStr(d.IDLAN, h, F_DK_IDLAN);
    z4writeLong(d.IDM, h, F_DK_IDM);
    z4writeLong(d.IDF2, h, F_DK_IDF2);
    if (is(d.RDOK, "OY")) {
        z4writeLong(d.idm2, h, F_DK_IDDK);
        z4writeLong(0, h, F_DK_IDDK2);
    } else {
        z4writeLong(d.IDDK, h, F_DK_IDDK);
        z4writeLong(d.IDDK2, h, F_DK_IDDK2);
    }
    z4writeStr(d.RDOK, h, F_DK_RDOK);
    if (d.dokState == QLatin1String("S")) d.DATA = kUnapprovedDate;
    z4writeDate(d.DATA, h, F_DK_DATA);
    z4writeStr(d.NUMER, h, F_DK_NUMER);
    z4writeStr(d.NUMWEW, h, F_DK_NUMWEW);
    z4writeLong(d.ILEPOZ, h, F_DK_ILEPOZ);
    z4writeStr(d.RABAT.toText().trimmed(), h, F_DK_RABAT);
    dok__StampTime();
    const QString stored = a4scrambleUser();
    z4writeStr(stored, h, F_DK_KM);
    if (z4readStr(h, F_DK_KW).isEmpty() || (d.dokFlags & 4) != 0) z4writeStr(stored, h, F_DK_KW);
    if (d.RDOK == QLatin1String("M")) {
        QString memo = z4readText(h, F_DK_OPIS);
        if (!memo.isEmpty()) memo += QStringLiteral("\r\n");
        memo += trtext::stocktakeEdit + d.editStart + QStringLiteral(" - ")
            + sysclock::now().time().toString(QStringLiteral("hh:mm"));
        z4writeText(memo, h, F_DK_OPIS);
    }
    dok__LoadFlags(d.RDOK, d.dokState);
    dok__AdjustFlags();
    writeCheck(QLatin1Char('B'), counter);
    dok__SetKonto();
    if (dok__ConnAfterSave() != 0) return -1;
    d.TYP = (d.dokState + d.srcKind + d.connState + d.korMark).leftJustified(4, QLatin1Char(' '), true) + d.rozlCode;
    z4writeStr(d.TYP, h, F_DK_TYP);
    z4writeStr(d.NUMER2, h, F_DK_NUMER2);
    z4writeDate(d.DATA2, h, F_DK_DATA2);
    writeCheck(QLatin1Char('C'), counter);
    const Money gross = toMoney(z4readDouble(h, F_DK_SBRUTTO));
    const std::int32_t konto = d.prof.receiptMode == 1 ? d.pzParams : d.KONTO;
    z4writeLong(konto, h, F_DK_KONTO);
    dok__SetNalTyp(gross, konto);
    Money amount = gross;
    d.kasaAuto = dok__KasaGen(amount, konto) == 1 ? -1 : 0;
    if (g_failed) return -1;
    z4writeDouble((toMoney(z4readDouble(h, F_DK_SPLATA)) + amount).toDouble(), h, F_DK_SPLATA);
    // The marks another program or workstation set on the stored record meanwhile stay.
    z4writeStr(dok__PackFlagsOver(z4readChars(h, F_DK_FLAGS)), h, F_DK_FLAGS);
    writeCheck(QLatin1Char('D'), counter);
    // The header is on disk before the lines, so a stop from here on shows an unfinished save.
    if (z4flushRec(h) < 0) return -1;
    d.modMag = dok__LoadModMag();
    dok__EffectTakenBack(d.modMagPrev, d.modMag);
    const bool frozen = slow4freeze(true);
    const std::int16_t lines = tow__Zapisz(0);
    slow4freeze(frozen);
    if (lines != 0 || tow__SaveFailed()) return -1;
    if (z4go(h, d.recNo) != 0) return -1;
    d.modMagPrev = d.modMag;
    d.statePair = d.dokState + d.connState;
    d.dataLoaded = d.DATA;
    progress(trtext::saveVerify);
    writeCheck(QLatin1Char('E'), counter);
    d.saveCount = counter;
    progress(trtext::saveEnd);
    if (z4flushRec(h) < 0) return -1;
    g_zapisz = 0;
    return 0;
}

// --- Delete -----------------------------------------------------------------------------------
std::int16_t dok__Delete()
{
    const IndexHolds holds;
    OpenDokRecord& d = OpenDok;
    const dbHndl h = hDokument;
    if (d.recNo == 0) return 0;
    Num_NoteDelete(d.recNo);
    if (z4go(h, d.recNo) != 0) {
        zap4SaveFailed();
        return 0;
    }
    if (d.connMode != 1 || d.IDF2 != 0) {
        for (std::int32_t row = 1; row <= dokLines.count; ++row) {
            DokLine& line = dokLines[row];
            if (line.IDT == 0 && line.storedIDT == 0) continue;
            line.deleted = 1;
            line.qty = Money();
        }
        const bool frozen = slow4freeze(true);
        if (tow__Zapisz(0) != 0) zap4SaveFailed();
        slow4freeze(frozen);
        if (g_failed || tow__SaveFailed()) return 0;
        z4go(h, d.recNo);
    }
    z4writeStr(a4scrambleUser(), h, F_DK_KM);
    z4writeStr(trtext::deletedOn + fm4todayText(), h, F_DK_NUMER2);
    z4writeDate(kDeletedDate, h, F_DK_DATA);
    z4delete(h);
    if (z4flush(h) < 0) zap4SaveFailed();
    const QString filter = z4getFilterExpr(h);
    const auto release = [&](std::int32_t rec, bool pointsHere) {
        if (tr4LogRec(h, rec) != 0 || z4go(h, rec) != 0) {
            zap4SaveFailed();
            return;
        }
        docFlags f;
        df4unpackFlags(z4readChars(h, F_DK_FLAGS), f);
        f.word = 0;
        z4writeStr(df4packFlags(f), h, F_DK_FLAGS);
        if (pointsHere) z4writeLong(0, h, F_DK_IDF2);
        dbf4raiseDokVersion(h);
        return;
    };
    // A correction's IDF2 names the document it corrects, which keeps its own links.
    if (d.connMode == 1 && !d.isCorrection) {
        z4setFilterExpr(h, QString());
        const QString tag = QStringLiteral("DokIDF");
        std::int32_t rec = 0;
        if (z4seek(h, tag, dbf4keyDokIDF(d.IDLAN, d.IDF, d.srcKind)) == 0 && z4deleted(h) == 0)
            rec = z4recNo(h);
        else if (d.IDF2 > 0 && z4seek(h, tag, dbf4keyDokIDF(d.IDLAN, d.IDF2, d.srcKind)) == 0 && z4deleted(h) == 0)
            rec = z4recNo(h);
        if (rec > 0) {
            const bool pointsHere = z4readLong(h, F_DK_IDF2) == d.IDF;
            release(rec, pointsHere);
            QString typ = z4readChars(h, F_DK_TYP).leftJustified(3, QLatin1Char(' '));
            typ.replace(1, 2, QStringLiteral("--"));
            z4writeStr(typ, h, F_DK_TYP);
            if (z4flush(h) < 0) zap4SaveFailed();
        }
        z4setFilterExpr(h, filter);
    }
    if (d.IDF2 > 0 && is(d.RDOK, "VRD")) {
        for (const char* k : {"G", "I", "U"}) {
            if (z4seek(h, QStringLiteral("DokIDF"), dbf4keyDokIDF(d.IDLAN, d.IDF2, QString::fromLatin1(k))) != 0
                || z4deleted(h) != 0)
                continue;
            release(z4recNo(h), true);
            if (z4flush(h) < 0) zap4SaveFailed();
            break;
        }
    }
    progress(QString());
    return 0;
}

// --- The frame of every save and delete --------------------------------------------------
namespace {

// The open document and its lines as they were before a save, put back when the save is
// rolled back, so that the document can be saved again as it stood.
struct Snapshot {
    OpenDokRecord dok;
    DokLineTable lines;
};
std::optional<Snapshot> g_before;
std::optional<IndexHolds> g_holds;

// The whole-file holds of the stock and the lots for the lines of the save.
bool holdStockAndLots()
{
    if (hTowMag != 0 && !tm4IsLocked() && tm4SetLocked(true) < 0) return false;
    if (hTowPz != 0 && !roz4IsLocked() && roz4SetLocked(true) < 0) {
        tm4SetLocked(false);
        return false;
    }
    sys4Defer(true);
    return true;
}

// The note of the cash document the save wrote or removed, shown once the save is
// committed and its sections are ended: a person may leave the box up for long.
void showKasaNote()
{
    OpenDokRecord& d = OpenDok;
    if ((dokSettings.paramProgramu & 8) == 0 || d.kasaNote.isEmpty()) return;
    ib7msgSized(d.kasaNote, 64, 0, 1620);
    d.kasaNote.clear();
}

void releaseFrame()
{
    g_holds.reset();
    g_inFrame = false;
}

void writeForm(const DokFormValues& form)
{
    const dbHndl h = hDokument;
    z4writeDouble(form.SNETTO.toDouble(), h, F_DK_SNETTO);
    z4writeDouble(form.SBRUTTO.toDouble(), h, F_DK_SBRUTTO);
    z4writeLong(form.PLATNOSC, h, F_DK_PLATNOSC);
    z4writeStr(form.CDATAP, h, F_DK_CDATAP);
    z4writeLong(form.TRANSPORT, h, F_DK_TRANSPORT);
}

} // namespace

std::int16_t zap4Begin()
{
    g_failed = false;
    g_refusedAtBegin = z4refusedWrites();
    g_kasaWritten = false;
    g_zapisz = -1;
    tow__BeginSave();
    if (hDokument == 0) return 1;
    if (dok__ZapiszStart(QString()) != 0) {
        zap4Abandon();
        return 1;
    }
    if (!holdStockAndLots()) {
        ib7msg(trtext::saveHoldRefused, 16);
        zap4Abandon();
        return 1;
    }
    g_before = Snapshot{OpenDok, dokLines};
    g_holds.emplace();
    g_inFrame = true;
    return 0;
}

void zap4Abandon()
{
    releaseFrame();
    g_before.reset();
    if (tm4IsLocked()) tm4SetLocked(false);
    if (roz4IsLocked()) roz4SetLocked(false);
    sys4Defer(false);
    z4unlockAll();
    // Inside a global re-pricing the journal holds the run's first half: the run rolls it
    // back under its section (a commit here would keep half a run).
    if (dok__RepricingActive() && tr4InJournal()) return;
    b4_EndSet(-1);
    if (tr4InJournal()) tr4Commit();
    zap4KeepEditLocks();
}

bool zap4Header()
{
    OpenDokRecord& d = OpenDok;
    const dbHndl h = hDokument;
    if (!g_inFrame || h == 0) return false;
    g_zapisz = -1;
    if (d.recNo > 0) return (!tr4InJournal() || tr4LogRec(h, d.recNo) == 0) && z4go(h, d.recNo) == 0;
    // A new document's record, its NEW entry on disk first. It keeps an id it has (a
    // document made from another one); a transfer out takes two ids in one counter step,
    // so that the one below it stays free for its transfer in; any other takes the
    // counter's next one with the append.
    const bool transferOut = d.RDOK == QLatin1String("O") && d.IDF <= 0;
    const std::int32_t twoIds = transferOut ? c4NextCounters(h, 2) : 0;
    if (transferOut && twoIds <= 0) return false;
    const bool given = transferOut || d.IDF > 0;
    const std::int16_t mode = c4checkMode(h, -10);
    c4checkMode(h, given ? 0 : -1);
    bool ok = z4appendStart(h, 0) == 0;
    std::int32_t rec = 0;
    if (ok) {
        const QString id = z4readChars(h, F_DK_IDF);
        z4blank(h);
        if (transferOut)
            z4writeLong(twoIds, h, F_DK_IDF);
        else if (d.IDF > 0)
            z4writeLong(d.IDF, h, F_DK_IDF);
        else
            z4writeChars(id, h, F_DK_IDF);
        rec = tr4InJournal() ? tr4Append(h) : z4append(h);
        ok = rec > 0 && z4go(h, rec) == 0;
    }
    c4checkMode(h, mode);
    if (!ok) return false;
    d.recNo = rec;
    d.IDF = z4readLong(h, F_DK_IDF);
    return d.IDF > 0;
}

bool zap4HeaderSaved() { return g_zapisz == 0; }

std::int16_t zap4End(bool ok, const std::function<void()>& rolledBack)
{
    ok = ok && g_zapisz == 0;
    releaseFrame();
    // Every table the save changed goes to the device (the lines and the cards were
    // written by the line save already).
    if (hDokument != 0 && z4flush(hDokument) < 0) ok = false;
    if (g_kasaWritten && hKasa != 0 && z4flush(hKasa) < 0) ok = false;
    if (tm4IsLocked() && tm4SetLocked(false) < 0) ok = false;
    if (roz4IsLocked()) roz4SetLocked(false); // written out as the hold ends
    if (sys4Defer(false) < 0) ok = false;
    ok = ok && !zap4HasFailed();
    killpoint::reached("save-commit");
    if (ok && tr4InJournal() && tr4Commit() != 0) ok = false;
    if (ok) killpoint::reached("save-committed");
    // A failed save is rolled back while its sections are still held, so that no other
    // workstation saves before it is undone; the roll-back ends them.
    const bool rollBack = !ok && tr4InJournal();
    if (rollBack) tr4RollBack();
    b4_EndSet(-1);
    progress(QString());
    std::optional<Snapshot> before;
    before.swap(g_before);
    if (ok) {
        showKasaNote();
        return 0;
    }
    // The open document as it stood, so that it names no record the roll-back removed; a
    // window that goes on editing it keeps its edit locks, the box of the roll-back included.
    if (before) {
        OpenDok = before->dok;
        dokLines = before->lines;
    }
    zap4KeepEditLocks();
    if (rollBack) {
        if (rolledBack)
            rolledBack();
        else
            ib7msg(trtext::saveFailed, 16);
    }
    return -1;
}

std::int16_t zap4EndInRun(bool ok)
{
    ok = ok && g_zapisz == 0;
    releaseFrame();
    if (hDokument != 0 && z4flush(hDokument) < 0) ok = false;
    if (g_kasaWritten && hKasa != 0 && z4flush(hKasa) < 0) ok = false;
    if (tm4IsLocked() && tm4SetLocked(false) < 0) ok = false;
    if (roz4IsLocked()) roz4SetLocked(false);
    if (sys4Defer(false) < 0) ok = false;
    ok = ok && !zap4HasFailed();
    std::optional<Snapshot> before;
    before.swap(g_before);
    if (ok) {
        showKasaNote();
        return 0;
    }
    if (before) {
        OpenDok = before->dok;
        dokLines = before->lines;
    }
    return -1;
}

std::int16_t dok__NumberDok(bool& dateRefused)
{
    OpenDokRecord& d = OpenDok;
    dateRefused = false;
    bool dateChanged = false;
    QString storedDate;
    if (d.recNo > 0 && hDokument != 0 && z4go(hDokument, d.recNo) == 0) {
        storedDate = z4readDate(hDokument, F_DK_DATA);
        dateChanged = storedDate != d.DATA;
    }
    if ((!dateChanged && !d.NUMER.trimmed().isEmpty()) || d.dokState == QLatin1String("S") || d.archival != 0) return 1;
    if (d.prof.ownNumber == 0) {
        d.NUMER = d.NUMER2;
        return 2;
    }
    if (d.toReceipt != 0) {
        if (is(d.RDOK, "VR")) {
            d.NUMER = (d.RDOK == QLatin1String("V") ? QStringLiteral("FV/") : QStringLiteral("RU/")) + d.NUMER2;
            return 2;
        }
        if (is(d.RDOK, "AC")) {
            g4holdEditor();
            if (ib7show(52, trtext::numberToReceiptTitle, trtext::numberToReceiptText) != IB7_YES) return 0;
        }
    }
    // A number is made for the date the document is stored with, which may not lie
    // before the last numbered document of its numbering.
    QString allowed = d.DATA;
    if (!Num_ChangeDokDate(d.IDLAN, d.IDM, d.RDOK, allowed, QString::number(d.IDF))) {
        suiteBeep();
        dateRefused = true;
        if ((d.dokFlags & 4) != 0) {
            ib7msg(trtext::numberDateApproval.arg(fm4dateText(d.DATA), fm4dateText(allowed)), 48);
        } else if (d.recNo > 0) {
            ib7show(48, trtext::numberDateTitle, trtext::numberDateText);
            d.DATA = storedDate;
        }
        return 0;
    }
    // The stored document does not count itself (it is passed over, not changed: the record
    // is not journaled yet).
    QString numwew;
    const QString number = Num_NewDokNumber(d.IDLAN, d.IDM, d.RDOK, d.DATA, numwew, d.recNo);
    if (number.isEmpty()) return 0;
    d.NUMWEW = numwew;
    d.NUMER = number;
    return 2;
}

std::int16_t zap4Save(const DokFormValues& form, bool approve)
{
    OpenDokRecord& d = OpenDok;
    if (hDokument == 0) return 1;
    const QString state = d.dokState;
    const std::int16_t flags = d.dokFlags;
    const QString numer = d.NUMER, numwew = d.NUMWEW;
    if (zap4Begin() != 0) return 1;
    if (!form.date.isEmpty()) d.DATA = form.date;
    const bool approving = approve && d.prof.approveTo != QLatin1Char(' ');
    if (approving) {
        d.dokFlags = static_cast<std::int16_t>(d.dokFlags | 4);
        d.dokState = QString(d.prof.approveTo);
    }
    bool dateRefused = false;
    if (dok__NumberDok(dateRefused) == 0) {
        zap4Abandon();
        d.dokState = state;
        d.dokFlags = flags;
        return 1;
    }
    if (approving && !dok__PrepareConnNumber()) {
        zap4Abandon();
        d.dokState = state;
        d.dokFlags = flags;
        d.NUMER = numer;
        d.NUMWEW = numwew;
        return 1;
    }
    bool ok = zap4Header();
    if (ok) {
        writeForm(form);
        ok = dok__Zapisz() == 0;
    }
    d.dokFlags = static_cast<std::int16_t>(d.dokFlags & ~4);
    return zap4End(ok);
}

std::int16_t zap4Delete(const std::function<void()>& rolledBack)
{
    OpenDokRecord& d = OpenDok;
    if (hDokument == 0 || d.recNo <= 0) return 1;
    if (zap4Begin() != 0) return 1;
    bool ok = tr4LogRec(hDokument, d.recNo) == 0;
    if (ok) {
        const bool frozen = slow4freeze(true);
        ok = dok__Delete() == 0;
        slow4freeze(frozen);
    }
    g_zapisz = 0; // a delete writes no header
    const std::int16_t r = zap4End(ok, rolledBack);
    if (r == 0) {
        d.recNo = 0;
        dok__SetEmpty();
    }
    return r;
}

void zap4resetForTests()
{
    g_failed = false;
    g_zapisz = -1;
    g_storedChanged = false;
    g_before.reset();
    releaseFrame();
}
