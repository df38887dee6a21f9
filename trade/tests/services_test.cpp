// The warehouse operations as the engine uses them: the returns work tables in the local
// folder, the re-pricing switch and its stock check, the goods information updates and the
// company's VAT-payer flag.

#include "trade/AP_V_TOW.h"
#include "trade/T3_FIRMY.h"
#include "trade/T3_TM.h"
#include "trade/opendok.h"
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
    ASSERT_FALSE(vt__OpenTow(QString()));
    EXPECT_FALSE(vt__AddTow(goodsRec(ids::goodsB)));
    EXPECT_FALSE(vt__AddTow(goodsRec(ids::goodsA)));
    EXPECT_TRUE(vt__AddTow(0)); // no goods record: nothing
    ASSERT_FALSE(vt__ClearTow());
    ASSERT_NE(hVTow, 0);
    ASSERT_EQ(z4recCount(hVTow), 2);
    ASSERT_EQ(z4seek(hVTow, QStringLiteral("TzIDT"), vt__IdKey(ids::goodsA)), 0);
    EXPECT_EQ(z4readLong(hVTow, 1), goodsRec(ids::goodsA));
    EXPECT_EQ(z4readStr(hVTow, 3), QStringLiteral("Śruba M6"));
    EXPECT_EQ(z4readStr(hVTow, 4), QStringLiteral("A-100"));
    EXPECT_EQ(z4seek(hVTow, QStringLiteral("TzNRT"), QStringLiteral("B-200")), 0);
    ASSERT_FALSE(vt__OpenTow(QString()));
    EXPECT_EQ(z4recCount(hVTow), 0);
    vt__CloseTow();
    EXPECT_EQ(hVTow, 0);
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/STAN1/V_TOW.DBF"));
}

// The lots of a supplier: receipts P in two warehouses, two lots of goods A in warehouse 1,
// one of B sold out; another supplier's lot.
class Returns : public Services {
protected:
    void SetUp() override
    {
        Services::SetUp();
        receipt(31, ids::magMain, "PZ/1/2024", {{1, ids::goodsA, 10, 0, 0, 0.30}, {2, ids::goodsB, 5, 5, 0, 0.10}});
        receipt(32, ids::magMain, "PZ/2/2024/DŁUGI-NUM-22", {{1, ids::goodsA, 20, 4, 6, 0.32}});
        receipt(33, ids::magShop, "PZ/3/2024", {{1, ids::goodsA, 8, 0, 0, 0.35}});
        receipt(34, ids::magMain, "PZ/4/2024", {{1, ids::goodsB, 3, 0, 0, 0.12}}, ids::client);
        OpenDok.RDOK = QStringLiteral("S");
        OpenDok.IDM = ids::magMain;
    }
    void receipt(std::int32_t idf, std::int32_t mag, const char* number, std::initializer_list<ReceiptLot> lots,
                 std::int32_t supplier = ids::supplier)
    {
        seedReceipt(idf, mag, number, lots, supplier);
    }
    QStringList lots()
    {
        QStringList out;
        for (std::int32_t r = 1; hVPz != 0 && r <= z4recCount(hVPz); ++r) {
            z4go(hVPz, r);
            out << z4readStr(hVPz, F_VP_IDT) + QLatin1Char(' ') + z4readStr(hVPz, F_VP_NUMER);
        }
        return out;
    }
};

