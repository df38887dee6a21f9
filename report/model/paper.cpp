/*
 * Does integer rectangle arithmetic and converts positions between HiMetric and logical units for
 * an output surface. Edge sums and differences go through add and sub, which wrap, while every
 * unit conversion goes through scaled, which clamps. The two factors must be set before
 * converting, because while they are zero both directions give 0. The drawing operations here are
 * inert defaults, so a derived paper that doesn't override one gets its fixed answer.
 */
#include "report/model/paper.h"

#include <cmath>
#include <utility>

namespace {

// value x numerator / denominator, rounded by adding 0.5 and truncating toward zero,
// kept inside the 32-bit range; a zero denominator or a result that is not a number
// gives 0.
std::int32_t scaled(std::int32_t value, double numerator, double denominator)
{
    // Must come before the division: a nonzero value over zero would become infinite and be
    // clamped to an end of the range instead of giving 0.
    if (denominator == 0.0) return 0;
    const double r = static_cast<double>(value) * numerator / denominator + 0.5;
    // NaN compares false with both limits below, so without this test it would reach the integer
    // cast, which is undefined for it.
    if (std::isnan(r)) return 0;
    // Both limits are tested before the cast, since casting a double outside the 32-bit range is
    // undefined.
    if (r >= 2147483647.0) return 2147483647;
    if (r <= -2147483648.0) return -2147483647 - 1;
    return static_cast<std::int32_t>(std::trunc(r));
}

// Both ends count. When lo is greater than hi nothing passes, so a rectangle with swapped edges
// contains no point.
bool within(std::int32_t v, std::int32_t lo, std::int32_t hi) { return lo <= v && v <= hi; }

// Edge arithmetic wraps like the 32-bit values it works on, without overflow traps.
std::int32_t add(std::int32_t a, std::int32_t b)
{
    // Signed overflow is undefined, so the sum is formed unsigned, modulo 2^32: 2147483647 + 1
    // gives -2147483648.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

std::int32_t sub(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

} // namespace

// ---------------------------------------------------------------------------------
// rect

rect::rect(const point& topLeft, const point& bottomRight)
    : left(topLeft.x), top(topLeft.y), right(bottomRight.x), bottom(bottomRight.y)
{
}

rect::rect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) : left(l), top(t), right(r), bottom(b) { }

void rect::SetRect(const rect& r) { *this = r; }

void rect::SetRect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b)
{
    left = l;
    top = t;
    right = r;
    bottom = b;
}

void rect::SetRectEmpty() { SetRect(0, 0, 0, 0); }

// Negative while the edges are swapped. Edges 0 and 10 give width 10, although PtInRect accepts
// the 11 values 0 to 10.
std::int32_t rect::GetWidth() const { return sub(right, left); }

std::int32_t rect::GetHeight() const { return sub(bottom, top); }

int rect::PtInRect(const point& p) const { return PtInRect(p.x, p.y); }

int rect::PtInRect(std::int32_t x, std::int32_t y) const
{
    return within(x, left, right) && within(y, top, bottom) ? 1 : 0;
}

// Each side moves, so the width grows by twice dx: edges 10 and 20 with dx 2 become 8 and 22. A
// negative dx can swap the edges: with -6 they become 16 and 14.
void rect::InflateRect(std::int32_t dx, std::int32_t dy)
{
    left = sub(left, dx);
    right = add(right, dx);
    top = sub(top, dy);
    bottom = add(bottom, dy);
}

// Negates through sub because a plain minus would overflow on the smallest 32-bit value.
void rect::DeflateRect(std::int32_t dx, std::int32_t dy) { InflateRect(sub(0, dx), sub(0, dy)); }

void rect::NormalizeRect()
{
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
}

void rect::OffsetRect(std::int32_t dx, std::int32_t dy)
{
    left = add(left, dx);
    right = add(right, dx);
    top = add(top, dy);
    bottom = add(bottom, dy);
}

void rect::OffsetRect(const point& p) { OffsetRect(p.x, p.y); }

int rect::IntersectRect(const rect& o) const
{
    // The first two tests find an edge of this rectangle within the other; the last two are needed
    // when this one encloses the other, as 0..20 does 5..6. That case is missed if this
    // rectangle's edges are swapped, so normalize first.
    const bool horizontal = within(left, o.left, o.right) || within(right, o.left, o.right)
        || within(o.left, left, right) || within(o.right, left, right);
    const bool vertical = within(top, o.top, o.bottom) || within(bottom, o.top, o.bottom) || within(o.top, top, bottom)
        || within(o.bottom, top, bottom);
    return horizontal && vertical ? 1 : 0;
}

// ---------------------------------------------------------------------------------
// CPaper: the base operations

CPaper::CPaper() = default;
// Copies share the page pointer; the destructor leaves the page alone.
CPaper::CPaper(const CPaper&) = default;
CPaper& CPaper::operator=(const CPaper&) = default;
CPaper::~CPaper() = default;

