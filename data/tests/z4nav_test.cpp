// Navigation by handle on real tables: key ranges with their exclusive upper bound, the
// key prefix, the seek modes, filters with their parse cache and the box for a filter
// that cannot be read, hidden deleted records.
#include "data/CB_Z4NAV.h"

#include "data/CB_Z4FLD.h"
#include "data/tests/z4_helper.h"
#include "platform/forms/testing/formtester.h"
#include "platform/text/cp1250.h"

namespace {

// KEY is 12 wide, longer than the keys used, so keys of different length such as B0000042 and
// B00000421 can stand side by side.
const FIELD4INFO kNavFields[] = {
    {"KEY", 'C', 12, 0, 0},
    {"FLAG", 'C', 1, 0, 0},
    {"NAME", 'C', 10, 0, 0},
    {nullptr, 0, 0, 0, 0},
};
// The KEY tag sorts by UPPER(KEY), so ranges and seeks in it take lower-case texts too; RAWKEY
// sorts by the bytes as stored. GoPositionTagsAndKeys relies on the order of this list.
const TAG4INFO kNavTags[] = {
    {"KEY", "UPPER(KEY)", "", 0, 0},
    {"RAWKEY", "KEY", "", 0, 0},
    {"NAME", "NAME", "", 0, 0},
    {nullptr, nullptr, nullptr, 0, 0},
};

// Gives each test an empty table NAV with three tags, with message boxes answered by the seam and
// plain messages collected. Tests fill the table themselves, set ranges and filters through h, and
// compare the keys met on a walk.
class NavTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        forms::testing::app();
        resetProgramForTests();
        // No event handler is needed, since these tests use no virtual fields.
        registerProgram(nullptr, [] {});
        setPlainMessageProc([this](const QString& m) { plain << m; });
        ib7seam::enable();
        h = t.create("NAV", kNavFields, kNavTags);
    }
    void TearDown() override
    {
        ib7seam::disable();
        setPlainMessageProc(nullptr);
    }

    // Appends one record per key in the given order, so the record number is the key's place in
    // the list: with kBranchKeys, record 3 holds B0000042 and record 7 C0000001.
    void fill(const std::vector<QString>& keys) { z4test::appendKeys(h, keys); }

    // Keys met walking forward from z4top while the result is 0.
    QStringList walk()
    {
        // Any result but 0 ends the walk, whether the end of the range or an error. A test that
        // cares which one it was has to check the code itself.
        QStringList seen;
        for (std::int16_t r = z4top(h); r == 0; r = z4skip(h, 1)) seen << z4readStr(h, 1);
        return seen;
    }
    QStringList walkBack()
    {
        // The mirror of walk: starts at z4bottom and steps by -1, so it should meet the same keys
        // in reverse.
        QStringList seen;
        for (std::int16_t r = z4bottom(h); r == 0; r = z4skip(h, -1)) seen << z4readStr(h, 1);
        return seen;
    }
    QString key() { return z4readStr(h, 1); }

    z4test::Tables t;
    dbHndl h = 0;
    QStringList plain;
    // A variable and not a literal, because z4seek can write the tag it used back into this
    // argument, as the last step of SeekModes shows.
    QString tag = QStringLiteral("KEY");
};

// Record order and key order differ on purpose: B0000042X is appended before B00000421 but sorts
// after it, since '1' comes before 'X'. A walk in the wrong order therefore shows.
const std::vector<QString> kBranchKeys = {
    QStringLiteral("A0000042"),  QStringLiteral("B0000041"), QStringLiteral("B0000042"), QStringLiteral("B0000042X"),
    QStringLiteral("B00000421"), QStringLiteral("B0000043"), QStringLiteral("C0000001"),
};

// The upper bound is the to text with its last character raised by one: B0000042 becomes B0000043,
// and keys below that are in range. So B00000421 and B0000042X belong to it and B0000043 does not.
// The lower-case texts are stored in upper case to match the UPPER tag.
TEST_F(NavTest, UpperBoundIsExclusiveAndTakesLongerKeys)
{
    fill(kBranchKeys);
    EXPECT_EQ(z4setRange(h, RANGE_KEYS, tag, QStringLiteral("b0000041"), QStringLiteral("b0000042")), 0);
    EXPECT_EQ(dbRanges[h].from, QStringLiteral("B0000041"));
    EXPECT_EQ(dbRanges[h].upper, QStringLiteral("B0000043"));
    EXPECT_EQ(key(), QStringLiteral("B0000041"));
    const QStringList in = {QStringLiteral("B0000041"), QStringLiteral("B0000042"), QStringLiteral("B00000421"),
                            QStringLiteral("B0000042X")};
    EXPECT_EQ(walk(), in);
    QStringList back = in;
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(walkBack(), back);
    // Past the last key of the range and before the first.
    ASSERT_EQ(z4bottom(h), 0);
    // 3 means past the last key and 4 before the first. B0000043 and A0000042 exist in the table,
    // so these codes come from the range and not from the ends of the file.
    EXPECT_EQ(z4skip(h, 1), 3);
    ASSERT_EQ(z4top(h), 0);
    EXPECT_EQ(z4skip(h, -1), 4);
}

