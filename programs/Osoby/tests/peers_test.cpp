// The contractors program beside the receivables and payments programs, both real
// processes on one data folder and one runtime folder with a suite manager: the rows the
// user runs over here reach them once, the receivables program first; a peer's word of
// another contractor over this program's topic moves the contractors' grid and the
// settlement window there, of the contractor already current changes nothing; the
// payments program's rows moved by keys bring both to the contractor stopped at.

#include "programs/Osoby/tests/os_fixture.h"

#include "trade/PaqFrm.h"

#include "ui/MV_PLGUT.h"
#include "ui/PlugFrm.h"
#include "ui/tests/program_station.h"

#include "platform/forms/links.h"
#include "platform/testsupport/peer.h"

namespace {

using stationtest::Station;

class OsBesidePeers : public stationtest::StationTest {
public:
    OsBesidePeers()
        : StationTest(
            {QStringLiteral(KASA_EXE), "Kasa", "SUITE_KAS_TRACE", "SUITE_KAS_FAULT", QStringLiteral(DDE_DOUBLE)})
    {
    }
    void TearDown() override
    {
        if (dues.state() != QProcess::NotRunning) {
            dues.kill();
            dues.waitForFinished(10000);
        }
        StationTest::TearDown();
    }
    QProcess dues;
};

QStringList linesOf(const QString& path, const QString& prefix)
{
    QStringList r;
    for (const QString& l : QString::fromUtf8(stationtest::bytesOf(path)).split(u'\n', Qt::SkipEmptyParts))
        if (l.startsWith(prefix)) r << l;
    return r;
}

TEST_F(OsBesidePeers, TheRowsRunOverHereReachThePeersOnceAndAPeerMovesTheGrid)
{
    Station& s = station(QStringLiteral("ws"));
    forms::testing::app();
    resetProgramForTests();
    ib7seam::enable();
    ib7seam::setDefault(IB7_OK);
    osseam::resetForTests();
    tradetest::startWorkstation(s.prog, QStringLiteral("TEMP2"));
    a4setAllRights();
    osInstall([] {
        if (!osEndSteps()) appEndGoesOn();
    });
    ostest::openAsTheStart();
    slow4fillDefaults();
    const QString branch = fl4.branchId;
    // Twelve contractors, each with a payment and a receivable.
    std::vector<std::int32_t> recs;
    for (int id = 1; id <= 12; ++id) {
        recs.push_back(tradetest::appendContractor(
            branch, id, 100 + id, QStringLiteral("Kontrahent %1").arg(id, 2, 10, QLatin1Char('0')), QString()));
        tradetest::append(hKasa,
                          {{"IDLAN", branch},
                           {"IDDK", id},
                           {"TYP", "K+N"},
                           {"KONTO", 2},
                           {"KWOTA", 10.0 + id},
                           {"CDATA", fm4dayNumber(fm4dateValue(QStringLiteral("20260110")))}});
        tradetest::appendDue(branch, {id, 20.0 + id, 0, QStringLiteral("20260320")});
    }
    z4flush(0);
    // The peers: the payments program as the station's program, the receivables program
    // beside it on the same folders.
    s.start();
    ASSERT_TRUE(s.up());
    stationtest::linkInto(QStringLiteral(DUESBOOK_EXE), s.file(QStringLiteral("duesbook")));
    const QString duesTrace = s.file(QStringLiteral("dues_trace.log"));
    QProcessEnvironment e = s.env(QString());
    e.insert(QStringLiteral("SUITE_DUES_TRACE"), duesTrace);
    e.insert(QStringLiteral("SUITE_IB7_LOG"), s.file(QStringLiteral("dues_box.log")));
    dues.setProcessEnvironment(e);
    dues.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    dues.start(s.file(QStringLiteral("duesbook")), {});
    ASSERT_TRUE(dues.waitForStarted(30000));
    ASSERT_TRUE(stationtest::waitFor([&] { return !linesOf(duesTrace, QStringLiteral("running")).isEmpty(); }));
    // This program speaks to them, and serves its own topic.
    qputenv("XDG_RUNTIME_DIR", s.run.toUtf8());
    pl7setProgramFolder(s.prog);
    forms::setLinkApplication(QStringLiteral("Osoby"));
    plugLoad();
    slow4cacheGroup(branch, 6);
    slow4reload();
    os_WindowAsTheStartMakesIt();
    os_DefMenus();
    os_DefIcons();
    os_DefTable();
    ASSERT_GT(os_PaintGrid(1), 0);
    MVTblFrm& w = *osWindow();
    kb7formLoad(w);
    tim7setTimer(*w.Timer1);
    w.move(0, 0, 14000, 6000);
    w.show(0);
    w.arrange();
    forms::testing::settle();
    sysclock::setNow(QDateTime(QDate(2026, 3, 16), QTime(10, 0)));
    forms::testing::FormDriver d(w);
    forms::Grid& g = *w.DTable1;
    // Ten rows in less than the delay: one announcement, of the tenth.
    gridroad::clickRow(d, g, 1);
    for (int i = 0; i < 9; ++i) d.key(QStringLiteral("DTable"), 1, Qt::Key_Down);
    sysclock::advanceMs(800);
    const QString tenth = QStringLiteral("DKFIND,%1,10").arg(branch);
    const QString kasaTrace = s.file(QStringLiteral("trace.log"));
    ASSERT_TRUE(stationtest::waitFor([&] {
        forms::testing::processEvents();
        return !linesOf(kasaTrace, QStringLiteral("dde DKFIND")).isEmpty()
            && !linesOf(duesTrace, QStringLiteral("dde DKFIND")).isEmpty();
    }));
    EXPECT_EQ(linesOf(duesTrace, QStringLiteral("dde DKFIND")).front(), QStringLiteral("dde ") + tenth);
    EXPECT_EQ(linesOf(kasaTrace, QStringLiteral("dde DKFIND")).front(), QStringLiteral("dde ") + tenth);
    QStringList sent;
    for (const QString& l : osseam::trace())
        if (l.startsWith(QStringLiteral("sent "))) sent << l;
    EXPECT_EQ(sent, QStringList({QStringLiteral("sent DUESBOOK ") + tenth, QStringLiteral("sent KASA ") + tenth}));
    // What the payments program says of its current contractor over this program's own
    // topic: the contractor already current here moves nothing; another one moves the grid
    // and the settlement window there.
    os_Command(QStringLiteral("=PERSONINFO"));
    const int top = g.topRow(), row = g.row();
    auto tell = [&](int id) {
        QString out;
        const QString text = QStringLiteral("DKFIND,%1,%2").arg(branch).arg(id);
        QProcess tool;
        QProcessEnvironment te = QProcessEnvironment::systemEnvironment();
        te.insert(QStringLiteral("XDG_RUNTIME_DIR"), s.run);
        tool.setProcessEnvironment(te);
        tool.start(QStringLiteral(DDETOOL_EXE), {QStringLiteral("execute"), QStringLiteral("Osoby|PlugT"), text});
        // This process answers the tool while it waits.
        return stationtest::waitFor([&] {
                   forms::testing::processEvents();
                   return tool.state() == QProcess::NotRunning;
               })
            && tool.exitCode() == 0 && osseam::trace().contains(QStringLiteral("dde ") + text);
    };
    ASSERT_TRUE(tell(10));
    EXPECT_EQ(g.topRow(), top);
    EXPECT_EQ(g.row(), row);
    EXPECT_EQ(g4rowRecNo(osTable, 0), recs[9]);
    ASSERT_TRUE(tell(3));
    EXPECT_EQ(g4rowRecNo(osTable, 0), recs[2]);
    EXPECT_EQ(g.row(), 1);
    EXPECT_EQ(paqFrm().contractorRec, recs[2]);
    // The payments program's user moves down its rows by keys: once its delay has passed it
    // tells this program of the contractor he stopped at, and the grid and the settlement
    // window go there.
    testsupport::PeerProcess kasa;
    kasa.setServeEvents(true);
    ASSERT_TRUE(kasa.start(QStringLiteral("kasa_peer"), {s.prog, QStringLiteral("TEMP3"), QStringLiteral("KOWALSKI")},
                           {QStringLiteral("XDG_RUNTIME_DIR=") + s.run}));
    ASSERT_EQ(kasa.readLine().value_or(QString()), QStringLiteral("ready"));
    ASSERT_EQ(kasa.ask(QStringLiteral("window")), QStringLiteral("window 1"));
    const QString seventh = QStringLiteral("DKFIND,%1,7").arg(branch);
    ASSERT_EQ(kasa.ask(QStringLiteral("down 6")), QStringLiteral("announced ") + seventh);
    EXPECT_TRUE(osseam::trace().contains(QStringLiteral("dde ") + seventh));
    EXPECT_EQ(g4rowRecNo(osTable, 0), recs[6]);
    EXPECT_EQ(g.row(), 1);
    EXPECT_EQ(paqFrm().contractorRec, recs[6]);
    forms::testing::settle();
    forms::testing::saveScreenshot(w, QStringLiteral("osoby_followed_kasa"));
    forms::testing::saveScreenshot(paqFrm(), QStringLiteral("osoby_followed_kasa_settlement"));
    EXPECT_EQ(kasa.finish(), 0);
    // Its own row moved here, this program tells the peers in turn once its delay has passed
    // (nothing is left queued for after the end).
    sysclock::advanceMs(800);
    EXPECT_TRUE(stationtest::waitFor([&] {
        forms::testing::processEvents();
        return osseam::trace().contains(QStringLiteral("sent KASA ") + seventh);
    }));
    Roz_Hide();
    sysclock::useRealTime();
    // The suite ends: the peers and this program alike.
    ASSERT_TRUE(s.endBySuite(QStringLiteral(DDETOOL_EXE)));
    EXPECT_TRUE(stationtest::waitFor([&] { return osseam::trace().contains(QStringLiteral("end")); }));
    EXPECT_TRUE(dues.state() == QProcess::NotRunning || dues.waitForFinished(30000));
    osseam::resetForTests();
    if (dbEngine) tradetest::closeWorkstation();
}

} // namespace
