/*
 * Checks vq_string from the outside: how copies share one counted body, how a string with no body
 * differs from an empty one, and what conversions, appends, searches and comparisons return. A
 * second group of tests follows the range table a string can carry, which marks up to ten parts of
 * the text by start and length. The tests use two helpers for state that the text does not show:
 * refs() reads the share count of a body, and ranges() copies the table out. Each test builds its
 * own strings, so their order does not matter.
 */
#include "report/values/vq_string.h"
#include "report/values/tests/test_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

// Takes the string by reference, since a by-value parameter would itself add one to the count
// being measured. A string without a body reports 0.
int refs(const vq_string& s) { return s.GetData() ? s.GetData()->m_nRefs : 0; }

// Has its own equality so that whole vectors of ranges can be compared in one EXPECT_EQ.
struct Range {
    int start, length;
    bool operator==(const Range& o) const { return start == o.start && length == o.length; }
};

std::vector<Range> ranges(const vq_string& s)
{
    std::vector<Range> r;
    for (int i = 0; i < s.GetSubExprNo(); ++i) {
        // Impossible values, so an entry that GetSubExprInfo fails to fill in shows up in the
        // comparison.
        Range x{-99, -99};
        // Has to be EXPECT, because gtest's ASSERT macros return void and cannot be used in a
        // function that returns a vector.
        EXPECT_EQ(s.GetSubExprInfo(i, x.start, x.length), 1);
        r.push_back(x);
    }
    return r;
}

} // namespace

TEST(VqString, CopiesShareOneCountedBody)
{
    vq_string a("abc");
    vq_string b(a);
    EXPECT_EQ(a.GetData(), b.GetData());
    EXPECT_EQ(refs(a), 2);
    // Self-assignment must neither lose the body nor count it twice; b still holds it, so the
    // count stays 2.
    a = a;
    EXPECT_EQ(refs(a), 2);
    b = a;
    EXPECT_EQ(refs(a), 2);
    {
        // The count rises only for the life of c; the end of the block must give that share back.
        vq_string c = b;
        EXPECT_EQ(refs(a), 3);
    }
    EXPECT_EQ(refs(a), 2);
    // Assigning new text moves b to another body and leaves a as the sole owner of "abc".
    b = "other";
    EXPECT_EQ(refs(a), 1);
    EXPECT_EQ(str(a), "abc");
    b.Swap(a);
    EXPECT_EQ(str(a), "other");
    EXPECT_EQ(str(b), "abc");
}

// A string made from nothing or from a null pointer has no body, while one made from "" has one.
// Length, IsEmpty and comparison treat both alike; only GetData() and the char pointer tell them
// apart.
TEST(VqString, NullBodyIsEmptyButGivesNullPointer)
{
    vq_string n;
    EXPECT_EQ(n.GetData(), nullptr);
    EXPECT_EQ(static_cast<const char*>(n), nullptr);
    EXPECT_EQ(n.Len(), 0);
    EXPECT_TRUE(n.IsEmpty());
    EXPECT_EQ(n == "", 1);
    EXPECT_EQ(n == vq_string(""), 1);
    vq_string fromNull(static_cast<const char*>(nullptr));
    EXPECT_EQ(fromNull.GetData(), nullptr);
    vq_string e("");
    EXPECT_NE(static_cast<const char*>(e), nullptr);
    // Assigning a null pointer takes away even the body that "" had created.
    e = static_cast<const char*>(nullptr);
    EXPECT_EQ(e.GetData(), nullptr);
    n[3] = 'x'; // no body: the write lands nowhere
    EXPECT_EQ(n.GetData(), nullptr);
}

TEST(VqString, ReserveAndCreateGiveEmptyWritableText)
{
    // A fill character of '\0' reserves room instead of writing text: the length is 0, yet the
    // capacity is 11, ten characters plus the terminator. Any other fill character, as in x below,
    // becomes the text itself.
    vq_string r('\0', 10);
    EXPECT_EQ(r.Len(), 0);
    ASSERT_NE(r.GetData(), nullptr);
    EXPECT_EQ(r.GetData()->m_nCapacity, 11);
    vq_string x('x', 3);
    EXPECT_EQ(str(x), "xxx");
    vq_string c;
    char* p = c.Create(10, 'x');
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(c.Len(), 0);
    EXPECT_EQ(c.GetData()->m_nCapacity, 11);
    // Copies 11 bytes, the ten digits and their terminator, which exactly fills the capacity. No
    // further call tells the string its new length.
    std::memcpy(p, "0123456789", 11);
    EXPECT_EQ(str(c), "0123456789");
}

