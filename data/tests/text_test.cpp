// The standard texts (TEXT): the table as it is made, keys, numbering within a group,
// deleting and reading, the limit of 998 and two workstations adding at once.

#include "schema_fixture.h"

#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/DB_TEXT.h"

#include <QCoreApplication>
#include <set>

using namespace schematest;

namespace {

// Fixture whose text-module state is reset by txt4resetForTests before and after each test, so no
// test depends on what an earlier one left there. The txt4 functions that add, read and delete
// take no table handle: they address a text by branch, group and number. The handle from open() is
// needed where a test goes to the records directly.
class StandardTexts : public SchemaFixture {
protected:
    void SetUp() override
    {
        SchemaFixture::SetUp();
        txt4resetForTests();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse, resetting the text module while the base fixture is still set
        // up.
        txt4resetForTests();
        SchemaFixture::TearDown();
    }
    dbHndl open()
    {
        // A handle of 0 means the table could not be opened, so callers assert on the result
        // first.
        return openInPasses([] { return txt4open(QString(), 0); });
    }
};

TEST_F(StandardTexts, TheTableAsItIsMade)
{
    checkCreated(dataPath, "TEXT", [] { return txt4open(QString(), 0); },
                 {{"IDLAN", 'C', 1, 0}, {"GRUPA", 'N', 3, 0}, {"NR", 'N', 5, 0}, {"TEXT", 'C', 100, 0}},
                 {{"TXT_NR", "IDLAN+STR(GRUPA,3,0)+STR(NR,5,0)", ""}, {"TXT_TXT", "UPPER(SUBSTR(TEXT,1,30))", ""}},
                 [] { fl4closeAll(); });
    // Numbers are right-aligned to the widths in the TXT_NR tag, 3 for the group and 5 for the
    // number, so keys sort as text in numeric order.
    EXPECT_EQ(txt4key("B", 1, 12), QStringLiteral("B  1   12"));
    EXPECT_EQ(txt4key("B", 100, 99999), QStringLiteral("B10099999"));
    // Number 0 leaves the number part out, giving only the four characters that all keys of branch
    // B, group 1 begin with.
    EXPECT_EQ(txt4key("B", 1, 0), QStringLiteral("B  1"));
}

TEST_F(StandardTexts, NumbersWithinABranchAndGroup)
{
    ASSERT_NE(open(), 0);
    struct Case {
        const char* name;
        // Held as a function so that it runs in the loop below, not while the array is being
        // built.
        std::function<std::int32_t()> step;
        std::int32_t result;
    } cases[] = {
        {"the first text of a group", [] { return txt4add("B", 1, "Opłata za telefon"); }, 1},
        {"the next", [] { return txt4add("B", 1, "Rata leasingowa"); }, 2},
        {"another group starts at 1", [] { return txt4add("B", 2, "Inna grupa"); }, 1},
        {"another branch starts at 1", [] { return txt4add("C", 1, "Inny oddział"); }, 1},
        {"3", [] { return txt4add("B", 1, "trzy"); }, 3},
        {"4", [] { return txt4add("B", 1, "cztery"); }, 4},
        {"5", [] { return txt4add("B", 1, "pięć"); }, 5},
        {"deleting 3 and 4", [] { return txt4delete("B", 1, 3) + txt4delete("B", 1, 4); }, 0},
        {"after 1, 2 and 5 comes 6", [] { return txt4add("B", 1, "sześć"); }, 6},
        {"the highest deleted", [] { return txt4delete("B", 1, 6); }, 0},
        {"its number given again", [] { return txt4add("B", 1, "znowu sześć"); }, 6},
        {"a missing number is not deleted", [] { return txt4delete("B", 1, 7); }, -1},
        {"a deleted one neither", [] { return txt4delete("B", 1, 3); }, -1},
    };
    // The order of the rows matters, as each works on what the earlier ones left. With 1, 2 and 5
    // remaining the next number is 5 + 1 = 6, so gaps are not filled. Once 6 is deleted the
    // highest is 5 again, and 6 is given out a second time.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.step(), c.result);
    }
    EXPECT_EQ(txt4getText("B", 1, 6), QStringLiteral("znowu sześć"));
    EXPECT_EQ(txt4getText("B", 1, 2), QStringLiteral("Rata leasingowa"));
    // A number with no text reads as a question mark and the number, whether it was never used (7)
    // or deleted (3).
    EXPECT_EQ(txt4getText("B", 1, 7), QStringLiteral("?7"));
    EXPECT_EQ(txt4getText("B", 1, 3), QStringLiteral("?3"));
    EXPECT_EQ(txt4getText("C", 1, 1), QStringLiteral("Inny oddział"));
    // A text longer than the field is cut at 100 characters.
    const std::int32_t n = txt4add("B", 2, QString(120, QLatin1Char('x')));
    EXPECT_EQ(txt4getText("B", 2, n), QString(100, QLatin1Char('x')));
}