// With no to text there is no last character to raise, so the bound is the single character with
// code 254. As it is exclusive, a key starting with code 253 is still in range and one starting
// with 254 is not.
TEST_F(NavTest, EmptyToTextRunsUpToCode254)
{
    const QString c254 = QString(QChar(cp1250::toChar(254))) + "X";
    const QString c253 = QString(QChar(cp1250::toChar(253))) + "X";
    fill({QStringLiteral("A1"), QStringLiteral("B1"), QStringLiteral("Z9"), c253, c254});
    // RAWKEY compares the bytes as stored; UPPER in the KEY tag could change the letters under
    // test.
    tag = QStringLiteral("RAWKEY");
    EXPECT_EQ(z4upperBound(QString()), QString(QChar(cp1250::toChar(254))));
    EXPECT_EQ(z4setRange(h, RANGE_KEYS, tag, QStringLiteral("B"), QString()), 0);
    EXPECT_EQ(walk(), (QStringList{QStringLiteral("B1"), QStringLiteral("Z9"), c253}));
    EXPECT_EQ(z4bottom(h), 0);
    EXPECT_EQ(key(), c253);
}

// With no records the call returns 3 and stores nothing. The second half puts a range into the
// slot by hand to show that an earlier one is left as it was, not cleared.
TEST_F(NavTest, RangeOnAnEmptyTableKeepsTheOldOne)
{
    EXPECT_EQ(z4setRange(h, RANGE_KEYS, tag, QStringLiteral("B"), QStringLiteral("C")), 3);
    EXPECT_EQ(dbRanges[h].mode, 0);
    dbRanges[h].mode = RANGE_KEYS;
    dbRanges[h].tag = QStringLiteral("KEY");
    dbRanges[h].from = QStringLiteral("X");
    EXPECT_EQ(z4setRange(h, RANGE_KEYS, tag, QStringLiteral("B"), QStringLiteral("C")), 3);
    EXPECT_EQ(dbRanges[h].from, QStringLiteral("X"));
}

// No key starts with B1 or B2, so the first range falls in a gap between B0000043 and C0000001,
// and the second lies past the last key. Both report 3 from z4setRange and z4top, while z4bottom
// reports 4, as it looks from the other side.
TEST_F(NavTest, TopOfARangeWithoutRecordsIsTheEnd)
{
    fill(kBranchKeys);
    EXPECT_EQ(z4setRange(h, RANGE_KEYS, tag, QStringLiteral("B1"), QStringLiteral("B2")), 3);
    EXPECT_EQ(z4top(h), 3);
    EXPECT_EQ(z4bottom(h), 4);
    EXPECT_EQ(z4setRange(h, RANGE_KEYS, tag, QStringLiteral("D"), QStringLiteral("E")), 3);
    EXPECT_EQ(z4top(h), 3);
}

TEST_F(NavTest, RangeStoredWithoutPositioning)
{
    fill(kBranchKeys);
    // Record 7 lies outside the ranges set below, so a call that positioned the table would move
    // off it.
    ASSERT_EQ(z4go(h, 7), 0);
    for (std::int16_t mode : {std::int16_t(RANGE_STORE), std::int16_t(RANGE_CLAMP)}) {
        EXPECT_EQ(z4setRange(h, mode, tag, QStringLiteral("B"), QStringLiteral("B")), 0);
        EXPECT_EQ(z4recNo(h), 7);
        EXPECT_EQ(dbRanges[h].mode, mode);
    }
    // A tag name starting with vr also leaves the table where it is and returns 0, although
    // RANGE_KEYS would position it with a real tag.
    QString vr = QStringLiteral("vrSomething");
    EXPECT_EQ(z4setRange(h, RANGE_KEYS, vr, QStringLiteral("B"), QStringLiteral("B")), 0);
    EXPECT_EQ(z4recNo(h), 7);
    // An empty tag stores no range.
    QString none;
    EXPECT_EQ(z4setRange(h, RANGE_KEYS, none, QString(), QString()), 0);
    EXPECT_EQ(dbRanges[h].mode, 0);
}

