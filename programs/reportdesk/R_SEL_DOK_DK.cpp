/*
 * Builds and fills temporary tables for reports: contractors by turnover or dues, producers by
 * sales, the lines of a document, the delivery lots of a supplier. The dispatcher at the end
 * matches a request name to its function and hands back the answer text. DKTMP and TROZTMP take
 * two requests: the first makes the empty table in an Rp7OwnEngine scope, the second fills it
 * through the handles of the report engine, so the order matters. The fills leave quietly or with
 * a failure answer when a table is missing, and they drop the ranges they set on the engine's
 * tables before they return.
 */
#include "programs/reportdesk/R_SEL_DOK_DK.h"

#include "programs/reportdesk/DrukarzFrm.h"
#include "programs/reportdesk/RP_DLL.h"
#include "programs/reportdesk/RP_PARSE.h"

#include "data/BQ_DBLIST.h"
#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_FTEXT.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/T3_LOCAL.h"
#include "data/CB_STATE.h"
#include "data/dictionary.h"
#include "trade/T3_HIST.h"
#include "trade/T3_SELTH.h"
#include "trade/T3_TM.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"

#include "platform/forms/screen.h"

#include <cmath>
#include <cstdint>

namespace {

const QString kDkTmp = QStringLiteral("DKTMP");

// The size of the list drives the loop, so a new row in defs needs the 8 raised with it, or the
// row is left out.
dbFieldList dkTmpFields()
{
    dbFieldList f(8);
    const struct {
        const char* name;
        const char* type;
        int len, dec;
    } defs[] = {{"IDDK", "C", 7, 0},   {"SUM", "N", 13, 2},  {"SEL", "C", 1, 0},   {"NAZWA", "C", 40, 0},
                {"INDEKS", "N", 7, 0}, {"SUM1", "N", 13, 2}, {"SUM2", "N", 13, 2}, {"SUM3", "N", 13, 2}};
    for (std::size_t i = 0; i < f.size(); ++i)
        fl4defField(f[i], QString::fromLatin1(defs[i].name), QString::fromLatin1(defs[i].type), defs[i].len,
                    defs[i].dec);
    return f;
}

dbTagList dkTmpTags()
{
    dbTagList t(1);
    // STR gives a fixed width of 13 padded with blanks on the left, so the text order follows the
    // amounts: 950.00 gets seven blanks and sorts below 1200.50 with six. The descending flag then
    // puts the largest sum first.
    fl4defTag(t[0], kDkTmp, QStringLiteral("STR(SUM,13,2)"), QString());
    t[0].descending = 1;
    return t;
}

// Amounts in ten-thousandths, as the currency amounts of the requests are kept.
using Amount = std::int64_t;
// Whole units add up without the drift of repeated double sums, and the comparison with the
// threshold is exact. 12.34 becomes 123400; dividing by 10000.0 gives the amount back.
Amount amountOf(double value) { return Amount(std::llround(value * 10000.0)); }

int field(dbHndl h, const char* name) { return z4fieldNumber(h, QString::fromLatin1(name)); }

// A date argument in either form: a value below 3000 is a display date.
QString dateArg(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return t;
    // "15.03.2024" starts with the number 15.03 and "2024-03-15" with 2024, so both are converted,
    // while "20240315" is far above 3000 and passes unchanged. An empty argument stays empty.
    return rp4number(t) < 3000 ? fm4dateFromText(t) : t;
}

// The contractor of the current OSOBY record appended to DKTMP: true when the append
// succeeded.
bool dk4addContractor(dbHndl dk, dbHndl os)
{
    // The record is blanked before the copy so that the columns not written here, the sums among
    // them, start blank. After a successful append the callers count on DKTMP standing on the new
    // record: one writes SUM into it at once, another notes its record number.
    if (z4appendStart(dk, 0) != 0) return false;
    z4blank(dk);
    z4writeStr(z4readStr(os, field(os, "IDDK")), dk, field(dk, "IDDK"));
    z4writeStr(z4readStr(os, field(os, "SEL")), dk, field(dk, "SEL"));
    z4writeStr(z4readStr(os, field(os, "NAZWA")).left(40), dk, field(dk, "NAZWA"));
    z4writeLong(z4readLong(os, field(os, "INDEKS")), dk, field(dk, "INDEKS"));
    return z4append(dk) > 0;
}

// What one turnover query needs. dk4prepareTurnover sets the table, branch, warehouse and period
// once and replaces just the contractor for each OSOBY record.
struct Turnover {
    dbHndl dok = 0;
    QString branch;
    QString contractor; // IDDK, zero-padded
    QString warehouse; // IDM; "" for all warehouses
    QString from, to; // yyyymmdd
};

// The net sum of the contractor's documents of one kind in the period: documents of
// another warehouse, of a type beginning with "S" and with bit 4 in the second digit of
// their flags left out.
Amount dk4turnover(const Turnover& t, const QString& kind)
{
    const dbHndl h = t.dok;
    const int fIdm = field(h, "IDM"), fTyp = field(h, "TYP"), fFlags = field(h, "FLAGS"), fNetto = field(h, "SNETTO");
    QString tag = QStringLiteral("DokIddk");
    const QString key = t.branch + t.contractor + kind;
    Amount sum = 0;
    // The date is the last part of the key, and yyyymmdd texts sort like dates, so one range
    // covers one contractor, one kind and the whole period. For kind V in January 2024 the bounds
    // end in V20240101 and V20240131.
    for (std::int16_t r = z4setRange(h, RANGE_KEYS, tag, key + t.from, key + t.to); r == 0; r = z4skip(h, 1)) {
        if (!t.warehouse.isEmpty() && z4readStr(h, fIdm) != t.warehouse) continue;
        if (z4readStr(h, fTyp).startsWith(QLatin1Char('S'))) continue;
        const QString flags = z4readChars(h, fFlags);
        // A second digit of 6 (4 + 2) leaves the document out, a 3 (2 + 1) keeps it. Flags shorter
        // than two characters, or with something other than a digit there, do not exclude the
        // document.
        if (flags.size() > 1 && flags.at(1).isDigit() && (flags.at(1).digitValue() & 4)) continue;
        sum += amountOf(z4readDouble(h, fNetto));
    }
    // The table belongs to the report engine, so the range must not outlive the sum.
    z4setRange(h, RANGE_NONE, tag, QString(), QString());
    return sum;
}

// The supplier's settlements of the period: SUMBF plus SUMBKW.
Amount dk4settled(dbHndl rz, const Turnover& t)
{
    QString tag = QStringLiteral("RzIDD");
    const QString key = t.branch + t.contractor;
    const int fBf = field(rz, "SUMBF"), fBkw = field(rz, "SUMBKW");
    Amount sum = 0;
    // Same key layout as in dk4turnover but without a kind, so the date follows the contractor
    // directly.
    for (std::int16_t r = z4setRange(rz, RANGE_KEYS, tag, key + t.from, key + t.to); r == 0; r = z4skip(rz, 1))
        sum += amountOf(z4readDouble(rz, fBf)) + amountOf(z4readDouble(rz, fBkw));
    z4setRange(rz, RANGE_NONE, tag, QString(), QString());
    return sum;
}

} // namespace

