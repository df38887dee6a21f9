// The checks of the open document's lines (stock of a line, of every line, of a transfer's
// target, blocks, the lines before a save) and the recount of a goods item's reserved
// stock, also against another workstation holding the stock record.

#include "trade/AP_DOKCHK.h"
#include "trade/T3_CHECK.h"
#include "trade/T3_ROZL.h"
#include "trade/dokkinds.h"

#include "data/T3_DBF.h"

#include <set>

#include "lines_fixture.h"

#include "data/CB_STATE.h"

using namespace tradetest;
using testsupport::PeerProcess;

namespace {

class StockCheckTest : public LinesFixture {
protected:
    // Sets the stock of a goods item in a warehouse.
    void setStock(std::int32_t goods, std::int32_t mag, const char* physical, const char* available)
    {
        Money a, p;
        ASSERT_EQ(tm4Stan(QString(), mag, goods, a, p), 0);
        ASSERT_EQ(tm4ChangeStan(QString(), mag, goods, m(physical) - p, m(available) - a), 0);
    }
    Money available(std::int32_t goods, std::int32_t mag)
    {
        Money a, p;
        tm4Stan(QString(), mag, goods, a, p);
        return a;
    }
    // A line as loaded: the stored quantity and goods id, then the quantity now.
    DokLine& stored(std::int32_t goods, const char* storedQty, const char* qty)
    {
        DokLine& l = line(goods, "1", qty);
        l.storedIDT = goods;
        l.storedQty = m(storedQty);
        return l;
    }
    QString onlyBox(int flags)
    {
        if (ib7seam::boxes().size() != 1u) return QStringLiteral("%1 boxes").arg(ib7seam::boxes().size());
        EXPECT_EQ(ib7seam::boxes()[0].flags, flags);
        const QString t = ib7seam::boxes()[0].title;
        ib7seam::clearBoxes();
        return t;
    }
};

TEST_F(StockCheckTest, LineCheckByEffect)
{
    struct Case {
        const char* modMag;
        const char *physical, *available, *storedQty, *qty;
        int result;
        int text; // 0 none, 1 available stock, 2 physical stock
        const char* after;
    };
    const Case cases[] = {
        {"-#", "10", "3", "0", "5", 0, 1, "3"}, // 5 asked, 3 available
        {"-#", "10", "3", "0", "3", -1, 0, "3"}, {"--", "3", "10", "0", "5", 0, 1, "3"}, // the smaller of the two
        {"#-", "10", "2", "0", "5", 0, 2, "2"},  {"++", "0", "0", "0", "5", -1, 0, "5"}, // raises stock
        {"-#", "10", "0", "5", "3", -1, 0, "3"}, // lowered since the load
        {"-#", "10", "0", "5", "5", -1, 0, "5"}, // unchanged
    };
    ib7seam::setDefault(IB7_OK);
    for (const Case& c : cases) {
        ASSERT_EQ(dok__New(QStringLiteral("W"), 0), 0);
        OpenDok.IDM = ids::magShop;
        OpenDok.modMag = QString::fromLatin1(c.modMag);
        setStock(ids::goodsA, ids::magShop, c.physical, c.available);
        stored(ids::goodsA, c.storedQty, c.qty);
        ib7seam::clearBoxes();
        EXPECT_EQ(tow__CheckStan(1, true, true), c.result) << c.modMag << " " << c.qty;
        EXPECT_EQ(dokLines[1].qty, m(c.after)) << c.modMag << " " << c.qty;
        const QString name = QStringLiteral("Śruba M6");
        const QString expected = c.text == 1 ? trtext::stockShortAvailable.arg(name).arg(1)
            : c.text == 2                    ? trtext::stockShortPhysical.arg(name).arg(1)
                                             : QString();
        if (c.text == 0) {
            EXPECT_TRUE(ib7seam::boxes().empty()) << c.modMag;
        } else {
            EXPECT_EQ(onlyBox(64), expected) << c.modMag;
        }
    }
    // A service is never checked; nor is an invalid row.
    line(ids::goodsService, "100", "50");
    EXPECT_EQ(tow__CheckStan(2, true, true), -1);
    EXPECT_EQ(tow__CheckStan(9, true, true), 0);
}

TEST_F(StockCheckTest, EnteringMoreThanAvailableLeavesTheStock)
{
    setStock(ids::goodsA, ids::magShop, "10", "3");
    ASSERT_EQ(dok__New(QStringLiteral("W"), 0), 0);
    ASSERT_EQ(dok__SetMag(ids::magShop), 0);
    ASSERT_EQ(OpenDok.modMag.left(2), QStringLiteral("-#"));
    line(ids::goodsA, "0.5", "0");
    ib7seam::setDefault(IB7_OK);
    EXPECT_EQ(tow__SetQty(1, m("5"), true), m("3"));
    EXPECT_EQ(onlyBox(64), trtext::stockShortAvailable.arg(QStringLiteral("Śruba M6")).arg(1));
}

TEST_F(StockCheckTest, CheckBeforeASave)
{
    setStock(ids::goodsA, ids::magShop, "10", "0");
    ib7seam::setDefault(IB7_OK);
    // A saved invoice: unchanged, or lowered from 5 to 3, checks nothing.
    ASSERT_EQ(dok__New(QStringLiteral("V"), 0), 0);
    OpenDok.IDM = ids::magShop;
    OpenDok.recNo = appendDok({"V", "S---", 70, 0, ids::magShop});
    stored(ids::goodsA, "5", "5");
    EXPECT_EQ(tow__CheckStanAll(), 0);
    dokLines[1].qty = m("3");
    EXPECT_EQ(tow__CheckStanAll(), 0);
    dokLines[1].qty = m("6"); // raised: short
    EXPECT_EQ(tow__CheckStanAll(), 1);
    EXPECT_EQ(onlyBox(64), trtext::stockShortAvailable.arg(QStringLiteral("Śruba M6")).arg(1));
    EXPECT_EQ(dokLines[1].qty, m("6")); // never corrected here
    // A correction is never refused.
    ASSERT_EQ(dok__New(QStringLiteral("A"), 0), 0);
    OpenDok.IDM = ids::magShop;
    OpenDok.modMag = QStringLiteral("-#");
    stored(ids::goodsA, "0", "50");
    EXPECT_EQ(tow__CheckStanAll(), 0);
    // A new receipt does not lower stock.
    ASSERT_EQ(dok__New(QStringLiteral("P"), 0), 0);
    stored(ids::goodsA, "0", "50");
    EXPECT_EQ(tow__CheckStanAll(), 0);
    EXPECT_TRUE(ib7seam::boxes().empty());
}

TEST_F(StockCheckTest, TransferOutLoweredAfterApprovalChecksTheTarget)
{
    setStock(ids::goodsA, ids::magShop, "10", "10");
    ASSERT_EQ(dok__New(QStringLiteral("O"), 0), 0);
    OpenDok.dokState = QStringLiteral("Z");
    OpenDok.srcKind = QStringLiteral("Y");
    OpenDok.connState = QStringLiteral("Z");
    OpenDok.idm2 = ids::magShop;
    stored(ids::goodsA, "12", "0");
    ib7seam::setDefault(IB7_OK);
    EXPECT_EQ(tow__CheckStanTarget(true), 1); // 12 out of the target's 10
    EXPECT_EQ(onlyBox(64), trtext::targetShortAvailable.arg(QStringLiteral("Śruba M6")).arg(1));
    dokLines[1].qty = m("5");
    EXPECT_EQ(tow__CheckStanTarget(true), 0);
    dokLines[1].qty = m("13"); // raised: the target gets more
    EXPECT_EQ(tow__CheckStanTarget(true), 0);
    OpenDok.idm2 = 0;
    dokLines[1].qty = Money();
    EXPECT_EQ(tow__CheckStanTarget(true), 0);
    EXPECT_TRUE(ib7seam::boxes().empty());
}

TEST_F(StockCheckTest, BlockedGoods)
{
    ASSERT_EQ(dok__New(QStringLiteral("V"), 0), 0);
    stored(ids::goodsA, "0", "1");
    stored(ids::goodsBlocked, "2", "2");
    ib7seam::setDefault(IB7_OK);
    EXPECT_EQ(tow__CheckBlocked(QStringLiteral("V"), ids::magMain, true), 0); // unchanged
    OpenDok.dokFlags = 4; // approving: every line counts
    EXPECT_EQ(tow__CheckBlocked(QStringLiteral("V"), ids::magMain, true), -1);
    EXPECT_EQ(onlyBox(16), trtext::lineBlockedOnSave.arg(QStringLiteral("Farba wycofana")).arg(2));
    OpenDok.dokFlags = 0;
    dokLines[2].qty = m("3");
    EXPECT_EQ(tow__CheckBlocked(QStringLiteral("V"), ids::magMain, false), -1);
    EXPECT_EQ(tow__CheckBlocked(QStringLiteral("V"), ids::magShop, false), 0);
    EXPECT_TRUE(ib7seam::boxes().empty());
}

// A goods name is shown in the stock and block messages as it stands, whatever it holds;
// a kit whose stock its components cannot give (every table state cell taken) has none.
TEST_F(StockCheckTest, MessagesShowTheNameAsItStandsAndAKitOfUnknownStockIsShort)
{
    const auto rename = [this](std::int32_t goods, const QString& name) {
        z4go(hTowHurt, cardRec(goods));
        z4lockCurrent(hTowHurt);
        z4writeStr(name, hTowHurt, 4);
        z4flush(hTowHurt);
    };
    const QString a = QStringLiteral("Śruba %1 M6 (%2)"), blocked = QStringLiteral("Farba %1");
    rename(ids::goodsA, a);
    rename(ids::goodsBlocked, blocked);
    const auto message = [](const char* text, const QString& name, const char* poz) {
        return QString::fromUtf8(text)
            .replace(QStringLiteral("<name>"), name)
            .replace(QStringLiteral("<poz>"), QString::fromLatin1(poz));
    };
    ib7seam::setDefault(IB7_OK);
    setStock(ids::goodsA, ids::magShop, "10", "3");
    ASSERT_EQ(dok__New(QStringLiteral("W"), 0), 0);
    OpenDok.IDM = ids::magShop;
    stored(ids::goodsA, "0", "5");
    EXPECT_EQ(tow__CheckStan(1, true, true), 0);
    EXPECT_EQ(onlyBox(64),
              message("W magazynie jest zbyt mało dyspozycyjnych jednostek towaru '<name>' (poz.<poz>) "
                      "aby wykonać przeprowadzaną operację.",
                      a, "1"));
    ASSERT_EQ(dok__New(QStringLiteral("V"), 0), 0);
    OpenDok.dokFlags = 4;
    stored(ids::goodsBlocked, "2", "2");
    EXPECT_EQ(tow__CheckBlocked(QStringLiteral("V"), ids::magMain, true), -1);
    EXPECT_EQ(onlyBox(16),
              message("Towar (usługa) '<name>' (poz. <poz>) posiada blokadę i nie można zapisać go na "
                      "bieżącym dokumencie.",
                      blocked, "1"));

    // The kit: 2 x A + 3 x B, plenty of both in the main warehouse.
    ASSERT_EQ(dok__New(QStringLiteral("W"), 0), 0);
    OpenDok.dokFlags = 0;
    line(ids::goodsKit, "1.60", "2");
    ASSERT_NE(dokLines[1].bits & 4, 0);
    EXPECT_EQ(tow__CheckStan(1, true, true), -1);
    std::vector<std::int16_t> cells;
    for (std::int16_t c = db4StateSave(hTowKpl); c != 0; c = db4StateSave(hTowKpl)) cells.push_back(c);
    ib7seam::clearBoxes(); // the beep of the last cell asked for
    const std::int16_t refused = tow__CheckStan(1, true, true);
    const QString shown = onlyBox(64);
    for (auto c = cells.rbegin(); c != cells.rend(); ++c) db4StateLoad(*c);
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(shown, trtext::stockShortAvailable.arg(QStringLiteral("Zestaw montażowy"), QStringLiteral("1")));
    EXPECT_EQ(dokLines[1].qty, Money());
}

TEST_F(StockCheckTest, LinesBeforeASave)
{
    const QString stop = QStringLiteral("\n") + trtext::saveStopped;
    struct LineCase {
        std::int32_t goods;
        const char *price, *qty;
        std::int32_t srcDok = 0;
        bool deleted = false;
        std::int32_t lineRec = 0;
    };
    struct Case {
        const char* kind;
        int totalsMode, keepZeroQty;
        std::vector<LineCase> lines;
        int answer; // to a question, 0 none expected
        std::int32_t result;
        QString text;
        std::int32_t countAfter;
    };
    const Case cases[] = {
        // The same goods item from two receipts passes; without sources it stops the save.
        {"V", 0, 0, {{ids::goodsA, "1", "1", 30}, {ids::goodsA, "1", "2", 31}}, 0, 2, {}, 2},
        {"V",
         0,
         0,
         {{ids::goodsA, "1", "1"}, {ids::goodsB, "1", "1"}, {ids::goodsA, "1", "2"}},
         0,
         0,
         trtext::goodsTwice.arg(1).arg(3),
         3},
        // A line of price 0 is removed after the question, or the save waits.
        {"V",
         1,
         0,
         {{ids::goodsA, "0", "1"}, {ids::goodsB, "1", "1"}},
         IB7_YES,
         -1,
         trtext::removeInvalidLines.arg(2).arg(1),
         1},
        {"V",
         1,
         0,
         {{ids::goodsA, "0", "1"}, {ids::goodsB, "1", "1"}},
         IB7_NO,
         0,
         trtext::removeInvalidLines.arg(2).arg(1),
         2},
        {"V", 0, 0, {}, 0, 0, trtext::noGoods + stop, 0},
        {"V", 1, 0, {{ids::goodsA, "0", "1"}}, 0, 0, trtext::noGoodsAfterRemoval + stop, 1},
        // A stored deleted line stays for the save to delete; a new one goes.
        {"V",
         0,
         0,
         {{ids::goodsA, "1", "1"}, {ids::goodsB, "1", "0", 0, true, 5}, {ids::goodsKit, "1", "0", 0, true}},
         0,
         -2,
         {},
         2},
        {"V", 0, 1, {{ids::goodsA, "1", "1"}, {ids::goodsB, "1", "0"}}, IB7_NO, 0, trtext::zeroQtyLines.arg(1), 2},
        {"V", 0, 1, {{ids::goodsA, "1", "1"}, {ids::goodsB, "1", "0"}}, IB7_YES, 2, trtext::zeroQtyLines.arg(1), 2},
    };
    int n = 0;
    for (const Case& c : cases) {
        ++n;
        ASSERT_EQ(dok__New(QString::fromLatin1(c.kind), 0), 0);
        OpenDok.prof.totalsMode = static_cast<std::int16_t>(c.totalsMode);
        OpenDok.prof.keepZeroQty = static_cast<std::int16_t>(c.keepZeroQty);
        OpenDok.prof.allowRepeat = 0;
        for (const LineCase& l : c.lines) {
            DokLine& d = line(l.goods, l.price, l.qty);
            d.srcDok = l.srcDok;
            d.deleted = l.deleted ? 1 : 0;
            d.lineRec = l.lineRec;
        }
        ib7seam::clearBoxes();
        ib7seam::setDefault(c.answer != 0 ? c.answer : IB7_OK);
        EXPECT_EQ(tow__CheckLines(true, true), c.result) << n;
        EXPECT_EQ(dokLines.count, c.countAfter) << n;
        if (c.text.isEmpty()) {
            EXPECT_TRUE(ib7seam::boxes().empty()) << n;
        } else {
            ASSERT_FALSE(ib7seam::boxes().empty()) << n;
            EXPECT_EQ(ib7seam::boxes()[0].title, c.text) << n;
        }
    }
    // A correction whose lines all stay as their sources.
    ASSERT_EQ(dok__New(QStringLiteral("A"), 0), 0);
    line(ids::goodsA, "1", "2", dokSrcLines);
    ASSERT_EQ(tow__TakeOriginal(0, 0, ids::goodsA), 1);
    ib7seam::clearBoxes();
    ib7seam::setDefault(IB7_OK);
    EXPECT_EQ(tow__CheckLines(true, true), 0);
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_EQ(ib7seam::boxes()[0].title, trtext::noGoodsAfterCorrection + stop);
    dokLines[1].qty = m("1");
    EXPECT_EQ(tow__CheckLines(true, true), 1);
}

class ReservationTest : public StockCheckTest {
protected:
    // A saved document of the shop with its line of goods A, not approved yet.
    void reserving(const char* kind, const char* typ, std::int32_t idf, double qty, std::int32_t mag = ids::magShop)
    {
        appendDok({kind, typ, idf, 0, mag, "00000", "20991230"});
        appendLine({idf, 1, ids::goodsA, qty, 1, "", "", "", mag});
    }
};

TEST_F(ReservationTest, AvailableIsPhysicalLessReserved)
{
    setStock(ids::goodsA, ids::magShop, "10", "10");
    reserving("W", "S---", 80, 4);
    EXPECT_EQ(chk4Rezerwacja(QString(), ids::magShop, ids::goodsA), 1);
    EXPECT_EQ(available(ids::goodsA, ids::magShop), m("6"));
    EXPECT_EQ(chk4Rezerwacja(QString(), ids::magShop, ids::goodsA), 0); // right now

    reserving("H", "S---", 81, 1); // saved internal issues reserve
    reserving("K", "S-- ", 82, 2); // a stock correction down lowers only when approved
    reserving("W", "S---", 83, 3, ids::magMain); // another warehouse
    reserving("V", "SWS-", 84, 5); // an invoice and its issue share their lines: once
    appendDok({"W", "SVS-", 84, 0, ids::magShop, "00000", "20991230"});
    appendDok({"W", "Z---", 85, 0, ids::magShop}); // approved
    appendLine({85, 1, ids::goodsA, 7, 1, "", "", "", ids::magShop});
    reserving("W", "S---", 86, 9); // deleted
    z4lockCurrent(hDokument);
    z4delete(hDokument);
    z4flush(hDokument);
    EXPECT_EQ(chk4Rezerwacja(QString(), ids::magShop, ids::goodsA), 1);
    EXPECT_EQ(available(ids::goodsA, ids::magShop), m("0")); // 10 - 4 - 1 - 5
    Money a, p;
    tm4Stan(QString(), ids::magShop, ids::goodsA, a, p);
    EXPECT_EQ(p, m("10"));
    EXPECT_EQ(chk4Rezerwacja(QString(), ids::magShop, 999), 0); // no stock record
}

// The recount reads the warehouse's documents that may still reserve, through their tag:
// every kind in every state pair, each document with one piece of goods A. The tag holds
// every document whose stock effect is a reservation (available stock lowered, physical
// not) and leaves out the approved sales with their issue, the approved issues and every
// kind that never reserves; the recount counts exactly the reserving ones.
TEST_F(ReservationTest, TheTagOfReservingDocumentsHoldsEveryOneThatReserves)
{
    setStock(ids::goodsA, ids::magShop, "1000", "1000");
    const QString kinds = QStringLiteral("VRGACBIDTUPJWNEOYZSFH9KLXQM");
    std::set<std::int32_t> reserves, final;
    std::int32_t idf = 100;
    for (const QChar kind : kinds)
        for (const char first : {'S', 'Z', '-', ' '})
            for (const char third : {'S', 'Z', '-', ' ', '+'}) {
                const QByteArray typ = QByteArray(1, first) + 'W' + QByteArray(1, third) + '-';
                const QByteArray k = QString(kind).toLatin1();
                reserving(k.constData(), typ.constData(), ++idf, 1);
                // The effect of the kind's pattern for the state pair, as a save applies it.
                const QString pattern = dok__ModMagPattern(QString(kind));
                const QString state = first == ' ' ? QStringLiteral("S") : QString(QLatin1Char(first));
                const int triple = dok__ModMagTriple((state + QLatin1Char(third)).trimmed());
                const QString effect = pattern.isEmpty() || triple <= 0 ? QString() : pattern.mid((triple - 1) * 3, 2);
                if (effect == QLatin1String("-#")) reserves.insert(idf);
                if (QStringLiteral("VRG").contains(kind) && first == 'Z' && third == 'Z') final.insert(idf);
                if (QStringLiteral("WEO").contains(kind) && first == 'Z') final.insert(idf);
                if (QStringLiteral("PDZK").contains(kind)) final.insert(idf);
            }
    std::set<std::int32_t> tagged;
    const QString key = dbf4keyDokMTyp(fl4.branchId, ids::magShop, QString(), QString());
    for (std::int16_t r = z4seek(hDokument, QStringLiteral("DokRez"), key);
         r == 0 && z4keyValue(hDokument).startsWith(key); r = z4skip(hDokument, 1))
        tagged.insert(z4readLong(hDokument, 2));
    ASSERT_FALSE(reserves.empty());
    for (const std::int32_t d : reserves) EXPECT_TRUE(tagged.count(d)) << d;
    for (const std::int32_t d : final) EXPECT_FALSE(tagged.count(d)) << d;
    EXPECT_EQ(chk4Rezerwacja(QString(), ids::magShop, ids::goodsA), 1);
    EXPECT_EQ(available(ids::goodsA, ids::magShop),
              m("1000") - m(QByteArray::number(qint64(reserves.size())).constData()));
}

TEST_F(ReservationTest, AWriteRefusedIsToldNotCounted)
{
    setStock(ids::goodsA, ids::magShop, "10", "10");
    reserving("W", "S---", 80, 4);
    cb::code4lockDelay(dbEngine, 1);
    ASSERT_EQ(tm4Seek(QString(), ids::magShop, ids::goodsA), 0);
    const std::int32_t rec = z4recNo(hTowMag);
    PeerProcess peer;
    startPeer(peer);
    ASSERT_EQ(peer.ask("open"), "opened 1");
    ASSERT_EQ(peer.ask(QStringLiteral("lock TOW_MAG %1").arg(rec)), "locked 0");
    ib7seam::setDefault(IB7_OK);
    ib7seam::clearBoxes();
    EXPECT_EQ(chk4Rezerwacja(QString(), ids::magShop, ids::goodsA), 0);
    EXPECT_EQ(available(ids::goodsA, ids::magShop), m("10"));
    EXPECT_EQ(onlyBox(48), trtext::reservationNotWritten.arg(ids::goodsA).arg(ids::magShop));
    ASSERT_EQ(peer.ask("unlock"), "unlocked");
    EXPECT_EQ(chk4Rezerwacja(QString(), ids::magShop, ids::goodsA), 1);
    EXPECT_EQ(available(ids::goodsA, ids::magShop), m("6"));
}

} // namespace

