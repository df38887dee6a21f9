/*
 * Runs four maintenance passes over the goods and stock tables: stored stock against the stock
 * computed from documents, stored stock against the lots, a refresh of the goods' flag digits, and
 * a search for repeated stock records. Three of them take a repair switch: without it they count
 * and describe differences, with it they also correct them. The two comparing passes write a log
 * to the data folder. All work on shared table handles whose cursors the called routines may move,
 * so each walk remembers its record by number and goes back to it.
 */
#include "trade/T3_SERVICE.h"

#include "data/BQ_DBLIST.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_C4DLL.h"
#include "data/CB_STATE.h"
#include "data/dictionary.h"
#include "data/Money.h"
#include "trade/T3_HIST.h"
#include "trade/T3_ROZL.h"
#include "trade/T3_TM.h"
#include "ui/MV_IBOX.h"

#include "platform/system/sysclock.h"
#include "platform/text/cp1250.h"
#include "platform/text/winpath.h"

#include <QFile>
#include <QString>
#include <algorithm>

namespace {

// TOW_MAG
enum : int { F_TM_IDLAN = 1, F_TM_IDM = 2, F_TM_IDT = 3, F_TM_ILOSC = 4, F_TM_FLAGS = 9 };
// TOW_HURT, MAGAZYNY
enum : int { F_TH_IDT = 2, F_TH_NRT = 3, F_TH_NAZWA = 4, F_TH_GRUPA = 6, F_TH_PICTURE = 17, F_TH_FLAGS = 18 };
enum : int { F_MG_IDM = 2, F_MG_NAZWA = 4 };

constexpr std::int16_t kLockRounds = 3;

// The progress box: shown first, then updated every hundredth of the records walked.
class Progress {
public:
    // The total is raised to at least 1 because it is later a divisor, and an empty table would
    // otherwise divide by zero.
    Progress(const QString& title, std::int32_t total) : total_(std::max<std::int32_t>(total, 1))
    {
        // With 250 records the step is 2, so the box is refreshed at records 2, 4, 6 and so on;
        // with fewer than 200 it is refreshed at every record.
        step_ = std::max<std::int32_t>(total_ / 100, 1);
        ib7progress(0, title, QStringLiteral("..."), 0);
    }
    void walked(std::int32_t n, const QString& description)
    {
        // The product is taken in 64 bits, since a 32-bit one would overflow beyond about 21
        // million records. Record 50 of 250 gives 50 * 100 / 250 = 20 percent.
        if (n % step_ == 0) ib7progress(0, QString(), description, static_cast<int>(qint64(n) * 100 / total_));
    }

private:
    std::int32_t total_;
    std::int32_t step_;
};

// A report file of the data folder, written anew, line by line in CP1250 with CR LF.
class Report {
public:
    explicit Report(const QString& name) : file_(winpath::resolve(fl4.dataFolder + name, fl4programFolder()))
    {
        QFile::remove(file_.fileName());
        file_.open(QIODevice::WriteOnly | QIODevice::Truncate);
    }
    void line(const QString& text) { file_.write(cp1250::fromUnicode(text + QStringLiteral("\r\n"))); }

private:
    QFile file_;
};

// A number right-aligned in its width, never cut; a name left-aligned, padded or cut.
QString num(const QString& text, int width) { return text.rightJustified(width); }
// A number too long for its column pushes the rest of the line to the right instead of losing
// digits: 123456 in width 5 still takes six characters.
QString num(std::int64_t v, int width) { return num(QString::number(v), width); }
QString num(Money v, int width) { return num(v.toText(), width); }
QString name(const QString& text, int width) { return text.leftJustified(width, QLatin1Char(' '), true); }

// A value that cannot be turned into Money counts as the default Money, so one bad quantity does
// not stop a pass.
Money toMoney(double v) { return Money::fromDouble(v).value_or(Money()); }

// The first digit of a stock record's FLAGS marks an item that keeps no stock (bits 1, 2).
bool keepsNoStock(dbHndl h) { return (db4digitValue(z4readChars(h, F_TM_FLAGS).left(1)) & 3) != 0; }

QString stamp()
{
    return fm4todayText() + QStringLiteral("  godz. ") + sysclock::time().toString(QStringLiteral("hh:mm:ss"));
}

// The box's last state, left on the screen for three seconds, then closed.
void resultsIn(const QString& file)
{
    ib7progress(0, QStringLiteral("Wyniki w pliku ") + fl4.dataFolder + file, QString(), 100);
    // The wait blocks the caller, so a pass returns its count only after these three seconds.
    sysclock::sleepMs(3000);
    ib7close();
}

} // namespace

