// Preparing a settlement: the new settlement, the working list of the supplier's F and P
// lots, the form's and the quantities' checks and the zeroing of the quantities.

#include "programs/Rozlicz/RozPrep.h"

#include "programs/Rozlicz/AP_INIT.h"
#include "programs/Rozlicz/RozKor.h"
#include "programs/Rozlicz/RozOpts.h"
#include "programs/Rozlicz/RozTblFrm.h"
#include "programs/Rozlicz/RozSave.h"
#include "programs/Rozlicz/RozViews.h"
#include "programs/Rozlicz/rozfields.h"

#include "trade/dokfields.h"

#include "views/MV_C7.h"
#include "views/MV_G4.h"
#include "views/g4editor.h"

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

#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"
#include "ui/T_ACCESS.h"

#include "platform/forms/screen.h"

using namespace rozf;

// Builds and checks the working list of a new settlement. Choosing a supplier or group on the form
// reaches validateHeader, which calls roz__Prepare; that re-creates ROZTMP, appends a line for
// each F or P lot of the supplier and group, and hands over to roz__TmpIndexed to index, declare
// and show it. Quantities typed into the list go through validateQuantity, which rounds them to
// the unit and holds them within the lot's limits. RozView carries the state between these steps:
// mode, group, line count and whether the lines were changed. Many helpers work on the current
// record of ROZTMP, so the caller must stand on the right line.
std::int32_t roz_lastSettlement = 0;

namespace {

constexpr int kText1 = 6, kText2 = 7; // SLOWNIK's TEXT1 and TEXT2

QString lotsBranch() { return fl4.branchId; }
QString utf(const char* s) { return QString::fromUtf8(s); }
Money m(dbHndl h, int f) { return roz__ReadMoney(h, f); }

const QString kWait = utf("Trwa przygotowywanie danych rozliczenia...") + QStringLiteral("\r\n\r\n");

void accessBox()
{
    ib7box(16, utf("Problem z dostępem do tymczasowej bazy ROZTMP w katalogu roboczym."),
           utf("Bez dostępu do tej bazy przygotowanie rozliczenia nie jest możliwe."), 0, 0);
}

// The receipt of a lot: DOKUMENT of kind P, else J, with the document id.
bool seekReceipt(const QString& lotBranch, std::int32_t idf)
{
    // Kind P is tried first and J only if that fails. A hit counts only when the record's id and
    // kind agree, and hDokument then stays on the receipt for the caller to read.
    for (const char* kind : {"P", "J"}) {
        const QString k = QString::fromLatin1(kind);
        if (z4seek(hDokument, QStringLiteral("DokIDF"), dbf4keyDokIDF(lotBranch, idf, k)) == 0
            && z4readLong(hDokument, F_DK_IDF) == idf && z4readStr(hDokument, F_DK_RDOK) == k)
            return true;
    }
    return false;
}

bool seekReceiptLine(const QString& lotBranch, std::int32_t idf, std::int32_t poz)
{
    return z4seek(hTowDok, QStringLiteral("TDokIdf"), dbf4keyTDokIdf(lotBranch, idf, poz, QString())) == 0
        && z4readLong(hTowDok, F_TD_IDF) == idf && z4readLong(hTowDok, F_TD_POZ) == poz;
}

// One ROZTMP record for the current lot; false when the append fails.
bool appendLine()
{
    // Everything needed from the lot is read into locals before the seeks and the append.
    const QString lotBranch = z4readChars(hTowPz, PZ_IDLAN);
    const std::int32_t idf = z4readLong(hTowPz, PZ_IDF), poz = z4readLong(hTowPz, PZ_POZ),
                       idt = z4readLong(hTowPz, PZ_IDT);
    const Money ile = m(hTowPz, PZ_ILE), sold = m(hTowPz, PZ_ILESPRZ), settled = m(hTowPz, PZ_ILEROZ),
                invoiced = m(hTowPz, PZ_ILEFAK);
    const bool line = hTowDok != 0 && seekReceiptLine(lotBranch, idf, poz);
    const bool goods = hTowHurt != 0 && z4seek(hTowHurt, QStringLiteral("ThIDT"), dbf4keyThIDT(lotBranch, idt)) == 0
        && z4readLong(hTowHurt, TH_IDT) == idt;
    // The receipt line has the quantity delivered and the lot what is left after returns: 10
    // delivered with a lot of 8 means 2 returned. Without a receipt line the lot's quantity counts
    // as delivered and nothing as returned.
    const Money delivered = line ? m(hTowDok, F_TD_ILOSC) : ile;
    const Money returned = line ? delivered - ile : Money();
    // The append must be started before roz__TmpLotTexts, which also writes into this new record.
    if (rozseam::fault(QStringLiteral("roztmp-append")) || z4appendStart(hRozTmp, 0) < 0) return false;
    const dbHndl t = hRozTmp;
    z4writeStr(lotBranch, t, RT_IDLAN);
    z4writeLong(idf, t, RT_IDF);
    z4writeLong(poz, t, RT_POZ);
    z4writeLong(idt, t, RT_IDT);
    // Without its receipt the lot's own date orders the line.
    if (!roz__TmpLotTexts(lotBranch, idf, idt)) z4writeStr(z4readChars(hTowPz, PZ_CDATA), t, RT_CDATAPZ);
    z4writeDouble(delivered.toDouble(), t, RT_ILEDOST);
    z4writeDouble(returned.toDouble(), t, RT_ILEZWR);
    z4writeDouble(sold.toDouble(), t, RT_ILESPRZ);
    z4writeDouble(settled.toDouble(), t, RT_ILEROZ);
    z4writeDouble(invoiced.toDouble(), t, RT_ILEFAK);
    // Proposes settling what was sold and not yet settled: 7 sold and 4 settled gives 3. The value
    // is negative when more was settled than is now sold.
    z4writeDouble((sold - settled).toDouble(), t, RT_DOZAM);
    z4writeDouble(line ? m(hTowDok, F_TD_CENA).toDouble() : 0.0, t, RT_CENA);
    // The rate comes from the receipt line, else from the goods record, else it is 0. The price
    // has no such second source.
    z4writeLong(line ? z4readLong(hTowDok, F_TD_VAT) : goods ? z4readLong(hTowHurt, TH_VAT) : 0, t, RT_VAT);
    z4writeStr(z4readChars(hTowPz, PZ_TYP), t, RT_STATUS);
    return z4append(t) > 0;
}

} // namespace

