// The abstract page: unit conversion with its rounding, the rectangle operations, and
// the base versions of the 35 operations in their fixed slots.

#include "report/model/paper.h"
#include "report/model/tests/test_papers.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

// A HiMetric value is multiplied by the factor and divided by 1000, 0.5 is added and the fraction
// is cut off. With 37.8, 2000 gives 75.6, then 76.1, so 76; back, 76 * 1000 / 37.8 is 2010.58,
// which ends as 2011.
TEST(PaperConversion, RoundsHalfUpAndTruncatesTowardZero)
{
    CPaper paper;
    paper.SetHiMetricToLogFactor(37.8f, 37.8f);
    std::int32_t x = 2000;
    // This direction changes its argument in place, while LogToHiMetricX returns the result, so x
    // has to be read after the call.
    paper.HiMetricToLogX(x);
    EXPECT_EQ(x, 76);
    EXPECT_EQ(paper.LogToHiMetricX(76), 2011);
    EXPECT_EQ(paper.LogToHiMetricY(76), 2011);

    // Factor 100: a tenth of a logical unit per HiMetric unit.
    paper.SetHiMetricToLogFactor(100.0f, 100.0f);
    // Adding 0.5 before cutting toward zero treats the signs differently: 25 gives 2.5 + 0.5 = 3,
    // but -14 gives -1.4 + 0.5 = -0.9, which becomes 0, and -26 gives -2.1, which becomes -2.
    // Rounding down instead would give -1 and -3 there.
    struct Case {
        std::int32_t himetric, logical;
    } cases[] = {{25, 3}, {24, 2}, {-14, 0}, {-26, -2}, {0, 0}, {-5, 0}, {-15, -1}};
    for (const Case& c : cases) {
        std::int32_t v = c.himetric;
        paper.HiMetricToLogX(v);
        EXPECT_EQ(v, c.logical) << c.himetric;
    }
    // Back: 1000 / 100 = 10 HiMetric units per logical unit.
    EXPECT_EQ(paper.LogToHiMetricX(-3), -29); // -30 + 0.5 truncated
    EXPECT_EQ(paper.LogToHiMetricX(3), 30);
}

