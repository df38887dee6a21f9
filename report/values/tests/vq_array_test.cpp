/*
 * Pins down how the array template handles indices, memory and element ownership, mostly on arrays
 * of long, whose contents are easy to compare. Two helpers carry most tests: one builds an array
 * from a list by appending, the other reads it back through its index range. Strings, variants,
 * records and numbers are used where copying, reference counts or zero initialisation matter. An
 * array has a first index, so the same position has different indices in arrays based at 0 and at
 * 1, and many cases are run for both.
 */
#include "report/values/arrays.h"
#include "report/values/vq_number.h"
#include "report/values/vq_variant.h"
#include "report/values/tests/test_text.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<long> values(const long_array& a)
{
    std::vector<long> v;
    // An empty array has a last index one below its first, so the loop does not run and the list
    // is empty.
    for (int i = a.GetFirstIndex(); i <= a.GetLastIndex(); ++i) v.push_back(a.Get(i));
    return v;
}

long_array made(std::vector<long> v, int first)
{
    // The arguments are the grow step, the first index and the initial number of elements.
    long_array a(8, first, 0);
    for (long x : v) a.Insert(x, -1);
    return a;
}

} // namespace

TEST(VqArray, DefaultsOfTheNamedClasses)
{
    const string_array s;
    const long_array l;
    const pen_array p;
    const pagebuf_array b;
    EXPECT_EQ(s.GetFirstIndex(), 0);
    EXPECT_EQ(l.GetFirstIndex(), 0);
    EXPECT_EQ(p.GetFirstIndex(), 0);
    EXPECT_EQ(b.GetFirstIndex(), 0);
    EXPECT_EQ(s.GetElementsNo(), 0);
    EXPECT_EQ(s.GetMemory(), nullptr);
    const long_array one(8, 1, 0);
    // The last index is the first index plus the count minus one: 1 + 0 - 1 = 0 here, and 1 + 3 -
    // 1 = 3 below.
    EXPECT_EQ(one.GetLastIndex(), 0);
    const long_array three(8, 1, 3);
    EXPECT_EQ(values(three), (std::vector<long>{0, 0, 0}));
    EXPECT_EQ(three.GetLastIndex(), 3);
}

TEST(VqArray, GrowthFollowsTheGrowStep)
{
    // The block is reallocated at the 1st, 2nd, 9th and 17th append: 1, 8, 16, 24 places.
    long_array a;
    std::vector<int> reallocatedAt;
    // The block starts as null, so the very first allocation is counted as a change too.
    const long* block = a.GetMemory();
    for (int i = 1; i <= 30; ++i) {
        a.Insert(long(i), -1);
        if (a.GetMemory() != block) reallocatedAt.push_back(i);
        block = a.GetMemory();
    }
    // The move at 25 brings 32 places, enough for the remaining appends up to 30.
    EXPECT_EQ(reallocatedAt, (std::vector<int>{1, 2, 9, 17, 25}));
    EXPECT_EQ(a.GetElementsNo(), 30);
    EXPECT_EQ(a.Get(29), 30);
}

TEST(VqArray, ShrinkingKeepsTheBlock)
{
    long_array a;
    a.SetElementsNo(20); // a first block holds exactly 20
    long* block = a.GetMemory();
    // Marks the last place, so that growing back to 20 would show if the old value came through.
    a.Set(5L, 19);
    a.SetElementsNo(3);
    EXPECT_EQ(a.GetMemory(), block);
    a.SetElementsNo(20);
    EXPECT_EQ(a.GetMemory(), block);
    EXPECT_EQ(a.Get(19), 0); // made anew
    a.SetElementsNo(21); // 24 places now
    EXPECT_NE(a.GetMemory(), block);
    block = a.GetMemory();
    a.SetElementsNo(24);
    EXPECT_EQ(a.GetMemory(), block);
    a.SetElementsNo(-3); // not a count: nothing happens
    EXPECT_EQ(a.GetElementsNo(), 24);
}