// Fills the goods and receipt texts of the current ROZTMP record. The result tells only whether
// the receipt was found; missing goods just leave their fields unwritten.
bool roz__TmpLotTexts(const QString& lotBranch, std::int32_t idf, std::int32_t idt)
{
    const dbHndl t = hRozTmp;
    if (hTowHurt != 0 && z4seek(hTowHurt, QStringLiteral("ThIDT"), dbf4keyThIDT(lotBranch, idt)) == 0
        && z4readLong(hTowHurt, TH_IDT) == idt) {
        z4writeStr(z4readStr(hTowHurt, TH_NAZWA), t, RT_NAZWA);
        z4writeStr(z4readStr(hTowHurt, TH_NRT), t, RT_NUMER);
        z4writeLong(z4readLong(hTowHurt, TH_JEDNOSTKA), t, RT_JM);
    }
    if (hDokument == 0 || !seekReceipt(lotBranch, idf)) return false;
    z4writeStr(z4readStr(hDokument, F_DK_NUMER2), t, RT_DOK);
    z4writeStr(z4readStr(hDokument, F_DK_NUMER) + QStringLiteral("  (") + z4readDateText(hDokument, F_DK_DATA)
                   + QLatin1Char(')'),
               t, RT_PZ);
    z4writeDate(z4readDate(hDokument, F_DK_DATA), t, RT_CDATAPZ);
    return true;
}

bool roz__SeekReceipt(const QString& lotBranch, std::int32_t idf)
{
    return hDokument != 0 && seekReceipt(lotBranch, idf);
}

