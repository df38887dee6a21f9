#include "trade/T3_TAXBOOK.h"

#include "trade/T3_FIRMY.h"
#include "trade/T3_VAT.h"
#include "trade/T_TRANS.h"
#include "trade/dokfields.h"
#include "data/killpoint.h"
#include "trade/texts.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_LOCKS.h"
#include "data/CB_STATE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/T3_DEF.h"
#include "data/T_PROJ.h"
#include "data/dictionary.h"
#include "data/kpirrows.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"
#include "ui/T_ACCESS.h"
#include "views/g4editor.h"

#include <functional>

dbHndl hKpir = 0;
std::int32_t tb4Company = 1;
std::int32_t tb4PostFlags = 128;
std::array<std::int32_t, 7> tb4KindRegister = {0, 1, 1, 1, 1, 2, 2};
QString tb4RetailDay;

// The module's helpers, under a name of their own (the unity batches join the files of
// the library).
namespace tb4impl {

const QString kTagNR = QStringLiteral("TaxbookNR");
const QString kTagREJ = QStringLiteral("TaxbookREJ");
const QString kTagTYP = QStringLiteral("TaxbookTYP");
const QString kTagIDF = QStringLiteral("TaxbookIDF");
const QString kEntries = QStringLiteral("TYP='XX'");
const QString kRegisterRows = QStringLiteral("TYP='X'");
const QString kDaily = QStringLiteral("XXU");
const QString kEntry = QStringLiteral("XX");

constexpr int kColumns = 7; // PRZYCH1 .. WYDATKI, fields 15-21
constexpr int kVatFields = 6; // SUM_N22 .. SUM_ZW, fields 26-31
using Columns = std::array<Money, kColumns>;
using VatSums = std::array<Money, kVatFields>;

QString branch() { return fl4.branchId; }
bool vatPayer() { return (tb4PostFlags & 1) != 0; }

Money readMoney(dbHndl h, int field) { return Money::fromDouble(z4readDouble(h, field)).value_or(Money()); }
void writeMoney(dbHndl h, int field, Money value) { z4writeDouble(value.toDouble(), h, field); }

QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// A table's order, range, filter and position put back when the scope ends.
class KeepState {
public:
    explicit KeepState(dbHndl h) : cell_(h != 0 ? db4StateSave(h) : 0) { }
    ~KeepState()
    {
        if (cell_ > 0) db4StateLoad(cell_);
    }
    KeepState(const KeepState&) = delete;
    KeepState& operator=(const KeepState&) = delete;

private:
    std::int16_t cell_;
};

// Deleted records hidden and the selection given (a filter, or none).
void select(dbHndl h, const QString& filter)
{
    z4hideDeleted(h, 1);
    z4setFilterExpr(h, filter);
}

// A record appended through the journal when one is open: its NEW entry goes ahead.
std::int32_t appendRow(dbHndl h) { return tr4InJournal() ? tr4Append(h) : z4append(h); }
// A record's image before its change, when a journal is open.
bool journalRec(dbHndl h, std::int32_t rec) { return !tr4InJournal() || tr4LogRec(h, rec) == 0; }

bool seekTyp(const QString& key) { return z4seek(hKpir, kTagTYP, key) == 0; }

// A control row found, or made once through the journal.
std::int32_t findOrMake(const QString& key, bool create, const std::function<void()>& fill)
{
    return kp4findOrMake(hKpir, key, create, fill, appendRow);
}

// The seven columns or the six VAT sums of the current row.
Columns readColumns(dbHndl h)
{
    Columns c;
    for (int i = 0; i < kColumns; ++i) c[static_cast<std::size_t>(i)] = readMoney(h, F_KP_PRZYCH1 + i);
    return c;
}
VatSums readVat(dbHndl h)
{
    VatSums v;
    for (int i = 0; i < kVatFields; ++i) v[static_cast<std::size_t>(i)] = readMoney(h, F_KP_SUM_N22 + i);
    return v;
}
void writeColumns(dbHndl h, const Columns& c)
{
    for (int i = 0; i < kColumns; ++i) writeMoney(h, F_KP_PRZYCH1 + i, c[static_cast<std::size_t>(i)]);
}
void writeVat(dbHndl h, const VatSums& v)
{
    for (int i = 0; i < kVatFields; ++i) writeMoney(h, F_KP_SUM_N22 + i, v[static_cast<std::size_t>(i)]);
}

// The document's VAT sums from the accumulator, as KPiR's fields 26-31 take them.
VatSums vatFromAccumulator()
{
    return {vat4Sum(2, 0, {}),  vat4Sum(34, 0, {}), vat4Sum(1, 0, {}),
            vat4Sum(33, 0, {}), vat4Sum(4, 0, {}),  vat4Sum(3, 0, {})};
}

QString monthText(const QString& date) { return date.left(6) + QStringLiteral("01"); }

// Shows a message of the ledger over the grid's cell editor kept away.
ib7Answer ask(std::int16_t flags, const QString& title, const QString& text = QString())
{
    g4holdEditor();
    return ib7show(flags, title, text);
}

// --- Posting ------------------------------------------------------------------------------------
struct DocClass {
    int cls = 0; // 1..6; 0 not posted
    QString opis;
    bool purchase = false;
    bool correction = false;
};

DocClass classOf(const QString& kind, const QString& typ)
{
    const QChar k = kind.isEmpty() ? QChar() : kind.at(0);
    if (k == QLatin1Char('G')) return {1, QStringLiteral("Sprzedaż detaliczna"), false, false};
    if (k == QLatin1Char('B')) return {2, QStringLiteral("Korekta sprzedaży detalicznej"), false, true};
    if (k == QLatin1Char('V') || k == QLatin1Char('R')) return {3, QStringLiteral("Sprzedaż"), false, false};
    if (k == QLatin1Char('A') || k == QLatin1Char('C')) return {4, QStringLiteral("Korekta sprzedaży"), false, true};
    if (k == QLatin1Char('D'))
        return {5, typ.mid(1, 1) == QLatin1String("P") ? QStringLiteral("Zakup towarów") : QString(), true, false};
    if (k == QLatin1Char('T')) return {6, QString(), true, true};
    return {};
}

// The column of a line's value: sales PRZYCH1, purchases by the goods' booking way.
int columnOf(const DocClass& c, std::int32_t ksieg)
{
    if (!c.purchase) return 0;
    switch (ksieg) {
        case 1: return 2; // ZAK
        case 2: return 3; // KOSZTYZAK
        case 3: return 4; // REKLAMA
        default: return 6; // WYDATKI
    }
}

int g_failWrite = 0; // the test seam: the row write that fails

// Adds the amounts to a row, journaled first and written at once: false when its entry or
// its write failed.
bool addToRow(std::int32_t rec, const Columns* cols, const VatSums* vat, const std::function<void()>& more = {})
{
    if (rec <= 0 || !journalRec(hKpir, rec) || z4go(hKpir, rec) != 0) return false;
    if (cols) {
        Columns c = readColumns(hKpir);
        for (std::size_t i = 0; i < c.size(); ++i) c[i] += (*cols)[i];
        writeColumns(hKpir, c);
    }
    if (vat) {
        VatSums v = readVat(hKpir);
        for (std::size_t i = 0; i < v.size(); ++i) v[i] += (*vat)[i];
        writeVat(hKpir, v);
    }
    if (more) more();
    if (g_failWrite > 0 && --g_failWrite == 0) return false;
    return z4flushRec(hKpir) == 0;
}

int g_sumsWrites = 0, g_entries = 0, g_marks = 0; // the kill points' counts
int g_closeSums = 0, g_renumbered = 0;

// A row rewritten, journaled first, and written at once: false when its entry or its
// write failed.
bool writeRow(std::int32_t rec, const std::function<void()>& fill)
{
    if (rec <= 0 || !journalRec(hKpir, rec) || z4go(hKpir, rec) != 0) return false;
    fill();
    if (g_failWrite > 0 && --g_failWrite == 0) return false;
    return z4flushRec(hKpir) == 0;
}

// Begins an operation of the ledger: the journal (mask 2), then the section 1024 for the
// minutes, recorded in the journal. While another workstation holds the section the user
// is asked (the title; the text names the holder and his station between its two parts)
// whether to try again. 0 begun; -1 not (neither held).
std::int16_t beginOperation(std::int16_t minutes, const QString& description, const QString& title,
                            const QString& textBefore, const QString& textAfter)
{
    if (tr4Begin(2, description) != 0) return -1;
    const QString user = a4User.USERFULLNAME.trimmed().isEmpty() ? a4User.USERNAME : a4User.USERFULLNAME;
    const QString station = fl4.workstation;
    for (;;) {
        QString holder = user, holderStation = station;
        std::int16_t m = minutes;
        const std::int16_t r = b4_BeginSet(B4_FKEX, m, holder, holderStation, description);
        if (r == 0) break;
        if (r == B4_HELD) {
            suiteBeep();
            if (ask(20, title, textBefore + holder + QStringLiteral(", stanowisko ") + holderStation + textAfter)
                == IB7_YES)
                continue;
        }
        tr4Commit();
        return -1;
    }
    if (tr4LogLock(B4_FKEX, b4_Counter(B4_FKEX), user, station) != 0) {
        b4_EndSet(-1);
        tr4Commit();
        return -1;
    }
    return 0;
}

bool closedMark(const QString& flags) { return (db4digitValue(flags.left(1)) & 1) != 0; }

} // namespace tb4impl
using namespace tb4impl;