QString dk4createDkTmp()
{
    rp4setResultType(RP4_NUMBER);
    // A DKTMP the report engine has open is only forgotten: its tables are never closed
    // here.
    rp7forgetTable(kDkTmp);
    bool made = false;
    {
        Rp7OwnEngine own;
        // An old DKTMP goes first, so rows of an earlier report cannot remain. The handle is
        // closed straight after the table is made, because the fills open it again through
        // rp7openEngineTables.
        dbf4removeLocal(kDkTmp);
        dbHndl h = dbf4makeLocal(kDkTmp, dkTmpFields(), dkTmpTags());
        if (h != 0) {
            made = true;
            fl4close(h);
        }
    }
    if (made) return QStringLiteral("0");
    suiteBeep();
    showPlainMessage(
        QStringLiteral("Problemy z otwarciem lokalnej bazy tymczasowej DKTMP. Wydruk nie będzie możliwy."));
    return QStringLiteral("1");
}

void dk4prepareTurnover(const QString& request)
{
    rp4setResultType(RP4_NONE);
    const dbHndl dk = rp7openEngineTables(kDkTmp);
    const dbHndl os = rp7handle(QStringLiteral("OSOBY"));
    const dbHndl dok = rp7handle(QStringLiteral("DOKUMENT"));
    const dbHndl rz = rp7handle(QStringLiteral("ROZLICZ"));
    const dbHndl mg = rp7handle(QStringLiteral("MAGAZYNY"));
    // Leaving here needs no cleanup: the wait cursor, the progress window and the ranges all come
    // later.
    if (!dk || !os || !dok || !rz || !mg) return;
    Turnover t;
    t.dok = dok;
    t.branch = fl4.branchId;
    const int warehouseIndex = int(std::lround(rp4number(rp4arg(request, 1))));
    t.from = dateArg(rp4arg(request, 2));
    t.to = dateArg(rp4arg(request, 3));
    const double thresholdValue = rp4number(fm4numText(rp4arg(request, 4)));
    const Amount threshold = amountOf(thresholdValue);
    const QString mark = rp4arg(request, 5).trimmed();
    const int mode = int(std::lround(rp4number(rp4arg(request, 6))));
    // An index of 0 or below, or one that MAGAZYNY does not hold, leaves the warehouse empty, and
    // dk4turnover then counts the documents of all warehouses.
    if (warehouseIndex > 0 && z4seek(mg, QStringLiteral("MgINDEKS"), dbf4keyMgINDEKS(t.branch, warehouseIndex)) == 0)
        t.warehouse = z4readStr(mg, field(mg, "IDM"));

    forms::WaitCursor wait;
    ib7close();
    const QString title = QStringLiteral("Trwa przygotowywanie informacji o obrotach kontrahentów. Próg: ")
        + rp4local(thresholdValue) + QStringLiteral(" zł");
    ib7progress(112, title, QStringLiteral("..."), 0);
    z4hideDeleted(dok, 1);
    const int fSel = field(os, "SEL"), fOld = field(os, "OLD"), fTyp = field(os, "TYP"), fId = field(os, "IDDK"),
              fSum = field(dk, "SUM");
    const std::int32_t count = z4recCount(os);
    // Progress is shown about every hundredth of the table but no more often than every 10
    // records: 5000 records give a step of 50, 300 records give 10 rather than 3.
    const std::int32_t step = std::max<std::int32_t>(10, std::int32_t(std::lround(count / 100.0)));
    int qualified = 0;
    // The walk goes by record number instead of a tag, so deleted records turn up too and have to
    // be tested for below. A record that cannot be reached is passed over.
    for (std::int32_t rec = 1; rec <= count; ++rec) {
        if (rec % step == 0)
            ib7progress(112, title, QStringLiteral("Zakwalifikowanych: ") + QString::number(qualified),
                        int(std::int64_t(rec) * 100 / count));
        if (z4go(os, rec) != 0) continue;
        // An empty mark takes every contractor; otherwise SEL must equal it. A contractor with
        // anything in OLD is left out.
        if (!mark.isEmpty() && mark != z4readStr(os, fSel)) continue;
        if (z4deleted(os) || !z4readStr(os, fOld).isEmpty()) continue;
        const QString typ = z4readChars(os, fTyp);
        t.contractor = z4readStr(os, fId);
        Amount turnover = 0;
        // The first character K stands for a customer and the second D for a supplier, so one
        // contractor can be both and the mode decides which side is summed. A mode that does not
        // fit the type leaves the turnover at 0, which still qualifies when the threshold is 0 or
        // less.
        const bool supplier = typ.mid(1, 1) == QLatin1String("D");
        if (mode == 1 && typ.startsWith(QLatin1Char('K'))) {
            for (const char* kind : {"V", "R", "G", "A", "C", "B"}) turnover += dk4turnover(t, QLatin1String(kind));
        } else if (mode == 2 && supplier) {
            // P and J add, S and F take away: 500 and 100 against 50 and 20 give 530. The result
            // can be negative when the deductions are larger.
            turnover = dk4turnover(t, QStringLiteral("P")) + dk4turnover(t, QStringLiteral("J"))
                - dk4turnover(t, QStringLiteral("S")) - dk4turnover(t, QStringLiteral("F"));
        } else if (mode == 3 && supplier) {
            turnover = dk4settled(rz, t);
        }
        if (turnover < threshold) continue;
        // A failed append still counts the contractor; its SUM stays unwritten.
        if (dk4addContractor(dk, os)) {
            // This writes into the record just appended, so nothing may move DKTMP between the two
            // calls.
            z4writeDouble(double(turnover) / 10000.0, dk, fSum);
            z4flushRec(dk);
        }
        ++qualified;
    }
    z4flush(dk);
    z4top(dk);
    ib7close();
}

