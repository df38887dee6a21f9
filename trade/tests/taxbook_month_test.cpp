// Opening and closing a month of the ledger: the states, the refusals, the close with its
// journal (a failed write rolls it all back), a close stopped dead at each of its steps
// and rolled back by the next start, a second close of a closed month, and two
// workstations opening months at once.
#include "trade/tests/taxbook_fixture.h"

#include "trade/T_TRANS.h"

#include "data/BQ_FMT.h"
#include "ui/T_ACCESS.h"

#include "platform/system/sysclock.h"

using namespace tradetest;
using namespace taxtest;

namespace {

const QString kMarch = QStringLiteral("20240301");
const QString kOpenOther
    = QStringLiteral("Dane z bieżącego miesiąca nie mogą być edytowane do czasu zamknięcia otwartego miesiąca.");
const QString kQuestion = QStringLiteral("Bieżący miesiąc zostanie otwarty do edycji. Czy kontynuować?");
const QString kCloseFailed
    = QStringLiteral("Zamknięcie miesiąca nie powiodło się: zapis danych był niemożliwy. "
                     "Przywrócony został stan danych sprzed operacji, miesiąc pozostaje otwarty.");

class TaxbookMonthTest : public LedgerStationsFixture {
protected:
    std::int32_t entry(const char* date, int nr, double amount = 10)
    {
        if (z4appendStart(hKpir, 0) != 0) return 0;
        z4blank(hKpir);
        z4writeStr(fl4.branchId, hKpir, F_KP_IDLAN);
        z4writeLong(tb4Company, hKpir, F_KP_FIRMA);
        z4writeLong(nr, hKpir, F_KP_NR);
        z4writeDate(QString::fromLatin1(date), hKpir, F_KP_DATA);
        z4writeStr(QStringLiteral("XX"), hKpir, F_KP_TYP);
        z4writeDouble(amount, hKpir, F_KP_PRZYCH1);
        return z4append(hKpir);
    }
    QString field(std::int32_t rec, int f)
    {
        z4go(hKpir, rec);
        return z4readStr(hKpir, f);
    }
    std::int32_t grupa() { return tb4YearRow(tb4Company, kMarch, false) > 0 ? z4readLong(hKpir, F_KP_GRUPA) : -99; }
    int boxesTitled(const QString& title)
    {
        int n = 0;
        for (const ib7seam::Box& b : ib7seam::boxes()) n += b.title == title ? 1 : 0;
        return n;
    }
    // March open, its entries 1..n (the 7th twice when asked), April to June numbered
    // from 400 on, 20 entries each.
    void seedMarch(int n, bool seventhTwice = false)
    {
        for (int i = 1; i <= n; ++i) ASSERT_GT(entry(i % 2 ? "20240305" : "20240320", i, i), 0);
        if (seventhTwice) ASSERT_GT(entry("20240321", 7), 0);
        for (int month = 4; month <= 6; ++month)
            for (int i = 0; i < 20; ++i) {
                const QByteArray date = QStringLiteral("2024%1%2")
                                            .arg(month, 2, 10, QChar('0'))
                                            .arg(28 - i, 2, 10, QChar('0'))
                                            .toLatin1();
                ASSERT_GT(entry(date.constData(), 400 + (month - 4) * 20 + i), 0);
            }
        z4flush(hKpir);
        ASSERT_EQ(tb4OpenMonth(tb4Company, kMarch, false), 1);
    }
};

TEST_F(TaxbookMonthTest, OpeningAMonthAndItsStates)
{
    // A month without rows is free, and asking makes none.
    EXPECT_EQ(tb4MonthState(tb4Company, kMarch), 0);
    EXPECT_EQ(z4recCount(hKpir), 0);
    struct Case {
        const char* name;
        std::function<void()> before;
        const char* month;
        bool ask;
        ib7Answer answer;
        int result;
        int grupa; // after
        const QString* box; // the box shown, none when null
    } cases[] = {
        {"declined", [] {}, "20240301", true, IB7_NO, 0, 0, &kQuestion},
        {"March opened", [] {}, "20240301", true, IB7_YES, 1, 3, &kQuestion},
        {"March again: no question", [] {}, "20240301", true, IB7_YES, -1, 3, nullptr},
        {"April while March is open", [] {}, "20240401", false, IB7_OK, 0, 3, &kOpenOther},
        {"open already comes before the right", [] { a4User.USERACCESS = QString(150, QLatin1Char('0')); }, "20240301",
         true, IB7_YES, -1, 3, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        ib7seam::clearBoxes();
        if (c.box == &kQuestion) ib7seam::answer(c.answer);
        EXPECT_EQ(tb4OpenMonth(tb4Company, QString::fromLatin1(c.month), c.ask), c.result);
        EXPECT_EQ(grupa(), c.grupa);
        if (c.box) {
            ASSERT_EQ(ib7seam::boxes().size(), 1u);
            EXPECT_EQ(ib7seam::boxes()[0].title, *c.box);
        } else {
            EXPECT_TRUE(ib7seam::boxes().empty());
        }
    }
    EXPECT_EQ(tb4MonthState(tb4Company, kMarch), 3);
    EXPECT_EQ(tb4MonthState(tb4Company, "20240401"), 3); // blocked by March

    // Without right 124 a free month is not opened.
    ASSERT_EQ(tb4CloseMonthData(tb4Company, kMarch), 0);
    EXPECT_EQ(tb4MonthState(tb4Company, kMarch), -1);
    EXPECT_EQ(tb4OpenMonth(tb4Company, "20240501", false), 0);
    EXPECT_EQ(grupa(), 0);

    // The closed March kept closed (asked, without right 124): not opened, no box, nothing
    // written, no lock left.
    z4flush(hKpir);
    const std::vector<QByteArray> closed = rawRecords(dataPath + "KPIR.DBF");
    ib7seam::clearBoxes();
    EXPECT_EQ(tb4OpenMonth(tb4Company, kMarch, true, true), -2);
    EXPECT_TRUE(ib7seam::boxes().empty());
    EXPECT_EQ(rawRecords(dataPath + "KPIR.DBF"), closed);
    EXPECT_EQ(tb4MonthState(tb4Company, kMarch), -1);
    EXPECT_EQ(lockHeldMask, 0);

    // Opening the closed March asks, also where the caller asks nothing (a month closed
    // since its last look); the answer No leaves it closed, Yes clears its mark.
    a4setAllRights();
    ib7seam::clearBoxes();
    ib7seam::answer(IB7_NO);
    bool declined = false;
    EXPECT_EQ(tb4OpenMonth(tb4Company, kMarch, false, false, &declined), 0);
    EXPECT_TRUE(declined);
    EXPECT_EQ(rawRecords(dataPath + "KPIR.DBF"), closed);
    ib7seam::answer(IB7_YES);
    EXPECT_EQ(tb4OpenMonth(tb4Company, kMarch, false), 1);
    ASSERT_EQ(ib7seam::boxes().size(), 2u);
    EXPECT_EQ(ib7seam::boxes()[1].title, kQuestion);
    const std::int32_t row = tb4SumsRow(tb4Company, kMarch, 0, false);
    EXPECT_EQ(field(row, F_KP_FLAGS), QStringLiteral("0"));
    EXPECT_EQ(tb4MonthState(tb4Company, kMarch), 3);
}

TEST_F(TaxbookMonthTest, ClosingAMonth)
{
    seedMarch(5);
    const std::int32_t april = tb4SumsRow(tb4Company, "20240401", 0, true);
    ib7seam::clearBoxes();
    ASSERT_EQ(tb4CloseMonthData(tb4Company, kMarch), 0);
    const std::int32_t row = tb4SumsRow(tb4Company, kMarch, 0, false);
    EXPECT_EQ(field(row, F_KP_FLAGS), QStringLiteral("1"));
    EXPECT_EQ(field(row, F_KP_KE), a4scrambleUser());
    EXPECT_EQ(z4readDate(hKpir, F_KP_CDE), fm4today());
    EXPECT_EQ(z4readDouble(hKpir, F_KP_PRZYCH1), 15.0); // recomputed: 1 + 2 + 3 + 4 + 5
    EXPECT_EQ(grupa(), 0);
    EXPECT_EQ(tb4MonthState(tb4Company, kMarch), -1);
    EXPECT_EQ(tb4NextEntryNumber(tb4Company, "20240630"), 66); // April 6.., May, June
    EXPECT_EQ(boxesTitled(QStringLiteral("Skorygowana została numeracja wpisów z miesiąca: Kwiecień.")), 1);
    EXPECT_EQ(field(april, F_KP_FLAGS), QString()); // no other month touched
    EXPECT_FALSE(tr4InJournal());
    EXPECT_EQ(lockHeldMask, 0);

    // Closed once: closed again by another user on another day, it tells who closed it and
    // when; its closer, its date and the numbering stay.
    const QString closer = field(row, F_KP_KE), day = z4readDate(hKpir, F_KP_CDE);
    const std::int32_t next = tb4NextEntryNumber(tb4Company, "20240630");
    const QString who = a4unscrambleName(closer).trimmed();
    ASSERT_FALSE(who.isEmpty());
    const QString user = a4User.USERFULLNAME;
    a4User.USERFULLNAME = QStringLiteral("Inny Użytkownik");
    sysclock::setNow(sysclock::now().addDays(3));
    ib7seam::clearBoxes();
    EXPECT_EQ(tb4CloseMonthData(tb4Company, kMarch), -1);
    a4User.USERFULLNAME = user;
    EXPECT_EQ(boxesTitled(QStringLiteral("Miesiąc Marzec 2024 został już zamknięty przez ") + who
                          + QStringLiteral(" dnia ") + fm4dateText(day) + QLatin1Char('.')),
              1);
    EXPECT_EQ(field(row, F_KP_KE), closer);
    EXPECT_EQ(z4readDate(hKpir, F_KP_CDE), day);
    EXPECT_EQ(tb4NextEntryNumber(tb4Company, "20240630"), next);
    EXPECT_EQ(boxesTitled(QStringLiteral("Skorygowana została numeracja wpisów z miesiąca: Kwiecień.")), 0);
    EXPECT_EQ(tb4MonthState(tb4Company, kMarch), -1);
    EXPECT_FALSE(tr4InJournal());
    EXPECT_EQ(lockHeldMask, 0);
}

TEST_F(TaxbookMonthTest, AClosingThatCannotRun)
{
    // A number twice: nothing written, the month stays open.
    seedMarch(9, true);
    z4flush(hKpir);
    const std::vector<QByteArray> before = rawRecords(dataPath + "KPIR.DBF");
    ib7seam::clearBoxes();
    EXPECT_EQ(tb4CloseMonthData(tb4Company, kMarch), 0);
    EXPECT_EQ(boxesTitled(QStringLiteral("Wpis o numerze 7 występuje w księgowanym miesiącu dwa razy. "
                                         "Zaksięgowanie miesiąca nie jest możliwe!")),
              1);
    EXPECT_EQ(rawRecords(dataPath + "KPIR.DBF"), before);
    EXPECT_EQ(tb4MonthState(tb4Company, kMarch), 3);
    EXPECT_FALSE(tr4InJournal());

    // April opened meanwhile (March closed and April opened at another workstation): the
    // state read under the locks refuses with the opening's message, nothing written.
    const auto setGrupa = [](std::int32_t m) {
        std::int32_t rec = tb4YearRow(tb4Company, kMarch, false);
        ASSERT_EQ(z4lockWait(hKpir, rec, 1), 0);
        z4go(hKpir, rec);
        z4writeLong(m, hKpir, F_KP_GRUPA);
        ASSERT_EQ(z4flush(hKpir), 0);
    };
    setGrupa(4);
    const std::vector<QByteArray> aprilOpen = rawRecords(dataPath + "KPIR.DBF");
    ib7seam::clearBoxes();
    EXPECT_EQ(tb4CloseMonthData(tb4Company, kMarch), -1);
    EXPECT_EQ(boxesTitled(QStringLiteral("Dane z bieżącego miesiąca nie mogą być edytowane do czasu zamknięcia "
                                         "otwartego miesiąca.")),
              1);
    EXPECT_EQ(rawRecords(dataPath + "KPIR.DBF"), aprilOpen);
    EXPECT_EQ(grupa(), 4);
    EXPECT_FALSE(tr4InJournal());
    EXPECT_EQ(lockHeldMask, 0);
    setGrupa(3);

    // A month without its sums row: the locks count as failed; no month row is made.
    ib7seam::clearBoxes();
    EXPECT_EQ(tb4CloseMonthData(tb4Company, "20240801"), -1);
    EXPECT_EQ(boxesTitled(QStringLiteral("Problemy z zablokowaniem danych, niezbędnych do wykonania operacji "
                                         "zamknięcia miesiąca. Opreracja zostaje przerwana.")),
              1);
    EXPECT_EQ(tb4SumsRow(tb4Company, "20240801", 0, false), 0);
    EXPECT_FALSE(tr4InJournal());
    EXPECT_EQ(lockHeldMask, 0);

    // Another workstation holds 1024: the question names it; No leaves no journal.
    testsupport::PeerProcess holder;
    ASSERT_TRUE(
        startPeer(holder, dir.path(), QStringLiteral("STAN2"), {QStringLiteral("SUITE_IB7_SCRIPT=") + script("OK")}));
    ASSERT_EQ(holder.ask(QStringLiteral("begin")), QStringLiteral("begun 0"));
    ib7seam::clearBoxes();
    ib7seam::answer(IB7_NO);
    EXPECT_EQ(tb4CloseMonthData(tb4Company, kMarch), -1);
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_EQ(ib7seam::boxes()[0].title,
              QStringLiteral("Możliwość zamknięcia miesiąca jest chwilowo zablokowana, czy spróbować jeszcze raz?"));
    EXPECT_EQ(ib7seam::boxes()[0].description,
              QStringLiteral("Zamknięcie miesiąca nie jest w tej chwili możliwe, gdyż ktoś inny (ANNA (pełna nazwa), "
                             "stanowisko STAN2) właśnie księguje jakiś dokument (lub zamyka miesiąc). Proszę chwilę "
                             "poczekać i ponowić próbę."));
    EXPECT_FALSE(tr4InJournal());
    EXPECT_EQ(lockHeldMask, 0);
    EXPECT_EQ(holder.ask(QStringLiteral("end")), QStringLiteral("ended 0"));
    holder.finish();
}

// A write failing inside the close: everything it changed comes back, -1 and the message.
TEST_F(TaxbookMonthTest, AFailedWriteRollsTheCloseBack)
{
    seedMarch(30);
    z4flush(hKpir);
    const std::vector<QByteArray> before = rawRecords(dataPath + "KPIR.DBF");
    // The month's recomputed row, the year row, the closed mark, an entry renumbered.
    for (int n : {1, 2, 3, 4, 25}) {
        SCOPED_TRACE(n);
        tb4failRowWriteForTests(n);
        ib7seam::clearBoxes();
        EXPECT_EQ(tb4CloseMonthData(tb4Company, kMarch), -1);
        EXPECT_EQ(boxesTitled(kCloseFailed), 1);
        EXPECT_TRUE(sameOrRemoved(before, rawRecords(dataPath + "KPIR.DBF")));
        EXPECT_EQ(tb4MonthState(tb4Company, kMarch), 3);
        EXPECT_FALSE(tr4InJournal());
        EXPECT_EQ(lockHeldMask, 0);
    }
    tb4failRowWriteForTests(0);
    EXPECT_EQ(tb4CloseMonthData(tb4Company, kMarch), 0);
    EXPECT_EQ(tb4MonthState(tb4Company, kMarch), -1);
}

// A workstation closing March (300 entries, April to June to renumber) stopped dead at
// each step: the next start rolls it back byte for byte, March open, and a new close
// succeeds.
TEST_F(TaxbookMonthTest, ACloseStoppedAtEachStepIsRolledBackByTheNextStart)
{
    seedMarch(300);
    keepSeed();
    const QString close = QStringLiteral("close ") + kMarch;
    struct Case {
        const char* point;
        bool undone;
    } cases[] = {
        {"journal-entry:1", false}, {"close-sums:1", true},      {"close-grupa:1", true},
        {"close-mark:1", true},     {"close-renumber:37", true}, {"post-commit:1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point);
        const QString folder = freshFolder(QString::fromLatin1(c.point).replace(':', '_'));
        ASSERT_TRUE(runKilled(folder, QString::fromLatin1(c.point), close, QStringLiteral("closed")));
        std::vector<ib7seam::Box> boxes;
        EXPECT_EQ(runCheck(folder, 2, &boxes), c.undone ? QStringLiteral("checked 1") : QStringLiteral("checked 0"));
        EXPECT_EQ(shown(boxes, trtext::rollbackDone), c.undone);
        EXPECT_TRUE(sameOrRemoved(rawRecords(seedFolder + "/DANE/KPIR.DBF"), rawRecords(folder + "/DANE/KPIR.DBF")));
        testsupport::PeerProcess again;
        ASSERT_TRUE(
            startPeer(again, folder, QStringLiteral("STAN2"), {QStringLiteral("SUITE_IB7_SCRIPT=") + script("OK")}));
        EXPECT_EQ(again.ask(QStringLiteral("open-month ") + kMarch), QStringLiteral("month -1")); // still open
        EXPECT_EQ(again.ask(close), QStringLiteral("closed 0"));
        again.finish();
    }
}

// Two workstations opening two months of one year at once: one opens each time. (The
// loser's lock attempt waits the engine's lock delay, half a second, in most rounds.)
TEST_F(TaxbookMonthTest, TwoWorkstationsOpeningMonthsAtOnce)
{
    ASSERT_GT(tb4SumsRow(tb4Company, kMarch, 0, true), 0);
    ASSERT_GT(tb4SumsRow(tb4Company, "20240401", 0, true), 0);
    const std::int32_t year = tb4YearRow(tb4Company, kMarch, true);
    ASSERT_GT(year, 0);
    z4flush(hKpir);
    testsupport::PeerProcess one, two;
    ASSERT_TRUE(
        startPeer(one, dir.path(), QStringLiteral("STAN1"), {QStringLiteral("SUITE_IB7_SCRIPT=") + script("OK")}));
    ASSERT_TRUE(
        startPeer(two, dir.path(), QStringLiteral("STAN2"), {QStringLiteral("SUITE_IB7_SCRIPT=") + script("OK")}));
    for (int round = 0; round < 200; ++round) {
        one.send(QStringLiteral("open-month 20240301"));
        two.send(QStringLiteral("open-month 20240401"));
        const QString a = one.readLine().value_or(QString());
        const QString b = two.readLine().value_or(QString());
        ASSERT_EQ((a == QLatin1String("month 1")) + (b == QLatin1String("month 1")), 1)
            << round << a.toStdString() << b.toStdString();
        ASSERT_EQ(a == QLatin1String("month 1") ? 3 : 4, grupa()) << round;
        // No month open for the next round.
        std::int32_t rec = year;
        ASSERT_EQ(z4lockWait(hKpir, rec, 1), 0);
        z4go(hKpir, year);
        z4writeLong(0, hKpir, F_KP_GRUPA);
        ASSERT_EQ(z4flush(hKpir), 0);
    }
    one.finish();
    two.finish();
}

} // namespace
