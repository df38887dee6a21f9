// The shared control tables between workstations: each workstation is a real process
// (shared_peer) on the same data folder, started and released through pipes.
#include "data/BQ_DBLIST.h"
#include "data/BQ_FILE.h"
#include "data/CB_C4DLL.h"
#include "data/CB_COUNT.h"
#include "data/CB_ENGINE.h"
#include "data/CB_LOCKS.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/tests/table_helper.h"
#include "platform/forms/testing/formtester.h"
#include "platform/system/sysclock.h"
#include "platform/testsupport/peer.h"
#include "ui/MV_IBOX.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

using datatest::kTowary;
using datatest::kTowaryTags;

// A shared_peer workstation; its lines are "(no answer)" when none came.
class Peer : public testsupport::PeerProcess {
public:
    explicit Peer(const QStringList& args) { EXPECT_TRUE(start(QStringLiteral("shared_peer"), args)); }
    QString line() { return readLine().value_or(QStringLiteral("(no answer)")); }
    // Lines up to the first one that is not a refresh notice.
    QString answer()
    {
        for (;;) {
            const QString l = line();
            if (!l.startsWith("fresh")) return l;
        }
    }
    void send(const QByteArray& text) { PeerProcess::send(QString::fromUtf8(text)); }
};

class SharedTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        forms::testing::app();
        ib7seam::enable();
        resetProgramForTests();
        registerProgram([](int16&, int16&, int16&, int16& r) { r = 0; }, [] {});
        dbListReset();
        z4rangeClear(0);
        c4resetForTests();
        b4_resetForTests();
        dbEngine = cb::d4init_v();
        fl4.dataFolder = dir.path() + "/";
        DATA4* d = cb::d4create(dbEngine, dir.filePath("TOWARY"), kTowary, kTowaryTags);
        ASSERT_NE(d, nullptr);
        cb::d4close(d);
    }
    void TearDown() override
    {
        b4_resetForTests();
        c4closeShared(countersHandle);
        c4resetForTests();
        for (dbHndl h = 1; h <= maxDatabases; ++h)
            if (dbTables[h].data) datatest::closeSlot(h);
        cb::code4initUndo(dbEngine);
        dbEngine = nullptr;
        sysclock::useRealTime();
        resetProgramForTests();
    }
    // Reads a table of the folder: the trimmed texts of one field of every record.
    QStringList column(const QString& table, int field)
    {
        CODE4* c = cb::d4init_v();
        DATA4* d = cb::d4open(c, dir.filePath(table));
        QStringList out;
        if (d) {
            for (long r = 1; r <= cb::d4recCountDo(d); ++r) {
                cb::d4go(d, r);
                out << cb::f4ptr(cb::d4fieldJVB(d, field)).trimmed();
            }
            cb::d4close(d);
        }
        cb::code4initUndo(c);
        return out;
    }
    QTemporaryDir dir;
};

TEST_F(SharedTest, FourWorkstationsTakeTwoThousandDistinctIdsWithoutGap)
{
    std::vector<std::unique_ptr<Peer>> peers;
    for (int i = 0; i < 4; ++i) peers.push_back(std::make_unique<Peer>(QStringList{"ids", dir.path(), "500"}));
    for (auto& p : peers) ASSERT_EQ(p->line(), "ready");
    for (auto& p : peers) p->send("go");
    std::set<long> ids;
    int taken = 0;
    for (auto& p : peers) {
        for (QString l = p->line(); l != "done"; l = p->line()) {
            ASSERT_NE(l, "(no answer)");
            ids.insert(l.toLong());
            ++taken;
        }
    }
    EXPECT_EQ(taken, 2000);
    ASSERT_EQ(ids.size(), 2000u);
    EXPECT_EQ(*ids.begin(), 1);
    EXPECT_EQ(*ids.rbegin(), 2000);
    EXPECT_EQ(column("COUNTERS", 2), QStringList({"TOWARY"}));
    EXPECT_EQ(column("COUNTERS", 1), QStringList({"2000"}));
}

