/*
 * Finishes the converted documents by working across the document and line tables. kv2Transfers
 * gives the two documents of a transfer adjacent ids, using the IDF table that kv2IdfCreate must
 * have opened. kv2CompleteLines then copies header data onto each line, sums the totals and calls
 * kv2LinkReturnLine for returns. kv2Receivables reads the old cash table and writes what has been
 * paid into the documents, making new ones for opening balances. The functions share the open
 * tables and their current records, so a lookup made in the middle of a walk has to put the
 * position back.
 */
#include "programs/upgrader/kv2doc.h"

#include "programs/upgrader/LogForm.h"
#include "programs/upgrader/kv2.h"

#include "trade/T3_VAT.h"
#include "trade/dokfields.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_COUNT.h"
#include "data/CB_ENGINE.h"
#include "data/CB_STATE.h"
#include "data/CB_USER.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/T_PROJ.h"
#include "data/killpoint.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"

#include "platform/text/winpath.h"

#include <QDir>
#include <QFile>
#include <cmath>

// Is 0 while the table is not open; kv2Transfers then does nothing.
dbHndl hIdf = 0;

namespace {

// Kept at file level because kv2IdfReindex needs the same definitions again after kv2IdfCreate has
// set them.
dbFieldList g_idfFields;
dbTagList g_idfTags;

void defineIdf()
{
    g_idfFields.assign(2, dbFieldDef{});
    fl4defField(g_idfFields[0], QStringLiteral("OLDIDF"), QStringLiteral("C"), 7, 0);
    fl4defField(g_idfFields[1], QStringLiteral("NEWIDF"), QStringLiteral("C"), 7, 0);
    g_idfTags.assign(1, dbTagDef{});
    fl4defTag(g_idfTags[0], QStringLiteral("IDF"), QStringLiteral("OLDIDF"), QString());
}

QString localFolder() { return winpath::resolve(fl4.localFolder, fl4programFolder()); }

// The options hold for this one open; the earlier option word is put back straight after it,
// whether or not the open succeeds.
dbHndl openIdf(std::int32_t options)
{
    const std::int32_t word = fl4optSet(options);
    const dbHndl h = fl4open(QStringLiteral("IDF"), fl4.localFolder, fl4.localFolder, g_idfFields, g_idfTags, 0);
    fl4optPut(word);
    return h;
}

// The index compares text, so ids have to be padded alike when written and when sought: 42 is
// "0000042" in both. Ids must stay within seven digits, as a longer one is not cut here and would
// not fit the field.
QString seven(std::int32_t id) { return QString::number(id).rightJustified(7, QLatin1Char('0')); }

// The record walk of a table by record number, deleted records passed over, the progress
// box updated every hundredth of the records.
template <class F> void walk(dbHndl h, const QString& title, F&& each)
{
    // The count is taken once, so records appended by the callback are not visited.
    const std::int32_t count = z4recCount(h);
    const std::int32_t every = kv2ProgressStep(count);
    // Each step goes to an absolute record number, so the callback may change key fields or move
    // the current record without disturbing the walk.
    for (std::int32_t rec = 1; rec <= count; ++rec) {
        if (rec % every == 0) ib7progress(112, title, QString(), int(std::lround(rec * 100.0 / count)));
        if (z4go(h, rec) != 0 || z4deleted(h) != 0) continue;
        each(rec);
    }
}

// An empty text or one of several characters never matches, so a blank document kind belongs to no
// group.
bool oneOf(const QString& letter, const char* letters)
{
    return letter.size() == 1 && QByteArray(letters).contains(char(letter.at(0).unicode()));
}

// A value that cannot be turned into Money counts as zero.
Money moneyOf(dbHndl h, int n) { return Money::fromDouble(z4readDouble(h, n)).value_or(Money()); }

// A digit of a flags text as the suite reads it.
int digitAt(const QString& text, int i) { return db4digitValue(text.mid(i, 1)); }

} // namespace

