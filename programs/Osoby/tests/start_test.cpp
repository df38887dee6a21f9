// The contractors program as a real process beside a suite manager (the DDE double playing
// Solvshell): the refusals before any table opens and an engine error, a second copy, the
// state a peer asks for, the end by the suite with its settings; and a new version killed
// on its way (in each walk and before its commit), another workstation's work on the same
// data after it, and the next start that rolls it back.

#include "programs/Osoby/AP_INIT.h"

#include "trade/T_TRANS.h"
#include "trade/texts.h"
#include "trade/tests/party_records.h"
#include "trade/tests/station_work.h"
#include "trade/tests/trade_fixture.h"

#include "data/CB_Z4FLD.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/T3_DBF_R.h"
#include "ui/MV_IBOX.h"

#include "ui/tests/program_station.h"

#include "platform/testsupport/peer.h"
#include "platform/text/ini.h"
#include "platform/text/winpath.h"

#include <gtest/gtest.h>

namespace {

using stationtest::Station;

class OsStart : public stationtest::StationTest {
public:
    OsStart()
        : StationTest(
            {QStringLiteral(OSOBY_EXE), "Osoby", "SUITE_OSOBY_TRACE", "SUITE_OSOBY_FAULT", QStringLiteral(DDE_DOUBLE)})
    {
    }
    // Work of this process on the station's data folder, as another workstation (its own
    // local folder) does it.
    static void asAnotherWorkstation(Station& s, const std::function<void()>& work)
    {
        tradetest::workOn(s.prog, QStringLiteral("TEMP2"),
                          [&] {
                              work();
                              z4flush(0);
                          },
                          {[] { return dbf4openRozlicz(hRozlicz, 0); }});
    }
    static QString table(const Station& s, const char* name)
    {
        return s.prog + QStringLiteral("/DANE/") + QString::fromLatin1(name) + QStringLiteral(".DBF");
    }
};

TEST_F(OsStart, RefusalsBeforeAnyTableAndAnEngineError) { expectRefusalsAndEngineError(45); }

TEST_F(OsStart, SecondCopyActivatesTheFirstThePeerAsksItsStateTheSuiteEndsIt)
{
    Station& s = station(QStringLiteral("ws"));
    s.start();
    ASSERT_TRUE(s.up());
    for (const QString& l : s.trace())
        if (l.startsWith(QStringLiteral("started "))) std::fprintf(stderr, "Osoby: %s ms\n", qPrintable(l));
    EXPECT_EQ(
        s.opened(),
        QStringList({"OSOBY", "DOKUMENT", "TOW_DOK", "KASA", "TOW_HURT", "BANKI", "ROZLICZ", "TOW_PZ", "SLOWNIK"}));
    EXPECT_TRUE(s.secondCopyStaysOut());
    const QString topic = QStringLiteral("Osoby|PlugT");
    ASSERT_FALSE(
        s.ddetoolText(QStringLiteral(DDETOOL_EXE), {QStringLiteral("execute"), topic, QStringLiteral("APP_STATE")})
            .isEmpty());
    EXPECT_EQ(
        s.ddetoolText(QStringLiteral(DDETOOL_EXE), {QStringLiteral("request"), topic, QStringLiteral("TalkMaster")}),
        QStringLiteral("1100 0110|ok"));
    ASSERT_TRUE(s.endBySuite(QStringLiteral(DDETOOL_EXE)));
    EXPECT_EQ(s.trace().count(QStringLiteral("end")), 1);
    const QString ini = s.file(QStringLiteral("Solvshell.ini"));
    const QString own = QStringLiteral("Kartoteka kontrahentów");
    const int y = ini::readString(ini, own, QStringLiteral("Y"), QString()).toInt();
    const int h = ini::readString(ini, own, QStringLiteral("Wysokość"), QString()).toInt();
    EXPECT_GT(h, 0);
    EXPECT_NEAR(double(y) / double(y + h), 0.6, 0.02);
}

TEST_F(OsStart, ANewVersionKilledOnItsWayIsRolledBackByTheNextStart)
{
    struct Kill {
        const char* point;
        const char* walk;
    };
    // The records moved are counted across the walks: the lot (1), the two receivables
    // (2, 3), the payment (4), the settlement (5), the producer link (6).
    const Kill kills[] = {
        {"os-move:1", "the delivery lots"}, {"os-move:3", "the receivables"},    {"os-move:4", "the payments"},
        {"os-move:5", "the settlements"},   {"os-move:6", "the producer links"}, {"os-commit:1", "before the commit"},
    };
    const QStringList tables = {"OSOBY", "DOKUMENT", "KASA", "ROZLICZ", "TOW_PZ", "TOW_HURT"};
    int n = 0;
    for (const Kill& k : kills) {
        SCOPED_TRACE(k.walk);
        Station& s = station(QStringLiteral("k%1").arg(++n));
        asAnotherWorkstation(s, [] {
            const QString b = fl4.branchId;
            for (int id : {7, 8}) {
                tradetest::appendContractor(b, id, 10 + id, QStringLiteral("Kontrahent %1").arg(id), QString());
                tradetest::appendDue(b,
                                     {id, 120, 0, QStringLiteral("20260301"), QStringLiteral("V"),
                                      QStringLiteral("N_+"), QStringLiteral("FV %1/2026").arg(id)});
                tradetest::appendDue(b, {id, 80, 0, QStringLiteral("20260320")});
                tradetest::append(hKasa, {{"IDLAN", b}, {"IDDK", id}, {"TYP", "K+N"}, {"KONTO", 2}, {"KWOTA", 40.0}});
                tradetest::append(hRozlicz, {{"IDLAN", b}, {"IDD", id}, {"NUMER", "R/1/2026"}});
                tradetest::append(hTowPz, {{"IDLAN", b}, {"IDD", id}, {"IDT", 5}, {"TYP", "F"}});
                tradetest::append(hTowHurt, {{"IDLAN", b}, {"IDT", 9 + id}, {"PROD", id}, {"NAZWA", "Zeszyt"}});
            }
        });
        QMap<QString, std::vector<QByteArray>> before;
        for (const QString& t : tables) before[t] = tradetest::fileRecords(table(s, t.toLatin1().constData()));
        {
            testsupport::PeerProcess p;
            ASSERT_TRUE(p.start(testsupport::PeerProcess::testProgram(QStringLiteral("os_peer")),
                                {s.prog, QStringLiteral("TEMP"), QStringLiteral("KOWALSKI")},
                                {QStringLiteral("SUITE_KILL_POINT=") + QString::fromLatin1(k.point)}));
            ASSERT_EQ(p.readLine().value_or(QString()), QStringLiteral("ready"));
            ASSERT_EQ(p.ask(QStringLiteral("open")), QStringLiteral("opened 1"));
            p.send(QStringLiteral("version 7 Kontrahent siedem S.A."));
            EXPECT_TRUE(p.waitLine(QStringLiteral("written")).isEmpty());
            p.waitForExit(20000);
            ASSERT_EQ(p.exitStatus(), QProcess::CrashExit);
        }
        // The other workstation goes on meanwhile: a payment of the other contractor.
        asAnotherWorkstation(s, [] {
            tradetest::append(hKasa,
                              {{"IDLAN", fl4.branchId}, {"IDDK", 8}, {"TYP", "K+N"}, {"KONTO", 2}, {"KWOTA", 15.0}});
        });
        const std::vector<QByteArray> paymentsNow = tradetest::fileRecords(table(s, "KASA"));
        const QString journal = s.prog + QStringLiteral("/TEMP/SYSLOG.DBF");
        ASSERT_TRUE(QFileInfo::exists(journal));
        // The next start of the program on the workstation rolls the new version back.
        s.start();
        ASSERT_TRUE(s.up());
        EXPECT_TRUE(s.boxed(trtext::rollbackDone.left(30))) << s.firstModal().toStdString();
        EXPECT_FALSE(QFileInfo::exists(journal));
        ASSERT_TRUE(s.endBySuite(QStringLiteral(DDETOOL_EXE)));
        for (const QString& t : tables) {
            SCOPED_TRACE(t.toStdString());
            const auto now = tradetest::fileRecords(table(s, t.toLatin1().constData()));
            const auto& was = t == QLatin1String("KASA") ? paymentsNow : before[t];
            ASSERT_GE(now.size(), was.size());
            for (std::size_t i = 0; i < was.size(); ++i) EXPECT_EQ(now[i], was[i]) << i;
            // The successor the killed save appended is removed.
            for (std::size_t i = was.size(); i < now.size(); ++i) EXPECT_EQ(now[i].left(1), QByteArray("*"));
        }
        // The contractor is whole again: he edits as ever, his links are found by his id.
        asAnotherWorkstation(s, [] {
            EXPECT_EQ(z4seek(hDokument, QStringLiteral("DokIddk"), dbf4keyDkIDDK(fl4.branchId, 7)), 0);
            EXPECT_EQ(z4readLong(hDokument, F_DK_IDDK2), 7);
            EXPECT_EQ(z4seek(hOsoby, QStringLiteral("DkNAZWA"), QStringLiteral("KONTRAHENT 7")), 0);
        });
    }
}

} // namespace