// Compares each live stock record with the state his4StateAct computes for the same branch,
// warehouse and goods item, and returns how many differ or are negative. A warehouse of 0 means
// all of them. A result of 0 can also mean that a table was not open or that there were no stock
// records.
std::int32_t srv4CheckHistory(std::int32_t warehouse, bool repair)
{
    for (dbHndl h : {hTowMag, hTowDok, sys4Handle(), hTowHurt, hMagazyny})
        if (h == 0) return 0;
    // These exits come before the report is created, so the log of an earlier run stays as it was.
    if (z4recCount(hTowMag) <= 0) return 0;
    // The width equals one full table row: columns of 5, 6, 9, 35, 4, 30, 10, 10 and 10 characters
    // plus ten separators make 129. Change a column and this number must follow.
    const QString dashes(129, QLatin1Char('-'));
    Report report(QStringLiteral("CMP_TMHI.LOG"));
    report.line(QStringLiteral("Wykaz różnic pomiedzy stanami magazynowymi wyliczonymi z dokumentów, a stanami "
                               "pamiętanymi w programie."));
    report.line(QStringLiteral("Raport sporządzony dnia ") + stamp());
    if (warehouse > 0) report.line(QStringLiteral(" sprawdzenie tylko dla magazynu ") + QString::number(warehouse));
    if (repair) report.line(QStringLiteral("  (roznice zostaly wyrownane podczas tworzenia tego raportu)"));
    report.line(QString());
    report.line(dashes);
    report.line(QStringLiteral("| Lp. |IdTow | Indeks  |            Nazwa towaru           |Idm |        Nazwa "
                               "magazynu        |Ile w mag.|Ile z dok.|  mag-dok |"));
    report.line(dashes);
    const std::int32_t total = z4recCount(hTowMag);
    Progress progress(repair ? QStringLiteral("Wyrównywanie stanów z dokumentów (z obrotu) ze stanami zaksięgowanymi.")
                             : QStringLiteral("Testowanie zgodności stanów z dokumentów (z obrotu) ze stanami "
                                              "zaksięgowanymi."),
                      total);
    std::int32_t count = 0;
    for (std::int32_t rec = 1; rec <= total; ++rec) {
        // Called before the skips below, so deleted and filtered records still move the percentage
        // on.
        progress.walked(rec, QStringLiteral("Wykrytych niezgodności: ") + QString::number(count));
        // The stock routines below move the table: every record is gone to by its number.
        if (z4go(hTowMag, rec) != 0 || z4deleted(hTowMag) != 0) continue;
        const std::int32_t idm = z4readChars(hTowMag, F_TM_IDM).trimmed().toInt();
        const std::int32_t idt = z4readChars(hTowMag, F_TM_IDT).trimmed().toInt();
        if (idm == 0 || idt == 0 || (warehouse != 0 && warehouse != idm)) continue;
        const QString branch = z4readChars(hTowMag, F_TM_IDLAN).trimmed();
        Money stored, computed, value;
        // For an item that keeps no stock both amounts stay at their default, so they compare
        // equal and the record is passed over.
        if (!keepsNoStock(hTowMag)) {
            stored = toMoney(z4readDouble(hTowMag, F_TM_ILOSC));
            computed = his4StateAct(branch, idm, idt, value);
        }
        // Equal amounts are still reported when negative: -2 stored and -2 computed counts as a
        // finding.
        if (stored == computed && !stored.isNegative()) continue;
        ++count;
        if (repair) {
            his4Recalculate(branch, idm, idt, QString());
            // The state is computed again because the recalculation may have changed it. With 10
            // stored and 7 now computed, the stock is changed by -3, while the report keeps the
            // old 10 and shows a difference of 3.
            computed = his4StateAct(branch, idm, idt, value);
            // Both by the difference: the stock becomes the history's, the reservation stays.
            tm4ChangeStan(branch, idm, idt, computed - stored, computed - stored);
        }
        QString text;
        // The repair above has already run by now, so it also covers an item not found in the
        // goods table. Such a line carries the record number instead of a running number, though
        // the item was counted.
        if (z4seek(hTowHurt, QStringLiteral("ThIDT"), dbf4keyThIDT(branch, idt)) != 0) {
            text = QStringLiteral("| nieznany towar idt=") + QString::number(idt) + QStringLiteral(" Tm rec=")
                + QString::number(rec);
        } else {
            const QString store = z4seek(hMagazyny, QStringLiteral("MgIDM"), dbf4keyMgIDM(branch, idm)) == 0
                ? z4readStr(hMagazyny, F_MG_NAZWA)
                : QString();
            text = QLatin1Char('|') + num(count, 5) + QLatin1Char('|') + num(idt, 6) + QLatin1Char('|')
                + name(z4readStr(hTowHurt, F_TH_NRT), 9) + QLatin1Char(' ')
                + name(z4readStr(hTowHurt, F_TH_NAZWA).left(35), 35) + QLatin1Char('|') + num(idm, 4) + QLatin1Char('|')
                + name(store.left(30), 30) + QLatin1Char('|') + num(stored, 10) + QLatin1Char('|') + num(computed, 10)
                + QLatin1Char('|') + num(stored - computed, 10) + QLatin1Char('|');
            if (repair) text += QStringLiteral("  (OK)");
        }
        report.line(text);
    }
    z4flush(hTowMag);
    report.line(dashes);
    resultsIn(QStringLiteral("CMP_TMHI.LOG"));
    return count;
}

