// The ledger program's start and end as real processes beside a suite manager (the DDE
// double playing Solvshell): the refusals before any table opens, a table open failing
// once, an engine error after the opens, a second copy.

#include "programs/taxbook/AP_INIT.h"

#include "trade/tests/taxbook_fixture.h"

#include "data/DB_TEXT.h"

#include "ui/tests/program_station.h"

#include "platform/testsupport/peer.h"

#include <QFileInfo>
#include <QProcess>
#include <functional>
#include <gtest/gtest.h>

namespace {

using stationtest::rightsWithout;
using stationtest::Station;

const QString kTool = QStringLiteral(DDETOOL_EXE);

class TbStart : public stationtest::StationTest {
public:
    TbStart()
        : StationTest(
            {QStringLiteral(TAXBOOK_EXE), "taxbook", "SUITE_TB_TRACE", "SUITE_TB_FAULT", QStringLiteral(DDE_DOUBLE)})
    {
    }

protected:
    // The ledger's data set on the station, its local folder the peers' STAN1, with the
    // documents `more` adds.
    static void seedStation(Station& s, const std::function<void()>& more)
    {
        const QString data = s.prog + QStringLiteral("/DANE");
        stationtest::writeFile(
            s.file(QStringLiteral("Solvshell.ini")),
            cp1250::fromUnicode(QStringLiteral("[Solvanta]\r\nKatalogDanych=%1\\\r\nKatalogIndeksów=%1\\\r\n"
                                               "KatalogLokalny=%2\\STAN1\\\r\n")
                                    .arg(data, s.prog)));
        tradetest::startWorkstation(s.prog, QStringLiteral("STAN1"));
        a4User.USERNAME = QStringLiteral("ANNA");
        a4setAllRights();
        // The standard texts' table made first (making a table closes every table).
        ASSERT_NE(tradetest::openInPasses([] { return txt4open(QString(), 0); }), 0);
        fl4closeAll();
        ASSERT_TRUE(taxtest::seedLedger());
        more();
        tradetest::closeWorkstation();
        tradetest::resetModules();
    }
};

TEST_F(TbStart, RefusalsBeforeAnyTableAndFailuresAfterThem)
{
    struct Case {
        const char* what;
        QString user, rights, faults, title;
        bool opened, running;
    };
    const Case cases[] = {
        {"no user", QString(), QString(), QString(),
         QStringLiteral("Brak danych użytkownika. Uruchomienie aplikacji wstrzymane."), false, false},
        {"no right 120", QStringLiteral("NOWAK"), rightsWithout({120}), QString(),
         QStringLiteral("uruchomienia 'Księgi przychodów i rozchodów'"), false, false},
        {"an engine error", QStringLiteral("NOWAK"), rightsWithout({}), QStringLiteral("engine-error"),
         QStringLiteral("Nierozpoznany błąd nr.-70 przy otwieraniu danych."), true, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Station& s = station(QStringLiteral("s%1").arg(++n), QString(), c.user, c.rights, !c.user.isEmpty());
        s.start(c.faults);
        ASSERT_TRUE(s.ended());
        EXPECT_TRUE(s.boxed(c.title)) << s.firstModal().toStdString();
        EXPECT_EQ(s.anyOpen(), c.opened);
        EXPECT_FALSE(s.trace().contains(QStringLiteral("running")));
        // The preferences are read before the user's hand-off, whatever it answers.
        EXPECT_TRUE(s.trace().contains(QStringLiteral("preferences"))) << s.trace().join('|').toStdString();
    }
}

TEST_F(TbStart, AnOpenFailingOnceStartsAgainFromKpirThenASecondCopyActivatesTheFirst)
{
    Station& s = station(QStringLiteral("ws"));
    s.start(QStringLiteral("fail-once=OSOBY"));
    ASSERT_TRUE(s.up());
    const QStringList trace = s.trace();
    const int failed = trace.indexOf(QStringLiteral("open OSOBY 0"));
    ASSERT_GE(failed, 0) << trace.join('|').toStdString();
    EXPECT_EQ(trace.value(failed + 1), QStringLiteral("tables -1"));
    EXPECT_TRUE(trace.value(failed + 2).startsWith(QStringLiteral("open KPiR ")));
    EXPECT_TRUE(trace.contains(QStringLiteral("tables 0")));
    QProcess second;
    QProcessEnvironment e = s.env(QString());
    e.insert(QStringLiteral("SUITE_TB_TRACE"), s.file(QStringLiteral("trace2.log")));
    second.setProcessEnvironment(e);
    second.start(s.file(QStringLiteral("taxbook")), {});
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(s.file(QStringLiteral("trace2.log"))));
    EXPECT_EQ(s.proc.state(), QProcess::Running);
    ASSERT_TRUE(s.endBySuite(kTool));
    EXPECT_EQ(s.trace().count(QStringLiteral("end")), 1);
}

// A workstation whose posting (tax_peer) was killed in its operation, then the ledger
// started there: the journal rolled back before the ledger opens its window. A posting
// that is still running on the workstation is busy: the ledger starts beside it and
// leaves its journal alone, and the posting ends as it would have.
TEST_F(TbStart, AKilledPostingIsRolledBackALiveOneLeftAlone)
{
    Station& s = station(QStringLiteral("ws"));
    const QString data = s.prog + QStringLiteral("/DANE");
    QStringList recs;
    seedStation(s, [&recs] {
        for (int i = 1; i <= 3; ++i) {
            taxtest::Doc d;
            d.idf = 100 + i;
            d.lines = {{tradetest::ids::goodsA, 2, 10}};
            const std::int32_t rec = taxtest::addDoc(d);
            ASSERT_GT(rec, 0);
            recs << QString::number(rec);
        }
        // The windowless posting writes into the open month only.
        ASSERT_EQ(tb4OpenMonth(tb4Company, QStringLiteral("20240301"), false), 1);
    });
    const QString kpir = data + QStringLiteral("/KPiR.DBF"), dokument = data + QStringLiteral("/DOKUMENT.DBF");
    const auto kpirBefore = taxtest::rawRecords(kpir), dokumentBefore = taxtest::rawRecords(dokument);
    {
        testsupport::PeerProcess p;
        ASSERT_TRUE(p.start(QStringLiteral("tax_peer"), {s.prog, QStringLiteral("STAN1"), QStringLiteral("ANNA")},
                            {QStringLiteral("SUITE_KILL_POINT=post-mark:2")}));
        ASSERT_EQ(p.readLine().value_or(QString()), QStringLiteral("ready"));
        ASSERT_EQ(p.ask(QStringLiteral("open")), QStringLiteral("opened 1"));
        p.send(QStringLiteral("post ") + recs.join(QLatin1Char(' ')));
        EXPECT_TRUE(p.waitLine(QStringLiteral("posted")).isEmpty());
        p.waitForExit(20000);
        ASSERT_FALSE(p.running());
    }
    ASSERT_NE(taxtest::rawRecords(kpir).size(), kpirBefore.size());
    s.start(QString(), QStringLiteral("default OK\n"));
    ASSERT_TRUE(s.up());
    EXPECT_TRUE(s.boxed(QStringLiteral("Wycofywanie zmian")));
    EXPECT_TRUE(taxtest::sameOrRemoved(kpirBefore, taxtest::rawRecords(kpir)));
    EXPECT_EQ(taxtest::rawRecords(dokument), dokumentBefore);
    ASSERT_TRUE(s.endBySuite(kTool));

    // A live posting: begun and kept open while the ledger starts.
    testsupport::PeerProcess live;
    ASSERT_TRUE(live.start(QStringLiteral("tax_peer"), {s.prog, QStringLiteral("STAN1"), QStringLiteral("ANNA")}));
    ASSERT_EQ(live.readLine().value_or(QString()), QStringLiteral("ready"));
    ASSERT_EQ(live.ask(QStringLiteral("open")), QStringLiteral("opened 1"));
    ASSERT_EQ(live.ask(QStringLiteral("begin")), QStringLiteral("begun 0"));
    QFile::remove(s.file(QStringLiteral("trace.log")));
    QFile::remove(s.file(QStringLiteral("box.log")));
    s.start();
    ASSERT_TRUE(s.up());
    EXPECT_TRUE(s.modalBoxes().empty());
    EXPECT_EQ(live.ask(QStringLiteral("end")), QStringLiteral("ended 0"));
    ASSERT_TRUE(s.endBySuite(kTool));
    live.finish();
}

// The ledger's table cut inside its last record: its open drops the broken record (the
// header fix) while the index still names it, so the start's first read of the ledger
// fails. The start ends after the data layer's box, whether the user goes on there (Yes)
// or ends (End); the whole records stay as they were.
TEST_F(TbStart, ALedgerCutInsideItsLastRecordEndsTheStartAfterTheFirstBox)
{
    int n = 0;
    for (const char* script : {"default Yes\n", "End\n"}) {
        SCOPED_TRACE(script);
        Station& s = station(QStringLiteral("cut%1").arg(++n));
        seedStation(s, [] {
            ASSERT_EQ(tb4OpenMonth(tb4Company, QStringLiteral("20240301"), false), 1);
            ASSERT_GT(tb4SumsRow(tb4Company, QStringLiteral("20240301"), 0, true), 0);
            z4flush(hKpir);
        });
        const QString kpir = s.prog + QStringLiteral("/DANE/KPiR.DBF");
        const auto before = taxtest::rawRecords(kpir);
        ASSERT_GE(before.size(), 2u);
        {
            QFile f(kpir);
            ASSERT_TRUE(f.resize(f.size() - 40)); // the end mark and 39 bytes of the last record
        }
        s.start(QString(), QString::fromLatin1(script));
        ASSERT_TRUE(s.ended());
        EXPECT_FALSE(s.trace().contains(QStringLiteral("running")));
        const auto boxes = s.modalBoxes();
        ASSERT_EQ(boxes.size(), 1u) << s.firstModal().toStdString();
        EXPECT_TRUE(boxes.front().title.contains(QStringLiteral("Błąd w trakcie operowania na danych.")))
            << boxes.front().title.toStdString();
        EXPECT_EQ(taxtest::rawRecords(kpir), std::vector<QByteArray>(before.begin(), before.end() - 1));
    }
}

// The automatic posting of 300 documents stopped dead (SIGKILL) after the 150th entry,
// before its commit; another workstation then tries to post and is held off by the
// section the dead run still holds; the next start rolls the whole run back: no entry,
// no posted mark, the sums rows as they were.
TEST_F(TbStart, AKilledAutomaticPostingIsRolledBackWhole)
{
    Station& s = station(QStringLiteral("ws"));
    const QString data = s.prog + QStringLiteral("/DANE");
    seedStation(s, [] {
        for (int i = 1; i <= 300; ++i) {
            taxtest::Doc d;
            d.idf = 1000 + i;
            const QByteArray date = QStringLiteral("202403%1").arg(1 + i % 28, 2, 10, QLatin1Char('0')).toLatin1();
            d.date = date.constData();
            d.lines = {{tradetest::ids::goodsA, 1, 10.0 + i}};
            ASSERT_GT(taxtest::addDoc(d), 0);
        }
        ASSERT_EQ(tb4OpenMonth(tb4Company, QStringLiteral("20240301"), false), 1);
        ASSERT_GT(tb4SumsRow(tb4Company, QStringLiteral("20240301"), 0, true), 0);
        z4flush(hKpir);
    });
    const QString kpir = data + QStringLiteral("/KPiR.DBF"), dokument = data + QStringLiteral("/DOKUMENT.DBF");
    const auto kpirBefore = taxtest::rawRecords(kpir), dokumentBefore = taxtest::rawRecords(dokument);
    ASSERT_FALSE(kpirBefore.empty());
    // The window confirmed as it comes; every box answered Yes; killed at the 150th entry.
    stationtest::writeFile(s.file(QStringLiteral("form.txt")), "AutoKsieguj command OK\n");
    stationtest::writeFile(s.file(QStringLiteral("script.txt")), "default Yes\n");
    QProcessEnvironment e = s.env(QStringLiteral("autopost"));
    e.insert(QStringLiteral("SUITE_FORM_SCRIPT"), s.file(QStringLiteral("form.txt")));
    e.insert(QStringLiteral("SUITE_KILL_POINT"), QStringLiteral("post-entry:150"));
    e.insert(QStringLiteral("SUITE_CLOCK"), QStringLiteral("2024-03-15T10:00:00"));
    s.proc.setProcessEnvironment(e);
    s.proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    s.proc.start(s.file(QStringLiteral("taxbook")), {});
    ASSERT_TRUE(s.proc.waitForStarted(30000));
    ASSERT_TRUE(s.ended());
    EXPECT_EQ(s.proc.exitStatus(), QProcess::CrashExit);
    const auto killed = taxtest::rawRecords(kpir);
    ASSERT_GT(killed.size(), kpirBefore.size() + 100) << "the run stopped before its 150th entry";

    // The other workstation: the section of the dead run holds it off (No to the retry).
    {
        stationtest::writeFile(s.file(QStringLiteral("no.txt")), "default No\n");
        testsupport::PeerProcess other;
        ASSERT_TRUE(other.start(QStringLiteral(TAX_PEER), {s.prog, QStringLiteral("STAN2"), QStringLiteral("EWA")},
                                {QStringLiteral("SUITE_IB7_SCRIPT=") + s.file(QStringLiteral("no.txt"))}));
        ASSERT_EQ(other.readLine().value_or(QString()), QStringLiteral("ready"));
        ASSERT_EQ(other.ask(QStringLiteral("open")), QStringLiteral("opened 1"));
        EXPECT_EQ(other.ask(QStringLiteral("begin")), QStringLiteral("begun -1"));
    }
    EXPECT_EQ(taxtest::rawRecords(kpir), killed);

    // The next start on the killed workstation rolls the run back.
    QProcessEnvironment next = s.env(QString());
    next.insert(QStringLiteral("SUITE_CLOCK"), QStringLiteral("2024-03-15T10:00:00"));
    for (const char* f : {"box.log", "trace.log"}) QFile::remove(s.file(QString::fromLatin1(f)));
    stationtest::writeFile(s.file(QStringLiteral("script.txt")), "default OK\n");
    s.proc.setProcessEnvironment(next);
    s.proc.start(s.file(QStringLiteral("taxbook")), {});
    ASSERT_TRUE(s.proc.waitForStarted(30000));
    ASSERT_TRUE(s.up());
    EXPECT_TRUE(s.boxed(QStringLiteral("Wycofywanie zmian")));
    EXPECT_TRUE(taxtest::sameOrRemoved(kpirBefore, taxtest::rawRecords(kpir)));
    EXPECT_EQ(taxtest::rawRecords(dokument), dokumentBefore);
    ASSERT_TRUE(s.endBySuite(kTool));
}

} // namespace