// Different factors on the axes reveal a swap: 1000 * 10 / 1000 and 500 * 20 / 1000 are both 10,
// yet on the way back they part into 1000 and 500.
TEST(PaperConversion, PairsAndRectanglesUseTheFactorOfTheirAxis)
{
    CPaper paper;
    paper.SetHiMetricToLogFactor(10.0f, 20.0f);
    rect r(0, 0, 1000, 500);
    paper.HiMetricToLog(r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 10);
    EXPECT_EQ(r.bottom, 10);
    paper.LogToHiMetric(r);
    EXPECT_EQ(r.right, 1000);
    EXPECT_EQ(r.bottom, 500);

    std::int32_t x = 1000, y = 1000;
    paper.HiMetricToLog(x, y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
    paper.LogToHiMetric(x, y);
    EXPECT_EQ(x, 1000);
    EXPECT_EQ(y, 1000);
}

// With a zero factor the way back would divide by zero; it has to answer 0. Results outside 32
// bits stop at the nearest limit: 2000000000 * 1e9 / 1000 is 2e15 and becomes 2147483647.
TEST(PaperConversion, ZeroFactorAndHugeValuesStayInRange)
{
    CPaper paper;
    paper.SetHiMetricToLogFactor(0.0f, 0.0f);
    std::int32_t x = 5000;
    paper.HiMetricToLogX(x);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(paper.LogToHiMetricX(5000), 0);
    EXPECT_EQ(paper.LogToHiMetricY(-5000), 0);

    paper.SetHiMetricToLogFactor(1e9f, 1e9f);
    x = 2000000000;
    paper.HiMetricToLogX(x);
    EXPECT_EQ(x, 2147483647);
    x = -2000000000;
    paper.HiMetricToLogX(x);
    // Written as a difference because 2147483648, taken without its sign, is already too large for
    // an int.
    EXPECT_EQ(x, -2147483647 - 1);
}

// Edges belong to the rectangle: two rectangles meet when neither starts beyond the end of the
// other. 10 against 10 counts as touching, 11 against 10 does not.
TEST(Rect, IntersectCountsTouchingEdgesAndCorners)
{
    const rect a(0, 0, 10, 10);
    struct Case {
        rect other;
        int expected;
    } cases[] = {
        {rect(10, 10, 20, 20), 1}, // shared corner
        {rect(11, 0, 20, 10), 0}, // one unit to the right
        {rect(10, 0, 20, 10), 1}, // shared edge
        {rect(2, 2, 4, 4), 1}, // inside
        {rect(-5, -5, 50, 50), 1}, // around
        {rect(0, 11, 10, 20), 0}, // below
        {rect(5, -10, 6, -1), 0}, // above
    };
    for (const Case& c : cases) {
        EXPECT_EQ(a.IntersectRect(c.other), c.expected) << c.other.left << "," << c.other.top;
        // The answer may not depend on which of the two rectangles is asked.
        EXPECT_EQ(c.other.IntersectRect(a), c.expected);
    }
}

// The far edges count as inside, so (10,10) lies in a rectangle from 0 to 10, although GetWidth is
// right minus left: 10, not 11.
TEST(Rect, PointsEdgesAndMoves)
{
    rect r(0, 0, 10, 10);
    EXPECT_EQ(r.PtInRect(point(10, 10)), 1);
    EXPECT_EQ(r.PtInRect(0, 0), 1);
    EXPECT_EQ(r.PtInRect(11, 5), 0);
    EXPECT_EQ(r.PtInRect(5, -1), 0);

    r.InflateRect(2, 3);
    EXPECT_EQ(r.left, -2);
    EXPECT_EQ(r.top, -3);
    EXPECT_EQ(r.right, 12);
    EXPECT_EQ(r.bottom, 13);
    r.DeflateRect(2, 3);
    EXPECT_EQ(r.GetWidth(), 10);
    r.OffsetRect(point(5, 6));
    EXPECT_EQ(r.GetTopLeft().x, 5);
    EXPECT_EQ(r.GetTopLeft().y, 6);
    EXPECT_EQ(r.GetBottomRight().x, 15);
    EXPECT_EQ(r.GetBottomRight().y, 16);

    // The constructor keeps the corners in the order given, so the width is 0 - 10 and the height
    // 5 - 20. NormalizeRect then swaps the sides that stand the wrong way round.
    rect reversed(point(10, 20), point(0, 5));
    EXPECT_EQ(reversed.GetWidth(), -10);
    EXPECT_EQ(reversed.GetHeight(), -15);
    reversed.NormalizeRect();
    EXPECT_EQ(reversed.left, 0);
    EXPECT_EQ(reversed.top, 5);
    EXPECT_EQ(reversed.right, 10);
    EXPECT_EQ(reversed.bottom, 20);
    reversed.SetRectEmpty();
    EXPECT_EQ(reversed.GetRight(), 0);
    EXPECT_EQ(rect().GetBottom(), 0);
}

TEST(PaperBase, OperationsAnswerTheirFixedValues)
{
    CPaper paper;
    // Four different values show that the base GetMargins leaves its arguments alone.
    std::int32_t l = 1, t = 2, r = 3, b = 4;
    paper.GetMargins(l, t, r, b);
    EXPECT_EQ(l, 1);
    EXPECT_EQ(t, 2);
    EXPECT_EQ(r, 3);
    EXPECT_EQ(b, 4);
    EXPECT_EQ(paper.PrintPage(1), 1);
    EXPECT_EQ(paper.NextPage(), 0);
    std::int32_t w = 21000, h = 29700;
    EXPECT_EQ(paper.SetPageSize(w, h), 1);
    std::int32_t gw = 0, gh = 0;
    paper.GetPageSize(gw, gh);
    EXPECT_EQ(gw, 21000);
    EXPECT_EQ(gh, 29700);
    rPage page;
    // InitPaper takes over the handle it is given; SetHandle can replace it afterwards.
    paper.InitPaper(77u, &page);
    EXPECT_EQ(paper.GetHandle(), 77u);
    paper.SetHandle(78u);
    EXPECT_EQ(paper.GetHandle(), 78u);
    EXPECT_EQ(paper.GetPaperKind(), 0);
    EXPECT_EQ(paper.GetPaperCaps(3), 0);
    EXPECT_EQ(paper.GetTextWidth("abc"), 0);
    EXPECT_EQ(paper.GetTextHeight("abc"), 0);
    EXPECT_EQ(paper.SetTextAlign(2), 0u);
    EXPECT_EQ(paper.ExtTextOutA(0, 0, 0, nullptr, "x", 1, nullptr), 0);
    EXPECT_EQ(paper.LineTo(1, 1), 0);
    EXPECT_EQ(paper.Rectangle(0, 0, 1, 1, 0), 0);
    EXPECT_EQ(paper.DrawSpecial(0, 0, 1, 1, 4, nullptr, 0, vq_string("text"), 0), 0);
    EXPECT_EQ(paper.StorePaper(1, nullptr), 0);

    CPaper copy(paper);
    EXPECT_EQ(copy.GetHandle(), 78u);
    copy.GetPageSize(gw, gh);
    EXPECT_EQ(gw, 21000);
}

namespace {

// The slot of a virtual member in the Itanium C++ ABI: a pointer to a virtual member
// holds 1 + its byte offset in the table of virtual operations.
template <class F> std::ptrdiff_t slot(F f)
{
    std::ptrdiff_t raw = 0;
    static_assert(sizeof(f) >= sizeof(raw));
    // A pointer to a member is wider than one word in this ABI and its first word holds the slot,
    // so just that word is copied. With 8-byte pointers slot 34 is stored as 1 + 34 * 8 = 273, and
    // (273 - 1) / 8 gives 34 again. For a non-virtual member the word is a code address and the
    // result means nothing.
    std::memcpy(&raw, &f, sizeof(raw));
    return (raw - 1) / static_cast<std::ptrdiff_t>(sizeof(void*));
}

} // namespace

// Virtual calls go by position, so code compiled against this order would reach the wrong
// operation after a change. A new virtual member declared ahead of a checked one moves its number
// up by one, a virtual destructor by two.
TEST(PaperBase, TheThirtyFiveOperationsStandInTheirSlots)
{
    EXPECT_EQ(slot(&CPaper::SetPageSize), 0);
    EXPECT_EQ(slot(&CPaper::GetPageSize), 1);
    EXPECT_EQ(slot(&CPaper::GetMargins), 2);
    EXPECT_EQ(slot(&CPaper::GetPaperCaps), 3);
    EXPECT_EQ(slot(&CPaper::NextPage), 4);
    EXPECT_EQ(slot(&CPaper::PrintPage), 5);
    EXPECT_EQ(slot(&CPaper::ClearPage), 9);
    EXPECT_EQ(slot(&CPaper::ExtTextOutA), 13);
    EXPECT_EQ(slot(&CPaper::MoveTo), 14);
    EXPECT_EQ(slot(&CPaper::SetCurrLineInfo), 16);
    EXPECT_EQ(slot(&CPaper::DrawSpecial), 18);
    EXPECT_EQ(slot(&CPaper::InitPaper), 19);
    EXPECT_EQ(slot(&CPaper::GetPaperKind), 21);
    EXPECT_EQ(slot(&CPaper::SetFontName), 23);
    EXPECT_EQ(slot(&CPaper::SetLineStyle), 31);
    EXPECT_EQ(slot(&CPaper::GetTextHeight), 32);
    EXPECT_EQ(slot(&CPaper::GetTextWidth), 33);
    EXPECT_EQ(slot(&CPaper::SetTextAlign), 34);
}

// The calls go into one list in the order they were made, the two measuring calls included. A null
// pointer is noted as null and a clip rectangle as its four sides.
TEST(TestPapers, RecordingPaperNotesEveryCallWithItsArguments)
{
    RecordingPaper paper;
    paper.SetFontName("Arial CE");
    paper.SetLineStyle(5);
    paper.MoveTo(1, 2);
    paper.LineTo(3, 4);
    const rect clip(0, 0, 20, 10);
    paper.ExtTextOutA(5, 6, 0, &clip, "tekst", 5, nullptr);
    paper.Rectangle(0, 0, 10, 10, 1);
    paper.DrawSpecial(1, 2, 3, 4, 4, nullptr, 0, vq_string("obraz"), 0);
    EXPECT_EQ(paper.GetTextWidth("abcd"), 4);
    EXPECT_EQ(paper.GetTextHeight("abcd"), 10);
    const std::vector<std::string> expected = {
        "SetFontName(Arial CE)",
        "SetLineStyle(5)",
        "MoveTo(1,2)",
        "LineTo(3,4)",
        "ExtTextOutA(5,6,0,[0,0,20,10],\"tekst\",5,null)",
        "Rectangle(0,0,10,10,1)",
        "DrawSpecial(1,2,3,4,4,null,0,\"obraz\",0)",
        "GetTextWidth(\"abcd\")",
        "GetTextHeight(\"abcd\")",
    };
    EXPECT_EQ(paper.calls, expected);
    // Part of a name is enough to select: "Rect" finds the one Rectangle call among the nine.
    EXPECT_EQ(paper.only("Rect").size(), 1u);
}
