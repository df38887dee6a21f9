// Delivery lots on the seeded data set: receipt lines opening lots, sales consuming them in
// the settlement order, returns, re-settling, remainders, the last delivery; another
// workstation in its own process holding lots; the journal entries of lot changes; and
// random receipts, sales and returns against a lot model kept in memory.
#include "trade_fixture.h"

#include "trade/T3_ROZL.h"
#include "trade/T_TRANS.h"

#include "data/CB_C4DLL.h"

#include <algorithm>
#include <iostream>
#include <random>

using namespace tradetest;
using testsupport::PeerProcess;

namespace {

Money qty(double v) { return Money::fromDouble(v).value_or(Money()); }
QString day(const QString& date) { return fm4dayNumber(fm4dateValue(date)); }

struct LotState {
    double ile = 0, sold = 0;
    QString typ;
    bool deleted = false;
};

class Lots : public TradeFixture {
protected:
    std::int32_t nextDoc = 100;

    void SetUp() override
    {
        TradeFixture::SetUp();
        seedAll();
        roz4resetForTests();
        tr4resetForTests();
        cb::code4lockDelay(dbEngine, 1);
        ib7seam::setDefault(IB7_OK);
        roz4LoadOrder();
    }
    void TearDown() override
    {
        roz4resetForTests();
        tr4resetForTests();
        TradeFixture::TearDown();
    }

