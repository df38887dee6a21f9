// The ledger's control rows, the numbering of its entries, the sums rows recomputed, the
// numbering check of a month and the renumbering after a closed month.
#include "trade/tests/taxbook_fixture.h"

#include "trade/T_TRANS.h"

#include "data/CB_STATE.h"

#include <QFileInfo>

using namespace tradetest;
using namespace taxtest;

namespace {

// Exercises the tax ledger's numbering, its sums rows, its yearly rows and its renumbering against
// a real table. Each test writes ledger rows with the helpers, calls one of the tb4 routines, then
// reads rows back by record number. The helpers share the handle hKpir and its current record:
// each one leaves the table on the last row it touched, so a check of the table's position has to
// come before any call of field(), amount() or count(). The last test closes the tables and lets
// two other processes work in the same directory instead.
class TaxbookTest : public LedgerFixture {
protected:
    // A ledger row: every column and VAT sum holding `amount`.
    std::int32_t row(const char* typ, const char* date, int nr, int reg = 0, double amount = 0)
    {
        // A failed start gives 0, which cannot be a row: count() walks the records from 1.
        if (z4appendStart(hKpir, 0) != 0) return 0;
        // Number and register are written below only when above 0, so for 0 they stay as blanked
        // here. The tests use this to get an entry with number 0 and rows without a register.
        z4blank(hKpir);
        z4writeStr(fl4.branchId, hKpir, F_KP_IDLAN);
        z4writeLong(tb4Company, hKpir, F_KP_FIRMA);
        if (nr > 0) z4writeLong(nr, hKpir, F_KP_NR);
        z4writeDate(QString::fromLatin1(date), hKpir, F_KP_DATA);
        z4writeStr(QString::fromLatin1(typ), hKpir, F_KP_TYP);
        if (reg > 0) z4writeLong(reg, hKpir, F_KP_REJ);
        // Both loops go by field number, so the columns of each group have to stay consecutive; a
        // column put between two of them would be filled as well.
        for (int f = F_KP_PRZYCH1; f <= F_KP_WYDATKI; ++f) z4writeDouble(amount, hKpir, f);
        for (int f = F_KP_SUM_N22; f <= F_KP_SUM_ZW; ++f) z4writeDouble(amount, hKpir, f);
        const std::int32_t rec = z4append(hKpir);
        z4flush(hKpir);
        return rec;
    }
    // The deleted record keeps its place in the file: count() still passes over it and has to ask
    // z4deleted, and a row made later gets a higher record number.
    void deleteRow(std::int32_t rec)
    {
        z4go(hKpir, rec);
        z4delete(hKpir);
        z4flush(hKpir);
    }
    // Gives the column as text with its stored padding, so register 1 reads "001" and entry number
    // 36 reads "00036".
    QString field(std::int32_t rec, int f)
    {
        z4go(hKpir, rec);
        return z4readStr(hKpir, f);
    }
    double amount(std::int32_t rec, int f)
    {
        z4go(hKpir, rec);
        return z4readDouble(hKpir, f);
    }
    int count(const char* typ)
    {
        int n = 0;
        // Goes through the records by number and not along an order, and leaves the table on the
        // last one.
        for (std::int32_t r = 1; r <= z4recCount(hKpir); ++r) {
            z4go(hKpir, r);
            if (!z4deleted(hKpir) && z4readStr(hKpir, F_KP_TYP) == QLatin1String(typ)) ++n;
        }
        return n;
    }
};

TEST_F(TaxbookTest, NumbersRunOnFromTheLatestEarlierMonthWithEntries)
{
    EXPECT_EQ(tb4NextEntryNumber(tb4Company, "20240115"), 1);
    for (int n = 1; n <= 12; ++n) row("XX", "20240120", n);
    // The cases build on each other, as the rows of earlier cases stay in the ledger. The daily
    // entry numbered 13 is the reason why the case after it expects 14 too, so the order of the
    // cases must be kept.
    struct Case {
        const char* name;
        std::function<void()> before;
        const char* date;
        int number;
    } cases[] = {
        {"January goes on", [] {}, "20240131", 13},
        {"an empty February: March after January", [] {}, "20240301", 13},
        {"a deleted entry and an XR row count nothing",
         [&] {
             // Were these rows counted, March would start at 41 or 51; 13 shows that the search
             // went back past February to January's 12.
             deleteRow(row("XX", "20240210", 40));
             row("XR", "20240211", 50);
         },
         "20240305", 13},
        {"a daily entry counts", [&] { row("XXU", "20240212", 13); }, "20240305", 14},
        {"a sums row counts nothing", [&] { row("-S", "20240301", 0); }, "20240305", 14},
        {"a new year starts at 1", [] {}, "20250110", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows are added here and not when the table of cases is built, so each case sees only
        // its own rows and those of the cases before it.
        c.before();
        EXPECT_EQ(tb4NextEntryNumber(tb4Company, c.date), c.number);
    }
}

TEST_F(TaxbookTest, FindersLeaveTheRowFoundOthersPutTheCallersStateBack)
{
    row("XX", "20240310", 1);
    row("XX", "20240311", 2);
    // The caller's state: an order, a range, a filter and a row.
    QString tag = QStringLiteral("TaxbookNR");
    const QString key = dbf4keyTaxbookNR(fl4.branchId, "20240301", 0);
    ASSERT_EQ(z4setRange(hKpir, RANGE_KEYS, tag, key, key), 0);
    z4setFilterExpr(hKpir, QStringLiteral("TYP='XX'"));
    // The host stands on the second row of its range, so a routine that merely goes back to the
    // first row is caught.
    ASSERT_EQ(z4skip(hKpir, 1), 0);
    const std::int32_t at = z4recNo(hKpir);
    // The results of these three calls do not matter here, only the state they leave behind.
    tb4NextEntryNumber(tb4Company, "20240320");
    tb4RecalcMonthSums(tb4Company, "20240301");
    tb4CheckNumbering("20240301");
    EXPECT_EQ(z4recNo(hKpir), at);
    EXPECT_EQ(z4getFilterExpr(hKpir), QStringLiteral("TYP='XX'"));
    EXPECT_EQ(dbRanges[static_cast<std::size_t>(hKpir)].tag, QStringLiteral("TaxbookNR"));

    const std::int32_t sums = tb4SumsRow(tb4Company, "20240301", 0, false);
    ASSERT_GT(sums, 0); // made by the recomputation
    EXPECT_EQ(z4recNo(hKpir), sums);
    // A finder, unlike the three calls above, leaves its own row current and the filter cleared.
    // The caller's filter TYP='XX' would have hidden a "-S" row.
    EXPECT_TRUE(z4getFilterExpr(hKpir).isEmpty());
    const std::int32_t year = tb4YearRow(tb4Company, "2024", true);
    EXPECT_EQ(z4recNo(hKpir), year);
    EXPECT_EQ(field(year, F_KP_OPIS), QStringLiteral("(ustawienia roku 2024)"));
    EXPECT_EQ(field(year, F_KP_TYP), QStringLiteral("--"));
    // Company 0 has a yearly row of its own, stored under "000" and kept apart from the company's
    // row for the same year.
    const std::int32_t limits = tb4YearRow(0, "2024", true);
    EXPECT_NE(limits, year);
    EXPECT_EQ(field(limits, F_KP_OPIS), QStringLiteral("(progi podatkowe 2024)"));
    EXPECT_EQ(field(limits, F_KP_FIRMA), QStringLiteral("000"));
    // Asking again with creation allowed returns the row already there; with creation off, a year
    // without a row gives 0.
    EXPECT_EQ(tb4YearRow(tb4Company, "2024", true), year);
    EXPECT_EQ(tb4YearRow(tb4Company, "2023", false), 0);
}

// The month row is the "-S" row with a blank register: a register's row is never taken
// for it, so with the month row deleted a new one is made.
TEST_F(TaxbookTest, ARegistersRowIsNeverTakenForTheMonthRow)
{
    const std::int32_t reg = tb4SumsRow(tb4Company, "20240301", 1, true);
    ASSERT_GT(reg, 0);
    EXPECT_EQ(field(reg, F_KP_REJ), QStringLiteral("001"));
    EXPECT_EQ(field(reg, F_KP_OPIS), QStringLiteral("(sumy rejestru)"));
    EXPECT_EQ(tb4SumsRow(tb4Company, "20240301", 0, false), 0);
    // Any day of the month finds the same row: the 15th is asked for, and the row is stored under
    // the 1st.
    const std::int32_t month = tb4SumsRow(tb4Company, "20240315", 0, true);
    ASSERT_GT(month, 0);
    EXPECT_NE(month, reg);
    EXPECT_EQ(field(month, F_KP_REJ), QString());
    EXPECT_EQ(field(month, F_KP_OPIS), QStringLiteral("(sumy miesiąca)"));
    z4go(hKpir, month);
    EXPECT_EQ(z4readDate(hKpir, F_KP_DATA), QStringLiteral("20240301"));
    deleteRow(month);
    EXPECT_EQ(tb4SumsRow(tb4Company, "20240301", 0, false), 0);
    const std::int32_t again = tb4SumsRow(tb4Company, "20240301", 0, true);
    // The deleted record is not taken up again; the new month row is appended behind it.
    EXPECT_GT(again, month);
    EXPECT_EQ(tb4SumsRow(tb4Company, "20240301", 1, false), reg);
}

TEST_F(TaxbookTest, RecomputedSumsRowsHoldTheSumsOfTheMonthsRows)
{
    row("XX", "20240305", 1, 1, 100.00);
    row("XXU", "20240306", 2, 1, 50.00);
    // Counted by mistake, this row would turn the expected 150.00 (100 + 50) into 1150.00.
    deleteRow(row("XX", "20240307", 3, 1, 1000.00));
    row("XR", "20240308", 0, 2, 7.00); // a register's row only
    row("XX", "20240405", 4, 0, 30.00); // another month
    ASSERT_EQ(tb4RecalcMonthSums(tb4Company, "20240301"), 0);
    const std::int32_t month = tb4SumsRow(tb4Company, "20240301", 0, false);
    ASSERT_GT(month, 0);
    for (int f = F_KP_PRZYCH1; f <= F_KP_WYDATKI; ++f) EXPECT_EQ(amount(month, f), 150.00) << f;
    const std::int32_t reg1 = tb4SumsRow(tb4Company, "20240301", 1, false);
    const std::int32_t reg2 = tb4SumsRow(tb4Company, "20240301", 2, false);
    ASSERT_GT(reg1, 0);
    ASSERT_GT(reg2, 0);
    for (int f = F_KP_SUM_N22; f <= F_KP_SUM_ZW; ++f) {
        EXPECT_EQ(amount(reg1, f), 150.00) << f;
        EXPECT_EQ(amount(reg2, f), 7.00) << f;
    }
    // This column lies outside the group that row() fills, so its sum has to stay 0 and not pick
    // up a neighbour's 150.00.
    EXPECT_EQ(amount(reg1, F_KP_SUM_N4), 0.0);
    // The check finds the recomputed rows right, and names a row written past its entries.
    EXPECT_EQ(tb4CheckMonthSums(tb4Company, "20240301"), QStringList());
    // April has an entry of 30.00 but has not been recomputed, so its month row is missing. The
    // entry has no register, so no register row is named.
    EXPECT_EQ(tb4CheckMonthSums(tb4Company, "20240401"), QStringList({QStringLiteral("wiersz sum miesiąca")}));
    // One hundredth is enough to be noticed. Two columns are changed in each row, yet each row is
    // named once, the month row first.
    for (std::int32_t rec : {month, reg2}) {
        const double zak = amount(rec, F_KP_ZAK), v22 = amount(rec, F_KP_SUM_V22);
        z4lockWait(hKpir, rec, 1);
        z4go(hKpir, rec);
        z4writeDouble(zak + 0.01, hKpir, F_KP_ZAK);
        z4writeDouble(v22 + 0.01, hKpir, F_KP_SUM_V22);
        // The flush comes before the unlock, so the change is written by the time others can take
        // the row.
        z4flush(hKpir);
        z4unlock(hKpir);
    }
    EXPECT_EQ(tb4CheckMonthSums(tb4Company, "20240301"),
              QStringList({QStringLiteral("wiersz sum miesiąca"), QStringLiteral("wiersz sum rejestru 2")}));
    // A register without rows gets no row; a month without entries no month row.
    EXPECT_EQ(tb4SumsRow(tb4Company, "20240301", 3, false), 0);
    ASSERT_EQ(tb4RecalcMonthSums(tb4Company, "20240501"), 0);
    EXPECT_EQ(tb4SumsRow(tb4Company, "20240501", 0, false), 0);
    // Not a VAT payer: no register row touched.
    setVatPayer(false);
    // Counted beforehand, since March's rows are already there: April may add just one, its month
    // row.
    const int sumsRows = count("-S");
    ASSERT_EQ(tb4RecalcMonthSums(tb4Company, "20240401"), 0);
    EXPECT_EQ(count("-S"), sumsRows + 1);
    EXPECT_EQ(tb4SumsRow(tb4Company, "20240401", 1, false), 0);
}

TEST_F(TaxbookTest, NumberingCheckOfAMonth)
{
    // `answer` is what the message box returns and `box` the text expected in it. An empty `box`
    // means that the text is not looked at, as in "a gap, yes", where only the result is checked.
    struct Case {
        const char* name;
        std::vector<int> numbers;
        ib7Answer answer;
        std::int16_t result;
        QString box;
    } cases[] = {
        {"none", {}, IB7_OK, 0, {}},
        {"one", {7}, IB7_OK, 0, {}},
        {"in a row", {5, 6, 7}, IB7_OK, 0, {}},
        {"twice",
         {5, 5},
         IB7_OK,
         -1,
         "Wpis o numerze 5 występuje w księgowanym miesiącu dwa razy. Zaksięgowanie miesiąca nie jest możliwe!"},
        {"a gap, no",
         {5, 8},
         IB7_NO,
         -1,
         "Wykryta została nieciągłość numeracji we wpisach z księgowanego miesiąca (brak wpisów o numerów od 6 do 7). "
         "Czy kontynuować ?"},
        {"a gap, yes", {5, 8}, IB7_YES, 0, {}},
        {"number 0",
         {0, 1},
         IB7_OK,
         -1,
         "Wykryty został wpis o nieprawidłowym numerze (0). Zaksięgowanie miesiąca nie jest możliwe!"},
    };
    int month = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a month of its own, "20240110" for the first and "20240710" for the
        // seventh, so the numbers of one case cannot form a gap or a duplicate with those of
        // another.
        const QString date = QStringLiteral("2024%1").arg(month++, 2, 10, QLatin1Char('0')) + "10";
        // For number 0 row() leaves the column blank, and the check reports that entry as number
        // 0.
        for (int n : c.numbers) row("XX", date.toLatin1().constData(), n);
        ib7seam::clearBoxes();
        ib7seam::setDefault(c.answer);
        EXPECT_EQ(tb4CheckNumbering(date), c.result);
        if (!c.box.isEmpty()) {
            ASSERT_FALSE(ib7seam::boxes().empty());
            EXPECT_EQ(ib7seam::boxes().back().title, c.box);
        }
    }
}

TEST_F(TaxbookTest, RenumberingAfterAClosedMonthGoesInDateOrder)
{
    // March ends at 35, so the following months have to run on from 36.
    for (int n = 30; n <= 35; ++n) row("XX", "20240320", n);
    // April's entries: numbered from 40, their numbers not in date order.
    const std::int32_t late = row("XX", "20240420", 40);
    const std::int32_t early = row("XX", "20240402", 41);
    const std::int32_t daily = row("XXU", "20240410", 42);
    // May starts at 50: it follows April's end once April is renumbered.
    const std::int32_t may = row("XX", "20240503", 50);
    // The renumbering runs inside a transaction that the caller opens and commits; the numbers are
    // read after the commit.
    ASSERT_EQ(tr4Begin(2, QStringLiteral("Zamknięcie miesiąca")), 0);
    ib7seam::clearBoxes();
    EXPECT_EQ(tb4Renumber(tb4Company, "20240301"), 0);
    ASSERT_EQ(tr4Commit(), 0);
    EXPECT_EQ(field(early, F_KP_NR), QStringLiteral("00036"));
    EXPECT_EQ(field(daily, F_KP_NR), QStringLiteral("00037"));
    EXPECT_EQ(field(late, F_KP_NR), QStringLiteral("00038"));
    EXPECT_EQ(field(may, F_KP_NR), QStringLiteral("00039"));
    // One message for each month whose numbers changed, in month order.
    ASSERT_EQ(ib7seam::boxes().size(), 2u);
    EXPECT_EQ(ib7seam::boxes()[0].title, QStringLiteral("Skorygowana została numeracja wpisów z miesiąca: Kwiecień."));
    EXPECT_EQ(ib7seam::boxes()[1].title, QStringLiteral("Skorygowana została numeracja wpisów z miesiąca: Maj."));
    // In line now: nothing moves.
    ASSERT_EQ(tr4Begin(2, QStringLiteral("Zamknięcie miesiąca")), 0);
    // Emptied again, so that any box found below can only come from the second run.
    ib7seam::clearBoxes();
    EXPECT_EQ(tb4Renumber(tb4Company, "20240301"), 0);
    ASSERT_EQ(tr4Commit(), 0);
    EXPECT_TRUE(ib7seam::boxes().empty());
}

// Two workstations making the same months' rows at once: one row a month.
TEST_F(TaxbookTest, TwoWorkstationsMakingOneMonthsRowMakeOne)
{
    // The test gives up its own tables first, so that only the two workstations have them open
    // while they compete.
    fl4closeAll();
    testsupport::PeerProcess one, two;
    for (auto* p : {&one, &two}) {
        ASSERT_TRUE(p->start(
            QStringLiteral("tax_peer"),
            {dir.path(), p == &one ? QStringLiteral("STAN1") : QStringLiteral("STAN2"), QStringLiteral("ANNA")}));
        ASSERT_EQ(p->readLine().value_or(QString()), QStringLiteral("ready"));
        ASSERT_EQ(p->ask(QStringLiteral("open")), QStringLiteral("opened 1"));
    }
    for (const char* year : {"2030", "2031", "2032"}) {
        // Both orders are sent before either answer is read. Using ask() here would wait for the
        // first workstation to finish, and the two would not meet.
        one.send(QStringLiteral("sums %1 12").arg(year));
        two.send(QStringLiteral("sums %1 12").arg(year));
        EXPECT_EQ(one.readLine().value_or(QString()), QStringLiteral("sums 12"));
        EXPECT_EQ(two.readLine().value_or(QString()), QStringLiteral("sums 12"));
    }
    // Both processes end before the tables are opened again for counting.
    one.finish();
    two.finish();
    ASSERT_TRUE(openLedgerTables());
    // Three years of twelve months make 36 rows; a month made by both workstations would raise the
    // count.
    EXPECT_EQ(count("-S"), 36);
}

} // namespace