// --- Control rows, numbering, sums ---------------------------------------------------------
void tb4LoadVatPayer()
{
    tb4PostFlags = 128;
    if (firm4Current() > 0 && firm4VatPayer()) tb4PostFlags |= 1;
}

std::int32_t tb4SumsRow(std::int32_t company, const QString& month, std::int32_t registerNo, bool create)
{
    return kp4sumsRow(hKpir, company, month, registerNo, create, appendRow);
}

std::int32_t tb4YearRow(std::int32_t company, const QString& year, bool create)
{
    return kp4yearRow(hKpir, company, year, create, appendRow);
}

std::int32_t tb4NextEntryNumber(std::int32_t, const QString& date)
{
    if (hKpir == 0) return 1;
    const KeepState keep(hKpir);
    select(hKpir, kEntries);
    const QString year = date.left(4);
    for (int month = date.mid(4, 2).toInt(); month >= 1; --month) {
        QString tag = kTagNR;
        const QString key = dbf4keyTaxbookNR(branch(), year + twoDigits(month), 0);
        if (z4setRange(hKpir, RANGE_KEYS, tag, key, key) != 0) continue;
        if (z4bottom(hKpir) != 0) return 1;
        return z4readLong(hKpir, F_KP_NR) + 1;
    }
    return 1;
}

