// Both search programs as real processes, started as the suite starts them: from the
// program folder beside a suite manager (the DDE double), on a data folder another
// workstation keeps writing; the suite manager's end broadcast ends each, and the end
// writes the window place and, for the goods search, the options word as it was loaded; an
// engine error after the opens ends the program with its box.

#include "trade/seekprogram.h"

#include "ui/tests/program_station.h"

#include "platform/testsupport/peer.h"
#include "platform/text/ini.h"

#include <gtest/gtest.h>

namespace {

using stationtest::Station;

struct Run {
    QString section;
    const char* table; // the table the program opens
    QString written; // StOpcje after the end ("" none)
};

void runBesideTheSuite(stationtest::StationTest& t, const Run& r)
{
    Station& s = t.station(QStringLiteral("ws"));
    // Another workstation makes the tables and holds them open throughout.
    testsupport::PeerProcess peer;
    ASSERT_TRUE(peer.start(QStringLiteral("trade_peer"), {s.prog, QStringLiteral("STAN2")}));
    ASSERT_EQ(peer.readLine().value_or(QString()), QStringLiteral("ready"));
    ASSERT_EQ(peer.ask(QStringLiteral("open")), QStringLiteral("opened 1"));
    ASSERT_EQ(peer.ask(QStringLiteral("goods-add 1 Zeszyt A5")), QStringLiteral("goods-added 1"));
    s.start();
    ASSERT_TRUE(s.up());
    EXPECT_TRUE(s.trace().contains(QStringLiteral("open %1 1").arg(QString::fromLatin1(r.table))))
        << s.trace().join(QLatin1Char(',')).toStdString();
    // The running program holds nothing the other workstation writes.
    EXPECT_EQ(peer.ask(QStringLiteral("goods-name 1 Zeszyt A4")), QStringLiteral("named 0"));
    EXPECT_EQ(peer.ask(QStringLiteral("lock OSOBY 0")).left(7), QStringLiteral("locked "));
    ASSERT_TRUE(s.endBySuite(QStringLiteral(DDETOOL_EXE)));
    EXPECT_EQ(s.trace().count(QStringLiteral("end")), 1);
    EXPECT_TRUE(s.modalBoxes().empty()) << s.firstModal().toStdString();
    const QString ini = s.file(QStringLiteral("Solvshell.ini"));
    EXPECT_EQ(ini::readString(ini, r.section, QStringLiteral("StOpcje"), QString()), r.written);
    // The window's first place: below the suite's bar, half the screen (800 pixels) wide.
    EXPECT_GT(ini::readString(ini, r.section, QStringLiteral("Y"), QString()).toInt(), 0);
    EXPECT_GE(ini::readString(ini, r.section, QStringLiteral("Szerokość"), QString()).toInt(), 6000);
    EXPECT_EQ(peer.finish(), 0);
    // An engine error after the opens: its box, and the program ends.
    s.start(QStringLiteral("engine-error"));
    ASSERT_TRUE(s.ended());
    EXPECT_TRUE(s.boxed(QStringLiteral("Nierozpoznany błąd nr.-70"))) << s.firstModal().toStdString();
    EXPECT_TRUE(s.trace().contains(QStringLiteral("end")));
    EXPECT_FALSE(s.trace().contains(QStringLiteral("running")));
}

class GoodsFindStart : public stationtest::StationTest {
public:
    GoodsFindStart()
        : StationTest({QStringLiteral(GOODSFIND_EXE), "goodsfind", "SUITE_GF_TRACE", "SUITE_GF_FAULT",
                       QStringLiteral(DDE_DOUBLE)})
    {
    }
};

class PartyFindStart : public stationtest::StationTest {
public:
    PartyFindStart()
        : StationTest({QStringLiteral(PARTYFIND_EXE), "partyfind", "SUITE_PF_TRACE", "SUITE_PF_FAULT",
                       QStringLiteral(DDE_DOUBLE)})
    {
    }
};

TEST_F(GoodsFindStart, EndedByTheSuiteWithItsOptionsAsLoaded)
{
    runBesideTheSuite(*this, {sk4goodsSection(), "TOW_HURT", QStringLiteral("1")});
}

TEST_F(PartyFindStart, EndedByTheSuiteKeepingNoOptions)
{
    runBesideTheSuite(*this, {sk4partySection(), "OSOBY", QString()});
}

} // namespace
