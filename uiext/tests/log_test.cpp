// The operations log in a host that switches it on: the switch, the rows as they stand in
// Log, two workstations appending at once, and an append that cannot begin.

#include "uiext/tests/log_host.h"

#include "data/BQ_FILE.h"
#include "data/CB_C4DLL.h"
#include "data/CB_ENGINE.h"
#include "data/CB_STATE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"
#include "ui/T_ACCESS.h"

#include "platform/forms/testing/formtester.h"
#include "platform/system/sysclock.h"
#include "platform/testsupport/peer.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Runs the operations log against a fresh temporary data folder for each test, with the engine
// started, logging switched on and Log open in `h`. Tests write through log4Write, which takes no
// handle, and read the rows back through `h` by record number. The clock is set to a fixed moment
// and the user to ANNA, so the stored columns can be compared exactly. The logging switch and the
// append hook outlive a single test, so the teardown puts both back before it closes the tables
// and the engine.
class OperationsLog : public ::testing::Test {
protected:
    QTemporaryDir dir;
    dbHndl h = 0;

    void SetUp() override
    {
        forms::testing::app();
        resetProgramForTests();
        registerProgram([](int16&, int16&, int16&, int16& result) { result = 0; }, [] {});
        ib7seam::enable();
        a4User.USERNAME = QStringLiteral("ANNA");
        sysclock::setNow(QDateTime(QDate(2026, 12, 15), QTime(10, 20, 30)));
        dbListReset();
        db4stateResetAll();
        logtest::startHost(dir.path());
        log4Enable(-9);
        ASSERT_GT(logtest::openLog(h), 0);
    }
    void TearDown() override
    {
        // The hook set by the failed-append test captures a local of that test's body, so it must
        // not stay installed once the body has returned.
        log4setAppendStartForTests(nullptr);
        log4Enable(0);
        fl4closeAll();
        code4initUndo(dbEngine);
    }
    QString field(int rec, const char* name)
    {
        // Moves `h` to the record and leaves it there, so later reads through `h` take the same
        // row.
        z4go(h, rec);
        return z4readStr(h, z4fieldNumber(h, QString::fromLatin1(name)));
    }
};

} // namespace

TEST_F(OperationsLog, SwitchSetsFromMinusNineAndOnlyAsksBelow)
{
    struct Step {
        int value, previous, after;
    };
    // The host switched it on with -9.
    const std::vector<Step> steps = {{-10, -9, -9}, {0, -9, 0}, {-10, 0, 0}, {-32768, 0, 0}, {5, 0, 5}, {-9, 5, -9}};
    for (const Step& s : steps) {
        // The call answers the setting in force before it, and -10 then reads the new one without
        // changing it. Each step's `after` is therefore the next step's `previous`: 5 gives 0 and
        // leaves 5, then -9 gives 5.
        EXPECT_EQ(log4Enable(int16(s.value)), s.previous) << s.value;
        EXPECT_EQ(log4Enable(-10), s.after) << s.value;
    }
}

TEST_F(OperationsLog, RowsHoldDateTimeProgramUserAndTheCutText)
{
    log4Write(QString(150, QLatin1Char('x')));
    log4Write(QStringLiteral("Otwarcie Kartoteki towarowej"));
    log4Enable(0);
    log4Write(QStringLiteral("nie zapisane"));
    ASSERT_EQ(z4recCount(h), 2);
    EXPECT_EQ(field(1, "OPIS"), QString(100, QLatin1Char('x')));
    for (int rec : {1, 2}) {
        EXPECT_EQ(field(rec, "TIME"), QStringLiteral("10:20:30"));
        // Reads the row that the field() call just before has moved to.
        EXPECT_EQ(z4readDate(h, z4fieldNumber(h, QStringLiteral("DATA"))), QStringLiteral("20261215"));
        EXPECT_EQ(field(rec, "APP"), QStringLiteral("uiext_tests"));
        EXPECT_EQ(field(rec, "USER"), QStringLiteral("ANNA"));
        EXPECT_EQ(field(rec, "RES"), QString());
    }
    EXPECT_EQ(field(2, "OPIS"), QStringLiteral("Otwarcie Kartoteki towarowej"));
}

TEST_F(OperationsLog, TwoWorkstationsAppendTheirRowsAll)
{
    // Real time: a workstation that finds the other one appending waits as it would.
    sysclock::useRealTime();
    testsupport::PeerProcess peer(QStringLiteral(UIEXT_LOG_PEER), {dir.path()});
    ASSERT_EQ(peer.readLine().value_or(QString()), QStringLiteral("ready"));
    peer.send(QStringLiteral("write 500"));
    for (int i = 1; i <= 500; ++i) log4Write(QStringLiteral("test %1").arg(i));
    EXPECT_EQ(peer.readLine().value_or(QString()), QStringLiteral("done"));
    EXPECT_EQ(peer.finish(), 0);
    // Half the rows were appended by another process, so `h` is refreshed before they are counted.
    z4refresh(h);
    ASSERT_EQ(z4recCount(h), 1000);
    int mine = 0, theirs = 0;
    for (int rec = 1; rec <= 1000; ++rec) {
        const QString who = field(rec, "USER");
        mine += who == QLatin1String("ANNA");
        theirs += who == QLatin1String("PEER");
    }
    EXPECT_EQ(mine, 500);
    EXPECT_EQ(theirs, 500);
}

TEST_F(OperationsLog, AFailedAppendStartSwitchesLoggingOffSilently)
{
    log4Write(QStringLiteral("pierwszy"));
    int starts = 0;
    log4setAppendStartForTests([&starts](dbHndl) {
        ++starts;
        return std::int16_t(-1);
    });
    log4Write(QStringLiteral("drugi"));
    EXPECT_EQ(log4Enable(-10), 0);
    // The append works again, but logging stays off: nothing more is written or tried.
    log4setAppendStartForTests(nullptr);
    log4Write(QStringLiteral("trzeci"));
    // Only "drugi" met the failing hook, and it was tried once; the single row is "pierwszy",
    // written before.
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(z4recCount(h), 1);
    EXPECT_TRUE(ib7seam::boxes().empty());
}