TEST(VqString, NumbersAndCharactersAsText)
{
    EXPECT_EQ(str(vq_string(-5)), "-5");
    EXPECT_EQ(str(vq_string(123456789L)), "123456789");
    EXPECT_EQ(str(vq_string(4294967295u)), "4294967295");
    vq_string s;
    s = 'q';
    EXPECT_EQ(str(s), "q");
    s = '\0';
    EXPECT_EQ(str(s), "");
    // Assignment stores an unsigned char as one byte, whereas operator+ in ConcatenationForms
    // writes it out as a decimal number.
    s = static_cast<unsigned char>(0xB9);
    EXPECT_EQ(str(s), "\xB9");
    s = 42;
    EXPECT_EQ(str(s), "42");
    s = -7L;
    EXPECT_EQ(str(s), "-7");
    s = 1.5f;
    EXPECT_EQ(str(s), "1.500000");
    s = -0.25f;
    EXPECT_EQ(str(s), "-0.250000");
}

TEST(VqString, AppendingCopiesASharedBodyAndGrowsAnUnsharedOneInPlace)
{
    vq_string a("abc");
    vq_string b(a);
    // The body is shared with a, so b has to move to a new one before it writes; otherwise a would
    // change too.
    b += "d";
    EXPECT_EQ(str(a), "abc");
    EXPECT_EQ(str(b), "abcd");
    EXPECT_NE(a.GetData(), b.GetData());

    vq_string r('\0', 10);
    // Remembered to prove that no append reallocates: "abcdef" and its terminator need 7 of the 11
    // bytes reserved.
    string_data* body = r.GetData();
    r += "abc";
    r += 'd';
    r += vq_string("ef");
    EXPECT_EQ(r.GetData(), body);
    EXPECT_EQ(str(r), "abcdef");

    vq_string n;
    n += a; // a null body simply shares the other's
    EXPECT_EQ(n.GetData(), a.GetData());

    vq_string self("xy");
    // Source and target are the same memory, so growing must not lose the old text before it has
    // been copied. The next append does the same through a raw pointer into the body.
    self += self;
    EXPECT_EQ(str(self), "xyxy");
    self += static_cast<const char*>(self);
    EXPECT_EQ(str(self), "xyxyxyxy");
    self += '\0';
    self += "";
    EXPECT_EQ(str(self), "xyxyxyxy");
}

TEST(VqString, ConcatenationForms)
{
    const vq_string a("A");
    // An unsigned char is appended as its number, 65, while a plain char in the next line is
    // appended as a character.
    EXPECT_EQ(str(a + static_cast<unsigned char>(65)), "A65");
    EXPECT_EQ(str(a + 'B'), "AB");
    EXPECT_EQ(str(a + '\0'), "A");
    EXPECT_EQ(str(a + 12), "A12");
    EXPECT_EQ(str(a + -3L), "A-3");
    EXPECT_EQ(str(a + 2.5f), "A2.500000");
    EXPECT_EQ(str(a + "bc"), "Abc");
    EXPECT_EQ(str(a + vq_string("bc")), "Abc");
    vq_string n;
    EXPECT_EQ((a + n).GetData(), a.GetData()); // a null right side shares the left body
    EXPECT_EQ(str(n + a), "A");
    // Unlike n += a, which shares a's body, n + a gives the result a body of its own.
    EXPECT_NE((n + a).GetData(), a.GetData());
    EXPECT_EQ(str(n + n), "");
}

// A negative start counts as 0 without shortening the length, so (-3, 2) gives "ab". A length past
// the end is cut to what is left. The INT_MAX rows would overflow if the code simply added start
// and length.
TEST(VqString, SubStrCases)
{
    const vq_string s("abcdef");
    struct Case {
        int start, n;
        const char* expected;
    } cases[] = {
        {-3, 2, "ab"},       {4, 10, "ef"}, {7, 1, ""},       {6, 1, ""},         {2, 0, ""},
        {2, -1, ""},         {1, 3, "bcd"}, {0, 6, "abcdef"}, {0, 100, "abcdef"}, {INT_MAX, INT_MAX, ""},
        {3, INT_MAX, "def"},
    };
    for (const Case& c : cases) EXPECT_EQ(str(s.SubStr(c.start, c.n)), c.expected) << c.start << "," << c.n;
    // Asking for the whole text returns the same body, not a copy.
    EXPECT_EQ(s.SubStr(0, 6).GetData(), s.GetData());
    EXPECT_EQ(str(vq_string().SubStr(0, 3)), "");
}

