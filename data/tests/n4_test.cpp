// Record operations on one workstation: navigation results, re-reads, flushes, appends,
// locks held by a second handle (a second workstation of the same process), tags and
// the engine-error report.

#include "n4_fixture.h"
#include "platform/testsupport/utf8.h"

using namespace datatest;

namespace {

// A second workstation on the same table.
struct Other {
    // An engine handle of its own: locks belong to the handle, so those taken here stand against
    // the tests' table although both live in one process.
    CODE4* c = cb::d4init_v();
    DATA4* d = nullptr;
    explicit Other(const QString& path)
    {
        // One attempt, so a record locked by the tests' handle answers 50 at once instead of being
        // tried again.
        cb::code4lockAttempts(c, 1);
        cb::code4lockAttemptsSingle(c, 1);
        d = cb::d4open(c, path);
    }
    // Undoing the engine handle also closes the table opened on it, so d needs no close of its
    // own.
    ~Other() { cb::code4initUndo(c); }
    QString name(long rec)
    {
        cb::d4go(d, rec);
        return cb::f4ptr(cb::d4fieldJVB(d, 2)).trimmed();
    }
    // Writes field 2 of a record as another user would; -1 means the current record. The flush
    // passes the text on to the file, and the unlock comes last because a lock left behind would
    // stand in the way of the tests' own locks.
    void write(long rec, const QString& name)
    {
        cb::d4go(d, rec);
        cb::f4assignNVB(cb::d4fieldJVB(d, 2), name, 20);
        cb::d4writeVB(d, -1);
        cb::d4flush(d);
        cb::d4unlock(d);
    }
};

} // namespace

// With no records, top answers 3 (end of file) and bottom 4 (start of file). Going to the end also
// gives 4 here, while on a filled table it gives 3.
TEST_F(RecordOps, EmptyTableAnswersAtOnce)
{
    const dbHndl h = table("PUSTA", 0);
    dbTable& t = dbTables[h];
    EXPECT_EQ(n4top(t), 3);
    EXPECT_EQ(n4bottom(t), 4);
    EXPECT_EQ(n4goEof(t), 4);
    EXPECT_TRUE(ib7seam::boxes().empty());
}

TEST_F(RecordOps, NavigationResultsPassThrough)
{
    const dbHndl h = table("BANKI", 3);
    dbTable& t = dbTables[h];
    // The rows form one walk: each starts where the row before left the table, so their order
    // matters. Skipping 1 from record 3 gives 3 and record number 4, one past the last; seeking
    // R25 gives 2 and stands on R3, the next key.
    const struct {
        const char* what;
        std::function<int()> op;
        int result;
        long recNo;
    } cases[] = {
        {"top", [&] { return n4top(t); }, 0, 1},
        {"skip back past the start", [&] { return n4skip(t, -1); }, 4, 1},
        {"bottom", [&] { return n4bottom(t); }, 0, 3},
        {"skip past the end", [&] { return n4skip(t, 1); }, 3, 4},
        {"go", [&] { return n4go(t, 2); }, 0, 2},
        {"tag seek in upper case", [&] { return n4tagSeek(t, "ID", "r3"); }, 0, 3},
        {"seek of a following key", [&] { return n4seek(t, "R25"); }, 2, 3},
        {"tag seek with no text goes to the top", [&] { return n4tagSeek(t, "ID", ""); }, 0, 1},
        {"position at the start", [&] { return n4positionSet(t, 0.0); }, 0, 1},
        {"go end of file", [&] { return n4goEof(t); }, 3, 4},
    };
    for (const auto& x : cases) {
        EXPECT_EQ(x.op(), x.result) << x.what;
        EXPECT_EQ(cb::d4recNo(t.data), x.recNo) << x.what;
    }
    // The key comes back in its full width of 8, with the trailing blanks kept.
    ASSERT_EQ(n4tagSeek(t, "ID", "R2"), 0);
    EXPECT_EQ(n4keyValue(t), "R2      ");
    EXPECT_TRUE(ib7seam::boxes().empty());
}

// Going to the record the table already stands on must fetch a change made by another handle, but
// must not overwrite text typed into the buffer and not yet written.
TEST_F(RecordOps, GoToTheCurrentRecordRereadsItUnlessChanged)
{
    const dbHndl h = table("BANKI", 3);
    dbTable& t = dbTables[h];
    Other other(path("BANKI"));
    ASSERT_EQ(n4go(t, 2), 0);
    other.write(2, "from the other");
    EXPECT_EQ(n4go(t, 2), 0);
    EXPECT_EQ(cb::f4ptr(dbFldPtr(h, 2)).trimmed(), "from the other");

    // The assignment marks the buffer as changed, which is what makes the next n4go leave it
    // alone.
    cb::f4assignNVB(dbFldPtr(h, 2), "typed here", 20);
    other.write(2, "second change");
    EXPECT_EQ(n4go(t, 2), 0);
    EXPECT_EQ(cb::f4ptr(dbFldPtr(h, 2)).trimmed(), "typed here");
}

