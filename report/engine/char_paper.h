#pragma once
// The page of a text printer: a grid of characters, one logical unit per character
// column and per line (10 characters to the inch, 6 lines to the inch unless given
// otherwise). Text is placed character by character; frame lines become box-drawing
// characters chosen by the lines that meet in each character cell (double lines for
// a line width of 2 or more); a text character wins over a line in the same cell.
// Fills, images and colours do not print on such a device. Its kind is 2: text cells
// align and frame themselves for it.

#include "report/model/paper.h"

#include <QString>
#include <QStringList>

#include <vector>

class CCharPaper : public CPaper {
public:
    explicit CCharPaper(int charsPerInch = 10, int linesPerInch = 6);
    ~CCharPaper();

    void InitPaper(std::uint32_t handle, rPage* page) override;
    int SetPageSize(std::int32_t& width, std::int32_t& height) override;
    void GetMargins(std::int32_t& left, std::int32_t& top, std::int32_t& right, std::int32_t& bottom) override;
    int GetPaperKind() override;
    int NextPage() override;
    void ClearPage(int page) override;
    int ExtTextOutA(int x, int y, unsigned options, const rect* clip, const char* text, unsigned length,
                    int* advances) override;
    point MoveTo(int x, int y) override;
    int LineTo(int x, int y) override;
    int SetCurrLineInfo(int side, int flag1, int flag2) override;
    int Rectangle(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom, int mode) override;
    void Line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) override;
    void SetLineColor(int colour) override;
    void SetLineWidth(int width) override;
    void SetLineStyle(int style) override;
    int GetTextHeight(const char* text) override;
    int GetTextWidth(const char* text) override;
    unsigned SetTextAlign(unsigned align) override;

    // 15 characters that take the place of the box-drawing ones (see
    // CReportEngine::CrtSetLineStyle for their order); an empty text keeps them. The page
    // does not tell an outer line from an inner one: every horizontal line takes the
    // second character, every vertical one the fourth.
    void SetLineChars(const QString& chars) { m_lineChars = chars.size() == 15 ? chars : QString(); }

    int PageCount() const { return static_cast<int>(m_pages.size()); }
    // The lines of a page (page 1 is the first), trailing blanks and empty last lines
    // removed.
    QStringList PageLines(int page) const;
    // The page's lines joined by CR LF, ended with a form feed.
    QString PageText(int page) const;

private:
    enum Link : unsigned char { Up = 1, Down = 2, Left = 4, Right = 8, Double = 16, Across = 32, Along = 64 };
    struct Cell {
        char16_t ch = 0;
        unsigned char links = 0;
    };
    struct Page {
        std::vector<Cell> cells;
    };
    Cell* cellAt(int x, int y);
    // A straight line from one cell to another, the end excluded (as a pen draws).
    void drawLine(int x1, int y1, int x2, int y2);
    static char16_t boxChar(unsigned char links);
    char16_t lineChar(char16_t box) const;

    QString m_lineChars;
    int m_nColumns = 0;
    int m_nRows = 0;
    std::vector<Page> m_pages;
    point m_position;
    bool m_bPen = true;
    bool m_bDouble = false;
    bool m_bNoColour = false;
    unsigned m_nTextAlign = 0;
};