// Each row holds the input and then the results of LTrim, RTrim and Trim. Newlines count as text,
// so "\nx\n" comes back unchanged from all three.
TEST(VqString, TrimsTakeSpacesAndTabsOnly)
{
    struct Case {
        const char* text;
        const char* l;
        const char* r;
        const char* both;
    } cases[] = {
        {" \t a b \t", "a b \t", " \t a b", "a b"}, {"   ", "", "", ""},  {"", "", "", ""},
        {"\nx\n", "\nx\n", "\nx\n", "\nx\n"},       {"x", "x", "x", "x"},
    };
    for (const Case& c : cases) {
        const vq_string s(c.text);
        EXPECT_EQ(str(s.LTrim()), c.l) << c.text;
        EXPECT_EQ(str(s.RTrim()), c.r) << c.text;
        EXPECT_EQ(str(s.Trim()), c.both) << c.text;
    }
}

TEST(VqString, SearchingCases)
{
    const vq_string s("abcabc");
    EXPECT_EQ(s.Find('c', 0), 2);
    EXPECT_EQ(s.Find('c', 3), 5);
    EXPECT_EQ(s.Find('c', 6), -1);
    EXPECT_EQ(s.Find('a', -4), 0);
    EXPECT_EQ(s.Find('z', 0), -1);
    EXPECT_EQ(vq_string().Find('a', 0), -1);
    EXPECT_EQ(s.HasSubStr("cab"), 1);
    EXPECT_EQ(s.HasSubStr("cb"), 0);
    // HasSubStr answers yes or no, and an empty string does not contain the empty pattern. InStr
    // below returns a position, so its 0 for an empty pattern means found at the start.
    EXPECT_EQ(vq_string("").HasSubStr(""), 0);
    EXPECT_EQ(s.InStr(vq_string("bc")), 1);
    EXPECT_EQ(s.InStr(vq_string("")), 0);
    EXPECT_EQ(s.InStr(vq_string("x")), -1);
    // Without a body nothing is found, not even the empty pattern.
    EXPECT_EQ(vq_string().InStr(vq_string("")), -1);
    const vq_string p(cp("ąb").c_str());
    EXPECT_EQ(vq_string("abc").GetUChar(1), 'B');
    // The cast is needed where plain char is signed: the byte would then be negative and never
    // equal 0xB9.
    EXPECT_EQ(static_cast<unsigned char>(p.GetUChar(0)), 0xB9); // Polish letters stay
    EXPECT_EQ(p.GetUChar(-1), '\0');
    EXPECT_EQ(p.GetUChar(1000), '\0');
}

TEST(VqString, SetLenCutsOrPadsAndDropsTheTable)
{
    vq_string s("abcdef");
    // This range would still fit into the shortened "abc", but SetLen drops the table regardless.
    s.SetSubExprInfo(0, 1, 2);
    s.SetLen(3);
    EXPECT_EQ(str(s), "abc");
    EXPECT_EQ(s.GetSubExprNo(), 0);
    s.SetLen(6);
    EXPECT_EQ(str(s), "abc   ");
    vq_string n;
    // Padding also works without a body: two spaces are written into a new one.
    n.SetLen(2);
    EXPECT_EQ(str(n), "  ");
}

// Matches are taken from left to right, and the scan goes on behind each one. In "aaa" the first
// two letters become "b" and the single "a" left over no longer matches, giving "ba".
TEST(VqString, ReplaceScansOnceWithoutOverlap)
{
    struct Case {
        const char* text;
        const char* from;
        const char* to;
        const char* expected;
    } cases[] = {
        {"a.b.c", ".", ", ", "a, b, c"},
        {"aaa", "aa", "b", "ba"},
        {"abab", "ab", "abab", "abababab"}, // replaced text is not scanned again
        {"xyz", "", "-", "xyz"}, // an empty pattern matches nowhere and ends
        {"xyz", "q", "-", "xyz"},
        {"", "a", "b", ""},
    };
    for (const Case& c : cases) {
        vq_string s(c.text);
        // Sets a range first so that its loss can be seen. Replace clears the table even in the
        // rows where nothing matches.
        s.SetSubExprInfo(0, 0, 1);
        s.Replace(vq_string(c.from), vq_string(c.to));
        EXPECT_EQ(str(s), c.expected) << c.text;
        EXPECT_EQ(s.GetSubExprNo(), 0) << c.text;
    }
}

