// Stock per warehouse, blocks and kits on the seeded data set (kit 4 = 2 x A + 3 x B), with
// other workstations in their own processes changing one stock record at once.
#include "trade_fixture.h"
#include "trade/tests/test_values.h"

#include "trade/AP_DOKUMENT.h"
#include "trade/T3_TM.h"

#include "data/CB_N4.h"
#include "data/T3_DBUTL.h"

using namespace tradetest;
using testsupport::PeerProcess;

namespace {

class Stock : public TradeFixture {
protected:
    void SetUp() override
    {
        TradeFixture::SetUp();
        seedAll();
        cb::code4lockDelay(dbEngine, 1);
    }
    // Physical and available stock of a record, as the table holds it.
    void setStock(std::int32_t goods, std::int32_t mag, double qty)
    {
        ASSERT_EQ(tm4Seek("", mag, goods), 0);
        z4writeDouble(qty, hTowMag, z4fieldNumber(hTowMag, "ILOSC"));
        z4writeDouble(qty, hTowMag, z4fieldNumber(hTowMag, "DYSP"));
        z4flush(hTowMag);
    }
    QString field(dbHndl h, const char* name) { return z4readChars(h, z4fieldNumber(h, name)); }
    double number(dbHndl h, const char* name)
    {
        z4go(h, z4recNo(h));
        return z4readDouble(h, z4fieldNumber(h, name));
    }
    QString cardFlags(std::int32_t goods)
    {
        z4seek(hTowHurt, "ThIDT", dbf4keyThIDT(fl4.branchId, goods));
        return z4readStr(hTowHurt, z4fieldNumber(hTowHurt, "FLAGS"));
    }
    void addCard(std::int32_t goods, const char* flags)
    {
        append(hTowHurt,
               {{"IDLAN", fl4.branchId},
                {"IDT", goods},
                {"NRT", QStringLiteral("N-%1").arg(goods)},
                {"NAZWA", QStringLiteral("Towar %1").arg(goods)},
                {"GRUPA", 2},
                {"FLAGS", QString::fromLatin1(flags)}});
    }
    std::pair<Money, Money> kitStock(std::int32_t kit, std::int32_t mag = ids::magMain, std::int16_t want = 0)
    {
        Money a, p;
        EXPECT_EQ(tm4Stan("", mag, kit, a, p), want);
        return {a, p};
    }
};

TEST_F(Stock, KitStockIsTheSmallestWholeNumberOfKits)
{
    struct Case {
        double a, b;
        int kits;
    } const cases[] = {{7, 10, 3}, {7, 8, 2}, {1, 100, 0}, {-4, 100, 0}, {100, 2, 0}, {9, 9, 3}};
    for (const Case& c : cases) {
        setStock(ids::goodsA, ids::magMain, c.a);
        setStock(ids::goodsB, ids::magMain, c.b);
        const auto [a, p] = kitStock(ids::goodsKit);
        EXPECT_EQ(a, whole(c.kits)) << c.a << " " << c.b;
        EXPECT_EQ(p, whole(c.kits)) << c.a << " " << c.b;
    }
    // Available and physical stock are limited each on its own.
    setStock(ids::goodsA, ids::magMain, 7);
    setStock(ids::goodsB, ids::magMain, 10);
    ASSERT_EQ(tm4Seek("", ids::magMain, ids::goodsB), 0);
    z4writeDouble(4, hTowMag, z4fieldNumber(hTowMag, "DYSP"));
    z4flush(hTowMag);
    const auto [a, p] = kitStock(ids::goodsKit);
    EXPECT_EQ(a, whole(1));
    EXPECT_EQ(p, whole(3));
}

TEST_F(Stock, KitComponentsOfEveryKind)
{
    setStock(ids::goodsA, ids::magMain, 7);
    setStock(ids::goodsB, ids::magMain, 10);
    // A service among the components does not limit the kit.
    ASSERT_EQ(Kpl_ItemAdd("", ids::goodsService, ids::goodsKit, whole(5)), 0);
    EXPECT_EQ(kitStock(ids::goodsKit).first, whole(3));
    // A per-kit quantity of 0 counts as 1: B's 10 then allow 10, A's 7 three.
    z4seek(hTowKpl, "KplIDT", fl4.branchId + "0000002");
    const std::int32_t recB = z4recNo(hTowKpl);
    ASSERT_EQ(Kpl_ItemQty(recB, Money()), 0);
    setStock(ids::goodsA, ids::magMain, 100);
    EXPECT_EQ(kitStock(ids::goodsKit).first, whole(10));
    setStock(ids::goodsA, ids::magMain, 7);
    ASSERT_EQ(Kpl_ItemQty(recB, whole(3)), 0);
    // The service is known to the shop by its record, which says it is a service; where it
    // has no record at all it reads as stock 0 like any goods item.
    EXPECT_EQ(kitStock(ids::goodsKit, ids::magShop).first, Money());
    ASSERT_GT(tm4Append("", ids::magShop, ids::goodsService, ""), 0);
    EXPECT_EQ(kitStock(ids::goodsKit, ids::magShop).first, whole(3));

    // A kit inside a kit: kit 6 = 1 x kit 4 + 2 x A.
    addCard(6, "0");
    ASSERT_EQ(Kpl_ItemAdd("", ids::goodsKit, 6, whole(1)), 0);
    ASSERT_EQ(Kpl_ItemAdd("", ids::goodsA, 6, whole(2)), 0);
    EXPECT_EQ(cardFlags(6), "2");
    EXPECT_EQ(cardFlags(ids::goodsKit), "6"); // a kit and now a component too
    // Its stock records were made in the active warehouses only, marked as a kit.
    for (std::int32_t mag : {ids::magMain, ids::magShop, ids::magStocktaking}) {
        ASSERT_EQ(tm4Seek("", mag, 6), 0) << mag;
        EXPECT_EQ(field(hTowMag, "FLAGS").trimmed(), "4");
    }
    EXPECT_NE(tm4Seek("", ids::magClosed, 6), 0);
    EXPECT_EQ(kitStock(6).first, whole(3)); // min(3 kits 4, 7 / 2)
    setStock(ids::goodsA, ids::magMain, 5);
    EXPECT_EQ(kitStock(6).first, whole(2));
    // Over all warehouses: the shop allows 3 kits 4 (A 10, B 9) and so 3 kits 6 (A 10 / 2 = 5).
    Money a, p;
    EXPECT_EQ(tm4Stan("", 0, 6, a, p), 0);
    EXPECT_EQ(a, whole(5)); // 2 in the main warehouse, 3 in the shop, 0 where B is missing

    // A kit without components shows -1.
    addCard(7, "2");
    ASSERT_GT(tm4Append("", ids::magMain, 7, ""), 0);
    EXPECT_EQ(field(hTowMag, "FLAGS").trimmed(), "4");
    const auto [ea, ep] = kitStock(7);
    EXPECT_EQ(ea, whole(-1));
    EXPECT_EQ(ep, whole(-1));
}

TEST_F(Stock, AKitThatContainsItselfEndsItsWalk)
{
    ASSERT_EQ(Kpl_ItemAdd("", ids::goodsKit, ids::goodsKit, whole(1)), 0);
    Money a, p;
    EXPECT_EQ(kpl_StanMag("", ids::magMain, ids::goodsKit, a, p), 0); // the inner ones give up
    // Removing it puts the kit back as it was.
    z4seek(hTowKpl, "KplIDT", fl4.branchId + "0000004");
    ASSERT_EQ(Kpl_ItemDel(z4recNo(hTowKpl)), 0);
    setStock(ids::goodsA, ids::magMain, 7);
    setStock(ids::goodsB, ids::magMain, 10);
    EXPECT_EQ(kitStock(ids::goodsKit).first, whole(3));
}

// A component record emptied by a removal is taken by the next component only while it is
// still empty: the component another workstation wrote into it while this one waited for
// its lock stays, and this one's goes into another record.
TEST_F(Stock, AnEmptiedComponentRecordIsTakenOnlyWhileStillEmpty)
{
    ASSERT_EQ(z4seek(hTowKpl, "KplIDT", fl4.branchId + "0000002"), 0);
    const std::int32_t emptied = z4recNo(hTowKpl);
    ASSERT_EQ(Kpl_ItemDel(emptied), 0);
    PeerProcess peer;
    startPeer(peer);
    ASSERT_EQ(peer.ask("open"), "opened 1");
    ASSERT_EQ(peer.ask(QStringLiteral("lock TOW_KPL %1").arg(emptied)), "locked 0");
    QString written;
    n4setRetryObserver([&](int, int) {
        if (written.isEmpty()) written = peer.ask(QStringLiteral("kpl-write %1 2 4 3").arg(emptied));
    });
    const std::int16_t added = Kpl_ItemAdd("", ids::goodsService, ids::goodsKit, whole(5));
    n4setRetryObserver(nullptr);
    ASSERT_EQ(added, 0);
    ASSERT_EQ(written, "kpl-written 0");
    z4go(hTowKpl, emptied);
    EXPECT_EQ(z4readLong(hTowKpl, z4fieldNumber(hTowKpl, "IDT")), ids::goodsB);
    EXPECT_EQ(z4readLong(hTowKpl, z4fieldNumber(hTowKpl, "IDTK")), ids::goodsKit);
    EXPECT_EQ(number(hTowKpl, "ILOSC"), 3.0);
    ASSERT_EQ(z4seek(hTowKpl, "KplIDT", fl4.branchId + "0000003"), 0);
    EXPECT_NE(z4recNo(hTowKpl), emptied);
    EXPECT_EQ(z4readLong(hTowKpl, z4fieldNumber(hTowKpl, "IDTK")), ids::goodsKit);
    EXPECT_EQ(number(hTowKpl, "ILOSC"), 5.0);
}

TEST_F(Stock, RemovingTheLastComponentClearsBothMarks)
{
    z4seek(hTowKpl, "KplIDT", fl4.branchId + "0000001");
    const std::int32_t recA = z4recNo(hTowKpl);
    ASSERT_EQ(Kpl_ItemDel(recA), 0);
    EXPECT_EQ(cardFlags(ids::goodsA), "0"); // in no other kit
    EXPECT_EQ(cardFlags(ids::goodsKit), "2"); // B is still in it
    ASSERT_EQ(tm4Seek("", ids::magMain, ids::goodsKit), 0);
    EXPECT_EQ(field(hTowMag, "FLAGS").trimmed(), "4");

    z4seek(hTowKpl, "KplIDT", fl4.branchId + "0000002");
    ASSERT_EQ(Kpl_ItemDel(z4recNo(hTowKpl)), 0);
    EXPECT_EQ(cardFlags(ids::goodsB), "0");
    EXPECT_EQ(cardFlags(ids::goodsKit), "0");
    for (std::int32_t mag : {ids::magMain, ids::magShop}) {
        ASSERT_EQ(tm4Seek("", mag, ids::goodsKit), 0);
        EXPECT_EQ(field(hTowMag, "FLAGS").trimmed(), "0") << mag;
    }
    // The emptied records are used again before any new one.
    const std::int32_t records = z4recCount(hTowKpl);
    ASSERT_EQ(Kpl_ItemAdd("", ids::goodsB, ids::goodsKit, whole(3)), 0);
    EXPECT_EQ(z4recCount(hTowKpl), records);
    EXPECT_EQ(cardFlags(ids::goodsKit), "2");
    // A missing card is named after a beep; the component is recorded all the same.
    ib7seam::setDefault(IB7_OK);
    ASSERT_EQ(Kpl_ItemAdd("", 77, ids::goodsKit, whole(1)), 0);
    ASSERT_FALSE(ib7seam::boxes().empty());
    EXPECT_EQ(ib7seam::boxes().back().title, trtext::kitMissingComponent);
    EXPECT_EQ(Kpl_ItemAdd("", 0, ids::goodsKit, whole(1)), -1);
}

TEST_F(Stock, BlockLettersAgainstEveryKind)
{
    // The bit each kind answers to; the others only to a letter blocking all.
    const auto kindBit = [](QChar k) {
        if (QStringLiteral("JPDT").contains(k)) return 1;
        if (QStringLiteral("VRGWCABH").contains(k)) return 2;
        if (k == 'O') return 4;
        if (k == 'Y') return 8;
        return 0;
    };
    const QString kinds = QStringLiteral("JPDTVRGWCABHOYENKLZ9SFIUXQM");
    for (int bits = 1; bits <= 15; ++bits) {
        const QString letter(QChar(64 + bits));
        for (QChar k : kinds) {
            const bool expected = (bits & 7) == 7 || (kindBit(k) & bits) != 0;
            EXPECT_EQ(tow__IsBlocked(QString(k), letter), expected) << letter.toStdString() << " " << k.toLatin1();
        }
    }
    for (QChar k : kinds) {
        EXPECT_FALSE(tow__IsBlocked(QString(k), "_"));
        EXPECT_FALSE(tow__IsBlocked(QString(k), ""));
        EXPECT_FALSE(tow__IsBlocked(QString(k), "@"));
        EXPECT_TRUE(tow__IsBlocked(QString(k), "G"));
    }
    EXPECT_TRUE(tow__IsBlocked("O", "D"));
    EXPECT_FALSE(tow__IsBlocked("V", "D"));
    EXPECT_FALSE(tow__IsBlocked("Y", "D"));
    EXPECT_TRUE(tow__IsBlocked("Y", "G"));

    // Letters kept per warehouse: the seeded block, a new record for a letter, "_" for none,
    // the second character kept.
    EXPECT_EQ(tm4Blok("", ids::magMain, ids::goodsBlocked), "G");
    EXPECT_EQ(tm4Blok("", ids::magShop, ids::goodsBlocked), "");
    EXPECT_EQ(tm4SetBlok("", ids::magShop, ids::goodsBlocked, ""), 0);
    EXPECT_NE(tm4Seek("", ids::magShop, ids::goodsBlocked), 0);
    ASSERT_EQ(tm4SetBlok("", ids::magShop, ids::goodsBlocked, "D"), 0);
    EXPECT_EQ(tm4Blok("", ids::magShop, ids::goodsBlocked), "D");
    z4writeChars("DX", hTowMag, z4fieldNumber(hTowMag, "BLOK"));
    z4flush(hTowMag);
    ASSERT_EQ(tm4SetBlok("", ids::magShop, ids::goodsBlocked, ""), 0);
    tm4Seek("", ids::magShop, ids::goodsBlocked);
    EXPECT_EQ(field(hTowMag, "BLOK"), "_X");
}

TEST_F(Stock, ServicesMinimumsLocationsAndFlags)
{
    // A service's record never changes.
    EXPECT_EQ(tm4ChangeStan("", ids::magMain, ids::goodsService, whole(5), whole(5)), 0);
    Money a, p;
    EXPECT_EQ(tm4Stan("", ids::magMain, ids::goodsService, a, p), 1);
    tm4Seek("", ids::magMain, ids::goodsService);
    EXPECT_EQ(number(hTowMag, "ILOSC"), 0);
    EXPECT_EQ(tm4ChangeStan("", 0, ids::goodsA, whole(1), whole(1)), -1);
    EXPECT_EQ(tm4ChangeStan("", ids::magMain, ids::goodsA, Money(), Money()), 0);
    ASSERT_EQ(tm4ChangeStan("", ids::magMain, ids::goodsA, whole(-3), whole(-1)), 0);
    EXPECT_EQ(tm4Stan("", ids::magMain, ids::goodsA, a, p), 0);
    EXPECT_EQ(p, whole(97));
    EXPECT_EQ(a, whole(99));
    EXPECT_EQ(tm4StanAll("", ids::goodsA, a, p), 0);
    EXPECT_EQ(p, whole(97 + 10 + 5));
    // A change of an item without a record makes it.
    addCard(8, "0");
    ASSERT_EQ(tm4ChangeStan("", ids::magShop, 8, whole(2), whole(2)), 0);
    EXPECT_EQ(tm4Stan("", ids::magShop, 8, a, p), 0);
    EXPECT_EQ(p, whole(2));
    EXPECT_EQ(tm4ChangeStan("", ids::magShop, 99, whole(2), whole(2)), -1); // no card

    // A minimum for warehouse 0 goes to warehouse 1, made when missing.
    addCard(9, "0");
    ASSERT_EQ(tm4SetMin("", 0, 9, whole(4)), 0);
    EXPECT_EQ(tm4Seek("", ids::magMain, 9), 0);
    EXPECT_EQ(tm4StanMin("", ids::magMain, 9), whole(4));
    ASSERT_EQ(tm4SetMin("", ids::magShop, 9, whole(2)), 0);
    EXPECT_EQ(tm4StanMin("", 0, 9), whole(6));
    EXPECT_EQ(tm4StanMin("", ids::magMain, ids::goodsService), Money());

    // Locations: an empty one makes nothing, a location makes the record.
    EXPECT_EQ(tm4SetLokal("", ids::magShop, ids::goodsService, ""), 0);
    EXPECT_NE(tm4Seek("", ids::magShop, ids::goodsService), 0);
    ASSERT_EQ(tm4SetLokal("", ids::magShop, ids::goodsService, "R1-P2"), 0);
    EXPECT_EQ(tm4Lokal("", ids::magShop, ids::goodsService), "R1-P2");
    EXPECT_EQ(tm4Flag(1), 1); // made as a service
    ASSERT_EQ(tm4SetLokal("", ids::magMain, ids::goodsA, "A-01"), 0);
    EXPECT_EQ(tm4Lokal("", ids::magMain, ids::goodsA), "A-01");

    // The goods utilities write the stock flags through the engine.
    tm4RegisterFlagsWriter();
    EXPECT_EQ(du4stockFlags("", ids::goodsB, "2"), 0);
    for (std::int32_t mag : {ids::magMain, ids::magShop}) {
        tm4Seek("", mag, ids::goodsB);
        EXPECT_EQ(tm4Flag(1), 2);
    }
    du4setStockFlagsWriter(nullptr);
}

TEST_F(Stock, HoldingTheTableTakesItsFileLock)
{
    PeerProcess peer;
    startPeer(peer);
    ASSERT_EQ(peer.ask("open"), "opened 1");
    ASSERT_EQ(tm4SetLocked(true), 0);
    EXPECT_TRUE(tm4IsLocked());
    EXPECT_EQ(tm4SetLocked(true), 1);
    EXPECT_NE(peer.ask("lock TOW_MAG 1"), "locked 0");
    // Writes go without record locks or flushes while held, and reach the table on release.
    ASSERT_EQ(tm4ChangeStan("", ids::magMain, ids::goodsA, whole(1), whole(1)), 0);
    EXPECT_EQ(tm4SetLocked(false), 1);
    EXPECT_FALSE(tm4IsLocked());
    EXPECT_EQ(peer.ask("lock TOW_MAG 1"), "locked 0");
    // A record held elsewhere: the hold is refused and the flag stays off.
    EXPECT_EQ(tm4SetLocked(true), -1);
    EXPECT_FALSE(tm4IsLocked());
    EXPECT_EQ(tm4ChangeStan("", ids::magMain, ids::goodsA, whole(1), whole(1)), -1);
    ASSERT_EQ(peer.ask("unlock"), "unlocked");
    ASSERT_EQ(tm4ChangeStan("", ids::magMain, ids::goodsA, whole(1), whole(1)), 0);
    Money a, p;
    tm4Stan("", ids::magMain, ids::goodsA, a, p);
    EXPECT_EQ(p, whole(102));
}

TEST_F(Stock, ConcurrentChangesKeepTheExactSum)
{
    PeerProcess holder, first, second;
    startPeer(holder, "STAN2");
    startPeer(first, "STAN3");
    startPeer(second, "STAN4");
    for (PeerProcess* peer : {&holder, &first, &second}) ASSERT_EQ(peer->ask("open"), "opened 1");
    // The third workstation holds the table whole: the two must wait, not lose.
    ASSERT_EQ(holder.ask("stan-hold"), "held 0");
    first.send("stan-change 1000 1 1");
    second.send("stan-change 1000 1 1");
    ASSERT_EQ(first.waitLine("refused"), "refused");
    ASSERT_EQ(second.waitLine("refused"), "refused");
    ASSERT_EQ(holder.ask("stan-add 1 1 5"), "added 0");
    ASSERT_EQ(holder.ask("stan-release"), "released 1");
    constexpr int kLong = 300000;
    EXPECT_TRUE(first.waitLine("changed", kLong).startsWith("changed"));
    EXPECT_TRUE(second.waitLine("changed", kLong).startsWith("changed"));
    Money a, p;
    ASSERT_EQ(tm4Stan("", ids::magMain, ids::goodsA, a, p), 0);
    EXPECT_EQ(p, whole(100 + 2000 + 5));
    EXPECT_EQ(a, whole(100 + 2000 + 5));
}

} // namespace
