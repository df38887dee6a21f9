// The goods program's start and end as real processes beside a suite manager (the DDE
// double playing Solvshell): the refusals before any table opens, a second copy, an engine
// error after the opens, two workstations starting at once on one empty data folder, and
// the window's first place.

#include "programs/towary/AP_INIT.h"

#include "trade/tests/trade_fixture.h"

#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/T3_DBF_R.h"
#include "trade/T3_HIST.h"
#include "data/dictionary.h"
#include "ui/MV_IBOX.h"

#include "ui/tests/program_station.h"

#include "platform/text/ini.h"

#include <QDir>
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

// Binds the shared station fixture to the goods program. SUITE_TW_TRACE is the environment
// variable that names a process's trace file, which is why the second-copy test overrides it.
class TwStart : public stationtest::StationTest {
public:
    TwStart()
        : StationTest(
            {QStringLiteral(TOWARY_EXE), "towary", "SUITE_TW_TRACE", "SUITE_TW_FAULT", QStringLiteral(DDE_DOUBLE)})
    {
    }
};

// Each case starts a process that must end by itself. The box titles, the tables left open and the
// trace then tell how far it got.
TEST_F(TwStart, RefusalsBeforeAnyTableAndAnEngineErrorAfterThem)
{
    struct Case {
        const char* what;
        QString user, rights, faults, title;
        // Expected answer of anyOpen() after the process ended: false for both refusals, true for
        // the engine error, which comes after the opens.
        bool opened;
    };
    const Case cases[] = {
        // No suite manager to ask.
        {"no user", QString(), QString(), QString(),
         QStringLiteral("Brak danych użytkownika. Uruchomienie aplikacji wstrzymane."), false},
        {"no right 50", QStringLiteral("NOWAK"), rightsWithout({50}), QString(),
         QStringLiteral("Operacja uruchomienia kartoteki towarowej wstrzymana - niewystarczające uprawnienia "
                        "dostępu dla użytkownika!"),
         false},
        {"engine error", QStringLiteral("NOWAK"), rightsWithout({}), QStringLiteral("engine-error"),
         QStringLiteral("Nierozpoznany błąd nr.-70"), true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The counter gives the cases stations s1, s2 and s3. The last argument is false only for
        // the case with an empty user.
        Station& s = station(QStringLiteral("s%1").arg(++n), QString(), c.user, c.rights, !c.user.isEmpty());
        s.start(c.faults, QStringLiteral("default Yes\n"));
        ASSERT_TRUE(s.ended());
        // An empty data folder first asks to create the tables.
        bool shown = false;
        // The expected text may be just part of a title and need not be in the first box, so all
        // modal boxes are searched.
        for (const ib7seam::Box& b : s.modalBoxes()) shown = shown || b.title.contains(c.title);
        EXPECT_TRUE(shown) << s.firstModal().toStdString();
        EXPECT_EQ(s.anyOpen(), c.opened);
        // Holds for the engine error too: tables were opened, yet the program never reached its
        // running state.
        EXPECT_FALSE(s.trace().contains(QStringLiteral("running")));
    }
}

TEST_F(TwStart, SecondCopyActivatesTheFirstAndEndsThenTheEndWritesThePreferences)
{
    Station& s = station(QStringLiteral("ws"));
    s.start();
    ASSERT_TRUE(s.up());
    QProcess second;
    QProcessEnvironment e = s.env(QString());
    // A trace file of its own keeps the second copy out of the first one's log. That file must not
    // exist afterwards, and the first log must hold exactly one "end".
    e.insert(QStringLiteral("SUITE_TW_TRACE"), s.file(QStringLiteral("trace2.log")));
    second.setProcessEnvironment(e);
    second.start(s.file(QStringLiteral("towary")), {});
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(s.file(QStringLiteral("trace2.log"))));
    // The first copy must survive the second one's start and exit.
    EXPECT_EQ(s.proc.state(), QProcess::Running);
    // The preferences are checked only after this end, since ending the program is what writes
    // them.
    ASSERT_TRUE(s.endBySuite(QStringLiteral(DDETOOL_EXE)));
    EXPECT_EQ(s.trace().count(QStringLiteral("end")), 1);
    // No saved place: the window stood in the lower two fifths across the screen.
    const QString ini = s.file(QStringLiteral("Solvshell.ini"));
    const QString own = QStringLiteral("Kartoteka towarów i usług");
    const int sh = ini::readString(ini, own, QStringLiteral("Wysokość"), QString()).toInt();
    const int y = ini::readString(ini, own, QStringLiteral("Y"), QString()).toInt();
    EXPECT_EQ(ini::readString(ini, own, QStringLiteral("X"), QString()).toInt(), 0);
    // A missing height would read as 0, so this also proves that the value was written.
    EXPECT_GT(sh, 0);
    // With the window's bottom at y + sh, its top lies at three fifths of that height: y 600 and
    // height 400 give 600 / 1000 = 0.6.
    EXPECT_NEAR(double(y) / double(y + sh), 0.6, 0.02);
    EXPECT_EQ(ini::readString(ini, own, QStringLiteral("PokazujIkony"), QString()), QStringLiteral("TAK"));
}

