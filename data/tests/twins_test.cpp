// The empty twins answer as the shared code expects when a program links none of the
// optional modules.

#include "data/CB_HOOKS.h"

#include <gtest/gtest.h>

// Covers the hooks with whole-number results in one table and the others one by one. The two
// results in the table that differ from 0 are 1 from vt4appendBlank and -1 from vt4inRange.
TEST(EmptyTwins, VirtualTableHooksAnswerTheirFixedResults)
{
    const struct {
        const char* hook;
        // Filled by calling the hook while the array is initialised, so the loop only compares and
        // names the hook that differs.
        long got;
        long want;
    } cases[] = {
        {"vt4appendBlank", vt4appendBlank(0), 1},
        {"vt4bottom", vt4bottom(0), 0},
        {"vt4eof", vt4eof(0), 0},
        {"vt4flush", vt4flush(0), 0},
        {"vt4go", vt4go(0, 5), 0},
        {"vt4inRange", vt4inRange(0), -1},
        {"vt4lock", vt4lock(0, 1), 0},
        {"vt4lockAll", vt4lockAll(0), 0},
        {"vt4lockTest", vt4lockTest(0, 1), 0},
        {"vt4reserved12", vt4reserved12(0), 0},
        {"vt4positionSet", vt4positionSet(0, 0.5), 0},
        {"vt4recCount", vt4recCount(0), 0},
        {"vt4recNo", vt4recNo(0), 0},
        {"vt4seek", vt4seek(0, "ID", "1"), 0},
        {"vt4tagSelect", vt4tagSelect(0, "ID"), 0},
        {"vt4skip", vt4skip(0, -3), 0},
        {"vt4top", vt4top(0), 0},
        {"vt4unlock", vt4unlock(0), 0},
        {"vt4reserved23", vt4reserved23(0), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.hook;
    // Kept out of the table because a fraction would be lost in its long column.
    EXPECT_EQ(vt4position(0), 0.0);
    // QString comparison treats null and empty as equal, so either passes.
    EXPECT_EQ(vt4keyValue(0), QString());
    EXPECT_EQ(vt4readField(0, 1), QString());
    EXPECT_EQ(vt4writeField("abc", 0, 1), QString());
    // Has no result to compare; the test only needs the call to return.
    vt4delete(0);
}

TEST(EmptyTwins, RelationHooksAnswerEmptyTexts)
{
    EXPECT_EQ(xr7fieldText("abc", 1, 2), QString());
    EXPECT_EQ(xr7fieldMask(1, 2), QString());
    EXPECT_EQ(xr7readField(1, 2), QString());
    EXPECT_EQ(xr7writeField("abc", 1, 2), QString());
    EXPECT_EQ(xr7rangeKey(1, 3, "KEY"), QString());
    EXPECT_EQ(xr7rangeTag(1, 3), QString());
    EXPECT_EQ(xr7relEditText(1, "R1"), QString());
    EXPECT_EQ(xr7relLineText(1, "R1"), QString());
    xr7setPendingText("abc", 1, 2);
}

TEST(EmptyTwins, ExpressionTextWithGuillemetsStaysAsWritten)
{
    const QString filter = QString::fromUtf8("NAZWA = «Kowalski» .AND. ID > \"0\"");
    for (std::int16_t mode : {std::int16_t(1), std::int16_t(2)}) {
        // A fresh copy for each mode, because prs4expandText is handed the variable itself and a
        // change in the first pass would otherwise carry into the second.
        QString text = filter;
        prs4expandText(1, text, mode);
        EXPECT_EQ(text, filter);
    }
    EXPECT_EQ(prs4evalText("a", "b"), 0);
    pm7rowClick(nullptr, 1);
}
