/*
 * Recomputes totals, references and stock history from the records they rest on and corrects the
 * tables. chk4DocSums walks the documents by date and hands those of the checked kinds to
 * chk4DocSum; chk4Contractors walks OSOBY and hands the superseded records to chk4ContractorChain.
 * The other two tests walk their table by record number and work within the loop. The functions
 * share the open table handles and their current records, so a step that seeks away in a table
 * still being walked has to come back. Writes made here need the record's lock; without it the
 * record stays as it was.
 */
#include "programs/checkup/AA_EVNT.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_STATE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/Money.h"
#include "data/T3_DBF.h"
#include "data/T_PROJ.h"
#include "trade/T3_HIST.h"
#include "trade/T3_ROZL.h"
#include "trade/T3_VAT.h"
#include "data/killpoint.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"

#include "platform/forms/screen.h"
#include "platform/system/sysclock.h"

#include <QSet>
#include <functional>
#include <QString>
#include <algorithm>

// A handle of 0 stands for a table that is not open: chk4SettlementSums then does nothing, and
// walkKey passes over ROZLICZ.
dbHndl hRozlicz = 0, hTowRoz = 0;

namespace {

constexpr std::int16_t kLockRounds = 3;

// Pads with zeros to seven digits, the form in which the DkIDDK key is sought: 42 becomes 0000042.
// A longer number is not cut.
QString id7(std::int64_t v) { return QStringLiteral("%1").arg(v, 7, 10, QLatin1Char('0')); }
int field(dbHndl h, const char* name) { return z4fieldNumber(h, QString::fromLatin1(name)); }
// A stored number that does not convert to Money counts as zero, so it still takes part in the
// sums and comparisons.
Money amount(dbHndl h, const char* name)
{
    return Money::fromDouble(z4readDouble(h, field(h, name))).value_or(Money());
}
// Every record of the table whose key under the tag begins with `key`: `change` on it. The
// changed field is part of the key walked, so the following record is noted first.
void walkKey(dbHndl h, const QString& tag, const QString& key, const std::function<void()>& change)
{
    if (h == 0) return;
    bool any = false;
    // The header has no step; the move is made at the bottom by record number. The key is tested
    // again after it, so the walk ends at the first record whose key no longer begins with `key`.
    for (std::int16_t rc = z4seek(h, tag, key); rc == 0 && z4keyValue(h).startsWith(key);) {
        const std::int32_t rec = z4recNo(h);
        // Skipping moves the current record, hence the z4go back before the change. If the id in
        // the key went from 0000042 to 0000057 first, a skip would start from the record's new
        // place and miss the rest of 0000042. Zero means that no record follows.
        const std::int32_t next = z4skip(h, 1) == 0 ? z4recNo(h) : 0;
        z4go(h, rec);
        std::int32_t locked = rec;
        // A record whose lock is not had keeps its old reference, and the walk goes on with the
        // next one.
        if (z4lockWait(h, locked, kLockRounds) == 0) {
            change();
            z4flushRec(h);
            any = true;
        }
        if (next == 0) break;
        rc = z4go(h, next);
    }
    if (any) z4flush(h);
}

// The progress box, updated after every `step` records.
void progress(const QString& title, const QString& text, std::int32_t done, std::int32_t total)
{
    // The product is taken in 64 bits, as 32 would overflow above some 21 million records; a total
    // of 0 counts as 1 to avoid dividing by zero. 50 of 200 gives 25.
    ib7progress(112, title, text, static_cast<int>(qint64(done) * 100 / std::max<std::int32_t>(total, 1)));
}

} // namespace