TEST(VqArray, InsertingOneElement)
{
    // An index below the first one appends. One beyond the end fills the gap with zeros: with
    // first index 1 and only element 7 at index 1, inserting 9 at 4 makes 2 and 3 zero. The answer
    // is the last index afterwards.
    struct Case {
        int first;
        std::vector<long> before;
        int index;
        std::vector<long> after;
        int answer;
    } cases[] = {
        {0, {1, 2, 3}, -1, {1, 2, 3, 9}, 3}, {0, {1, 2, 3}, -5, {1, 2, 3, 9}, 3},
        {1, {1, 2, 3}, 0, {1, 2, 3, 9}, 4}, // first index - 1 appends
        {1, {1, 2, 3}, 4, {1, 2, 3, 9}, 4}, // last index + 1
        {0, {1, 2, 3}, 0, {9, 1, 2, 3}, 3}, // answers the last index, not the new element's
        {1, {1, 2, 3}, 1, {9, 1, 2, 3}, 4},  {1, {1, 2, 3}, 3, {1, 2, 9, 3}, 4},
        {0, {}, 5, {0, 0, 0, 0, 0, 9}, 5},   {1, {7}, 4, {7, 0, 0, 9}, 4},
    };
    for (const Case& c : cases) {
        long_array a = made(c.before, c.first);
        EXPECT_EQ(a.Insert(9L, c.index), c.answer) << c.index;
        EXPECT_EQ(values(a), c.after) << c.index;
        EXPECT_EQ(a.GetFirstIndex(), c.first);
    }
}

TEST(VqArray, InsertingAnArray)
{
    struct Case {
        int first;
        std::vector<long> before;
        int index;
        std::vector<long> after;
    } cases[] = {
        {0, {1, 2, 3}, -1, {1, 2, 3, 8, 9}}, {0, {1, 2, 3}, 0, {8, 9, 1, 2, 3}}, {1, {1, 2, 3}, 2, {1, 8, 9, 2, 3}},
        {0, {1, 2, 3}, 3, {1, 2, 3, 8, 9}},  {0, {1}, 3, {1, 0, 0, 8, 9}},       {1, {1, 2}, -7, {1, 2, 8, 9}},
    };
    // The source starts at 1 and is also inserted into arrays that start at 0, as its own first
    // index must not affect the place.
    const long_array src = made({8, 9}, 1);
    for (const Case& c : cases) {
        long_array a = made(c.before, c.first);
        const int last = a.Insert(src, c.index);
        EXPECT_EQ(values(a), c.after) << c.index;
        EXPECT_EQ(last, a.GetLastIndex());
    }
    long_array self = made({1, 2}, 0);
    // The source is the array being changed, so its two old elements must be read as they were: 1,
    // then the copied 1 and 2, then the old 2.
    self.Insert(self, 1);
    EXPECT_EQ(values(self), (std::vector<long>{1, 1, 2, 2}));
}

// An empty array inserted anywhere changes nothing: strings keep their texts, variants
// their values, and the count stays.
TEST(VqArray, InsertingAnEmptyArrayKeepsEveryElement)
{
    // The index 5 lies beyond the end, yet with nothing to insert there is no gap to fill and the
    // count must not grow.
    for (const int index : {0, 1, 2, -1, 5}) {
        SCOPED_TRACE(index);
        string_array s;
        s.Insert(vq_string("one"), -1);
        s.Insert(vq_string("two"), -1);
        s.Insert(vq_string("three"), -1);
        EXPECT_EQ(s.Insert(string_array(), index), 2);
        ASSERT_EQ(s.GetElementsNo(), 3);
        EXPECT_EQ(str(s[0]), "one");
        EXPECT_EQ(str(s[1]), "two");
        EXPECT_EQ(str(s[2]), "three");
        variant_array v;
        vq_variant text, number;
        text = "tekst";
        number = 7L;
        v.Insert(text, -1);
        v.Insert(number, -1);
        v.Insert(variant_array(), index);
        ASSERT_EQ(v.GetElementsNo(), 2);
        EXPECT_EQ(str(vq_string(v[0])), "tekst");
        EXPECT_EQ(v[1].GetType(), number.GetType());
        // A long turned into text is printed as a number with two decimals.
        EXPECT_EQ(str(vq_string(v[1])), "7.00");
    }
}

