// The payments program as a real process beside a suite manager (the DDE double playing
// Solvshell): the refusals before any table opens, an unfinished document save that stops
// it, an engine error after the opens, a second copy, the state word a peer asks for, the
// end by the suite with its settings; and, in this process, the contractor the user stops
// on announced to the two peers (DDE doubles playing OSOBY and DUESBOOK).

#include "programs/Kasa/AA_EVENT.h"
#include "programs/Kasa/AP_INIT.h"

#include "uiext/MVTblFrm.h"

#include "trade/T_TRANS.h"
#include "trade/kasfields.h"
#include "trade/texts.h"
#include "trade/tests/station_work.h"
#include "trade/tests/trade_fixture.h"

#include "views/MV_G4.h"

#include "data/BQ_FMT.h"
#include "data/CB_LOCKS.h"
#include "data/CB_USER.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/dictionary.h"
#include "trade/T3_NAL.h"
#include "ui/FBmpFrm.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_PLGUT.h"
#include "ui/MV_TIMER.h"
#include "ui/T_ACCESS.h"

#include "programs/Kasa/tests/kasa_window.h"
#include "ui/tests/program_station.h"

#include "platform/forms/testing/formtester.h"
#include "platform/system/sysclock.h"
#include "platform/text/cp1250.h"
#include "platform/text/ini.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <unistd.h>