// Sums each item's stock over its warehouses and compares the sum with the rest roz4RestCheck
// gives for its lots. Returns the number of items that differ or whose rest is negative, including
// those whose repair failed.
std::int32_t srv4CheckLots(bool repair)
{
    for (dbHndl h : {hTowMag, hTowPz, hTowHurt})
        if (h == 0) return 0;
    if (z4recCount(hTowMag) <= 0) return 0;
    const std::int32_t total = z4recCount(hTowMag);
    Progress progress(repair ? QStringLiteral("Korygowanie stanów z rozliczeń według stananów magazynowych.")
                             : QStringLiteral("Porównywanie stanów magazynowych ze stanami z rozliczeń."),
                      total);
    const QString dashes(99, QLatin1Char('-'));
    Report report(QStringLiteral("CMP_TMT2.LOG"));
    report.line(QStringLiteral("Wykaz roznic pomiedzy stanami z rozliczen (T2), a stanami faktycznymi (TM)"));
    report.line(QStringLiteral(" Raport sporządzony dnia ") + stamp());
    report.line(QString());
    report.line(QString());
    if (repair) {
        report.line(QStringLiteral("  (roznice zostaly wyrownane w trakcie tworzenia raportu)"));
        report.line(QString());
    }
    report.line(dashes);
    report.line(QStringLiteral("| Lp. |IdTow |  Indeks  |              Nazwa towaru              |Ile w mag.|Ile z "
                               "roz.|  mag-roz |"));
    report.line(dashes);
    std::int32_t count = 0, failed = 0, walked = 0;
    // The previous settings are kept and put back at the end, because the handles are shared with
    // the rest of the program.
    const std::int16_t hiddenMag = z4hideDeleted(hTowMag, 1);
    const std::int16_t hiddenPz = z4hideDeleted(hTowPz, 1);
    // One goods item's records: their sum, whether the item keeps stock, its branch.
    struct Item {
        QString key; // IDLAN + IDT
        QString branch;
        std::int32_t idt = 0;
        Money sum;
        bool noStock = false;
    } item;
    // Closes one item: it must run once, after the item's last record has been added to the sum.
    // The lambda reads the item by reference, so it sees the totals as they stand at the call.
    const auto compare = [&] {
        const Money rest = roz4RestCheck(item.branch, item.idt);
        if (item.noStock || (rest == item.sum && !rest.isNegative())) return;
        ++count;
        QString nrt, nazwa;
        if (z4seek(hTowHurt, QStringLiteral("ThIDT"), dbf4keyThIDT(fl4.branchId, item.idt)) == 0) {
            nrt = z4readStr(hTowHurt, F_TH_NRT);
            nazwa = z4readStr(hTowHurt, F_TH_NAZWA);
        }
        QString text = QLatin1Char('|') + num(count, 4) + QStringLiteral(" |") + num(item.idt, 6) + QLatin1Char('|')
            + name(nrt, 10) + QLatin1Char(' ') + name(nazwa.left(40), 40) + QLatin1Char('|') + num(item.sum, 9)
            + QStringLiteral(" |") + num(rest, 9) + QStringLiteral(" |") + num(item.sum - rest, 9)
            + QStringLiteral(" |");
        if (repair) {
            // The correction is the lots' rest minus the stock: a rest of 12 against a stock of 10
            // passes 2, while the report's last column shows -2. A failed correction is marked
            // with a question mark and the walk goes on.
            const bool ok = roz4_UpTowSprz(item.branch, item.idt, rest - item.sum) == 0;
            if (!ok) ++failed;
            text += ok ? QStringLiteral("   (OK)") : QStringLiteral("   ?");
        }
        report.line(text);
    };
    QString tag = QStringLiteral("TmIDT");
    for (std::int16_t rc = z4setRange(hTowMag, RANGE_NONE, tag, QString(), QString()); rc == 0;) {
        const std::int32_t rec = z4recNo(hTowMag);
        const QString branch = z4readChars(hTowMag, F_TM_IDLAN).trimmed();
        const std::int32_t idt = z4readChars(hTowMag, F_TM_IDT).trimmed().toInt();
        // The grouping relies on the TmIDT order keeping an item's records together. The starting
        // key is empty and a built key has at least one digit, so the first record opens a new
        // item.
        if (branch + QString::number(idt) != item.key) {
            // The stock-keeping mark is taken from the item's first record and holds for the whole
            // group.
            item = Item{branch + QString::number(idt), branch, idt, Money(), keepsNoStock(hTowMag)};
        }
        // Records without a warehouse number add nothing to the sum, but they still belong to the
        // group.
        if (z4readChars(hTowMag, F_TM_IDM).trimmed().toInt() > 0)
            item.sum += toMoney(z4readDouble(hTowMag, F_TM_ILOSC));
        // The item's records end at the next item's first record or at the table's end;
        // the lot routines move no stock record, but the cursor is put back all the same.
        const bool more = z4skip(hTowMag, 1) == 0;
        // The next record's number is saved before the comparison runs, as the called routines may
        // move the cursor. The test for the item's last record also has to come first, since it
        // reads the record just skipped to.
        const std::int32_t next = more ? z4recNo(hTowMag) : 0;
        const bool last = !more
            || z4readChars(hTowMag, F_TM_IDLAN).trimmed()
                    + QString::number(z4readChars(hTowMag, F_TM_IDT).trimmed().toInt())
                != item.key;
        if (last) compare();
        z4go(hTowMag, rec);
        QString description = QStringLiteral("Wykrytych różnic: ") + QString::number(count);
        if (repair) description += QStringLiteral(", bez poprawki: ") + QString::number(failed);
        progress.walked(++walked, description);
        if (!more) break;
        rc = z4go(hTowMag, next);
    }
    z4flush(hTowPz);
    z4hideDeleted(hTowMag, hiddenMag);
    z4hideDeleted(hTowPz, hiddenPz);
    report.line(dashes);
    resultsIn(QStringLiteral("CMP_TMT2.LOG"));
    return count;
}