namespace tb4impl {

// What a month's sums rows should hold: its entries' columns and, for a VAT payer, each
// register's VAT sums over its rows (with their counts).
struct MonthSums {
    Columns columns{};
    int entries = 0;
    std::vector<std::pair<VatSums, int>> registers; // register n at n - 1
};

MonthSums sumMonth(const QString& m)
{
    MonthSums out;
    select(hKpir, kEntries);
    QString tag = kTagNR;
    const QString key = dbf4keyTaxbookNR(branch(), m, 0);
    for (std::int16_t r = z4setRange(hKpir, RANGE_KEYS, tag, key, key); r == 0; r = z4skip(hKpir, 1)) {
        const Columns c = readColumns(hKpir);
        for (std::size_t i = 0; i < c.size(); ++i) out.columns[i] += c[i];
        ++out.entries;
    }
    if (!vatPayer()) return out;
    const int registers = slow4highestNr(branch(), 17);
    for (int reg = 1; reg <= registers; ++reg) {
        select(hKpir, kRegisterRows);
        VatSums vat{};
        int rows = 0;
        QString regTag = kTagREJ;
        const QString regKey = dbf4keyTaxbookREJ(branch(), m, reg);
        for (std::int16_t r = z4setRange(hKpir, RANGE_KEYS, regTag, regKey, regKey); r == 0; r = z4skip(hKpir, 1)) {
            const VatSums v = readVat(hKpir);
            for (std::size_t i = 0; i < v.size(); ++i) vat[i] += v[i];
            ++rows;
        }
        out.registers.emplace_back(vat, rows);
    }
    return out;
}

} // namespace tb4impl

std::int16_t tb4RecalcMonthSums(std::int32_t company, const QString& month)
{
    if (hKpir == 0) return 0;
    const KeepState keep(hKpir);
    const QString m = monthText(month);
    const MonthSums sums = sumMonth(m);
    const auto write = [](std::int32_t rec, const std::function<void()>& fill) {
        if (rec <= 0) return true;
        if (!writeRow(rec, fill)) return false;
        killpoint::reached("close-sums", ++g_closeSums);
        return true;
    };
    if (!write(tb4SumsRow(company, m, 0, sums.entries > 0), [&] { writeColumns(hKpir, sums.columns); }))
        return TB4_FAILED;
    for (std::size_t i = 0; i < sums.registers.size(); ++i) {
        const VatSums& vat = sums.registers[i].first;
        const int rows = sums.registers[i].second;
        if (!write(tb4SumsRow(company, m, std::int32_t(i + 1), rows > 0), [&] { writeVat(hKpir, vat); }))
            return TB4_FAILED;
    }
    return 0;
}

QStringList tb4CheckMonthSums(std::int32_t company, const QString& month)
{
    QStringList wrong;
    if (hKpir == 0) return wrong;
    const KeepState keep(hKpir);
    const QString m = monthText(month);
    const MonthSums sums = sumMonth(m);
    const std::int32_t monthRow = tb4SumsRow(company, m, 0, false);
    if (monthRow > 0 && z4go(hKpir, monthRow) == 0 ? readColumns(hKpir) != sums.columns : sums.entries > 0)
        wrong << QStringLiteral("wiersz sum miesiąca");
    for (std::size_t i = 0; i < sums.registers.size(); ++i) {
        const auto& [vat, rows] = sums.registers[i];
        const std::int32_t rec = tb4SumsRow(company, m, std::int32_t(i + 1), false);
        if (rec > 0 && z4go(hKpir, rec) == 0 ? readVat(hKpir) != vat : rows > 0)
            wrong << QStringLiteral("wiersz sum rejestru %1").arg(i + 1);
    }
    return wrong;
}

std::int16_t tb4CheckNumbering(const QString& month)
{
    if (hKpir == 0) return 0;
    const KeepState keep(hKpir);
    select(hKpir, kEntries);
    QString tag = kTagNR;
    const QString key = dbf4keyTaxbookNR(branch(), monthText(month), 0);
    if (z4setRange(hKpir, RANGE_KEYS, tag, key, key) != 0) return 0;
    std::int32_t c = z4readLong(hKpir, F_KP_NR);
    for (std::int16_t r = z4skip(hKpir, 1); r == 0; r = z4skip(hKpir, 1)) {
        const std::int32_t number = z4readLong(hKpir, F_KP_NR);
        if (c <= 0) {
            ib7close();
            ask(16,
                QStringLiteral("Wykryty został wpis o nieprawidłowym numerze (%1). Zaksięgowanie miesiąca nie "
                               "jest możliwe!")
                    .arg(c));
            return -1;
        }
        if (number == c) {
            ask(16,
                QStringLiteral("Wpis o numerze %1 występuje w księgowanym miesiącu dwa razy. Zaksięgowanie "
                               "miesiąca nie jest możliwe!")
                    .arg(c));
            return -1;
        }
        if (number != c + 1
            && ask(36,
                   QStringLiteral("Wykryta została nieciągłość numeracji we wpisach z księgowanego miesiąca (brak "
                                  "wpisów o numerów od %1 do %2). Czy kontynuować ?")
                       .arg(c + 1)
                       .arg(number - 1))
                != IB7_YES)
            return -1;
        c = number;
    }
    return 0;
}

std::int16_t tb4Renumber(std::int32_t company, const QString& month)
{
    if (hKpir == 0) return 0;
    std::int32_t i = tb4NextEntryNumber(company, month);
    const KeepState keep(hKpir);
    select(hKpir, kEntries);
    const QString year = month.left(4);
    for (int j = month.mid(4, 2).toInt() + 1; j <= 12; ++j) {
        const QString m = year + twoDigits(j) + QStringLiteral("01");
        QString tag = kTagNR;
        const QString key = dbf4keyTaxbookNR(branch(), m, 0);
        if (z4setRange(hKpir, RANGE_KEYS, tag, key, key) != 0) continue;
        if (z4readLong(hKpir, F_KP_NR) == i) {
            if (z4bottom(hKpir) == 0) i = z4readLong(hKpir, F_KP_NR) + 1;
            continue;
        }
        // In date order (date, kind, register), not by the numbers they carry.
        QString typTag = kTagTYP;
        const QString from = dbf4keyTaxbookTYP(branch(), m, kEntry, 0);
        const QString to = dbf4keyTaxbookTYP(branch(), fm4monthEnd(m), kEntry, 0);
        for (std::int16_t r = z4setRange(hKpir, RANGE_KEYS, typTag, from, to); r == 0; r = z4skip(hKpir, 1)) {
            const std::int32_t rec = z4recNo(hKpir);
            // An entry that could not be renumbered would repeat a number of the closed
            // month: the renumbering fails (and its journal takes it all back).
            if (!writeRow(rec, [&] { z4writeLong(i, hKpir, F_KP_NR); })) {
                ib7close();
                return TB4_FAILED;
            }
            ++i;
            killpoint::reached("close-renumber", ++g_renumbered);
        }
        ib7close();
        ask(64,
            QStringLiteral("Skorygowana została numeracja wpisów z miesiąca: ") + pj4monthName(j)
                + QStringLiteral("."));
    }
    return 0;
}