// The header fields come from the current DOKUMENT record, while `branch` and `idf` pick the
// lines, so the caller must stand on the matching document. The lines are added up by VAT slot in
// vat4Sum, and its two totals are compared with the stored ones.
bool chk4DocSum(const QString& branch, const QString& idf, bool write)
{
    const QString kind = z4readStr(hDokument, field(hDokument, "RDOK"));
    const bool correction = kind == QLatin1String("A") || kind == QLatin1String("C") || kind == QLatin1String("B")
        || kind == QLatin1String("T");
    const QString corrected = correction ? z4readChars(hDokument, field(hDokument, "IDF2")) : QString();
    const Money storedNet = amount(hDokument, "SNETTO"), storedGross = amount(hDokument, "SBRUTTO");
    // Bit 2 of the first FLAGS digit makes the document count in gross prices: digit 3 has it (3 &
    // 2 = 2), digit 1 has not.
    const bool gross = (db4digitValue(z4readChars(hDokument, field(hDokument, "FLAGS")).left(1)) & 2) != 0;
    // The goods issue or receipt of a sales or purchase document (its TYP names that
    // document's kind) shares the document's lines; its totals are those of the goods
    // alone, the service lines (line FLAGS bit 4) being the document's only.
    const bool partner = (kind == QLatin1String("W") || kind == QLatin1String("P") || kind == QLatin1String("J"))
        && !z4readChars(hDokument, field(hDokument, "TYP")).mid(1, 1).trimmed().isEmpty();
    // Reads whatever TOW_DOK record is current, so the same code values a correction's line and,
    // after a seek, the line it corrects. The gross setting is the checked document's in both
    // cases.
    const auto lineValue = [&] {
        const auto slot = static_cast<std::int16_t>(z4readLong(hTowDok, field(hTowDok, "VAT")));
        Money price = amount(hTowDok, "CENA");
        if (gross) {
            price = vat4Calc(4, slot, price);
            const int digit = db4digitValue(z4readChars(hTowDok, field(hTowDok, "FLAGS")).left(1));
            // The flags move the converted price by one grosz before it is multiplied: from 12.30,
            // digit 1 gives 12.31 and digit 2 gives 12.29. At a quantity of 10 the line becomes
            // 123.10 or 122.90 instead of 123.00.
            const Money grosz = *Money::fromText(u"0.01");
            if (digit & 1) price += grosz;
            if (digit & 2) price -= grosz;
        }
        return pj4round(3, price * amount(hTowDok, "ILOSC"));
    };
    db4KeepState keep(hTowDok);
    // vat4Sum keeps its sums between calls, so they are started anew here; otherwise the lines of
    // the document checked before would count in this one.
    vat4Sum(1002, 0, Money());
    const QString key = branch + idf;
    for (std::int16_t rc = z4seek(hTowDok, QStringLiteral("TDokIdf"), key);
         rc == 0 && z4keyValue(hTowDok).startsWith(key); rc = z4skip(hTowDok, 1)) {
        if (z4deleted(hTowDok) != 0) continue;
        if (partner && (db4digitValue(z4readChars(hTowDok, field(hTowDok, "FLAGS")).left(1)) & 4) != 0) continue;
        // The slot is read before the seek below, so a correction's difference is booked under the
        // VAT slot of its own line, not that of the corrected one.
        const auto slot = static_cast<std::int16_t>(z4readLong(hTowDok, field(hTowDok, "VAT")));
        Money value = lineValue();
        // A correction counts as the difference between its line and the corrected one: 3 pieces
        // at 10.00 replacing 5 pieces give 30.00 - 50.00 = -20.00.
        if (correction) {
            const std::int32_t rec = z4recNo(hTowDok);
            const QString line = branch + corrected + z4readChars(hTowDok, field(hTowDok, "POZ"));
            if (z4seek(hTowDok, QStringLiteral("TDokIdf"), line) == 0 && z4keyValue(hTowDok).startsWith(line)) {
                value -= lineValue();
            } else {
                suiteBeep();
                showPlainMessage(QStringLiteral("Błąd przy poszukiwaniu pozycji korygowanej w trakcie obliczania "
                                                "wartości korekty. Suma moża być niepoprwana..."));
                // Without the corrected line there is no difference to take, so this line adds
                // nothing; its full value would distort the total far more.
                value = Money();
            }
            // The seek left the correction's own lines. Without the return, the loop's z4skip
            // would go on from the corrected document and the walk would break off.
            z4go(hTowDok, rec);
        }
        // Gross documents add up gross line values and the others net ones; both totals are read
        // back from the same sums afterwards.
        vat4Sum(gross ? 1004 : 1003, slot, value);
    }
    const Money net = vat4Sum(1012, 0, Money()), total = vat4Sum(1011, 0, Money());
    if (net == storedNet && total == storedGross) return false;
    std::int32_t rec = z4recNo(hDokument);
    // The result is true for differing totals whether or not they are written, so a call without
    // `write` serves as a mere test.
    if (write && z4lockWait(hDokument, rec, kLockRounds) == 0) {
        z4writeDouble(total.toDouble(), hDokument, field(hDokument, "SBRUTTO"));
        z4writeDouble(net.toDouble(), hDokument, field(hDokument, "SNETTO"));
        dbf4raiseDokVersion(hDokument); // a copy loaded before the repair is not saved over it
        z4flush(hDokument);
    }
    return true;
}

