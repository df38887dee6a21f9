// Record state, appends with counter IDs, writes and locks by handle on real tables;
// the lock cases run against a second workstation in its own process.
#include "data/CB_Z4REC.h"

#include "data/CB_Z4FLD.h"
#include "data/tests/z4_helper.h"
#include "data/CB_N4.h"
#include "platform/forms/testing/formtester.h"
#include "platform/system/sysclock.h"
#include "platform/testsupport/peer.h"

#include <QCoreApplication>

namespace {

// Tests address the fields by their place in this table, counted from 1: ID is 1, NAME 2, NUM 3,
// NOTE 4. Adding a field in the middle shifts these numbers. ID is 7 characters wide, which is why
// counter value 42 is expected as 0000042.
const FIELD4INFO kRecFields[] = {
    {"ID", 'C', 7, 0, 0},    {"NAME", 'C', 20, 0, 0}, {"NUM", 'N', 8, 0, 0},
    {"NOTE", 'M', 10, 0, 0}, {nullptr, 0, 0, 0, 0},
};
const TAG4INFO kRecTags[] = {
    {"ID", "ID", "", 0, 0},
    {nullptr, nullptr, nullptr, 0, 0},
};

// The second workstation: a process with its own engine, one command per line, each
// answered with a number (-9999 when no answer came).
class Peer : public testsupport::PeerProcess {
public:
    Peer() : PeerProcess(QStringLiteral("z4lock_peer")) { }
    long ask(const QString& line)
    {
        const QString answer = PeerProcess::ask(line);
        return answer.isEmpty() ? -9999 : answer.toLong();
    }
    long open(const QString& path) { return ask("open " + path); }
    // The test cases expect 0 for a granted lock and 50 for one refused because this process holds
    // the record.
    long lock(long t, long rec) { return ask(QStringLiteral("lock %1 %2").arg(t).arg(rec)); }
    long lockAll(long t) { return ask(QStringLiteral("lockall %1").arg(t)); }
    long unlock(long t) { return ask(QStringLiteral("unlock %1").arg(t)); }
};

// Each test starts with table REC open under h, holding records 1 to 3 with the keys A, B and C.
// Messages are gathered in plain and paced lock attempts are counted in retries, so a test can
// check both without a window or a real pause.
class RecTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        forms::testing::app();
        resetProgramForTests();
        registerProgram(nullptr, [] {});
        setPlainMessageProc([this](const QString& m) { plain << m; });
        ib7seam::enable();
        n4resetForTests();
        // The paced retries take their pauses from the suite clock: frozen, they run at once.
        sysclock::setNow(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
        n4setRetryObserver([this](int, int) { ++retries; });
        h = t.create("REC", kRecFields, kRecTags);
        z4test::appendKeys(h, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    }
    void TearDown() override
    {
        // The observer and the message handler capture this, so both are taken away before the
        // fixture is destroyed.
        n4setRetryObserver(nullptr);
        sysclock::useRealTime();
        ib7seam::disable();
        setPlainMessageProc(nullptr);
    }
    QString path(const char* name) const { return t.folder() + "/" + name; }

    z4test::Tables t;
    dbHndl h = 0;
    QStringList plain;
    int retries = 0;
};

TEST_F(RecTest, AppendsFillTheCounterField)
{
    std::int32_t next = 41;
    std::int32_t state = 1;
    std::int16_t field = 1;
    // The lambdas hold the locals by reference, so later steps switch the field or the state by
    // plain assignment, without setting the link again. The take raises next before returning it:
    // the first ID is 42.
    z4setCounterLink({[&](dbHndl) { return field; }, [&](dbHndl) { return state; }, [&](dbHndl) { return ++next; }});

    const std::int32_t rec = z4appendBlank(h);
    EXPECT_EQ(rec, 4);
    EXPECT_EQ(z4readChars(h, 1), QStringLiteral("0000042"));
    std::int32_t cur = 0;
    // A record number of 0 asks about the current record, and the call writes back which one it
    // tested. The nonzero answer shows that the append left its record locked.
    EXPECT_NE(z4lockTest(h, cur), 0);
    EXPECT_EQ(cur, 4);
    EXPECT_EQ(z4flush(h), 0);

    // The ID is taken when the append starts, so it can be read from the field before z4append
    // adds the record.
    ASSERT_EQ(z4appendStart(h, 0), 0);
    EXPECT_EQ(z4readChars(h, 1), QStringLiteral("0000043"));
    z4writeStr(QStringLiteral("Nowy"), h, 2);
    EXPECT_EQ(z4append(h), 5);
    z4flush(h);

    // A link whose state word is 0 takes no ID: the field holds zeros.
    state = 0;
    EXPECT_EQ(z4appendBlank(h), 6);
    EXPECT_EQ(z4readChars(h, 1), QStringLiteral("0000000"));
    // A numeric counter field takes the number.
    state = 1;
    field = 3;
    EXPECT_EQ(z4appendBlank(h), 7);
    // The append with state 0 did not call the take, so next stayed at 43 and this record gets 44.
    EXPECT_EQ(z4readLong(h, 3), 44);
    z4flush(h);
    EXPECT_EQ(z4recCount(h), 7);

    // A take that fails (a cancelled wait for the counter) appends nothing.
    z4setCounterLink({[&](dbHndl) { return field; }, [&](dbHndl) { return state; }, [&](dbHndl) { return -123; }});
    EXPECT_EQ(z4appendBlank(h), -123);
    EXPECT_EQ(z4appendStart(h, 0), -123);
    EXPECT_EQ(z4recCount(h), 7);

    // No counter field.
    z4setCounterLink({});
    EXPECT_EQ(z4appendBlank(h), 8);
    EXPECT_EQ(z4readStr(h, 1), QString());
    z4flush(h);
}

TEST_F(RecTest, DeleteRecallAndPack)
{
    ASSERT_EQ(cb::d4go(dbData(h), 2), 0);
    EXPECT_EQ(z4deleted(h), 0);
    z4delete(h);
    EXPECT_NE(z4deleted(h), 0);
    z4recall(h);
    EXPECT_EQ(z4deleted(h), 0);
    z4delete(h);
    EXPECT_EQ(z4flushRec(h), 0);
    // Packing removes the marked record 2 and closes the gap: C moves from record 3 to record 2.
    EXPECT_EQ(z4pack(h), 0);
    EXPECT_EQ(z4recCount(h), 2);
    ASSERT_EQ(cb::d4go(dbData(h), 2), 0);
    EXPECT_EQ(z4readStr(h, 1), QStringLiteral("C"));
    EXPECT_EQ(z4check(h), 0);
}

TEST_F(RecTest, StateOfTheHandle)
{
    EXPECT_EQ(z4numFields(h), 4);
    EXPECT_EQ(z4numFields(0), 0);
    EXPECT_EQ(z4numFields(-1), 0);
    EXPECT_EQ(z4fieldNumber(h, QStringLiteral("NUM")), 3);
    ASSERT_EQ(cb::d4go(dbData(h), 3), 0);
    EXPECT_EQ(z4recNo(h), 3);
    EXPECT_EQ(z4eof(h), 0);
    cb::d4goEof(dbData(h));
    EXPECT_NE(z4eof(h), 0);
    // A negative handle gives 0 without a message, unlike handle 0 below.
    EXPECT_EQ(z4recNo(-2), 0);
    EXPECT_TRUE(plain.isEmpty());
    // Handle 0 is reported and answered by the virtual-table twin.
    EXPECT_EQ(z4recNo(0), 0);
    EXPECT_EQ(z4recCount(0), 0);
    EXPECT_EQ(z4deleted(0), 0);
    EXPECT_EQ(plain.size(), 3);
    EXPECT_EQ(z4refresh(h), 0);
    EXPECT_EQ(z4refresh(0), 0);

    z4blank(h);
    EXPECT_EQ(z4readStr(h, 1), QString());
}

TEST_F(RecTest, CloseAllEmptiesEverySlot)
{
    const dbHndl h2 = t.create("REC2", kRecFields, kRecTags);
    ASSERT_EQ(h2, 2);
    const std::int16_t slot = dbSlot(h2);
    z4closeAll();
    for (dbHndl i = 1; i <= maxDatabases; ++i) {
        EXPECT_EQ(dbData(i), nullptr);
        EXPECT_EQ(dbTableName(i), QString());
    }
    EXPECT_EQ(dbSlotOwner(slot), 0);
    EXPECT_EQ(fl4allocHandle(), 1);
    // The files are closed: they can be opened again.
    EXPECT_NE(t.open("REC"), 0);
}

TEST_F(RecTest, LockTestOfTheCurrentRecord)
{
    const dbHndl e = t.create("EMPTY", kRecFields, kRecTags);
    std::int32_t rec = 0;
    EXPECT_EQ(z4lockTest(e, rec), 0);
    EXPECT_EQ(rec, 0);
    rec = 0;
    // An empty table has no current record: the test answers 0 and leaves rec at 0, while waiting
    // for a lock gives -1.
    EXPECT_EQ(z4lockWait(e, rec, 0), -1);

    ASSERT_EQ(cb::d4go(dbData(h), 2), 0);
    EXPECT_EQ(z4lockCurrent(h), 0);
    rec = 0;
    EXPECT_NE(z4lockTest(h, rec), 0);
    EXPECT_EQ(rec, 2);
    std::int32_t other = 3;
    EXPECT_EQ(z4lockTest(h, other), 0);
    EXPECT_EQ(z4unlock(h), 0);
    rec = 2;
    EXPECT_EQ(z4lockTest(h, rec), 0);
}

TEST_F(RecTest, LockWaitGivesUpWhileAnotherHoldsTheRecord)
{
    Peer peer;
    const long pt = peer.open(path("REC"));
    ASSERT_EQ(pt, 1);
    ASSERT_EQ(peer.lock(pt, 2), 0);

    // z4lock tries once, so the refusal comes back without a call of the retry observer.
    EXPECT_EQ(z4lock(h, 2), 50);
    EXPECT_EQ(retries, 0);
    // The first attempt, then extra + 1 cycles of 5 paced attempts.
    std::int32_t rec = 2;
    for (std::int16_t extra : {0, 1, 3}) {
        retries = 0;
        EXPECT_EQ(z4lockWait(h, rec, extra), 50);
        // Extra values of 0, 1 and 3 give 5, 10 and 20 retries; the first attempt is not counted.
        EXPECT_EQ(retries, 5 * (extra + 1)) << extra;
    }
    rec = 0;
    ASSERT_EQ(cb::d4go(dbData(h), 2), 0);
    EXPECT_EQ(z4lockWait(h, rec, 0), 50);
    EXPECT_EQ(rec, 2);
    // Record 3 is free and can be locked, but one record held elsewhere is enough to refuse the
    // whole table.
    EXPECT_EQ(z4lock(h, 3), 0);
    EXPECT_EQ(z4lockAll(h), 50);
    EXPECT_EQ(z4lockFile(h), 50);
    EXPECT_TRUE(ib7seam::boxes().empty());

    ASSERT_EQ(peer.unlock(pt), 0);
    EXPECT_EQ(z4lockWait(h, rec, 0), 0);
    std::int32_t test = 2;
    EXPECT_NE(z4lockTest(h, test), 0);
    EXPECT_EQ(peer.lock(pt, 2), 50);
    EXPECT_EQ(z4unlock(h), 0);
    EXPECT_EQ(z4lockAll(h), 0);
    EXPECT_EQ(peer.lock(pt, 1), 50);
    EXPECT_EQ(z4unlock(h), 0);
    EXPECT_EQ(peer.lock(pt, 1), 0);
}

TEST_F(RecTest, PendingLockListIsAllOrNothing)
{
    Peer peer;
    const long pt = peer.open(path("REC"));
    ASSERT_EQ(peer.lock(pt, 3), 0);

    EXPECT_EQ(z4lockAdd(h, 1), 0);
    EXPECT_EQ(z4lockAdd(h, 3), 0);
    retries = 0;
    // With one extra cycle the refusal of record 3 takes 5 * 2 = 10 retries. Record 1 was free,
    // yet it must not stay locked when the list as a whole fails.
    EXPECT_EQ(z4lockAdded(1), 50);
    EXPECT_EQ(retries, 10);
    EXPECT_TRUE(ib7seam::boxes().empty());
    std::int32_t one = 1;
    EXPECT_EQ(z4lockTest(h, one), 0);
    z4lockClear();

    ASSERT_EQ(peer.unlock(pt), 0);
    EXPECT_EQ(z4lockAdd(h, 1), 0);
    EXPECT_EQ(z4lockAdd(h, 3), 0);
    EXPECT_EQ(z4lockAdded(0), 0);
    EXPECT_NE(z4lockTest(h, one), 0);
    EXPECT_EQ(peer.lock(pt, 3), 50);
    z4unlock(h);
}

TEST_F(RecTest, UnlockAndFlushOfHandleZeroFreeEveryTable)
{
    const dbHndl h2 = t.create("REC2", kRecFields, kRecTags);
    z4test::appendKeys(h2, {QStringLiteral("X"), QStringLiteral("Y")});
    Peer peer;
    const long p1 = peer.open(path("REC"));
    const long p2 = peer.open(path("REC2"));
    ASSERT_EQ(p2, 2);

    // The first round frees the tables through z4unlock(0), the second through z4flush(0) with a
    // changed record in the buffer. The peer's locks then succeed only if this process has let go
    // of both tables.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(z4lock(h, 1), 0);
        ASSERT_EQ(z4lock(h2, 2), 0);
        ASSERT_EQ(z4lockAll(h2), 0);
        EXPECT_EQ(peer.lock(p1, 1), 50);
        EXPECT_EQ(peer.lock(p2, 1), 50);
        if (round == 0) {
            EXPECT_EQ(z4unlock(0), 0);
        } else {
            ASSERT_EQ(cb::d4go(dbData(h), 1), 0);
            z4writeStr(QStringLiteral("zmiana"), h, 2);
            EXPECT_EQ(z4flush(0), 0);
        }
        EXPECT_EQ(peer.lock(p1, 1), 0) << round;
        EXPECT_EQ(peer.lock(p2, 2), 0) << round;
        EXPECT_EQ(peer.unlock(p1), 0);
        EXPECT_EQ(peer.unlock(p2), 0);
    }
    // Reads the record again from the file, so the comparison does not rest on the text still in
    // the buffer.
    cb::d4refreshRecord(dbData(h));
    EXPECT_EQ(z4readStr(h, 2), QStringLiteral("zmiana"));
}

TEST_F(RecTest, AppendedRecordIsLockedAgainstTheOtherWorkstation)
{
    Peer peer;
    const long pt = peer.open(path("REC"));
    const std::int32_t rec = z4appendBlank(h);
    ASSERT_EQ(rec, 4);
    // The new record stays locked for its writer until the flush calls below; after them the peer
    // may take it.
    EXPECT_EQ(peer.lock(pt, rec), 50);
    EXPECT_EQ(z4flushRec(h), 0);
    EXPECT_EQ(z4flush(h), 0);
    EXPECT_EQ(peer.lock(pt, rec), 0);
}

} // namespace