// --- Opening and closing a month ----------------------------------------------------------------
std::int16_t tb4MonthState(std::int32_t company, const QString& month)
{
    if (hKpir == 0) return 0;
    const KeepState keep(hKpir);
    if (tb4YearRow(company, month, false) > 0) {
        const std::int32_t open = z4readLong(hKpir, F_KP_GRUPA);
        if (open > 0) return static_cast<std::int16_t>(open);
    }
    if (tb4SumsRow(company, month, 0, false) > 0 && closedMark(z4readStr(hKpir, F_KP_FLAGS))) return -1;
    return 0;
}

std::int16_t tb4OpenMonth(std::int32_t company, const QString& month, bool askFirst, bool keepClosed, bool* declined)
{
    if (declined) *declined = false;
    if (hKpir == 0) return 0;
    const KeepState keep(hKpir);
    const std::int32_t m = month.mid(4, 2).toInt();
    const std::int32_t monthRow = tb4SumsRow(company, month, 0, true);
    const std::int32_t yearRow = monthRow > 0 ? tb4YearRow(company, month, true) : 0;
    if (monthRow <= 0 || yearRow <= 0 || z4go(hKpir, yearRow) != 0) return 0;
    // Open here: nothing to write. A writer that goes on reads the month again where no
    // close can come between (under the posting's section, or under its sums row's lock).
    if (z4readLong(hKpir, F_KP_GRUPA) == m) return -1;
    // A closed month that is to stay closed is not opened: neither the right nor the
    // question is asked for it (the read under the locks below decides).
    const bool closedSeen = keepClosed && z4go(hKpir, monthRow) == 0 && closedMark(z4readStr(hKpir, F_KP_FLAGS));
    bool rightChecked = false, asked = false;
    if (!closedSeen) {
        if (!a4checkRight(124)) return 0;
        rightChecked = true;
        if (askFirst) {
            if (ask(36, QStringLiteral("Bieżący miesiąc zostanie otwarty do edycji. Czy kontynuować?")) != IB7_YES) {
                if (declined) *declined = true;
                return 0;
            }
            asked = true;
        }
    }
    for (;;) {
        // Every decision is read under both locks: another workstation may have opened a
        // month, or closed this one, since any earlier look.
        z4lockClear();
        z4lockAdd(hKpir, yearRow);
        z4lockAdd(hKpir, monthRow);
        if (z4lockAdded(1) != 0) {
            z4unlock(hKpir);
            suiteBeep();
            ask(16,
                QStringLiteral("Zablokowana możliwość sprawdzenia danych otwartego miesiąca... Wszelkie zapisy "
                               "zostają wstrzymane."));
            return 0;
        }
        const bool closed = z4go(hKpir, monthRow) == 0 && closedMark(z4readStr(hKpir, F_KP_FLAGS));
        if (z4go(hKpir, yearRow) != 0) {
            z4unlock(hKpir);
            return 0;
        }
        const std::int32_t open = z4readLong(hKpir, F_KP_GRUPA);
        if (open == m) {
            z4unlock(hKpir);
            return -1;
        }
        if (open != 0) {
            z4unlock(hKpir);
            suiteBeep();
            ask(16,
                QStringLiteral("Dane z bieżącego miesiąca nie mogą być edytowane do czasu zamknięcia otwartego "
                               "miesiąca."));
            return 0;
        }
        if (closed && keepClosed) {
            z4unlock(hKpir);
            return -2;
        }
        // A closed month is opened again only after the question, also where the caller
        // asked none (a save whose edit began while the month was open). No box stands
        // while the rows are locked: the state is read again after the answer.
        if (!rightChecked || (closed && !asked)) {
            z4unlock(hKpir);
            if (!rightChecked && !a4checkRight(124)) return 0;
            rightChecked = true;
            if (closed && !asked) {
                if (ask(36, QStringLiteral("Bieżący miesiąc zostanie otwarty do edycji. Czy kontynuować?"))
                    != IB7_YES) {
                    if (declined) *declined = true;
                    return 0;
                }
                asked = true;
            }
            continue;
        }
        z4writeLong(m, hKpir, F_KP_GRUPA);
        if (closed && z4go(hKpir, monthRow) == 0) z4writeStr(QStringLiteral("0"), hKpir, F_KP_FLAGS);
        // The flush writes both rows and releases their locks.
        return z4flush(hKpir) < 0 ? 0 : 1;
    }
}

bool tb4MonthOpenHere(std::int32_t company, const QString& month)
{
    if (hKpir == 0) return false;
    const KeepState keep(hKpir);
    return tb4YearRow(company, month, false) > 0 && z4readLong(hKpir, F_KP_GRUPA) == month.mid(4, 2).toInt();
}