// Starts from an empty table: files left by an earlier run are removed first, or their pairs would
// mix with the new ones.
void kv2IdfCreate()
{
    defineIdf();
    const QString local = localFolder();
    QDir().mkpath(local);
    for (const QString& name : {QStringLiteral("IDF.dbf"), QStringLiteral("IDF.") + indexExtension})
        if (const QString file = winpath::findInFolder(local, name); !file.isEmpty()) QFile::remove(file);
    hIdf = openIdf(FL4_NOBOX | FL4_QUIET | FL4_NOCHECK | FL4_NOINDEX);
    // This closes IDF along with the other tables, so its handle is cleared before they are opened
    // again. IDF is then opened last, still without an index, which kv2IdfReindex builds once the
    // pairs are collected.
    z4closeAll();
    hIdf = 0;
    kv2OpenAllUntilOpen();
    hIdf = openIdf(FL4_NOBOX | FL4_QUIET | FL4_NOCHECK | FL4_NOINDEX);
}

void kv2IdfAdd(std::int32_t oldId, std::int32_t newId)
{
    if (z4appendStart(hIdf, 0) != 0) return;
    z4writeStr(seven(oldId), hIdf, 1);
    z4writeStr(seven(newId), hIdf, 2);
    z4append(hIdf);
}

// The handle changes here. The last open leaves out FL4_NOINDEX, because kv2Transfers seeks by tag
// from this point on.
void kv2IdfReindex()
{
    fl4close(hIdf);
    fl4reindex(QStringLiteral("IDF"), fl4.localFolder, fl4.localFolder, g_idfTags);
    hIdf = openIdf(FL4_NOBOX | FL4_QUIET | FL4_NOCHECK);
}

// Works in three walks: the issues (kind O) take new numbers and record both old ids, then the
// receipts (kind Y) look theirs up, then the lines of both follow. If the counter gives 501, the
// first issue becomes 503 and its receipt 502, the next pair 505 and 504.
void kv2Transfers()
{
    if (hDokument == 0 || hTowDok == 0 || hIdf == 0) return;
    upgLog(QStringLiteral("Zbieranie informacji o numerach IDF przesunięć międzymagazynowych"));
    // The pairs are numbered above every id; the counters are built again later from the
    // highest ids in the tables.
    std::int32_t n = c4NextCounter(hDokument, 1);
    c4dropCounters();
    // The walks rewrite ids, which are part of the index keys, and go by record number, so the
    // indexes are closed here. They must be in place again before kv2CompleteLines, which finds
    // lines by tag.
    fl4closeIndexes(hDokument, nullptr, true);
    fl4closeIndexes(hTowDok, nullptr, true);
    int renumbered = 0;
    walk(hDokument, QStringLiteral("Konwersja MR/MP, cz.1"), [&](std::int32_t) {
        if (z4readStr(hDokument, F_DK_RDOK) != QLatin1String("O")) return;
        const std::int32_t o1 = z4readLong(hDokument, F_DK_IDF), o2 = z4readLong(hDokument, F_DK_IDF2);
        n += 2;
        z4writeLong(n, hDokument, F_DK_IDF);
        if (o2 != 0) z4writeLong(n - 1, hDokument, F_DK_IDF2);
        z4flush(hDokument);
        // Both old ids are noted under the issue, since the receipt's own header is not at hand
        // here; the second walk finds the receipt's number by its old id.
        kv2IdfAdd(o1, n);
        kv2IdfAdd(o2, n - 1);
        killpoint::reached("transfer-renumbered", ++renumbered);
    });
    upgLog(QStringLiteral("Reindeksacja zebranych informacji"));
    kv2IdfReindex();
    if (hIdf == 0 || hDokument == 0) {
        ib7close();
        return;
    }
    const QString idfTag = QStringLiteral("IDF");
    upgLog(QStringLiteral("Przepisywanie numerów IDF w nagłówkach dokumentów"));
    walk(hDokument, QStringLiteral("Konwersja MR/MP, cz.2"), [&](std::int32_t) {
        if (z4readStr(hDokument, F_DK_RDOK) != QLatin1String("Y")) return;
        const std::int32_t id = z4readLong(hDokument, F_DK_IDF);
        if (z4seek(hIdf, idfTag, seven(id)) == 0) {
            const std::int32_t fresh = z4readLong(hIdf, 2);
            z4writeLong(fresh, hDokument, F_DK_IDF);
            // The issue was numbered one above its receipt, so its id follows from the receipt's
            // without a second lookup.
            z4writeLong(fresh + 1, hDokument, F_DK_IDF2);
            z4flush(hDokument);
        } else if (id != 0) {
            upgLog(QStringLiteral("złe idf2: ") + z4readStr(hDokument, F_DK_NUMER));
        }
    });
    upgLog(QStringLiteral("Przepisywanie numerów IDF w towarach do dokumentów"));
    walk(hTowDok, QStringLiteral("Konwersja MR/MP - towary, cz.3"), [&](std::int32_t) {
        // Lines of documents that are not transfers find no pair and keep their id. Each line is
        // visited once, so an id just written is not looked up again.
        if (z4seek(hIdf, idfTag, seven(z4readLong(hTowDok, F_TD_IDF))) != 0) return;
        z4writeLong(z4readLong(hIdf, 2), hTowDok, F_TD_IDF);
        z4flush(hTowDok);
    });
    ib7close();
}