// n4flushRec gives up the lock only when it has something to write. The second handle probes this:
// 50 while the lock is kept, 0 once it is gone.
TEST_F(RecordOps, FlushOfAnUnchangedRecordKeepsItsLock)
{
    const dbHndl h = table("BANKI", 3);
    dbTable& t = dbTables[h];
    Other other(path("BANKI"));
    ASSERT_EQ(n4go(t, 2), 0);
    ASSERT_EQ(n4lock(t, 2), 0);
    EXPECT_EQ(n4flushRec(t), 0);
    EXPECT_EQ(cb::d4lock(other.d, 2), 50);

    // Now the buffer differs, so the flush writes it and releases the record; the Polish letter
    // must also survive the way through the file.
    cb::f4assignNVB(dbFldPtr(h, 2), u("zmieniona ż"), 20);
    EXPECT_EQ(n4flushRec(t), 0);
    EXPECT_EQ(cb::d4lock(other.d, 2), 0);
    EXPECT_EQ(other.name(2), u("zmieniona ż"));
    EXPECT_TRUE(ib7seam::boxes().empty());
}

TEST_F(RecordOps, FlushAllWritesAndReleasesAndRestoresTheFlushSetting)
{
    const dbHndl h = table("BANKI", 2);
    dbTable& t = dbTables[h];
    Other other(path("BANKI"));
    // Sets a known value, so that a setting left switched on by n4flushAll would show in the check
    // below.
    cb::code4fileFlush(c, 0);
    ASSERT_EQ(n4go(t, 1), 0);
    ASSERT_EQ(n4lockAll(t), 0);
    EXPECT_EQ(cb::d4lock(other.d, 1), 50);
    cb::f4assignNVB(dbFldPtr(h, 2), "all", 20);
    EXPECT_EQ(n4flushAll(t), 0);
    // -5 asks for the setting without changing it.
    EXPECT_EQ(cb::code4fileFlush(c, -5), 0);
    EXPECT_EQ(other.name(1), "all");
    EXPECT_EQ(cb::d4lock(other.d, 1), 0);
}

// One record held elsewhere is enough to refuse n4lockAll, while n4lock on the free record 1 still
// succeeds. A refusal is an ordinary result, so no box appears.
TEST_F(RecordOps, LocksHeldElsewhereAnswer50WithoutABox)
{
    const dbHndl h = table("BANKI", 2);
    dbTable& t = dbTables[h];
    Other other(path("BANKI"));
    ASSERT_EQ(cb::d4lock(other.d, 2), 0);
    EXPECT_EQ(n4lock(t, 2), 50);
    EXPECT_EQ(n4lockAll(t), 50);
    EXPECT_EQ(n4lock(t, 1), 0);
    EXPECT_TRUE(ib7seam::boxes().empty());
}

// An append in two steps: n4AppendStart blanks the buffer and raises the count to 1, n4append
// returns the new record number and brings the count back to 0. n4appendBlank does both in one
// call.
TEST_F(RecordOps, AppendsCountAndLockTheNewRecord)
{
    const dbHndl h = table("BANKI", 3);
    dbTable& t = dbTables[h];
    Other other(path("BANKI"));
    ASSERT_EQ(n4AppendStart(t, 0), 0);
    EXPECT_EQ(n4GetAppendCount(), 1);
    EXPECT_EQ(cb::f4ptr(dbFldPtr(h, 1)).trimmed(), QString()); // the buffer was blanked
    cb::f4assignNVB(dbFldPtr(h, 1), "R4", 8);
    EXPECT_EQ(n4append(t), 4);
    EXPECT_EQ(n4GetAppendCount(), 0);
    n4flushAll(t);

    EXPECT_EQ(n4appendBlank(t), 5);
    // The new record stays locked for its maker, yet the second handle already counts 5 records,
    // so the append has reached the file.
    EXPECT_EQ(cb::d4lock(other.d, 5), 50);
    EXPECT_EQ(cb::d4recCountDo(other.d), 5);
    EXPECT_TRUE(ib7seam::boxes().empty());
}