TEST_F(SharedTest, TwoWorkstationsStartingOnAnEmptyFolderCreateTheControlRecordsOnce)
{
    for (int round = 0; round < 3; ++round) {
        QFile::remove(dir.filePath("COUNTERS.DBF"));
        QFile::remove(dir.filePath("LOCK.DBF"));
        Peer a({"start", dir.path()});
        Peer b({"start", dir.path()});
        ASSERT_EQ(a.line(), "ready");
        ASSERT_EQ(b.line(), "ready");
        a.send("go");
        b.send("go");
        EXPECT_EQ(a.line(), "done");
        EXPECT_EQ(b.line(), "done");
        EXPECT_EQ(column("COUNTERS", 2), QStringList({"TOWARY"})) << round;
        const QStringList nums = column("LOCK", 1);
        ASSERT_EQ(nums.size(), 50) << round;
        for (int i = 0; i < 50; ++i) EXPECT_EQ(nums[i], QString::number(i + 1));
        const QStringList ops = column("LOCK", 2);
        EXPECT_EQ(ops[0], "Dok");
        EXPECT_EQ(ops[10], "FkEx");
    }
}

class SectionTest : public SharedTest {
protected:
    void SetUp() override
    {
        SharedTest::SetUp();
        b4_Enable(1);
        ASSERT_GT(b4_Open(), 0);
        sysclock::setNow(QDateTime(QDate(2026, 3, 31), QTime(23, 58, 0)));
    }
    std::int16_t look()
    {
        std::int16_t minutes = 2;
        user = "ADAM";
        station = "STAN1";
        return b4_BeginSet(B4_DOK, minutes, user, station, "Zapis dokumentu");
    }
    QString user, station;
};

TEST_F(SectionTest, TheSectionsTableIsOpenedAgainAfterEveryTableClosed)
{
    // A start that had to create a table closes every table and opens them all again.
    fl4closeAll();
    const dbHndl h = b4_Open();
    ASSERT_GT(h, 0);
    EXPECT_EQ(dbTableName(h), "LOCK");
    EXPECT_NE(dbData(h), nullptr);
    EXPECT_EQ(look(), 0);
    EXPECT_EQ(column("LOCK", 11)[0], "ADAM");
    EXPECT_EQ(b4_EndSet(-1), B4_DOK);
}

TEST_F(SectionTest, KilledHolderIsTakenOverAfterItsTimeWithAHistoryRecord)
{
    Peer holder({"hold", dir.path(), "1", "2", "600000"});
    ASSERT_EQ(holder.answer(), "taken 0");
    EXPECT_EQ(look(), B4_HELD);
    EXPECT_EQ(user, "PEER");
    EXPECT_EQ(station, "STAN2");
    holder.kill();

    sysclock::advanceMs(2 * 60 * 1000); // exactly its 2 minutes: not yet past them
    EXPECT_EQ(look(), B4_HELD);
    sysclock::advanceMs(1000);
    ib7seam::answer(IB7_OK);
    EXPECT_EQ(look(), 0);
    EXPECT_EQ(lockHeldMask, B4_DOK);
    ASSERT_FALSE(ib7seam::boxes().empty());
    EXPECT_EQ(ib7seam::boxes().back().title,
              "Usunięta blokada z przekroczonym czasem trwania operacji. (założona przez PEER, na stanowisku STAN2)");

    const QStringList users = column("LOCK", 11);
    ASSERT_EQ(users.size(), 51);
    EXPECT_EQ(users[0], "ADAM");
    EXPECT_EQ(users[50], "PEER");
    EXPECT_EQ(column("LOCK", 12)[50], "ADAM (STAN1) del: 00:00");
    EXPECT_EQ(column("LOCK", 13)[50], "Zapis peer");
    EXPECT_EQ(b4_EndSet(-1), B4_DOK);
    EXPECT_EQ(column("LOCK", 3)[0], "0");
}