// Expects the return as the current document and its line as the current line. If the issue or the
// goods are not found, EXSTR stays as it was.
void kv2LinkReturnLine()
{
    const std::int32_t a = z4readLong(hDokument, F_DK_IDF2);
    if (a == 0) return;
    const std::int32_t b = z4readLong(hTowDok, F_TD_IDT);
    const QString branch = z4readStr(hDokument, F_DK_IDLAN);
    std::int32_t c = 0;
    {
        // The searches below move both tables, while the caller is in the middle of its own range
        // of lines. These objects restore the positions when the block ends, which is why the
        // write to the return line stands outside it.
        const db4KeepState document(hDokument), lines(hTowDok);
        if (z4seek(hDokument, QStringLiteral("DokIdf"), dbf4keyDokIDF(branch, a, QStringLiteral("W"))) == 0) {
            QString tag = QStringLiteral("TDokIdf");
            const QString key = dbf4keyTDokIdf(branch, a, 0, QString());
            // The first line with the same goods wins, even if the issue holds them on several
            // lines.
            for (std::int16_t r = z4setRange(hTowDok, RANGE_KEYS, tag, key, key); r == 0; r = z4skip(hTowDok, 1))
                if (z4readLong(hTowDok, F_TD_IDT) == b) {
                    c = z4readLong(hTowDok, F_TD_POZ);
                    break;
                }
        }
    }
    if (c > 0) z4writeStr(ut7packNum(a, 4) + ut7packNum(c, 3), hTowDok, F_TD_EXSTR);
}

