// The settlement save: the journal of mask 8 and the settlements section, the supplier's
// checks, the numbered header, the lines and the lots.

#include "programs/Rozlicz/RozSave.h"

#include "programs/Rozlicz/T_NUMROZ.h"
#include "programs/Rozlicz/rozfields.h"

#include "trade/AP_ZAPIS.h"
#include "trade/T3_ROZL.h"
#include "trade/T_TRANS.h"
#include "trade/dokfields.h"
#include "data/killpoint.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_COUNT.h"
#include "data/CB_LOCKS.h"
#include "data/CB_N4.h"
#include "data/CB_STATE.h"
#include "data/CB_USER.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/T3_DBF_R.h"

#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"
#include "ui/T_ACCESS.h"

using namespace rozf;

namespace {

// The literals hold Polish letters as UTF-8, so they must pass through fromUtf8 to reach the boxes
// intact.
QString saveText(const char* s) { return QString::fromUtf8(s); }

// ROZLICZ fields the views do not read.
enum : int { RZ_NUMWEW = 5, RZ_OPIS = 10, RZ_SUMBF = 11, RZ_SUMNF = 12, RZ_SUMBKW = 13, RZ_KW = 16 };
// TOW_ROZ
enum : int { TR_IDLAN = 1, TR_IDR = 2, TR_LP = 14 };

// Set once the journal is open and cleared by refuse() or roz__SaveEnd. It covers the whole
// program, so a second save cannot start inside the first, and an end without a begin leaves the
// journal alone.
bool g_saving = false;
std::int32_t g_supplierRec = 0;

} // namespace

bool roz__TakeSection()
{
    return zap4TakeSection(
        B4_ROZL, 2, saveText("Zapis rozliczenia"),
        {QStringLiteral("ROZLOCK"),
         saveText("Chwilowo zablokowana możliwość zapisu rozliczenia, czy spróbować jeszcze raz?"),
         saveText("Zapis rozliczenia w tej chwili jest niemożliwy, gdyż ktoś inny ("),
         saveText(") właśnie zapisuje jakieś rozliczenie. Proszę chwilę poczekać i ponowić próbę.")});
}

namespace {

// Nothing written: the journal ends as it began, the section and the supplier are let go.
std::int16_t refuse()
{
    // The journal holds no change of this save yet, so committing it merely closes it. Call this
    // only from the steps before the header is appended; later failures have to go through
    // roz__SaveEnd(false), which rolls back.
    if (tr4InJournal()) tr4Commit();
    b4_EndSet(B4_ROZL);
    z4unlock(hOsoby);
    g_saving = false;
    return ROZ_REFUSED;
}

void writeMoney(Money v, dbHndl h, int field) { z4writeDouble(v.toDouble(), h, field); }
// A stored double that Money cannot represent reads as zero.
Money readMoney(dbHndl h, int field) { return Money::fromDouble(z4readDouble(h, field)).value_or(Money()); }

} // namespace

// The order matters: lock first, then reread, then journal. A record reread before the lock could
// still change under another workstation, and the journal would then keep an outdated state to
// roll back to. The last z4go puts h back on the record for the caller's writes.
std::int16_t roz__HoldRecord(dbHndl h, std::int32_t rec)
{
    std::int32_t r = rec;
    if (z4lockWait(h, r, 10) != 0) return -2;
    if (z4go(h, rec) != 0 || s4RereadRecord(h) != 0) return -1;
    if (tr4LogRec(h, rec) != 0 || z4go(h, rec) != 0) return -1;
    return 0;
}