// Needs both DOKUMENT and TOW_DOK open. The setting for deleted records is changed for the walk
// and put back at the end; the filter is cleared, since documents hidden by it would go unchecked.
bool chk4DocSums(const QString& fromIn)
{
    if (hDokument == 0 || hTowDok == 0) return false;
    forms::WaitCursor hourglass;
    const QString from = fromIn.isEmpty() ? QStringLiteral("19000101") : fromIn;
    const std::int16_t hidden = z4hideDeleted(hDokument, 1);
    z4setFilterExpr(hDokument, QString());
    const QString title = QStringLiteral("Kontrola sum dokumentów ...");
    ib7showWait(title, QStringLiteral("Początek obliczeń..."));
    static const QString kinds = QStringLiteral("ACBVRGWPDNSJF");
    std::int32_t seen = 0, corrected = 0;
    QString tag = QStringLiteral("DokCzas");
    for (std::int16_t rc = z4setRange(hDokument, RANGE_KEYS, tag, from, QStringLiteral("20991230")); rc == 0;
         rc = z4skip(hDokument, 1)) {
        const QString kind = z4readStr(hDokument, field(hDokument, "RDOK"));
        // The length is tested first because an empty string is contained in every QString: a
        // document with a blank kind would otherwise pass as a checked one.
        if (kind.size() == 1 && kinds.contains(kind)
            && chk4DocSum(z4readChars(hDokument, field(hDokument, "IDLAN")),
                          z4readChars(hDokument, field(hDokument, "IDF")), true))
            ++corrected;
        if (++seen % 200 == 0)
            ib7showWait(title,
                        QStringLiteral("Sprawdzonych ") + QString::number(seen) + QStringLiteral(" dokumentów. ")
                            + QStringLiteral("\r\npoprawionych ") + QString::number(corrected)
                            + QStringLiteral("\r\ndzień: ")
                            + fm4dateText(z4readDate(hDokument, field(hDokument, "DATA"))));
    }
    ib7close();
    z4hideDeleted(hDokument, hidden);
    return corrected > 0;
}

