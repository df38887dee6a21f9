// The settlements program's start and end as real processes beside a suite manager (the
// DDE double playing Solvshell): the refusals before any table opens, an engine error
// after the opens, a table that fails every pass, a second copy, the commands of its DDE
// topic through ddetool, and two workstations starting at once on one empty data folder.

#include "programs/Rozlicz/AP_INIT.h"

#include "trade/tests/trade_fixture.h"

#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/T3_DBF_R.h"
#include "ui/MV_IBOX.h"

#include "ui/tests/program_station.h"

#include "platform/text/ini.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <unistd.h>

namespace {

using stationtest::rightsWithout;
using stationtest::Station;

const QString kTool = QStringLiteral(DDETOOL_EXE);

// A command executed on the program's topic and the answer it left in TalkMaster.
QString command(const Station& s, const QString& text)
{
    if (s.ddetool(kTool, {QStringLiteral("execute"), QStringLiteral("Rozlicz|PlugT"), text}) != 0)
        return QStringLiteral("?");
    QString answer;
    s.ddetool(kTool, {QStringLiteral("request"), QStringLiteral("Rozlicz|PlugT"), QStringLiteral("TalkMaster")},
              &answer);
    return answer;
}

class RozStart : public stationtest::StationTest {
public:
    RozStart()
        : StationTest(
            {QStringLiteral(ROZLICZ_EXE), "Rozlicz", "SUITE_ROZ_TRACE", "SUITE_ROZ_FAULT", QStringLiteral(DDE_DOUBLE)})
    {
    }
};

TEST_F(RozStart, RefusalsBeforeAnyTableAndFailuresAfterThem)
{
    struct Case {
        const char* what;
        QString user, rights, faults, title;
        bool opened;
        int passes; // the most "tables -1" lines, and of them after ROZTMP was made
        int afterMade;
    };
    const Case cases[] = {
        {"no user", QString(), QString(), QString(),
         QStringLiteral("Brak danych użytkownika. Uruchomienie aplikacji wstrzymane."), false, 0, 0},
        {"no right 92", QStringLiteral("NOWAK"), rightsWithout({92}), QString(),
         QStringLiteral("Operacja uruchomienia aplikacji 'ROZLICZENIA' wstrzymana - niewystarczające uprawnienia "
                        "dostępu dla użytkownika!"),
         false, 0, 0},
        {"engine error", QStringLiteral("NOWAK"), rightsWithout({}), QStringLiteral("engine-error"),
         QStringLiteral("Nierozpoznany błąd nr.-70"), true, 75, 1},
        {"a table failing every pass", QStringLiteral("NOWAK"), rightsWithout({}), QStringLiteral("fail=OSOBY"),
         QStringLiteral("Nie mogę otworzyć tabel danych. Uruchomienie aplikacji wstrzymane."), true, 75, 0},
        {"ROZTMP failing after it was made", QStringLiteral("NOWAK"), rightsWithout({}), QStringLiteral("fail=ROZTMP"),
         QStringLiteral("Nie mogę otworzyć tabel danych. Uruchomienie aplikacji wstrzymane."), true, 75, 3},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Station& s = station(QStringLiteral("s%1").arg(++n), QString(), c.user, c.rights, !c.user.isEmpty());
        s.start(c.faults);
        ASSERT_TRUE(s.ended());
        EXPECT_TRUE(s.boxed(c.title));
        EXPECT_EQ(s.anyOpen(), c.opened);
        const QStringList trace = s.trace();
        EXPECT_LE(trace.count(QStringLiteral("tables -1")), c.passes);
        int made = -1;
        for (int i = 0; i < trace.size(); ++i)
            if (trace[i].startsWith(QStringLiteral("open ROZTMP 1"))) made = i;
        EXPECT_LE(made < 0 ? 0 : trace.mid(made).count(QStringLiteral("tables -1")), c.afterMade + 1);
        EXPECT_FALSE(s.trace().contains(QStringLiteral("running")));
    }
}

TEST_F(RozStart, SecondCopyActivatesTheFirstThenTheDdeCommandsAndTheEnd)
{
    // A supplier and a settlement of it, in a data folder made before the start.
    const QString data = dir.filePath(QStringLiteral("ws/prog/DANE"));
    {
        tradetest::startWorkstation(dir.filePath(QStringLiteral("ws/prog")), QStringLiteral("TEMP"));
        ASSERT_NE(dbEngine, nullptr);
        ASSERT_TRUE(tradetest::openTables());
        dbHndl hr = 0;
        int passes = 0;
        while (dbf4openRozlicz(hr, 0) == 0) ASSERT_LT(++passes, 6);
        for (int i = 1; i <= 2; ++i) {
            ASSERT_EQ(z4appendStart(hr, 0), 0);
            z4writeStr(QStringLiteral("B"), hr, 1);
            z4writeStr(QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')), hr, 2);
            z4writeStr(QStringLiteral("20261201"), hr, 3);
            z4writeStr(QStringLiteral("RZ/%1/2026").arg(i), hr, 4);
            z4writeStr(QStringLiteral("%1").arg(40 + i, 7, 10, QLatin1Char('0')), hr, 6);
            ASSERT_GT(z4append(hr), 0);
        }
        z4flush(hr);
        tradetest::closeWorkstation();
    }
    Station& s = station(QStringLiteral("ws"), data);
    s.start();
    ASSERT_TRUE(s.up());
    QProcess second;
    QProcessEnvironment e = s.env(QString());
    e.insert(QStringLiteral("SUITE_ROZ_TRACE"), s.file(QStringLiteral("trace2.log")));
    second.setProcessEnvironment(e);
    second.start(s.file(QStringLiteral("Rozlicz")), {});
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(s.file(QStringLiteral("trace2.log"))));
    EXPECT_EQ(s.proc.state(), QProcess::Running);

    // APP_STATE: nine digits; the icon bar and the status line shown, normal window,
    // a settlement on the current row.
    const QString state = command(s, QStringLiteral("APP_STATE"));
    ASSERT_EQ(state.size(), 9) << state.toStdString();
    EXPECT_TRUE(state.startsWith(QStringLiteral("111"))) << state.toStdString();
    EXPECT_EQ(state.mid(4, 1), QStringLiteral("0"));
    EXPECT_EQ(state.mid(6), QStringLiteral("110"));
    // Commands the program does not know, ids that are no numbers, an unknown contractor:
    // taken and ignored, the program goes on.
    for (const char* c : {"DKFIND,B,abc", "DKFIND,B,9999999", "SHOWICON,x", "SHOWICON,48", "MOVE,UP", "NIEZNANE"})
        EXPECT_NE(command(s, QString::fromLatin1(c)), QStringLiteral("?")) << c;
    EXPECT_EQ(command(s, QStringLiteral("APP_STATE")).size(), 9);
    EXPECT_EQ(s.proc.state(), QProcess::Running);

    ASSERT_TRUE(s.endBySuite(kTool));
    EXPECT_EQ(s.trace().count(QStringLiteral("end")), 1);
    // No saved place: the window stood in the lower two fifths across the screen, MOVE,UP
    // put it at the top.
    const QString ini = s.file(QStringLiteral("Solvshell.ini"));
    const QString own = QStringLiteral("Rozliczenia z dostawcami");
    EXPECT_EQ(ini::readString(ini, own, QStringLiteral("X"), QString()).toInt(), 0);
    const int h = ini::readString(ini, own, QStringLiteral("Wysokość"), QString()).toInt();
    const int y = ini::readString(ini, own, QStringLiteral("Y"), QString()).toInt();
    ASSERT_GT(h, 0);
    // Two fifths of the screen high, its bottom at the middle of the screen.
    EXPECT_NEAR(double(y) / double(h), 0.25, 0.03);
    EXPECT_EQ(ini::readString(ini, own, QStringLiteral("PokazujIkony"), QString()), QStringLiteral("TAK"));
}

TEST_F(RozStart, TwoWorkstationsOnOneEmptyDataFolderMakeTheSharedRecordsOnce)
{
    const QString data = dir.filePath(QStringLiteral("shared/DANE"));
    Station& a = station(QStringLiteral("a"), data);
    Station& b = station(QStringLiteral("b"), data);
    a.start();
    b.start();
    EXPECT_TRUE(a.up());
    EXPECT_TRUE(b.up());
    ASSERT_TRUE(a.endBySuite(kTool));
    ASSERT_TRUE(b.endBySuite(kTool));
    for (const char* table : {"OSOBY", "DOKUMENT", "TOW_DOK", "TOW_MAG", "MAGAZYNY", "TOW_HURT", "TOW_PZ", "ROZLICZ",
                              "TOW_ROZ", "KASA", "TOW_KPL", "FIRMY", "SLOWNIK", "COUNTERS", "LOCK"})
        EXPECT_TRUE(QFileInfo::exists(data + QLatin1Char('/') + QLatin1String(table) + QStringLiteral(".DBF")))
            << table;
    EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("/ROZTMP.DBF")));
    tradetest::expectTablesMadeOnce({a.file(QStringLiteral("box.log")), b.file(QStringLiteral("box.log"))}, data);
    // Each workstation's working list in its own local folder.
    for (Station* s : {&a, &b}) {
        int found = 0;
        for (QDirIterator it(s->prog, {QStringLiteral("ROZTMP.DBF")}, QDir::Files, QDirIterator::Subdirectories);
             it.hasNext(); it.next())
            ++found;
        EXPECT_EQ(found, 1) << s->prog.toStdString();
    }
    // The counters and the dictionary's shared records once, read back as a third workstation.
    tradetest::startWorkstation(dir.filePath(QStringLiteral("shared")), QStringLiteral("C"));
    ASSERT_NE(dbEngine, nullptr);
    const dbHndl sl = slow4open(0);
    ASSERT_NE(sl, 0);
    QStringList keys;
    int dup = 0;
    for (std::int32_t r = 1; r <= z4recCount(sl); ++r) {
        z4go(sl, r);
        const QString key = z4readText(sl, 1) + z4readText(sl, 2) + z4readText(sl, 3) + z4readText(sl, 6);
        if (keys.contains(key)) ++dup;
        keys << key;
    }
    EXPECT_EQ(dup, 0);
    EXPECT_GT(keys.size(), 20);
    tradetest::closeWorkstation();
}

} // namespace