// Odd records get T and even ones F, so with the filter on T one counted step covers two records:
// 5 steps from record 1 end at 11, and 3 steps back from there at 5.
TEST_F(NavTest, SkipCountsOnlyRecordsThatPassTheFilter)
{
    std::vector<QString> keys;
    for (int i = 1; i <= 30; ++i) keys.push_back(QStringLiteral("K%1").arg(i, 3, 10, QChar('0')));
    fill(keys);
    for (int i = 1; i <= 30; ++i) {
        ASSERT_EQ(cb::d4go(dbData(h), i), 0);
        z4writeStr(i % 2 ? QStringLiteral("T") : QStringLiteral("F"), h, 2);
    }
    cb::d4flush(dbData(h));
    QString order;
    // An empty tag with RANGE_NONE gives record order, so record numbers tell how far a skip went.
    ASSERT_EQ(z4setRange(h, RANGE_NONE, order, QString(), QString()), 0);
    EXPECT_EQ(z4setFilterExpr(h, QStringLiteral("FLAG = 'T'")), 0);
    EXPECT_EQ(z4getFilterExpr(h), QStringLiteral("FLAG = 'T'"));
    ASSERT_EQ(z4top(h), 0);
    EXPECT_EQ(z4recNo(h), 1);
    EXPECT_EQ(z4skip(h, 5), 0);
    EXPECT_EQ(z4recNo(h), 11);
    EXPECT_EQ(z4skip(h, -3), 0);
    EXPECT_EQ(z4recNo(h), 5);
    EXPECT_EQ(z4skip(h, 0), 0);
    // Fewer than 100 passing records follow, so the skip runs out and reports the end.
    EXPECT_EQ(z4skip(h, 100), 3);
    // A record that fails is left by top and bottom.
    z4setFilterExpr(h, QStringLiteral("FLAG = 'F'"));
    ASSERT_EQ(z4top(h), 0);
    EXPECT_EQ(z4recNo(h), 2);
    ASSERT_EQ(z4bottom(h), 0);
    EXPECT_EQ(z4recNo(h), 30);
    z4setFilterExpr(h, QStringLiteral("FLAG = 'T'"));
    ASSERT_EQ(z4bottom(h), 0);
    EXPECT_EQ(z4recNo(h), 29);
    // A filter of blanks switches filtering off. From record 29 three steps back now reach 26,
    // where the filter on T would have led to 23.
    z4setFilterExpr(h, QStringLiteral("   "));
    EXPECT_EQ(z4getFilterExpr(h), QString());
    EXPECT_EQ(z4skip(h, -3), 0);
    EXPECT_EQ(z4recNo(h), 26);
}

// Both tables carry the same filter text but hold A and B in opposite order, so record 1 passes in
// h and fails in h2. A cache looking at the text alone would test the wrong table's field on one
// of these calls.
TEST_F(NavTest, FilterCacheFollowsTableAndText)
{
    fill({QStringLiteral("A"), QStringLiteral("B")});
    const dbHndl h2 = t.create("NAV2", kNavFields, kNavTags);
    z4test::appendKeys(h2, {QStringLiteral("B"), QStringLiteral("A")});
    z4setFilterExpr(h, QStringLiteral("KEY = 'A'"));
    z4setFilterExpr(h2, QStringLiteral("KEY = 'A'"));
    QString order;
    z4setRange(h, RANGE_NONE, order, QString(), QString());
    z4setRange(h2, RANGE_NONE, order, QString(), QString());
    // Alternating tables with the same text must test each table's own record.
    ASSERT_EQ(cb::d4go(dbData(h), 1), 0);
    ASSERT_EQ(cb::d4go(dbData(h2), 1), 0);
    EXPECT_EQ(z4filterTrue(h), 1);
    EXPECT_EQ(z4filterTrue(h2), 0);
    EXPECT_EQ(z4filterTrue(h), 1);
    // The table stays on its record while the text changes, so the new result shows that the
    // filter was parsed again.
    z4setFilterExpr(h, QStringLiteral("KEY = 'B'"));
    EXPECT_EQ(z4filterTrue(h), 0);
    // A filter that is no logical expression lets every record pass.
    z4setFilterExpr(h, QStringLiteral("KEY"));
    // KEY gives a text and no yes or no; -1 marks a filter that can't decide, which differs from 0
    // for a record that fails.
    EXPECT_EQ(z4filterTrue(h), -1);
    EXPECT_EQ(z4filterTrue(0), 0);
}

