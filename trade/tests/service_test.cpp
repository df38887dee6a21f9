// The stock repair services on the seeded data set: the stock against its history with
// the report byte for byte (clock set), checking and repairing; duplicate stock records
// counted and removed.

#include "trade/T3_ROZL.h"
#include "trade/T3_SERVICE.h"

#include "trade_fixture.h"

#include "platform/text/cp1250.h"

#include <tuple>

using namespace tradetest;

namespace {

class ServiceTest : public TradeFixture {
protected:
    void SetUp() override
    {
        TradeFixture::SetUp();
        ASSERT_TRUE(openTablesWith({[] { return sys4Open(0); }}));
    }
    // A report of the data folder as text; "(none)" when there is none.
    QString report(const char* name)
    {
        QFile f(dataPath + name);
        return f.open(QIODevice::ReadOnly) ? cp1250::toUnicode(f.readAll()) : QStringLiteral("(none)");
    }
    // The stock records of a goods item in a warehouse as the table holds them, deleted
    // ones too: record number, ILOSC, deleted.
    struct Row {
        std::int32_t rec;
        double qty;
        bool deleted;
        bool operator==(const Row&) const = default;
    };
    std::vector<Row> rowsOf(const QString& idm, const QString& idt)
    {
        std::vector<Row> out;
        const std::int16_t hidden = z4hideDeleted(hTowMag, 0);
        for (std::int32_t r = 1; r <= z4recCount(hTowMag); ++r) {
            z4go(hTowMag, r);
            if (z4readStr(hTowMag, 2) == idm && z4readStr(hTowMag, 3) == idt)
                out.push_back({r, z4readDouble(hTowMag, 4), z4deleted(hTowMag) != 0});
        }
        z4hideDeleted(hTowMag, hidden);
        return out;
    }
    // A receipt line still open in full: the goods item's history in the warehouse.
    void received(std::int32_t mag, std::int32_t goods, double qty)
    {
        append(hTowDok,
               {{"IDLAN", fl4.branchId},
                {"IDF", 101},
                {"POZ", goods},
                {"IDT", goods},
                {"IDM", mag},
                {"CDATA", 45000},
                {"ILOSC", qty},
                {"CENA", 0.5},
                {"EXVAL", 0.0},
                {"RDOK", QStringLiteral("P")},
                {"PM", QStringLiteral("+H")}});
    }
    std::int32_t stockRecord(std::int32_t goods, std::int32_t mag, double qty)
    {
        return append(hTowMag,
                      {{"IDLAN", fl4.branchId},
                       {"IDM", mag},
                       {"IDT", goods},
                       {"ILOSC", qty},
                       {"DYSP", qty},
                       {"BLOK", QStringLiteral("_")},
                       {"FLAGS", QStringLiteral("0")}});
    }
};

TEST_F(ServiceTest, StockAgainstHistoryIsReportedAndRepaired)
{
    EXPECT_EQ(srv4CheckHistory(0, true), 0); // an empty TOW_MAG: no report
    EXPECT_FALSE(QFile::exists(dataPath + "CMP_TMHI.LOG"));
    seedAll();
    // The history of every seeded stock but A's under stocktaking (5 without a document).
    for (const auto& [mag, goods, qty] :
         std::initializer_list<std::tuple<std::int32_t, std::int32_t, double>>{{ids::magMain, ids::goodsA, 100},
                                                                               {ids::magMain, ids::goodsB, 60},
                                                                               {ids::magMain, ids::goodsBlocked, 7},
                                                                               {ids::magShop, ids::goodsA, 10},
                                                                               {ids::magShop, ids::goodsB, 9}})
        received(mag, goods, qty);
    stockRecord(77, ids::magShop, 2); // a goods item the goods table does not know
    const QString dashes = QString(129, '-') + "\r\n";
    // Each run ends with its result box standing three seconds on the suite clock.
    const auto head = [](const char* time) {
        return "Wykaz różnic pomiedzy stanami magazynowymi wyliczonymi z dokumentów, a stanami pamiętanymi w "
               "programie.\r\nRaport sporządzony dnia 15.03.2024  godz. "
            + QString::fromLatin1(time) + "\r\n";
    };
    const QString columns = dashes
        + "| Lp. |IdTow | Indeks  |            Nazwa towaru           |Idm |        Nazwa magazynu        |Ile w "
          "mag.|Ile z dok.|  mag-dok |\r\n"
        + dashes;
    EXPECT_EQ(srv4CheckHistory(0, false), 2);
    EXPECT_EQ(report("CMP_TMHI.LOG"),
              head("10:00:00") + "\r\n" + columns + "|    1|     1|A-100     Śruba M6                           |   4|"
                  + QString("Hurtownia").leftJustified(30) + "|         5|         0|         5|\r\n"
                  + "| nieznany towar idt=77 Tm rec=10\r\n" + dashes);
    // Warehouse 3 alone: its head line, nothing of the others.
    EXPECT_EQ(srv4CheckHistory(3, false), 0);
    EXPECT_EQ(report("CMP_TMHI.LOG"),
              head("10:00:03") + " sprawdzenie tylko dla magazynu 3\r\n\r\n" + columns + dashes);

    EXPECT_EQ(srv4CheckHistory(0, true), 2);
    EXPECT_TRUE(
        report("CMP_TMHI.LOG")
            .startsWith(head("10:00:06") + "  (roznice zostaly wyrownane podczas tworzenia tego raportu)\r\n\r\n"));
    EXPECT_TRUE(report("CMP_TMHI.LOG").contains("|         5|         0|         5|  (OK)\r\n"));
    Money available, physical;
    ASSERT_EQ(tm4Stan(QString(), ids::magStocktaking, ids::goodsA, available, physical), 0);
    EXPECT_EQ(physical, Money());
    EXPECT_EQ(available, Money());
    EXPECT_EQ(srv4CheckHistory(0, false), 0);
    EXPECT_EQ(report("CMP_TMHI.LOG"), head("10:00:09") + "\r\n" + columns + dashes);
}

// A negative stock that its history gives too (2 issued, nothing received) is reported,
// and the repair leaves it as the history has it.
TEST_F(ServiceTest, ANegativeStockIsReportedAndStaysAsItsHistoryGivesIt)
{
    seedAll();
    stockRecord(ids::goodsBlocked, ids::magShop, -2);
    append(hTowDok,
           {{"IDLAN", fl4.branchId},
            {"IDF", 103},
            {"POZ", 1},
            {"IDT", ids::goodsBlocked},
            {"IDM", ids::magShop},
            {"CDATA", 45000},
            {"ILOSC", 2.0},
            {"CENA", 8.0},
            {"EXVAL", 0.0},
            {"RDOK", QStringLiteral("W")},
            {"PM", QStringLiteral("-H")}});
    ASSERT_EQ(his4Recalculate(QString(), ids::magShop, ids::goodsBlocked, QString()), 0);
    Money value;
    ASSERT_EQ(his4StateAct(QString(), ids::magShop, ids::goodsBlocked, value), Money::fromWhole(-2));
    ASSERT_EQ(srv4CheckHistory(ids::magShop, false), 3); // A's and B's 10 and 9 have no history here
    ASSERT_EQ(srv4CheckHistory(ids::magShop, true), 3);
    EXPECT_TRUE(
        report("CMP_TMHI.LOG")
            .contains("|     5|Z-500     Farba wycofana                     |   2|Sklep                         "
                      "|        -2|        -2|         0|  (OK)\r\n"));
    Money available, physical;
    ASSERT_EQ(tm4Stan(QString(), ids::magShop, ids::goodsBlocked, available, physical), 0);
    EXPECT_EQ(physical, Money::fromWhole(-2));
    EXPECT_EQ(srv4CheckHistory(ids::magShop, false), 1); // still negative: still reported
}

TEST_F(ServiceTest, StockAgainstLotsIsReportedAndPutOnTheLots)
{
    EXPECT_EQ(srv4CheckLots(true), 0); // an empty TOW_MAG: no report
    EXPECT_FALSE(QFile::exists(dataPath + "CMP_TMT2.LOG"));
    seedAll();
    // A: 115 in stock, 117 unsold (2 too many); B agrees; the blocked item's 7 have no lot.
    seedReceipt(101, ids::magMain, "PZ 1/2024", {{1, ids::goodsA, 120, 3, 0, 0.4}, {2, ids::goodsB, 69, 0, 0, 0.1}},
                ids::supplier);
    const QString dashes = QString(99, '-') + "\r\n";
    const auto head = [](const char* time) {
        return "Wykaz roznic pomiedzy stanami z rozliczen (T2), a stanami faktycznymi (TM)\r\n Raport sporządzony dnia "
               "15.03.2024  godz. "
            + QString::fromLatin1(time) + "\r\n\r\n\r\n";
    };
    const QString columns = dashes
        + "| Lp. |IdTow |  Indeks  |              Nazwa towaru              |Ile w mag.|Ile z roz.|  mag-roz |\r\n"
        + dashes;
    const QString a
        = "|   1 |     1|A-100      " + QString("Śruba M6").leftJustified(40) + "|      115 |      117 |       -2 |";
    const QString z = "|   2 |     5|Z-500      " + QString("Farba wycofana").leftJustified(40)
        + "|        7 |        0 |        7 |";
    EXPECT_EQ(srv4CheckLots(false), 2);
    EXPECT_EQ(report("CMP_TMT2.LOG"), head("10:00:00") + columns + a + "\r\n" + z + "\r\n" + dashes);
    // Repairing: A's two are sold off its lot; nothing gives the blocked item a lot.
    EXPECT_EQ(srv4CheckLots(true), 2);
    EXPECT_EQ(report("CMP_TMT2.LOG"),
              head("10:00:03") + "  (roznice zostaly wyrownane w trakcie tworzenia raportu)\r\n\r\n" + columns + a
                  + "   (OK)\r\n" + z + "   ?\r\n" + dashes);
    EXPECT_EQ(roz4Rest(QString(), ids::goodsA), Money::fromWhole(115));
    EXPECT_EQ(srv4CheckLots(false), 1);
}

TEST_F(ServiceTest, KitBlockAndPictureDigitsArePutRight)
{
    seedAll();
    // A picture on A (flags "4": digit 0) and on B (flags "41"); the service claims one.
    QFile picture(dataPath + "obraz.bmp");
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    picture.write("BM picture bytes");
    picture.close();
    const auto goTo = [](std::int32_t goods) {
        return z4seek(hTowHurt, QStringLiteral("ThIDT"), dbf4keyThIDT(fl4.branchId, goods)) == 0;
    };
    for (const auto& [goods, flags, withPicture] : std::initializer_list<std::tuple<std::int32_t, const char*, bool>>{
             {ids::goodsA, "4", true}, {ids::goodsB, "41", true}, {ids::goodsService, "03x", false}}) {
        ASSERT_TRUE(goTo(goods));
        if (withPicture) ASSERT_EQ(z4fileToMemo(picture.fileName(), hTowHurt, 17), 0);
        z4writeChars(QString::fromLatin1(flags), hTowHurt, 18);
        ASSERT_EQ(z4flush(hTowHurt), 0);
    }
    QString branch;
    EXPECT_EQ(srv4KitsBlocks(branch), 0);
    EXPECT_EQ(branch, fl4.branchId);
    struct Case {
        std::int32_t goods;
        const char* flags; // TOW_HURT.FLAGS after
        bool picture;
        const char* stock; // the first digit of its stock records
    };
    const Case cases[] = {
        {ids::goodsA, "40", false, "0"}, // a component; its picture had digit 0
        {ids::goodsB, "41", true, "0"},    {ids::goodsService, "00x", false, "1"}, // a service group's item
        {ids::goodsKit, "20", false, "4"}, {ids::goodsBlocked, "10", false, "0"}, // blocked in the main warehouse
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.goods);
        ASSERT_TRUE(goTo(c.goods));
        EXPECT_EQ(z4readStr(hTowHurt, 18), c.flags);
        QFile::remove(dataPath + "out.bmp");
        EXPECT_EQ(z4memoToFile(hTowHurt, 17, dataPath + "out.bmp") == 0, c.picture);
        for (const std::int32_t mag : {ids::magMain, ids::magShop}) {
            if (tm4Seek(QString(), mag, c.goods) != 0) continue;
            EXPECT_EQ(z4readStr(hTowMag, 9).left(1), c.stock) << mag;
        }
    }
    // The kit has its stock record in every active warehouse.
    EXPECT_EQ(tm4Seek(QString(), ids::magShop, ids::goodsKit), 0);
}