// The sales of every producer's goods in a warehouse and period into DKTMP, ordered by
// purchase value, sales value or margin; the purchase and sales totals of all goods (or of
// the selected producers' alone, flag 8) into NTab n and n+1.
void dk4prepareProducers(const QString& request)
{
    rp4setResultType(RP4_NONE);
    const dbHndl dk = rp7openEngineTables(kDkTmp);
    const dbHndl td = rp7handle(QStringLiteral("TOW_DOK"));
    const dbHndl sys = rp7handle(QStringLiteral("TOW_SYS"));
    const dbHndl os = rp7handle(QStringLiteral("OSOBY"));
    const dbHndl th = rp7handle(QStringLiteral("TOW_HURT"));
    const dbHndl mg = rp7handle(QStringLiteral("MAGAZYNY"));
    if (!dk || !td || !sys || !os || !th || !mg) return;
    const QString branch = fl4.branchId;
    const int warehouseIndex = int(std::lround(rp4number(rp4arg(request, 1))));
    const std::int32_t firstDay = fm4dateValue(dateArg(rp4arg(request, 2)));
    const std::int32_t lastDay = fm4dateValue(dateArg(rp4arg(request, 3)));
    const double threshold = rp4number(fm4numText(rp4arg(request, 4)));
    const QString mark = rp4arg(request, 5).trimmed();
    const int flags = int(std::lround(rp4number(rp4arg(request, 6))));
    const int n = int(std::lround(rp4number(rp4arg(request, 7))));
    std::int32_t idm = 0;
    if (warehouseIndex > 0 && z4seek(mg, QStringLiteral("MgINDEKS"), dbf4keyMgINDEKS(branch, warehouseIndex)) == 0)
        idm = z4readStr(mg, field(mg, "IDM")).toInt();
    const bool selectedOnly = (flags & 8) != 0;

    forms::WaitCursor wait;
    ib7close();
    // The fill rewrites SUM for each goods item, so the index is closed first and built once at
    // the end, when the sums are final.
    fl4closeIndexes(dk, nullptr, true);
    const bool locked = z4lockFile(dk) == 0;
    const QString notice = QStringLiteral("Trwają obliczenia wartości sprzedaży dla producentów...\r\n\r\n");
    ib7showWait(notice + ut7spinner());
    // The earlier trace setting is kept here and put back once both walks are done.
    const std::int16_t trace = his4SetTrace(0);
    Money purchaseTotal, salesTotal;
    const int fProd = field(th, "PROD"), fIdt = field(th, "IDT"), fSel = field(os, "SEL"), fSum = field(dk, "SUM"),
              fSum1 = field(dk, "SUM1"), fSum2 = field(dk, "SUM2");
    // The goods' sales in the warehouse and period, added to the totals.
    const auto sales = [&](Money& purchase, Money& value) {
        value = Money();
        his4SprzSum(branch, idm, z4readStr(th, fIdt).toInt(), firstDay, lastDay, purchase, value);
        // Each call adds to the totals, so it must be made once per goods item.
        purchaseTotal += purchase;
        salesTotal += value;
    };
    QString tag = QStringLiteral("ThPROD");
    QString producer;
    std::int32_t row = 0; // the selected producer's DKTMP record, 0 when not selected
    int walked = 0;
    // In ThPROD order the goods of one producer follow each other, which is why comparing with the
    // previous item is enough to notice a new producer.
    for (std::int16_t r = z4setRange(th, RANGE_KEYS, tag, branch, branch); r == 0; r = z4skip(th, 1)) {
        const QString prod = z4readStr(th, fProd);
        // Producers are compared as numbers, so "12" and "0000012" count as the same one. The
        // empty test lets the first goods item through, when no producer has been set yet.
        if (int(rp4number(prod)) != int(rp4number(producer)) || producer.isEmpty()) {
            producer = prod;
            row = 0;
            // OSOBY is keyed by a seven-digit id: producer 123 is sought as "0000123".
            const QString id = QStringLiteral("%1").arg(int(rp4number(prod)), 7, 10, QLatin1Char('0'));
            // The order of the tests matters: the seek puts OSOBY on the producer, the mark is
            // read from that record, and the append comes last so that a rejected producer gets no
            // row. If any of them fails, row stays 0 for all the goods of this producer.
            if (z4seek(os, QStringLiteral("DkIDDK"), branch + id) == 0
                && (mark.isEmpty() || mark == z4readStr(os, fSel)) && dk4addContractor(dk, os))
                row = z4recNo(dk);
        }
        if (++walked % 100 == 0) ib7showWait(notice + ut7spinner());
        // With flag 8, goods of unselected producers are skipped before their sales are read and
        // so stay out of the totals. Without it they are still summed, and the test of row after
        // the sum keeps them out of DKTMP.
        if (selectedOnly && row == 0) continue;
        Money purchase, value;
        sales(purchase, value);
        if (row == 0 || z4go(dk, row) != 0) continue;
        // The low two flag bits choose what SUM holds and so what the report is ordered by. With
        // purchases of 80 and sales of 100, bit value 1 gives 80, 2 gives 100, and 0 or 3 the
        // margin of 20. Flags of 9 (8 + 1) mean purchase value for selected producers alone.
        const Money figure = (flags & 3) == 1 ? purchase : (flags & 3) == 2 ? value : value - purchase;
        // The row accumulates over the producer's goods by reading back what it holds: purchases
        // of 80 and then 40 leave 120 in SUM1. SUM2 and SUM grow the same way.
        z4writeDouble(z4readDouble(dk, fSum1) + purchase.toDouble(), dk, fSum1);
        z4writeDouble(z4readDouble(dk, fSum2) + value.toDouble(), dk, fSum2);
        z4writeDouble(z4readDouble(dk, fSum) + figure.toDouble(), dk, fSum);
        z4flushRec(dk);
    }
    z4setRange(th, RANGE_NONE, tag, QString(), QString());
    if (!selectedOnly) {
        // The goods without a producer count in the totals alone.
        const QString title
            = QStringLiteral("Trwają obliczenia wartości sprzedaży dla towarów bez producentów...\r\n\r\n");
        ib7progress(112, title, QString(), 0);
        const std::int32_t count = z4recCount(th);
        const std::int32_t step = std::max<std::int32_t>(10, std::int32_t(std::lround(count / 100.0)));
        for (std::int32_t rec = 1; rec <= count; ++rec) {
            if (rec % step == 0) ib7progress(112, title, QString(), int(std::int64_t(rec) * 100 / count));
            // Goods with a producer number above 0 are left to the walk by producer. Deleted
            // records are tested for because this walk goes by record number.
            if (z4go(th, rec) != 0 || z4deleted(th) || rp4number(z4readStr(th, fProd)) > 0) continue;
            Money purchase, value;
            sales(purchase, value);
        }
        ib7progress(112, title, QString(), 100);
    }
    his4SetTrace(trace);
    dbTagList tags = dkTmpTags();
    // The threshold and mark work through the tag filter: rows below the threshold stay in DKTMP
    // but are not in the index, and the totals still include them. A threshold of 100 and mark A
    // give "SUM>= 100 .AND. SEL='A'". rp4plain writes a decimal point, which the expression needs.
    tags[0].filter = QStringLiteral("SUM>=") + rp4plain(threshold);
    if (!mark.isEmpty()) tags[0].filter += QStringLiteral(" .AND. SEL='") + mark + QLatin1Char('\'');
    fl4createIndex(dbTables[dk].data, kDkTmp, fl4.localFolder, tags);
    z4flush(dk);
    // The file lock taken for the fill ends with it.
    if (locked) z4unlock(dk);
    ib7close();
    // The totals go back as assignments in a braces request, which the engine evaluates. With n =
    // 3 the purchase total lands in NTab(3) and the sales total in NTab(4).
    rp7evaluate(QStringLiteral("{NTab(%1)=").arg(n) + rp4plain(purchaseTotal.toDouble())
                + QStringLiteral(";NTab(%1)=").arg(n + 1) + rp4plain(salesTotal.toDouble()) + QLatin1Char('}'));
}