// SetSubExpr appends the text, records where it landed and returns the new number of ranges. After
// "x=" the part "{a}" starts at 2 with length 3, so "+{bb}" follows at 5 with length 5.
TEST(VqString, SetSubExprRecordsAppendedParts)
{
    for (bool reserve : {false, true}) {
        vq_string s;
        if (reserve) s = vq_string('\0', 40);
        s += "x=";
        const string_data* before = s.GetData();
        EXPECT_EQ(s.SetSubExpr(vq_string("{a}")), 1);
        EXPECT_EQ(str(s), "x={a}");
        EXPECT_EQ(ranges(s), (std::vector<Range>{{2, 3}}));
        EXPECT_EQ(s.SetSubExpr(vq_string("+{bb}")), 2);
        EXPECT_EQ(str(s), "x={a}+{bb}");
        EXPECT_EQ(ranges(s), (std::vector<Range>{{2, 3}, {5, 5}}));
        // The reserved block takes both parts in place; a small one is replaced by one
        // just large enough (its address says nothing: a freed block may come back).
        if (reserve) EXPECT_EQ(s.GetData(), before);
        // Ten characters and a terminator make 11; the reserved block keeps its 40 + 1.
        EXPECT_EQ(s.GetData()->m_nCapacity, reserve ? 41 : 11);
        EXPECT_EQ(str(s.GetSubExpr(0)), "{a}");
        EXPECT_EQ(str(s.GetSubExpr(1)), "+{bb}");
        // Once a string has ranges, an index outside them gives empty text. Without any ranges
        // every index tried gives the whole string, as GetSubExprWithoutRangesIsTheWholeString
        // shows.
        EXPECT_EQ(str(s.GetSubExpr(2)), "");
        EXPECT_EQ(str(s.GetSubExpr(-1)), "");
    }
}

TEST(VqString, TableTravelsWithAppendsAndSharing)
{
    vq_string s("ab");
    s.SetSubExprInfo(0, 0, 2);
    vq_string shared(s);
    s += "cdefgh"; // shared body: a new body that keeps the table
    EXPECT_EQ(ranges(s), (std::vector<Range>{{0, 2}}));
    // Results that share the body of s, here the full SubStr and the sum with a null string, keep
    // its table. Results with a body of their own start without one.
    EXPECT_EQ(ranges(s.SubStr(0, s.Len())), (std::vector<Range>{{0, 2}}));
    EXPECT_EQ(ranges(s + vq_string()), (std::vector<Range>{{0, 2}}));
    EXPECT_EQ(ranges(s + "x"), std::vector<Range>{});
    EXPECT_EQ(ranges(s.SubStr(1, 2)), std::vector<Range>{});
    EXPECT_EQ(ranges(s.Trim()), std::vector<Range>{});
    EXPECT_EQ(ranges(UCase(s)), std::vector<Range>{});
    shared.ResetExpressions();
    EXPECT_EQ(s.GetSubExprNo(), 1); // separate bodies since the append
    EXPECT_EQ(shared.GetSubExprNo(), 0);
}

TEST(VqString, GetSubExprWithoutRangesIsTheWholeString)
{
    const vq_string s("abc");
    EXPECT_EQ(s.GetSubExpr(0).GetData(), s.GetData());
    EXPECT_EQ(s.GetSubExpr(5).GetData(), s.GetData());
}

// The return value only tells whether an opening byte was found: "{a}{bc}" gives 1 for two ranges.
// Text left after the last closed range adds an empty range at the end, so "a{b}c" yields {1, 3}
// and then {5, 0}, 5 being the length.
TEST(VqString, RestoreExpressionsCases)
{
    struct Case {
        const char* text;
        int result;
        std::vector<Range> expected;
    } cases[] = {
        {"a{b}c", 1, {{1, 3}, {5, 0}}},
        {"{b}", 1, {{0, 3}}},
        {"abc", 0, {}},
        {"", 0, {}},
        {"x{ab", 1, {{1, 3}}}, // no closing byte: to the end
        {"{a}{bc}", 1, {{0, 3}, {3, 4}}},
        {"{a{b}c}", 1, {{0, 5}, {7, 0}}}, // the first closing byte ends a range
        {"}{a}", 1, {{1, 3}}},
    };
    for (const Case& c : cases) {
        vq_string s(c.text);
        EXPECT_EQ(s.RestoreExpressions('{', '}'), c.result) << c.text;
        EXPECT_EQ(ranges(s), c.expected) << c.text;
    }
}