std::int16_t tb4CloseMonthData(std::int32_t company, const QString& month)
{
    if (hKpir == 0) return -1;
    const QString description = QStringLiteral("Zamykanie miesiąca ") + month.left(4);
    if (beginOperation(1, description,
                       QStringLiteral("Możliwość zamknięcia miesiąca jest chwilowo zablokowana, czy spróbować jeszcze "
                                      "raz?"),
                       QStringLiteral("Zamknięcie miesiąca nie jest w tej chwili możliwe, gdyż ktoś inny ("),
                       QStringLiteral(") właśnie księguje jakiś dokument (lub zamyka miesiąc). Proszę chwilę poczekać "
                                      "i ponowić próbę."))
        != 0)
        return -1;
    z4refresh(0);
    ib7showWait(QStringLiteral("Trwa zamykanie miesiąca wraz oraz kontrola poprawności wpisów..."));

    const KeepState keep(hKpir);
    const std::int32_t monthRow = tb4SumsRow(company, month, 0, false);
    const std::int32_t yearRow = monthRow > 0 ? tb4YearRow(company, month, true) : 0;
    bool locked = monthRow > 0 && yearRow > 0;
    if (locked) {
        z4lockClear();
        z4lockAdd(hKpir, monthRow);
        z4lockAdd(hKpir, yearRow);
        locked = z4lockAdded(1) == 0;
    }
    if (!locked) {
        // Nothing changed but a year row made: it stays.
        tb4EndPosting(true);
        ib7close();
        suiteBeep();
        ask(16,
            QStringLiteral("Problemy z zablokowaniem danych, niezbędnych do wykonania operacji zamknięcia "
                           "miesiąca. Opreracja zostaje przerwana."));
        return -1;
    }
    // Read again under the locks: another workstation may have closed this month and
    // opened another meanwhile, which this close must not end.
    const std::int32_t m = month.mid(4, 2).toInt();
    const std::int32_t open = z4go(hKpir, yearRow) == 0 ? z4readLong(hKpir, F_KP_GRUPA) : -1;
    // A month another workstation has closed is closed once: its closer, its date and its
    // numbering stay. The message names who closed it and when, also where a later month
    // has been opened since.
    const bool closedThere = open != m && z4go(hKpir, monthRow) == 0 && closedMark(z4readStr(hKpir, F_KP_FLAGS));
    if (closedThere || (open != 0 && open != m)) {
        QString told;
        if (closedThere) {
            const QString closer = a4unscrambleName(z4readText(hKpir, F_KP_KE)).trimmed();
            const QString day = z4readDateText(hKpir, F_KP_CDE).trimmed();
            told = QStringLiteral("Miesiąc ") + pj4monthName(m) + QLatin1Char(' ') + month.left(4)
                + QStringLiteral(" został już zamknięty")
                + (closer.isEmpty() ? QString() : QStringLiteral(" przez ") + closer)
                + (day.isEmpty() ? QString() : QStringLiteral(" dnia ") + day) + QLatin1Char('.');
        } else {
            told = QStringLiteral("Dane z bieżącego miesiąca nie mogą być edytowane do czasu zamknięcia otwartego "
                                  "miesiąca.");
        }
        tb4EndPosting(true);
        ib7close();
        suiteBeep();
        ask(closedThere ? 48 : 16, told);
        return -1;
    }

    bool ok = true;
    if (tb4CheckNumbering(month) == 0) {
        ok = tb4RecalcMonthSums(company, month) == 0;
        ok = ok && writeRow(yearRow, [] { z4writeLong(0, hKpir, F_KP_GRUPA); });
        if (ok) killpoint::reached("close-grupa");
        ok = ok && writeRow(monthRow, [] {
                 z4writeStr(QStringLiteral("1"), hKpir, F_KP_FLAGS);
                 z4writeStr(a4scrambleUser(), hKpir, F_KP_KE);
                 z4writeDate(fm4today(), hKpir, F_KP_CDE);
             });
        if (ok) killpoint::reached("close-mark");
        ok = ok && tb4Renumber(company, month) == 0;
    }
    // Committed, or rolled back while 1024 is still held.
    const std::int16_t ended = tb4EndPosting(ok);
    ib7close();
    if (ended == 0) return 0;
    suiteBeep();
    ask(16,
        QStringLiteral("Zamknięcie miesiąca nie powiodło się: zapis danych był niemożliwy. Przywrócony został "
                       "stan danych sprzed operacji, miesiąc pozostaje otwarty."));
    return -1;
}

// --- Posting ---------------------------------------------------------------------------------
bool tb4LineValue(bool gross, Money& value, std::int16_t& slot, std::int32_t& ksieg)
{
    value = Money();
    slot = static_cast<std::int16_t>(z4readLong(hTowDok, F_TD_VAT));
    ksieg = 0;
    const std::int32_t idt = z4readLong(hTowDok, F_TD_IDT);
    if (idt <= 0 || hTowHurt == 0) return false;
    if (z4seek(hTowHurt, QStringLiteral("ThIDT"), dbf4keyThIDT(z4readStr(hTowDok, F_TD_IDLAN), idt)) != 0) return false;
    static const QString kKsieg = QStringLiteral("KSIEG");
    const std::int16_t f = z4fieldNumber(hTowHurt, kKsieg);
    ksieg = f > 0 ? z4readLong(hTowHurt, f) : 0;
    Money price = readMoney(hTowDok, F_TD_CENA);
    if (gross) {
        // A rate code of 50 or more stands for the code less 50, as in the totals.
        price = vat4Calc(4, static_cast<std::int16_t>(slot >= 50 ? slot - 50 : slot), price);
        const std::int16_t flags = db4digitValue(z4readStr(hTowDok, F_TD_FLAGS).left(1));
        const Money cent = Money::fromUnits(100);
        if ((flags & 1) != 0) price += cent;
        if ((flags & 2) != 0) price -= cent;
    }
    value = pj4round(3, price * readMoney(hTowDok, F_TD_ILOSC));
    return true;
}

