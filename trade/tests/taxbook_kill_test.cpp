// Posting in workstations of their own: an operation of thirty documents stopped dead at
// each of its steps and the next start's roll-back (the ledger and the documents byte for
// byte as before, the section free), the documents program started first on such a
// journal, a roll-back stopped in its turn; and two workstations posting at once.
#include "trade/tests/taxbook_fixture.h"

#include "trade/T_TRANS.h"

#include <QFileInfo>

#include <filesystem>
#include <set>

using namespace tradetest;
using namespace taxtest;

namespace {

class TaxbookKillTest : public LedgerStationsFixture {
protected:
    std::vector<std::int32_t> documents;

    // Thirty documents of March: invoices, receipts of two days, purchases and corrections.
    void seedThirty()
    {
        const std::int32_t a = ids::goodsA, b = ids::goodsB;
        std::int32_t id = 0;
        const auto add = [&](Doc d) {
            d.idf = ++id;
            documents.push_back(addDoc(d));
        };
        for (int i = 0; i < 10; ++i)
            add({"V", 0, i < 5 ? "20240311" : "20240312", {Line{a, 1.0 + i, 10.00}, Line{b, 2, 5.00}}});
        for (int i = 0; i < 10; ++i)
            add({"G",
                 0,
                 i < 5 ? "20240316" : "20240317",
                 {Line{a, 1, 12.00, 2, i % 3 == 0 ? "1" : "0"}},
                 0,
                 true,
                 true});
        for (int i = 0; i < 6; ++i)
            add({"D",
                 0,
                 "20240313",
                 {Line{a, 10, 2.00}, Line{b, 4, 1.00}},
                 0,
                 true,
                 false,
                 false,
                 false,
                 "20240314",
                 "ZP"});
        add({"A", 0, "20240318", {Line{a, 0.5, 10.00}, Line{b, 2, 5.00}}, 1});
        add({"A", 0, "20240318", {Line{a, 1, 10.00}}, 2});
        add({"T", 0, "20240318", {Line{a, 5, 2.00}}, 21, true, false, false, false, "20240318", "ZK"});
        add({"B", 0, "20240318", {Line{a, 0, 12.00}}, 11});
        for (std::int32_t r : documents) ASSERT_GT(r, 0);
        // The windowless posting writes into the open month only.
        ASSERT_EQ(tb4OpenMonth(tb4Company, "20240301", false), 1);
    }