TEST(VqString, TheRangeTableNeverOverflows)
{
    // Twelve delimited parts: the table keeps the first ten.
    vq_string s("{a}{b}{c}{d}{e}{f}{g}{h}{i}{j}{k}{l}");
    EXPECT_EQ(s.RestoreExpressions('{', '}'), 1);
    EXPECT_EQ(s.GetSubExprNo(), 10);
    int start = 0, length = 0;
    ASSERT_EQ(s.GetSubExprInfo(9, start, length), 1);
    // Each part is 3 bytes long, so the tenth, at index 9, starts at 27.
    EXPECT_EQ(start, 27);
    EXPECT_EQ(length, 3);
    EXPECT_EQ(s.GetSubExprInfo(10, start, length), 0);

    EXPECT_EQ(s.SetSubExprInfo(10, 1, 1), 0);
    EXPECT_EQ(s.SetSubExprInfo(-1, 1, 1), 0);
    EXPECT_EQ(s.StartSubExpr(-1, 0), 10);
    EXPECT_EQ(s.EndSubExpr(-1, 0), 10);
    // The text is appended even though the table is full, hence the length of 36 + 3 = 39.
    EXPECT_EQ(s.SetSubExpr(vq_string("{m}")), 10);
    EXPECT_EQ(s.GetSubExprNo(), 10);
    EXPECT_EQ(s.Len(), 39);

    vq_string t;
    // Writing entry 9 directly raises the number of ranges to 10, and the text stays empty.
    EXPECT_EQ(t.SetSubExprInfo(9, 4, 5), 1);
    EXPECT_EQ(t.GetSubExprNo(), 10);
    EXPECT_EQ(str(t), "");
}

TEST(VqString, EndWithoutStartAndGetSubExprInfoOutOfRange)
{
    vq_string s("abc");
    EXPECT_EQ(s.EndSubExpr(2, 0), 0);
    EXPECT_EQ(s.GetSubExprNo(), 0);
    // Recognisable values, to show that a failed lookup leaves both outputs untouched.
    int start = 7, length = 8;
    EXPECT_EQ(s.GetSubExprInfo(0, start, length), 0);
    EXPECT_EQ(start, 7);
    EXPECT_EQ(length, 8);
    EXPECT_EQ(s.StartSubExpr(1, 0), 0);
    // An end of -1 stands for the end of the text: the range opened at 1 in "abc" gets length 3 -
    // 1 = 2.
    EXPECT_EQ(s.EndSubExpr(-1, 0), 1);
    EXPECT_EQ(ranges(s), (std::vector<Range>{{1, 2}}));
}

// The text searched is src, not the object the method is called on. pos is both input and output:
// it moves behind the closing byte at 5, to 6, so the next call finds the next part. A missing
// closing byte takes the rest, and a negative pos starts from the beginning.
TEST(VqString, GetSubStrTakesOpeningThroughClosingByte)
{
    vq_string any;
    vq_string out;
    int pos = 0;
    const vq_string src("ab(cd)ef(g");
    EXPECT_EQ(any.GetSubStr(src, out, pos, '(', ')'), 1);
    EXPECT_EQ(str(out), "(cd)");
    EXPECT_EQ(pos, 6);
    any.GetSubStr(src, out, pos, '(', ')');
    EXPECT_EQ(str(out), "(g");
    pos = -5;
    any.GetSubStr(src, out, pos, '(', ')');
    EXPECT_EQ(str(out), "(cd)");
}