void dk4prepareDues(const QString& request)
{
    rp4setResultType(RP4_NONE);
    const int flags = int(std::lround(rp4number(rp4arg(request, 1))));
    const int account = int(std::lround(rp4number(rp4arg(request, 2))));
    const QString date = dateArg(rp4arg(request, 3));
    // The date becomes a day number text because it is compared with CDATAP as text. An empty date
    // sets no limit.
    const QString due = date.isEmpty() ? QString() : fm4dayNumber(fm4dateValue(date));
    const QString mark = rp4arg(request, 4).trimmed();
    const dbHndl dk = rp7openEngineTables(kDkTmp);
    const dbHndl dok = rp7handle(QStringLiteral("DOKUMENT"));
    const dbHndl os = rp7handle(QStringLiteral("OSOBY"));
    if (!dk || !dok || !os) return;
    forms::WaitCursor wait;
    ib7close();
    // DKTMP was made with a tag on SUM, which this fill leaves blank. The index is closed for the
    // fill and replaced afterwards by one ordered by name and by contractor index.
    fl4closeIndexes(dk, nullptr, true);
    const bool locked = z4lockFile(dk) == 0;
    ib7showWait(QStringLiteral("Trwa zbieranie informacji o kontrahenat i ich należnościach...\r\n\r\n")
                + ut7spinner());
    z4hideDeleted(dok, 1);
    z4setFilterExpr(dok, QString());
    const QString branch = fl4.branchId;
    const int fId = field(dok, "IDDK2"), fAccount = field(dok, "KONTO"), fKind = field(dok, "NALTYP"),
              fDue = field(dok, "CDATAP"), fSel = field(os, "SEL"), fTyp = field(os, "TYP");
    // OSOBY is sought early just when the mark or the customer and supplier flags need its fields;
    // otherwise the seek waits until a document has passed the remaining tests.
    const bool lookUp = !mark.isEmpty() || (flags & (8 | 16));
    QString last;
    // Only what is still unpaid: a contractor who has paid everything is no debtor.
    QString tag = QStringLiteral("DokIddkZal");
    for (std::int16_t r = z4setRange(dok, RANGE_KEYS, tag, branch, branch); r == 0; r = z4skip(dok, 1)) {
        const QString contractor = z4readStr(dok, fId);
        // Each contractor goes in once, however many unpaid documents there are. This relies on
        // the tag keeping a contractor's documents together. Since last is set after all the
        // tests, a document that fails one does not stop the contractor's next document from being
        // tried.
        if (contractor == last) continue;
        if (account > 0 && int(std::lround(rp4number(z4readStr(dok, fAccount)))) != account) continue;
        if (lookUp) {
            if (z4seek(os, QStringLiteral("DkIDDK"), branch + contractor) != 0) continue;
            const QString typ = z4readChars(os, fTyp);
            if (!mark.isEmpty() && mark != z4readStr(os, fSel)) continue;
            if ((flags & 8) && !typ.startsWith(QLatin1Char('K'))) continue;
            if ((flags & 16) && typ.mid(1, 1) != QLatin1String("D")) continue;
        }
        const QString kind = z4readStr(dok, fKind);
        // Flag 1 takes kind "N_+", flag 2 kind "N_-", and 3 takes both. With neither bit set no
        // document passes and the table stays empty.
        if (!((flags & 1) && kind == QLatin1String("N_+")) && !((flags & 2) && kind == QLatin1String("N_-"))) continue;
        if (!due.isEmpty() && z4readStr(dok, fDue) > due) continue;
        // The seek is repeated because the early one may have been skipped, and dk4addContractor
        // copies whatever OSOBY record is current.
        if (z4seek(os, QStringLiteral("DkIDDK"), branch + contractor) == 0) dk4addContractor(dk, os);
        last = contractor;
    }
    z4setRange(dok, RANGE_NONE, tag, QString(), QString());
    dbTagList tags(2);
    fl4defTag(tags[0], QStringLiteral("NAZWA"), QStringLiteral("NAZWA"), QString());
    // The fixed width of 7 makes the text order numeric, so 9 comes before 10.
    fl4defTag(tags[1], QStringLiteral("INDEKS"), QStringLiteral("STR(INDEKS,7,0)"), QString());
    fl4createIndex(dbTables[dk].data, kDkTmp, fl4.localFolder, tags);
    z4flush(dk);
    // The file lock taken for the fill ends with it.
    if (locked) z4unlock(dk);
    ib7close();
}