namespace {

class StockRecountTest : public StockCheckTest {
protected:
    // A receipt history line of goods A: received, and already issued from it.
    void received(std::int32_t mag, double qty, double issued)
    {
        static int idf = 200;
        append(hTowDok,
               {{"IDLAN", fl4.branchId},
                {"IDF", ++idf},
                {"POZ", 1},
                {"IDT", ids::goodsA},
                {"IDM", mag},
                {"CDATA", QStringLiteral("45000")},
                {"PM", QStringLiteral("+H")},
                {"ILOSC", qty},
                {"EXVAL", issued},
                {"CENA", 1.0}});
    }
    Money physical(std::int32_t mag)
    {
        Money a, p;
        tm4Stan(QString(), mag, ids::goodsA, a, p);
        return p;
    }
    // The seeded stock of A: 100 in the main warehouse, 10 in the shop, 5 under stocktaking.
    void history()
    {
        setStock(ids::goodsA, ids::magMain, "100", "97"); // 3 reserved
        received(ids::magMain, 30, 10); // 20 on hand
        received(ids::magShop, 10, 0);
        appendLot(300, 1, ids::goodsA, 40, "", 0); // 40 unsold
    }
};

TEST_F(StockRecountTest, StockAndLotsBackToTheHistory)
{
    history();
    EXPECT_EQ(chk4Stan(QString(), 0, ids::goodsA), 3); // main, stocktaking, the lots
    EXPECT_EQ(physical(ids::magMain), m("20"));
    EXPECT_EQ(available(ids::goodsA, ids::magMain), m("17")); // the reservation kept
    EXPECT_EQ(physical(ids::magShop), m("10"));
    EXPECT_EQ(physical(ids::magStocktaking), Money());
    EXPECT_EQ(roz4Rest(QString(), ids::goodsA), m("30"));
    EXPECT_EQ(chk4Stan(QString(), 0, ids::goodsA), 0);
    EXPECT_TRUE(ib7seam::boxes().empty());
}

TEST_F(StockRecountTest, AKitHasNoStockOfItsOwnToRecount)
{
    // The kit's stock is its components' (2 x A, 3 x B) and its history is empty: the
    // recount finds nothing to put right, again and again, and writes nothing.
    history();
    Money available, before;
    tm4Stan(QString(), ids::magMain, ids::goodsKit, available, before);
    ASSERT_GT(before, Money());
    ASSERT_EQ(tm4Seek(QString(), ids::magMain, ids::goodsKit), 0);
    const double record = z4readDouble(hTowMag, z4fieldNumber(hTowMag, QStringLiteral("ILOSC")));
    EXPECT_EQ(chk4Stan(QString(), 0, ids::goodsKit), 0);
    EXPECT_EQ(chk4Stan(QString(), 0, ids::goodsKit), 0);
    Money after;
    tm4Stan(QString(), ids::magMain, ids::goodsKit, available, after);
    EXPECT_EQ(after, before);
    ASSERT_EQ(tm4Seek(QString(), ids::magMain, ids::goodsKit), 0);
    EXPECT_EQ(z4readDouble(hTowMag, z4fieldNumber(hTowMag, QStringLiteral("ILOSC"))), record);
    EXPECT_TRUE(ib7seam::boxes().empty());
}

TEST_F(StockRecountTest, OneWarehouseAndTheLotsOfAll)
{
    history();
    EXPECT_EQ(chk4Stan(QString(), ids::magShop, ids::goodsA), 1); // the shop is right: only the lots
    EXPECT_EQ(physical(ids::magMain), m("100"));
    EXPECT_EQ(roz4Rest(QString(), ids::goodsA), m("30"));
    EXPECT_EQ(chk4Stan(QString(), ids::magMain, ids::goodsA), 1);
    EXPECT_EQ(physical(ids::magMain), m("20"));
}

TEST_F(StockRecountTest, WritesRefusedAreToldNotCounted)
{
    history();
    cb::code4lockDelay(dbEngine, 1);
    ASSERT_EQ(tm4Seek(QString(), ids::magMain, ids::goodsA), 0);
    const std::int32_t stock = z4recNo(hTowMag);
    ASSERT_EQ(z4seek(hTowPz, QStringLiteral("TPzIDF"), fl4.branchId + QStringLiteral("0000300")), 0);
    const std::int32_t lot = z4recNo(hTowPz);
    PeerProcess peer;
    startPeer(peer);
    ASSERT_EQ(peer.ask("open"), "opened 1");
    ASSERT_EQ(peer.ask(QStringLiteral("lock TOW_MAG %1").arg(stock)), "locked 0");
    ASSERT_EQ(peer.ask(QStringLiteral("lock TOW_PZ %1").arg(lot)), "locked 0");
    ib7seam::setDefault(IB7_OK);
    ib7seam::clearBoxes();
    EXPECT_EQ(chk4Stan(QString(), 0, ids::goodsA), 1); // only the stocktaking warehouse
    ASSERT_EQ(ib7seam::boxes().size(), 2u);
    EXPECT_EQ(ib7seam::boxes()[0].title, trtext::stockNotWritten.arg(ids::goodsA).arg(ids::magMain));
    EXPECT_EQ(ib7seam::boxes()[1].title, trtext::lotsNotWritten.arg(ids::goodsA));
    EXPECT_EQ(physical(ids::magMain), m("100"));
    ASSERT_EQ(peer.ask("unlock"), "unlocked");
    ib7seam::clearBoxes();
    EXPECT_EQ(chk4Stan(QString(), 0, ids::goodsA), 2);
    EXPECT_EQ(physical(ids::magMain), m("20"));
    EXPECT_EQ(roz4Rest(QString(), ids::goodsA), m("30"));
}

} // namespace