TEST(VqArray, SetBeyondTheEndGrows)
{
    long_array a = made({1, 2}, 1);
    // The last index is 2, so this writes at 5 and the new places 3 and 4 become zero.
    a.Set(9L, a.GetLastIndex() + 3);
    EXPECT_EQ(values(a), (std::vector<long>{1, 2, 0, 0, 9}));
    a.Set(5L, 1);
    EXPECT_EQ(a.Get(1), 5);
    a.Set(5L, 0); // below the first index: nothing
    EXPECT_EQ(values(a), (std::vector<long>{5, 2, 0, 0, 9}));
}

TEST(VqArray, Deleting)
{
    for (int first : {0, 1}) {
        long_array a = made({1, 2, 3, 4, 5}, first);
        // A count reaching past the end is cut to the elements that exist.
        a.Delete(first + 1, 100);
        EXPECT_EQ(values(a), (std::vector<long>{1})) << first;
        a.Delete(first, 0);
        EXPECT_EQ(values(a), (std::vector<long>{1}));
    }
    long_array b = made({1, 2, 3, 4, 5}, 0);
    b.Delete(1, 2);
    EXPECT_EQ(values(b), (std::vector<long>{1, 4, 5}));
    // A start outside the array or a negative count is ignored as a whole. Delete(-1, 3) is not
    // trimmed to the part that would overlap elements 0 and 1.
    b.Delete(7, 1);
    b.Delete(-1, 3);
    b.Delete(0, -2);
    EXPECT_EQ(values(b), (std::vector<long>{1, 4, 5}));
    b.Delete(0, 3);
    EXPECT_EQ(b.GetElementsNo(), 0);
    EXPECT_NE(b.GetMemory(), nullptr); // the block stays
    // Unlike Delete, this gives the block back as well.
    b.DeleteAll();
    EXPECT_EQ(b.GetMemory(), nullptr);
}

TEST(VqArray, CopiesAreIndependent)
{
    string_array a;
    a.Insert(vq_string("one"), -1);
    a.Insert(vq_string("two"), -1);
    // Copying an array onto itself must not release the elements before they are read.
    a.Copy(a);
    a.CopyElements(a);
    EXPECT_EQ(a.GetElementsNo(), 2);
    string_array b(8, 1, 0);
    b.Copy(a);
    // Copy takes the elements but keeps the target's own first index, so a[0] is found at b[1].
    EXPECT_EQ(b.GetFirstIndex(), 1);
    EXPECT_EQ(str(b[1]), "one");
    // Both arrays may share the text until now, so the change must give b its own.
    b[1] += "!";
    EXPECT_EQ(str(a[0]), "one");
    // Five elements exist beforehand; the copy must replace them, not add to them.
    string_array c(4, 0, 5);
    c.CopyElements(a);
    EXPECT_EQ(c.GetElementsNo(), 2);
    c[1] = "changed";
    EXPECT_EQ(str(a[1]), "two");
    string_array d(a);
    d[0] = "x";
    string_array e;
    e = a;
    e[0] = "y";
    EXPECT_EQ(str(a[0]), "one");
    EXPECT_EQ(str(d[0]), "x");
    EXPECT_EQ(str(e[0]), "y");
}