void dk4createTowDok()
{
    rp4setResultType(RP4_NONE);
    // The record of the running job's own command: a command poked while the job runs
    // is another job's.
    const std::vector<RpJob>& jobs = rp7jobs();
    // With no job in the list the record is 0, which fails the test for at least 1 below and
    // leaves TDOKTMP empty.
    const std::int32_t record = jobs.empty() ? 0 : std::int32_t(std::lround(ut7itemVal(jobs.front().command, 4)));
    const std::int32_t options = fl4optSet(2 | 4 | 8);
    {
        Rp7OwnEngine own;
        z4closeAll();
        // The table is made first in this chain, so when a later table does not open or the
        // document is not found, the report still meets an empty TDOKTMP rather than an old one.
        if (dbf4createThTmp(QStringLiteral("TDOKTMP")) != 0 && dbf4openDokument(hDokument, 0)
            && dbf4openTowDok(hTowDok, 0) && dbf4openTowMag(hTowMag, 0) && record >= 1
            && z4go(hDokument, record) == 0) {
            const dbHndl out = hThTmp;
            const QString branch = z4readStr(hDokument, field(hDokument, "IDLAN"));
            const std::int32_t document = z4readStr(hDokument, field(hDokument, "IDF")).toInt();
            const std::int32_t warehouse = z4readStr(hDokument, field(hDokument, "IDM")).toInt();
            const int fGoods = field(hTowDok, "IDT"), fRec = field(out, "THREC"), fName = field(out, "NAZWA");
            // Syncs are held back during the fill and done together after it. The breaks below
            // leave just the loop, so the matching calls after it still run.
            z4deferSyncs(true);
            QString tag = QStringLiteral("TDokIdf");
            const QString key = dbf4keyTDokIdf(branch, document, 0, QString());
            for (std::int16_t r = z4setRange(hTowDok, RANGE_KEYS, tag, key, key); r == 0; r = z4skip(hTowDok, 1)) {
                if (z4deleted(hTowDok)) continue;
                const std::int32_t line = z4recNo(hTowDok);
                const QString location = tm4Lokal(branch, warehouse, z4readStr(hTowDok, fGoods).toInt());
                if (z4appendStart(out, 0) != 0) break;
                z4blank(out);
                // Two columns carry something other than their names suggest: THREC takes the
                // record number of the line in TOW_DOK, and NAZWA the storage location.
                z4writeLong(line, out, fRec);
                z4writeStr(location, out, fName);
                if (z4append(out) <= 0) break;
            }
            z4deferSyncs(false);
            z4syncDeferred();
        }
        z4closeAll();
        // These handles are shared beyond this function, so they are zeroed once their tables are
        // closed; a stale number could otherwise be used as if it were open.
        hDokument = hTowDok = hTowMag = hThTmp = 0;
    }
    fl4optPut(options);
}

