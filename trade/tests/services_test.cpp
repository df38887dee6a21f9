// The warehouse operations as the engine uses them: the returns work tables in the local
// folder, the re-pricing switch and its stock check, the goods information updates and the
// company's VAT-payer flag.

#include "trade/T3_FIRMY.h"
#include "trade_fixture.h"
#include "trade/tests/test_values.h"

using namespace tradetest;

namespace {

class Services : public TradeFixture {
protected:
    void SetUp() override
    {
        TradeFixture::SetUp();
        seedAll();
        ib7seam::clearBoxes();
    }
    std::int32_t goodsRec(std::int32_t goods)
    {
        return z4seek(hTowHurt, QStringLiteral("ThIDT"), dbf4keyThIDT(fl4.branchId, goods)) == 0 ? z4recNo(hTowHurt)
                                                                                                 : 0;
    }
};

TEST_F(Services, ReceiptLotsByTheirKey)
{
    const dbHndl h = seedVPz({{ids::goodsA, 30, 1, "PZ/1/2024", 10, 4, 0, 0.30, 11},
                              {ids::goodsA, 31, 2, "PZ/2/2024", 20, 0, 0, 0.32, 12},
                              {ids::goodsB, 30, 2, "PZ/1/2024", 5, 5, 0, 0.10, 13}});
    ASSERT_NE(h, 0);
    EXPECT_EQ(vt__PzKey(ids::goodsA, QStringLiteral("PZ/2")), QStringLiteral("0000001PZ/2"));
    ASSERT_EQ(z4seek(h, QStringLiteral("PzNum"), vt__PzKey(ids::goodsA, QStringLiteral("PZ/2/2024"))), 0);
    EXPECT_EQ(z4readLong(h, 11), 12);
    EXPECT_DOUBLE_EQ(z4readDouble(h, 5), 20);
    // The empty number: the prefix of the goods item's lots.
    QString tag = QStringLiteral("PzNum");
    const QString prefix = vt__PzKey(ids::goodsA, QString());
    int lots = 0;
    for (std::int16_t r = z4setRange(h, RANGE_KEYS, tag, prefix, prefix); r == 0; r = z4skip(h, 1)) ++lots;
    EXPECT_EQ(lots, 2);
    // Made empty again by the next preparation; the file is in the local folder.
    EXPECT_TRUE(QFileInfo::exists(dir.path() + "/STAN1/V_PZ.DBF"));
    const dbHndl again = seedVPz({});
    EXPECT_EQ(z4recCount(again), 0);
    vt__ClosePz();
    EXPECT_EQ(hVPz, 0);
}

TEST_F(Services, ReturnsGoodsTable)
{
    ASSERT_EQ(vt__OpenTow(QString()), 0);
    vt__AddTow(goodsRec(ids::goodsB));
    vt__AddTow(goodsRec(ids::goodsA));
    vt__AddTow(0); // no goods record: nothing
    vt__ClearTow();
    ASSERT_NE(hVTow, 0);
    ASSERT_EQ(z4recCount(hVTow), 2);
    ASSERT_EQ(z4seek(hVTow, QStringLiteral("VTowIdt"), QStringLiteral("0000001")), 0);
    EXPECT_EQ(z4readLong(hVTow, 1), goodsRec(ids::goodsA));
    EXPECT_EQ(z4readStr(hVTow, 3), QStringLiteral("Śruba M6"));
    EXPECT_EQ(z4readStr(hVTow, 4), QStringLiteral("A-100"));
    ASSERT_EQ(vt__OpenTow(QString()), 0);
    EXPECT_EQ(z4recCount(hVTow), 0);
    vt__CloseTow();
    EXPECT_EQ(hVTow, 0);
}

TEST_F(Services, RepricingSwitchHidesRememberedGoods)
{
    EXPECT_EQ(gp__Switch(-5), 0);
    ASSERT_EQ(dok__New(QStringLiteral("V"), 0), 0);
    dok__AdjustFlags();
    EXPECT_EQ(OpenDok.prof.loadGoods, 1);
    EXPECT_EQ(gp__Switch(-1), 0);
    EXPECT_EQ(gp__Switch(-5), -1);
    dok__AdjustFlags();
    EXPECT_EQ(OpenDok.prof.loadGoods, 0);
    EXPECT_EQ(gp__Switch(0), -1);
    ASSERT_EQ(dok__LoadFlags(QStringLiteral("V"), QStringLiteral("S")), 0);
    dok__AdjustFlags();
    EXPECT_EQ(OpenDok.prof.loadGoods, 1);
    EXPECT_TRUE(gp__Available());
}

TEST_F(Services, RepricingStockCheck)
{
    // Goods A: 100 + 10 + 5 available over the warehouses.
    Money qty = m("115");
    EXPECT_EQ(gp__CheckStock(ids::goodsA, qty), 0);
    EXPECT_TRUE(ib7seam::boxes().empty());
    qty = m("115.5");
    ib7seam::answer(IB7_OK);
    EXPECT_EQ(gp__CheckStock(ids::goodsA, qty), -6);
    EXPECT_EQ(qty, m("115"));
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_EQ(ib7seam::boxes()[0].title, trtext::repricingStockShort.arg(QStringLiteral("Śruba M6")));
    EXPECT_EQ(ib7seam::boxes()[0].flags, 48);
    qty = m("1");
    ib7seam::answer(IB7_OK);
    EXPECT_EQ(gp__CheckStock(99, qty), -6);
    EXPECT_EQ(qty, Money());
}

TEST_F(Services, GoodsInformationUpdatesAreRecorded)
{
    TInfo_Update(ids::goodsA, true, -1);
    TInfo_Update(0, false, 1);
    ASSERT_EQ(TInfo_calls().size(), 2u);
    EXPECT_EQ(TInfo_calls()[0].goods, ids::goodsA);
    EXPECT_TRUE(TInfo_calls()[0].refresh);
    EXPECT_EQ(TInfo_calls()[1].pictureMode, 1);
}

TEST_F(Services, VatPayerFromTheCompanyRecord)
{
    EXPECT_FALSE(firm4VatPayer()); // no company record
    struct Case {
        const char* flags;
        bool payer;
    };
    const Case cases[] = {{"1", true}, {"3", true}, {"2", false}, {"0", false}, {"", false}, {"9", true}};
    for (const Case& c : cases) {
        const std::int32_t rec
            = append(hFirmy, {{"IDLAN", fl4.branchId}, {"IDFI", 1}, {"FLAGS", QString::fromLatin1(c.flags)}});
        z4go(hFirmy, rec);
        EXPECT_EQ(firm4VatPayer(), c.payer) << c.flags;
    }
}

} // namespace
