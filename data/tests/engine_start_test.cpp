// The engine start: the settings in their order through a recording table of routines,
// the memo format that goes with the index format, the real engine's values after the
// start, and the failure box when the engine cannot be created.

#include "data/CB_ENGINE.h"

#include "platform/forms/testing/formtester.h"
#include "platform/system/sysclock.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_RANDOM.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// The lambdas in the table hold a pointer to this object, so a Recorder must stay alive and in
// place for as long as its table may be called. The tests keep it as a local, and TearDown swaps
// the table once the test body has ended.
struct Recorder {
    QStringList calls;
    QString extension = QStringLiteral("CDX");
    // A non-null marker that is compared but never dereferenced here. It must not reach a real
    // engine routine.
    CODE4* engine = reinterpret_cast<CODE4*>(0x1000);
    int ends = 0;

    z4EngineRoutines routines()
    {
        z4EngineRoutines r;
        r.init = [this] { return engine; };
        // The call is noted before the fault is chosen, so a setting that fails still appears in
        // the list. Counting from one, the fifth call, code4errOpen, answers -60 and the
        // twentieth, code4memStartData, throws. Later calls succeed again, because the size
        // matches each number once.
        r.setting = [this](CODE4* c, const char* routine, int value) {
            EXPECT_EQ(c, engine);
            calls << QString::fromLatin1(routine) + QLatin1Char('=') + QString::number(value);
            // Two settings fail, one by its result and one by throwing.
            if (calls.size() == 5) return -60;
            if (calls.size() == 20) throw std::runtime_error("engine fault");
            return 0;
        };
        r.indexExtension = [this](CODE4*) { return extension; };
        r.endProgram = [this] { ++ends; };
        return r;
    }
};

class EngineStartTest : public ::testing::Test {
protected:
    // The engine pointer and both extensions are globals that outlive a test. Without this a
    // pointer left by an earlier test would make the start look as if it had already happened.
    void SetUp() override
    {
        dbEngine = nullptr;
        indexExtension.clear();
        memoExtension.clear();
    }
    void TearDown() override { z4setRoutines(z4realRoutines()); }
};

TEST_F(EngineStartTest, SettingsAreAppliedInOrderEvenWhenOneFails)
{
    Recorder rec;
    z4setRoutines(rec.routines());
    z4initEngine();
    // The first 41 entries come from the settings table and the last two from the memo format
    // chosen for "CDX". The order counts, and so do repeats: code4optSuspend stands at place 13
    // and again at place 41, which a comparison without order or duplicates would miss.
    const QStringList expected = {"code4codePage=3",       "code4collatingSequence=1",
                                  "code4errorCode=0",      "code4errOff=0",
                                  "code4errOpen=0",        "code4errCreate=0",
                                  "code4errExpr=1",        "code4errFieldName=1",
                                  "code4errGo=0",          "code4errRelate=0",
                                  "code4errSkip=1",        "code4errTagName=0",
                                  "code4optSuspend=0",     "code4memExpandBlock=20",
                                  "code4memExpandData=10", "code4memExpandIndex=10",
                                  "code4memExpandLock=20", "code4memExpandTag=10",
                                  "code4memStartBlock=40", "code4memStartData=20",
                                  "code4memStartIndex=20", "code4memStartLock=10",
                                  "code4memStartTag=20",   "code4memSizeSortBuffer=16384",
                                  "code4accessMode=0",     "code4readOnly=0",
                                  "code4autoOpen=0",       "code4createTemp=0",
                                  "code4fileFlush=0",      "code4safety=-1",
                                  "code4singleOpen=1",     "code4unlockAutoSetVB=2",
                                  "code4lockAttempts=2",   "code4lockAttemptsSingle=3",
                                  "code4lockDelay=50",     "code4lockEnforce=0",
                                  "code4readLock=0",       "code4log=0",
                                  "code4optimize=0",       "code4optimizeWrite=0",
                                  "code4optSuspend=0",     "code4memSizeBlock=512",
                                  "code4memSizeMemo=64"};
    EXPECT_EQ(rec.calls, expected);
    int count = 0;
    // The count covers the table alone. The two memo sizes are added later by the index format
    // step, so 43 recorded calls go with a count of 41.
    z4startSettings(&count);
    EXPECT_EQ(count, 41);
    EXPECT_EQ(dbEngine, rec.engine);
    EXPECT_EQ(rec.ends, 0);
}

struct FormatCase {
    const char* index;
    const char* memo;
    int block; // -1: not set
    int memoSize;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FormatCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << '"' << c.index << '"'; }

class EngineIndexFormat : public EngineStartTest, public ::testing::WithParamInterface<FormatCase> { };

TEST_P(EngineIndexFormat, MemoFormatFollowsTheIndexFormat)
{
    const FormatCase c = GetParam();
    Recorder rec;
    rec.extension = QString::fromLatin1(c.index);
    z4setRoutines(rec.routines());
    z4initEngine();
    EXPECT_EQ(indexExtension, QString::fromLatin1(c.index));
    EXPECT_EQ(memoExtension, QString::fromLatin1(c.memo));
    // Skipping the 41 table settings leaves what the index format step added. The recorder's two
    // failures, at calls 5 and 20, lie inside the skipped part and cannot disturb the tail.
    const QStringList tail = rec.calls.mid(41);
    if (c.block < 0)
        EXPECT_TRUE(tail.isEmpty());
    else
        EXPECT_EQ(tail,
                  (QStringList{QStringLiteral("code4memSizeBlock=") + QString::number(c.block),
                               QStringLiteral("code4memSizeMemo=") + QString::number(c.memoSize)}));
}

