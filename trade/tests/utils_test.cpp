// The document's memo cache and its store outside editing (against another workstation
// holding the document's record), and the small routines: the next contractor number,
// the block check, the payment-term limit across month and year ends with and without
// right 29, the card's price and positioning the goods table.

#include "trade/AP_MEMO.h"
#include "trade/AP_UTILS.h"

#include "trade_fixture.h"

using namespace tradetest;
using testsupport::PeerProcess;

namespace {

class Utils : public TradeFixture {
protected:
    void withoutRight(int right) { a4User.USERACCESS[right - 1] = QLatin1Char('0'); }
    std::int32_t seedDokument(const QString& opis)
    {
        const std::int32_t rec = append(hDokument, {{"IDLAN", fl4.branchId}, {"IDF", 1}, {"IDDK", ids::client}});
        z4go(hDokument, rec);
        z4lockCurrent(hDokument);
        z4writeText(opis, hDokument, 26);
        z4flush(hDokument);
        return rec;
    }
    QString opis(std::int32_t rec)
    {
        z4go(hDokument, rec);
        return z4readText(hDokument, 26).trimmed();
    }
    void openStored(std::int32_t rec)
    {
        OpenDok = OpenDokRecord();
        OpenDok.dokFlags = 0;
        OpenDok.recNo = rec;
        OpenDok.IDDK = ids::client;
    }
};

TEST_F(Utils, NextOsobaIndeks)
{
    EXPECT_EQ(ut4NextOsobaIndeks(), 1);
    seedContractors();
    z4go(hOsoby, 2);
    EXPECT_EQ(ut4NextOsobaIndeks(), 4);
    EXPECT_EQ(z4recNo(hOsoby), 2); // the table is left where it was
    // Another branch's numbers do not count.
    append(hOsoby, {{"IDLAN", QStringLiteral("Z")}, {"IDDK", 9}, {"INDEKS", 50}});
    EXPECT_EQ(ut4NextOsobaIndeks(), 4);
    // A filter that hides the highest number hides it from nobody's next number.
    const QString hides = QStringLiteral("INDEKS<3");
    z4setFilterExpr(hOsoby, hides);
    EXPECT_EQ(ut4NextOsobaIndeks(), 4);
    EXPECT_EQ(z4getFilterExpr(hOsoby), hides);
    z4setFilterExpr(hOsoby, QString());
}

TEST_F(Utils, OsobaBlocked)
{
    seedContractors();
    z4go(hOsoby, 1);
    EXPECT_FALSE(ut4OsobaBlocked(true));
    EXPECT_TRUE(ib7seam::boxes().empty());
    z4go(hOsoby, 3);
    EXPECT_TRUE(ut4OsobaBlocked(false));
    EXPECT_TRUE(ib7seam::boxes().empty());
    ib7seam::answer(IB7_OK);
    EXPECT_TRUE(ut4OsobaBlocked(true));
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_EQ(ib7seam::boxes()[0].title, trtext::contractorBlocked);
    EXPECT_EQ(ib7seam::boxes()[0].flags, 144);
}

TEST_F(Utils, CheckTerminWithoutRight29)
{
    seedContractors(); // the client's longest term is 14 days
    OpenDok.IDDK = ids::client;
    withoutRight(29);
    struct Case {
        const char* pay;
        const char* issue;
        const char* expected;
    };
    const Case cases[] = {
        {"20240301", "20240215", "20240229"}, // 15 days across a leap February: cut
        {"20240229", "20240215", "20240229"}, // exactly 14 days
        {"20240109", "20231226", "20240109"}, // exactly 14 days across the year end
        {"20240110", "20231226", "20240109"}, // one more: cut
        {"20240201", "20240125", "20240201"}, // within
        {"", "20240125", ""}, // no payment date
        {"20240330", "", "20240329"}, // no issue date: today (15 March)
    };
    for (const Case& c : cases) {
        z4go(hOsoby, 2); // another contractor is current: the document's is sought
        EXPECT_EQ(ut4CheckTermin(QString::fromLatin1(c.pay), QString::fromLatin1(c.issue), false),
                  QString::fromLatin1(c.expected))
            << c.pay << " " << c.issue;
    }
    EXPECT_TRUE(ib7seam::boxes().empty());
    // Interactively the right's refusal is shown, then the date is cut.
    ib7seam::answer(IB7_OK);
    EXPECT_EQ(ut4CheckTermin(QStringLiteral("20240110"), QStringLiteral("20231226"), true), QStringLiteral("20240109"));
    EXPECT_EQ(ib7seam::boxes().size(), 1u);
}

TEST_F(Utils, CheckTerminWithRight29)
{
    seedContractors();
    OpenDok.IDDK = ids::client;
    // Non-interactively unchecked; interactively warned and kept.
    EXPECT_EQ(ut4CheckTermin(QStringLiteral("20240401"), QStringLiteral("20240101"), false),
              QStringLiteral("20240401"));
    EXPECT_TRUE(ib7seam::boxes().empty());
    EXPECT_EQ(ut4CheckTermin(QStringLiteral("20240115"), QStringLiteral("20240101"), true), QStringLiteral("20240115"));
    EXPECT_TRUE(ib7seam::boxes().empty());
    ib7seam::answer(IB7_OK);
    EXPECT_EQ(ut4CheckTermin(QStringLiteral("20240116"), QStringLiteral("20240101"), true), QStringLiteral("20240116"));
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_EQ(ib7seam::boxes()[0].title, trtext::paymentTermOver.arg(14));
    EXPECT_EQ(ib7seam::boxes()[0].flags, 48);
    // A contractor without a limit, and a missing contractor, keep the date.
    withoutRight(29);
    OpenDok.IDDK = ids::supplier;
    EXPECT_EQ(ut4CheckTermin(QStringLiteral("20250101"), QStringLiteral("20240101"), false),
              QStringLiteral("20250101"));
    OpenDok.IDDK = 77;
    EXPECT_EQ(ut4CheckTermin(QStringLiteral("20250101"), QStringLiteral("20240101"), false),
              QStringLiteral("20250101"));
}

TEST_F(Utils, TowCenaAndGoTow)
{
    seedGoods();
    ASSERT_EQ(ut4GoTow(ids::goodsA, false), 0);
    z4lockCurrent(hTowHurt);
    put(hTowHurt, "CENADET", 0.55);
    put(hTowHurt, "CENADETB", 0.68);
    z4flush(hTowHurt);
    EXPECT_DOUBLE_EQ(ut4TowCena(false, false), 0.50);
    EXPECT_DOUBLE_EQ(ut4TowCena(false, true), 0.61);
    EXPECT_DOUBLE_EQ(ut4TowCena(true, false), 0.55);
    EXPECT_DOUBLE_EQ(ut4TowCena(true, true), 0.68);
    const std::int32_t rec = z4recNo(hTowHurt);
    EXPECT_EQ(ut4GoTow(ids::goodsA, true), 0);
    EXPECT_EQ(z4recNo(hTowHurt), rec);
    EXPECT_EQ(ut4GoTow(ids::goodsService, true), 0);
    EXPECT_DOUBLE_EQ(ut4TowCena(false, true), 122.00);
    EXPECT_NE(ut4GoTow(99, false), 0);
}

TEST_F(Utils, MemoCacheAndWrite)
{
    const std::int32_t rec = seedDokument(QStringLiteral("Stara notatka"));
    z4go(hDokument, rec);
    memo4Load(hDokument);
    EXPECT_EQ(memo4Get(), QStringLiteral("Stara notatka"));
    EXPECT_TRUE(memo4Has());
    // Another table's handle changes nothing.
    memo4Clear(hOsoby);
    EXPECT_EQ(memo4Get(), QStringLiteral("Stara notatka"));
    // A cleared memo saved with the document leaves the old text.
    memo4Clear(hDokument);
    EXPECT_FALSE(memo4Has());
    z4lockCurrent(hDokument);
    memo4Write(hDokument);
    z4flush(hDokument);
    EXPECT_EQ(opis(rec), QStringLiteral("Stara notatka"));
    memo4Set(QStringLiteral("Nowa notatka"));
    z4lockCurrent(hDokument);
    memo4Write(hDokument);
    z4flush(hDokument);
    EXPECT_EQ(opis(rec), QStringLiteral("Nowa notatka"));
    // Once written the mark is gone: a second write changes nothing.
    z4lockCurrent(hDokument);
    z4writeText(QStringLiteral("Inna"), hDokument, 26);
    memo4Write(hDokument);
    z4flush(hDokument);
    EXPECT_EQ(opis(rec), QStringLiteral("Inna"));
}

TEST_F(Utils, MemoConfirmedOutsideEditing)
{
    cb::code4lockDelay(dbEngine, 1);
    const std::int32_t rec = seedDokument(QStringLiteral("Stara notatka"));
    openStored(rec);
    memo4Load(hDokument);
    PeerProcess peer;
    startPeer(peer);
    ASSERT_EQ(peer.ask("open"), "opened 1");
    ASSERT_EQ(peer.ask(QStringLiteral("lock DOKUMENT %1").arg(rec)), "locked 0");
    ib7seam::answer(IB7_OK);
    EXPECT_EQ(memo4Confirm(QStringLiteral("Nowa")), 0);
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_EQ(ib7seam::boxes()[0].title, trtext::memoLockFailed);
    EXPECT_EQ(ib7seam::boxes()[0].flags, 16);
    EXPECT_EQ(memo4Get(), QStringLiteral("Stara notatka"));
    EXPECT_EQ(opis(rec), QStringLiteral("Stara notatka"));

    ASSERT_EQ(peer.ask("unlock"), "unlocked");
    EXPECT_EQ(memo4Confirm(QStringLiteral("Nowa")), 1);
    EXPECT_EQ(memo4Get(), QStringLiteral("Nowa"));
    EXPECT_EQ(opis(rec), QStringLiteral("Nowa"));
    // Written and let go: the other station takes the record at once.
    ASSERT_EQ(peer.ask(QStringLiteral("lock DOKUMENT %1").arg(rec)), "locked 0");
    ASSERT_EQ(peer.ask("unlock"), "unlocked");

    // While the document is edited the cache takes the text; the table waits for the save.
    OpenDok.dokFlags = 2;
    EXPECT_EQ(memo4Confirm(QStringLiteral("W edycji")), 1);
    EXPECT_EQ(memo4Get(), QStringLiteral("W edycji"));
    EXPECT_EQ(opis(rec), QStringLiteral("Nowa"));
}

TEST_F(Utils, EmptyMemoConfirmedOutsideEditingClearsOpis)
{
    const std::int32_t rec = seedDokument(QStringLiteral("Stara notatka"));
    openStored(rec);
    memo4Load(hDokument);
    EXPECT_EQ(memo4Confirm(QString()), 1);
    EXPECT_FALSE(memo4Has());
    EXPECT_EQ(opis(rec), QString());
}

} // namespace

