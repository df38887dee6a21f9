// The shared goods operations on real tables of a data folder: goods numbers, names,
// movements, discounts and the group flag written into the stock records, with a second
// workstation holding a stock record in its own process.
#include "data/T3_DBUTL.h"

#include "data/CB_Z4FLD.h"
#include "data/CB_Z4REC.h"
#include "data/dictionary.h"
#include "data/tests/schema_fixture.h"
#include "platform/forms/screen.h"
#include "platform/system/sysclock.h"
#include "platform/testsupport/peer.h"

using namespace schematest;

namespace {

// The stock engine's flag writer as the goods utilities rely on it: every TOW_MAG record of
// the item in TmIDT order whose FLAGS differs is locked (three retry rounds) and written;
// a record that cannot be locked ends the walk with -1. Nothing is done without TOW_MAG or
// while the writing of stock flags is suspended.
struct StockFlagsDouble {
    bool insideSave = false;
    bool suspended = false;
    std::int16_t operator()(const QString& branchIn, std::int32_t goods, const QString& flags) const
    {
        if (hTowMag == 0 || suspended) return 0;
        const QString branch = branchIn.isEmpty() ? fl4.branchId : branchIn;
        const QString key = dbf4keyTmIDT(branch, goods, 0);
        const int field = z4fieldNumber(hTowMag, "FLAGS");
        bool changed = false;
        for (std::int16_t rc = z4seek(hTowMag, "TmIDT", key); rc == 0 && z4keyValue(hTowMag).startsWith(key);
             rc = z4skip(hTowMag, 1)) {
            if (z4readStr(hTowMag, field) == flags) continue;
            std::int32_t rec = z4recNo(hTowMag);
            if (!insideSave && z4lockWait(hTowMag, rec, 3) != 0) {
                z4flush(hTowMag);
                return -1;
            }
            z4writeStr(flags, hTowMag, field);
            changed = true;
        }
        if (!insideSave && changed) z4flush(hTowMag);
        return 0;
    }
};

class Peer : public testsupport::PeerProcess {
public:
    Peer() : PeerProcess(QStringLiteral("z4lock_peer")) { }
    long ask(const QString& line)
    {
        const QString answer = PeerProcess::ask(line);
        return answer.isEmpty() ? -9999 : answer.toLong();
    }
};

class GoodsUtils : public SchemaFixture {
protected:
    void SetUp() override
    {
        SchemaFixture::SetUp();
        slow4resetForTests();
        // The paced lock retries take their pauses from the frozen suite clock.
        sysclock::setNow(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
        // Creating a table closes every open one: the first round creates, the second opens.
        for (int round = 0; round < 2; ++round) {
            if (round) fl4closeAll();
            ASSERT_NE(openInPasses([] { return dbf4openTowHurt(hTowHurt, 0); }), 0);
            ASSERT_NE(openInPasses([] { return dbf4openTowMag(hTowMag, 0); }), 0);
            ASSERT_NE(openInPasses([] { return dbf4openTowDok(hTowDok, 0); }), 0);
            ASSERT_NE(openInPasses([] { return dbf4openRabaty(hRabaty, 0); }), 0);
            ASSERT_NE(openInPasses([] { return slow4open(0); }), 0);
        }
        for (dbHndl h : {hTowHurt, hTowMag, hTowDok, hRabaty}) ASSERT_NE(dbData(h), nullptr);
        du4setStockFlagsWriter(StockFlagsDouble{});
    }
    void TearDown() override
    {
        du4setStockFlagsWriter(nullptr);
        slow4resetForTests();
        sysclock::useRealTime();
        SchemaFixture::TearDown();
    }
    static QString id(int n) { return QStringLiteral("%1").arg(n, 7, 10, QLatin1Char('0')); }
    void goods(int idt, const QString& nrt, int group = 1, bool deleted = false)
    {
        add(hTowHurt,
            {{"IDLAN", "B"},
             {"IDT", id(idt)},
             {"NRT", nrt},
             {"NAZWA", QStringLiteral("Towar %1").arg(idt)},
             {"GRUPA", QString::number(group)}},
            deleted);
    }
    void stock(int idt, int warehouse, const QString& flags = "0")
    {
        add(hTowMag,
            {{"IDLAN", "B"},
             {"IDM", QStringLiteral("%1").arg(warehouse, 3, 10, QLatin1Char('0'))},
             {"IDT", id(idt)},
             {"FLAGS", flags}});
    }
    // FLAGS of the item's stock records in TmIDT order.
    QStringList stockFlags(int idt)
    {
        QStringList out;
        DATA4* d = dbData(hTowMag);
        FIELD4* idf = d4fieldJVB(d, d4fieldNumber(d, "IDT"));
        FIELD4* ff = d4fieldJVB(d, d4fieldNumber(d, "FLAGS"));
        d4tagSelect(d, d4tag(d, "TmIDT"));
        for (int r = d4top(d); r == 0 && !d4eof(d); r = d4skip(d, 1))
            if (QByteArray(f4ptr(idf), 7) == id(idt).toLatin1()) out << QByteArray(f4ptr(ff), 2).trimmed();
        d4tagSelect(d, nullptr);
        return out;
    }
    QStringList noticeTitles()
    {
        QStringList out;
        for (const ib7seam::Box& b : ib7seam::boxes())
            if (b.title.startsWith(QString::fromUtf16(du4GroupNotice))) out << b.title;
        return out;
    }
};

TEST_F(GoodsUtils, NextGoodsNumberByPrefix)
{
    const struct {
        int kind;
        const char* prefix;
    } kinds[] = {{1, "AB"}, {2, "p"}, {3, "Z"}, {4, ""}, {5, "Q"}, {6, "ABCDEFGHIJK"}, {7, "ABCDEFGHIJ"}};
    for (const auto& k : kinds) {
        ASSERT_GE(slow4putEntry("B", 7, k.kind, QStringLiteral("Rodzaj %1").arg(k.kind), "", "", "", false), 0);
        ASSERT_GE(slow4setText(k.prefix, "B", 7, k.kind, 8), 0);
    }
    goods(1, "P0001");
    goods(2, "P0002");
    goods(3, "P0005"); // the gap 0003-0004 stays
    goods(4, "P0007", 1, true); // deleted goods still hold their number
    goods(5, "Z9999");
    goods(6, "B0001");
    goods(7, "AA0003"); // below AB

    // The caller's order and position are left as they were.
    QString tag = "ThNAZWA";
    z4setRange(hTowHurt, 0, tag, "", "");
    ASSERT_EQ(z4top(hTowHurt), 0);
    ASSERT_EQ(z4skip(hTowHurt, 2), 0);
    const std::int32_t rec = z4recNo(hTowHurt);
    const std::int16_t hidden = z4hideDeleted(hTowHurt, -5);

    const struct {
        int kind;
        const char* expected;
    } cases[] = {{1, "AB0001"}, {2, "p0008"}, {3, "Z10000"}, {4, "7"}, {0, "7"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(du4nextGoodsNr("B", c.kind), c.expected);
        EXPECT_EQ(z4recNo(hTowHurt), rec);
        EXPECT_EQ(dbRanges[hTowHurt].tag.toUpper(), "THNAZWA");
        EXPECT_EQ(z4hideDeleted(hTowHurt, -5), hidden);
    }

    // Without a prefix: the highest id when it is free as a number, else the next free one.
    goods(9, "9");
    goods(8, "10");
    EXPECT_EQ(du4nextGoodsNr("B", 0), "11");

    // The number after the prefix is its leading digits; a prefix that leaves no room for
    // four digits in the goods number is refused with a box, never proposed cut.
    goods(12, "Q12X");
    ib7seam::setDefault(IB7_OK);
    ib7seam::clearBoxes();
    EXPECT_EQ(du4nextGoodsNr("B", 5), "Q0013");
    EXPECT_EQ(du4nextGoodsNr("B", 7), "ABCDEFGHIJ0001");
    EXPECT_TRUE(ib7seam::boxes().empty());
    EXPECT_EQ(du4nextGoodsNr("B", 6), "");
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_TRUE(ib7seam::boxes()[0].title.contains("ABCDEFGHIJK"));
}

TEST_F(GoodsUtils, NameMovesAndDiscounts)
{
    goods(1, "A1");
    goods(2, "A2");
    add(hTowDok, {{"IDLAN", "B"}, {"IDF", id(5)}, {"IDT", id(1)}, {"CDATA", "45000"}, {"PM", "+H"}});
    add(hTowDok, {{"IDLAN", "B"}, {"IDF", id(5)}, {"IDT", id(2)}, {"CDATA", "45000"}, {"PM", ""}});
    add(hTowDok, {{"IDLAN", "B"}, {"IDF", id(6)}, {"IDT", id(2)}, {"CDATA", "45001"}, {"PM", ""}});

    const QString filter = "GRUPA=1";
    z4setFilterExpr(hTowHurt, filter);
    EXPECT_EQ(du4goodsName("B", 2), "Towar 2");
    EXPECT_EQ(du4goodsName("B", 3), "");
    EXPECT_EQ(z4getFilterExpr(hTowHurt), filter);

    ASSERT_EQ(z4go(hTowDok, 2), 0);
    EXPECT_TRUE(du4goodsHasMoves("B", 1));
    EXPECT_FALSE(du4goodsHasMoves("B", 2)); // its lines have no movement mark
    EXPECT_FALSE(du4goodsHasMoves("B", 3));
    EXPECT_EQ(z4recNo(hTowDok), 2);

    for (const auto& [gtow, gos, rabat] : {std::tuple{5, 2, "7.5"}, {5, 1, "3"}, {0, 3, "4"}, {0, 1, "2.25"}})
        add(hRabaty,
            {{"IDLAN", "B"}, {"GTOW", QString::number(gtow)}, {"GOS", QString::number(gos)}, {"RABAT", rabat}});
    z4setFilterExpr(hRabaty, "GOS=2");
    const struct {
        int gtow, gos;
        std::int64_t units;
    } cases[] = {{5, 2, 75000},  {5, 1, 30000}, {5, 9, 0},     {5, 0, 30000},
                 {5, -1, 30000}, {0, 3, 40000}, {0, 0, 22500}, {7, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.gtow << "/" << c.gos);
        EXPECT_EQ(du4discountPct("B", c.gtow, c.gos).units(), c.units);
    }
    EXPECT_EQ(z4getFilterExpr(hRabaty), "");
}

TEST_F(GoodsUtils, GroupUpdateWritesTheStockFlagsUnderItsNotice)
{
    for (int i = 1; i <= 45; ++i) {
        goods(i, QStringLiteral("G%1").arg(i), 4);
        stock(i, 1);
        stock(i, 2, i == 3 ? "1" : "0");
    }
    goods(46, "H1", 5);
    stock(46, 1);
    forms::Screen::setMousePointer(forms::mousePointer::Cross);
    du4updateGroupGoods(4, true);

    EXPECT_EQ(forms::Screen::mousePointer(), forms::mousePointer::Cross);
    const QStringList titles = noticeTitles();
    ASSERT_EQ(titles.size(), 3); // the first notice and one after items 20 and 40
    EXPECT_EQ(titles[0], QString::fromUtf16(du4GroupNotice));
    for (int i : {1, 2}) {
        EXPECT_TRUE(titles[i].startsWith(QString::fromUtf16(du4GroupNotice) + "\r\n\r\n"));
        EXPECT_EQ(titles[i].size(), titles[0].size() + 5);
    }
    EXPECT_NE(titles[1], titles[2]); // the busy sign turns
    for (int i = 1; i <= 45; ++i) EXPECT_EQ(stockFlags(i), QStringList({"1", "1"})) << i;
    EXPECT_EQ(stockFlags(46), QStringList({"0"}));
    EXPECT_EQ(dbRanges[hTowHurt].tag.toUpper(), "THGRUPA"); // the range stays on the group
    EXPECT_EQ(z4top(hTowHurt), 0);
    EXPECT_EQ(z4readLong(hTowHurt, 6), 4);
    EXPECT_EQ(z4bottom(hTowHurt), 0);
    EXPECT_EQ(z4readLong(hTowHurt, 6), 4);

    // Cleared again, without a writer nothing is written and nothing reported.
    du4setStockFlagsWriter(nullptr);
    ib7seam::enable();
    du4updateGroupGoods(4, false);
    EXPECT_EQ(stockFlags(1), QStringList({"1", "1"}));
    EXPECT_EQ(noticeTitles().size(), 3);
}

TEST_F(GoodsUtils, GroupUpdateNamesTheItemWhoseStockRecordIsHeldElsewhere)
{
    for (int i = 1; i <= 3; ++i) {
        goods(i, QStringLiteral("G%1").arg(i), 4);
        for (int w = 1; w <= 3; ++w) stock(i, w);
    }
    // Item 2's second stock record is held by another workstation.
    Peer peer;
    ASSERT_EQ(peer.ask("open " + dataPath + "TOW_MAG.DBF"), 1);
    ASSERT_EQ(peer.ask("lock 1 5"), 0);

    ib7seam::answer(IB7_OK);
    du4updateGroupGoods(4, true);

    EXPECT_EQ(stockFlags(1), QStringList({"1", "1", "1"}));
    EXPECT_EQ(stockFlags(2), QStringList({"1", "0", "0"})); // the walk stopped at the held record
    EXPECT_EQ(stockFlags(3), QStringList({"1", "1", "1"}));
    QStringList messages;
    for (const ib7seam::Box& b : ib7seam::boxes())
        if (b.kind == "modal") messages << b.title;
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("G2 Towar 2")) << messages[0].toStdString();
    EXPECT_FALSE(messages[0].contains("G1 ")) << messages[0].toStdString();
    EXPECT_FALSE(messages[0].contains("G3 ")) << messages[0].toStdString();

    // Once it is free, the change can be repeated and reaches the rest.
    ASSERT_EQ(peer.ask("unlock 1"), 0);
    ib7seam::enable();
    du4updateGroupGoods(4, true);
    EXPECT_EQ(stockFlags(2), QStringList({"1", "1", "1"}));
    for (const ib7seam::Box& b : ib7seam::boxes()) EXPECT_NE(b.kind, "modal");
}

} // namespace