// Setting the filter doesn't show the box yet; it comes when z4setRange positions the table and
// needs the expression. Afterwards the filter counts as off and records pass, so the table rests
// on A.
TEST_F(NavTest, UnparsableFilterIsReportedAndSwitchedOff)
{
    fill({QStringLiteral("A"), QStringLiteral("B")});
    // Queued before the filter is first used, so the answer is ready when the box comes up.
    ib7seam::answer(IB7_YES);
    z4setFilterExpr(h, QStringLiteral("KEY = = 'A'"));
    QString order;
    ASSERT_EQ(z4setRange(h, RANGE_NONE, order, QString(), QString()), 0);
    EXPECT_EQ(key(), QStringLiteral("A"));
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    const QString shown = ib7seam::boxes()[0].title;
    EXPECT_TRUE(shown.contains(QStringLiteral("Nie rozumiem wyrażenia: "))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("KEY = = 'A'")));
    EXPECT_TRUE(shown.contains(QStringLiteral("teraz będzie ono ignorowane.")));
    // z4getFilterExpr gives the filter in force, which is now none, while the slot keeps the text
    // that could not be read.
    EXPECT_EQ(z4getFilterExpr(h), QString());
    EXPECT_EQ(dbRanges[h].filter, QStringLiteral("KEY = = 'A'"));
    EXPECT_EQ(z4skip(h, 1), 0);
    // Still the same single box: the skip did not try to parse the text again.
    EXPECT_EQ(ib7seam::boxes().size(), 1u);
    // The parse error must not stay pending in the engine, where later calls could take it for
    // their own.
    EXPECT_EQ(z4errorCode(-5), 0);
}