TEST_F(ServiceTest, DuplicatesAreCountedAndRemovedTheFirstRecordKept)
{
    EXPECT_EQ(srv4Duplicates(true), 0); // an empty TOW_MAG
    seedAll();
    const std::int32_t second = stockRecord(ids::goodsA, ids::magMain, 3);
    const std::int32_t third = stockRecord(ids::goodsA, ids::magMain, 4);
    stockRecord(ids::goodsBlocked, ids::magMain, 1); // the last item of the order twice
    ASSERT_GT(third, second);
    const auto before = rowsOf("001", "0000001");
    ASSERT_EQ(before.size(), 3u);
    EXPECT_EQ(srv4Duplicates(false), 3);
    EXPECT_EQ(rowsOf("001", "0000001"), before); // checking changes nothing

    EXPECT_EQ(srv4Duplicates(true), 3);
    // The first record stays as it was; the others lost their ids, carry the goods id and
    // are deleted.
    const auto kept = rowsOf("001", "0000001");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0], before[0]);
    EXPECT_EQ(kept[0].qty, 100.0);
    const auto removed = rowsOf("000", "0000000");
    EXPECT_EQ(removed, (std::vector<Row>{{second, 1.0, true}, {third, 1.0, true}, {third + 1, 5.0, true}}));
    Money available, physical;
    ASSERT_EQ(tm4Stan(QString(), ids::magMain, ids::goodsA, available, physical), 0);
    EXPECT_EQ(physical.toDouble(), 100.0);
    EXPECT_EQ(srv4Duplicates(false), 0);
    // The progress box ended with the count.
    ASSERT_FALSE(ib7seam::boxes().empty());
}

} // namespace