    // A TOW_DOK line, left current.
    std::int32_t line(std::int32_t idf, int poz, const char* rdok, const QString& date, std::int32_t goods,
                      double price = 1.0)
    {
        const std::int32_t rec = append(hTowDok,
                                        {{"IDLAN", fl4.branchId},
                                         {"IDF", idf},
                                         {"POZ", poz},
                                         {"IDT", goods},
                                         {"IDM", ids::magMain},
                                         {"CDATA", day(date)},
                                         {"CENA", price},
                                         {"RDOK", QString::fromLatin1(rdok)}});
        EXPECT_GT(rec, 0);
        z4go(hTowDok, rec);
        return rec;
    }
    // A new receipt line of its own document opening its lot: the lot's record.
    std::int32_t receipt(const QString& date, double quantity, const char* kind, std::int32_t goods = ids::goodsA,
                         bool forceNew = true)
    {
        line(++nextDoc, 1, "P", date, goods);
        roz4ForceNew = forceNew;
        const std::int32_t lot = kw4UpdateTowRec(0, goods, qty(quantity), ids::supplier, 1, QString::fromLatin1(kind));
        roz4ForceNew = false;
        EXPECT_GT(lot, 0);
        return lot;
    }
    // A saved line of a sale (negative: a customer return): kw4UpdateTowRec's result.
    std::int32_t sale(double quantity, std::int32_t goods = ids::goodsA, const char* rdok = "W")
    {
        line(++nextDoc, 1, rdok, "20240301", goods);
        return kw4UpdateTowRec(0, goods, qty(-quantity), ids::client, 1, QString());
    }
    LotState lot(std::int32_t rec)
    {
        LotState s;
        EXPECT_EQ(z4go(hTowPz, rec), 0);
        s.ile = z4readDouble(hTowPz, z4fieldNumber(hTowPz, "ILE"));
        s.sold = z4readDouble(hTowPz, z4fieldNumber(hTowPz, "ILESPRZ"));
        s.typ = z4readStr(hTowPz, z4fieldNumber(hTowPz, "TYP"));
        s.deleted = z4deleted(hTowPz) != 0;
        return s;
    }
    void setLot(std::int32_t rec, double ile, double sold)
    {
        ASSERT_EQ(z4go(hTowPz, rec), 0);
        z4writeDouble(ile, hTowPz, z4fieldNumber(hTowPz, "ILE"));
        z4writeDouble(sold, hTowPz, z4fieldNumber(hTowPz, "ILESPRZ"));
        z4flush(hTowPz);
    }
    std::vector<double> soldOf(std::initializer_list<std::int32_t> recs)
    {
        std::vector<double> v;
        for (std::int32_t r : recs) v.push_back(lot(r).sold);
        return v;
    }
};

// --- The settlement order ------------------------------------------------------------------
TEST_F(Lots, SalesFollowTheOrderAndReturnsComeBackLastToFirst)
{
    struct Case {
        const char* order;
        std::vector<double> afterSale, afterReturn; // F, G, P (oldest first)
    } const cases[] = {
        {"GFP", {2, 5, 0}, {0, 4, 0}},
        {"", {5, 2, 0}, {4, 0, 0}},
        {"PFG", {2, 0, 5}, {0, 0, 4}},
        {"FPG", {5, 0, 2}, {4, 0, 0}},
    };
    std::int32_t goods = 10;
    for (const Case& c : cases) {
        ++goods;
        roz4Order(QString::fromLatin1(c.order));
        ASSERT_EQ(roz4Order("*"), QString::fromLatin1(c.order));
        const std::int32_t f = receipt("20240101", 5, "F", goods);
        const std::int32_t g = receipt("20240102", 5, "G", goods);
        const std::int32_t p = receipt("20240103", 5, "P", goods);
        EXPECT_EQ(sale(7, goods), 0);
        EXPECT_EQ(soldOf({f, g, p}), c.afterSale) << c.order;
        EXPECT_EQ(sale(-3, goods, "Z"), 0);
        EXPECT_EQ(soldOf({f, g, p}), c.afterReturn) << c.order;
        EXPECT_EQ(roz4Rest("", goods), qty(15 - 4));
    }
}

TEST_F(Lots, LotsOutsideTheOrderTakeNoPart)
{
    roz4Order("GFP");
    const std::int32_t blank = receipt("20240101", 5, "G");
    const std::int32_t other = receipt("20240102", 5, "X");
    const std::int32_t g = receipt("20240103", 5, "G");
    // A lot whose TYP was emptied, and one of a letter outside the order.
    ASSERT_EQ(z4go(hTowPz, blank), 0);
    z4writeStr("", hTowPz, z4fieldNumber(hTowPz, "TYP"));
    z4flush(hTowPz);
    EXPECT_EQ(roz4_UpTowSprz("", ids::goodsA, qty(8)), ROZ4_SHORT);
    EXPECT_EQ(soldOf({blank, other, g}), (std::vector<double>{0, 0, 5}));
    EXPECT_EQ(roz4_UpTowSprz("", ids::goodsA, qty(-9)), ROZ4_SHORT);
    EXPECT_EQ(soldOf({blank, other, g}), (std::vector<double>{0, 0, 0}));
    // Without an order the other letter takes part, the blank one never.
    roz4Order("");
    EXPECT_EQ(roz4_UpTowSprz("", ids::goodsA, qty(7)), 0);
    EXPECT_EQ(soldOf({blank, other, g}), (std::vector<double>{0, 5, 2}));
    EXPECT_EQ(roz4_UpTowSprz("", ids::goodsA, Money()), 0);
}

TEST_F(Lots, TheOrderIsStoredInItsControlRecord)
{
    // Made once, at the first load, with an empty order.
    const auto controls = [&] {
        int n = 0;
        for (std::int32_t r = 1; r <= z4recCount(hTowPz); ++r)
            if (z4go(hTowPz, r) == 0 && z4readStr(hTowPz, 1) == "@") ++n;
        return n;
    };
    EXPECT_EQ(controls(), 1);
    roz4LoadOrder();
    EXPECT_EQ(controls(), 1);
    EXPECT_EQ(roz4Order("*"), "");
    EXPECT_EQ(roz4Order("GPF"), "GPF");
    EXPECT_EQ(roz4Order("ABC"), "GPF"); // no order: kept
    roz4resetForTests();
    EXPECT_EQ(roz4Order("*"), "");
    roz4LoadOrder();
    EXPECT_EQ(roz4Order("*"), "GPF");
    EXPECT_EQ(roz4Order(""), "");
    roz4LoadOrder();
    EXPECT_EQ(roz4Order("*"), "");
}

TEST_F(Lots, TheControlRecordIsMadeUnderTheFileLock)
{
    // Another workstation holds a lot: the record is not made now, but at a later start.
    z4go(hTowPz, 1);
    z4delete(hTowPz);
    z4writeStr("X", hTowPz, 1);
    z4flush(hTowPz);
    const std::int32_t count = z4recCount(hTowPz);
    PeerProcess peer;
    startPeer(peer);
    peer.send("open");
    ASSERT_EQ(peer.readLine().value_or(""), "opened 1");
    peer.send("lock TOW_PZ 1");
    ASSERT_EQ(peer.readLine().value_or(""), "locked 0");
    roz4LoadOrder();
    EXPECT_EQ(z4recCount(hTowPz), count);
    EXPECT_EQ(roz4Order("GFP"), ""); // no record to store it in
    peer.send("unlock");
    ASSERT_EQ(peer.readLine().value_or(""), "unlocked");
    roz4LoadOrder();
    EXPECT_EQ(z4recCount(hTowPz), count + 1);
    EXPECT_EQ(roz4Order("GFP"), "GFP");
    // A change of the order waits for the record's lock and gives up: the order stays.
    peer.send(QStringLiteral("lock TOW_PZ %1").arg(count + 1));
    ASSERT_EQ(peer.readLine().value_or(""), "locked 0");
    EXPECT_EQ(roz4Order("PFG"), "GFP");
    EXPECT_EQ(roz4Order("GFP"), "GFP"); // already stored: nothing to lock
    peer.send("unlock");
    ASSERT_EQ(peer.readLine().value_or(""), "unlocked");
    EXPECT_EQ(roz4Order("PFG"), "PFG");
}

// --- Re-settling ---------------------------------------------------------------------------------
TEST_F(Lots, AReceiptInThePastReSettlesANewestOneDoesNot)
{
    // By date: a receipt dated before the sold lot takes the sale over.
    const std::int32_t later = receipt("20240110", 5, "G");
    EXPECT_EQ(sale(3), 0);
    const std::int32_t earlier = receipt("20240105", 5, "G");
    EXPECT_EQ(soldOf({earlier, later}), (std::vector<double>{3, 0}));

    // Order "GFP", 3 sold from an F lot: a new G lot on the same day, the newest of the
    // item, moves nothing; a lot that is not opened as new re-settles from its day.
    roz4Order("GFP");
    const std::int32_t f = receipt("20240120", 5, "F", ids::goodsB);
    EXPECT_EQ(sale(3, ids::goodsB), 0);
    const std::int32_t g = receipt("20240120", 5, "G", ids::goodsB);
    EXPECT_EQ(soldOf({f, g}), (std::vector<double>{3, 0}));
    const std::int32_t g2 = receipt("20240120", 2, "G", ids::goodsB, false);
    EXPECT_EQ(soldOf({f, g, g2}), (std::vector<double>{0, 3, 0}));
    // A new lot dated before the newest one re-settles at once.
    const std::int32_t g3 = receipt("20240110", 1, "G", ids::goodsB);
    EXPECT_EQ(soldOf({f, g3, g, g2}), (std::vector<double>{0, 1, 2, 0}));
}

// --- A line's lot -------------------------------------------------------------------------------
TEST_F(Lots, AReceiptLineFindsOrOpensItsLot)
{
    line(50, 2, "P", "20240201", ids::goodsA);
    // Not there, not appended; a forced lookup appends; found again by the line's key.
    EXPECT_EQ(kw4FindTowRec(0, false, false, 0, ""), -1);
    const std::int32_t lotRec = kw4FindTowRec(0, true, false, 0, "");
    ASSERT_GT(lotRec, 0);
    EXPECT_EQ(z4readLong(hTowPz, z4fieldNumber(hTowPz, "IDF")), 50);
    EXPECT_EQ(z4readLong(hTowPz, z4fieldNumber(hTowPz, "POZ")), 2);
    EXPECT_EQ(z4readDate(hTowPz, z4fieldNumber(hTowPz, "CDATA")), "20240201");
    z4flush(hTowPz);
    z4go(hTowPz, 1);
    EXPECT_EQ(kw4FindTowRec(0, true, false, 0, ""), 0);
    EXPECT_EQ(z4recNo(hTowPz), lotRec);
    EXPECT_EQ(kw4FindTowRec(0, false, false, 2, " "), 0);
    EXPECT_EQ(kw4FindTowRec(lotRec, false, false, 0, ""), 0);
    roz4ForceNew = true;
    EXPECT_GT(kw4FindTowRec(0, true, false, 0, ""), lotRec);
    roz4ForceNew = false;
    z4flush(hTowPz);

    // The line's quantity goes into the lot, the kind "G" when blank; a stock correction
    // priced 0 or more counts as an internal receipt.
    ASSERT_EQ(kw4UpdateTowRec(0, ids::goodsA, qty(4.5), ids::supplier, 7, ""), lotRec);
    EXPECT_EQ(lot(lotRec).ile, 4.5);
    EXPECT_EQ(lot(lotRec).typ, "G");
    EXPECT_EQ(z4readLong(hTowPz, z4fieldNumber(hTowPz, "IDD")), ids::supplier);
    EXPECT_EQ(z4readDouble(hTowPz, z4fieldNumber(hTowPz, "GRUPA")), 7);
    line(51, 1, "K", "20240201", ids::goodsA, 0.0);
    const std::int32_t k = kw4UpdateTowRec(0, ids::goodsA, qty(2), ids::supplier, 1, "F");
    ASSERT_GT(k, 0);
    EXPECT_EQ(lot(k).ile, 2);
    line(52, 1, "K", "20240201", ids::goodsA, -1.0); // priced below 0: an issue
    EXPECT_EQ(kw4UpdateTowRec(0, ids::goodsA, qty(-1), ids::client, 1, ""), 0);
    EXPECT_EQ(lot(k).sold + lot(lotRec).sold, 1);

    // A line without a position gets no lot; a lot whose line lost its position is
    // deleted with a note of what it held.
    line(53, 0, "P", "20240201", ids::goodsA);
    EXPECT_EQ(kw4UpdateTowRec(0, ids::goodsA, qty(1), ids::supplier, 1, "G"), -1);
    const std::int32_t lines = z4recCount(hTowDok);
    ASSERT_EQ(z4go(hTowDok, lines), 0);
    z4writeLong(0, hTowDok, z4fieldNumber(hTowDok, "POZ"));
    z4writeLong(51, hTowDok, z4fieldNumber(hTowDok, "IDF"));
    z4flush(hTowDok);
    z4go(hTowDok, lines);
    ib7seam::clearBoxes();
    EXPECT_EQ(kw4UpdateTowRec(1, ids::goodsA, Money(), ids::supplier, 1, "F"), k);
    EXPECT_TRUE(lot(k).deleted);
    EXPECT_EQ(lot(k).typ, "");
    ASSERT_FALSE(ib7seam::boxes().empty());
    EXPECT_EQ(ib7seam::boxes().back().title, "kw4UpdateTowRec: idt=1, del dla ilości 2");
}

TEST_F(Lots, AReturnToTheSupplierLowersItsLot)
{
    // One delivery with B on position 1 and A on position 2.
    line(60, 1, "P", "20240105", ids::goodsB);
    const std::int32_t b = kw4UpdateTowRec(0, ids::goodsB, qty(5), ids::supplier, 1, "G");
    line(60, 2, "P", "20240105", ids::goodsA);
    const std::int32_t a = kw4UpdateTowRec(0, ids::goodsA, qty(5), ids::supplier, 1, "G");
    const std::int32_t newer = receipt("20240110", 5, "G");
    EXPECT_EQ(sale(7), 0);
    EXPECT_EQ(soldOf({a, newer}), (std::vector<double>{5, 2}));

    // Without a position: the delivery's first lot of the returned item. The lot falls to
    // 2 and the sales are settled again from its day.
    roz4SetLine(60, 0);
    line(61, 1, "S", "20240301", ids::goodsA);
    EXPECT_EQ(kw4UpdateTowRec(0, ids::goodsA, qty(-3), ids::supplier, 1, ""), 0);
    EXPECT_EQ(lot(a).ile, 2);
    EXPECT_EQ(lot(b).ile, 5);
    EXPECT_EQ(soldOf({a, newer}), (std::vector<double>{2, 5}));
    // With the position.
    EXPECT_EQ(roz4_UpTowZwrot("", ids::goodsB, 60, qty(-1), 1), 0);
    EXPECT_EQ(lot(b).ile, 4);
    // No such lot: the message and -1.
    ib7seam::clearBoxes();
    EXPECT_EQ(roz4_UpTowZwrot("", ids::goodsB, 60, qty(-1), 2), -1);
    EXPECT_EQ(roz4_UpTowZwrot("", ids::goodsA, 61, qty(-1), 0), -1);
    ASSERT_EQ(ib7seam::boxes().size(), 2u);
    EXPECT_EQ(ib7seam::boxes().back().title,
              "roz4_UpTowZwrot nie odnaleziono w TPz towaru do którego jest zwrot: idt=1 idf=61. Proszę zachować "
              "tę informację dla autorów programu.");
    roz4SetLine(61, 0);
    line(62, 1, "F", "20240301", ids::goodsA);
    EXPECT_EQ(kw4UpdateTowRec(0, ids::goodsA, qty(-1), ids::supplier, 1, ""), -1);
    EXPECT_EQ(roz4_UpTowZwrot("", ids::goodsB, 60, Money(), 2), 0);
}

// --- Remainders --------------------------------------------------------------------------------
TEST_F(Lots, RemaindersWithRepairAndByExpiry)
{
    const std::int32_t bad = receipt("20240101", 1, "G");
    const std::int32_t oversold = receipt("20240102", 1, "F");
    const std::int32_t fine = receipt("20240103", 4, "P");
    setLot(bad, -2, 3);
    setLot(oversold, 5, 7);
    setLot(fine, 4, 1);
    Money g, f, p;
    EXPECT_EQ(roz4RestByTyp("", ids::goodsA, g, f, p), qty(-5 - 2 + 3));
    EXPECT_EQ(g, qty(-5));
    EXPECT_EQ(f, qty(-2));
    EXPECT_EQ(p, qty(3));
    EXPECT_EQ(roz4Rest("", ids::goodsA), qty(-4));
    EXPECT_EQ(roz4RestCheck("", ids::goodsA), qty(3));
    EXPECT_EQ(lot(bad).ile, 0);
    EXPECT_EQ(lot(bad).sold, 0);
    EXPECT_EQ(lot(oversold).ile, 5);
    EXPECT_EQ(lot(oversold).sold, 5);
    EXPECT_EQ(roz4Rest("", ids::goodsA), qty(3));

    // By expiry: 4 and 6 with one expiry day, then 3,5 without one (written as the suite
    // writes a number); a sold-out lot and a group that comes to nothing are left out.
    const auto expiry = [&](std::int32_t rec, const QString& value) {
        z4go(hTowPz, rec);
        z4writeStr(value, hTowPz, z4fieldNumber(hTowPz, "CDATAW"));
        z4flush(hTowPz);
    };
    const QString best = day("20250630");
    expiry(receipt("20240201", 4, "G", ids::goodsB), best);
    expiry(receipt("20240202", 6, "G", ids::goodsB), best);
    expiry(receipt("20240203", 3.5, "G", ids::goodsB), "99999");
    const std::int32_t gone = receipt("20240204", 2, "G", ids::goodsB);
    expiry(gone, "00000");
    setLot(gone, 2, 2);
    EXPECT_EQ(roz4RestText("", ids::goodsB), " (10 x 30.06.2025) (3,5 x ?)");
    EXPECT_EQ(roz4RestText("", ids::goodsService), "");
}

TEST_F(Lots, TheLastDeliveryIsTheNewestReceiptLot)
{
    EXPECT_EQ(roz4LastTow(7, "", ids::goodsA), -1);
    append(hDokument, {{"IDLAN", fl4.branchId}, {"IDF", 70}, {"RDOK", QStringLiteral("P")}});
    line(70, 3, "P", "20240105", ids::goodsA);
    const std::int32_t pLine = z4recNo(hTowDok);
    kw4UpdateTowRec(0, ids::goodsA, qty(9), ids::supplier, 1, "G");
    line(71, 1, "N", "20240110", ids::goodsA); // an internal receipt is no delivery
    kw4UpdateTowRec(0, ids::goodsA, qty(1), ids::supplier, 1, "G");
    z4go(hTowDok, 1);
    EXPECT_EQ(roz4LastTow(0, "", ids::goodsA), 0);
    EXPECT_EQ(roz4LastTow(1 | 2 | 4, "", ids::goodsA), 0);
    EXPECT_EQ(z4recNo(hTowDok), pLine);
    EXPECT_EQ(z4readLong(hDokument, z4fieldNumber(hDokument, "IDF")), 70);
    EXPECT_EQ(z4readLong(hOsoby, z4fieldNumber(hOsoby, "IDDK")), ids::supplier);
    ib7seam::clearBoxes();
    EXPECT_EQ(roz4LastTow(8, "", ids::goodsA), 0);
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_EQ(ib7seam::boxes()[0].title, "roz4LastTow: Wyszukanie magazynu wyłączone...");
    // A receipt without its document: the seek's failure.
    line(72, 1, "J", "20240120", ids::goodsA);
    kw4UpdateTowRec(0, ids::goodsA, qty(1), ids::supplier, 1, "G");
    EXPECT_EQ(roz4LastTow(1, "", ids::goodsA), 0);
    EXPECT_NE(roz4LastTow(2 | 4, "", ids::goodsA), 0);
}

// --- Other workstations --------------------------------------------------------------------------
TEST_F(Lots, TheWholeTableSwitchHoldsTheFile)
{
    const std::int32_t first = receipt("20240101", 5, "G");
    const std::int32_t second = receipt("20240102", 5, "G");
    PeerProcess peer;
    startPeer(peer);
    peer.send("open");
    ASSERT_EQ(peer.readLine().value_or(""), "opened 1");

    ASSERT_EQ(roz4SetLocked(true), 0);
    EXPECT_TRUE(roz4IsLocked());
    EXPECT_EQ(roz4SetLocked(true), 1);
    peer.send(QStringLiteral("lock TOW_PZ %1").arg(first));
    EXPECT_NE(peer.readLine().value_or(""), "locked 0");
    // Lots change without their own locks while the switch is on, and reach the file
    // when it goes off.
    EXPECT_EQ(sale(6), 0);
    const std::int32_t third = receipt("20240103", 2, "G");
    EXPECT_EQ(roz4SetLocked(false), 1);
    EXPECT_FALSE(roz4IsLocked());
    EXPECT_EQ(soldOf({first, second, third}), (std::vector<double>{5, 1, 0}));
    EXPECT_EQ(lot(third).ile, 2);
    peer.send(QStringLiteral("lock TOW_PZ %1").arg(first));
    EXPECT_EQ(peer.readLine().value_or(""), "locked 0");

    // A lot held by the peer makes the switch fail and stay off.
    EXPECT_EQ(roz4SetLocked(true), -1);
    EXPECT_FALSE(roz4IsLocked());
    peer.send("unlock");
    ASSERT_EQ(peer.readLine().value_or(""), "unlocked");
}

TEST_F(Lots, ALotThatStaysLockedIsPassedOverAndTheCallerTold)
{
    const std::int32_t first = receipt("20240101", 5, "G");
    const std::int32_t second = receipt("20240102", 5, "G");
    PeerProcess peer;
    startPeer(peer);
    peer.send("open");
    ASSERT_EQ(peer.readLine().value_or(""), "opened 1");
    peer.send(QStringLiteral("lock TOW_PZ %1").arg(first));
    ASSERT_EQ(peer.readLine().value_or(""), "locked 0");

    EXPECT_EQ(roz4_UpTowSprz("", ids::goodsA, qty(3)), ROZ4_LOCKED);
    EXPECT_EQ(soldOf({first, second}), (std::vector<double>{0, 3}));
    EXPECT_EQ(sale(4), ROZ4_LOCKED); // 2 found no lot as well
    EXPECT_EQ(soldOf({first, second}), (std::vector<double>{0, 5}));
    EXPECT_EQ(roz4Resell("", ids::goodsA, "20240101"), ROZ4_LOCKED);
    EXPECT_EQ(soldOf({first, second}), (std::vector<double>{0, 5}));
    EXPECT_EQ(roz4_UpTowZwrot("", ids::goodsA, nextDoc - 2, qty(-1), 1), -1);
    // A return to the supplier of the other lot: its re-settling passes the held lot over.
    roz4SetLine(nextDoc - 1, 1);
    line(++nextDoc, 1, "S", "20240301", ids::goodsA);
    EXPECT_EQ(kw4UpdateTowRec(0, ids::goodsA, qty(-1), ids::supplier, 1, ""), ROZ4_LOCKED);
    EXPECT_EQ(lot(second).ile, 4);
    EXPECT_EQ(soldOf({first, second}), (std::vector<double>{0, 4}));

    peer.send("unlock");
    ASSERT_EQ(peer.readLine().value_or(""), "unlocked");
    // Settled in order by the next re-settling.
    EXPECT_EQ(roz4Resell("", ids::goodsA, "20240101"), 0);
    EXPECT_EQ(soldOf({first, second}), (std::vector<double>{4, 0}));
}

// --- The journal ---------------------------------------------------------------------------------
TEST_F(Lots, LotCreationAndRewritesAreJournaled)
{
    const std::int32_t old = receipt("20240101", 5, "G");
    // As in a document save: the journal begun and the table held whole.
    ASSERT_EQ(tr4Begin(1, QStringLiteral("Zapis dokumentu PZ 1/2024")), 0);
    ASSERT_EQ(roz4SetLocked(true), 0);
    const std::int32_t lotRec = receipt("20240102", 5, "G");
    const std::int32_t lines = z4recCount(hTowDok);
    z4go(hTowDok, lines);
    kw4UpdateTowRec(0, ids::goodsA, qty(1), ids::supplier, 1, "G");
    EXPECT_EQ(sale(2), 0); // journaled: the sale's lot
    EXPECT_EQ(roz4_UpTowZwrot("", ids::goodsA, nextDoc - 2, qty(-1), 1), 0);
    ASSERT_EQ(roz4SetLocked(false), 1);

    // The entries through the journal's own handle (fields CODE, DB, REC).
    const dbHndl log = tr4Handle();
    ASSERT_NE(log, 0);
    std::vector<std::pair<QString, std::int32_t>> lotEntries;
    for (std::int32_t r = 1; r <= z4recCount(log); ++r)
        if (z4go(log, r) == 0 && z4readStr(log, 3) == "TOW_PZ")
            lotEntries.emplace_back(z4readStr(log, 2), z4readLong(log, 4));
    // The new lot's own rewrite needs no image: the roll-back removes the lot; the old lot,
    // written twice, keeps the image from before its first write.
    EXPECT_EQ(lotEntries, (std::vector<std::pair<QString, std::int32_t>>{{"NEW", lotRec}, {"REC", old}}));
    EXPECT_EQ(lot(lotRec).ile, 6);

    // Rolled back: the new lot blanked and deleted, the old one as it was before.
    EXPECT_TRUE(tr4CheckAtStart(1));
    EXPECT_TRUE(lot(lotRec).deleted);
    EXPECT_EQ(lot(old).ile, 5);
}

// --- Random receipts, sales and returns against a model -------------------------------------
// The model keeps the lots as the distribution rules describe them, in memory.
struct ModelLot {
    std::int32_t rec, day, doc;
    QChar kind;
    Money ile, sold;
};

class LotModel {
public:
    QString order;
    std::vector<ModelLot> lots;