TEST(VqArray, StringsAreReleasedAndSurviveMoves)
{
    string_array a;
    vq_string keep("shared");
    for (int i = 0; i < 40; ++i) a.Insert(keep, 0); // every insert moves the others up
    // One reference for keep itself and one for each of the 40 elements. A move that copied
    // without releasing, or released twice, would change this sum.
    EXPECT_EQ(keep.GetData()->m_nRefs, 41);
    a.Delete(0, 30);
    // 41 less the 30 deleted elements.
    EXPECT_EQ(keep.GetData()->m_nRefs, 11);
    a.SetElementsNo(2);
    EXPECT_EQ(keep.GetData()->m_nRefs, 3);
    a.Insert(a[0], -1); // an element of the array itself, across a reallocation
    a.Insert(a[0], -1);
    // Index 40 needs 41 places, more than the 40 inserts above ever used, and the value is a
    // reference into the array itself. It must be secured before the old block goes.
    a.Set(a[1], 40);
    EXPECT_EQ(str(a[40]), "shared");
    EXPECT_EQ(str(a[20]), "");
    a.DeleteAll();
    // Every element has given up its reference and only keep holds the text.
    EXPECT_EQ(keep.GetData()->m_nRefs, 1);
}

TEST(VqArray, OutsideIndicesTouchNothing)
{
    long_array a = made({1, 2}, 1);
    // An outside index yields a writable spare that is no element. The reads below give 0 although
    // 77, 78 and 79 were written, so the spare must not carry a value over to the next access.
    a[0] = 77;
    a[3] = 78;
    a.Element(-100) = 79;
    EXPECT_EQ(values(a), (std::vector<long>{1, 2}));
    EXPECT_EQ(a.Get(0), 0);
    EXPECT_EQ(a[99], 0);
    const long_array& ca = a;
    EXPECT_EQ(ca[3], 0);
    EXPECT_EQ(ca[2], 2);
}

TEST(VqArray, RecordElementsStartZero)
{
    pen_array pens;
    pens.SetElementsNo(3);
    EXPECT_EQ(pens[2].l1, 0);
    EXPECT_EQ(pens[2].l5, 0);
    EXPECT_EQ(pens[2].s1.GetData(), nullptr);
    penInfo p;
    p.s1 = "solid";
    p.l3 = 7;
    pens.Set(p, 1);
    // Moves the pen set at 1 up to 2, string included, which is why the text is looked for there.
    pens.Insert(p, 0);
    EXPECT_EQ(str(pens[2].s1), "solid");
    EXPECT_EQ(pens[0].l3, 7);
    pagebuf_array pages;
    // Inserting at 4 into an empty array creates four zeroed records in front.
    pages.Insert(pageBufferData{3, 0, 100, nullptr}, 4);
    EXPECT_EQ(pages.GetElementsNo(), 5);
    EXPECT_EQ(pages[0].nSize, 0);
    EXPECT_EQ(pages[4].nPage, 3);
}

TEST(VqArray, ElementsMoveAndArriveAsWholeObjects)
{
    // vq_number's assignment rescales to the target's factor; inserting, moving and
    // deleting must keep every element exactly as it was given.
    vq_array<vq_number> a(2, 0, 0);
    // The three factors differ, so an element that was assigned instead of constructed would show
    // a rescaled value.
    const vq_number n1(15LL, 10, 1), n2(12345LL, 1000, 3), n3(7LL, 1, 0);
    a.Insert(n1, -1);
    a.Insert(n2, 0);
    a.Insert(n3, 1);
    // The array is now n2, n3, n1, four default numbers at 3 to 6, and n1 at 7.
    a.Insert(n1, 7);
    vq_array<vq_number> more(8, 0, 0);
    more.Insert(n3, -1);
    a.Insert(more, 0);
    // After n3 went in at the front, this removes n2 from index 1, which leaves n3, n3, n1, four
    // defaults and n1.
    a.Delete(1, 1);
    // A null pointer stands for a default-constructed number, the filler of the gap.
    const vq_number* expected[] = {&n3, &n3, &n1, nullptr, nullptr, nullptr, nullptr, &n1};
    ASSERT_EQ(a.GetElementsNo(), 8);
    for (int i = 0; i < 8; ++i) {
        const vq_number& e = a[i];
        const vq_number want = expected[i] ? *expected[i] : vq_number();
        EXPECT_EQ(e.GetNumber(), want.GetNumber()) << i;
        EXPECT_EQ(e.GetFactor(), want.GetFactor()) << i;
        EXPECT_EQ(e.GetDigits(), want.GetDigits()) << i;
    }
}
