// The warehouse list on a real MAGAZYNY: the control record and warehouse 1 of a new
// table, also with two workstations starting at once on a fresh data set; the list by
// number and by name with its texts; lookups of active and inactive warehouses; flags;
// and the change counter, seen by another workstation at its first use after 10 seconds
// of the suite clock.

#include "trade_fixture.h"

#include <QFile>

using namespace tradetest;
using testsupport::PeerProcess;

namespace {

class Mag : public TradeFixture {
protected:
    // Every record of MAGAZYNY: "IDLAN|IDM|INDEKS|NAZWA|ULNR|FLAGS|KONTO|RABAT".
    QStringList records()
    {
        QStringList out;
        const std::int32_t back = z4recNo(hMagazyny);
        for (std::int32_t r = 1; r <= z4recCount(hMagazyny); ++r) {
            z4go(hMagazyny, r);
            QStringList f;
            for (int n : {1, 2, 3, 4, 5, 11, 12, 10}) f << z4readText(hMagazyny, n).trimmed();
            out << f.join('|');
        }
        if (back > 0) z4go(hMagazyny, back);
        return out;
    }
    QStringList texts(int layout)
    {
        QStringList out;
        int cursor = 0;
        for (QString t = mag4NextText(cursor, layout); !t.isEmpty(); t = mag4NextText(cursor, layout)) out << t;
        return out;
    }
    void seed()
    {
        seedWarehouses();
        append(hMagazyny,
               {{"IDLAN", QStringLiteral("C")}, {"IDM", 7}, {"INDEKS", 1}, {"NAZWA", QStringLiteral("Filia")}});
    }
};

TEST_F(Mag, ANewTableGetsItsControlRecordAndTheMainWarehouseOnce)
{
    EXPECT_EQ(mag4InitTable(), 0);
    const QStringList made = {"@|000|0|1|Dane kontrolne|CNT|0|", "B|001|1|Główny||00|2|0%"};
    EXPECT_EQ(records(), made);
    EXPECT_EQ(mag4Counter(), 1);
    EXPECT_EQ(mag4ControlRec(), 1);
    EXPECT_EQ(trtext::mainWarehouse, "Główny");
    // The next start finds them.
    mag4resetForTests();
    EXPECT_EQ(mag4InitTable(), 0);
    EXPECT_EQ(records(), made);
    EXPECT_EQ(mag4ControlRec(), 1);
    // A spoilt counter starts again at 1 in the same record.
    ASSERT_EQ(z4go(hMagazyny, 1), 0);
    z4writeStr("0", hMagazyny, 4);
    z4flush(hMagazyny);
    mag4resetForTests();
    EXPECT_EQ(mag4InitTable(), 0);
    EXPECT_EQ(records(), made);
    EXPECT_EQ(mag4Counter(), 1);
    // A table with warehouses of its own gets no "Główny".
    fl4closeAll();
    QFile::remove(dataPath + "MAGAZYNY.DBF");
    QFile::remove(dataPath + "MAGAZYNY.CDX");
    ASSERT_NE(openInPasses([] { return dbf4openMagazyny(hMagazyny, 0); }), 0);
    append(hMagazyny, {{"IDLAN", fl4.branchId}, {"IDM", 5}, {"INDEKS", 5}, {"NAZWA", QStringLiteral("Piąty")}});
    mag4resetForTests();
    EXPECT_EQ(mag4InitTable(), 0);
    EXPECT_EQ(records(), QStringList({"B|005|5|Piąty|||0|", "@|000|0|1|Dane kontrolne|CNT|0|"}));
}

// Two workstations starting at once on a fresh data set: MAGAZYNY exists and holds nothing.
// Each is held where it found the records missing, then both go on at once.
TEST_F(Mag, TwoWorkstationsStartingAtOnceMakeOneControlRecordAndOneMainWarehouse)
{
    fl4closeAll();
    hMagazyny = 0;
    PeerProcess a, b;
    startPeer(a, "STAN2");
    startPeer(b, "STAN3");
    for (PeerProcess* p : {&a, &b}) ASSERT_EQ(p->ask("mag-open"), "mag-opened 1");
    for (PeerProcess* p : {&a, &b}) ASSERT_EQ(p->ask("mag-init-held"), "held");
    for (PeerProcess* p : {&a, &b}) p->send("go");
    for (PeerProcess* p : {&a, &b}) {
        EXPECT_EQ(p->readLine().value_or(""), "mag-init 0");
        EXPECT_EQ(p->finish(), 0);
    }
    ASSERT_NE(openInPasses([] { return dbf4openMagazyny(hMagazyny, 0); }), 0);
    EXPECT_EQ(records(), QStringList({"@|000|0|1|Dane kontrolne|CNT|0|", "B|001|1|Główny||00|2|0%"}));
}

TEST_F(Mag, TheListByNumberAndByNameWithItsTexts)
{
    seed();
    // Not prepared: nothing to read.
    int cursor = 0;
    EXPECT_EQ(mag4NextText(cursor, 0), "");
    EXPECT_EQ(mag4Refresh(), -1);
    mag4SetOrder(true);
    EXPECT_EQ(mag4State(), 1);
    // By number: the program's branch only, without the inactive warehouse.
    EXPECT_EQ(texts(0),
              QStringList({"1.  Główny", "2.  Sklep  (00-950 Warszawa, Długa 5)", "4.  Hurtownia  (Polna 1)"}));
    EXPECT_EQ(mag4State(), 2);
    EXPECT_EQ(texts(1),
              QStringList({"1.  Główny \t", "2.  Sklep \t00-950 Warszawa, Długa 5", "4.  Hurtownia \tPolna 1"}));
    const MagEntry& shop = mag4Entries()[1];
    EXPECT_EQ(shop.branch, "B");
    EXPECT_EQ(shop.IDM, 2);
    EXPECT_EQ(shop.INDEKS, 2);
    EXPECT_EQ(shop.tel, "22 555 01 02");
    EXPECT_EQ(shop.flags, "00");
    std::int32_t idm = -1, number = -1;
    cursor = 1;
    EXPECT_EQ(mag4Next(cursor, idm, number), "Główny");
    EXPECT_EQ(idm, 1);
    EXPECT_EQ(mag4Next(cursor, idm, number), "Sklep");
    EXPECT_EQ(mag4Next(cursor, idm, number), "Hurtownia");
    EXPECT_EQ(number, 4);
    EXPECT_EQ(mag4Next(cursor, idm, number), "");
    EXPECT_EQ(idm, 0);
    EXPECT_EQ(number, 0);

    // By name: every branch, in upper-case name order.
    mag4SetOrder(false);
    EXPECT_EQ(texts(0), QStringList({"Filia", "Główny", "Hurtownia  (Polna 1)", "Sklep  (00-950 Warszawa, Długa 5)"}));
    // Each change of order loads the list again: a warehouse added meanwhile is there.
    append(hMagazyny, {{"IDLAN", fl4.branchId}, {"IDM", 8}, {"INDEKS", 8}, {"NAZWA", QStringLiteral("Ósmy")}});
    mag4SetOrder(true);
    EXPECT_EQ(mag4State(), 1);
    EXPECT_EQ(mag4Entries().size(), 4u);
    EXPECT_EQ(mag4Entries().back().name, "Ósmy");
    append(hMagazyny, {{"IDLAN", fl4.branchId}, {"IDM", 9}, {"INDEKS", 9}, {"NAZWA", QStringLiteral("Dziewiąty")}});
    // The table's own order, range and place are left as they were.
    QString tag = "MgIDM";
    ASSERT_EQ(z4setRange(hMagazyny, 1, tag, "B", "B"), 0);
    ASSERT_EQ(z4skip(hMagazyny, 1), 0);
    const std::int32_t rec = z4recNo(hMagazyny);
    mag4Reload(false);
    EXPECT_EQ(mag4State(), 2);
    EXPECT_EQ(mag4Entries().size(), 6u);
    EXPECT_EQ(dbRanges[hMagazyny].tag, "MgIDM");
    EXPECT_EQ(dbRanges[hMagazyny].mode, 1);
    EXPECT_EQ(z4recNo(hMagazyny), rec);
}

TEST_F(Mag, ActiveAndInactiveWarehousesAreFoundByIdAndByNumber)
{
    seed();
    std::int32_t idm = 0, number = 0;
    QString name;
    EXPECT_EQ(mag4Find("B", idm, number, name), -1); // not prepared
    mag4SetOrder(true);
    struct Case {
        const char* branch;
        std::int32_t idm, number;
        std::int16_t result;
        std::int32_t idmOut, numberOut;
        const char* name;
    };
    const Case cases[] = {
        {"B", 2, 0, 0, 2, 2, "Sklep"},
        {"B", 0, 4, 0, 4, 4, "Hurtownia"},
        {"B", 3, 0, 0, 3, 3, "Magazyn zamknięty"}, // inactive: from the table
        {"B", 0, 3, 0, 3, 3, "Magazyn zamknięty"},
        {"C", 7, 0, 0, 7, 1, "Filia"},
        {"C", 0, 1, 0, 7, 1, "Filia"},
        {"B", 6, 0, 2, 6, 0, ""}, // no such warehouse: the seek's result
        {"B", 0, 0, -1, 0, 0, ""},
    };
    for (const Case& c : cases) {
        idm = c.idm;
        number = c.number;
        name.clear();
        EXPECT_EQ(mag4Find(c.branch, idm, number, name), c.result) << c.branch << c.idm << c.number;
        EXPECT_EQ(idm, c.idmOut);
        EXPECT_EQ(number, c.numberOut);
        EXPECT_EQ(name, QString::fromUtf8(c.name));
    }
    EXPECT_TRUE(mag4IsActive("B", 2));
    EXPECT_TRUE(mag4IsActive("B", 4)); // under stocktaking, still active
    EXPECT_FALSE(mag4IsActive("B", 3));
    EXPECT_FALSE(mag4IsActive("C", 2));
}

TEST_F(Mag, FlagsOfAWarehouse)
{
    seed();
    EXPECT_EQ(mag4Flag("B", 4, 1), "1");
    EXPECT_EQ(mag4Flag("B", 3, 1), "2");
    EXPECT_EQ(mag4Flag("B", 2, 2), "0");
    EXPECT_EQ(mag4Flag("B", 2, 4), "0"); // blank
    EXPECT_EQ(mag4Flag("B", 6, 1), "");
    // Written at its position, padded with "0"; the caller writes the record.
    EXPECT_EQ(mag4SetFlag("B", 2, "1x", 4), "1");
    EXPECT_EQ(mag4FlagCur(4), "1");
    EXPECT_EQ(mag4SetFlagCur(" ", 1), "0");
    EXPECT_EQ(mag4SetFlag("B", 6, "1", 1), "");
    z4flush(hMagazyny);
    EXPECT_TRUE(records().contains("B|002|2|Sklep|Długa 5|0001|2|5%"));
}

TEST_F(Mag, AnotherStationsChangeIsSeenAtTheFirstUseAfterTenSeconds)
{
    seedWarehouses();
    mag4SetOrder(true);
    ASSERT_EQ(texts(0).size(), 3);
    PeerProcess peer;
    startPeer(peer);
    ASSERT_EQ(peer.ask("open"), "opened 1");
    ASSERT_EQ(peer.ask("mag-init"), "mag-init 0");
    ASSERT_EQ(peer.ask("mag-rename 2 Sklep firmowy"), "renamed 0");
    ASSERT_EQ(peer.ask("mag-touch"), "touched 0");
    std::int32_t idm = 2, number = 0;
    QString name;
    sysclock::advanceMs(9999);
    ASSERT_EQ(mag4Find("B", idm, number, name), 0);
    EXPECT_EQ(name, "Sklep");
    EXPECT_EQ(mag4Counter(), 1);
    sysclock::advanceMs(1);
    ASSERT_EQ(mag4Find("B", idm, number, name), 0);
    EXPECT_EQ(name, "Sklep firmowy");
    EXPECT_EQ(mag4Counter(), 2);
    // The next check is 10 seconds later again.
    ASSERT_EQ(peer.ask("mag-rename 2 Sklep"), "renamed 0");
    ASSERT_EQ(peer.ask("mag-touch"), "touched 0");
    sysclock::advanceMs(5000);
    EXPECT_FALSE(mag4IsActive("B", 9));
    EXPECT_EQ(mag4Entries()[1].name, "Sklep firmowy");
    sysclock::advanceMs(5000);
    EXPECT_TRUE(mag4IsActive("B", 2));
    EXPECT_EQ(mag4Entries()[1].name, "Sklep");
    EXPECT_EQ(peer.finish(), 0);
}

TEST_F(Mag, TouchMovesTheCounterAndKeepsThePlace)
{
    EXPECT_EQ(mag4Touch(), -1); // no control record known yet
    seedWarehouses();
    ASSERT_EQ(z4go(hMagazyny, 3), 0);
    EXPECT_EQ(mag4Touch(), 0);
    EXPECT_EQ(z4recNo(hMagazyny), 3);
    EXPECT_EQ(records().first(), "@|000|0|2|Dane kontrolne|CNT|0|");
    ASSERT_EQ(z4go(hMagazyny, 1), 0);
    z4writeStr("999999", hMagazyny, 4);
    z4flush(hMagazyny);
    EXPECT_EQ(mag4Touch(), 0);
    EXPECT_EQ(records().first(), "@|000|0|1|Dane kontrolne|CNT|0|");
    // The record there is no longer the control record.
    ASSERT_EQ(z4go(hMagazyny, 1), 0);
    z4writeStr("XNT", hMagazyny, 11);
    z4flush(hMagazyny);
    EXPECT_EQ(mag4Touch(), -3);
}

} // namespace