int CPaper::SetPageSize(std::int32_t& width, std::int32_t& height)
{
    m_nPageWidth = width;
    m_nPageHeight = height;
    return 1;
}

void CPaper::GetPageSize(std::int32_t& width, std::int32_t& height)
{
    width = m_nPageWidth;
    height = m_nPageHeight;
}

// The caller must initialize all four values, since this default writes none of them.
void CPaper::GetMargins(std::int32_t&, std::int32_t&, std::int32_t&, std::int32_t&) { }
int CPaper::GetPaperCaps(int) const { return 0; }
int CPaper::NextPage() { return 0; }
int CPaper::PrintPage(int) { return 1; }
void CPaper::BeginDoc() { }
void CPaper::EndDoc() { }
void CPaper::SetReportGenerateState(int) { }
void CPaper::ClearPage(int) { }
std::int32_t CPaper::StorePaper(std::int32_t, void*) { return 0; }
std::int32_t CPaper::RestorePaper(std::int32_t, void*) { return 0; }
std::int32_t CPaper::UnstorePaper(std::int32_t, void*) { return 0; }
int CPaper::ExtTextOutA(int, int, unsigned, const rect*, const char*, unsigned, int*) { return 0; }
point CPaper::MoveTo(int, int) { return point(); }
int CPaper::LineTo(int, int) { return 0; }
int CPaper::SetCurrLineInfo(int, int, int) { return 0; }
int CPaper::Rectangle(std::int32_t, std::int32_t, std::int32_t, std::int32_t, int) { return 0; }

int CPaper::DrawSpecial(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, void*, std::int32_t,
                        vq_string, std::int32_t)
{
    return 0;
}

// Page size and conversion factors keep their earlier values. The page is held only as a pointer,
// so it must outlive its use here.
void CPaper::InitPaper(std::uint32_t handle, rPage* page)
{
    m_nHandle = handle;
    m_pPage = page;
}

std::uint32_t CPaper::GetHandle() { return m_nHandle; }
int CPaper::GetPaperKind() { return 0; }
void CPaper::Line(std::int32_t, std::int32_t, std::int32_t, std::int32_t) { }
void CPaper::SetFontName(const char*) { }
void CPaper::SetFontColor(int) { }
void CPaper::SetFontAttr(unsigned) { }
void CPaper::SetFontSize(unsigned) { }
void CPaper::SetFillColor(int) { }
void CPaper::SetLineColor(int) { }
void CPaper::SetBkColor(int) { }
void CPaper::SetLineWidth(int) { }
void CPaper::SetLineStyle(int) { }
int CPaper::GetTextHeight(const char*) { return 0; }
int CPaper::GetTextWidth(const char*) { return 0; }
unsigned CPaper::SetTextAlign(unsigned) { return 0; }

// ---------------------------------------------------------------------------------
// CPaper: plain members

void CPaper::SetHandle(std::uint32_t handle) { m_nHandle = handle; }

void CPaper::SetHiMetricToLogFactor(float horizontal, float vertical)
{
    m_fHorizontalFactor = horizontal;
    m_fVerticalFactor = vertical;
}

// With factor 40, 254 becomes 10.16, then 10.66 after adding 0.5, and is cut to 10.
void CPaper::HiMetricToLogX(std::int32_t& x) const { x = scaled(x, m_fHorizontalFactor, 1000.0); }

void CPaper::HiMetricToLog(std::int32_t& x, std::int32_t& y) const
{
    x = scaled(x, m_fHorizontalFactor, 1000.0);
    y = scaled(y, m_fVerticalFactor, 1000.0);
}

// Each edge is rounded by itself, so rectangles sharing an edge still share it afterwards, but a
// width can differ from its own conversion. With factor 40, edges 12 and 38 become 0 and 2, while
// the width 26 alone gives 1.
void CPaper::HiMetricToLog(rect& r) const
{
    HiMetricToLog(r.left, r.top);
    HiMetricToLog(r.right, r.bottom);
}

// The inverse swaps numerator and denominator, so a zero factor meets the zero test in scaled.
// Rounding isn't undone: with factor 40, 254 goes to 10 and returns as 250.
std::int32_t CPaper::LogToHiMetricX(std::int32_t x) const { return scaled(x, 1000.0, m_fHorizontalFactor); }

std::int32_t CPaper::LogToHiMetricY(std::int32_t y) const { return scaled(y, 1000.0, m_fVerticalFactor); }

void CPaper::LogToHiMetric(std::int32_t& x, std::int32_t& y) const
{
    x = LogToHiMetricX(x);
    y = LogToHiMetricY(y);
}

void CPaper::LogToHiMetric(rect& r) const
{
    LogToHiMetric(r.left, r.top);
    LogToHiMetric(r.right, r.bottom);
}