    Money sell(Money q)
    {
        std::vector<ModelLot*> byDate = sorted(false);
        for (QChar pass : passes())
            for (ModelLot* l : byDate) {
                if (q <= Money()) break;
                if (!fits(*l, pass) || l->ile == l->sold) continue;
                const Money rest = l->ile - l->sold;
                if (q > rest) {
                    l->sold = l->ile;
                    q -= rest;
                } else {
                    l->sold += q;
                    q = Money();
                }
            }
        return q;
    }
    Money giveBack(Money q)
    {
        QString letters = passes();
        std::reverse(letters.begin(), letters.end());
        std::vector<ModelLot*> newest = sorted(true);
        for (QChar pass : letters)
            for (ModelLot* l : newest) {
                if (q <= Money()) break;
                if (!fits(*l, pass) || l->sold <= Money()) continue;
                if (q > l->sold) {
                    q -= l->sold;
                    l->sold = Money();
                } else {
                    l->sold -= q;
                    q = Money();
                }
            }
        return q;
    }
    void resell(std::int32_t from, bool forceNew)
    {
        if (forceNew) {
            std::int32_t newest = 0;
            for (const ModelLot& l : lots) newest = std::max(newest, l.day);
            if (from >= newest) return;
        }
        Money sum;
        for (const ModelLot& l : lots)
            if (l.day >= from) sum += l.sold;
        if (sum.isZero()) return;
        const Money unplaced = giveBack(sum);
        sell(sum - unplaced);
    }
    Money rest() const
    {
        Money r;
        for (const ModelLot& l : lots) r += l.ile - l.sold;
        return r;
    }

private:
    QString passes() const { return order.isEmpty() ? QString(QChar()) : order; }
    static bool fits(const ModelLot& l, QChar pass) { return pass.isNull() || l.kind == pass; }
    std::vector<ModelLot*> sorted(bool newestFirst)
    {
        std::vector<ModelLot*> v;
        for (ModelLot& l : lots) v.push_back(&l);
        std::sort(v.begin(), v.end(), [](const ModelLot* a, const ModelLot* b) {
            return a->day != b->day ? a->day < b->day : a->rec < b->rec;
        });
        if (newestFirst) std::reverse(v.begin(), v.end());
        return v;
    }
};

TEST_F(Lots, RandomReceiptsSalesAndReturnsMatchTheModel)
{
    std::random_device device;
    const unsigned seed
        = qEnvironmentVariableIsSet("LOTS_SEED") ? unsigned(qEnvironmentVariableIntValue("LOTS_SEED")) : device();
    std::cout << "lot model seed " << seed << " (LOTS_SEED to repeat)" << std::endl;
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    const auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    const QStringList orders = {"", "GFP", "GPF", "FPG", "PFG"};
    const std::int32_t base = fm4dateValue(QStringLiteral("20240101"));

    for (int round = 0; round < 2; ++round) {
        LotModel m;
        m.order = round == 0 ? QString() : orders[1 + pick(4)];
        roz4Order(m.order);
        // The second round as inside a document save: the table held whole.
        if (round == 1) ASSERT_EQ(roz4SetLocked(true), 0);
        const std::int32_t goods = 20 + round;
        Money received, placed;
        for (int step = 0; step < 120; ++step) {
            SCOPED_TRACE(testing::Message() << "order '" << m.order.toStdString() << "' step " << step);
            const int op = m.lots.empty() ? 0 : pick(10);
            const Money q = Money::fromUnits((1 + pick(40)) * 2500); // 0.25 to 10
            if (op < 3) {
                // A new receipt line, mostly at the newest date, sometimes in the past.
                const std::int32_t d = base + (pick(3) == 0 ? pick(60) : 60 + step);
                const QChar kind = QStringLiteral("GFP").at(pick(3));
                const QString date = fm4dateToDbf(d);
                const std::int32_t rec = receipt(date, q.toDouble(), QString(kind).toLatin1().constData(), goods);
                ASSERT_GT(rec, 0);
                m.lots.push_back({rec, d, nextDoc, kind, q, Money()});
                m.resell(d, true);
                received += q;
            } else if (op < 7) {
                EXPECT_EQ(sale(q.toDouble(), goods), 0);
                placed += q - m.sell(q);
            } else if (op < 9) {
                const Money back = std::min(q, placed);
                if (back.isZero()) continue;
                EXPECT_EQ(sale(-back.toDouble(), goods, "Z"), 0);
                placed -= back - m.giveBack(back);
            } else {
                ModelLot& l = m.lots[std::size_t(pick(int(m.lots.size())))];
                // What is still on the shelf.
                const Money back = std::min(q, l.ile - l.sold);
                if (back <= Money()) continue;
                roz4SetLine(l.doc, 1);
                line(++nextDoc, 1, "S", "20240301", goods);
                EXPECT_EQ(kw4UpdateTowRec(0, goods, -back, ids::supplier, 1, ""), 0);
                l.ile -= back;
                received -= back;
                m.resell(l.day, false);
            }
            for (const ModelLot& l : m.lots) {
                const LotState s = lot(l.rec);
                ASSERT_EQ(qty(s.ile), l.ile) << "lot " << l.rec;
                ASSERT_EQ(qty(s.sold), l.sold) << "lot " << l.rec;
            }
        }
        EXPECT_EQ(roz4SetLocked(false), round == 1 ? 1 : 0);
        EXPECT_EQ(roz4Rest("", goods), m.rest());
        EXPECT_EQ(roz4Rest("", goods), received - placed);
    }
}

} // namespace