QString ab4createRozTmp()
{
    rp4setResultType(RP4_NUMBER);
    // As with DKTMP, the report engine has to forget its TROZTMP before a new one is made under
    // the same name. The new table is closed at once and ab4prepareRozTmp opens it again.
    rp7forgetTable(QStringLiteral("TROZTMP"));
    bool made = false;
    {
        Rp7OwnEngine own;
        made = dbf4createThTmp(QStringLiteral("TROZTMP")) != 0;
        z4closeAll();
        hThTmp = 0;
    }
    return made ? QStringLiteral("0") : QStringLiteral("1");
}

QString ab4prepareRozTmp(const QString& request)
{
    rp4setResultType(RP4_NUMBER);
    const QString failed = QStringLiteral("-1");
    const int flags = int(std::lround(rp4number(rp4arg(request, 1))));
    const std::int32_t supplier = std::int32_t(std::lround(rp4number(rp4arg(request, 2))));
    const std::int32_t group = std::int32_t(std::lround(rp4number(rp4arg(request, 3))));
    // Bits 1, 2 and 4 leave out lots whose open quantity is zero, negative or positive, so all
    // three together leave nothing. Bits 8 and 16 admit the types beginning with F and P, and at
    // least one is needed. Flags of 11 (8 + 2 + 1) take F lots with a positive open quantity.
    if ((flags & 7) == 7 || !(flags & (8 | 16))) return failed;
    const dbHndl out = rp7openEngineTables(QStringLiteral("TROZTMP"));
    const dbHndl pz = rp7handle(QStringLiteral("TOW_PZ"));
    const dbHndl th = rp7handle(QStringLiteral("TOW_HURT"));
    const dbHndl td = rp7handle(QStringLiteral("TOW_DOK"));
    if (!out || !pz || !th || !td) return failed;
    const QString branch = fl4.branchId;
    // From here on a failure must not return directly: the loop breaks with "-1", and the code
    // after it still drops the range, builds the index, ends the deferred syncs and closes the
    // window.
    z4deferSyncs(true);
    fl4closeIndexes(out, nullptr, true);
    z4hideDeleted(pz, 1);
    z4setFilterExpr(pz, QString());
    const QString notice = QStringLiteral("Trwa przygotowywanie towarów do raportu\r\n\r\n");
    ib7showWait(notice + ut7spinner());
    const int fSold = field(pz, "ILESPRZ"), fSettled = field(pz, "ILEROZ"), fTyp = field(pz, "TYP"),
              fGoods = field(pz, "IDT"), fDoc = field(pz, "IDF"), fLine = field(pz, "POZ"), fSub = field(pz, "EXPOZ");
    // Flag 32 puts NRT into the name column instead of NAZWA, and the rows are then ordered by it,
    // since TTNAZ sorts on that column.
    const int fName = field(th, (flags & 32) ? "NRT" : "NAZWA"), fQty = field(td, "ILOSC"), fPrice = field(td, "CENA");
    const int oBranch = field(out, "IDLAN"), oLot = field(out, "IDT"), oRec = field(out, "THREC"),
              oName = field(out, "NAZWA"), oQty = field(out, "ILOSC"), oPrice = field(out, "CENA");
    QString tag = QStringLiteral("TPzIDD");
    const QString key = dbf4keyTPzIDD(branch, supplier, group);
    QString answer = QStringLiteral("0");
    int appended = 0;
    for (std::int16_t r = z4setRange(pz, RANGE_KEYS, tag, key, key); r == 0; r = z4skip(pz, 1)) {
        // The open quantity is what was sold but not yet settled: 10 sold and 7 settled leave 3,
        // which flag 4 would exclude.
        const double open = z4readDouble(pz, fSold) - z4readDouble(pz, fSettled);
        if (((flags & 1) && open == 0) || ((flags & 2) && open < 0) || ((flags & 4) && open > 0)) continue;
        const QString typ = z4readChars(pz, fTyp);
        if (!((flags & 8) && typ.startsWith(QLatin1Char('F'))) && !((flags & 16) && typ.startsWith(QLatin1Char('P'))))
            continue;
        // A lot whose goods item is not in TOW_HURT is left out, whereas one without its document
        // line is still listed, with quantity and price left blank.
        if (z4seek(th, QStringLiteral("ThIDT"), branch + z4readStr(pz, fGoods)) != 0) continue;
        const bool line = z4seek(td, QStringLiteral("TDokIdf"),
                                 branch + z4readStr(pz, fDoc) + z4readChars(pz, fLine) + z4readChars(pz, fSub))
            == 0;
        if (z4appendStart(out, 0) != 0) {
            answer = failed;
            break;
        }
        z4blank(out);
        z4writeStr(branch, out, oBranch);
        // IDT holds the lot's record number in TOW_PZ here, not a goods id: record 42 is written
        // as "0000042". THREC points to the goods record in TOW_HURT.
        z4writeStr(QStringLiteral("%1").arg(z4recNo(pz), 7, 10, QLatin1Char('0')), out, oLot);
        z4writeLong(z4recNo(th), out, oRec);
        z4writeStr(z4readStr(th, fName), out, oName);
        if (line) {
            z4writeDouble(z4readDouble(td, fQty), out, oQty);
            z4writeDouble(z4readDouble(td, fPrice), out, oPrice);
        }
        if (z4append(out) <= 0) {
            answer = failed;
            break;
        }
        if (++appended % 50 == 0) ib7showWait(notice + ut7spinner());
    }
    z4setRange(pz, RANGE_NONE, tag, QString(), QString());
    dbTagList tags(1);
    fl4defTag(tags[0], QStringLiteral("TTNAZ"), QStringLiteral("UPPER(NAZWA)"), QStringLiteral(".NOT. DELETED()"));
    fl4createIndex(dbTables[out].data, QStringLiteral("TROZTMP"), fl4.localFolder, tags);
    z4deferSyncs(false);
    z4syncDeferred();
    ib7close();
    return answer;
}