// GoogleTest refuses an empty test name, so the case with no index extension gets a word of its
// own.
std::string formatName(const ::testing::TestParamInfo<FormatCase>& info)
{
    return *info.param.index ? info.param.index : "Empty";
}

// "MDX" gives "DBT" with block 4096 and memo 512. "NTX" and the empty extension have no memo
// format, so the memo extension stays empty and no size call may follow.
INSTANTIATE_TEST_SUITE_P(Formats, EngineIndexFormat,
                         ::testing::Values(FormatCase{"CDX", "FPT", 512, 64}, FormatCase{"MDX", "DBT", 4096, 512},
                                           FormatCase{"NTX", "", -1, -1}, FormatCase{"", "", -1, -1}),
                         formatName);

TEST_F(EngineStartTest, IndexFormatDoesNothingBeforeTheStart)
{
    Recorder rec;
    z4setRoutines(rec.routines());
    // SetUp left dbEngine null, and that alone has to stop the step: the recorder would gladly
    // answer "CDX" if it were asked.
    z4initIndexFormat();
    EXPECT_TRUE(rec.calls.isEmpty());
    EXPECT_TRUE(indexExtension.isEmpty());
}

TEST_F(EngineStartTest, TheRealEngineHoldsTheSettings)
{
    // No recorder is installed, so this runs on the real routines that TearDown puts back after
    // each test.
    z4initEngine();
    // The checks below hand this pointer to the engine's own routines, so the test must stop here
    // when it is null.
    ASSERT_NE(dbEngine, nullptr);
    EXPECT_EQ(indexExtension, QStringLiteral("CDX"));
    EXPECT_EQ(memoExtension, QStringLiteral("FPT"));
    // The -5 is not what comes back: the expected 2 is the value applied at the start. The calls
    // below read their settings the same way.
    EXPECT_EQ(code4lockAttempts(dbEngine, -5), 2);
    EXPECT_EQ(code4lockAttemptsSingle(dbEngine, -5), 3);
    EXPECT_EQ(code4lockDelay(dbEngine, -5), 50);
    EXPECT_EQ(code4safety(dbEngine, -5), -1);
    EXPECT_EQ(code4singleOpen(dbEngine, -5), 1);
    EXPECT_EQ(code4memSizeBlock(dbEngine, -5), 512);
    EXPECT_EQ(code4memSizeMemo(dbEngine, -5), 64);
    EXPECT_EQ(code4errorCode(dbEngine, 0), 0);
    // The engine is released by hand and the global cleared after it, so that nothing later can
    // use the freed pointer.
    code4initUndo(dbEngine);
    dbEngine = nullptr;
}

TEST_F(EngineStartTest, RandomGeneratorIsSeededFromTheClock)
{
    Recorder rec;
    z4setRoutines(rec.routines());
    z4initEngine();
    const QDateTime t(QDate(2024, 3, 1), QTime(8, 0));
    // The seeding happens inside z4initIndexFormat, which does nothing without an engine, so
    // z4initEngine has to run first. The same clock must give the same first number, and one
    // second more a different one.
    auto firstAt = [&](const QDateTime& when) {
        sysclock::setNow(when);
        z4initIndexFormat();
        return ut7rnd();
    };
    const double a = firstAt(t);
    EXPECT_EQ(firstAt(t), a);
    EXPECT_NE(firstAt(t.addSecs(1)), a);
    sysclock::useRealTime();
}

TEST_F(EngineStartTest, AnEngineThatCannotStartIsReportedAndEndsTheProgram)
{
    forms::testing::app();
    resetProgramForTests();
    ib7seam::enable();
    // The answer is set up before the start because the box is opened and answered inside
    // z4initEngine.
    ib7seam::answer(IB7_YES);
    Recorder rec;
    rec.engine = nullptr;
    z4setRoutines(rec.routines());
    z4initEngine();
    // Here endProgram merely counts, so z4initEngine comes back. After the failure it must apply
    // no setting and ask for no index format, since both would be given a null engine.
    EXPECT_EQ(rec.ends, 1);
    EXPECT_TRUE(rec.calls.isEmpty());
    EXPECT_TRUE(indexExtension.isEmpty());
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    const ib7seam::Box& b = ib7seam::boxes()[0];
    EXPECT_TRUE(
        b.title.startsWith(QStringLiteral(" ****************************** \n\rNie mogę zainicjować serwera danych")))
        << b.title.toStdString();
    EXPECT_TRUE(b.title.endsWith(QStringLiteral("Błąd pracy serwera danych nr -1000\n\r")));
    EXPECT_EQ(b.buttons, (QStringList{QStringLiteral("Yes"), QStringLiteral("End")}));
    ib7close();
}

} // namespace