namespace {

using stationtest::bytesOf;
using stationtest::linkInto;
using stationtest::rightsWithout;
using stationtest::Station;
using stationtest::waitFor;

class KasStart : public stationtest::StationTest {
public:
    KasStart()
        : StationTest(
            {QStringLiteral(KASA_EXE), "Kasa", "SUITE_KAS_TRACE", "SUITE_KAS_FAULT", QStringLiteral(DDE_DOUBLE)})
    {
    }
    // ddetool on the station's DDE servers: its output, empty when it failed.
    static QString ddetool(const Station& s, const QStringList& args)
    {
        return s.ddetoolText(QStringLiteral(DDETOOL_EXE), args);
    }
    // Work of this process on the station's data folder before the program starts, as
    // another program of the workstation would have left it.
    static void seed(Station& s, const std::function<void()>& work)
    {
        tradetest::workOn(s.prog, QStringLiteral("TEMP"), work);
    }
};

// A document save of the documents program stopped half way: its journal left unfinished.
void halfSaved()
{
    ASSERT_EQ(z4appendStart(hDokument, 0), 0);
    z4writeStr(QStringLiteral("FV 1/2026"), hDokument, 11);
    const std::int32_t rec = z4append(hDokument);
    ASSERT_GT(rec, 0);
    z4flush(hDokument);
    ASSERT_EQ(tr4Begin(1, QStringLiteral("Zapis")), 0);
    ASSERT_EQ(tr4LogRec(hDokument, rec), 0);
    z4writeStr(QStringLiteral("ZMIENIONY"), hDokument, 11);
    z4flush(hDokument);
    ASSERT_EQ(tr4writeDataForTests(), 0);
}

TEST_F(KasStart, RefusalsTheUnfinishedDocumentSaveAndAnEngineError)
{
    struct Case {
        const char* what;
        QString user, rights, faults, title;
        bool opened;
        bool journal = false;
    };
    const Case cases[] = {
        {"no user", QString(), QString(), QString(),
         QStringLiteral("Brak danych użytkownika. Uruchomienie aplikacji wstrzymane."), false},
        {"no right 84", QStringLiteral("NOWAK"), rightsWithout({84}), QString(),
         QStringLiteral("wstrzymana - niewystarczające uprawnienia dostępu dla użytkownika!"), false},
        {"a document save left unfinished", QStringLiteral("NOWAK"), rightsWithout({}), QString(),
         trtext::journalStopDocuments, true, true},
        {"engine error", QStringLiteral("NOWAK"), rightsWithout({}), QStringLiteral("engine-error"),
         QStringLiteral("Nierozpoznany błąd nr.-70"), true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Station& s = station(QStringLiteral("s%1").arg(++n), QString(), c.user, c.rights, !c.user.isEmpty());
        if (c.journal) seed(s, halfSaved);
        s.start(c.faults);
        ASSERT_TRUE(s.ended());
        EXPECT_TRUE(s.boxed(c.title)) << s.firstModal().toStdString();
        EXPECT_EQ(s.anyOpen(), c.opened);
        EXPECT_FALSE(s.trace().contains(QStringLiteral("running")));
    }
}

// A cash save of this workstation stopped half way: the next start rolls it back and runs.
TEST_F(KasStart, AnUnfinishedCashSaveIsRolledBackByTheNextStart)
{
    Station& s = station(QStringLiteral("ws"));
    std::int32_t rec = 0;
    seed(s, [&rec] {
        ASSERT_EQ(z4appendStart(hKasa, 0), 0);
        z4writeStr(QStringLiteral("KP/1/2026"), hKasa, F_KS_NUMER);
        z4writeStr(QStringLiteral("K+N"), hKasa, F_KS_TYP);
        rec = z4append(hKasa);
        ASSERT_GT(rec, 0);
        z4flush(hKasa);
        ASSERT_EQ(tr4Begin(4, QStringLiteral("Zapis dokumentu KP")), 0);
        ASSERT_EQ(tr4LogRec(hKasa, rec), 0);
        z4writeStr(QStringLiteral("ZMIENIONY"), hKasa, F_KS_NUMER);
        z4flush(hKasa);
        ASSERT_EQ(tr4writeDataForTests(), 0);
    });
    s.start(QString(), QStringLiteral("default OK\n"));
    ASSERT_TRUE(s.up());
    EXPECT_TRUE(s.boxed(QStringLiteral("Wycofywanie zmian wprowadzonych przez niepoprawnie zapisany dokument")));
    seed(s, [rec] {
        ASSERT_EQ(z4go(hKasa, rec), 0);
        EXPECT_EQ(z4readStr(hKasa, F_KS_NUMER), QStringLiteral("KP/1/2026"));
    });
    ASSERT_TRUE(s.endBySuite(QStringLiteral(DDETOOL_EXE)));
}

TEST_F(KasStart, SecondCopyActivatesTheFirstThePeerAsksItsStateTheSuiteEndsIt)
{
    Station& s = station(QStringLiteral("ws"));
    QElapsedTimer clock;
    clock.start();
    s.start();
    ASSERT_TRUE(s.up());
    std::fprintf(stderr, "kasa: start to window %lld ms (empty data folder, tables made)\n",
                 static_cast<long long>(clock.elapsed()));
    QProcess second;
    QProcessEnvironment e = s.env(QString());
    e.insert(QStringLiteral("SUITE_KAS_TRACE"), s.file(QStringLiteral("trace2.log")));
    second.setProcessEnvironment(e);
    second.start(s.file(QStringLiteral("Kasa")), {});
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(s.file(QStringLiteral("trace2.log"))));
    EXPECT_EQ(s.proc.state(), QProcess::Running);
    // A peer asks for the state: no record in the main table, so it ends in "0".
    const QString topic = QStringLiteral("Kasa|PlugT");
    ASSERT_FALSE(ddetool(s, {QStringLiteral("execute"), topic, QStringLiteral("APP_STATE")}).isEmpty());
    const QString state = ddetool(s, {QStringLiteral("request"), topic, QStringLiteral("TalkMaster")});
    EXPECT_EQ(state, QStringLiteral("1100 0110|ok"));
    ASSERT_TRUE(s.endBySuite(QStringLiteral(DDETOOL_EXE)));
    EXPECT_EQ(s.trace().count(QStringLiteral("end")), 1);
    const QString ini = s.file(QStringLiteral("Solvshell.ini"));
    const QString own = QStringLiteral("Płatności - wpłaty i wypłaty");
    EXPECT_EQ(ini::readString(ini, own, QStringLiteral("NameWidth"), QString()), QStringLiteral("1500"));
    EXPECT_EQ(ini::readString(ini, own, QStringLiteral("NumeracjaGlobalna"), QString()), QStringLiteral("NIE"));
    const int y = ini::readString(ini, own, QStringLiteral("Y"), QString()).toInt();
    const int h = ini::readString(ini, own, QStringLiteral("Wysokość"), QString()).toInt();
    EXPECT_GT(h, 0);
    EXPECT_NEAR(double(y) / double(y + h), 0.6, 0.02);
}

// The two peers as DDE doubles on this process's runtime folder; the program's main table
// in this process: ten rows of one contractor passed within the delay announce him once.
TEST_F(KasStart, TenRowsOfOneContractorWithinTheDelayAnnounceHimOnceToEachPeer)
{
    const QString run = dir.filePath(QStringLiteral("run"));
    QDir().mkpath(run);
    QFile(run).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", run.toUtf8());
    const QString log = dir.filePath(QStringLiteral("peers.log"));
    std::vector<std::unique_ptr<QProcess>> peers;
    for (const char* name : {"OSOBY", "DUESBOOK"}) {
        const QString link = dir.filePath(QString::fromLatin1(name));
        linkInto(QStringLiteral(DDE_DOUBLE), link);
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        e.insert(QStringLiteral("SUITE_DOUBLE_LOG"), log);
        p->setProcessEnvironment(e);
        p->start(link, {});
        ASSERT_TRUE(p->waitForStarted(30000));
        peers.push_back(std::move(p));
    }
    ASSERT_TRUE(waitFor([&] { return bytesOf(log).count("READY") == 2; }));

    resetProgramForTests();
    ib7seam::enable();
    ib7seam::setDefault(IB7_OK);
    kasseam::resetForTests();
    tradetest::startWorkstation(dir.filePath(QStringLiteral("here")), QStringLiteral("TEMP"));
    a4setAllRights();
    kasInstall([] {
        if (!kasEndSteps()) appEndGoesOn();
    });
    pl7setProgramFolder(dir.path());
    b4_Enable(-1);
    int passes = 0;
    while (kas_OpenTables() != 0) ASSERT_LT(++passes, 60);
    slow4fillDefaults();
    nal4Init();
    const QString branch = fl4.branchId;
    ASSERT_EQ(z4appendStart(hOsoby, 0), 0);
    z4writeStr(branch, hOsoby, 1);
    z4writeLong(5, hOsoby, 2);
    z4writeStr(QStringLiteral("Biuro Rachunkowe Saldo"), hOsoby, 4);
    ASSERT_GT(z4append(hOsoby), 0);
    for (int i = 0; i < 12; ++i) {
        ASSERT_EQ(z4appendStart(hKasa, 0), 0);
        z4writeStr(branch, hKasa, F_KS_IDLAN);
        z4writeLong(5, hKasa, F_KS_IDDK);
        z4writeStr(fm4dayNumber(fm4dateValue(QStringLiteral("20260110")) + i), hKasa, F_KS_CDATA);
        z4writeStr(QStringLiteral("K+N"), hKasa, F_KS_TYP);
        z4writeLong(2, hKasa, F_KS_KONTO);
        z4writeDouble(10.0 + i, hKasa, F_KS_KWOTA);
        ASSERT_GT(z4append(hKasa), 0);
    }
    z4flush(0);
    ASSERT_TRUE(kastest::showMainWindow());
    MVTblFrm& w = *kasWindow();
    sysclock::setNow(QDateTime(QDate(2026, 1, 20), QTime(10, 0)));
    forms::testing::FormDriver d(w);
    kastest::clickFirstRow(d);
    for (int i = 0; i < 10; ++i) {
        d.key(Qt::Key_Down);
        sysclock::advanceMs(50);
        forms::testing::processEvents();
    }
    EXPECT_EQ(bytesOf(log).count("DKFIND"), 0) << "nothing before the delay";
    sysclock::advanceMs(800);
    const QByteArray expected = QStringLiteral("EVENT 130 DKFIND,%1,5").arg(branch).toUtf8();
    ASSERT_TRUE(waitFor([&] { return bytesOf(log).count(expected) == 2; }));
    // Both peers told once; passing more rows of the same name tells nobody again.
    d.key(Qt::Key_Down);
    sysclock::advanceMs(800);
    forms::testing::runTimersFor(200);
    EXPECT_EQ(bytesOf(log).count("DKFIND"), 2);
    EXPECT_EQ(kasseam::trace().count(QStringLiteral("sent OSOBY DKFIND,%1,5").arg(branch)), 1);

    sysclock::useRealTime();
    kasseam::resetForTests();
    tradetest::closeWorkstation();
    for (auto& p : peers) {
        p->kill();
        p->waitForFinished(10000);
    }
}

} // namespace