    QString postAll() const
    {
        QString line = QStringLiteral("post");
        for (std::int32_t r : documents) line += QStringLiteral(" %1").arg(r);
        return line;
    }
    bool runKilled(const QString& folder, const QString& point)
    {
        return LedgerStationsFixture::runKilled(folder, point, postAll(), QStringLiteral("posted"));
    }
    // KPiR and DOKUMENT as seeded (appended rows blank and deleted), 1024 free: another
    // workstation begins a posting at once.
    void expectAsSeeded(const QString& folder)
    {
        for (const char* table : {"KPIR.DBF", "DOKUMENT.DBF", "TOW_DOK.DBF"})
            EXPECT_TRUE(sameOrRemoved(rawRecords(seedFolder + "/DANE/" + table), rawRecords(folder + "/DANE/" + table)))
                << table;
        EXPECT_EQ(rawRecords(seedFolder + "/DANE/DOKUMENT.DBF").size(),
                  rawRecords(folder + "/DANE/DOKUMENT.DBF").size());
        testsupport::PeerProcess other;
        ASSERT_TRUE(
            startPeer(other, folder, QStringLiteral("STAN2"), {QStringLiteral("SUITE_IB7_SCRIPT=") + script("No")}));
        EXPECT_EQ(other.ask(QStringLiteral("begin")), QStringLiteral("begun 0"));
        EXPECT_EQ(other.ask(QStringLiteral("end")), QStringLiteral("ended 0"));
        other.finish();
    }
};

TEST_F(TaxbookKillTest, AnOperationStoppedAtEachStepIsRolledBackByTheNextStart)
{
    seedThirty();
    keepSeed();
    struct Case {
        const char* point;
        bool undone; // BEGIN alone is left: nothing to undo
    } cases[] = {
        {"journal-entry:1", false}, {"post-entry:1", true},  {"post-entry:14", true}, {"post-sums:9", true},
        {"post-mark:20", true},     {"post-commit:1", true}, {"commit-data:1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point);
        const QString folder = freshFolder(QString::fromLatin1(c.point).replace(':', '_'));
        ASSERT_TRUE(runKilled(folder, QString::fromLatin1(c.point)));
        std::vector<ib7seam::Box> boxes;
        EXPECT_EQ(runCheck(folder, 2, &boxes), c.undone ? QStringLiteral("checked 1") : QStringLiteral("checked 0"));
        EXPECT_EQ(shown(boxes, trtext::rollbackDone), c.undone);
        expectAsSeeded(folder);
    }
}

// The documents program started first on the ledger's journal stops, naming the ledger;
// a roll-back stopped in the middle is finished by the next start.
TEST_F(TaxbookKillTest, TheDocumentsProgramStopsAndAStoppedRollBackIsFinished)
{
    seedThirty();
    keepSeed();
    const QString folder = freshFolder(QStringLiteral("stopped"));
    ASSERT_TRUE(runKilled(folder, QStringLiteral("post-mark:25")));
    std::vector<ib7seam::Box> boxes;
    EXPECT_EQ(runCheck(folder, 1, &boxes), QStringLiteral("app-end"));
    EXPECT_TRUE(shown(boxes, trtext::journalStopLedger));
    EXPECT_EQ(runCheck(folder, 2, nullptr, QStringLiteral("rollback-write:20")), QStringLiteral("killed"));
    EXPECT_EQ(runCheck(folder, 2, &boxes), QStringLiteral("checked 1"));
    EXPECT_TRUE(shown(boxes, trtext::rollbackDone));
    EXPECT_FALSE(QFileInfo::exists(folder + "/STAN1/SYSLOG.DBF"));
    expectAsSeeded(folder);
}

// While one workstation posts, the other's begin asks, naming the holder and his station;
// No leaves neither a journal nor a section. Then both post 100 invoices each, one
// operation an invoice, trying again while the other holds the section.
TEST_F(TaxbookKillTest, TwoWorkstationsPostingAtOnce)
{
    for (int i = 1; i <= 200; ++i)
        documents.push_back(
            addDoc({"V", i, "20240315", {Line{ids::goodsA, 1.0 + i % 7, 10.00}, Line{ids::goodsB, 3, 1.50}}}));
    testsupport::PeerProcess holder;
    ASSERT_TRUE(
        startPeer(holder, dir.path(), QStringLiteral("STAN2"), {QStringLiteral("SUITE_IB7_SCRIPT=") + script("OK")}));
    ASSERT_EQ(holder.ask(QStringLiteral("begin")), QStringLiteral("begun 0"));
    ib7seam::clearBoxes();
    ib7seam::answer(IB7_NO);
    EXPECT_EQ(tb4BeginPosting(false), -1);
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_EQ(
        ib7seam::boxes()[0].title,
        QStringLiteral("Możliwość księgowania dokumentu(ów) jest chwilowo zablokowana, czy spróbować jeszcze raz?"));
    EXPECT_EQ(
        ib7seam::boxes()[0].description,
        QStringLiteral("Księgowanie dokumentów nie jest w tej chwili możliwe, gdyż ktoś inny (ANNA (pełna nazwa), "
                       "stanowisko STAN2) właśnie księguje jakiś dokument. Proszę chwilę poczekać i ponowić próbę."));
    EXPECT_FALSE(tr4InJournal());
    EXPECT_EQ(lockHeldMask, 0);
    tr4Journal j;
    bool damaged = false;
    EXPECT_FALSE(tr4ReadLog(j, damaged) && j.unfinished());
    EXPECT_EQ(holder.ask(QStringLiteral("end")), QStringLiteral("ended 0"));
    holder.finish();

    fl4closeAll();
    hKpir = 0;
    testsupport::PeerProcess one, two;
    ASSERT_TRUE(
        startPeer(one, dir.path(), QStringLiteral("STAN1"), {QStringLiteral("SUITE_IB7_SCRIPT=") + script("Yes")}));
    ASSERT_TRUE(
        startPeer(two, dir.path(), QStringLiteral("STAN2"), {QStringLiteral("SUITE_IB7_SCRIPT=") + script("Yes")}));
    one.send(QStringLiteral("each 1 100"));
    two.send(QStringLiteral("each 101 200"));
    EXPECT_EQ(one.readLine(120000).value_or(QString()), QStringLiteral("each 0"));
    EXPECT_EQ(two.readLine(120000).value_or(QString()), QStringLiteral("each 0"));
    one.finish();
    two.finish();

    ASSERT_TRUE(openLedgerTables());
    loadLedgerSettings();
    std::set<int> numbers, ids;
    double income = 0;
    for (std::int32_t r = 1; r <= z4recCount(hKpir); ++r) {
        z4go(hKpir, r);
        if (z4deleted(hKpir) || z4readStr(hKpir, F_KP_TYP) != QLatin1String("XX")) continue;
        EXPECT_TRUE(numbers.insert(z4readLong(hKpir, F_KP_NR)).second) << z4readLong(hKpir, F_KP_NR);
        EXPECT_TRUE(ids.insert(z4readLong(hKpir, F_KP_IDF)).second);
        income += z4readDouble(hKpir, F_KP_PRZYCH1);
    }
    ASSERT_EQ(numbers.size(), 200u);
    EXPECT_EQ(*numbers.begin(), 1);
    EXPECT_EQ(*numbers.rbegin(), 200);
    EXPECT_EQ(ids.size(), 200u);
    for (std::int32_t rec : documents) {
        z4go(hDokument, rec);
        docFlags f;
        df4unpackFlags(z4readStr(hDokument, F_DK_FLAGS), f);
        EXPECT_NE(f.sw[10], 0) << rec;
    }
    const std::int32_t month = tb4SumsRow(tb4Company, "20240301", 0, false);
    ASSERT_GT(month, 0);
    z4go(hKpir, month);
    const double kept = z4readDouble(hKpir, F_KP_PRZYCH1);
    EXPECT_NEAR(kept, income, 0.001);
    ASSERT_EQ(tb4RecalcMonthSums(tb4Company, "20240301"), 0);
    z4go(hKpir, month);
    EXPECT_NEAR(z4readDouble(hKpir, F_KP_PRZYCH1), kept, 0.001);
}

} // namespace
