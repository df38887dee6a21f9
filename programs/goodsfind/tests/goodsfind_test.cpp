// The goods search window as the goods search program runs it, over the tables of a real
// data folder with the optional fields "Autor" (NAZWA2) and "Kolor" (POLE1): the hits of
// each field, the stock and price columns, the search button's conditions, a long scan
// stopped and continued while another workstation writes goods and contractors, goods
// appended meanwhile found by a continuation, and the options word kept only by F12.

#include "trade/T_SEEKTH.h"
#include "trade/seekprogram.h"

#include "trade/tests/seek_window.h"
#include "trade/tests/trade_fixture.h"

#include "data/BQ_FILE.h"
#include "ui/MV_UTILS.h"

#include "platform/forms/screen.h"
#include "platform/forms/testing/formtester.h"
#include "platform/testsupport/peer.h"
#include "platform/text/cp1250.h"

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class GoodsFind : public tradetest::TradeFixture {
protected:
    SeekTh* f = nullptr;
    std::unique_ptr<SeekWindow> w;
    int ended = 0;
    QString ini;

    // Goods "Kartka n" after the fixture's goods (a scan of many records).
    virtual int cards() const { return 0; }

    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("DANE"))));
        {
            QFile def(dir.filePath(QStringLiteral("DANE/Tow_Hurt.def")));
            ASSERT_TRUE(def.open(QIODevice::WriteOnly));
            def.write(cp1250::fromUnicode(
                QStringLiteral("[Nazwa2]\nNazwa=Autor\nDługość=20\n[Pole1]\nNazwa=Kolor\nDługość=10\n")));
        }
        tradetest::TradeFixture::SetUp();
        tradetest::seedWarehouses();
        tradetest::seedGoods();
        tradetest::seedContractors();
        struct Goods {
            int id;
            const char* nrt;
            const char* name;
            const char* name2;
            const char* colour;
            double wholesale, retail;
        };
        const Goods goods[] = {
            {10, "T-10", "Teczka ŻÓŁTA", "", "", 4.92, 6.15},
            {11, "Z-11", "Zeszyt A5", "Zeszyt szkolny", "żółty", 2.46, 3.69},
            {12, "B-12", "Blok rysunkowy", "Zeszytowy format", "", 1.23, 1.85},
        };
        for (const Goods& g : goods)
            tradetest::append(hTowHurt,
                              {{"IDLAN", fl4.branchId},
                               {"IDT", g.id},
                               {"NRT", QString::fromUtf8(g.nrt)},
                               {"NAZWA", QString::fromUtf8(g.name)},
                               {"NAZWA2", QString::fromUtf8(g.name2)},
                               {"POLE1", QString::fromUtf8(g.colour)},
                               {"CENAB", g.wholesale},
                               {"CENADETB", g.retail}});
        for (int i = 1; i <= cards(); ++i)
            tradetest::append(hTowHurt,
                              {{"IDLAN", fl4.branchId},
                               {"IDT", 100 + i},
                               {"NRT", QStringLiteral("K%1").arg(i)},
                               {"NAZWA", QStringLiteral("Kartka %1").arg(i)}});
        z4flush(hTowHurt);
        tradetest::append(hTowMag,
                          {{"IDLAN", fl4.branchId},
                           {"IDM", tradetest::ids::magMain},
                           {"IDT", 12},
                           {"ILOSC", 2.5},
                           {"DYSP", 2.5},
                           {"FLAGS", QStringLiteral("0")}});
        z4flush(hTowMag);
        fl4closeAll();
        ini = dir.filePath(QStringLiteral("Solvshell.ini"));
        fl4.iniPath = ini;
        ut7setOwnSection(sk4goodsSection());
        fl4.ownSection = sk4goodsSection();
        sk4seam::resetForTests();
        sk4programSeam::resetForTests();
        sk4programInstall([this] {
            ++ended;
            fl4writeWindow();
        });
        start();
    }
    void TearDown() override
    {
        w.reset();
        sk4seam::resetForTests();
        tradetest::TradeFixture::TearDown();
    }
    // The program's start after its settings: the options word, the window, the tables.
    void start()
    {
        w.reset();
        sk4ReadOptions(ini, sk4goodsSection());
        fl4.winX = 300;
        fl4.winY = 0;
        fl4.winWidth = 4890;
        fl4.winHeight = 6000;
        ASSERT_NE(sk4programWindow(true), nullptr);
        int passes = 0;
        while (sk4goodsfindTables() != 0) ASSERT_LT(++passes, 20);
        sk4Ready();
        f = sk4Form();
        ASSERT_NE(f, nullptr);
        w = std::make_unique<SeekWindow>(*f);
    }
    QString option() const { return ut7iniGet(sk4goodsSection(), QStringLiteral("StOpcje"), QStringLiteral("?"), ini); }
};

