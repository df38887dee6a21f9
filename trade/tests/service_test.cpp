// The stock repair services on the seeded data set: duplicate stock records counted and
// removed.

#include "trade/T3_SERVICE.h"

#include "trade_fixture.h"

using namespace tradetest;

namespace {

class ServiceTest : public TradeFixture {
protected:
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
    std::int32_t stockRecord(std::int32_t goods, std::int32_t mag, double qty)
    {
        return append(hTowMag, {{"IDLAN", fl4.branchId}, {"IDM", mag}, {"IDT", goods}, {"ILOSC", qty}, {"DYSP", qty},
                                {"BLOK", QStringLiteral("_")}, {"FLAGS", QStringLiteral("0")}});
    }
};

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
