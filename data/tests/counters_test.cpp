// ID counters and critical sections on one workstation, with a second engine object in
// the same process standing for another workstation (its locks exclude ours).
#include "data/BQ_FILE.h"
#include "data/CB_C4DLL.h"
#include "data/CB_COUNT.h"
#include "data/CB_ENGINE.h"
#include "data/CB_FTEXT.h"
#include "data/CB_LOCKS.h"
#include "data/CB_USER.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/CB_N4.h"
#include "data/tests/table_helper.h"
#include "platform/forms/testing/formtester.h"
#include "platform/system/sysclock.h"
#include "ui/MV_IBOX.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

using datatest::kTowary;
using datatest::kTowaryTags;

// The other workstation: its own engine object on the same folder.
class Other {
public:
    // One lock attempt makes a record held by the program fail at once instead of holding up the
    // test.
    explicit Other(const QString& folder) : folder_(folder)
    {
        c_ = cb::d4init_v();
        cb::code4lockAttempts(c_, 1);
    }
    ~Other()
    {
        if (d_) cb::d4close(d_);
        cb::code4initUndo(c_);
    }
    // The table is opened on first use and kept, so the name counts on the first call alone: one
    // Other serves one table, and a test that needs two tables needs two objects.
    DATA4* table(const QString& name)
    {
        if (!d_) d_ = cb::d4open(c_, QDir(folder_).filePath(name));
        return d_;
    }
    // Changes record rec of the table under its lock.
    void write(const QString& name, long rec, const std::function<void(DATA4*)>& change)
    {
        DATA4* d = table(name);
        // The lock comes before the go, so the change starts from what the record holds while
        // nobody else can write it. A failed ASSERT leaves just this helper; the test itself runs
        // on.
        ASSERT_EQ(cb::d4lock(d, rec), 0);
        ASSERT_EQ(cb::d4go(d, rec), 0);
        change(d);
        cb::d4unlock(d);
    }
    void put(DATA4* d, int n, const QString& text)
    {
        FIELD4* f = cb::d4fieldJVB(d, n);
        // Padding to the full field width wipes the tail of a longer old text.
        cb::f4assignNVB(f, text.leftJustified(cb::f4len(f), ' '), cb::f4len(f));
    }
    void putLong(DATA4* d, int n, long v) { cb::f4assignLong(cb::d4fieldJVB(d, n), v); }
    QString get(const QString& name, long rec, int n)
    {
        DATA4* d = table(name);
        cb::d4go(d, rec);
        // Trimming makes a blank field read as "", and numbers come back without their leading
        // blanks.
        return cb::f4ptr(cb::d4fieldJVB(d, n)).trimmed();
    }
    long count(const QString& name) { return cb::d4recCountDo(table(name)); }
    int lock(const QString& name, long rec) { return cb::d4lock(table(name), rec); }
    // Works on the table already open, so a call that opens it, such as lock(), has to come first.
    void unlock() { cb::d4unlock(d_); }

private:
    QString folder_;
    CODE4* c_ = nullptr;
    DATA4* d_ = nullptr;
};