std::int16_t tb4MarkPosted(bool posted, bool flush)
{
    const dbHndl h = hDokument;
    const std::int32_t rec = h != 0 ? z4recNo(h) : 0;
    if (rec <= 0 || tr4LogRec(h, rec) != 0 || z4go(h, rec) != 0) return -1;
    docFlags flags;
    df4unpackFlags(z4readStr(h, F_DK_FLAGS), flags);
    flags.sw[10] = posted ? -1 : 0; // switch 11
    z4writeStr(df4packFlags(flags), h, F_DK_FLAGS);
    // The save counter goes on as the save takes it: after 999 comes 001.
    const QString check = z4readChars(h, F_DK_CHECK);
    int counter = check.mid(1).trimmed().toInt() + 1;
    if (counter >= 1000) counter = 1;
    z4writeStr(check.left(1) + QStringLiteral("%1").arg(counter, 3, 10, QLatin1Char('0')), h, F_DK_CHECK);
    if (flush && z4flushRec(h) != 0) return TB4_FAILED;
    killpoint::reached("post-mark", ++g_marks);
    return 0;
}

std::int16_t tb4CheckDocument(std::int32_t rec)
{
    const dbHndl h = hDokument;
    if (h == 0 || hKpir == 0 || z4go(h, rec) != 0) return -1;
    if (z4readStr(h, F_DK_IDLAN) != branch() || !z4readStr(h, F_DK_TYP).startsWith(QLatin1Char('Z'))) return -1;
    docFlags flags;
    df4unpackFlags(z4readStr(h, F_DK_FLAGS), flags);
    if (flags.sw[10] != 0) return -1;
    std::int32_t locked = rec;
    if (z4lockWait(h, locked, 0) != 0) return -1;
    if (z4go(h, rec) != 0) return -1;
    // Read again under the lock: another workstation may have posted it meanwhile.
    df4unpackFlags(z4readStr(h, F_DK_FLAGS), flags);
    if (flags.sw[10] != 0) return -1;
    const std::int32_t idf = z4readLong(h, F_DK_IDF);
    bool inLedger = false;
    {
        const KeepState keep(hKpir);
        z4setFilterExpr(hKpir, QString());
        inLedger = z4seek(hKpir, kTagIDF, dbf4keyTaxbookIDF(branch(), idf)) == 0;
    }
    if (!inLedger) return 0;
    z4go(h, rec);
    if (tb4MarkPosted(true, true) == TB4_FAILED) return TB4_FAILED;
    return -1;
}

std::int32_t tb4DailyRetailEntry(std::int32_t company, const QString& date, bool create)
{
    if (hKpir == 0 || date.isEmpty()) return 0;
    const QString key = dbf4keyTaxbookTYP(branch(), date, kDaily, 0);
    z4setFilterExpr(hKpir, QString());
    if (seekTyp(key)) return z4recNo(hKpir);
    if (!create) return 0;
    const std::int32_t number = tb4NextEntryNumber(company, date);
    const std::int32_t rec = findOrMake(key, true, [&] {
        z4writeStr(branch(), hKpir, F_KP_IDLAN);
        z4writeLong(number, hKpir, F_KP_NR);
        z4writeLong(company, hKpir, F_KP_FIRMA);
        z4writeDate(date, hKpir, F_KP_DATA);
        z4writeStr(QStringLiteral("1"), hKpir, F_KP_FLAGS);
        z4writeStr(QStringLiteral("Utarg dzienny"), hKpir, F_KP_NRDOK);
        z4writeStr(QStringLiteral("Sprzedaż detaliczna"), hKpir, F_KP_OPIS);
        z4writeLong(1, hKpir, F_KP_GRUPA);
        if (vatPayer() && tb4KindRegister[1] > 0) z4writeLong(tb4KindRegister[1], hKpir, F_KP_REJ);
        // Made with its kind: the numbering counts it, and the next receipt finds it.
        z4writeStr(kDaily, hKpir, F_KP_TYP);
    });
    if (rec > 0) killpoint::reached("post-entry", ++g_entries);
    return rec;
}

namespace tb4impl {
std::int16_t postDocument(std::int32_t company, std::int32_t rec, bool intoOpenMonth);
}

std::int16_t tb4PostDocument(std::int32_t company, std::int32_t rec)
{
    return tb4impl::postDocument(company, rec, false);
}