// Works in two stages: the newest version is looked for first, and references are moved only once
// it is found. The contractor's record is current again on return, so the caller's walk is not
// disturbed.
std::int32_t chk4ContractorChain()
{
    const std::int32_t x = z4recNo(hOsoby);
    const QString branch = z4readChars(hOsoby, field(hOsoby, "IDLAN"));
    const QString xId = z4readChars(hOsoby, field(hOsoby, "IDDK"));
    // The chain to the newest version; every id visited once and at most as many steps as
    // OSOBY has records, so that a chain leading back into itself ends too.
    std::int64_t next = z4readLong(hOsoby, field(hOsoby, "IDFPS"));
    QSet<std::int64_t> visited{xId.trimmed().toLongLong()};
    QString yId;
    // With 5 pointing to 9 and 9 back to 5, record 9 is visited, then 5 is found among the visited
    // ids and the loop ends with yId empty. An empty OLD marks the version looked for.
    for (std::int32_t steps = 0; next != 0 && !visited.contains(next) && steps <= z4recCount(hOsoby); ++steps) {
        visited.insert(next);
        if (z4seek(hOsoby, QStringLiteral("DkIDDK"), branch + id7(next)) != 0) break;
        if (z4readStr(hOsoby, field(hOsoby, "OLD")).isEmpty()) {
            yId = z4readChars(hOsoby, field(hOsoby, "IDDK"));
            break;
        }
        next = z4readLong(hOsoby, field(hOsoby, "IDFPS"));
    }
    // Back to the superseded record before the message, which takes its number and name from the
    // current record.
    z4go(hOsoby, x);
    if (yId.isEmpty()) {
        suiteBeep();
        ib7msg(QStringLiteral("Kontrahent (") + QString::number(z4readLong(hOsoby, field(hOsoby, "INDEKS")))
                   + QStringLiteral(") ") + z4readStr(hOsoby, field(hOsoby, "NAZWA"))
                   + QStringLiteral(" jest oznaczony jako zmodyfikowany i posiada błędne wskazanie na swoje nowe "
                                    "dane..."),
               16);
        return 0;
    }
    const QString key = branch + xId;
    walkKey(hKasa, QStringLiteral("KasIddk"), key, [&] { z4writeStr(yId, hKasa, field(hKasa, "IDDK")); });
    // Documents found get the new id in IDDK2, those of kind $ in IDDK as well. The version is
    // raised for the same reason as in chk4DocSum.
    walkKey(hDokument, QStringLiteral("DokIddk"), key, [&] {
        z4writeStr(yId, hDokument, field(hDokument, "IDDK2"));
        if (z4readStr(hDokument, field(hDokument, "RDOK")) == QLatin1String("$"))
            z4writeStr(yId, hDokument, field(hDokument, "IDDK"));
        dbf4raiseDokVersion(hDokument);
    });
    walkKey(hTowPz, QStringLiteral("TPzIDDT"), key, [&] { z4writeStr(yId, hTowPz, field(hTowPz, "IDD")); });
    walkKey(hRozlicz, QStringLiteral("RzIDD"), key, [&] { z4writeStr(yId, hRozlicz, field(hRozlicz, "IDD")); });
    walkKey(hTowHurt, QStringLiteral("ThPROD"), key, [&] { z4writeStr(yId, hTowHurt, field(hTowHurt, "PROD")); });
    z4go(hOsoby, x);
    return 0;
}

// Goes by record number from 1 to the count, so the seeks made for one contractor cannot change
// which record comes next.
std::int32_t chk4Contractors()
{
    if (hOsoby == 0) return 0;
    const QString title = QStringLiteral("Trwa sprawdzanie danych kontrahentów.");
    progress(title, QString(), 0, 1);
    for (dbHndl h : {hKasa, hDokument, hTowHurt, hRozlicz})
        if (h != 0) z4setFilterExpr(h, QString());
    const std::int32_t total = z4recCount(hOsoby);
    // Gives some fifty updates of the box: 1234 records make a step of 24. The minimum of 1 keeps
    // `rec % step` from dividing by zero in a small table.
    const std::int32_t step = std::max<std::int32_t>(total / 50, 1);
    for (std::int32_t rec = 1; rec <= total; ++rec) {
        if (z4go(hOsoby, rec) == 0 && z4deleted(hOsoby) == 0 && !z4readStr(hOsoby, field(hOsoby, "OLD")).isEmpty())
            chk4ContractorChain();
        if (rec % step == 0) progress(QString(), QString(), rec, total);
    }
    ib7close();
    return 0;
}