// The range reaches 998: a group holding 998 takes no more texts (a number above it,
// written by another tool, is never repeated either).
TEST_F(StandardTexts, AGroupHolding998IsFull)
{
    const dbHndl h = open();
    ASSERT_NE(h, 0);
    // Written straight to the table, since txt4add chooses its own numbers and would need 997
    // calls to get here.
    add(h, {{"IDLAN", "B"}, {"GRUPA", "1"}, {"NR", "997"}, {"TEXT", "przedostatni"}});
    add(h, {{"IDLAN", "B"}, {"GRUPA", "1"}, {"NR", "1200"}, {"TEXT", "spoza zakresu"}});
    // The result is 997 + 1, which shows that the 1200 above the range does not count as the
    // highest number.
    EXPECT_EQ(txt4add("B", 1, "ostatni"), 998);
    // Counted after the last successful add, so the check below proves that a refused text leaves
    // no record behind.
    const std::int32_t records = z4recCount(h);
    EXPECT_EQ(txt4add("B", 1, "za dużo"), TXT4_FULL);
    EXPECT_EQ(z4recCount(h), records);
    EXPECT_EQ(txt4add("B", 2, "inna grupa"), 1);
}

TEST_F(StandardTexts, TheLookupOrderIgnoresCaseAndWhatFollowsThe30thCharacter)
{
    const dbHndl h = open();
    ASSERT_NE(h, 0);
    // Exactly 30 characters with the final space, so the month names added to it fall outside the
    // SUBSTR of the TXT_TXT tag and both texts get the same key.
    const QString base = QStringLiteral("Opłata za energię elektryczną ");
    for (const QString& t : {QStringLiteral("zakup paliwa"), base + "styczeń", QStringLiteral("ZAKUP PALIWA"),
                             QStringLiteral("Amortyzacja"), base + "luty"})
        ASSERT_GT(txt4add("B", 1, t), 0);
    const QStringList order = walk(h, "TXT_TXT", "TEXT");
    ASSERT_EQ(order.size(), 5);
    EXPECT_EQ(order[0], QStringLiteral("Amortyzacja"));
    // Compared as a set because records with equal keys have no order this test relies on.
    EXPECT_EQ(QSet<QString>({order[1], order[2]}), QSet<QString>({base + "styczeń", base + "luty"}));
    EXPECT_EQ(QSet<QString>({order[3], order[4]}), QSet<QString>({"zakup paliwa", "ZAKUP PALIWA"}));
}

// Two workstations adding 100 texts each at once: 200 numbers, none twice.
TEST_F(StandardTexts, TwoWorkstationsAddingAtOnce)
{
    ASSERT_NE(open(), 0);
    // Closes the table here so that the two child processes work on it through their own opens.
    fl4closeAll();
    QProcess a, b;
    for (auto [p, prefix] : {std::pair{&a, "A"}, std::pair{&b, "B"}}) {
        p->start(QCoreApplication::applicationDirPath() + "/dict_peer",
                 {dataPath.chopped(1), "wait-texts", "100", prefix});
        ASSERT_TRUE(p->waitForStarted());
    }
    // The start signal goes out only when both processes are running, so neither gains a lead from
    // the other's start-up time.
    for (QProcess* p : {&a, &b}) {
        p->write("\n");
        p->closeWriteChannel();
    }
    for (QProcess* p : {&a, &b}) {
        ASSERT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        EXPECT_EQ(QString::fromLatin1(p->readAllStandardOutput()).trimmed(), QStringLiteral("done 0"));
    }
    const dbHndl h = open();
    ASSERT_NE(h, 0);
    std::set<std::int32_t> numbers;
    // Goes by record number, not through a tag, so every record is counted whatever state the
    // index is in. Field 3 is NR, and insert reports false for a number already seen.
    for (std::int32_t r = 1; r <= z4recCount(h); ++r) {
        z4go(h, r);
        EXPECT_TRUE(numbers.insert(z4readLong(h, 3)).second) << z4readLong(h, 3);
    }
    // 200 different numbers with lowest 1 and highest 200 leave no room for a gap. The assert also
    // keeps begin and rbegin off an empty set.
    ASSERT_EQ(numbers.size(), 200u);
    EXPECT_EQ(*numbers.begin(), 1);
    EXPECT_EQ(*numbers.rbegin(), 200);
}

} // namespace