void kv2CompleteLines()
{
    if (hDokument == 0 || hTowDok == 0) return;
    upgLog(QStringLiteral("Uzupełnianie danych na towarach z dokumentów"));
    // The range walk over the lines makes no deletion test of its own, so deleted lines have to be
    // hidden for the count and the sums to be right.
    z4hideDeleted(hTowDok, -1);
    const QString goodsTag = QStringLiteral("ThIDT");
    walk(hDokument, QStringLiteral("Uzupełnienie informacji o towarach z dokumentów"), [&](std::int32_t) {
        const QString br = z4readStr(hDokument, F_DK_IDLAN), k = z4readStr(hDokument, F_DK_RDOK);
        const QString wh = z4readChars(hDokument, F_DK_IDM);
        // The line's date is kept as a day number in text, so the header's date is converted once
        // for the whole document.
        const QString dn = fm4dayNumber(fm4dateValue(z4readDate(hDokument, F_DK_DATA)));
        const QString s = z4readStr(hDokument, F_DK_TYP).left(1);
        const QString flags = z4readChars(hDokument, F_DK_FLAGS);
        const bool approved = s == QLatin1String("Z");
        // Receipts are priced net and keep the goods item's price on each line (r: 1 the
        // net price, 2 the gross one); sales documents are summed net or gross.
        int m = 0, r = 0;
        // m says how lines are summed (1003 net prices, 1004 gross ones) and 0 means no summing.
        // vat4Sum keeps its running sums between calls: 1002 starts them afresh for each document,
        // each line adds to them, and 1012 and 1011 read the net and gross totals. Without the
        // first call the previous document's lines would be counted too.
        if (oneOf(k, "PJ")) {
            vat4Sum(1002, 0, {});
            r = (digitAt(flags, 1) & 8) != 0 ? 1 : 2;
            m = 1003;
        } else if (oneOf(k, "VRG")) {
            vat4Sum(1002, 0, {});
            m = (digitAt(flags, 0) & 2) != 0 ? 1004 : 1003;
        }
        std::int32_t lines = 0;
        QString tag = QStringLiteral("TDokIdf");
        const QString key = dbf4keyTDokIdf(br, z4readLong(hDokument, F_DK_IDF), 0, QString());
        for (std::int16_t g = z4setRange(hTowDok, RANGE_KEYS, tag, key, key); g == 0; g = z4skip(hTowDok, 1)) {
            ++lines;
            z4writeStr(dn, hTowDok, F_TD_CDATA);
            // An empty kind is filled for every document, but a kind already on the line is
            // overwritten only for the letters listed; on a V, R or G document it stays.
            if (z4readStr(hTowDok, F_TD_RDOK).isEmpty() || oneOf(k, "WPJZSFHYOENLK")) z4writeStr(k, hTowDok, F_TD_RDOK);
            z4writeChars(wh, hTowDok, F_TD_IDM);
            if (r != 0) {
                const std::int32_t goods = z4readLong(hTowDok, F_TD_IDT);
                // The price is stored in hundredths as a whole number: 12.34 becomes "1234".
                // Rounding is needed because the product may fall just below the whole number.
                // Goods that are not found leave the field empty.
                if (z4seek(hTowHurt, goodsTag, dbf4keyThIDT(br, goods)) == 0)
                    z4writeStr(QString::number(std::llround(
                                   100 * z4readDouble(hTowHurt, z4fieldNumber(hTowHurt, r == 1 ? "CENA" : "CENAB")))),
                               hTowDok, F_TD_EXSTR);
                else
                    z4writeStr(QString(), hTowDok, F_TD_EXSTR);
            }
            // Lines that got a mark from kv2TowDost or kv2TowSprz keep it; the document kind
            // decides only where PM is still empty.
            if (z4readStr(hTowDok, F_TD_PM).isEmpty()) {
                QString f;
                if (oneOf(k, "WOESFHL"))
                    f = QStringLiteral("-H");
                else if (oneOf(k, "PJYNZ"))
                    f = QStringLiteral("+H");
                else if (k == QLatin1String("K")) {
                    // A stock correction: a shortage becomes a positive issue at price -1.
                    f = QStringLiteral("+H");
                    // A quantity of -5 is written as 5 with price -1 and "-H"; a quantity of 5
                    // keeps its price and gets "+H".
                    if (const double q = z4readDouble(hTowDok, F_TD_ILOSC); q < 0) {
                        z4writeDouble(-q, hTowDok, F_TD_ILOSC);
                        z4writeDouble(-1, hTowDok, F_TD_CENA);
                        f = QStringLiteral("-H");
                    }
                }
                // The mark says that the line moves stock, so only approved documents (type
                // starting with Z) get one.
                if (approved && !f.isEmpty()) z4writeStr(f, hTowDok, F_TD_PM);
            }
            if (k == QLatin1String("Z")) kv2LinkReturnLine();
            if (m != 0) {
                const auto slot = std::int16_t(z4readLong(hTowDok, F_TD_VAT));
                Money price = moneyOf(hTowDok, F_TD_CENA);
                // The line holds a net price, so the gross one is worked out again and then
                // corrected by the digit set in kv2TowSprz: bit 1 adds a grosz (100 units), bit 2
                // takes one off.
                if (m == 1004) {
                    price = vat4Calc(4, slot, price);
                    const int mark = digitAt(z4readChars(hTowDok, F_TD_FLAGS), 0);
                    if ((mark & 1) != 0) price += Money::fromUnits(100);
                    if ((mark & 2) != 0) price -= Money::fromUnits(100);
                }
                // Each line's value is rounded before it is added, so the total is the sum of
                // rounded lines and not a rounded sum.
                vat4Sum(std::int16_t(m), slot, pj4round(3, moneyOf(hTowDok, F_TD_ILOSC) * price));
            }
            z4flush(hTowDok);
        }
        z4setRange(hTowDok, RANGE_NONE, tag, QString(), QString());
        // Documents of other kinds keep the totals copied from the old header; only the line count
        // is written for them.
        if (m != 0) {
            z4writeDouble(vat4Sum(1012, 0, {}).toDouble(), hDokument, F_DK_SNETTO);
            z4writeDouble(vat4Sum(1011, 0, {}).toDouble(), hDokument, F_DK_SBRUTTO);
        }
        z4writeLong(lines, hDokument, F_DK_ILEPOZ);
        z4flush(hDokument);
    });
    ib7close();
}

