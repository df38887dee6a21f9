/*
 * Paper classes for running layout and drawing code without a device, with measurements that can
 * be worked out by hand. RecordingPaper derives from UnitPaper and takes its sizes from it, so the
 * same layout comes out on both. Its overrides add a text to one list in the order of the calls,
 * then return a fixed value or what the base class gives. Calls with plain numbers go through
 * note(), while those with texts or pointers build their entry themselves. Queries are recorded as
 * well, so a full expected sequence has to include them.
 */
#pragma once
// Two papers for tests of the layout and drawing of cells.
//
// UnitPaper measures every byte of a text as one logical unit wide and every text as
// lineHeight units high; its page size and margins are what the test gives, its kind
// is settable, and its factors are 1000 (one logical unit per HiMetric unit) until
// the test sets others.
//
// RecordingPaper measures like UnitPaper and records every operation with its
// arguments, one text per call ("SetFontSize(12)", "Rectangle(0,0,10,10,0)").

#include "report/model/paper.h"

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

class UnitPaper : public CPaper {
public:
    explicit UnitPaper(int lineHeight = 10, int kind = 0) : lineHeight(lineHeight), kind(kind)
    {
        SetHiMetricToLogFactor(1000.0f, 1000.0f);
        // SetPageSize takes its arguments by reference, so the size needs named variables.
        std::int32_t w = 21000, h = 29700;
        // The call names CPaper because virtual dispatch in a constructor does not reach a derived
        // class. The initial size therefore never shows up in the calls of a RecordingPaper.
        CPaper::SetPageSize(w, h);
    }

    // Bytes count, not characters: a letter that takes two bytes in UTF-8 is two units wide. A
    // null text has width 0.
    int GetTextWidth(const char* text) override { return text ? static_cast<int>(std::strlen(text)) : 0; }
    // The text is not looked at, so an empty, null or multi-line text is as high as any other.
    int GetTextHeight(const char*) override { return lineHeight; }
    int GetPaperKind() override { return kind; }
    void GetMargins(std::int32_t& left, std::int32_t& top, std::int32_t& right, std::int32_t& bottom) override
    {
        left = margins[0];
        top = margins[1];
        right = margins[2];
        bottom = margins[3];
    }

    int lineHeight;
    int kind;
    std::int32_t margins[4] = {0, 0, 0, 0}; // HiMetric: left, top, right, bottom
};

class RecordingPaper : public UnitPaper {
public:
    using UnitPaper::UnitPaper;

    // Entries pile up over the life of the paper; a test that looks at one step alone has to clear
    // the list before it.
    std::vector<std::string> calls;

    // The calls whose name starts with prefix.
    std::vector<std::string> only(const std::string& prefix) const
    {
        // The comparison covers the start of the whole entry, so "Line" also picks "LineTo(...)".
        // Adding the parenthesis, as in "Line(", limits the result to one method.
        std::vector<std::string> r;
        for (const std::string& c : calls)
            if (c.compare(0, prefix.size(), prefix) == 0) r.push_back(c);
        return r;
    }