TEST_F(RecordOps, QuietErrorsGiveTheResultBackWithoutABoxAndClearTheCode)
{
    const dbHndl h = table("BANKI", 2);
    dbTable& t = dbTables[h];
    // The call returns the setting it replaces: 0 here, and -1 when 0 is put back at the end.
    EXPECT_EQ(n4quietErrors(-1), 0);
    // Record 9 of 2 is a read error. Its code is handed back and also cleared in the engine, since
    // a pending code would upset the calls that follow.
    EXPECT_EQ(n4go(t, 9), -70);
    EXPECT_EQ(cb::code4errorCode(c, -5), 0);
    EXPECT_TRUE(ib7seam::boxes().empty());
    EXPECT_EQ(n4quietErrors(0), -1);
}

TEST_F(RecordOps, AnEngineErrorIsReportedOnceWithItsLabel)
{
    const dbHndl h = table("BANKI", 2);
    dbTable& t = dbTables[h];
    // Fixes the position named in the report: the label shows record 2, where the table stood, and
    // not the 9 asked for.
    ASSERT_EQ(n4go(t, 2), 0);
    ib7seam::setDefault(IB7_YES);
    EXPECT_EQ(n4go(t, 9), -70);
    EXPECT_EQ(cb::code4errorCode(c, -5), 0);
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    // Title and description are joined so that the check does not depend on which of them carries
    // the text.
    const QString all = ib7seam::boxes()[0].title + "|" + ib7seam::boxes()[0].description;
    EXPECT_TRUE(all.contains(u("Błąd w trakcie operowania na danych."))) << all.toStdString();
    EXPECT_TRUE(all.contains("n4GO (BANKI, rec=2) = -70")) << all.toStdString();
}

// Plants an error code and asks for a recovery. -70 and -310 are taken: answer 1, code cleared,
// 300 ms spent. -60 is refused, stays pending and costs no time, and with no error there is
// nothing to recover.
TEST_F(RecordOps, ReadRecoveryTakesOnlyReadAndIndexErrors)
{
    const dbHndl h = table("BANKI", 2);
    dbTable& t = dbTables[h];
    const struct {
        int pending;
        int answer;
        int left;
    } cases[] = {{-70, 1, 0}, {-310, 1, 0}, {-60, 0, -60}, {0, 0, 0}};
    for (const auto& x : cases) {
        cb::code4errorCode(c, x.pending);
        const auto before = sysclock::tickMs();
        EXPECT_EQ(n4recoverRead(t), x.answer) << x.pending;
        // Setting 0 returns the code that was left and clears it for the next row.
        EXPECT_EQ(cb::code4errorCode(c, 0), x.left) << x.pending;
        EXPECT_EQ(sysclock::tickMs() - before, x.answer ? 300 : 0) << x.pending;
    }
}

TEST_F(RecordOps, TagSelectionByNameAndUnknownTags)
{
    const dbHndl h = table("BANKI", 2);
    dbTable& t = dbTables[h];
    EXPECT_EQ(n4tagSelect(t, "ID", true), 0);
    EXPECT_NE(cb::d4tagSelected(t.data), nullptr);
    // An empty name selects record order, for which the engine reports no tag.
    EXPECT_EQ(n4tagSelect(t, "", false), 0);
    EXPECT_EQ(cb::d4tagSelected(t.data), nullptr);

    // Both answers give -10, with one box per attempt; just one of the two ends the program.
    for (ib7Answer a : {IB7_NO, IB7_YES}) {
        ib7seam::answer(a);
        EXPECT_EQ(n4tagSelect(t, "NAZWA", false), -10);
    }
    ASSERT_EQ(ib7seam::boxes().size(), 2u);
    EXPECT_EQ(ib7seam::boxes()[0].title, "Nie znam klucza!");
    EXPECT_TRUE(ib7seam::boxes()[0].description.startsWith("Klucz: NAZWA"));
    EXPECT_EQ(ended, 1);
}

TEST_F(RecordOps, RereadKeepsAChangedBufferAndReportsIt)
{
    const dbHndl h = table("BANKI", 2);
    dbTable& t = dbTables[h];
    Other other(path("BANKI"));
    ASSERT_EQ(n4go(t, 1), 0);
    other.write(1, "outside");
    EXPECT_EQ(s4RereadRecord(h), 0);
    EXPECT_EQ(cb::f4ptr(dbFldPtr(h, 2)).trimmed(), "outside");
    cb::f4assignNVB(dbFldPtr(h, 2), "mine", 20);
    EXPECT_EQ(s4RereadRecord(h), 0);
    // A single message for two calls: the first re-read was silent, the second kept the changed
    // buffer and said so, though both returned 0.
    EXPECT_EQ(plain, QStringList{"s4RereadRecord..."});
    EXPECT_EQ(cb::f4ptr(dbFldPtr(h, 2)).trimmed(), "mine");
}

