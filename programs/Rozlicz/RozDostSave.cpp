// The supplier's document of a settlement written without a window: the document, its
// lines, the lots invoiced and the settlement marked as one journaled unit under the
// settlements section, the note's line after it.

#include "programs/Rozlicz/RozSave.h"

#include "programs/Rozlicz/rozfields.h"

#include "trade/T3_NAL.h"
#include "trade/T3_VAT.h"
#include "trade/T_TRANS.h"
#include "trade/dokfields.h"
#include "data/killpoint.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_LOCKS.h"
#include "data/CB_N4.h"
#include "data/CB_STATE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/T3_DBF_R.h"
#include "data/T3_DEF.h"

#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"
#include "ui/T_ACCESS.h"

#include "platform/forms/screen.h"

using namespace rozf;

namespace {

// Writes the purchase document of a settlement so that it is either complete or absent. The order
// is fixed: the journal opens, the section is taken, the supplier and the settlement are locked,
// and the settlement is read again and tested; only then do the header, the lines with their lots,
// the liabilities and the mark follow. Up to the first append a way out goes through dostRefuse,
// after it through a rollback. The header needs the totals, so the lines are gathered in memory
// first and the same list is walked again for the writes. The note comes last, outside the unit,
// and its failure does not undo the document.
QString ddText(const char* s) { return QString::fromUtf8(s); }
// A value that does not convert to Money counts as zero, so a line with such a quantity is left
// out by invoicedLines.
Money dostMoney(dbHndl h, int f) { return Money::fromDouble(z4readDouble(h, f)).value_or(Money()); }

constexpr int kDostNote = 10;
// Used both for the document's account field and for the resettling of the supplier, which must
// speak of the same account.
constexpr int kAccount = 1;

// Promises that nothing is left behind, so it may be shown only before the first write or after
// the rollback.
const QString kFailed = ddText("Nie udało się zapisać dokumentu dostawcy. Wszystkie zmiany zostały wycofane, dokument "
                               "nie został utworzony.");

// A line copied out of TOW_ROZ. Here idf and poz name the lot the goods came from, not the new
// document and its line number, which the writer makes itself.
struct DostLine {
    std::int32_t idt = 0, idf = 0, poz = 0, vat = 0;
    Money qty, price;
};

// The settlement's lines of kind F with a positive quantity, in their order.
std::vector<DostLine> invoicedLines(const QString& branch, std::int32_t idr)
{
    // An empty result means either no matching line or a range that could not be set; the callers
    // refuse in both cases.
    std::vector<DostLine> r;
    // Puts the table's state back on every return. The filter is cleared after it, so that one set
    // for the grid cannot hide lines from the document.
    db4KeepState keep(hTowRoz);
    z4setFilterExpr(hTowRoz, QString());
    const QString key = dbf4keyTrIDR(branch, idr, 0);
    QString tag = QStringLiteral("TrIDR");
    if (z4setRange(hTowRoz, RANGE_KEYS, tag, key, key) < 0) return r;
    for (std::int16_t s = z4top(hTowRoz); s == 0; s = z4skip(hTowRoz, 1)) {
        if (!z4readChars(hTowRoz, TR_STATUS).startsWith(QLatin1Char('F'))) continue;
        DostLine l;
        l.qty = dostMoney(hTowRoz, TR_ILOSC);
        // Zero and negative quantities are passed over: of F lines with 5, 0 and -2 only the 5
        // reaches the document.
        if (l.qty.isZero() || l.qty.isNegative()) continue;
        l.idt = z4readLong(hTowRoz, TR_IDT);
        l.idf = z4readLong(hTowRoz, TR_IDF);
        l.poz = z4readLong(hTowRoz, TR_POZ);
        l.vat = z4readLong(hTowRoz, TR_VAT);
        l.price = dostMoney(hTowRoz, TR_CENA);
        r.push_back(l);
    }
    return r;
}

// Nothing written: the journal ends as it began, the section and the locks are let go.
std::int16_t dostRefuse()
{
    // Valid only while no record was written: the journal is closed by a commit, as there is
    // nothing to undo. Once an append has started, dostFailed is the way out.
    if (tr4InJournal()) tr4Commit();
    b4_EndSet(B4_ROZL);
    z4unlock(hOsoby);
    z4unlock(hRozlicz);
    return ROZ_REFUSED;
}

std::int16_t dostFailed()
{
    // The wait box goes first, then the rollback, and the message last, so its words are already
    // true when the user reads them.
    ib7close();
    roz__JournalEnd(false);
    suiteBeep();
    ib7msg(kFailed, 16);
    return ROZ_FAILED;
}

// The settlement's note with the registration line, under the record's lock.
void noteLine(std::int32_t rec, const QString& number, const QString& issued)
{
    std::int32_t r = rec;
    // Without the lock the note is given up silently; the document is already committed and stays
    // valid.
    if (z4lockWait(hRozlicz, r, 4) != 0) return;
    z4go(hRozlicz, rec);
    // Read again under the lock, so that the new line is added to the note as it stands now and
    // not to an older copy.
    s4RereadRecord(hRozlicz);
    const QString note = z4readText(hRozlicz, kDostNote) + ddText("Otrzymano dok. dostawcy nr. ") + number
        + ddText(" z dnia ") + fm4dateText(issued) + QStringLiteral("\r\n");
    z4writeText(note, hRozlicz, kDostNote);
    z4flushRec(hRozlicz);
    z4unlock(hRozlicz);
}

} // namespace

