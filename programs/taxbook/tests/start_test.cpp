// The ledger program's start and end as real processes beside a suite manager (the DDE
// double playing Solvshell): the refusals before any table opens, a table open failing
// once, an engine error after the opens, a second copy.

#include "programs/taxbook/AP_INIT.h"

#include "ui/tests/program_station.h"

#include <QFileInfo>
#include <QProcess>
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

} // namespace