// Adds to the field and does not replace it, so q may be negative: a lot with 5 in the field and q
// of -2 ends at 3. The caller needs an open journal, because the record is journaled before it is
// changed.
std::int16_t roz__RaiseLot(const QString& branch, std::int32_t idf, std::int32_t poz, int field, Money q)
{
    db4KeepState keep(hTowPz);
    // With a filter left on, a lot it hides would be reported as missing. The KeepState object
    // above guards the table's state for the caller.
    z4setFilterExpr(hTowPz, QString());
    // The seek's result alone is not relied on: both id and position are compared with the record
    // found, so a neighbouring lot is never raised.
    if (z4seek(hTowPz, QStringLiteral("TPzIDF"), dbf4keyTDokIdf(branch, idf, poz, QString())) != 0
        || z4readLong(hTowPz, PZ_IDF) != idf || z4readLong(hTowPz, PZ_POZ) != poz)
        return 1;
    // A sale saved elsewhere since the lot was read changed ILESPRZ: the record as it
    // stands now is the one written back.
    if (const std::int16_t held = roz__HoldRecord(hTowPz, z4recNo(hTowPz)); held != 0) return held;
    writeMoney(readMoney(hTowPz, field) + q, hTowPz, field);
    return z4flushRec(hTowPz) < 0 ? -1 : 0;
}

void roz__LotHeldBox()
{
    ib7close();
    suiteBeep();
    ib7msg(saveText("Partia towaru z rozliczenia jest zablokowana przez innego użytkownika w sieci. Zapis "
                    "rozliczenia został wycofany, proszę spróbować za chwilę."),
           64);
}

// A failed commit is treated like a failed save: it is rolled back and ROZ_FAILED returned. The
// section ends only after the journal has, so the next workstation to take it does not start among
// half-written lines and lots.
std::int16_t roz__JournalEnd(bool ok)
{
    ok = ok && tr4Commit() == 0;
    if (!ok) {
        // If the journal is still open after the rollback, it is closed here, so that a later
        // tr4Begin does not meet it.
        tr4RollBack();
        if (tr4InJournal()) tr4Commit();
    }
    b4_EndSet(B4_ROZL);
    z4flush(0);
    z4unlock(hOsoby);
    return ok ? ROZ_SAVED : ROZ_FAILED;
}

Money roz__LineNet(Money qty, Money price) { return roz4LineNet(qty, price); }

bool roz__Saving() { return g_saving; }

// Walks all the supplier's settlements in the current branch and keeps the record with the highest
// IDR. With IDR 41 dated in May and IDR 42 dated in April, the record of 42 is returned. The
// result is a record number and not an IDR; 0 also stands for a table not open or a range that
// could not be set.
std::int32_t roz__LatestOf(std::int32_t supplier)
{
    if (hRozlicz == 0) return 0;
    db4KeepState keep(hRozlicz);
    z4setFilterExpr(hRozlicz, QString());
    const QString key = dbf4keyRzIDD(fl4.branchId, supplier, QString());
    QString tag = QStringLiteral("RzIDD");
    std::int32_t best = 0, bestIdr = 0;
    if (z4setRange(hRozlicz, RANGE_KEYS, tag, key, key) < 0) return 0;
    // By id, not by date: a settlement saved meanwhile with an earlier date is the latest.
    for (std::int16_t r = z4top(hRozlicz); r == 0; r = z4skip(hRozlicz, 1)) {
        const std::int32_t idr = z4readLong(hRozlicz, RZ_IDR);
        if (idr > bestIdr) {
            bestIdr = idr;
            best = z4recNo(hRozlicz);
        }
    }
    return best;
}

bool roz__LastChanged(std::int32_t supplier, std::int32_t remembered) { return roz__LatestOf(supplier) != remembered; }