TEST_F(GoodsFind, TheWindowAndWhenItsSearchCanStart)
{
    EXPECT_EQ(f->caption(), QStringLiteral("Przeszukiwanie kartoteki towarów (8 pozycji)"));
    EXPECT_EQ(f->Key[2]->caption(), QStringLiteral("&Następne &20"));
    EXPECT_EQ(f->Key[3]->caption(), QStringLiteral("&Zamknij  (F12)"));
    EXPECT_EQ(f->SeekCheck[1]->caption(), QStringLiteral("Szukaj w &polu 'Autor'"));
    EXPECT_EQ(f->SeekCheck[2]->caption(), QStringLiteral("Szukaj w &polu 'Kolor'"));
    EXPECT_FALSE(f->SeekCheck[3]->visible()); // POLE2 not defined
    EXPECT_EQ(f->SeekCheck[12]->caption(), QStringLiteral("ceny detaliczne"));
    EXPECT_EQ(f->DTable->cellText(0, 3), QStringLiteral("Autor"));
    EXPECT_EQ(f->DTable->colWidth(3), 1210);
    // The default options word: names only.
    EXPECT_EQ(f->SeekCheck[0]->value(), 1);
    EXPECT_EQ(f->SeekCheck[1]->value(), 0);
    EXPECT_EQ(f->activeControl(), f->Text1);
    EXPECT_FALSE(f->Key[1]->enabled()); // no text
    w->k.type(QStringLiteral("Text1"), -1, QStringLiteral("  "));
    EXPECT_FALSE(f->Key[1]->enabled()); // blanks only
    w->k.type(QStringLiteral("Text1"), -1, QStringLiteral("m6"));
    EXPECT_TRUE(f->Key[1]->enabled());
    w->box(0, false);
    EXPECT_FALSE(f->Key[1]->enabled()); // no field box
    w->box(11, true);
    EXPECT_FALSE(f->Key[1]->enabled()); // the stock box is no field
    w->box(2, true);
    EXPECT_TRUE(f->Key[1]->enabled());
    // Too small a window grows back to its least size.
    f->move(600, 450, 3000, 2000);
    forms::testing::settle();
    EXPECT_GE(f->width(), 4905);
    EXPECT_GE(f->height(), 3000);
}

TEST_F(GoodsFind, TheNumberColumnHoldsAWholeNumberOnceTheWindowIsWide)
{
    // A narrow window keeps the least number column for the names; widened to half the
    // screen, the column holds all 14 digits of NRT and the names take the rest.
    forms::Grid& g = *f->DTable;
    EXPECT_EQ(g.colWidth(1), 600);
    const int narrowGrid = g.width(), narrowNames = g.colWidth(2);
    f->setWidth(9600);
    const QFontMetrics fm(g.widget()->font());
    EXPECT_GE(forms::Screen::toPixelsX(g.colWidth(1)), fm.horizontalAdvance(QString(14, QLatin1Char('0'))) + 4);
    EXPECT_EQ(g.colWidth(2) - narrowNames, g.width() - narrowGrid - (g.colWidth(1) - 600));
}