// Rebuilds the first two characters of FLAGS for the goods records and passes a digit for each
// item to the stock routines. It has no check-only mode, and it returns 0 in every case. An empty
// branch is filled in for the caller too.
std::int32_t srv4KitsBlocks(QString& branch)
{
    if (branch.isEmpty()) branch = fl4.branchId;
    if (hTowHurt == 0) return 0;
    const std::int32_t total = z4recCount(hTowHurt);
    Progress progress(QStringLiteral("Sprawdzanie i uaktualnianie informacji o kompletach i blokadach towarów."),
                      total);
    const auto digits7 = [](std::int32_t v) { return QStringLiteral("%1").arg(v, 7, 10, QLatin1Char('0')); };
    // Tells whether TOW_KPL has an entry for the item under the given tag. The key is the branch
    // and the number padded to seven digits, 123 becoming 0000123; the found key is compared by
    // its beginning, because an index key may continue after these parts.
    const auto holds = [&](const QString& tag, std::int32_t idt) {
        if (hTowKpl == 0) return false;
        const QString key = branch + digits7(idt);
        return z4seek(hTowKpl, tag, key) == 0 && z4keyValue(hTowKpl).startsWith(key);
    };
    for (std::int32_t rec = 1; rec <= total; ++rec) {
        progress.walked(rec, QString());
        if (z4go(hTowHurt, rec) != 0) continue;
        const std::int32_t t = z4readChars(hTowHurt, F_TH_IDT).trimmed().toInt();
        const std::int32_t group = static_cast<std::int32_t>(z4readDouble(hTowHurt, F_TH_GRUPA));
        std::int16_t bits = 0, g = 0;
        if (hMagazyny != 0) {
            // The walk over warehouses stops at the first block found, as one is enough to set the
            // bit.
            for (std::int32_t m = 1; m <= z4recCount(hMagazyny) && bits == 0; ++m) {
                if (z4go(hMagazyny, m) != 0) continue;
                const std::int32_t idm = z4readChars(hMagazyny, F_MG_IDM).trimmed().toInt();
                const QString letter = tm4Blok(branch, idm, t);
                if (!letter.isEmpty() && !letter.startsWith(QLatin1Char('_'))) bits = 1;
            }
        }
        // The digit adds up independent marks: 1 for a block in some warehouse, 2 for an entry
        // under KplIDTK, 4 for one under KplIDT. A blocked item with both entries gives 7, so the
        // sum always fits one digit.
        if (holds(QStringLiteral("KplIDT"), t)) bits += 4;
        // The second digit, meant for the stock routines, is built separately: 1 when the group's
        // text is not blank, plus 4 for an entry under KplIDTK, so it can be 0, 1, 4 or 5.
        if (group > 0 && !slow4getText(branch, 7, group, 5).trimmed().isEmpty()) g = 1;
        if (holds(QStringLiteral("KplIDTK"), t)) {
            bits += 2;
            g += 4;
            tm4InitAllMag(branch, t, db4digitChar(g));
        } else {
            tm4SetFlags(branch, t, db4digitChar(g));
        }
        // The stock routines leave TOW_HURT where it was, but the record is gone to again.
        z4go(hTowHurt, rec);
        const QString flags = z4readChars(hTowHurt, F_TH_FLAGS);
        const bool picture
            = cb::f4memoLenVB(cb::d4fieldJVB(dbTables[static_cast<std::size_t>(hTowHurt)].data, F_TH_PICTURE)) > 0;
        // The second character is 0 without a picture. An existing non-zero digit survives only
        // while the picture memo has content.
        QString c2 = QStringLiteral("0");
        if (picture && db4digitValue(flags.mid(1, 1)) > 0) {
            c2 = flags.mid(1, 1);
        } else if (picture) {
            z4fileToMemo(QString(), hTowHurt, F_TH_PICTURE);
        }
        const QString both = db4digitChar(bits) + c2;
        // Only changed records are locked and written. Flags starting with 10 for an item that now
        // gives 7 and has no picture become 70, with the rest of the field kept. If the lock is
        // not obtained, the record keeps its old flags.
        if (flags.left(2) != both) {
            std::int32_t locked = rec;
            if (z4lockWait(hTowHurt, locked, kLockRounds) == 0) z4writeChars(both + flags.mid(2), hTowHurt, F_TH_FLAGS);
        }
    }
    z4flush(hTowHurt);
    ib7close();
    return 0;
}