TEST_F(TwStart, TwoWorkstationsOnOneEmptyDataFolderMakeTheSharedRecordsOnce)
{
    const QString data = dir.filePath(QStringLiteral("shared/DANE"));
    Station& a = station(QStringLiteral("a"), data);
    Station& b = station(QStringLiteral("b"), data);
    a.start();
    // Started before waiting for the first station, so that both can meet the empty folder
    // together. Waiting for a.up() in between would let the first make everything alone.
    b.start();
    EXPECT_TRUE(a.up());
    EXPECT_TRUE(b.up());
    ASSERT_TRUE(a.endBySuite(QStringLiteral(DDETOOL_EXE)));
    ASSERT_TRUE(b.endBySuite(QStringLiteral(DDETOOL_EXE)));
    for (const char* table : {"TOW_HURT", "OSOBY", "DOKUMENT", "TOW_DOK", "TOW_MAG", "TOW_PZ", "MAGAZYNY", "TOW_KPL",
                              "ROZLICZ", "TOW_ROZ", "SLOWNIK"})
        EXPECT_TRUE(QFileInfo::exists(data + QLatin1Char('/') + QLatin1String(table) + QStringLiteral(".DBF")))
            << table;
    tradetest::expectTablesMadeOnce({a.file(QStringLiteral("box.log")), b.file(QStringLiteral("box.log"))}, data);
    // Read back in this process, as a third workstation on the same folder.
    tradetest::startWorkstation(dir.filePath(QStringLiteral("shared")), QStringLiteral("C"));
    ASSERT_NE(dbEngine, nullptr);
    ASSERT_TRUE(tradetest::openTables());
    // Walks the records by number, without an index, and skips deleted ones. match() reads the
    // current record, so z4go must come first.
    auto count = [](dbHndl h, const std::function<bool()>& match) {
        int n = 0;
        for (std::int32_t r = 1; r <= z4recCount(h); ++r) {
            z4go(h, r);
            if (!z4deleted(h) && match()) ++n;
        }
        return n;
    };
    auto str = [](dbHndl h, const char* f) { return z4readStr(h, z4fieldNumber(h, QString::fromLatin1(f))).trimmed(); };
    // Exactly one: 0 would mean that neither station made the record, 2 that both did.
    EXPECT_EQ(count(hMagazyny, [&] { return str(hMagazyny, "IDM").toInt() == 1 && str(hMagazyny, "IDLAN") != "@"; }),
              1);
    EXPECT_EQ(count(hTowDok, [&] { return str(hTowDok, "EXSTR") == QLatin1String("FifoLifo"); }), 1);
    const dbHndl sl = slow4handle();
    QStringList keys;
    int dup = 0;
    // Unlike count, this walk does not skip deleted records, so a deleted twin is counted as a
    // duplicate too.
    for (std::int32_t r = 1; r <= z4recCount(sl); ++r) {
        z4go(sl, r);
        const QString key = z4readText(sl, 1) + z4readText(sl, 2) + z4readText(sl, 3) + z4readText(sl, 6);
        // Counts each repeat after the first: three equal keys give 2.
        if (keys.contains(key)) ++dup;
        keys << key;
    }
    EXPECT_EQ(dup, 0);
    // Keeps the duplicate check from passing on an empty or barely filled dictionary.
    EXPECT_GT(keys.size(), 20);
    tradetest::closeWorkstation();
}

} // namespace