// The goods selection's tables on the function's own engine: false when one cannot be
// opened (all slots forgotten again). An engine that reports an error after opening them
// all ends the program.
bool ab4openTables()
{
    z4closeAll();
    // The options hold for the opening alone; both ways back to the caller restore them.
    const std::int32_t options = fl4optSet(8);
    // The chain stops at the first table that fails, and closing everything then releases those
    // already open.
    const bool open = dbf4openTowHurt(hTowHurt, 0) && dbf4openTowDok(hTowDok, 0) && dbf4openTowPz(hTowPz, 0)
        && dbf4openTowMag(hTowMag, 0) && dbf4openTowKpl(hTowKpl, 0) && dbf4openDokument(hDokument, 0)
        && dbf4openOsoby(hOsoby, 0) && dbf4openMagazyny(hMagazyny, 0) && slow4open(0) && sys4Open(0);
    if (!open) {
        z4closeAll();
        fl4optPut(options);
        return false;
    }
    db4StateClear(0);
    fl4optPut(options);
    const std::int16_t code = z4errorCode(-5);
    if (code != 0) {
        ib7error(code,
                 QStringLiteral("Nierozpoznany błąd nr.") + QString::number(code)
                     + QStringLiteral("\n\rAby aplikacje mogły poprawnie operować danymi w środowiskach, gdzie "
                                      "działa wiele programów jednocześnie (np. WINDOWS, czy sieci komputerowe) "
                                      "muszą na czas pewnych operacji blokować pliki do wyłącznego użytku."),
                 QStringLiteral("Koniec działania"));
        appEnd();
    }
    return true;
}