// Walks the stock records in TmIDT order and counts each one that repeats the goods and warehouse
// numbers of the last kept record. The first of a run is kept, so three equal records count as
// two.
std::int32_t srv4Duplicates(bool repair)
{
    if (hTowMag == 0 || z4recCount(hTowMag) <= 0) return 0;
    Progress progress(repair ? QStringLiteral("Trwa korygowanie powieleń w informacjach o stanach towarów.")
                             : QStringLiteral("Trwa sprawdzanie powieleń w informacjach o stanach towarów."),
                      z4recCount(hTowMag));
    const auto described = [](std::int32_t n) { return QStringLiteral("Wykrytych powieleń: ") + QString::number(n); };
    const std::int16_t hidden = z4hideDeleted(hTowMag, 1);
    QString tag = QStringLiteral("TmIDT");
    std::int32_t count = 0, walked = 0;
    QString keptIdt, keptIdm;
    // Needed so that the first record is never taken for a repeat of the empty starting values.
    bool kept = false;
    for (std::int16_t rc = z4setRange(hTowMag, RANGE_NONE, tag, QString(), QString()); rc == 0;) {
        const std::int32_t rec = z4recNo(hTowMag);
        // The next record is fixed first: a repaired record's new keys move it in the order.
        const std::int32_t next = z4skip(hTowMag, 1) == 0 ? z4recNo(hTowMag) : 0;
        z4go(hTowMag, rec);
        const QString idt = z4readChars(hTowMag, F_TM_IDT);
        const QString idm = z4readChars(hTowMag, F_TM_IDM);
        // Only the last kept record is compared, so repeats are found just where the order puts
        // them side by side. The count rises even when the repair is off or the record cannot be
        // locked.
        if (kept && idt == keptIdt && idm == keptIdm) {
            ++count;
            std::int32_t locked = rec;
            if (repair && z4lockWait(hTowMag, locked, kLockRounds) == 0) {
                // Before deletion the goods number is written into the quantity field and both key
                // fields are filled with zeros of their own width, so the deleted record no longer
                // carries the kept one's numbers.
                z4writeDouble(idt.trimmed().toDouble(), hTowMag, F_TM_ILOSC);
                z4writeStr(QString(idm.size(), QLatin1Char('0')), hTowMag, F_TM_IDM);
                z4writeStr(QString(idt.size(), QLatin1Char('0')), hTowMag, F_TM_IDT);
                z4delete(hTowMag);
                z4flush(hTowMag);
            }
        } else {
            keptIdt = idt;
            keptIdm = idm;
            kept = true;
        }
        progress.walked(++walked, described(count));
        // Zero can stand for the end of the walk because record numbers start at 1.
        if (next == 0) break;
        rc = z4go(hTowMag, next);
    }
    z4flush(hTowMag);
    z4hideDeleted(hTowMag, hidden);
    ib7progress(0, QString(), described(count), 100);
    ib7close();
    return count;
}