// The lines are found by the settlement's branch and id. A settlement without lines gets three
// zero sums, as the sums start afresh for each record.
std::int32_t chk4SettlementSums()
{
    if (hRozlicz == 0 || hTowRoz == 0) return 0;
    const QString title = QStringLiteral("Przeliczanie sum rozliczeń z dostawcami.");
    progress(title, QStringLiteral("..."), 0, 1);
    const std::int32_t total = z4recCount(hRozlicz);
    const std::int32_t step = std::max<std::int32_t>(total / 100, 1);
    std::int32_t corrected = 0;
    for (std::int32_t rec = 1; rec <= total; ++rec) {
        if (z4go(hRozlicz, rec) == 0 && z4deleted(hRozlicz) == 0) {
            const QString key
                = z4readChars(hRozlicz, field(hRozlicz, "IDLAN")) + z4readChars(hRozlicz, field(hRozlicz, "IDR"));
            Money netF, grossF, grossP;
            z4setFilterExpr(hTowRoz, QString());
            for (std::int16_t rc = z4seek(hTowRoz, QStringLiteral("TrIDR"), key);
                 rc == 0 && z4keyValue(hTowRoz).startsWith(key); rc = z4skip(hTowRoz, 1)) {
                const QString status = z4readStr(hTowRoz, field(hTowRoz, "STATUS"));
                // A settlement's line value, as the settlement's window, printout and save take it.
                const Money value = roz4LineNet(amount(hTowRoz, "ILOSC"), amount(hTowRoz, "CENA"));
                const auto slot = static_cast<std::int16_t>(z4readLong(hTowRoz, field(hTowRoz, "VAT")));
                // Lines with a status beginning with F make up SUMNF and SUMBF, those with P go to
                // SUMBKW, and other lines count nowhere. VAT is added line by line, not on the
                // finished sum.
                if (status.startsWith(QLatin1Char('F'))) {
                    netF += value;
                    grossF += vat4Calc(4, slot, value);
                } else if (status.startsWith(QLatin1Char('P'))) {
                    grossP += vat4Calc(4, slot, value);
                }
            }
            if (amount(hRozlicz, "SUMBKW") != grossP || amount(hRozlicz, "SUMNF") != netF
                || amount(hRozlicz, "SUMBF") != grossF) {
                std::int32_t locked = rec;
                // The settlement is counted only after its sums are written, so one that could not
                // be locked does not appear in the result.
                if (z4lockWait(hRozlicz, locked, kLockRounds) == 0) {
                    z4writeDouble(grossP.toDouble(), hRozlicz, field(hRozlicz, "SUMBKW"));
                    z4writeDouble(netF.toDouble(), hRozlicz, field(hRozlicz, "SUMNF"));
                    z4writeDouble(grossF.toDouble(), hRozlicz, field(hRozlicz, "SUMBF"));
                    z4flushRec(hRozlicz);
                    ++corrected;
                }
            }
        }
        if (rec % step == 0)
            progress(QString(), QStringLiteral("Poprawionych ") + QString::number(corrected), rec, total);
    }
    z4flush(hRozlicz);
    sysclock::sleepMs(2000);
    ib7close();
    return corrected;
}

// Takes the item ids from TOW_HURT and leaves the work to his4Recalculate. his4RecalcWrites is
// read straight after each call, and its counts add up to the result.
std::int32_t chk4HistoryAll()
{
    if (hTowHurt == 0) return 0;
    const QString title = QStringLiteral("Przeliczanie historii operacji magazynowych...");
    progress(title, QStringLiteral("Ilość poprawek: 0"), 0, 1);
    const std::int32_t total = z4recCount(hTowHurt);
    const std::int32_t step = std::max<std::int32_t>(total / 100, 1);
    std::int32_t corrections = 0;
    for (std::int32_t rec = 1; rec <= total; ++rec) {
        if (z4go(hTowHurt, rec) == 0 && z4deleted(hTowHurt) == 0) {
            // The padded id is trimmed before conversion; text that is not a number gives 0.
            const std::int32_t idt = z4readChars(hTowHurt, field(hTowHurt, "IDT")).trimmed().toInt();
            his4Recalculate(fl4.branchId, 0, idt, QString());
            corrections += his4RecalcWrites();
            // A test build may stop here dead, as a workstation losing its power halfway.
            killpoint::reached("history-item");
        }
        if (rec % step == 0)
            progress(QString(), QStringLiteral("Ilość poprawek: ") + QString::number(corrections), rec, total);
    }
    // The loop updates the box only at whole steps, so the final count is shown once more here and
    // stays for five seconds.
    progress(QString(), QStringLiteral("Ilość poprawek: ") + QString::number(corrections), total, total);
    sysclock::sleepMs(5000);
    ib7close();
    return corrections;
}
