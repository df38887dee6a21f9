// A table marked virtual and relation fields reach the optional-module hooks: with the
// empty twins linked, every operation answers the twin's result and the engine table
// behind the slot is left alone.
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/tests/z4_helper.h"
#include "platform/forms/testing/formtester.h"

namespace {

// Field 1 is KEY, with a tag of the same name; field 2 is REL, an ordinary character field until a
// test marks it as a relation.
const FIELD4INFO kVirtFields[] = {
    {"KEY", 'C', 8, 0, 0},
    {"REL", 'C', 8, 0, 0},
    {nullptr, 0, 0, 0, 0},
};
const TAG4INFO kVirtTags[] = {
    {"KEY", "KEY", "", 0, 0},
    {nullptr, nullptr, nullptr, 0, 0},
};

class HookTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        forms::testing::app();
        resetProgramForTests();
        registerProgram(nullptr, [] {});
        setPlainMessageProc([this](const QString& m) { plain << m; });
        ib7seam::enable();
        h = t.create("VIRT", kVirtFields, kVirtTags);
        z4test::appendKeys(h, {QStringLiteral("A"), QStringLiteral("B")});
        // Standing on record 2 gives the tests a position to compare with: a call that reached the
        // engine table could move it.
        ASSERT_EQ(cb::d4go(dbData(h), 2), 0);
    }
    void TearDown() override
    {
        ib7seam::disable();
        setPlainMessageProc(nullptr);
    }
    z4test::Tables t;
    dbHndl h = 0;
    QStringList plain;
};

TEST_F(HookTest, VirtualTableAnswersThroughItsHooks)
{
    // The mark is set straight in the table list; the engine table stays open behind the slot.
    dbTables[h].isVirtual = 1;
    QString tag = QStringLiteral("KEY");
    std::int32_t rec = 2;
    // The calls run while the array is being filled, in the order written, and the loop below only
    // compares. A wrong result therefore does not stop the later calls. tag and rec are variables
    // because the calls take them by reference.
    const struct {
        const char* what;
        long got;
        long want;
    } cases[] = {
        {"z4appendBlank", z4appendBlank(h), 1},
        {"z4appendStart", z4appendStart(h, 0), 0},
        {"z4append", z4append(h), 0},
        {"z4bottom", z4bottom(h), 0},
        {"z4top", z4top(h), 0},
        {"z4skip", z4skip(h, 5), 0},
        {"z4go", z4go(h, 1), 0},
        {"z4inRange", z4inRange(h), -1},
        {"z4filterTrue", z4filterTrue(h), -1},
        {"z4positionSet", z4positionSet(h, 0.5), 0},
        {"z4seek", z4seek(h, tag, QStringLiteral("A")), 0},
        {"z4setRange", z4setRange(h, RANGE_KEYS, tag, QStringLiteral("A"), QStringLiteral("B")), 3},
        {"z4eof", z4eof(h), 0},
        {"z4recCount", z4recCount(h), 0},
        {"z4recNo", z4recNo(h), 0},
        {"z4deleted", z4deleted(h), 0},
        {"z4flush", z4flush(h), 0},
        {"z4flushRec", z4flushRec(h), 0},
        {"z4lock", z4lock(h, 1), 0},
        {"z4lockCurrent", z4lockCurrent(h), 0},
        {"z4lockAll", z4lockAll(h), 0},
        {"z4lockFile", z4lockFile(h), 0},
        {"z4lockTest", z4lockTest(h, rec), 0},
        {"z4lockWait", z4lockWait(h, rec, 0), 0},
        {"z4lockAdd", z4lockAdd(h, 1), 0},
        {"z4unlock", z4unlock(h), 0},
        {"z4pack", z4pack(h), 0},
        {"z4check", z4check(h), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
    EXPECT_EQ(z4keyValue(h), QString());
    EXPECT_EQ(z4readText(h, 1), QString());
    EXPECT_EQ(z4writeText(QStringLiteral("X"), h, 1), QString());
    z4delete(h);
    z4blank(h);
    z4recall(h);

    // The engine table behind the slot was not touched.
    dbTables[h].isVirtual = 0;
    // The engine is asked again only once the mark is cleared. Two records, position 2, key B and
    // no deletion mark show that the appends, moves, blank and delete above went to the hooks.
    EXPECT_EQ(z4recNo(h), 2);
    EXPECT_EQ(z4recCount(h), 2);
    EXPECT_EQ(z4readStr(h, 1), QStringLiteral("B"));
    EXPECT_EQ(z4deleted(h), 0);
    EXPECT_TRUE(plain.isEmpty());
    EXPECT_TRUE(ib7seam::boxes().empty());
}

TEST_F(HookTest, RelationFieldsAndRangesGoToTheRelationHooks)
{
    // Only the kind in the field list changes; the engine field is still 8 characters of text.
    // z4writeStr goes straight to that field, while z4readText and z4writeText go to the hooks, so
    // the first text must survive the second write.
    dbFields[h][2].kind = QStringLiteral("R  ");
    z4writeStr(QStringLiteral("stays"), h, 2);
    EXPECT_EQ(z4readText(h, 2), QString());
    EXPECT_EQ(z4writeText(QStringLiteral("new"), h, 2), QString());
    EXPECT_EQ(cb::f4ptr(dbFldPtr(h, 2)).trimmed(), QStringLiteral("stays"));

    // A relation range: the twin gives no key and no tag, which means record order.
    QString tag = QStringLiteral("xr1");
    EXPECT_EQ(z4setRange(h, RANGE_KEYS, tag, QStringLiteral("A"), QStringLiteral("B")), 0);
    EXPECT_EQ(tag, QString());
    EXPECT_EQ(dbRanges[h].tag, QString());
    EXPECT_EQ(dbRanges[h].from, QString());
    // The fixture stood on record 2; setting the range moved to the first record in record order.
    EXPECT_EQ(z4recNo(h), 1);
}

TEST_F(HookTest, FilterMarksStayWithTheEmptyExpressionTwin)
{
    const QString text = QStringLiteral("KEY = «ZMIENNA»");
    z4setFilterExpr(h, text);
    // The text comes back with its marks unchanged, and the filter counts as switched on.
    EXPECT_EQ(z4getFilterExpr(h), text);
    EXPECT_EQ(dbRanges[h].filterOn, 1);
}

} // namespace
