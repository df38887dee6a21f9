// The reservation test on the seeded data set: unapproved documents collected backwards to
// the first approved one, every stock record compared and put right, both reports byte
// for byte (clock set), a table that cannot grow; the reserving kinds against the rule of
// a save's reservation.

#include "programs/checkup/AP_REZ.h"

#include "trade/dokkinds.h"
#include "trade/tests/trade_fixture.h"

#include "platform/text/cp1250.h"

#include <tuple>

using namespace tradetest;

namespace {

class Reservations : public TradeFixture {
protected:
    void SetUp() override
    {
        TradeFixture::SetUp();
        rez4resetForTests();
        seedAll();
        ib7seam::setDefault(IB7_OK);
    }
    void TearDown() override
    {
        rez4resetForTests();
        TradeFixture::TearDown();
    }
    // A document dated 20991230 (unapproved "S", or approved "Z") with one line.
    void document(int idf, const char* kind, const char* typ, std::int32_t mag, std::int32_t goods, double qty)
    {
        const QString b = fl4.branchId;
        const std::int32_t rec = append(hDokument,
                                        {{"IDLAN", b},
                                         {"IDF", idf},
                                         {"IDM", mag},
                                         {"RDOK", QString::fromLatin1(kind)},
                                         {"TYP", QString::fromLatin1(typ)},
                                         {"NUMWEW", idf}});
        z4go(hDokument, rec);
        z4writeDate(QStringLiteral("20991230"), hDokument, 14);
        z4flush(hDokument);
        append(hTowDok, {{"IDLAN", b}, {"IDF", idf}, {"POZ", 1}, {"IDT", goods}, {"IDM", mag}, {"ILOSC", qty}});
    }
    QString report(const char* name)
    {
        QFile f(dataPath + name);
        return f.open(QIODevice::ReadOnly) ? cp1250::toUnicode(f.readAll()) : QStringLiteral("(none)");
    }
    Money dysp(std::int32_t rec)
    {
        z4go(hTowMag, rec);
        return Money::fromDouble(z4readDouble(hTowMag, 5)).value_or(Money());
    }
};

TEST_F(Reservations, CollectedCorrectedAndReported)
{
    // Order of DokCzas: #10 unapproved (never reached), #20 approved, then the unapproved
    // #30, a PZ #35 (no reservation), #40, #50.
    document(10, "V", "S---", ids::magMain, ids::goodsA, 100);
    document(20, "V", "Z---", ids::magMain, ids::goodsA, 7);
    document(30, "V", "S---", ids::magMain, ids::goodsA, 3);
    document(35, "P", "S---", ids::magMain, ids::goodsA, 50);
    document(40, "W", "S---", ids::magMain, ids::goodsA, 2);
    document(50, "G", "S---", ids::magShop, ids::goodsB, -3);
    // B in the shop: 9 in stock, 12 available; its documents' lines sum to -3, which
    // reserves nothing.
    ASSERT_EQ(tm4Seek(QString(), ids::magShop, ids::goodsB), 0);
    z4writeDouble(12, hTowMag, 5);
    z4flush(hTowMag);
    const QString b = fl4.branchId;
    append(hTowMag, {{"IDLAN", b}, {"IDM", ids::magMain}, {"IDT", 77}, {"ILOSC", 5.0}, {"DYSP", 4.0}});
    const std::int32_t orphan = append(hTowMag, {{"IDLAN", b}, {"IDM", 0}, {"IDT", ids::goodsA}});
    rez4Check();

    const QString list = "Lista towarow zarezerwowanych\r\nData utworzenia 15.03.2024, godz.10:00\r\n\r\n"
        + QString(100, '-')
        + "\r\n  Lp | Mag | IDT  | Nr tow | Nazwa towaru                  |Ile rez| Miejsce rezerwacji \r\n"
        + QString(100, '-') + "\r\n" + "   1 | 2   | 2     | B-200     " + QString("Nakrętka M6").leftJustified(30)
        + "|    -3 | niezatw. Paragon\r\n" + "   2 | 1   | 1     | A-100     " + QString("Śruba M6").leftJustified(30)
        + "|     5 | niezatw. WZ, niezatw. Faktura\r\n";
    EXPECT_EQ(report("RES_LIST.LOG"), list);
    const QString updates = "Lista towarow z niepoprawna rezerwacja\r\nData utworzenia 15.03.2024, godz.10:00\r\n"
                            "Rezerwacje zostały skorygowane!\r\n\r\n\r\n"
        + QString(86, '-')
        + "\r\n  Lp | Mag | IDT  | Nr tow | Nazwa towaru                  |Rez z TM|Rez licz|TM-licz| \r\n"
        + QString(86, '-') + "\r\n" + "   1 | 1   | 1     | A-100     " + QString("Śruba M6").leftJustified(30)
        + "|      0 |      5 |    -5 |\r\n" + "   2 | 2   | 2     | B-200     "
        + QString("Nakrętka M6").leftJustified(30) + "|     -3 |      0 |    -3 |\r\n"
        + "   3 | (problem z wyszukaniem w TH)\r\n";
    EXPECT_EQ(report("RES_UPD.LOG"), updates);
    // A's reservation of 5, B's available stock down to its physical, the
    // unknown item's record put right too; the record without a warehouse deleted.
    EXPECT_EQ(dysp(1), Money::fromWhole(95));
    ASSERT_EQ(tm4Seek(QString(), ids::magShop, ids::goodsB), 0);
    EXPECT_EQ(Money::fromDouble(z4readDouble(hTowMag, 5)).value(), Money::fromWhole(9));
    EXPECT_EQ(dysp(orphan - 1), Money::fromWhole(5));
    const std::int16_t hidden = z4hideDeleted(hTowMag, 0);
    z4go(hTowMag, orphan);
    EXPECT_NE(z4deleted(hTowMag), 0);
    z4hideDeleted(hTowMag, hidden);
    ASSERT_FALSE(ib7seam::boxes().empty());
    const auto& notice = ib7seam::boxes().back();
    EXPECT_EQ(notice.title, "Testowanie i korekta rezerwacji została zakończona pomyślnie!");
    EXPECT_EQ(notice.description,
              "3 rezerwacji zostało skorygowanych.\r\n\r\nLista rezerwacji w pliku: " + fl4.dataFolder
                  + "RES_LIST.LOG\r\n Lista korekt w pliku: " + fl4.dataFolder + "RES_UPD.LOG");

    // A second run finds every reservation right.
    ib7seam::clearBoxes();
    rez4Check();
    EXPECT_TRUE(ib7seam::boxes().back().description.startsWith(
        "Żaden towar nie wymagał korekty - wszystkie rezerwacje są poprawne!"));
}

TEST_F(Reservations, ATableThatCannotGrowLosesTheLinesThatDoNotFit)
{
    document(30, "V", "S---", ids::magMain, ids::goodsA, 3);
    document(40, "W", "S---", ids::magShop, ids::goodsB, 2);
    rez4refuseGrowthFrom(1);
    rez4Check();
    int refused = 0;
    for (const auto& box : ib7seam::boxes()) refused += box.title.startsWith("tab_AddElem() < 0");
    EXPECT_EQ(refused, 1);
    // The walk goes backwards: B's line took the one entry, A's found none.
    EXPECT_EQ(rez4Reserved(ids::goodsB, ids::magShop), Money::fromWhole(2));
    EXPECT_EQ(rez4Reserved(ids::goodsA, ids::magMain), Money());
}

TEST_F(Reservations, TwoLinesOfOneItemAddUp)
{
    document(30, "W", "S---", ids::magMain, ids::goodsA, 2);
    append(hTowDok,
           {{"IDLAN", fl4.branchId},
            {"IDF", 30},
            {"POZ", 2},
            {"IDT", ids::goodsA},
            {"IDM", ids::magMain},
            {"ILOSC", 3.0}});
    EXPECT_EQ(rez4Collect(), 1);
    EXPECT_EQ(rez4Reserved(ids::goodsA, ids::magMain), Money::fromWhole(5));
    EXPECT_EQ(rez4Reserved(ids::goodsA, ids::magShop), Money());
}

// The kinds that reserve here against what a saved, unapproved document of the kind does
// to the stock (available lowered, physical not): the kinds on which the two differ.
TEST_F(Reservations, TheReservingKindsAgainstTheSavesRule)
{
    QStringList differ;
    for (const QChar k : QStringLiteral("QXVRACGBDUPWYONEZITSHJFKL")) {
        const QString kind(k);
        const QString pattern = dok__ModMagPattern(kind);
        const int triple = dok__ModMagTriple(QStringLiteral("S"));
        const bool saveReserves = !pattern.isEmpty() && triple > 0 && pattern.mid((triple - 1) * 3, 2) == "-#";
        if (saveReserves != rez4IsReserving(kind)) differ << kind + (saveReserves ? "+" : "-");
    }
    // "K" (KM) is counted here though its save does not reserve; "L" (Prot.Lik.) reserves on
    // its save but is not counted here. Both lists kept as they stand.
    EXPECT_EQ(differ, (QStringList{"K-", "L+"}));
}

} // namespace