std::int16_t roz__SaveBegin(RozSave& s)
{
    // This returns directly and not through refuse(), which would close the journal and the
    // section of the save already running.
    if (g_saving) return ROZ_REFUSED;
    // The journal first, then the section it names.
    if (tr4Begin(8, saveText("Zapis rozliczenia ") + fm4dateText(s.date)) != 0) return ROZ_REFUSED;
    g_saving = true;
    if (!roz__TakeSection()) return refuse();
    killpoint::reached("roz-begin");
    const std::int32_t idd = s.supplier;
    if (z4seek(hOsoby, QStringLiteral("DkIddk"), dbf4keyDkIDDK(s.branch, idd)) != 0
        || z4readLong(hOsoby, OS_IDDK) != idd) {
        suiteBeep();
        showPlainMessage(saveText("Roz_Zapisz_P: nieoczekiwana sytuacja, nie znaleziony kontrahent o id: ")
                         + QString::number(idd) + saveText(". Zapis przerwany."));
        return refuse();
    }
    g_supplierRec = z4recNo(hOsoby);
    if (z4lock(hOsoby, g_supplierRec) != 0) {
        suiteBeep();
        ib7msg(
            saveText("Dostawca jest chwilowo zablokowany przez innego użytkownika w sieci. Zapis rozliczenia nie jest "
                     "w tej chwili możliwy. Proszę spróbować za chwilę."),
            64);
        return refuse();
    }
    // Compared only now that the section is held: other saves take the same section, so none can
    // add a settlement between this check and the header. An earlier check would leave that gap.
    if (roz__LastChanged(idd, s.lastSettlement)) {
        z4unlock(hOsoby);
        suiteBeep();
        ib7msgSized(
            saveText("Program wykrył, że podczas przeglądania rozliczenia powstało jakieś nowe rozliczenie dla "
                     "danego kontrahenta. Przygotowane rozliczenie najprawdopodobniej nie zawiera już poprawnych "
                     "danych i nie może być zatwierdzone. Proszę przygotować rozliczenie powtórnie. "),
            64, 6000, 2000);
        return refuse();
    }
    // From here the journal, the section and the supplier's lock stay held until roz__SaveEnd,
    // which must be called whether the later steps succeed or not.
    return 0;
}

// ROZLICZ must stand on the newly appended record. The values are only set here; the caller writes
// the record out after the lines are done, and a failure on the way is undone with the journal.
std::int16_t roz__SaveHeader(RozSave& s)
{
    const dbHndl h = hRozlicz;
    s.rec = z4recNo(h);
    z4writeStr(s.branch, h, RZ_IDLAN);
    z4writeDate(s.date, h, RZ_DATA);
    z4writeLong(s.supplier, h, RZ_IDD);
    z4writeLong(s.group, h, RZ_GRUPA);
    z4writeLong(s.plat, h, RZ_PLAT);
    writeMoney(s.sumBF, h, RZ_SUMBF);
    writeMoney(s.sumNF, h, RZ_SUMNF);
    writeMoney(s.sumBKW, h, RZ_SUMBKW);
    // Padded with zeros to six characters: 123 becomes "000123", and a settlement that corrects
    // nothing gets "000000".
    z4writeStr(QString::number(s.correctedId).rightJustified(6, QLatin1Char('0')), h, RZ_IDR2);
    z4writeStr(QString(s.status), h, RZ_STATUS);
    z4writeStr(QString(s.correction || s.nonZeroOnly ? QLatin1Char('1') : QLatin1Char('0')), h, RZ_FLAGS);
    z4writeStr(a4scrambleUser(), h, RZ_KW);
    if (s.notePending && !s.note.isEmpty()) z4writeText(s.note, h, RZ_OPIS);
    s.number = Num_NewRozNumber(s.branch, s.date, s.numwew);
    // The suffix goes into NUMER only; numwew is stored without it.
    if (s.correction) s.number += QLatin1Char('K');
    z4writeStr(s.number, h, RZ_NUMER);
    z4writeStr(s.numwew, h, RZ_NUMWEW);
    // The lines refer to the header by this id, so without a positive one no line is written.
    s.idr = z4readLong(h, RZ_IDR);
    if (s.idr <= 0) return ROZ_FAILED;
    return roz__WriteLines(s);
}