namespace tb4impl {

// `intoOpenMonth`: the entry's month must be the one open for editing, read under the
// posting's section (the windowless posting, whose documents' months no window opened).
std::int16_t postDocument(std::int32_t company, std::int32_t rec, bool intoOpenMonth)
{
    const std::int16_t checked = tb4CheckDocument(rec);
    if (checked != 0) return checked;
    const dbHndl hd = hDokument;
    const QString b = branch();
    const std::int32_t idf = z4readLong(hd, F_DK_IDF);
    const std::int32_t idf2 = z4readLong(hd, F_DK_IDF2);
    const std::int32_t iddk = z4readLong(hd, F_DK_IDDK);
    const QString kind = z4readStr(hd, F_DK_RDOK);
    const QString number = z4readStr(hd, F_DK_NUMER);
    docFlags flags;
    df4unpackFlags(z4readStr(hd, F_DK_FLAGS), flags);
    const bool gross = flags.sw[1] != 0; // switch 2
    const bool outOfRegister = flags.sw[9] != 0; // switch 10
    const DocClass c = classOf(kind, z4readStr(hd, F_DK_TYP));
    if (c.cls == 0) return -1;
    const QString date = z4readDate(hd, c.purchase ? F_DK_DATA2 : F_DK_DATA);
    if (date.isEmpty()) return -1;
    if (intoOpenMonth && !tb4MonthOpenHere(company, date)) {
        z4unlock(hd);
        return -1;
    }
    const KeepState keep(hKpir);
    // From here on a failure after a row was appended or written is the operation's.
    const std::int32_t appendedBefore = z4recCount(hKpir);
    const auto failed = [&] { return z4recCount(hKpir) != appendedBefore ? TB4_FAILED : std::int16_t(-1); };

    const std::int32_t daily = c.cls == 1 ? tb4DailyRetailEntry(company, date, true) : 0;
    const std::int32_t reg = vatPayer() && !outOfRegister ? tb4KindRegister[static_cast<std::size_t>(c.cls)] : 0;
    const std::int32_t entryNumber = daily > 0 ? 0 : tb4NextEntryNumber(company, date);

    z4lockClear();
    const std::int32_t monthRow = tb4SumsRow(company, date, 0, true);
    if (monthRow <= 0) return failed();
    z4lockAdd(hKpir, monthRow);
    std::int32_t regRow = 0;
    if (reg > 0) {
        regRow = tb4SumsRow(company, date, reg, true);
        if (regRow <= 0) return failed();
        z4lockAdd(hKpir, regRow);
    }
    if (daily > 0) z4lockAdd(hKpir, daily);
    if (z4lockAdded(3) != 0) return failed();

    // The lines' values.
    Columns cols{};
    vat4Sum(1002, 0, {});
    {
        const KeepState lines(hTowDok);
        select(hTowDok, QString());
        QString tag = QStringLiteral("TDokIdf");
        const QString key = dbf4keyTDokIdf(b, idf, 0, QString());
        for (std::int16_t r = z4setRange(hTowDok, RANGE_KEYS, tag, key, key); r == 0; r = z4skip(hTowDok, 1)) {
            Money value;
            std::int16_t slot = 0;
            std::int32_t ksieg = 0;
            if (!tb4LineValue(gross, value, slot, ksieg)) continue;
            if (c.correction && idf2 > 0) {
                const std::int32_t poz = z4readLong(hTowDok, F_TD_POZ);
                const QString expoz = z4readChars(hTowDok, F_TD_EXPOZ);
                const KeepState here(hTowDok);
                Money was;
                std::int16_t wasSlot = 0;
                std::int32_t wasKsieg = 0;
                QString lineTag = QStringLiteral("TDokIdf");
                if (z4seek(hTowDok, lineTag, dbf4keyTDokIdf(b, idf2, poz, expoz)) == 0
                    && tb4LineValue(gross, was, wasSlot, wasKsieg))
                    value -= was;
            }
            if (vatPayer()) vat4Sum(gross ? 1004 : 1003, slot, value);
            if (gross) value = vat4Calc(3, static_cast<std::int16_t>(slot >= 50 ? slot - 50 : slot), value);
            cols[static_cast<std::size_t>(columnOf(c, ksieg))] += value;
        }
    }
    const VatSums vat = reg > 0 ? vatFromAccumulator() : VatSums{};

    if (daily <= 0) {
        if (z4appendStart(hKpir, 0) != 0) return failed();
        z4blank(hKpir);
        z4writeStr(b, hKpir, F_KP_IDLAN);
        z4writeLong(entryNumber, hKpir, F_KP_NR);
        z4writeLong(company, hKpir, F_KP_FIRMA);
        z4writeLong(iddk, hKpir, F_KP_IDDK);
        z4writeLong(idf, hKpir, F_KP_IDF);
        z4writeStr(kind, hKpir, F_KP_RDOK);
        z4writeDate(date, hKpir, F_KP_DATA);
        z4writeStr(number, hKpir, F_KP_NRDOK);
        z4writeStr(c.opis, hKpir, F_KP_OPIS);
        z4writeStr(kEntry, hKpir, F_KP_TYP);
        z4writeLong(c.purchase ? 2 : 1, hKpir, F_KP_GRUPA);
        z4writeStr(a4scrambleUser(), hKpir, F_KP_KE);
        z4writeDate(fm4today(), hKpir, F_KP_CDE);
        writeColumns(hKpir, cols);
        if (reg > 0) {
            writeVat(hKpir, vat);
            z4writeLong(reg, hKpir, F_KP_REJ);
        }
        z4writeStr(QStringLiteral("1"), hKpir, F_KP_FLAGS);
        if (appendRow(hKpir) <= 0) return TB4_FAILED;
        killpoint::reached("post-entry", ++g_entries);
    }
    if (regRow > 0) {
        if (!addToRow(regRow, nullptr, &vat)) return TB4_FAILED;
        killpoint::reached("post-sums", ++g_sumsWrites);
    }
    if (!addToRow(monthRow, &cols, nullptr)) return TB4_FAILED;
    killpoint::reached("post-sums", ++g_sumsWrites);
    if (daily > 0) {
        // The daily entry carries VAT sums only while its receipts go into a register.
        const bool ok = addToRow(daily, &cols, reg > 0 ? &vat : nullptr, [] {
            z4writeStr(kDaily, hKpir, F_KP_TYP);
            z4writeStr(QStringLiteral("1"), hKpir, F_KP_FLAGS);
        });
        if (!ok) return TB4_FAILED;
    }
    if (z4go(hd, rec) != 0) return TB4_FAILED;
    const std::int16_t marked = tb4MarkPosted(true, true);
    return marked == 0 ? 0 : TB4_FAILED;
}

} // namespace tb4impl