bool roz__InvoicedLinesExist(const QString& branch, std::int32_t idr) { return !invoicedLines(branch, idr).empty(); }

// Returns ROZ_REFUSED when nothing was written, ROZ_FAILED when the writes were undone or the
// journal did not end well, and ROZ_SAVED otherwise. No journal is open at the first two refusals,
// so they return directly; later ones must go through dostRefuse to close it and free the locks.
std::int16_t roz__WriteSupplierDoc(std::int32_t rec, const QString& number, const QString& issued, const QString& due)
{
    if (hRozlicz == 0 || hDokument == 0 || hTowDok == 0 || z4go(hRozlicz, rec) != 0) return ROZ_REFUSED;
    const QString branch = z4readChars(hRozlicz, RZ_IDLAN);
    const std::int32_t idd = z4readLong(hRozlicz, RZ_IDD);
    // The settlements section serialises this with the saves and with the other
    // workstations' documents of the same settlement.
    if (tr4Begin(8, ddText("Dokument dostawcy ") + number) != 0) return ROZ_REFUSED;
    if (!roz__TakeSection()) return dostRefuse();
    std::int32_t supplierRec = 0;
    // The number in the record found is compared with the one sought, so a seek that lands
    // elsewhere is not taken for the supplier.
    if (z4seek(hOsoby, QStringLiteral("DkIddk"), dbf4keyDkIDDK(branch, idd)) == 0 && z4readLong(hOsoby, OS_IDDK) == idd)
        supplierRec = z4recNo(hOsoby);
    if (supplierRec <= 0 || z4lockWait(hOsoby, supplierRec, 4) != 0) {
        suiteBeep();
        ib7msg(ddText("Zablokowany dostęp do danych dostawcy. Proszę spróbować za chwilę."), 16);
        return dostRefuse();
    }
    // The settlement as it stands now: another workstation may have made its document.
    std::int32_t r = rec;
    // The order matters: lock, position, then reread. Content read before the lock could already
    // be out of date, and the mark tested below would prove nothing.
    if (z4lockWait(hRozlicz, r, 10) != 0 || z4go(hRozlicz, rec) != 0 || s4RereadRecord(hRozlicz) != 0) {
        suiteBeep();
        ib7msg(kFailed, 16);
        return dostRefuse();
    }
    const QString status = z4readChars(hRozlicz, RZ_STATUS);
    if (roz__SupplierDocMade(status)) {
        suiteBeep();
        ib7msg(roz__SupplierDocDoneText(), 16);
        return dostRefuse();
    }
    const std::int32_t idr = z4readLong(hRozlicz, RZ_IDR);
    const std::int32_t plat = z4readLong(hRozlicz, RZ_PLAT);
    const QString settlementNumber = z4readStr(hRozlicz, RZ_NUMER).trimmed();
    // Gathered again under the section; the list seen before the form was opened may have changed
    // since.
    const std::vector<DostLine> lines = invoicedLines(branch, idr);
    if (lines.empty()) {
        suiteBeep();
        ib7msg(ddText("Na rozliczeniu brak pozycji fakturowanych po sprzedaży z dodatnią ilością. Dokument dostawcy "
                      "nie może zostać utworzony."),
               16);
        return dostRefuse();
    }
    forms::WaitCursor hourglass;
    ib7showWait(ddText("Trwa tworzenie dokumentu dostawcy do rozliczenia..."), QStringLiteral("..."));
    // Each line's net rounded to the hundredth (half to even) before it is summed.
    Money net, gross;
    for (const DostLine& l : lines) {
        // Net and gross are both built from the same rounded line net, so the two totals rest on
        // the same amounts. Quantity 3 at 1.50 gives 4.50 to the net sum, and the tax is worked
        // out on that 4.50.
        const Money lineNet = roz__LineNet(l.qty, l.price);
        net += lineNet;
        gross += vat4Calc(4, std::int16_t(l.vat), lineNet);
    }
    const QString today = fm4dateFromText(fm4todayText());
    // Stays 1 when the warehouse table is not open or the seek fails; the header and each line
    // carry the same value.
    std::int32_t warehouse = 1;
    if (hMagazyny != 0 && z4seek(hMagazyny, QStringLiteral("MgIdm"), dbf4keyMgIDM(branch, 1)) == 0)
        warehouse = z4readLong(hMagazyny, 2);
    const dbHndl d = hDokument;
    if (z4appendStart(d, 0) != 0) return dostFailed();
    // The document's number is there once the append has started. It is kept because the lines
    // written below are tied to the header by it; the test before tr4Append stops a document
    // without one.
    const std::int32_t idf = z4readLong(d, F_DK_IDF);
    docFlags flags;
    flags.word = 2;
    const QString user = a4scrambleUser();
    z4writeStr(branch, d, F_DK_IDLAN);
    z4writeLong(idd, d, F_DK_IDDK);
    z4writeLong(idd, d, F_DK_IDDK2);
    z4writeLong(warehouse, d, F_DK_IDM);
    z4writeStr(QStringLiteral("D"), d, F_DK_RDOK);
    z4writeStr(QStringLiteral("Z"), d, F_DK_TYP);
    z4writeStr(df4packFlags(flags), d, F_DK_FLAGS);
    // Two dates are kept apart: DATA is the day of registration, DATA2 the issue date the user
    // typed. The supplier's number goes into both number fields.
    z4writeDate(today, d, F_DK_DATA);
    z4writeStr(number, d, F_DK_NUMER);
    z4writeStr(number, d, F_DK_NUMER2);
    z4writeDate(issued, d, F_DK_DATA2);
    z4writeLong(1, d, F_DK_TRANSPORT);
    z4writeLong(plat, d, F_DK_PLATNOSC);
    // The payment date is stored as a day number in text, as is today's in CDE, unlike DATA and
    // DATA2, which are written as dates.
    z4writeStr(fm4dayNumber(fm4dateValue(due)), d, F_DK_CDATAP);
    z4writeLong(kAccount, d, F_DK_KONTO);
    z4writeStr(QStringLiteral("N_-"), d, F_DK_NALTYP);
    z4writeText(ddText("Do rozliczenia ") + settlementNumber, d, F_DK_OPIS);
    z4writeStr(fm4dayNumber(fm4dateValue(today)), d, F_DK_CDE);
    z4writeStr(user, d, F_DK_KM);
    z4writeStr(user, d, F_DK_KW);
    z4writeDouble(net.toDouble(), d, F_DK_SNETTO);
    z4writeDouble(gross.toDouble(), d, F_DK_SBRUTTO);
    z4writeLong(std::int32_t(lines.size()), d, F_DK_ILEPOZ);
    if (idf <= 0 || tr4Append(d) <= 0) return dostFailed();
    killpoint::reached("dost-header");
    // Lines are numbered anew from 1, without gaps, whatever numbers they had on the settlement.
    std::int32_t poz = 0;
    for (const DostLine& l : lines) {
        ++poz;
        const dbHndl t = hTowDok;
        if (z4appendStart(t, 0) != 0) return dostFailed();
        z4writeStr(branch, t, F_TD_IDLAN);
        z4writeLong(idf, t, F_TD_IDF);
        z4writeStr(QStringLiteral("D"), t, F_TD_RDOK);
        z4writeStr(QString(), t, F_TD_PM);
        z4writeLong(warehouse, t, F_TD_IDM);
        z4writeLong(l.idt, t, F_TD_IDT);
        z4writeDate(today, t, F_TD_CDATA);
        z4writeLong(poz, t, F_TD_POZ);
        z4writeDouble(l.qty.toDouble(), t, F_TD_ILOSC);
        z4writeLong(l.vat, t, F_TD_VAT);
        z4writeDouble(l.price.toDouble(), t, F_TD_CENA);
        if (tr4Append(t) <= 0) return dostFailed();
        killpoint::reached("dost-line", poz);
        // Adds the line's quantity to ILEFAK of the lot it came from. The result steers the rest:
        // -2 is a lot held elsewhere, with its own box after the rollback, any other negative one
        // a failure, and 1 a missing lot, which does not stop the document.
        const std::int16_t lot = roz__RaiseLot(branch, l.idf, l.poz, PZ_ILEFAK, l.qty);
        if (lot == -2) {
            roz__JournalEnd(false);
            roz__LotHeldBox();
            return ROZ_FAILED;
        }
        if (lot < 0) return dostFailed();
        // A line whose lot is gone stands on the document all the same.
        if (lot == 1) suiteBeep();
        killpoint::reached("dost-lot", poz);
        if (poz % 50 == 0)
            ib7showWait(ddText("Trwa tworzenie dokumentu dostawcy do rozliczenia..."),
                        ddText("Zapis towarów: ") + QString::number(poz) + ddText(" pozycji."));
    }
    // Runs after the header and all lines are appended and before the journal ends, so it is part
    // of the same unit.
    nal4Resettle(branch, idd, kAccount, today);
    // The settlement's record is logged before it is changed, so that a rollback can bring back
    // the old mark. It is positioned again because other work has been done since it was read.
    if (z4go(hRozlicz, rec) != 0 || tr4LogRec(hRozlicz, rec) != 0 || z4go(hRozlicz, rec) != 0) return dostFailed();
    const QChar first = status.isEmpty() ? QChar(31) : status.at(0);
    // Only the second character changes. "Zab" becomes "Zxb"; an empty status becomes character 31
    // and "x", since without the filler the mark would stand first and roz__SupplierDocMade would
    // not see it.
    z4writeStr(QString(first) + QLatin1Char('x') + status.mid(2), hRozlicz, RZ_STATUS);
    if (z4flushRec(hRozlicz) < 0) return dostFailed();
    killpoint::reached("dost-mark");
    killpoint::reached("dost-commit");
    ib7close();
    if (roz__JournalEnd(true) != ROZ_SAVED) {
        suiteBeep();
        ib7msg(kFailed, 16);
        return ROZ_FAILED;
    }
    // noteLine takes the record's lock itself, so this one is given back first.
    z4unlock(hRozlicz);
    noteLine(rec, number, issued);
    return ROZ_SAVED;
}

// The length is tested first because at(1) must not be used on a shorter text.
bool roz__SupplierDocMade(const QString& status) { return status.size() >= 2 && status.at(1) == QLatin1Char('x'); }

QString roz__SupplierDocDoneText()
{
    return QString::fromUtf8("Dokument dostawy został już wygenerowany dla tego rozliczenia!");
}