// Ends the program after the message, because the working list is incomplete and must not be
// settled from.
void roz__TmpOutOfSpace()
{
    showPlainMessage(
        utf("Błąd przygotowania danych -  Proszę sprawdzić ilość miejsca na dysku z katalogiem roboczym."));
    appEnd();
}

namespace {

// A quantity rounded to n decimals: whole units halves to even, decimals halves away from
// zero (as the money texts of the suite round them).
Money roundTo(Money q, int n)
{
    // Money counts in ten-thousandths, so four or more decimals need no rounding. For n = 2 the
    // step is 100: 1.2350 is 12350 units, 123.5 steps, rounded to 124 and so 1.24. For n = 0 the
    // step is 10000, and 2.5 becomes 2 while 3.5 becomes 4.
    if (n >= 4) return q;
    std::int64_t step = 1;
    for (int i = std::max(n, 0); i < 4; ++i) step *= 10;
    const __int128 k = n <= 0 ? money::divRoundHalfEven(q.units(), step) : money::divRoundHalfUp(q.units(), step);
    return Money::fromUnits(std::int64_t(k * step));
}

Money held(Money q)
{
    // A settlement may at most take back all that was settled, or settle all that was delivered
    // and not returned. With 10 delivered, 2 returned and 3 settled the limits are -3 and 5. The
    // upper limit is applied last and reads the current line.
    const Money lower = -m(hRozTmp, RT_ILEROZ);
    const Money upper = m(hRozTmp, RT_ILEDOST) - m(hRozTmp, RT_ILEZWR) - m(hRozTmp, RT_ILEROZ);
    if (q < lower) q = lower;
    if (q > upper) q = upper;
    return q;
}

// The supplier typed into field 20 (name) or 27 (short name): its OSOBY record, or 0.
std::int32_t findSupplier(const QString& text, bool shortName)
{
    // A supplier picked from a list wins over the text, which is then not searched for at all.
    if (roz_chosenSupplier > 0) return z4go(hOsoby, roz_chosenSupplier) == 0 ? roz_chosenSupplier : 0;
    auto at = [](std::int16_t r) { return r == 0 ? z4recNo(hOsoby) : 0; };
    // The text must not be empty here; validateHeader refuses an empty one beforehand. A leading
    // digit means the supplier's number, so names starting with a digit are not searched by name.
    if (text.at(0).isDigit())
        return at(z4seekField(hOsoby, QStringLiteral("DkINDEKS"),
                              dbf4keyDkINDEKS(lotsBranch(), std::int32_t(ut7val(text))), OS_INDEKS,
                              QString::number(std::int32_t(ut7val(text)))));
    // A text in the full name field is tried as a short name first, then as the name.
    if (!shortName) {
        if (const std::int32_t r
            = at(z4seekField(hOsoby, QStringLiteral("DkNAZWASK"), text.toUpper(), OS_NAZWASK, text)))
            return r;
        return at(z4seek(hOsoby, QStringLiteral("DkNAZWA"), text.toUpper()));
    }
    return at(z4seek(hOsoby, QStringLiteral("DkNAZWASK"), text.toUpper()));
}

std::int16_t validateHeader()
{
    // The event brings the field number in evntI[2] and the typed text in evntS[0]. The result 1
    // refuses the entry, 2 accepts it with the text put into evntS[1], and 0 takes it as typed.
    const int field = evntI[2];
    const QString text = evntS[0].trimmed();
    if (field == 3) {
        std::int16_t r = 0;
        // A text that is no date is replaced by today's instead of being refused.
        if (fm4textDateValue(text) <= 0) {
            evntS[1] = fm4todayText();
            r = 2;
        }
        c7writeJ(QString(), 1, hRozlicz, 4);
        return r;
    }
    if (field == 20 || field == 27) {
        // Once the settlement has an id its supplier can no longer be changed, nor can its group
        // in the branch for field 21.
        if (RozView.settlementId > 0 || text.isEmpty()) return 1;
        const std::int32_t rec = findSupplier(text, field == 27);
        if (rec <= 0) {
            suiteBeep();
            return 1;
        }
        z4go(hOsoby, rec);
        const std::int32_t idd = z4readLong(hOsoby, OS_IDDK);
        const QString name = z4readStr(hOsoby, OS_NAZWA), shortName = z4readStr(hOsoby, OS_NAZWASK);
        const QString address = QStringLiteral("Nr ") + z4readText(hOsoby, OS_INDEKS).trimmed() + QStringLiteral("  ")
            + z4readStr(hOsoby, OS_KODMIASTO) + QStringLiteral(", ") + z4readStr(hOsoby, OS_ULNR)
            + QStringLiteral("  tel. ") + z4readStr(hOsoby, OS_TEL);
        // Called before the form gets the new supplier id: roz__Prepare compares its argument with
        // the id still on the form and would otherwise see no change and build nothing. A refusal
        // leaves the form's fields as they were.
        if (roz__Prepare(idd, RozView.group) != 0) return 1;
        evntS[1] = field == 20 ? name : shortName;
        // The supplier field not being edited is filled too, so name and short name stay a pair.
        c7writeJ(field == 20 ? shortName : name, 1, hRozlicz, field == 20 ? 27 : 20);
        // Padded to seven digits: 123 is shown as 0000123.
        c7writeJ(QStringLiteral("%1").arg(idd, 7, 10, QLatin1Char('0')), 1, hRozlicz, RZ_IDD);
        c7writeJ(address, 1, hRozlicz, 26);
        return 2;
    }
    if (field == 21) {
        if (RozView.settlementId > 0) return 1;
        QString t = text;
        std::int16_t r = 0;
        // An empty group takes the dictionary's default group.
        if (t.isEmpty()) {
            t = slow4defaultText(lotsBranch(), 11, 0, kText1);
            evntS[1] = t;
            r = 2;
        }
        const std::int32_t group = slow4findNrPrefix(lotsBranch(), 11, t, kText1);
        const std::int16_t refused = roz__Prepare(std::int32_t(ut7val(c7readJ(1, hRozlicz, RZ_IDD))), group);
        // Set after the call, because roz__Prepare needs the old group for its comparison. It is
        // set here at all because roz__Prepare returns without storing the group while no supplier
        // is chosen.
        RozView.group = group;
        return refused != 0 ? 1 : r;
    }
    return 0;
}

std::int16_t validateQuantity()
{
    if (RozView.mode == 3) return roz__ValidateCorrection();
    if (evntI[2] != RT_DOZAM || RozView.mode != 2) return 0;
    const std::optional<Money> typed = roz__TypedQty(evntS[0], RT_DOZAM);
    // A text that is not a number is refused.
    if (!typed) return 1;
    // Rounded first and limited afterwards, so rounding cannot push the quantity over a limit.
    const Money q = held(roz__UnitRounded(*typed));
    evntS[1] = roz__QtyText(q);
    roz__LineValues(m(hRozTmp, RT_CENA), q, std::int16_t(z4readLong(hRozTmp, RT_VAT)));
    // Column 30 shows what remains after this settlement: 10 delivered, 2 returned, 3 settled and
    // 4 typed leave 1.
    g4putCell(roz__QtyText(m(hRozTmp, RT_ILEDOST) - m(hRozTmp, RT_ILEZWR) - m(hRozTmp, RT_ILEROZ) - q), rozLinesTable,
              30);
    return 2;
}

} // namespace