// A holder whose keeper never refreshes its take (a save far beyond its minutes) keeps
// its section while it lives: its presence lock says it is there. Once it is gone, the
// waiter removes the section past its minutes.
TEST_F(SectionTest, AHolderPastItsMinutesKeepsItsSectionWhileItLives)
{
    Peer holder({"hold", dir.path(), "1", "1", "600000"});
    ASSERT_EQ(holder.answer(), "taken 0");
    EXPECT_EQ(look(), B4_HELD);
    for (int i = 0; i < 3; ++i) {
        sysclock::advanceMs(10 * 60 * 1000);
        EXPECT_EQ(look(), B4_HELD) << i;
        EXPECT_EQ(user, "PEER");
    }
    EXPECT_EQ(column("LOCK", 11).size(), 50); // nothing was removed
    holder.kill();
    ib7seam::answer(IB7_OK);
    EXPECT_EQ(look(), 0);
    EXPECT_EQ(column("LOCK", 11).size(), 51);
    EXPECT_EQ(column("LOCK", 11)[0], "ADAM");
    EXPECT_EQ(b4_EndSet(-1), B4_DOK);
}

TEST_F(SectionTest, LiveHolderKeepsItsSectionHoweverLongItWorks)
{
    Peer holder({"hold", dir.path(), "1", "1", "1100"});
    ASSERT_EQ(holder.answer(), "taken 0");
    for (int i = 0; i < 3; ++i) {
        holder.drain();
        EXPECT_EQ(look(), B4_HELD) << i;
        EXPECT_EQ(user, "PEER");
        // Two refreshes after the look: at least one of them came after it.
        ASSERT_EQ(holder.line(), "fresh 1");
        ASSERT_EQ(holder.line(), "fresh 1");
        sysclock::advanceMs(5 * 60 * 1000);
    }
    EXPECT_EQ(look(), B4_HELD);
    EXPECT_EQ(column("LOCK", 11).size(), 50); // nothing was removed
    holder.send("end");
    EXPECT_EQ(holder.answer(), "ended 1");
    EXPECT_EQ(look(), 0);
    EXPECT_EQ(b4_EndSet(-1), B4_DOK);
}

// The lock monitor frees a section by hand while its holder still lives: only the take it
// showed, and the next workstation takes the section at once; the holder's end then
// leaves the new take alone, but for the pending delete it marked (its own, ended with it).
TEST_F(SectionTest, ASectionFreedByHandIsOnlyTheTakeShownAndATakerGetsItAtOnce)
{
    Peer holder({"hold", dir.path(), "1", "4", "600000"});
    ASSERT_EQ(holder.answer(), "taken 0");
    holder.send("mark 7");
    ASSERT_EQ(holder.answer(), "marked 1");
    EXPECT_EQ(column("LOCK", 13)[0], "00000000720240315");
    const int cnt = column("LOCK", 4)[0].toInt();
    ASSERT_GT(cnt, 0);
    // The view showed an earlier take: this one stays.
    EXPECT_EQ(b4_Remove(1, "z moniotora...", cnt - 1), 0);
    EXPECT_EQ(column("LOCK", 3)[0], "1");
    EXPECT_EQ(column("LOCK", 11).size(), 50);
    EXPECT_EQ(b4_Remove(1, "z moniotora...", cnt), 0);
    EXPECT_EQ(column("LOCK", 3)[0], "0");
    ASSERT_EQ(column("LOCK", 11).size(), 51);
    EXPECT_EQ(column("LOCK", 11)[50], "PEER");
    EXPECT_EQ(column("LOCK", 12)[50], "z moniotora... del: 23:58");
    EXPECT_EQ(column("LOCK", 13)[50], "Zapis peer");
    EXPECT_EQ(look(), 0);
    EXPECT_EQ(column("LOCK", 11)[0], "ADAM");
    EXPECT_EQ(column("LOCK", 13)[0], "00000000720240315"); // the delete still pending
    holder.send("end");
    EXPECT_EQ(holder.answer(), "ended 1");
    EXPECT_EQ(column("LOCK", 3)[0], "1");
    EXPECT_EQ(column("LOCK", 11)[0], "ADAM");
    EXPECT_EQ(column("LOCK", 13)[0], "");
    EXPECT_EQ(b4_EndSet(-1), B4_DOK);
}

} // namespace