std::int16_t roz__WriteLines(RozSave& s)
{
    const bool all = !s.correction && !s.nonZeroOnly;
    ib7showWait(saveText("Trwa zapis rozliczenia...") + QStringLiteral("\r\n\r\n"));
    std::int32_t lp = 0, lots = 0;
    std::int16_t result = 0;
    for (const RozSaveLine& l : s.lines) {
        // Counted before the skip below, so lines left out leave gaps: quantities 2, 0, 3 in a
        // correction are stored with LP 1 and 3.
        ++lp;
        if (lp % 200 == 0)
            ib7showWait(saveText("Trwa zapis rozliczenia...") + QStringLiteral("\r\n\r\n") + ut7spinner());
        if (!all && l.qty == Money()) continue;
        const dbHndl t = hTowRoz;
        if (z4appendStart(t, 0) != 0) {
            result = ROZ_FAILED;
            break;
        }
        z4writeStr(s.branch, t, TR_IDLAN);
        z4writeLong(s.idr, t, TR_IDR);
        z4writeLong(l.idt, t, TR_IDT);
        z4writeDate(s.date, t, TR_CDATA);
        z4writeLong(l.idf, t, TR_IDF);
        z4writeLong(l.poz, t, TR_POZ);
        z4writeStr(l.status, t, TR_STATUS);
        writeMoney(l.qty, t, TR_ILOSC);
        writeMoney(l.iledost, t, TR_ILEDOST);
        // The quantity settled before this save; what is settled now is in ILOSC alone.
        // roz__CorrectionOf relies on the two being separate when it adds them.
        writeMoney(l.ileroz, t, TR_ILEROZ);
        writeMoney(l.ilesprz, t, TR_ILESPRZ);
        writeMoney(l.cena, t, TR_CENA);
        // Values above 48 are stored less 50: 58 goes in as 8, while 23 goes in unchanged.
        z4writeLong(l.vat > 48 ? l.vat - 50 : l.vat, t, TR_VAT);
        z4writeLong(lp, t, TR_LP);
        if (tr4Append(t) <= 0) {
            result = ROZ_FAILED;
            break;
        }
        killpoint::reached("roz-line", lp);
        // In a full settlement a zero line is stored too, but its lot is neither locked nor
        // journaled.
        if (l.qty == Money()) continue;
        const std::int16_t lot = roz__RaiseLot(s.branch, l.idf, l.poz, PZ_ILEROZ, l.qty);
        if (lot == 1) {
            // The line stands; the quantity reaches no lot.
            suiteBeep();
        } else if (lot == -2) {
            // The box function closes the wait window itself, hence the direct return past the
            // ib7close below.
            roz__LotHeldBox();
            return ROZ_FAILED;
        } else if (lot != 0) {
            result = ROZ_FAILED;
            break;
        }
        killpoint::reached("roz-lot", ++lots);
    }
    ib7close();
    return result;
}

std::int16_t roz__SaveEnd(bool ok)
{
    // With no save begun there is nothing to end, so a repeated call cannot touch a journal or
    // section opened by something else.
    if (!g_saving) return ok ? 0 : ROZ_FAILED;
    if (ok) killpoint::reached("roz-commit");
    g_saving = false;
    return roz__JournalEnd(ok);
}

std::int16_t roz__Save(RozSave& s)
{
    // IDR comes from a counter linked to the table; it is linked here when no one has done so,
    // before the append that needs it.
    if (hRozlicz > 0 && counterLink[hRozlicz].rec == 0) u4setCounter(hRozlicz, RZ_IDR, QStringLiteral("RzIDR"));
    // A refusal has already released everything, so roz__SaveEnd is not called for it.
    if (roz__SaveBegin(s) != 0) return ROZ_REFUSED;
    // The journal is armed before the append and checked after it, so that a rollback knows of the
    // new header. Each later step runs only while ok holds, yet control always reaches
    // roz__SaveEnd.
    bool ok = tr4ArmAppend(hRozlicz) == 0;
    const std::int32_t rec = ok ? z4appendBlank(hRozlicz) : -1;
    ok = ok && rec > 0 && tr4ArmedAppend() != -1;
    if (ok) killpoint::reached("roz-header-new");
    ok = ok && z4go(hRozlicz, rec) == 0 && roz__SaveHeader(s) == 0;
    ok = ok && z4flushRec(hRozlicz) >= 0;
    if (ok) killpoint::reached("roz-header");
    return roz__SaveEnd(ok);
}