std::optional<Money> roz__TypedQty(const QString& text, int field)
{
    return g4typedNumber(text, QStringLiteral("ROZTMP.") + dbFldName(hRozTmp, field).trimmed());
}

Money roz__UnitRounded(Money q)
{
    // The number of decimals comes from the dictionary entry of the current line's unit.
    return roundTo(q, int(ut7val(slow4getText(lotsBranch(), 3, z4readLong(hRozTmp, RT_JM), kText2))));
}

Money roz__HeldQuantity(Money q) { return held(roz__UnitRounded(q)); }

// --- A new settlement --------------------------------------------------------------------

void roz__NewSettlement()
{
    if (hRozTmp != 0) {
        // The working list shows nothing until a supplier is chosen.
        z4setFilterExpr(hRozTmp, QString());
        QString tag = QStringLiteral("TvNAZWA");
        z4setRange(hRozTmp, RANGE_KEYS, tag, QString(QChar(31)), QString(QChar(31)));
    }
    roz__SetMode(2);
    // The change of mode can be refused, and then the state of the settlement in view must stay
    // untouched.
    if (RozView.mode != 2) return;
    // The note cache held the note of the last list row painted: a new settlement starts
    // with none.
    rozMemoClear(hRozlicz);
    RozView.settlementId = 0;
    RozView.correctedId = 0;
    RozView.changed = false;
    RozView.lineCount = 0;
    RozView.status = QChar(31);
    RozView.flagsDigit = 0;
    c7writeJ(fm4todayText(), 1, hRozlicz, RZ_DATA);
    // The default group is set on the form and in RozView together. No list is built yet, as that
    // needs a supplier.
    const QString group = slow4defaultText(lotsBranch(), 11, 0, kText1);
    c7writeJ(group, 1, hRozlicz, 21);
    RozView.group = slow4findNrPrefix(lotsBranch(), 11, group, kText1);
    g4refreshFrom(rozLinesTable, 0);
    roz__Sums(0);
    c7setFocus(1, hRozlicz, 20);
}