// Record 2 is marked deleted but not packed away, so it still appears on a walk until hiding is
// switched on. z4hideDeleted(h, 1) returns the former setting, and -5 asks for the setting without
// changing it.
TEST_F(NavTest, HiddenDeletedRecordsFailTheFilter)
{
    fill({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    ASSERT_EQ(cb::d4go(dbData(h), 2), 0);
    cb::d4delete(dbData(h));
    cb::d4flush(dbData(h));
    QString order;
    z4setRange(h, RANGE_NONE, order, QString(), QString());
    EXPECT_EQ(walk(), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(z4hideDeleted(h, 1), 0);
    EXPECT_EQ(walk(), (QStringList{"A", "C"}));
    EXPECT_EQ(walkBack(), (QStringList{"C", "A"}));
    EXPECT_EQ(z4hideDeleted(h, -5), 1);
    EXPECT_EQ(z4hideDeleted(0, -5), 0);
    // Handle 0 with a setting reaches h as well: after this call h reads 0, and after the same
    // call with 1 it reads 1.
    EXPECT_EQ(z4hideDeleted(0, 0), -1);
    EXPECT_EQ(z4hideDeleted(h, -5), 0);
    EXPECT_EQ(z4hideDeleted(0, 1), 0);
    EXPECT_EQ(z4hideDeleted(h, -5), 1);
}

// What a seek does to the range depends on the stored mode, and some modes are changed by the seek
// itself. So each block sets its own range first and does not count on what the block before left.
TEST_F(NavTest, SeekModes)
{
    fill(kBranchKeys);
    // Mode 1: a seek drops the range.
    ASSERT_EQ(z4setRange(h, RANGE_KEYS, tag, QStringLiteral("B0000041"), QStringLiteral("B0000042")), 0);
    EXPECT_EQ(z4seek(h, tag, QStringLiteral("C0000001")), 0);
    EXPECT_EQ(dbRanges[h].mode, 0);
    // B0000043 lies outside the old range, so stepping back onto it proves that the seek really
    // dropped the range and didn't just jump out of it.
    EXPECT_EQ(z4skip(h, -1), 0);
    EXPECT_EQ(key(), QStringLiteral("B0000043"));

    // Mode 2: the sought key becomes the range.
    ASSERT_EQ(z4setRange(h, RANGE_PREFIX, tag, QString(), QString()), 0);
    // The key is stored in upper case and limits the walk to what starts with it, so B0000043 is
    // left out.
    EXPECT_EQ(z4seek(h, tag, QStringLiteral("b0000042")), 0);
    EXPECT_EQ(dbRanges[h].from, QStringLiteral("B0000042"));
    EXPECT_EQ(walk(), (QStringList{"B0000042", "B00000421", "B0000042X"}));

    // Mode 16: a key beyond to is sought as to, a key below from as from.
    ASSERT_EQ(z4setRange(h, RANGE_CLAMP, tag, QStringLiteral("B0000041"), QStringLiteral("B0000042")), 0);
    // C lies past the to text and is sought as B0000042, the to text itself. The table therefore
    // stops at B0000042 and not at B0000042X, the last key of the range.
    EXPECT_EQ(z4seek(h, tag, QStringLiteral("C")), 0);
    EXPECT_EQ(key(), QStringLiteral("B0000042"));
    EXPECT_EQ(z4seek(h, tag, QStringLiteral("A")), 0);
    EXPECT_EQ(key(), QStringLiteral("B0000041"));

    // Only a following key; past every key.
    QString order = QStringLiteral("KEY");
    ASSERT_EQ(z4setRange(h, RANGE_NONE, order, QString(), QString()), 0);
    // No key starts with B00000415. The next one in order is B0000042, so the table stands there
    // and the result is 2; when no key follows, as with D, it is 3.
    EXPECT_EQ(z4seek(h, tag, QStringLiteral("B00000415")), 2);
    EXPECT_EQ(key(), QStringLiteral("B0000042"));
    EXPECT_EQ(z4seek(h, tag, QStringLiteral("D")), 3);

    // 0x20 alone is a key range: a key past it brings the table to its last record, a
    // key before it to its first.
    ASSERT_EQ(z4setRange(h, RANGE_BACK_IN, tag, QStringLiteral("B0000041"), QStringLiteral("B0000042")), 0);
    // C0000001 exists in the table, yet the range wins: the table goes to B0000042X, the last key
    // in range, and the result is 0 as for a key found.
    EXPECT_EQ(z4seek(h, tag, QStringLiteral("C0000001")), 0);
    EXPECT_EQ(key(), QStringLiteral("B0000042X"));
    EXPECT_EQ(dbRanges[h].mode, RANGE_BACK_IN);
    EXPECT_EQ(z4seek(h, tag, QStringLiteral("A")), 0);
    EXPECT_EQ(key(), QStringLiteral("B0000041"));
    EXPECT_EQ(z4seek(h, tag, QStringLiteral("B0000042")), 0);
    EXPECT_EQ(key(), QStringLiteral("B0000042"));
    // With mode 2 the sought key becomes the range first.
    ASSERT_EQ(z4setRange(h, RANGE_PREFIX | RANGE_BACK_IN, tag, QString(), QString()), 0);
    // The short key B000004 becomes the range, so the walk takes the five keys that start with it
    // and leaves out A0000042 and C0000001.
    EXPECT_EQ(z4seek(h, tag, QStringLiteral("B000004")), 0);
    EXPECT_EQ(walk(), (QStringList{"B0000041", "B0000042", "B00000421", "B0000042X", "B0000043"}));

    // 0x40: the seek leaves mode and tag alone.
    QString name = QStringLiteral("NAME");
    ASSERT_EQ(z4setRange(h, RANGE_KEYS | RANGE_KEEP, tag, QStringLiteral("B"), QStringLiteral("B")), 0);
    // Seeks in another tag than the range's; what matters is the range afterwards, so the result
    // is not checked.
    z4seek(h, name, QString());
    EXPECT_EQ(dbRanges[h].mode, RANGE_KEYS | RANGE_KEEP);
    EXPECT_EQ(dbRanges[h].tag, QStringLiteral("KEY"));

    // An empty tag seeks in the range's tag.
    QString empty;
    ASSERT_EQ(z4setRange(h, RANGE_NONE, order, QString(), QString()), 0);
    EXPECT_EQ(z4seek(h, empty, QStringLiteral("C0000001")), 0);
    // The tag used is written back into the caller's variable.
    EXPECT_EQ(empty, QStringLiteral("KEY"));
}

// A partial key matches what starts with it. AB1 matches but fails the filter, so the seek goes on
// to AB2, which still starts with AB and gives 0.
TEST_F(NavTest, SeekOverAFilterFindsTheNextPassingKey)
{
    fill({QStringLiteral("AB1"), QStringLiteral("AB2"), QStringLiteral("AC1")});
    ASSERT_EQ(cb::d4go(dbData(h), 2), 0);
    z4writeStr(QStringLiteral("T"), h, 2);
    cb::d4flush(dbData(h));
    z4setFilterExpr(h, QStringLiteral("FLAG = 'T'"));
    EXPECT_EQ(z4seek(h, tag, QStringLiteral("AB")), 0);
    EXPECT_EQ(key(), QStringLiteral("AB2"));
    ASSERT_EQ(cb::d4go(dbData(h), 2), 0);
    // Moves the passing flag from AB2 to AC1. Now no key starting with AB passes, so the seek ends
    // on a following key and returns 2 instead of 0.
    z4writeStr(QString(), h, 2);
    ASSERT_EQ(cb::d4go(dbData(h), 3), 0);
    z4writeStr(QStringLiteral("T"), h, 2);
    cb::d4flush(dbData(h));
    EXPECT_EQ(z4seek(h, tag, QStringLiteral("AB")), 2);
    EXPECT_EQ(key(), QStringLiteral("AC1"));
    // Stopping on a following key that fails the filter moves on to the next one that
    // passes, or reports the end when none does.
    EXPECT_EQ(z4seek(h, tag, QStringLiteral("AA")), 2);
    EXPECT_EQ(key(), QStringLiteral("AC1"));
    ASSERT_EQ(cb::d4go(dbData(h), 3), 0);
    // With the last T gone no record passes at all, so even a seek with keys after it reports the
    // end.
    z4writeStr(QString(), h, 2);
    cb::d4flush(dbData(h));
    EXPECT_EQ(z4seek(h, tag, QStringLiteral("AA")), 3);
}

// A prefix is joined to the front of what the caller gives: with B set, the seek for 0000042 looks
// for B0000042. Callers thus work inside one branch of the keys without naming it.
TEST_F(NavTest, KeyPrefixGoesInFrontOfRangesAndSeeks)
{
    fill(kBranchKeys);
    ASSERT_EQ(z4setRange(h, RANGE_KEYS, tag, QString(), QString()), 0);
    z4setPrefix(h, QStringLiteral("B"));
    // Setting a prefix changes the mode from RANGE_KEYS to RANGE_PREFIX, so the next seek turns
    // its key into the range.
    EXPECT_EQ(dbRanges[h].mode, RANGE_PREFIX);
    EXPECT_EQ(z4seek(h, tag, QStringLiteral("0000042")), 0);
    EXPECT_EQ(walk(), (QStringList{"B0000042", "B00000421", "B0000042X"}));
    ASSERT_EQ(z4setRange(h, RANGE_KEYS, tag, QString(), QString()), 0);
    // With empty from and to texts the prefix alone makes the range: the five keys that start with
    // B.
    EXPECT_EQ(walk(), (QStringList{"B0000041", "B0000042", "B00000421", "B0000042X", "B0000043"}));
    // An empty prefix switches it off, and C is sought as C again, not as BC.
    z4setPrefix(h, QString());
    EXPECT_EQ(dbRanges[h].prefixOn, 0);
    EXPECT_EQ(z4seek(h, tag, QStringLiteral("C")), 0);
    EXPECT_EQ(key(), QStringLiteral("C0000001"));
}

// Finds the record with a given key whose field also holds a given text. K2 has records 2 to 4,
// and "ygrek" matches record 3 without regard to case.
TEST_F(NavTest, SeekFieldWalksTheRecordsOfOneKey)
{
    fill(
        {QStringLiteral("K1"), QStringLiteral("K2"), QStringLiteral("K2"), QStringLiteral("K2"), QStringLiteral("K3")});
    const char* names[] = {"a", "x", "Ygrek", "z", "Ygrek"};
    for (int i = 1; i <= 5; ++i) {
        ASSERT_EQ(cb::d4go(dbData(h), i), 0);
        z4writeStr(QString::fromLatin1(names[i - 1]), h, 3);
    }
    cb::d4flush(dbData(h));
    EXPECT_EQ(z4seekField(h, tag, QStringLiteral("K2"), 3, QStringLiteral("ygrek")), 0);
    EXPECT_EQ(z4recNo(h), 3);
    // The text "a" exists, but in record 1 under K1. The search stays within K2 and returns -1.
    EXPECT_EQ(z4seekField(h, tag, QStringLiteral("K2"), 3, QStringLiteral("a")), -1);
    // K3 is the last key, so the search runs off the end of the table and gives 3 instead of -1.
    // An empty key also gives 3, and K0, which has only later keys, gives 2.
    EXPECT_EQ(z4seekField(h, tag, QStringLiteral("K3"), 3, QStringLiteral("none")), 3);
    EXPECT_EQ(z4seekField(h, tag, QString(), 3, QStringLiteral("a")), 3);
    EXPECT_EQ(z4seekField(h, tag, QStringLiteral("K0"), 3, QStringLiteral("a")), 2);
}

// Record numbers below 1 are answered with 4, the code for before the first record, without being
// an error.
TEST_F(NavTest, GoPositionTagsAndKeys)
{
    fill(kBranchKeys);
    EXPECT_EQ(z4go(h, 0), 4);
    EXPECT_EQ(z4go(h, -3), 4);
    EXPECT_EQ(z4go(h, 3), 0);
    EXPECT_EQ(key(), QStringLiteral("B0000042"));
    ASSERT_EQ(z4setRange(h, RANGE_KEYS, tag, QStringLiteral("B0000042"), QStringLiteral("B0000042")), 0);
    EXPECT_EQ(z4keyValue(h).trimmed(), QStringLiteral("B0000042"));
    EXPECT_EQ(z4inRange(h), 0);
    // Positions 0.0 and 1.0 are the ends of the range, not of the table: 1.0 gives B0000042X
    // although B0000043 and C0000001 follow.
    EXPECT_EQ(z4positionSet(h, 0.0), 0);
    EXPECT_EQ(key(), QStringLiteral("B0000042"));
    EXPECT_EQ(z4positionSet(h, 1.0), 0);
    EXPECT_EQ(key(), QStringLiteral("B0000042X"));
    // Goes through the engine, which knows nothing of the range, to stand outside it. z4inRange
    // then tells the side: record 1 (A0000042) lies before and gives 4, record 7 (C0000001) lies
    // past it and gives 3.
    cb::d4go(dbData(h), 1);
    EXPECT_EQ(z4inRange(h), 4);
    cb::d4go(dbData(h), 7);
    EXPECT_EQ(z4inRange(h), 3);

    EXPECT_TRUE(z4tagExists(h, QStringLiteral("RAWKEY")));
    EXPECT_FALSE(z4tagExists(h, QStringLiteral("NOSUCH")));
    EXPECT_FALSE(z4tagExists(h, QString()));
    // An empty name asks for the first tag, and the last tag is followed by an empty name, so a
    // caller can loop over the tags from empty to empty.
    EXPECT_EQ(z4tagNext(h, QString()), QStringLiteral("KEY"));
    EXPECT_EQ(z4tagNext(h, QStringLiteral("KEY")), QStringLiteral("RAWKEY"));
    EXPECT_EQ(z4tagNext(h, QStringLiteral("NAME")), QString());
    // Asking for a tag that doesn't exist must leave no error pending in the engine.
    EXPECT_EQ(z4errorCode(-5), 0);
}

// Handle 0 is no table, yet the calls go on: each adds one message and returns its own neutral
// value, -1, 0 or an empty text.
TEST_F(NavTest, HandleZeroIsTreatedAsVirtual)
{
    EXPECT_EQ(z4inRange(0), -1);
    EXPECT_EQ(z4top(0), 0);
    EXPECT_EQ(z4keyValue(0), QString());
    EXPECT_EQ(plain.size(), 3);
    EXPECT_EQ(plain[0], QStringLiteral("Error: dbHndl=0 w dbIsVirtual "));
}

// These functions work on texts alone, so the test needs no fixture and no table.
TEST(NavKeys, UpperBoundsAndByteOrder)
{
    EXPECT_EQ(z4upperBound(QStringLiteral("B0000042")), QStringLiteral("B0000043"));
    // The next character is taken by code, not by alphabet: Z is 0x5A, so the bound ends in 0x5B,
    // which is '['.
    EXPECT_EQ(z4upperBound(QStringLiteral("AZ")), QStringLiteral("A["));
    // Polish letters compare by their CP1250 byte: Ś (0x8C) sorts after Z (0x5A), before Ź (0x8F).
    EXPECT_LT(z4keyCompare(QStringLiteral("Z"), QStringLiteral("Ś")), 0);
    EXPECT_LT(z4keyCompare(QStringLiteral("Ś"), QStringLiteral("Ź")), 0);
    // The same step in CP1250: Ś is 0x8C and the next code, 0x8D, is Ť. A step in Unicode would
    // give another character and a bound that doesn't fit the index order.
    EXPECT_EQ(z4upperBound(QStringLiteral("Ś")), QStringLiteral("Ť"));
    EXPECT_LT(z4keyCompare(QStringLiteral("AB"), QStringLiteral("ABC")), 0);
    EXPECT_EQ(z4keyCompare(QStringLiteral("AB"), QStringLiteral("AB")), 0);
}

} // namespace

namespace {

// With from and to equal the range still holds more than one record: both records with the key
// B0000042, met in record order, and the longer B00000421.
TEST_F(NavTest, ExactKeyRangeWalksWithSeekNext)
{
    fill({QStringLiteral("B0000041"), QStringLiteral("B0000042"), QStringLiteral("B0000042"),
          QStringLiteral("B00000421"), QStringLiteral("B0000043")});
    ASSERT_EQ(z4setRange(h, RANGE_KEYS, tag, QStringLiteral("B0000042"), QStringLiteral("B0000042")), 0);
    QStringList seen;
    // Declared outside the loop so that the code ending the walk can be checked: 3, the end of the
    // range, and not an error.
    std::int16_t r = 0;
    for (r = z4top(h); r == 0; r = z4skip(h, 1)) seen << QStringLiteral("%1:%2").arg(z4recNo(h)).arg(key());
    EXPECT_EQ(seen, (QStringList{"2:B0000042", "3:B0000042", "4:B00000421"}));
    EXPECT_EQ(r, 3);
}

} // namespace

namespace {

// The bottom of a range reports the error it meets on the way (here the refused tag of
// a stored range) instead of claiming a record.
TEST_F(NavTest, BottomReturnsTheErrorItMet)
{
    fill(kBranchKeys);
    QString unknown = QStringLiteral("NOSUCH");
    // RANGE_STORE keeps the range without positioning, so the unknown tag is accepted here and
    // refused when z4bottom first needs it.
    ASSERT_EQ(z4setRange(h, RANGE_STORE, unknown, QStringLiteral("B"), QStringLiteral("B")), 0);
    ib7seam::answer(IB7_NO);
    EXPECT_EQ(z4bottom(h), -10);
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_EQ(ib7seam::boxes()[0].title, QStringLiteral("Nie znam klucza!"));
}

} // namespace

namespace {

// What the slot's next table must start with: record order, no range, no filter, no
// prefix, deleted records shown; and no expression parsed for the old table.
TEST_F(NavTest, RangeClearForgetsEverything)
{
    // Sets range, filter, prefix and hiding one after another, so that z4rangeClear has something
    // to undo for each field checked below.
    fill(kBranchKeys);
    ASSERT_EQ(z4setRange(h, RANGE_KEYS, tag, QStringLiteral("B"), QStringLiteral("B")), 0);
    z4setFilterExpr(h, QStringLiteral("KEY = 'B0000042'"));
    z4setPrefix(h, QStringLiteral("B"));
    z4hideDeleted(h, 1);
    // Tests the filter once, so a parsed expression exists when the range is cleared; otherwise
    // the -1 at the end would prove nothing about it.
    ASSERT_NE(z4filterTrue(h), -1);
    z4rangeClear(h);
    EXPECT_EQ(dbRanges[h].mode, 0);
    EXPECT_EQ(dbRanges[h].tag, QString());
    EXPECT_EQ(dbRanges[h].filterOn, 0);
    EXPECT_EQ(dbRanges[h].prefixOn, 0);
    EXPECT_EQ(dbRanges[h].hideDeleted, 0);
    EXPECT_EQ(z4filterTrue(h), -1);
}

} // namespace

// Handles are slot numbers and get used again, so a range left in the slot would limit walks in
// whatever table comes next.
TEST_F(NavTest, ATableOpenedIntoAFreedSlotStartsWithoutTheOldRange)
{
    fill(kBranchKeys);
    ASSERT_EQ(z4setRange(h, RANGE_KEYS, tag, QStringLiteral("B"), QStringLiteral("B")), 0);
    ASSERT_NE(dbRanges[h].mode, 0);
    datatest::closeSlot(h);
    const dbHndl again = fl4allocHandle();
    // The rest is meaningful only if the freed slot is handed out again, so the test stops here
    // when another number comes back.
    ASSERT_EQ(again, h);
    EXPECT_EQ(dbRanges[again].mode, 0);
    EXPECT_TRUE(dbRanges[again].from.isEmpty());
}