    int SetPageSize(std::int32_t& w, std::int32_t& h) override
    {
        // Recorded before the base class runs, because it gets w and h by reference and the entry
        // should show what the caller passed.
        note("SetPageSize", {w, h});
        return CPaper::SetPageSize(w, h);
    }
    void GetPageSize(std::int32_t& w, std::int32_t& h) override
    {
        CPaper::GetPageSize(w, h);
        note("GetPageSize", {});
    }
    void GetMargins(std::int32_t& l, std::int32_t& t, std::int32_t& r, std::int32_t& b) override
    {
        UnitPaper::GetMargins(l, t, r, b);
        note("GetMargins", {});
    }
    int GetPaperCaps(int q) const override
    {
        // The method is const but has to add to calls. The cast is valid as long as the paper
        // object itself was not declared const.
        const_cast<RecordingPaper*>(this)->note("GetPaperCaps", {q});
        return 0;
    }
    // The comma operator records the call first and then yields the 0 that is returned; the other
    // one-line methods with a result work the same way.
    int NextPage() override { return note("NextPage", {}), 0; }
    int PrintPage(int p) override { return note("PrintPage", {p}), 1; }
    void BeginDoc() override { note("BeginDoc", {}); }
    void EndDoc() override { note("EndDoc", {}); }
    void SetReportGenerateState(int s) override { note("SetReportGenerateState", {s}); }
    void ClearPage(int p) override { note("ClearPage", {p}); }
    std::int32_t StorePaper(std::int32_t k, void*) override { return note("StorePaper", {k}), 0; }
    std::int32_t RestorePaper(std::int32_t k, void*) override { return note("RestorePaper", {k}), 0; }
    std::int32_t UnstorePaper(std::int32_t k, void*) override { return note("UnstorePaper", {k}), 0; }
    int ExtTextOutA(int x, int y, unsigned options, const rect* clip, const char* text, unsigned length,
                    int* advances) override
    {
        // A call at 5, 7 with options 0, no clip, the text "ab" and no advances becomes
        // ExtTextOutA(5,7,0,null,"ab",2,null).
        std::string c
            = "ExtTextOutA(" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(options) + ",";
        c += clip ? "[" + std::to_string(clip->left) + "," + std::to_string(clip->top) + ","
                + std::to_string(clip->right) + "," + std::to_string(clip->bottom) + "]"
                  : std::string("null");
        // Exactly length bytes are taken, so the text needs no terminator but must hold that many.
        // A null text is shown as empty, while the length is still recorded as passed.
        c += ",\"" + std::string(text ? text : "", text ? length : 0) + "\"," + std::to_string(length) + ",";
        // Only the presence of the array is recorded, not its values, so a test cannot check the
        // advances through this entry.
        c += advances ? "advances" : "null";
        calls.push_back(c + ")");
        return 1;
    }
    point MoveTo(int x, int y) override
    {
        note("MoveTo", {x, y});
        // The old position is returned, and LineTo moves it too: after MoveTo(1,2) and
        // LineTo(5,2), the next MoveTo returns (5,2).
        const point previous = position;
        position = point(x, y);
        return previous;
    }
    int LineTo(int x, int y) override
    {
        note("LineTo", {x, y});
        position = point(x, y);
        return 1;
    }
    int SetCurrLineInfo(int side, int f1, int f2) override { return note("SetCurrLineInfo", {side, f1, f2}), 0; }
    int Rectangle(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, int mode) override
    {
        return note("Rectangle", {l, t, r, b, mode}), 1;
    }
    int DrawSpecial(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, std::int32_t kind, void* data,
                    std::int32_t size, vq_string text, std::int32_t extra) override
    {
        const char* s = text;
        // The data pointer appears only as "data" or "null", since an address would differ from
        // run to run.
        calls.push_back("DrawSpecial(" + std::to_string(l) + "," + std::to_string(t) + "," + std::to_string(r) + ","
                        + std::to_string(b) + "," + std::to_string(kind) + "," + (data ? "data" : "null") + ","
                        + std::to_string(size) + ",\"" + (s ? s : "") + "\"," + std::to_string(extra) + ")");
        return 0;
    }
    void InitPaper(std::uint32_t handle, rPage* page) override
    {
        note("InitPaper", {static_cast<long long>(handle)});
        CPaper::InitPaper(handle, page);
    }
    std::uint32_t GetHandle() override { return note("GetHandle", {}), CPaper::GetHandle(); }
    int GetPaperKind() override { return note("GetPaperKind", {}), kind; }
    void Line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) override
    {
        note("Line", {x1, y1, x2, y2});
    }
    void SetFontName(const char* name) override
    {
        calls.push_back("SetFontName(" + std::string(name ? name : "") + ")");
    }
    void SetFontColor(int c) override { note("SetFontColor", {c}); }
    void SetFontAttr(unsigned a) override { note("SetFontAttr", {a}); }
    void SetFontSize(unsigned s) override { note("SetFontSize", {s}); }
    void SetFillColor(int c) override { note("SetFillColor", {c}); }
    void SetLineColor(int c) override { note("SetLineColor", {c}); }
    void SetBkColor(int c) override { note("SetBkColor", {c}); }
    void SetLineWidth(int w) override { note("SetLineWidth", {w}); }
    void SetLineStyle(int s) override { note("SetLineStyle", {s}); }
    int GetTextHeight(const char* text) override
    {
        // Measuring leaves an entry too, so a change in how often the layout code measures alters
        // the recorded sequence even when the drawing stays the same.
        calls.push_back("GetTextHeight(\"" + std::string(text ? text : "") + "\")");
        return UnitPaper::GetTextHeight(text);
    }
    int GetTextWidth(const char* text) override
    {
        calls.push_back("GetTextWidth(\"" + std::string(text ? text : "") + "\")");
        return UnitPaper::GetTextWidth(text);
    }
    unsigned SetTextAlign(unsigned a) override
    {
        note("SetTextAlign", {a});
        // Callers get the former alignment, 0 at first, and can set it again when they are done.
        const unsigned previous = align;
        align = a;
        return previous;
    }

private:
    // long long holds every int and unsigned value, so the braces at the calls need no narrowing
    // and a large unsigned value prints as positive. An empty list gives "BeginDoc()".
    void note(const char* name, std::initializer_list<long long> args)
    {
        std::string c = std::string(name) + "(";
        bool first = true;
        for (long long a : args) {
            if (!first) c += ",";
            c += std::to_string(a);
            first = false;
        }
        calls.push_back(c + ")");
    }

    point position;
    unsigned align = 0;
};
