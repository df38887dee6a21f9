// Stock checkpoints on a real TOW_SYS: random changes held against a brute-force sum of
// the lines they stand for, the lookups, and the rebuild from TOW_DOK's history lines.
#include "trade_fixture.h"
#include "trade/tests/test_values.h"

#include "trade/T3_HIST.h"

#include <map>
#include <random>
#include <tuple>
#include <vector>

using namespace tradetest;

namespace {

struct Line {
    std::int32_t idm, idt, day;
    Money qty;
};

// Sum of the item's lines up to the day.
Money bruteSum(const std::vector<Line>& lines, std::int32_t idm, std::int32_t idt, std::int32_t day)
{
    Money sum;
    for (const Line& l : lines)
        if (l.idm == idm && l.idt == idt && l.day <= day) sum += l.qty;
    return sum;
}

struct Checkpoint {
    std::int32_t idm, idt, day;
    Money st;
    std::int32_t c;
};

class Checkpoints : public TradeFixture {
protected:
    void SetUp() override
    {
        TradeFixture::SetUp();
        // Made on the first open, which closes every table; then opened beside the others.
        fl4closeAll();
        ASSERT_NE(openInPasses([] { return sys4Open(0); }), 0);
        fl4closeAll();
        ASSERT_TRUE(openTables());
        ASSERT_NE(sys4Open(0), 0);
    }
    std::vector<Checkpoint> all()
    {
        std::vector<Checkpoint> out;
        const dbHndl h = sys4Handle();
        z4seek(h, "SysMTD", QString());
        for (std::int16_t rc = z4top(h); rc == 0; rc = z4skip(h, 1))
            out.push_back({z4readStr(h, 2).toInt(), z4readStr(h, 3).toInt(), z4readStr(h, 4).toInt(),
                           Money::fromDouble(z4readDouble(h, 5)).value_or(Money()), z4readLong(h, 6)});
        return out;
    }
    std::vector<Checkpoint> of(std::int32_t idm, std::int32_t idt)
    {
        std::vector<Checkpoint> out;
        for (const Checkpoint& c : all())
            if (c.idm == idm && c.idt == idt) out.push_back(c);
        return out;
    }
};

TEST_F(Checkpoints, TheCasesOfOneItem)
{
    std::int32_t at = -1;
    // Nothing yet: stock 0, day 0, no last date.
    EXPECT_EQ(sys4StateBefore("", 1, 7, 45000, at), Money());
    EXPECT_EQ(at, 0);
    EXPECT_EQ(sys4LastDate("", 1, 7), "");
    // The first change makes the first checkpoint.
    ASSERT_EQ(sys4ApplyChange("", 1, 7, 45000, whole(10)), 0);
    ASSERT_EQ(of(1, 7).size(), 1u);
    EXPECT_EQ(of(1, 7)[0].st, whole(10));
    EXPECT_EQ(of(1, 7)[0].c, 1);
    EXPECT_EQ(sys4LastDate("", 1, 7), fm4dateToDbf(45000));
    // A change after it moves it forward.
    sys4ApplyChange("", 1, 7, 45010, whole(-3));
    ASSERT_EQ(of(1, 7).size(), 1u);
    EXPECT_EQ(of(1, 7)[0].day, 45010);
    EXPECT_EQ(of(1, 7)[0].st, whole(7));
    EXPECT_EQ(of(1, 7)[0].c, 2);
    // Another item's checkpoints before it do not answer for it.
    sys4ApplyChange("", 1, 6, 44000, whole(99));
    EXPECT_EQ(sys4StateBefore("", 1, 7, 45005, at), Money());
    EXPECT_EQ(at, 0);
    EXPECT_EQ(sys4StateBefore("", 1, 7, 45010, at), whole(7));
    EXPECT_EQ(at, 45010);
    EXPECT_EQ(sys4StateBefore("", 1, 7, 46000, at), whole(7));
    EXPECT_EQ(at, 45010);
    // Once C has reached 20 a later change starts a new checkpoint.
    for (int i = 0; i < 18; ++i) sys4ApplyChange("", 1, 7, 45011 + i, whole(1));
    ASSERT_EQ(of(1, 7).size(), 1u);
    EXPECT_EQ(of(1, 7)[0].c, 20);
    sys4ApplyChange("", 1, 7, 45100, whole(1));
    const auto cps = of(1, 7);
    ASSERT_EQ(cps.size(), 2u);
    EXPECT_EQ(cps[0].day, 45028);
    EXPECT_EQ(cps[0].st, whole(25));
    EXPECT_EQ(cps[1].day, 45100);
    EXPECT_EQ(cps[1].st, whole(26));
    EXPECT_EQ(cps[1].c, 1);
    // A change between the two goes to the later one only.
    sys4ApplyChange("", 1, 7, 45050, whole(4));
    EXPECT_EQ(of(1, 7)[0].st, whole(25));
    EXPECT_EQ(of(1, 7)[1].st, whole(30));
    EXPECT_EQ(of(1, 7)[1].c, 2);
    // A change on a checkpoint's day adds to it and to every later one.
    sys4ApplyChange("", 1, 7, 45028, whole(2));
    EXPECT_EQ(of(1, 7)[0].st, whole(27));
    EXPECT_EQ(of(1, 7)[0].c, 21);
    EXPECT_EQ(of(1, 7)[1].st, whole(32));
    EXPECT_EQ(of(1, 6)[0].st, whole(99));
}

TEST_F(Checkpoints, RandomChangesKeepTheSumOfTheLines)
{
    std::mt19937 rng(4145);
    std::vector<Line> lines;
    const std::int32_t items[][2] = {{1, 1}, {1, 2}, {2, 1}};
    for (int i = 0; i < 400; ++i) {
        const auto& it = items[rng() % 3];
        // Mostly forward in time, sometimes back before or between the checkpoints.
        const std::int32_t day
            = (rng() % 4 == 0) ? 45000 + std::int32_t(rng() % (i + 1)) : 45000 + i + std::int32_t(rng() % 3);
        const Money qty = Money::fromUnits((std::int64_t(rng() % 20001) - 10000) * 10);
        lines.push_back({it[0], it[1], day, qty});
        ASSERT_EQ(sys4ApplyChange("", it[0], it[1], day, qty), 0);
        if (i % 50 != 49) continue;
        for (const Checkpoint& c : all())
            ASSERT_EQ(c.st, bruteSum(lines, c.idm, c.idt, c.day)) << i << " day " << c.day;
    }
    for (const auto& it : items) {
        EXPECT_GT(of(it[0], it[1]).size(), 1u);
        for (std::int32_t day = 44990; day < 45420; day += 7) {
            std::int32_t at = -1;
            const Money st = sys4StateBefore("", it[0], it[1], day, at);
            EXPECT_LE(at, day);
            EXPECT_EQ(st, at == 0 ? Money() : bruteSum(lines, it[0], it[1], at));
        }
    }
}

TEST_F(Checkpoints, TheRebuildFollowsTheHistoryLines)
{
    // Item (1,1): 30 lines over days, more than 20 on one day too; (1,2) ends at stock 0;
    // (2,1) last, ending at 0 as well: no checkpoint after the very last item.
    std::vector<Line> lines;
    int n = 0;
    const auto line = [&](std::int32_t idm, std::int32_t idt, std::int32_t day, int qty, const char* pm) {
        append(hTowDok,
               {{"IDLAN", fl4.branchId},
                {"IDF", ++n},
                {"POZ", 1},
                {"IDT", idt},
                {"IDM", idm},
                {"CDATA", day},
                {"ILOSC", double(qty)},
                {"PM", QString::fromLatin1(pm)}});
        const int sign = QByteArray(pm) == "+H" ? 1 : QByteArray(pm) == "-H" ? -1 : 0;
        lines.push_back({idm, idt, day, whole(sign * qty)});
    };
    for (int i = 0; i < 30; ++i) line(1, 1, 45000 + i / 2, 3 + i % 4, i % 3 == 2 ? "-H" : "+H");
    for (int i = 0; i < 25; ++i) line(1, 1, 45020, 1, "+H");
    line(1, 1, 45021, 9, "**"); // counts, moves nothing
    line(1, 2, 45003, 5, "+H");
    line(1, 2, 45004, 5, "-H");
    line(2, 1, 45001, 2, "+H");
    line(2, 1, 45002, 2, "-H");
    ASSERT_EQ(sys4RebuildAll(), -1);
    ASSERT_EQ(sys4Create("TOW_SYS"), 0);
    const auto cps = all();
    for (const Checkpoint& c : cps) EXPECT_EQ(c.st, bruteSum(lines, c.idm, c.idt, c.day)) << c.day;
    EXPECT_GT(of(1, 1).size(), 2u);
    EXPECT_EQ(of(1, 1).back().day, 45021);
    ASSERT_EQ(of(1, 2).size(), 1u); // at the change of item, stock 0 and all
    EXPECT_EQ(of(1, 2)[0].day, 45004);
    EXPECT_EQ(of(1, 2)[0].st, Money());
    EXPECT_TRUE(of(2, 1).empty());
    std::int32_t at = 0;
    EXPECT_EQ(sys4StateBefore("", 1, 1, 45030, at), bruteSum(lines, 1, 1, 45030));

    // A second rebuild is refused on a table that is not empty.
    ib7seam::setDefault(IB7_OK);
    EXPECT_EQ(sys4RebuildAll(), 0);
    ASSERT_FALSE(ib7seam::boxes().empty());
    EXPECT_EQ(ib7seam::boxes().back().title, trtext::sysNotEmpty);
    EXPECT_EQ(sys4Create("TOW_MAG"), -1);
}

} // namespace