void roz__MarkLast(std::int32_t supplier)
{
    // The highest id, not the latest date: a settlement saved meanwhile with an earlier date
    // is seen all the same.
    roz_lastSettlement = roz__LatestOf(supplier);
}

// --- The working list ---------------------------------------------------------------------

std::int16_t roz__Prepare(std::int32_t supplier, std::int32_t group)
{
    const std::int32_t formSupplier = std::int32_t(ut7val(c7readJ(1, hRozlicz, RZ_IDD)));
    // The same supplier and group keep the list together with the quantities already edited in it.
    if (group == RozView.group && supplier == formSupplier) return 0;
    if (group == 0 || supplier == 0) return 0;
    // Answering no returns 1, which validateHeader passes on as a refusal of the new supplier or
    // group.
    if (RozView.changed
        && ib7ask(utf("Dane w tabeli zostały zmienione, czy anulować zmiany i wprowadzić do tabeli nowe dane?"), 36)
            == IB7_NO)
        return 1;
    // Noted before the lots are read, so a settlement saved by someone else during the reading
    // still shows up as newer.
    roz__MarkLast(supplier);
    g4clear(rozLinesTable);
    if (rozseam::fault(QStringLiteral("roztmp-create")) || dbf4openRozTmp(hRozTmp, ROZTMP_RECREATE) == 0) {
        accessBox();
        return 0;
    }
    if (RozTblFrm* w = rozWindow()) w->DTable2->refresh();
    ib7showWait(kWait);
    forms::WaitCursor wait;
    const dbHndl t = hRozTmp;
    z4hideDeleted(t, -1);
    // The lines are appended without indexes, which roz__TmpIndexed then builds once for the whole
    // list.
    fl4closeIndexes(t, nullptr, false);
    z4lockAll(t);
    // The previous flush setting must be put back on each way out: the failed append below does it
    // itself, otherwise roz__TmpIndexed does.
    const int flushBefore = cb::code4fileFlush(dbEngine, 0);
    std::int32_t written = 0, read = 0;
    {
        // The block ends before the indexing, so the source tables have their former state again
        // when the list is shown.
        db4KeepState keepLots(hTowPz);
        db4KeepState keepDoc(hDokument), keepLine(hTowDok), keepGoods(hTowHurt);
        z4hideDeleted(hTowPz, -1);
        // A filter left on the lots would silently drop some from the settlement.
        z4setFilterExpr(hTowPz, QString());
        // The same key at both ends limits the reading to this branch, supplier and group.
        const QString key = dbf4keyTPzIDD(lotsBranch(), supplier, group);
        QString tag = QStringLiteral("TPzIDD");
        if (z4setRange(hTowPz, RANGE_KEYS, tag, key, key) >= 0) {
            for (std::int16_t r = z4top(hTowPz); r == 0; r = z4skip(hTowPz, 1)) {
                if (++read % 200 == 0) ib7showWait(kWait + ut7spinner());
                const QString kind = z4readChars(hTowPz, PZ_TYP);
                // G lots were invoiced and paid at purchase, so there is nothing to settle after
                // the sale.
                if (!kind.startsWith(QLatin1Char('F')) && !kind.startsWith(QLatin1Char('P'))) continue;
                if (!appendLine()) {
                    cb::code4fileFlush(dbEngine, flushBefore);
                    ib7close();
                    roz__TmpOutOfSpace();
                    return 0;
                }
                ++written;
            }
        }
    }
    // Stored only once the list is filled; when ROZTMP cannot be created the old group stays.
    RozView.group = group;
    roz__TmpIndexed(kWait, flushBefore, 128, written);
    return 0;
}