// Gives each test a folder of its own, a fresh engine and a clock standing at 11:00 on 4 May 2026.
// The program's state is global (engine, table slots, counters handle), so SetUp resets it before
// use and TearDown closes it again, for the next test runs in the same process.
class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        forms::testing::app();
        ib7seam::enable();
        resetProgramForTests();
        // The second callback merely notes the end of the program in `ended`, so a test can
        // provoke that end and go on checking.
        registerProgram([](int16&, int16&, int16&, int16& r) { r = 0; }, [this] { ended = true; });
        dbListReset();
        z4rangeClear(0);
        n4resetForTests();
        c4resetForTests();
        b4_resetForTests();
        dbEngine = cb::d4init_v();
        cb::code4lockAttempts(dbEngine, 1);
        fl4.dataFolder = dir.path() + "/";
        sysclock::setNow(QDateTime(QDate(2026, 5, 4), QTime(11, 0, 0)));
    }
    void TearDown() override
    {
        b4_resetForTests();
        c4closeShared(countersHandle);
        c4resetForTests();
        // Slots a test left open are closed while the engine still exists; the engine is released
        // after them.
        for (dbHndl h = 1; h <= maxDatabases; ++h)
            if (dbTables[h].data) datatest::closeSlot(h);
        cb::code4initUndo(dbEngine);
        dbEngine = nullptr;
        sysclock::useRealTime();
        resetProgramForTests();
    }
    // TOWARY with the given IDs, open in a slot with its field descriptors.
    dbHndl towary(const std::vector<long>& ids)
    {
        DATA4* d = cb::d4create(dbEngine, dir.filePath("TOWARY"), kTowary, kTowaryTags);
        EXPECT_NE(d, nullptr);
        // Record n gets the n-th ID of the list, so the highest ID need not stand in the last
        // record.
        for (long id : ids) {
            cb::d4appendStartVB(d, 0);
            cb::d4blank(d);
            cb::f4assignLong(cb::d4fieldJVB(d, 1), id);
            cb::d4append(d);
        }
        cb::d4flush(d);
        // Without the unlock, locks left from the appends could stand in the way of the calls
        // under test.
        cb::d4unlock(d);
        const dbHndl h = fl4allocHandle();
        datatest::fillSlot(h, d, "TOWARY");
        return h;
    }
    QTemporaryDir dir;
    bool ended = false;
};

// --- Counters ---------------------------------------------------------------------------

TEST_F(DataFolderTest, LinkingCreatesTheRecordAtTheHighestIdAndTakesGoOn)
{
    const dbHndl h = towary({5, 17, 9});
    // No COUNTERS table exists yet. Linking makes it with 17, the highest of 5, 17 and 9, not with
    // the last record's 9.
    u4setCounter(h, 1, "ID");
    EXPECT_EQ(dbFldKind(h, 1), "Nxx");
    EXPECT_EQ(dbFldFlags(h, 1), 16);
    EXPECT_EQ(c4checkMode(h, -10), 1);
    Other other(dir.path());
    EXPECT_EQ(other.get("COUNTERS", 1, 2), "TOWARY");
    EXPECT_EQ(other.get("COUNTERS", 1, 1), "17");
    // Mode 0 looks at the next ID without taking it, so two calls both give 18. Mode 1 takes it:
    // 18, then 19, and 19 is what the file holds afterwards.
    EXPECT_EQ(c4NextCounter(h, 0), 18);
    EXPECT_EQ(c4NextCounter(h, 0), 18);
    EXPECT_EQ(c4NextCounter(h, 1), 18);
    EXPECT_EQ(c4NextCounter(h, 1), 19);
    EXPECT_EQ(other.get("COUNTERS", 1, 1), "19");
    EXPECT_FALSE(ended);
}

TEST_F(DataFolderTest, EmptyTableStartsAtOneAndANewRecordCarriesItsId)
{
    const dbHndl h = towary({});
    u4setCounter(h, 1, "ID");
    std::int32_t rec = 0;
    // Record number 0 asks for a new record. The number comes back in rec, and the ID is already
    // in field 1 before the flush.
    EXPECT_EQ(z4prepareWrite(h, rec), 0);
    EXPECT_EQ(rec, 1);
    EXPECT_EQ(z4readLong(h, 1), 1);
    z4flush(h);
    EXPECT_EQ(c4NextCounter(h, 0), 2);
    // Switched off, appends take no ID.
    c4checkMode(h, 0);
    // rec still holds 1 from the first append and must be 0 again to ask for another new record.
    rec = 0;
    z4prepareWrite(h, rec);
    EXPECT_EQ(z4readLong(h, 1), 0);
    z4flush(h);
    // Still 2, as before the second append: a record written with the counter off uses up no
    // number.
    EXPECT_EQ(c4NextCounter(h, 0), 2);
}