TEST_F(RecordOps, WithTheWaitBoxUpAPauseLetsEventsRunAndEndsAtTheAnswer)
{
    const dbHndl h = table("BANKI", 1);
    dbTable& t = dbTables[h];
    auto before = sysclock::tickMs();
    EXPECT_EQ(n4waitBox(t, "n4test"), -1);
    EXPECT_EQ(sysclock::tickMs() - before, 500);
    ASSERT_TRUE(ib7form().isLoaded());

    // A click on Cancel waits in the event queue; the pause lets it through and ends.
    int cancel = -1;
    // The low four bits of the flags choose the button set, so the position of Cancel is looked up
    // instead of assumed.
    for (int b = 0; b < 5; ++b)
        if (ib7answerOf(b, ib7form().flags() & 15) == IB7_CANCEL) cancel = b;
    ASSERT_GE(cancel, 0);
    QTimer::singleShot(0, [cancel] { ib7buttonClick(ib7form(), cancel); });
    int pause = 0;
    // The observer catches the length planned for the pause, to compare with the time really
    // spent.
    n4setRetryObserver([&pause](int, int p) { pause = p; });
    before = sysclock::tickMs();
    n4lockBackoff();
    EXPECT_GE(pause, 10);
    EXPECT_EQ(ib7lastAnswer(), IB7_CANCEL);
    // Less time than planned has passed, so the answer cut the pause short.
    EXPECT_LT(sysclock::tickMs() - before, pause);
    n4waitBoxClose();
    EXPECT_FALSE(ib7form().isLoaded());
}

TEST_F(RecordOps, KeyValueWantsATextKey)
{
    // The row with a null name ends the list for d4create. NR is numeric, and so is the key built
    // on it.
    static const FIELD4INFO fields[] = {{"NR", 'N', 6, 0, 0}, {nullptr, 0, 0, 0, 0}};
    static const TAG4INFO tags[] = {{"NR", "NR", "", 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
    const dbHndl h = fl4allocHandle();
    DATA4* d = cb::d4create(c, path("LICZBY"), fields, tags);
    ASSERT_NE(d, nullptr);
    fillSlot(h, d, "LICZBY");
    dbTable& t = dbTables[h];
    ASSERT_EQ(n4appendBlank(t), 1);
    cb::f4assignLong(dbFldPtr(h, 1), 42);
    ASSERT_EQ(n4flushRec(t), 0);
    ASSERT_EQ(n4tagSelect(t, "NR", true), 0);
    EXPECT_EQ(n4keyValue(t), QString());
    ASSERT_EQ(plain.size(), 1);
    EXPECT_TRUE(plain[0].startsWith("n4keyValue: Niedopuszczalny typ klucza: ")) << plain[0].toStdString();
    // Something must follow the colon: the message names the key type it refused.
    EXPECT_NE(plain[0], "n4keyValue: Niedopuszczalny typ klucza: ");
}

TEST_F(RecordOps, TagSelectionOnAFreshTableStandsOnTheFirstRecord)
{
    table("BANKI", 3);
    // Closing and opening again gives a table that stands on no record yet, which the assertion
    // below makes sure of.
    closeSlot(1);
    const dbHndl h = openInSlot(c, dir.path(), "BANKI");
    dbTable& t = dbTables[h];
    ASSERT_LT(cb::d4recNo(t.data), 1);
    EXPECT_EQ(n4tagSelect(t, "ID", false), 0);
    EXPECT_EQ(cb::d4recNo(t.data), 1);
    EXPECT_EQ(n4keyValue(t), "R1      ");
}

TEST_F(RecordOps, AFailedSeekIsReportedAndOffersToEndTheProgram)
{
    const dbHndl h = table("BANKI", 3);
    dbTable& t = dbTables[h];
    // Record order has no keys: the engine refuses the seek.
    for (ib7Answer last : {IB7_NO, IB7_YES}) {
        // Clears the boxes of the round before, so that both rounds count exactly two: the
        // engine's report and the seek's own question.
        ib7seam::clearBoxes();
        ib7seam::answer(IB7_YES); // the error report: go on
        ib7seam::answer(last);
        // The text seeks in upper case, but the second box shows it as it was given: r1.
        const int rc = n4tagSeek(t, "", "r1");
        EXPECT_LT(rc, 0);
        ASSERT_EQ(ib7seam::boxes().size(), 2u);
        EXPECT_TRUE(ib7seam::boxes()[0].title.contains(QString("n4SEEK (BANKI, rec=3) = %1").arg(rc)));
        EXPECT_EQ(ib7seam::boxes()[1].title, QString(u("Błąd przy szukaniu![%1]")).arg(rc));
        EXPECT_TRUE(ib7seam::boxes()[1].description.contains("Szukany: r1"));
    }
    EXPECT_EQ(ended, 1);
}