// The common end of filling ROZTMP, called with the flush setting to restore, the flags for DOZAM
// and the number of lines written. If the reindexing fails the program ends.
void roz__TmpIndexed(const QString& wait, int flushBefore, int dozamFlags, std::int32_t written)
{
    ib7showWait(wait + utf("Trwa indeksowanie wyliczonych danych..."));
    if (dbf4openRozTmp(hRozTmp, ROZTMP_REINDEX) == 0) {
        cb::code4fileFlush(dbEngine, flushBefore);
        ib7close();
        accessBox();
        appEnd();
        return;
    }
    cb::code4fileFlush(dbEngine, flushBefore);
    roz__DeclareTmpFields();
    roz__DeclareTmpOrders();
    roz__DeclareTmpFilters();
    // After the general declarations, so that the caller's flags are the ones DOZAM ends up with.
    u4setField(hRozTmp, RT_DOZAM, QStringLiteral("N1 "), dozamFlags, QString());
    z4setFilterExpr(hRozTmp, QString());
    QString tag = QStringLiteral("TvNAZWA");
    z4setRange(hRozTmp, RANGE_NONE, tag, QString(), QString());
    // The list stands in its first order: the quick search seeks in it.
    u4setCurRange(hRozTmp, 1);
    RozView.lineCount = written;
    // A freshly built list has no edits to lose, so the next change of supplier or group asks
    // nothing.
    RozView.changed = false;
    roz__GridForget();
    roz__GridSwitch(rozLinesTable, hRozTmp, RozView.columnSet, 1, 150);
    z4top(hRozTmp);
    g4refreshFrom(rozLinesTable, 0);
    roz__Sums(1);
    ib7close();
}

// Chooses the check by table: the settlement's form, or the lines of the working list. Other
// tables are accepted unchecked.
std::int16_t roz__Validate(dbHndl h)
{
    if (h == 0) return 0;
    if (h == hRozlicz) return validateHeader();
    if (h == hRozTmp) return validateQuantity();
    return 0;
}

void roz__ZeroQuantities()
{
    if (RozView.mode != 2 || hRozTmp == 0) return;
    if (ib7ask(utf("Czy potwierdzasz automatyczne wyzerowanie rozliczanych ilości?"), 36) == IB7_NO) return;
    const std::int32_t count = z4recCount(hRozTmp);
    {
        // Every record by number: the filter and the range hide none of them.
        db4KeepState keep(hRozTmp);
        z4setFilterExpr(hRozTmp, QString());
        QString none;
        z4setRange(hRozTmp, RANGE_NONE, none, QString(), QString());
        for (std::int32_t r = 1; r <= count; ++r) {
            // A record that cannot be reached or locked keeps its quantity, and the loop goes on.
            if (z4go(hRozTmp, r) != 0) continue;
            if (z4lock(hRozTmp, r) != 0) continue;
            // Zero is held within the line's limits like a typed quantity. With 10 delivered, 5
            // returned and 8 settled the upper limit is -3, so -3 is written and the surplus is
            // taken back.
            z4writeDouble(held(Money()).toDouble(), hRozTmp, RT_DOZAM);
            z4flushRec(hRozTmp);
        }
    }
    z4flush(hRozTmp);
    // Done after the block, when the list has its own filter and range again.
    g4refreshFrom(rozLinesTable, 0);
    roz__Sums(1);
}