TEST_F(DataFolderTest, ExistingRecordIsFoundByTrimmedUpperCaseName)
{
    {
        static const FIELD4INFO f[] = {{"CNT", 'N', 10, 0, 0}, {"NAME", 'C', 8, 0, 0}, {nullptr, 0, 0, 0, 0}};
        DATA4* d = cb::d4create(dbEngine, dir.filePath("COUNTERS"), f, nullptr);
        // The names are stored with stray blanks and in lower case, so " towary " matches TOWARY
        // only after trimming and upper-casing. It stands second, which shows that the search goes
        // past the first record.
        for (auto [cnt, name] : {std::pair{40, " inne"}, std::pair{30, " towary "}}) {
            cb::d4appendStartVB(d, 0);
            cb::d4blank(d);
            cb::f4assignLong(cb::d4fieldJVB(d, 1), cnt);
            cb::f4assignNVB(cb::d4fieldJVB(d, 2), QString(name).leftJustified(8), 8);
            cb::d4append(d);
        }
        cb::d4close(d);
    }
    const dbHndl h = towary({3});
    EXPECT_EQ(c4setCounter(h, 1, "ID"), 0);
    EXPECT_EQ(counterLink[h].rec, 2);
    // The stored 30 wins over the table's highest ID 3, so the next ID is 31. The count of 2 below
    // shows that linking added no third record.
    EXPECT_EQ(c4NextCounter(h, 1), 31);
    Other other(dir.path());
    EXPECT_EQ(other.count("COUNTERS"), 2);
}

TEST_F(DataFolderTest, CounterBehindTheTableEndsTheProgram)
{
    const dbHndl h = towary({5, 17});
    u4setCounter(h, 1, "ID");
    Other other(dir.path());
    // The call below takes 18 but no record is written with it, so the table's highest ID stays
    // 17.
    other.write("COUNTERS", 1, [&](DATA4* d) { other.putLong(d, 1, 17); }); // equal to the highest ID: fine
    EXPECT_EQ(c4NextCounter(h, 1), 18);
    EXPECT_FALSE(ended);
    // Now 3 stands against a highest ID of 17: going on would hand out IDs already in use.
    other.write("COUNTERS", 1, [&](DATA4* d) { other.putLong(d, 1, 3); });
    // The answer is queued before the call, since the box opens inside it.
    ib7seam::answer(IB7_OK);
    EXPECT_EQ(c4NextCounter(h, 1), C4_UNREACHABLE);
    EXPECT_TRUE(ended);
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_EQ(
        ib7seam::boxes()[0].title,
        "Wystąpił poważny błąd zgodności bazy licznikowej z bazą TOWARY. Aplikacja nie może dalej poprawnie działać.");
}

TEST_F(DataFolderTest, WaitForAHeldCounterRecordCanBeCancelled)
{
    const dbHndl h = towary({});
    u4setCounter(h, 1, "ID");
    Other other(dir.path());
    // Record 1 is the goods' counter, so the program's own take has to wait for it.
    ASSERT_EQ(other.lock("COUNTERS", 1), 0);
    // Two answers are needed: Cancel in the wait box leads to the question about closing the
    // program, and No there keeps it running while the call gives up.
    ib7seam::answerModeless(IB7_CANCEL);
    ib7seam::answer(IB7_NO); // "CZY NA PEWNO ZAMKNĄĆ PROGRAM?"
    EXPECT_EQ(c4NextCounter(h, 1), C4_UNREACHABLE);
    EXPECT_FALSE(ended);
    bool waitShown = false;
    // Every box is searched, because the question about closing the program is recorded as well.
    for (const auto& b : ib7seam::boxes())
        waitShown = waitShown || b.description.contains("Zablokowany dostęp do liczników, czekam...");
    EXPECT_TRUE(waitShown);
    other.unlock();
    // The first ID is still 1: the cancelled wait used up no number.
    EXPECT_EQ(c4NextCounter(h, 1), 1);
}