namespace {

class RightEdit : public TradeFixture { };

TEST_F(RightEdit, IssuerAndRight28)
{
    a4User.USERNAME = QStringLiteral("Kowalski");
    const QString own = a4scrambleUser();
    const QString other = a4scrambleName(QStringLiteral("NOWAK"));
    struct Case {
        std::int32_t idf;
        QString kw;
        bool right28;
        bool expected;
        bool refusalShown;
        bool stored = true; // the document has its record
    };
    const Case cases[] = {
        {0, other, false, true, false}, // not saved yet
        {5, other, false, true, false, false}, // not saved yet, made from the stored document 5
        {5, own, false, true, false}, // the issuer's own
        {5, other, true, true, false}, // another operator's, with right 28
        {5, other, false, false, true}, // ... without it
        {5, QString(), false, false, true}, // no issuer: only the right decides
        {5, QString(), true, true, false},
    };
    for (const Case& c : cases) {
        const std::int32_t rec = append(hDokument, {{"IDLAN", fl4.branchId}, {"IDF", 5}});
        z4go(hDokument, rec);
        z4lockCurrent(hDokument);
        z4writeChars(c.kw, hDokument, 29);
        z4flush(hDokument);
        OpenDok = OpenDokRecord();
        OpenDok.dokFlags = 0;
        OpenDok.IDF = c.idf;
        OpenDok.recNo = c.stored ? rec : 0;
        a4setAllRights();
        if (!c.right28) a4User.USERACCESS[27] = QLatin1Char('0');
        ib7seam::clearBoxes();
        if (c.refusalShown) ib7seam::answer(IB7_OK);
        EXPECT_EQ(dok__RightEdit(), c.expected) << c.idf << " " << c.right28;
        EXPECT_EQ(ib7seam::boxes().size(), c.refusalShown ? 1u : 0u);
    }
}

} // namespace