// The goods chosen by criteria into THTMP: "0" when the list was made, "1" when the
// window was cancelled or a table failed to open.
QString ab4createTowVDb()
{
    rp4setResultType(RP4_NUMBER);
    bool made = false;
    {
        Rp7OwnEngine own;
        // The selection works on the shared handles just opened, so it is not started when one is
        // missing. Closing and zeroing follow in either case, while the function's own engine
        // still exists.
        if (ab4openTables()) made = sel4ChooseTow() == 0;
        z4closeAll();
        slow4adopt(0);
        hTowHurt = hTowDok = hTowPz = hTowMag = hTowKpl = hDokument = hOsoby = hMagazyny = hThTmp = 0;
    }
    return made ? QStringLiteral("0") : QStringLiteral("1");
}

// Names are matched exactly, so the caller has to pass them upper-cased with the leading "#". The
// fills that give no answer clear the text, in step with the RP4_NONE they set.
bool dk4evaluate(const QString& name, const QString& request, QString* answer)
{
    if (name == QLatin1String("#CREATETOWVDB")) {
        *answer = ab4createTowVDb();
        return true;
    }
    if (name == QLatin1String("#CREATEDTOWVDBDESCRIPTION")) {
        rp4setResultType(RP4_TEXT);
        // The criterion of the list THTMP holds now, as its last picking published it: the
        // goods program's or this program's own ("(brak danych)" when none is known).
        QString description, order;
        std::int32_t flags = 0;
        dbf4readThCriteria(description, order, flags);
        *answer = description;
        return true;
    }
    if (name == QLatin1String("#CREATETROZTMP")) {
        *answer = ab4createRozTmp();
        return true;
    }
    if (name == QLatin1String("#PREPARETROZTMP")) {
        *answer = ab4prepareRozTmp(request);
        return true;
    }
    if (name == QLatin1String("#CREATETOWDOKDB")) {
        dk4createTowDok();
        answer->clear();
        return true;
    }
    if (name == QLatin1String("#CREATEDKTMPDB_1")) {
        *answer = dk4createDkTmp();
        return true;
    }
    if (name == QLatin1String("#PREPAREDKTMPDB_2")) {
        dk4prepareProducers(request);
        answer->clear();
        return true;
    }
    if (name == QLatin1String("#PREPAREDKTMPDB_3")) {
        dk4prepareDues(request);
        answer->clear();
        return true;
    }
    if (name == QLatin1String("#PREPAREDKTMPDB_1")) {
        dk4prepareTurnover(request);
        answer->clear();
        return true;
    }
    // An unknown name leaves the answer text untouched, so the caller can try elsewhere.
    return false;
}