TEST_F(DataFolderTest, BrokenCountersFileIsDroppedAndRebuilt)
{
    {
        QFile f(dir.filePath("COUNTERS.DBF"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 600 bytes of one letter carry no valid table header, so there is nothing to mend and the
        // file is removed.
        f.write(QByteArray(600, 'x'));
    }
    c4checkFile();
    EXPECT_FALSE(QFile::exists(dir.filePath("COUNTERS.DBF")));
    const dbHndl h = towary({8});
    u4setCounter(h, 1, "ID");
    // The lost counter is made again from the table: highest ID 8, next 9.
    EXPECT_EQ(c4NextCounter(h, 1), 9);
    EXPECT_EQ(c4dropCounters(), -1);
    EXPECT_EQ(countersHandle, 0);
    // With the counters table dropped the answer is 0, not C4_UNREACHABLE, and no ID is given.
    EXPECT_EQ(c4NextCounter(h, 1), 0);
}

// A shared control table left damaged: a whole record past the header's count (a
// workstation died inside an append) is taken in at the start and the table opens with
// every record; a file cut inside its counted records is reported in a box naming the
// file, and the program ends at once instead of trying the start again and again.
TEST_F(DataFolderTest, ADamagedSharedTableIsMendedOrReportedAtTheStart)
{
    const auto setCount = [&](const QString& file, quint32 n) {
        QFile f(dir.filePath(file));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // A DBF header keeps its record count in bytes 4 to 7, lowest byte first: 49 is written as
        // 49, 0, 0, 0. The records themselves are not touched.
        const char c[4] = {char(n), char(n >> 8), char(n >> 16), char(n >> 24)};
        ASSERT_TRUE(f.seek(4));
        ASSERT_EQ(f.write(c, 4), 4);
    };
    const auto cutBy = [&](const QString& file, qint64 bytes) {
        QFile f(dir.filePath(file));
        ASSERT_TRUE(f.resize(f.size() - bytes));
    };
    // The tables as a first start makes them: 50 sections, the goods' counter at 8.
    {
        b4_Enable(1);
        ASSERT_GT(b4_Open(), 0);
        const dbHndl h = towary({8});
        u4setCounter(h, 1, "ID");
        // Looking with mode 0 leaves the stored number at 8, which the rounds below count on.
        ASSERT_EQ(c4NextCounter(h, 0), 9);
        b4_resetForTests();
        // Everything is closed before the files are read as plain bytes, so that the saved copies
        // are complete.
        c4closeShared(countersHandle);
        c4resetForTests();
        fl4closeAll();
        // The goods table goes, with its index, because each round creates it anew.
        QFile::remove(dir.filePath("TOWARY.DBF"));
        QFile::remove(dir.filePath("TOWARY.CDX"));
    }
    struct Saved {
        QByteArray lock, counters;
    } saved;
    for (const char* name : {"LOCK.DBF", "COUNTERS.DBF"}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        (qstrcmp(name, "LOCK.DBF") == 0 ? saved.lock : saved.counters) = f.readAll();
    }
    const struct {
        const char* file;
        bool cut;
    } cases[] = {{"LOCK.DBF", false}, {"LOCK.DBF", true}, {"COUNTERS.DBF", false}, {"COUNTERS.DBF", true}};
    for (const auto& x : cases) {
        SCOPED_TRACE(testing::Message() << x.file << (x.cut ? " cut" : " uncounted"));
        const bool lock = qstrcmp(x.file, "LOCK.DBF") == 0;
        // Both files are put back in every round, not just the damaged one, so nothing of an
        // earlier round's damage or mending carries over.
        for (const char* name : {"LOCK.DBF", "COUNTERS.DBF"}) {
            QFile f(dir.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(qstrcmp(name, "LOCK.DBF") == 0 ? saved.lock : saved.counters);
        }
        // Lowering the count by one makes it 49 for LOCK and 0 for COUNTERS, while the last record
        // still stands whole behind the counted ones.
        const quint32 records = lock ? 50 : 1;
        if (x.cut)
            cutBy(x.file, 30); // inside the last counted record (and its end mark)
        else
            setCount(x.file, records - 1);
        // A cut table ends the program, and that state would last into the next round; it is reset
        // along with the callbacks, the flag and the recorded boxes.
        resetProgramForTests();
        registerProgram([](int16&, int16&, int16&, int16& r) { r = 0; }, [this] { ended = true; });
        ended = false;
        ib7seam::clearBoxes();
        // A default answer serves whatever box comes up, so an unexpected one shows in the checks
        // below instead of stopping the test.
        ib7seam::setDefault(IB7_YES);
        // The start: the sections table, then the goods linked to their counter.
        b4_Enable(1);
        const dbHndl locks = b4_Open();
        dbHndl goods = 0;
        // A cut LOCK ends the program in b4_Open, so no goods are linked then. A cut COUNTERS
        // shows itself later, in u4setCounter.
        if (!appEndCalled()) {
            QFile::remove(dir.filePath("TOWARY.DBF"));
            QFile::remove(dir.filePath("TOWARY.CDX"));
            goods = towary({8});
            u4setCounter(goods, 1, "ID");
        }
        if (x.cut) {
            EXPECT_TRUE(appEndCalled());
            EXPECT_TRUE(ended);
            ASSERT_FALSE(ib7seam::boxes().empty());
            // The last box is the one that counts; its title must name the full path of the
            // damaged file.
            const auto& box = ib7seam::boxes().back();
            EXPECT_TRUE(box.title.contains(dir.filePath(x.file))) << box.title.toStdString();
            EXPECT_TRUE(box.title.contains(lock ? "LOCK.DBF" : "COUNTERS.DBF"));
            // Only for LOCK: when COUNTERS is the cut file, the sections table is sound and opens
            // normally.
            if (lock) { EXPECT_EQ(locks, 0); }
        } else {
            EXPECT_FALSE(appEndCalled());
            EXPECT_GT(locks, 0);
            // Mending is silent: no box at all may have been shown.
            EXPECT_TRUE(ib7seam::boxes().empty());
            Other other(dir.path());
            EXPECT_EQ(other.count(x.file), long(records));
            if (lock) {
                // The count alone would not show that the record's content survived; section 50
                // must still carry its own number.
                EXPECT_EQ(other.get("LOCK.DBF", 50, 1), "50");
            } else {
                EXPECT_EQ(c4NextCounter(goods, 0), 9);
            }
        }
        // Closed before the next round overwrites the files on disk.
        b4_resetForTests();
        c4closeShared(countersHandle);
        c4resetForTests();
        fl4closeAll();
    }
}

// The engine closes every table (a start's repair pass) and the tables are opened again
// in other slots: the counters table comes back with them, and the goods linked again
// take their own IDs on.
TEST_F(DataFolderTest, ATableLinkedAfterEveryTableClosedTakesItsOwnIds)
{
    dbHndl h = towary({8});
    u4setCounter(h, 1, "ID");
    // ID 9 is taken but no record carries it, so the table's highest stays 8 while the counter
    // stands at 9. The 10 expected further down can therefore come only from the counter.
    EXPECT_EQ(c4NextCounter(h, 1), 9);
    fl4closeAll();
    // Another table now stands in the goods' old slot; the goods come after it.
    DATA4* other = cb::d4create(dbEngine, dir.filePath("INNA"), kTowary, nullptr);
    ASSERT_NE(other, nullptr);
    const dbHndl o = fl4allocHandle();
    datatest::fillSlot(o, other, "INNA");
    h = fl4allocHandle();
    DATA4* d = cb::d4open(dbEngine, dir.filePath("TOWARY"));
    ASSERT_NE(d, nullptr);
    datatest::fillSlot(h, d, "TOWARY");
    u4setCounter(h, 1, "ID");
    EXPECT_EQ(c4NextCounter(h, 1), 10);
    Other w(dir.path());
    // One record shows that the second linking found the goods' counter again and added nothing
    // for INNA.
    EXPECT_EQ(w.count("COUNTERS"), 1);
    EXPECT_EQ(w.get("COUNTERS", 1, 1), "10");
    EXPECT_FALSE(ended);
}

// --- Critical sections ------------------------------------------------------------------

class SectionsTest : public DataFolderTest {
protected:
    void SetUp() override
    {
        // The base comes first, for b4_Open works in the engine and folder set there. A failed
        // ASSERT here keeps the test body from running.
        DataFolderTest::SetUp();
        b4_Enable(1);
        ASSERT_GT(b4_Open(), 0);
    }
    std::int16_t take(std::int32_t mask, std::int16_t minutes = 2)
    {
        // The call writes the holder's name and station into these two when a section is held, so
        // they are set afresh before each take.
        user = "ADAM";
        station = "STAN1";
        return b4_BeginSet(mask, minutes, user, station, "Zapis");
    }
    // Section `rec` taken by another workstation at the given time.
    void foreignTake(Other& other, long rec, const QString& date, const QString& time, int minutes, long cnt = 1)
    {
        // Writes a take as the program would find it: 3 the held mark, 4 the number of the take, 5
        // and 6 its date and time, 9 the minutes, 10 to 12 station, user and operation. The
        // expected end in 7 and 8 is left as it was.
        other.write("LOCK", rec, [&](DATA4* d) {
            other.putLong(d, 3, 1);
            other.putLong(d, 4, cnt);
            other.put(d, 5, date);
            other.put(d, 6, time);
            other.putLong(d, 9, minutes);
            other.put(d, 10, "ST9");
            other.put(d, 11, "OBCY");
            other.put(d, 12, "Obca operacja");
        });
    }
    QString user, station;
};

TEST_F(SectionsTest, FirstOpenMakesFiftyNamedSections)
{
    Other other(dir.path());
    ASSERT_EQ(other.count("LOCK"), 50);
    const char* names[] = {"Dok", "Kasa", "Pers", "Tow", "Rozl", "R", "R", "R", "UpHi", "UpRz", "FkEx", "R"};
    for (int r = 1; r <= 12; ++r) {
        EXPECT_EQ(other.get("LOCK", r, 1), QString::number(r));
        EXPECT_EQ(other.get("LOCK", r, 2), names[r - 1]);
    }
    EXPECT_EQ(other.get("LOCK", 50, 2), "R");
    // Forgetting the service's state stands for a second start on the same file.
    b4_resetForTests();
    b4_Enable(1);
    ASSERT_GT(b4_Open(), 0); // a second open adds nothing
    EXPECT_EQ(other.count("LOCK"), 50);
}

TEST_F(SectionsTest, TakeWithZeroMinutesHoldsForFour)
{
    std::int16_t minutes = 0;
    user = "ADAM";
    station = "STAN1";
    EXPECT_EQ(b4_BeginSet(B4_DOK | B4_FKEX, minutes, user, station, "Zapis"), 0);
    // The 0 is replaced in the caller's own variable, which is why this test calls b4_BeginSet
    // directly and not through take().
    EXPECT_EQ(minutes, 4);
    EXPECT_EQ(lockHeldMask, B4_DOK | B4_FKEX);
    EXPECT_EQ(b4_Counter(B4_DOK), 1);
    EXPECT_EQ(b4_Counter(3), 0);
    Other other(dir.path());
    // Entry n - 1 is field n. Fields 7 and 8 hold the expected end, 11:00 plus the 4 minutes.
    const QStringList expected
        = {"1", "Dok", "1", "1", "20260504", "110000", "20260504", "110400", "4", "STAN1", "ADAM", "Zapis"};
    for (int n = 1; n <= 12; ++n) EXPECT_EQ(other.get("LOCK", 1, n), expected[n - 1]) << n;
    // -1 ends everything held and answers the sections ended; the same call at the end finds
    // nothing left and answers 0.
    EXPECT_EQ(b4_EndSet(-1), B4_DOK | B4_FKEX);
    EXPECT_EQ(lockHeldMask, 0);
    EXPECT_EQ(other.get("LOCK", 1, 3), "0");
    EXPECT_EQ(other.get("LOCK", 1, 7), "");
    EXPECT_EQ(other.get("LOCK", 1, 11), "ADAM"); // the last holder stays named
    EXPECT_EQ(b4_EndSet(-1), 0);
}

TEST_F(SectionsTest, HeldByAnotherEndsWhatTheSameCallTook)
{
    Other other(dir.path());
    // Section 2 is held from 10:50 for 30 minutes, so it is still running at 11:00.
    foreignTake(other, 2, "20260504", "105000", 30);
    EXPECT_EQ(take(B4_DOK | B4_KASA), B4_HELD);
    EXPECT_EQ(user, "OBCY");
    EXPECT_EQ(station, "ST9");
    EXPECT_EQ(lockHeldMask, 0);
    // Section 1 was free, yet it must not stay taken: a set is held whole or not at all.
    EXPECT_EQ(other.get("LOCK", 1, 3), "0");
}

TEST_F(SectionsTest, ExpiryCountsFromTheWaitersFirstLookByItsOwnClock)
{
    Other other(dir.path());
    // By its own stamp this take ran out at 11:00. The waiter does not go by that stamp, since the
    // other station's clock may differ: it counts 2 minutes from its first look at 11:00.
    foreignTake(other, 1, "20260504", "105800", 2);
    EXPECT_EQ(take(B4_DOK), B4_HELD); // first seen at 11:00
    // Exactly at 11:02:00 the time is not yet over; one second later it is.
    sysclock::setNow(QDateTime(QDate(2026, 5, 4), QTime(11, 2, 0)));
    EXPECT_EQ(take(B4_DOK), B4_HELD);
    sysclock::setNow(QDateTime(QDate(2026, 5, 4), QTime(11, 2, 1)));
    ib7seam::answer(IB7_OK);
    EXPECT_EQ(take(B4_DOK), 0);
    // The removal is logged in a record behind the 50 sections: the old holder, who removed it and
    // when, and the operation cut short. Its section number stays blank.
    EXPECT_EQ(other.count("LOCK"), 51);
    EXPECT_EQ(other.get("LOCK", 51, 11), "OBCY");
    EXPECT_EQ(other.get("LOCK", 51, 12), "ADAM (STAN1) del: 11:02");
    EXPECT_EQ(other.get("LOCK", 51, 13), "Obca operacja");
    EXPECT_EQ(other.get("LOCK", 51, 1), "");
    // The number of the take moves from 1 to 2, which tells the new take from the removed one.
    EXPECT_EQ(other.get("LOCK", 1, 4), "2");
    EXPECT_EQ(other.get("LOCK", 1, 11), "ADAM");
}

TEST_F(SectionsTest, NewTakeByTheHolderRestartsTheWatch)
{
    Other other(dir.path());
    foreignTake(other, 1, "20260504", "105800", 2);
    EXPECT_EQ(take(B4_DOK), B4_HELD);
    sysclock::setNow(QDateTime(QDate(2026, 5, 4), QTime(11, 3, 0)));
    // The last argument makes this take number 2. By the first watch, running from 11:00, the
    // section would have expired after 11:02; as a new take it has until 11:05, so 11:04:30 is
    // still too early.
    foreignTake(other, 1, "20260504", "110250", 2, 2);
    EXPECT_EQ(take(B4_DOK), B4_HELD); // a different take: watched anew from 11:03
    sysclock::setNow(QDateTime(QDate(2026, 5, 4), QTime(11, 4, 30)));
    EXPECT_EQ(take(B4_DOK), B4_HELD);
}

TEST_F(SectionsTest, SectionTakenAtAMonthEndIsNotJudgedExpiredEarly)
{
    // The first look is at 23:50 and the take lasts 30 minutes, so the limit is 00:20 on 1
    // February. Comparing days or times without the carry over the month's end would go wrong at
    // 00:10.
    sysclock::setNow(QDateTime(QDate(2026, 1, 31), QTime(23, 50, 0)));
    Other other(dir.path());
    foreignTake(other, 1, "20260131", "234500", 30);
    EXPECT_EQ(take(B4_DOK), B4_HELD);
    sysclock::setNow(QDateTime(QDate(2026, 2, 1), QTime(0, 10, 0)));
    EXPECT_EQ(take(B4_DOK), B4_HELD);
    sysclock::setNow(QDateTime(QDate(2026, 2, 1), QTime(0, 20, 1)));
    ib7seam::answer(IB7_OK);
    EXPECT_EQ(take(B4_DOK), 0);
}

TEST(AddMinutesTest, CarriesIntoHoursDaysMonthsAndYears)
{
    struct {
        const char* date;
        const char* time;
        int n;
        const char* outDate;
        const char* outTime;
    } cases[] = {
        {"20260504", "105800", 2, "20260504", "110000"},   {"20260504", "235930", 1, "20260505", "000030"},
        {"20260131", "235900", 1, "20260201", "000000"},   {"20261231", "233000", 45, "20270101", "001500"},
        {"20280228", "230000", 120, "20280229", "010000"}, {"20270228", "230000", 120, "20270301", "010000"},
        {"20260504", "120000", 0, "20260504", "120000"},
    };
    for (const auto& c : cases) {
        // Copies, because b4_AddMinutes changes both strings in place.
        QString date = c.date, time = c.time;
        b4_AddMinutes(c.n, date, time);
        EXPECT_EQ(date + time, QString(c.outDate) + c.outTime) << c.date << " " << c.time << " +" << c.n;
    }
}

TEST_F(SectionsTest, EndClearsOnlyTheSectionsItReallyEnded)
{
    ASSERT_EQ(take(B4_DOK | B4_KASA | B4_ROZL), 0);
    Other other(dir.path());
    ASSERT_EQ(other.lock("LOCK", 2), 0); // section 2's record stays locked
    // The answer is 0 although sections 1 and 5 were ended: it reports success for the whole set
    // or nothing. What remains is read from lockHeldMask.
    EXPECT_EQ(b4_EndSet(-1), 0);
    EXPECT_EQ(lockHeldMask, B4_KASA);
    EXPECT_EQ(other.get("LOCK", 1, 3), "0");
    EXPECT_EQ(other.get("LOCK", 5, 3), "0");
    EXPECT_EQ(other.get("LOCK", 2, 3), "1");
    other.unlock();
    // Now the mask holds section 2 alone, so the retry ends and reports just that one.
    EXPECT_EQ(b4_EndSet(-1), B4_KASA);
    EXPECT_EQ(lockHeldMask, 0);
    EXPECT_EQ(other.get("LOCK", 2, 3), "0");
}

TEST_F(SectionsTest, EndLeavesASectionRemovedAndTakenByAnother)
{
    ASSERT_EQ(take(B4_DOK), 0);
    Other other(dir.path());
    // Take number 2 overwrites ours, as after a removal by another workstation.
    foreignTake(other, 1, "20260504", "110500", 5, 2);
    // The section counts as ended for us and leaves the mask, but its record must stay untouched,
    // or the new holder would lose it.
    EXPECT_EQ(b4_EndSet(B4_DOK), B4_DOK);
    EXPECT_EQ(lockHeldMask, 0);
    EXPECT_EQ(other.get("LOCK", 1, 3), "1");
    EXPECT_EQ(other.get("LOCK", 1, 11), "OBCY");
}

TEST_F(SectionsTest, ForeignEndOfAnInterruptedRun)
{
    Other other(dir.path());
    foreignTake(other, 11, "20260504", "100000", 5, 7);
    // Section and take number must both match: 6 is the wrong number, and section B4_PERS is not
    // the one taken.
    EXPECT_FALSE(b4_EndForeign(B4_FKEX, 6));
    EXPECT_FALSE(b4_EndForeign(B4_PERS, 7));
    EXPECT_TRUE(b4_EndForeign(B4_FKEX, 7));
    EXPECT_EQ(other.get("LOCK", 11, 3), "0");
    // The same call again finds the section free and answers false.
    EXPECT_FALSE(b4_EndForeign(B4_FKEX, 7));
    EXPECT_EQ(lockHeldMask, 0);
}

TEST_F(SectionsTest, KeeperPushesTheExpectedEndOfHeldSections)
{
    ASSERT_EQ(take(B4_DOK, 3), 0);
    // 27 minutes past the expected end of 11:03, so the new end cannot be mistaken for the old
    // one.
    sysclock::setNow(QDateTime(QDate(2026, 5, 4), QTime(11, 30, 0)));
    b4_KeepFresh();
    Other other(dir.path());
    // The new end is the current time plus the 3 minutes of the take: 11:33.
    EXPECT_EQ(other.get("LOCK", 1, 8), "113300");
    EXPECT_EQ(other.get("LOCK", 1, 6), "110000"); // the take's time stays
    EXPECT_EQ(b4_EndSet(-1), B4_DOK);
}

TEST_F(DataFolderTest, ServiceSwitchedOff)
{
    // The plain fixture never calls b4_Enable. Opening then answers -1, yet a take answers 0 like
    // a success, so callers carry on without sections.
    EXPECT_EQ(b4_Open(), -1);
    std::int16_t minutes = 0;
    QString u, w;
    EXPECT_EQ(b4_BeginSet(B4_DOK, minutes, u, w, "x"), 0);
    EXPECT_EQ(b4_EndSet(-1), 0);
}

} // namespace
