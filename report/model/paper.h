#pragma once
// The abstract output surface of the report side and its geometry.
//
// CPaper is the base of every page, preview and printer that cells are measured and
// drawn on. It keeps the device handle, the page description, the page size and the
// conversion between HiMetric units (hundredths of a millimetre, the unit of every
// stored position) and the surface's logical units; its 35 virtual operations do
// nothing here and are given their meaning by the derived papers. The table of
// virtual operations holds exactly these 35 in this order, so the destructor is not
// virtual: a derived paper is destroyed through its own type.

#include "report/model/records.h"
#include "report/values/reportkit_api.h"
#include "report/values/vq_string.h"

#include <cstdint>

class REPORTKIT_API point {
public:
    point() = default;
    point(int px, int py) : x(px), y(py) { }
    void SetPoint(const point& p)
    {
        x = p.x;
        y = p.y;
    }

    std::int32_t x = 0;
    std::int32_t y = 0;
};

class REPORTKIT_API size {
public:
    std::int32_t cx = 0; // width
    std::int32_t cy = 0; // height
};

// A rectangle: left, top, right, bottom. Only NormalizeRect orders its edges.
class REPORTKIT_API rect {
public:
    rect() = default;
    rect(const point& topLeft, const point& bottomRight);
    rect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b);

    void SetRect(const rect& r);
    void SetRect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b);
    void SetRectEmpty();

    std::int32_t GetLeft() const { return left; }
    std::int32_t GetTop() const { return top; }
    std::int32_t GetRight() const { return right; }
    std::int32_t GetBottom() const { return bottom; }
    point GetTopLeft() const { return point(left, top); }
    point GetBottomRight() const { return point(right, bottom); }
    std::int32_t GetWidth() const; // right - left
    std::int32_t GetHeight() const; // bottom - top

    // 1 when the point lies inside or on an edge.
    int PtInRect(const point& p) const;
    int PtInRect(std::int32_t x, std::int32_t y) const;
    void InflateRect(std::int32_t dx, std::int32_t dy);
    void DeflateRect(std::int32_t dx, std::int32_t dy);
    void NormalizeRect();
    void OffsetRect(std::int32_t dx, std::int32_t dy);
    void OffsetRect(const point& p);
    // 1 when the two rectangles overlap or touch (a shared edge or corner counts);
    // neither changes.
    int IntersectRect(const rect& other) const;

    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

class REPORTKIT_API CPaper {
public:
    CPaper();
    CPaper(const CPaper& other);
    CPaper& operator=(const CPaper& other);
    ~CPaper();

    // ---- the 35 operations, in the order of their slots ----
    virtual int SetPageSize(std::int32_t& width, std::int32_t& height);
    virtual void GetPageSize(std::int32_t& width, std::int32_t& height);
    // Page margins in HiMetric units; the base leaves the outputs as they are.
    virtual void GetMargins(std::int32_t& left, std::int32_t& top, std::int32_t& right, std::int32_t& bottom);
    virtual int GetPaperCaps(int query) const;
    virtual int NextPage();
    virtual int PrintPage(int page);
    virtual void BeginDoc();
    virtual void EndDoc();
    virtual void SetReportGenerateState(int state);
    virtual void ClearPage(int page);
    virtual std::int32_t StorePaper(std::int32_t key, void* data);
    virtual std::int32_t RestorePaper(std::int32_t key, void* data);
    virtual std::int32_t UnstorePaper(std::int32_t key, void* data);
    virtual int ExtTextOutA(int x, int y, unsigned options, const rect* clip, const char* text, unsigned length,
                            int* advances);
    virtual point MoveTo(int x, int y);
    virtual int LineTo(int x, int y);
    // Before each frame line on a paper of kind 2: the side (1 top, 2 bottom, 4 left,
    // 8 right) and whether the sides meeting its two ends are drawn too.
    virtual int SetCurrLineInfo(int side, int flag1, int flag2);
    // mode 0 fills a cell's background, mode 1 draws its outline.
    virtual int Rectangle(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom, int mode);
    virtual int DrawSpecial(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                            std::int32_t kind, void* data, std::int32_t dataSize, vq_string text, std::int32_t extra);
    virtual void InitPaper(std::uint32_t handle, rPage* page);
    virtual std::uint32_t GetHandle();
    // 2 and 4 are surfaces on which the text cell aligns and frames itself; any other
    // value is an ordinary graphic surface.
    virtual int GetPaperKind();
    virtual void Line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
    virtual void SetFontName(const char* name);
    virtual void SetFontColor(int colour);
    virtual void SetFontAttr(unsigned attr);
    virtual void SetFontSize(unsigned points);
    virtual void SetFillColor(int colour);
    virtual void SetLineColor(int colour);
    virtual void SetBkColor(int colour);
    virtual void SetLineWidth(int width);
    virtual void SetLineStyle(int style); // Windows pen styles: 0 solid .. 5 none
    virtual int GetTextHeight(const char* text);
    virtual int GetTextWidth(const char* text);
    // 0 left, 2 right, 6 centre; answers the previous alignment.
    virtual unsigned SetTextAlign(unsigned align);

    // ---- plain members ----
    void SetHandle(std::uint32_t handle);
    // Logical units per 1000 HiMetric units (one centimetre) on each axis.
    void SetHiMetricToLogFactor(float horizontal, float vertical);
    // Conversions round by adding 0.5 and truncating toward zero. A factor of 0 (or
    // a result outside the 32-bit range) gives 0, respectively the nearest end.
    void HiMetricToLogX(std::int32_t& x) const;
    void HiMetricToLog(std::int32_t& x, std::int32_t& y) const;
    void HiMetricToLog(rect& r) const;
    std::int32_t LogToHiMetricX(std::int32_t x) const;
    std::int32_t LogToHiMetricY(std::int32_t y) const;
    void LogToHiMetric(std::int32_t& x, std::int32_t& y) const;
    void LogToHiMetric(rect& r) const;

protected:
    std::uint32_t m_nHandle = 0;
    rPage* m_pPage = nullptr; // not owned
    float m_fHorizontalFactor = 0.0f;
    float m_fVerticalFactor = 0.0f;
    std::int32_t m_nPageWidth = 0;
    std::int32_t m_nPageHeight = 0;
};