std::int32_t tb4RecalcDailyRetail(std::int32_t company, const QString& date)
{
    if (date == tb4RetailDay) return 0;
    tb4RetailDay = date;
    if (date.isEmpty() || hKpir == 0 || hDokument == 0 || hTowDok == 0) return 0;
    const KeepState keep(hKpir);
    const std::int32_t daily = tb4DailyRetailEntry(company, date, true);
    if (daily <= 0 || z4go(hKpir, daily) != 0) return 0;
    const std::int32_t reg = z4readLong(hKpir, F_KP_REJ);
    z4lockClear();
    const std::int32_t monthRow = tb4SumsRow(company, date, 0, true);
    if (monthRow <= 0) return 0;
    z4lockAdd(hKpir, monthRow);
    std::int32_t regRow = 0;
    if (reg > 0) {
        regRow = tb4SumsRow(company, date, reg, true);
        if (regRow <= 0) return 0;
        z4lockAdd(hKpir, regRow);
    }
    z4lockAdd(hKpir, daily);
    if (z4lockAdded(3) != 0) return 0;

    // Each receipt is totalled by itself, as net or gross by its own flag, and the day is
    // the sum of its receipts: the accumulator reads all its amounts one way.
    VatSums newVat{};
    Money newIncome;
    std::int32_t count = 0;
    {
        const KeepState docs(hDokument);
        const KeepState lines(hTowDok);
        select(hDokument, QString());
        select(hTowDok, QString());
        QString tag = QStringLiteral("DokTyp");
        const QString key = dbf4keyDokTyp(branch(), QStringLiteral("G"), date);
        for (std::int16_t r = z4setRange(hDokument, RANGE_KEYS, tag, key, key); r == 0; r = z4skip(hDokument, 1)) {
            const std::int32_t docRec = z4recNo(hDokument);
            docFlags flags;
            df4unpackFlags(z4readStr(hDokument, F_DK_FLAGS), flags);
            const bool gross = flags.sw[1] != 0;
            vat4Sum(1002, 0, {});
            QString lineTag = QStringLiteral("TDokIdf");
            const QString lineKey = dbf4keyTDokIdf(branch(), z4readLong(hDokument, F_DK_IDF), 0, QString());
            for (std::int16_t l = z4setRange(hTowDok, RANGE_KEYS, lineTag, lineKey, lineKey); l == 0;
                 l = z4skip(hTowDok, 1)) {
                Money value;
                std::int16_t slot = 0;
                std::int32_t ksieg = 0;
                if (tb4LineValue(gross, value, slot, ksieg)) vat4Sum(gross ? 1004 : 1003, slot, value);
            }
            const VatSums receipt = vatFromAccumulator();
            for (std::size_t i = 0; i < newVat.size(); ++i) newVat[i] += receipt[i];
            newIncome += regRow > 0 ? vat4Sum(1012, 0, {}) : vat4Sum(1011, 0, {});
            if (z4go(hDokument, docRec) != 0) break;
            tb4MarkPosted(true, true);
            ++count;
        }
    }
    if (!journalRec(hKpir, daily) || z4go(hKpir, daily) != 0) return count;
    const VatSums oldVat = readVat(hKpir);
    const Money oldIncome = readMoney(hKpir, F_KP_PRZYCH1);
    if (regRow > 0) writeVat(hKpir, newVat);
    Columns cols{};
    cols[0] = newIncome;
    writeColumns(hKpir, cols);
    z4writeStr(kDaily, hKpir, F_KP_TYP);
    if (z4flushRec(hKpir) != 0) return count;
    if (regRow > 0) {
        VatSums delta;
        for (std::size_t i = 0; i < delta.size(); ++i) delta[i] = newVat[i] - oldVat[i];
        addToRow(regRow, nullptr, &delta);
    }
    Columns delta{};
    delta[0] = newIncome - oldIncome;
    addToRow(monthRow, &delta, nullptr);
    z4flush(hDokument);
    return count;
}

std::int16_t tb4BeginPosting(bool automatic)
{
    const std::int16_t minutes = automatic ? 24 : 1;
    const QString description = automatic ? QStringLiteral("Automatyczne księgowanie dokumentów")
                                          : QStringLiteral("Księgowanie wpisu w TAXBOOK");
    if (beginOperation(minutes, description,
                       QStringLiteral("Możliwość księgowania dokumentu(ów) jest chwilowo zablokowana, czy spróbować "
                                      "jeszcze raz?"),
                       QStringLiteral("Księgowanie dokumentów nie jest w tej chwili możliwe, gdyż ktoś inny ("),
                       QStringLiteral(") właśnie księguje jakiś dokument. Proszę chwilę poczekać i ponowić próbę."))
        != 0)
        return -1;
    // The posting reads what the other workstations wrote last.
    z4refresh(0);
    return 0;
}

std::int16_t tb4EndPosting(bool ok)
{
    if (hKpir != 0 && z4flush(hKpir) < 0) ok = false;
    if (hDokument != 0 && z4flush(hDokument) < 0) ok = false;
    killpoint::reached("post-commit");
    if (ok && tr4InJournal() && tr4Commit() != 0) ok = false;
    // A failed operation is rolled back while 1024 is still held: no other workstation
    // posts before it is undone.
    if (!ok && tr4InJournal()) tr4RollBack();
    z4lockClear();
    b4_EndSet(-1);
    z4unlockAll();
    return ok ? 0 : TB4_FAILED;
}

tb4PostResult tb4PostDocuments(std::int32_t company, const std::vector<std::int32_t>& recs, bool automatic)
{
    tb4PostResult out;
    if (tb4BeginPosting(automatic) != 0) {
        out.result = -1;
        return out;
    }
    for (const std::int32_t rec : recs) {
        // No window opened the documents' months: a document dated in a month that is not
        // the open one is refused, as the ledger's own posting refuses it.
        const std::int16_t r = tb4impl::postDocument(company, rec, true);
        if (r == 0) {
            ++out.posted;
        } else if (r == TB4_FAILED) {
            tb4EndPosting(false);
            return {TB4_FAILED, 0, out.refused};
        } else {
            ++out.refused;
        }
    }
    out.result = tb4EndPosting(true);
    if (out.result != 0) out.posted = 0;
    return out;
}

void tb4resetForTests()
{
    hKpir = 0;
    tb4Company = 1;
    tb4PostFlags = 128;
    tb4KindRegister = {0, 1, 1, 1, 1, 2, 2};
    tb4RetailDay.clear();
    g_sumsWrites = g_entries = g_marks = 0;
    g_closeSums = g_renumbered = 0;
    g_failWrite = 0;
}

void tb4failRowWriteForTests(int n) { g_failWrite = n; }