// Takes the N records of the cash table, which kv2Kasa leaves out. Each one either updates the
// document it names or becomes a document of kind "$".
void kv2Receivables()
{
    if (hDokument == 0) return;
    dbHndl s = kv2OpenSource(QStringLiteral("Kasa"));
    if (s == 0) return;
    ib7progress(112, QStringLiteral("Konwersja należnosci"), QStringLiteral("..."), 0);
    upgLog(QStringLiteral("Początek przenoszenia danych o należnościach"));
    // The documents made here take their ids from the document counter, which the
    // renumbering of the transfers dropped: it is linked again, built from the highest id.
    u4setCounter(hDokument, F_DK_IDF, QStringLiteral("DokIdf"));
    const QString tag = QStringLiteral("DokIdf");
    const std::int32_t count = z4recCount(s);
    const std::int32_t every = kv2ProgressStep(count);
    int converted = 0;
    for (std::int32_t rec = 1; rec <= count; ++rec) {
        if (rec % every == 0)
            ib7progress(112, QStringLiteral("Konwersja należności"),
                        QStringLiteral("Zrobione %1 z %2").arg(rec).arg(count), int(std::lround(rec * 100.0 / count)));
        if (z4go(s, rec) != 0 || z4deleted(s) != 0) continue;
        const QString kind = z4readStr(s, 7);
        if (!kind.startsWith(QLatin1Char('N'))) continue;
        std::int32_t id = z4readLong(s, 1);
        const QString br = z4readStr(s, 2);
        if (id == 0) {
            // No document to write into: the record is left out and named in the log.
            upgLog(QStringLiteral("Należność bez numeru dokumentu pominięta: rekord %1, %2")
                       .arg(rec)
                       .arg(z4readStr(s, 11)));
            continue;
        }
        // An id that is not found is set to -1 and handled below as an opening balance. If the
        // document found is not of a listed kind, the next record in key order is used when it has
        // the same id; otherwise the receivable is skipped.
        if (id > 0) {
            if (z4seek(hDokument, tag, dbf4keyDokIDF(br, id, QString())) != 0)
                id = -1;
            else if (!oneOf(z4readStr(hDokument, F_DK_RDOK), "VRACGBD")
                     && (z4skip(hDokument, 1) != 0 || z4readLong(hDokument, F_DK_IDF) != id))
                continue;
        }
        // f is the amount already paid, kept as text in the source, and amount is the full sum
        // due.
        const Money f = Money::fromDouble(ut7val(z4readStr(s, 6))).value_or(Money());
        const Money amount = Money::fromDouble(z4readDouble(s, 4)).value_or(Money());
        if (id < 0) {
            // No document: an opening balance, unless nothing is left to pay.
            if (f == amount) continue;
            if (z4appendStart(hDokument, 0) != 0) continue;
            const QString description = z4readStr(s, 11);
            const QString date = fm4dateToDbf(z4readLong(s, 10));
            z4writeStr(fl4.branchId, hDokument, F_DK_IDLAN);
            z4writeStr(QStringLiteral("$"), hDokument, F_DK_RDOK);
            z4writeLong(z4readLong(s, 3), hDokument, F_DK_IDDK);
            z4writeLong(z4readLong(s, 3), hDokument, F_DK_IDDK2);
            // The description is split over two fields: the first 20 characters go to NUMER and
            // the rest to NUMER2.
            z4writeStr(description.left(20), hDokument, F_DK_NUMER);
            z4writeStr(description.mid(20), hDokument, F_DK_NUMER2);
            z4writeDate(date, hDokument, F_DK_DATA);
            z4writeDate(date, hDokument, F_DK_CDE);
            z4writeDouble(amount.toDouble(), hDokument, F_DK_SBRUTTO);
            z4writeLong(z4readLong(s, 9), hDokument, F_DK_PLATNOSC);
            z4writeDate(fm4dateToDbf(z4readLong(s, 5)), hDokument, F_DK_CDATAP);
            z4writeChars(z4readChars(s, 16), hDokument, F_DK_KW);
            z4writeChars(z4readChars(s, 16), hDokument, F_DK_KM);
            z4writeStr(QStringLiteral("X001"), hDokument, F_DK_CHECK);
            // The writes below go to the current document, so a record that could not be added
            // must not get that far.
            if (z4append(hDokument) <= 0) continue;
        }
        z4writeLong(z4readLong(s, 13), hDokument, F_DK_KONTO);
        // Three characters: N, then "G" if field 15 is filled or "_" if not, then the second
        // character of the kind. Kind "N-" with field 15 empty gives "N_-".
        const QString naltyp = QStringLiteral("N")
            + (z4readStr(s, 15).isEmpty() ? QStringLiteral("_") : QStringLiteral("G")) + z4readChars(s, 7).mid(1, 1);
        z4writeStr(naltyp, hDokument, F_DK_NALTYP);
        const Money g = moneyOf(hDokument, F_DK_SBRUTTO);
        const Money cent = Money::fromUnits(100);
        const auto distance = [](Money a, Money b) { return a < b ? b - a : a - b; };
        // The document counts as paid in full for type G, or when the paid sum is exactly one
        // grosz away from its gross total.
        Money splata = g;
        if (naltyp.mid(1, 1) != QLatin1String("G") && distance(f, g) != cent) {
            if (naltyp.mid(2, 1) != QLatin1String("-")) {
                // What is still owed is taken off the document's total: 100 gross, 100 due and 40
                // paid give 40. A result one grosz off is evened out: 100 gross, 100.01 due and
                // 100 paid give 99.99, which becomes 100.
                splata = g - (amount - f);
                if (distance(splata, g) == cent) splata = g;
            } else {
                // The paid sum takes the sign of the document's total: -50 gross with 20 paid
                // gives -20. If either is zero, there is no sign to match and the sum stays as it
                // is.
                splata = (g < Money()) != (f < Money()) && g != Money() && f != Money() ? -f : f;
            }
        }
        z4writeDouble(splata.toDouble(), hDokument, F_DK_SPLATA);
        z4flush(hDokument);
        killpoint::reached("receivable-written", ++converted);
    }
    fl4close(s);
    ib7close();
}