TEST(VqString, StringCompareAndOperators)
{
    // Null and empty text compare as equal, and the result is always reduced to -1, 0 or 1 in
    // these cases.
    EXPECT_EQ(string_compare("", nullptr), 0);
    EXPECT_EQ(string_compare(nullptr, "a"), -1);
    EXPECT_EQ(string_compare("a", ""), 1);
    EXPECT_EQ(string_compare("abc", "abd"), -1);
    EXPECT_EQ(string_compare("b", "a"), 1);
    EXPECT_EQ(string_compare("\xB9", "z"), 1); // Polish letters after ASCII
    EXPECT_EQ(string_compare("A", "a"), -1);

    struct Case {
        const char* a;
        const char* b;
        int eq, ne, lt, gt, le, ge;
    } cases[] = {
        {"a", "b", 0, 1, 1, 0, 1, 0}, {"a", "a", 1, 0, 0, 0, 1, 1},  {"b", "a", 0, 1, 0, 1, 0, 1},
        {"", "a", 0, 1, 1, 0, 1, 0},  {"ab", "a", 0, 1, 0, 1, 0, 1},
    };
    for (const Case& c : cases) {
        const vq_string a(c.a), b(c.b);
        // One row for each pairing of operands: two strings, string with C text, C text with
        // string. All three must agree.
        const int rows[3][6] = {
            {a == b, a != b, a<b, a> b, a <= b, a >= b},
            {a == c.b, a != c.b, a<c.b, a> c.b, a <= c.b, a >= c.b},
            {c.a == b, c.a != b, c.a<b, c.a> b, c.a <= b, c.a >= b},
        };
        for (const auto& r : rows) {
            EXPECT_EQ(r[0], c.eq) << c.a << " " << c.b;
            EXPECT_EQ(r[1], c.ne) << c.a << " " << c.b;
            EXPECT_EQ(r[2], c.lt) << c.a << " " << c.b;
            EXPECT_EQ(r[3], c.gt) << c.a << " " << c.b;
            EXPECT_EQ(r[4], c.le) << c.a << " " << c.b;
            EXPECT_EQ(r[5], c.ge) << c.a << " " << c.b;
        }
    }
}

// Blanks matter only at the end: " 12" gets the same code as empty text, but "12 " gets that of
// "1a". Dots are not counted, so ".." and "1.5" share a code. The literal "\xB9" "12" is split
// because the hex escape would otherwise swallow the digits.
TEST(VqString, StringTypeCases)
{
    struct Case {
        const char* text;
        int type;
    } cases[] = {
        {" 12", 113},
        {"1.5", 97},
        {"12 ", 33},
        {"1a", 33},
        {"", 113},
        {"   ", 113},
        {"\xB9"
         "12",
         113},
        {"-1", 33},
        {"..", 97},
    };
    for (const Case& c : cases) EXPECT_EQ(string_type(c.text), c.type) << c.text;
    EXPECT_EQ(string_type(nullptr), 0);
}

// Two plain numbers compare by value, so "10" is not before "9", but "010" is compared as text. As
// "ab" and "abc" are each at or before the other, a true result both ways does not prove equality,
// and the function is no strict order for sorting.
TEST(VqString, IsLessEqCases)
{
    struct Case {
        const char* a;
        const char* b;
        int result;
    } cases[] = {
        {"10", "9", 0}, // numeric
        {"9", "10", 1},   {"010", "9", 1}, // a leading zero compares as text
        {"abc", "ab", 1}, // a text and its extension are each at or before the other
        {"ab", "abc", 1}, {"b", "a", 0},   {"a", "b", 1},    {"", "x", 1},
        {"x", "", 0},     {"", "", 1},     {"\xB9", "a", 1}, // bytes from 128 up sort before ASCII here
        {"a", "\xB9", 0}, {"12", "12", 1}, {" 7", "12", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(IsLessEq(vq_string(c.a), vq_string(c.b)), c.result) << c.a << " <= " << c.b;
}

TEST(VqString, PolishCaseMapping)
{
    const vq_string lower(cp("zażółć gęślą jaźń").c_str());
    const vq_string upper = UCase(lower);
    EXPECT_EQ(str(upper), cp("ZAŻÓŁĆ GĘŚLĄ JAŹŃ"));
    // The round trip shows that each Polish pair maps back to the letter it came from.
    EXPECT_EQ(str(LCase(upper)), str(lower));
    EXPECT_EQ(str(LCase(vq_string("MiXeD 123"))), "mixed 123");
    // Only ASCII and the Polish pairs map: other letters of the code page stay.
    EXPECT_EQ(str(UCase(vq_string(cp("äé").c_str()))), cp("äé"));
    EXPECT_EQ(str(UCase(vq_string())), "");
}
