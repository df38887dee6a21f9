// The text helpers of the data tables: delimited parts, the order list, replacing, the
// quoting of names and the criterion of a find.
#include "report/tablefeed/daodatatable.h"

#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <string>

namespace tftext {

// Empty text is answered without using the character pointer, so nothing here depends on what that
// conversion gives for it.
std::string str(const vq_string& s) { return s.Len() ? std::string(static_cast<const char*>(s)) : std::string(); }

// Records the parts between braces, which lets each key of a find take its own field; the
// constructor alone leaves them unrecorded.
vq_string withParts(const char* text)
{
    vq_string s(text);
    s.RestoreExpressions('{', '}');
    return s;
}

} // namespace tftext

using namespace tftext;

TEST(TablefeedText, ExtractDelimitedTakesTheTextBetweenAndThePositionAfter)
{
    // The expected position is the index just after the closing mark: in the first case the brace
    // stands at 12, so 13 comes back and can start the next call. A failed search gives the length
    // plus 2, which ends a walk that tests against the length.
    struct Case {
        const char* source;
        int start;
        const char* text;
        int next;
    } cases[] = {
        {"{Orders.Date}", 0, "Date", 13},
        {"{Orders.Date}{Orders.No}", 13, "No", 24},
        {"abc", 0, "", 5}, // no opening: two beyond the end
        {"{Orders.Date", 0, "", 14}, // no closing after it
        {"", 0, "", 2},
        {"x.}", 0, "", 3}, // nothing between
    };
    for (const Case& c : cases) {
        // Starting from old text proves that the output is overwritten, with empty text too when
        // nothing is found.
        vq_string out("stale");
        EXPECT_EQ(c.next, ExtractDelimited(c.source, c.start, '.', '}', out)) << c.source;
        EXPECT_EQ(c.text, str(out)) << c.source;
    }
}

TEST(TablefeedText, BuildOrderListBracketsEveryField)
{
    // Text without a dot and closing brace still yields one empty pair of brackets, while empty
    // text yields an empty list.
    const char* cases[][2] = {
        {"{Orders.Date}{Orders.No}", "[Date], [No]"},   {"{Orders.Date}", "[Date]"}, {"Date", "[]"}, {"", ""},
        {"{Order Details.Unit Price}", "[Unit Price]"},
    };
    for (const auto& c : cases) EXPECT_EQ(c[1], str(BuildOrderList(c[0]))) << c[0];
}

TEST(TablefeedText, ReplaceAllGoesOnAfterEachReplacement)
{
    // An empty search text, or one equal to its replacement, counts as 0. In "aaa" the search
    // resumes behind each new pair, giving 3 replacements and six letters; scanning the new text
    // again would never end.
    struct Case {
        const char* text;
        const char* from;
        const char* to;
        const char* result;
        int count;
    } cases[] = {
        {"a\"b\"", "\"", "\"\"", "a\"\"b\"\"", 2},
        {"aaa", "a", "aa", "aaaaaa", 3}, // the new text is not scanned again
        {"abc", "", "x", "abc", 0},
        {"", "a", "b", "", 0},
        {"abc", "b", "b", "abc", 0},
        {"abab", "ab", "", "", 2},
        {"xyz", "q", "r", "xyz", 0},
    };
    for (const Case& c : cases) {
        vq_string t(c.text);
        EXPECT_EQ(c.count, ReplaceAll(t, c.from, c.to)) << c.text;
        EXPECT_EQ(c.result, str(t)) << c.text;
    }
}

TEST(TablefeedText, NamesReachJetQuotedOrNotAtAll)
{
    // A name already in brackets is not bracketed twice, and a space, semicolon or leading digit
    // forces the brackets.
    const char* cases[][2] = {
        {"Orders", "Orders"},
        {"Order Details", "[Order Details]"},
        {"[Order Details]", "[Order Details]"},
        {"Ilo\xB6\xE6", "[Ilo\xB6\xE6]"}, // a Polish letter is no plain identifier
        {"1st", "[1st]"},
        {"Orders; DROP TABLE x", "[Orders; DROP TABLE x]"},
    };
    for (const auto& c : cases) {
        vq_string out;
        ASSERT_TRUE(QuoteJetName(c[0], out)) << c[0];
        EXPECT_EQ(c[1], str(out)) << c[0];
    }
    // A closing bracket inside the name is refused even within outer brackets, as in "[a]b]", and
    // the output must stay as it was.
    for (const char* bad : {"a]b", "Orders] UNION SELECT [x", "[a]b]", "]"}) {
        vq_string out("kept");
        EXPECT_FALSE(QuoteJetName(bad, out)) << bad;
        EXPECT_EQ("kept", str(out));
    }
}

TEST(TablefeedText, TheCriterionOfAFindByKeyType)
{
    struct Case {
        const char* seek;
        std::function<void(variant_array&)> keys;
        const char* criterion;
    } cases[] = {
        {"{T.A}{T.B}",
         [](variant_array& k) {
             k.SetElementsNo(2);
             k[0] = 15;
             // The criterion puts the month before the day and drops the time, so 5 March at 10:15
             // becomes #3/5/2024#.
             k[1] = vq_date(2024, 3, 5, 10, 15);
         },
         "A = 15 AND B = #3/5/2024#"},
        {"{Customers.CompanyName}",
         [](variant_array& k) {
             k.SetElementsNo(1);
             k[0] = vq_string("Say \"Cheese\"");
         },
         "CompanyName = \"Say \"\"Cheese\"\"\""},
        {"{Orders.Freight}",
         [](variant_array& k) {
             k.SetElementsNo(1);
             k[0] = vq_number(32.38, 10000, 4);
         },
         "Freight = 32.380000"},
        // Without recorded parts every key names the first field of the whole text.
        {"{T.A}{T.B}",
         [](variant_array& k) {
             k.SetElementsNo(2);
             k[0] = 1;
             k[1] = 2;
         },
         "A = 1 AND A = 2"},
        {"{Order Details.Unit Price}",
         [](variant_array& k) {
             k.SetElementsNo(1);
             k[0] = vq_date(1899, 1, 1, 0, 0);
         },
         "[Unit Price] = #1/1/1899#"},
        {"{T.A}", [](variant_array&) {}, ""},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        variant_array keys;
        cases[i].keys(keys);
        // Row 3, counted from 0, is the one tested without recorded parts, so inserting rows above
        // it means changing this index.
        const vq_string seek = i == 3 ? vq_string(cases[i].seek) : withParts(cases[i].seek);
        vq_string out;
        ASSERT_TRUE(BuildFindCriterion(seek, keys, out)) << i;
        EXPECT_EQ(cases[i].criterion, str(out)) << i;
    }
    // A field name that would end its brackets early is refused.
    variant_array keys;
    keys.SetElementsNo(1);
    keys[0] = 1;
    vq_string out("kept");
    EXPECT_FALSE(BuildFindCriterion(withParts("{T.A] OR 1=1 OR [B}"), keys, out));
    EXPECT_EQ("kept", str(out));
}

TEST(TablefeedText, NumbersKeepTheirPointInAnyLocale)
{
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // The copy is needed because a later setlocale call may overwrite the text behind the returned
    // pointer.
    const std::string saved = old ? old : "C";
    if (!std::setlocale(LC_NUMERIC, "pl_PL.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma installed";
    variant_array keys;
    keys.SetElementsNo(1);
    keys[0] = vq_number(-0.5, 10000, 4);
    vq_string out;
    ASSERT_TRUE(BuildFindCriterion(withParts("{T.X}"), keys, out));
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ("X = -0.500000", str(out));
}