TEST_F(Returns, TheSuppliersLotsInTheWarehouse)
{
    QStringList progress;
    DokWindowHooks w;
    w.progress = [&progress](const QString& t) { progress << t; };
    dok__setHooks(w);
    vt__PrepareZwrot(fl4.branchId, ids::supplier, ids::magMain);
    // Two lots of A and the sold-out lot of B; the shop's lot and the other supplier's are not there.
    EXPECT_EQ(lots(),
              QStringList({QStringLiteral("0000001 PZ/1/2024"), QStringLiteral("0000001 PZ/2/2024/DŁUGI-NUM-22"),
                           QStringLiteral("0000002 PZ/1/2024")}));
    EXPECT_EQ(z4recCount(hVTow), 2);
    // A goods item's stock in the list, a part of a unit written as the suite writes a number.
    ASSERT_EQ(tm4Seek(fl4.branchId, ids::magMain, ids::goodsA), 0);
    ASSERT_EQ(z4lockCurrent(hTowMag), 0);
    z4writeDouble(12.5, hTowMag, z4fieldNumber(hTowMag, "ILOSC"));
    z4writeDouble(0.25, hTowMag, z4fieldNumber(hTowMag, "DYSP"));
    z4flush(hTowMag);
    z4unlock(hTowMag);
    for (std::int32_t r = 1; r <= z4recCount(hVTow); ++r)
        if (z4go(hVTow, r) == 0 && z4readLong(hVTow, 2) == ids::goodsA) break; // IDT
    EXPECT_EQ(vt__TowCellText(22), QStringLiteral("ilość: \n\r12,5 (0,25)"));
    EXPECT_TRUE(vt__TowCellText(20).endsWith(QStringLiteral(" ilość: 12,5 (0,25)")));
    EXPECT_EQ(progress.value(0), QStringLiteral("Przygotowuję dane towarów do zwrotu  "));
    EXPECT_TRUE(
        progress.contains(QStringLiteral("Przygotowuję dane towarów do zwrotu  (indeksowanie wyliczonych danych) ")));
    EXPECT_TRUE(progress.last().isEmpty());
    // The lot's texts: number, date and settlement kind; the quantities; the price and what
    // may be returned (the larger of sold and settled is gone).
    ASSERT_EQ(z4seek(hVPz, QStringLiteral("PzNum"), vt__PzKey(ids::goodsA, QStringLiteral("PZ/2/2024"))), 0);
    EXPECT_EQ(vt__PzCellText(25),
              QStringLiteral("PZ/2/2024/DŁUGI-NUM-22\r\n") + fm4dateText(QStringLiteral("20240301"))
                  + QStringLiteral("\r\nrozl: G"));
    EXPECT_EQ(vt__PzCellText(26), QStringLiteral("dost: 20\r\nsprz: 4\r\nrozl: 6"));
    EXPECT_EQ(vt__PzCellText(27), QStringLiteral("0,32 zł\r\n\r\ndo zwr: 14"));
    EXPECT_EQ(z4readStr(hVPz, F_VP_TYP), QStringLiteral("G1"));
    EXPECT_EQ(z4readLong(hVPz, F_VP_IDF), 32);
    ASSERT_EQ(z4seek(hVPz, QStringLiteral("PzNum"), vt__PzKey(ids::goodsB, QString())), 0);
    EXPECT_TRUE(vt__PzCellText(28).endsWith(QStringLiteral("do zwr: 0")));
    // The same supplier and warehouse keep the tables; another warehouse makes them again.
    z4go(hVPz, 1);
    z4delete(hVPz);
    vt__PrepareZwrot(fl4.branchId, ids::supplier, ids::magMain);
    EXPECT_EQ(z4recCount(hVPz), 3);
    z4go(hVPz, 1);
    EXPECT_NE(z4deleted(hVPz), 0);
    vt__PrepareZwrot(fl4.branchId, ids::supplier, ids::magShop);
    EXPECT_EQ(lots(), QStringList({QStringLiteral("0000001 PZ/3/2024")}));
    // During a global re-pricing the warehouse does not matter.
    gp__Switch(-1);
    vt__PrepareZwrot(fl4.branchId, ids::supplier, ids::magMain);
    EXPECT_EQ(lots().size(), 4);
    gp__Switch(0);
    dok__setHooks({});
}

TEST_F(Returns, NothingForAnotherKindOrNoSupplier)
{
    vt__PrepareZwrot(fl4.branchId, 0, ids::magMain);
    OpenDok.RDOK = QStringLiteral("W");
    vt__PrepareZwrot(fl4.branchId, ids::supplier, ids::magMain);
    EXPECT_EQ(hVPz, 0);
    EXPECT_EQ(hVTow, 0);
    // Only lots not yet settled when the working option asks so.
    OpenDok.RDOK = QStringLiteral("S");
    dokSettings.paramRobocze |= 256;
    vt__PrepareZwrot(fl4.branchId, ids::supplier, ids::magMain);
    EXPECT_EQ(lots(),
              QStringList({QStringLiteral("0000001 PZ/1/2024"), QStringLiteral("0000001 PZ/2/2024/DŁUGI-NUM-22")}));
    dokSettings.paramRobocze &= ~256;
}

// A V_PZ.DBF another program of the workstation holds open cannot be made again: the two
// texts of the problem, and no lots (the document stays as it was).
TEST_F(Returns, ALotTableHeldElsewhereIsReported)
{
    testsupport::PeerProcess peer;
    vt__PrepareZwrot(fl4.branchId, ids::supplier, ids::magMain);
    const QString path = dir.path() + "/STAN1/V_PZ.DBF";
    vt__ClosePz();
    startPeer(peer);
    ASSERT_EQ(peer.ask(QStringLiteral("hold-file ") + path), QStringLiteral("held 1"));
    ib7seam::clearBoxes();
    ib7seam::answer(IB7_OK);
    vt__PrepareZwrot(fl4.branchId, ids::supplier, ids::magShop);
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_EQ(ib7seam::boxes()[0].title,
              QStringLiteral("Problem z dostępem do tymczasowej bazy V_PZ.DBF w katalogu roboczym."));
    EXPECT_EQ(ib7seam::boxes()[0].description,
              QStringLiteral("Bez dostępu do tej bazy przygotowanie zwrotu nie jest możliwe."));
    EXPECT_EQ(hVPz, 0);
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
    // A kit's stock is its components' (20 in the main warehouse, 3 in the shop), not
    // its own record's 0; a service keeps no stock and passes.
    qty = m("23");
    EXPECT_EQ(gp__CheckStock(ids::goodsKit, qty), 0);
    qty = m("24");
    ib7seam::answer(IB7_OK);
    EXPECT_EQ(gp__CheckStock(ids::goodsKit, qty), -6);
    EXPECT_EQ(qty, m("23"));
    qty = m("1");
    EXPECT_EQ(gp__CheckStock(ids::goodsService, qty), 0);
    EXPECT_EQ(qty, m("1"));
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