TEST_F(GoodsFind, HitsOfEachFieldWithStockAndPrice)
{
    struct Case {
        const char* text;
        std::vector<int> on, off; // boxes ticked and cleared before the search
        QStringList listed;
    };
    const Case cases[] = {
        // Lower case finds Polish capitals; the wholesale price by default.
        {"żółt", {0}, {1, 2, 11, 12}, {QStringLiteral("1 T-10 Teczka ŻÓŁTA||4,92")}},
        {"żółt",
         {0, 2},
         {},
         {QStringLiteral("1 T-10 Teczka ŻÓŁTA||4,92"), QStringLiteral("2 Z-11 Zeszyt A5|Zeszyt szkolny|2,46")}},
        // A text in the second name only; a name and second name both holding it listed once.
        {"zeszyt",
         {1},
         {0, 2},
         {QStringLiteral("1 Z-11 Zeszyt A5|Zeszyt szkolny|2,46"),
          QStringLiteral("2 B-12 Blok rysunkowy|Zeszytowy format|1,23")}},
        {"zeszyt",
         {0, 1},
         {},
         {QStringLiteral("1 Z-11 Zeszyt A5|Zeszyt szkolny|2,46"),
          QStringLiteral("2 B-12 Blok rysunkowy|Zeszytowy format|1,23")}},
        {"zeszyt", {0}, {1}, {QStringLiteral("1 Z-11 Zeszyt A5|Zeszyt szkolny|2,46")}},
        {"zeszyt", {12}, {}, {QStringLiteral("1 Z-11 Zeszyt A5|Zeszyt szkolny|3,69")}},
        // Stock above 0 only: goods without stock go, the service stays without a stock,
        // the kit counts its components' stock.
        {"a",
         {11},
         {12},
         {QStringLiteral("1 A-100 Śruba M6  (115)||0,61"), QStringLiteral("2 B-200 Nakrętka M6  (69)||0,24"),
          QStringLiteral("3 U-001 Montaż||122,00"), QStringLiteral("4 K-300 Zestaw montażowy  (23)||1,95"),
          QStringLiteral("5 Z-500 Farba wycofana  (7)||12,20")}},
        {"a",
         {},
         {11},
         {QStringLiteral("1 A-100 Śruba M6||0,61"), QStringLiteral("2 B-200 Nakrętka M6||0,24"),
          QStringLiteral("3 U-001 Montaż||122,00"), QStringLiteral("4 K-300 Zestaw montażowy||1,95"),
          QStringLiteral("5 Z-500 Farba wycofana||12,20"), QStringLiteral("6 T-10 Teczka ŻÓŁTA||4,92"),
          QStringLiteral("7 Z-11 Zeszyt A5|Zeszyt szkolny|2,46")}},
        // A part of a unit in stock, written as the suite writes a number.
        {"blok", {11}, {}, {QStringLiteral("1 B-12 Blok rysunkowy  (2,5)|Zeszytowy format|1,23")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + QStringLiteral(" %1").arg(&c - cases).toStdString());
        for (int b : c.on) w->box(b, true);
        for (int b : c.off) w->box(b, false);
        w->search(QString::fromUtf8(c.text));
        EXPECT_EQ(w->rows(), c.listed);
        EXPECT_EQ(f->Panel0->floodPercent(), 100);
        EXPECT_TRUE(f->Key[2]->enabled());
        EXPECT_EQ(f->DTable->row(), 1);
        EXPECT_EQ(f->DTable->col(), 0);
    }
    EXPECT_FALSE(forms::testing::saveScreenshot(*f, QStringLiteral("goodsfind_hits")).isEmpty());
}

TEST_F(GoodsFind, TheOptionsWordIsKeptOnlyByTheCloseButtonOrF12)
{
    struct Case {
        const char* how;
        const char* stored; // StOpcje after the end
    };
    // The boxes changed to names, colour, stock and retail prices: 1 + 4 + 64 + 128.
    for (const Case& c : {Case{"close box", "1"}, Case{"F12", "197"}, Case{"again", "197"}}) {
        SCOPED_TRACE(c.how);
        if (std::string(c.how) != "again") {
            w->box(2, true);
            w->box(11, true);
            w->box(12, true);
        }
        if (std::string(c.how) == "close box")
            f->window()->close();
        else
            w->k.key(QStringLiteral("Text1"), -1, Qt::Key_F12);
        forms::testing::settle();
        EXPECT_EQ(ended, 1);
        EXPECT_EQ(option(), QString::fromLatin1(c.stored));
        // The next start reads the word into the boxes.
        resetProgramForTests();
        sk4programInstall([this] {
            ++ended;
            fl4writeWindow();
        });
        ended = 0;
        fl4closeAll();
        start();
        const int word = QString::fromLatin1(c.stored).toInt();
        EXPECT_EQ(f->SeekCheck[2]->value() == 1, (word & 4) != 0);
        EXPECT_EQ(f->SeekCheck[11]->value() == 1, (word & 64) != 0);
        EXPECT_EQ(f->SeekCheck[12]->value() == 1, (word & 128) != 0);
    }
}

class GoodsFindCards : public GoodsFind {
protected:
    int cards() const override { return 60; }
};

// Records 9 to 68 hold the cards. The scan is stopped at record 20 and goes on from the
// next record; another workstation renames a card and takes a contractor's lock while the
// scan runs and is answered at once; the card it appends after the end is found.
TEST_F(GoodsFindCards, StoppedContinuedAndNeverHoldingTheOthers)
{
    testsupport::PeerProcess peer;
    ASSERT_TRUE(peer.start(QStringLiteral("trade_peer"), {dir.path(), QStringLiteral("STAN2")}));
    ASSERT_EQ(peer.readLine().value_or(QString()), QStringLiteral("ready"));
    ASSERT_EQ(peer.ask(QStringLiteral("open")), QStringLiteral("opened 1"));
    std::vector<std::int32_t> examined;
    std::int32_t stopAt = 0;
    sk4seam::onRecord([&](std::int32_t rec) {
        examined.push_back(rec);
        if (rec == 20) {
            EXPECT_EQ(peer.ask(QStringLiteral("goods-name 21 Kartka zmieniona")), QStringLiteral("named 0"));
            EXPECT_EQ(peer.ask(QStringLiteral("lock OSOBY 1")), QStringLiteral("locked 0"));
            EXPECT_EQ(peer.ask(QStringLiteral("unlock")), QStringLiteral("unlocked"));
            EXPECT_EQ(f->Key[1]->caption(), QStringLiteral("&Stop"));
            EXPECT_FALSE(f->Key[2]->enabled());
            EXPECT_FALSE(forms::testing::saveScreenshot(*f, QStringLiteral("goodsfind_scan")).isEmpty());
            stopAt = rec;
            QTimer::singleShot(0, [this] { w->k.clickAt(w->k.placeOf(QStringLiteral("Key"), 1)); });
        }
    });
    w->search(QStringLiteral("kartka"));
    sk4seam::onRecord(nullptr);
    ASSERT_EQ(stopAt, 20);
    ASSERT_FALSE(examined.empty());
    EXPECT_LE(examined.back() - stopAt, 7); // ended at the next look at the window's events
    EXPECT_EQ(sk4Running(), 0);
    EXPECT_EQ(f->Key[1]->caption(), QStringLiteral("&Szukaj"));
    const QStringList first = w->rows();
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(first.front().section(QLatin1Char('|'), 0, 0), QStringLiteral("1 K1 Kartka 1"));
    const int listed = int(first.size());
    EXPECT_EQ(sk4Resume(), examined.back() + 1);
    // "Następne" from the record after the last one examined, numbering on; the card
    // renamed meanwhile is read as it stands now.
    w->press(2);
    QStringList next = w->rows();
    ASSERT_EQ(next.size(), 20);
    EXPECT_EQ(next.front().section(QLatin1Char('|'), 0, 0), QStringLiteral("%1 K%1 Kartka %1").arg(listed + 1));
    // On to the end, then another workstation appends a card: the next continuation finds it.
    for (int batch = 0; batch < 3 && f->Panel0->floodPercent() < 100; ++batch) w->press(2);
    EXPECT_EQ(f->Panel0->floodPercent(), 100);
    EXPECT_EQ(w->rows().back().section(QLatin1Char('|'), 0, 0), QStringLiteral("60 K60 Kartka 60"));
    EXPECT_TRUE(f->Key[2]->enabled());
    EXPECT_EQ(peer.ask(QStringLiteral("goods-add 900 Kartka dopisana")), QStringLiteral("goods-added 69"));
    w->press(2);
    EXPECT_EQ(w->rows(), QStringList{QStringLiteral("61 P900 Kartka dopisana||0")});
    EXPECT_EQ(peer.finish(), 0);
}

} // namespace