RozSave roz__SaveFromLots(const QString& branch, std::int32_t supplier, std::int32_t group, const QString& date)
{
    RozSave s;
    s.branch = branch;
    s.supplier = supplier;
    s.group = group;
    s.date = date;
    // Remembered before the lots are read: a settlement saved during the reading then makes
    // roz__SaveBegin refuse, where remembering it afterwards would hide that the quantities are
    // out of date.
    s.lastSettlement = roz__LatestOf(supplier);
    db4KeepState keep(hTowPz);
    z4setFilterExpr(hTowPz, QString());
    const QString key = dbf4keyTPzIDD(branch, supplier, group);
    QString tag = QStringLiteral("TPzIDD");
    if (z4setRange(hTowPz, RANGE_KEYS, tag, key, key) < 0) return s;
    for (std::int16_t r = z4top(hTowPz); r == 0; r = z4skip(hTowPz, 1)) {
        const QString kind = z4readChars(hTowPz, PZ_TYP);
        if (!kind.startsWith(QLatin1Char('F')) && !kind.startsWith(QLatin1Char('P'))) continue;
        RozSaveLine l;
        l.idt = z4readLong(hTowPz, PZ_IDT);
        l.idf = z4readLong(hTowPz, PZ_IDF);
        l.poz = z4readLong(hTowPz, PZ_POZ);
        l.status = kind;
        l.iledost = readMoney(hTowPz, PZ_ILE);
        l.ileroz = readMoney(hTowPz, PZ_ILEROZ);
        l.ilesprz = readMoney(hTowPz, PZ_ILESPRZ);
        // With 12 sold and 9 settled the line proposes 3. It goes negative when less is now
        // recorded as sold than was settled, and the save then lowers the lot's ILEROZ.
        l.qty = l.ilesprz - l.ileroz;
        s.lines.push_back(l);
    }
    return s;
}

// The lines come back with qty zero, and a correction skips zero lines when saved, so only those
// the caller gives a difference are stored and reach their lots.
RozSave roz__CorrectionOf(const QString& branch, std::int32_t idr, const QString& date)
{
    RozSave s;
    s.branch = branch;
    s.date = date;
    s.correction = true;
    s.correctedId = idr;
    {
        db4KeepState keep(hRozlicz);
        z4setFilterExpr(hRozlicz, QString());
        if (z4seek(hRozlicz, QStringLiteral("RzIDR"), dbf4keyRzIDR(branch, idr)) != 0
            || z4readLong(hRozlicz, RZ_IDR) != idr)
            return s;
        s.supplier = z4readLong(hRozlicz, RZ_IDD);
        s.group = z4readLong(hRozlicz, RZ_GRUPA);
        s.plat = z4readLong(hRozlicz, RZ_PLAT);
        s.note = saveText("Korekta do rozliczenia ") + z4readStr(hRozlicz, RZ_NUMER).trimmed() + saveText(" z dnia ")
            + z4readDateText(hRozlicz, RZ_DATA);
        s.notePending = true;
    }
    s.lastSettlement = roz__LatestOf(s.supplier);
    db4KeepState keep(hTowRoz);
    z4setFilterExpr(hTowRoz, QString());
    QString tag = QStringLiteral("TrIDR");
    // The key without a line is below every line's.
    if (z4setRange(hTowRoz, RANGE_KEYS, tag, dbf4keyTrIDR(branch, idr, 0),
                   dbf4keyTrIDR(branch, idr, ROZ_CORRECTION_LINES))
        < 0)
        return s;
    for (std::int16_t r = z4top(hTowRoz); r == 0; r = z4skip(hTowRoz, 1)) {
        // Records marked as deleted can still turn up in the range and are no part of the
        // settlement.
        if (z4deleted(hTowRoz) != 0) continue;
        RozSaveLine l;
        l.idt = z4readLong(hTowRoz, TR_IDT);
        l.idf = z4readLong(hTowRoz, TR_IDF);
        l.poz = z4readLong(hTowRoz, TR_POZ);
        l.vat = z4readLong(hTowRoz, TR_VAT);
        l.status = z4readChars(hTowRoz, TR_STATUS);
        l.cena = readMoney(hTowRoz, TR_CENA);
        l.iledost = readMoney(hTowRoz, TR_ILEDOST);
        l.ilesprz = readMoney(hTowRoz, TR_ILESPRZ);
        // A corrected line with ILEROZ 10 and ILOSC 4 gives 14 settled before the correction.
        l.ileroz = readMoney(hTowRoz, TR_ILEROZ) + readMoney(hTowRoz, TR_ILOSC);
        s.lines.push_back(l);
    }
    return s;
}
