/*
 * Draws report pages into a grid of character cells and reads them back as plain text. A cell
 * holds its text character and its line links apart: text output writes the one, lines and
 * rectangles add to the other. Box characters are chosen only on reading back, so lines join in
 * whatever order they were drawn. Drawing goes to the last page, and setting the page size empties
 * the pages, so it comes first.
 */
#include "report/engine/char_paper.h"

#include "platform/text/cp1250.h"

#include <algorithm>
#include <cstring>

namespace {
// Pages larger than this are refused as damage: no text printer has them.
constexpr long long kMostCells = 4'000'000;
} // namespace

CCharPaper::CCharPaper(int charsPerInch, int linesPerInch)
{
    // The factors are characters and lines per centimetre, set before SetPageSize converts with
    // them. Ten characters per inch make about 3.94, so the default 21 cm give some 82 columns.
    SetHiMetricToLogFactor(static_cast<float>((charsPerInch > 0 ? charsPerInch : 10) / 2.54),
                           static_cast<float>((linesPerInch > 0 ? linesPerInch : 6) / 2.54));
    std::int32_t w = 21000, h = 29700;
    SetPageSize(w, h);
    m_pages.emplace_back();
    m_pages.back().cells.resize(static_cast<std::size_t>(m_nColumns) * static_cast<std::size_t>(m_nRows));
}

CCharPaper::~CCharPaper() = default;

void CCharPaper::InitPaper(std::uint32_t handle, rPage* page)
{
    CPaper::InitPaper(handle, page);
    if (page) {
        std::int32_t w = page->width, h = page->height;
        SetPageSize(w, h);
    }
}

int CCharPaper::SetPageSize(std::int32_t& width, std::int32_t& height)
{
    CPaper::SetPageSize(width, height);
    std::int32_t columns = width, rows = height;
    HiMetricToLog(columns, rows);
    // The product is taken in 64 bits so that it cannot overflow. A refused size leaves the
    // columns, rows and cells as they were, still matching each other.
    if (columns < 1 || rows < 1 || static_cast<long long>(columns) * rows > kMostCells) return 0;
    m_nColumns = columns;
    m_nRows = rows;
    // Pages take the new size empty: the size is set before a page is drawn.
    for (Page& p : m_pages) {
        std::vector<Cell> cells(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
        p.cells.swap(cells);
    }
    return 1;
}

void CCharPaper::GetMargins(std::int32_t& left, std::int32_t& top, std::int32_t& right, std::int32_t& bottom)
{
    if (!m_pPage) return;
    left = m_pPage->margin1;
    top = m_pPage->margin2;
    right = m_pPage->margin3;
    bottom = m_pPage->margin4;
}

int CCharPaper::GetPaperKind() { return 2; }

int CCharPaper::NextPage()
{
    m_pages.emplace_back();
    m_pages.back().cells.resize(static_cast<std::size_t>(m_nColumns) * static_cast<std::size_t>(m_nRows));
    return 1;
}

void CCharPaper::ClearPage(int page)
{
    if (page < 1 || page > PageCount()) return;
    for (Cell& c : m_pages[static_cast<std::size_t>(page - 1)].cells) c = Cell();
}

// Null off the page, which the drawing code uses for clipping. The pointer holds only until a page
// is added or resized.
CCharPaper::Cell* CCharPaper::cellAt(int x, int y)
{
    if (m_pages.empty() || x < 0 || y < 0 || x >= m_nColumns || y >= m_nRows) return nullptr;
    return &m_pages.back().cells[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_nColumns)
                                 + static_cast<std::size_t>(x)];
}

int CCharPaper::ExtTextOutA(int x, int y, unsigned, const rect*, const char* text, unsigned length, int*)
{
    if (!text) return 0;
    const QString s = cp1250::toUnicode(text, length);
    long long left = x;
    // Centring has both bits, so it is tested before bit 2 alone, right alignment. Five characters
    // at x = 10 start at 8 when centred, and at 5 when right-aligned, ending just before x.
    if ((m_nTextAlign & 6) == 6)
        left = x - static_cast<long long>(s.size()) / 2;
    else if (m_nTextAlign & 2)
        left = x - static_cast<long long>(s.size());
    for (int i = 0; i < s.size(); ++i) {
        const char16_t c = s.at(i).unicode();
        const long long column = left + i;
        // A control character prints nothing but still takes its column. A blank is stored like
        // other characters and so hides a line in its cell.
        if (c < 32 || column < 0 || column >= m_nColumns) continue;
        if (Cell* cell = cellAt(static_cast<int>(column), y)) cell->ch = c;
    }
    return 1;
}

point CCharPaper::MoveTo(int x, int y)
{
    const point previous = m_position;
    m_position = point(x, y);
    return previous;
}

void CCharPaper::drawLine(int x1, int y1, int x2, int y2)
{
    if (!m_bPen || m_bNoColour) return;
    const unsigned char dbl = m_bDouble ? Double : 0;
    // The cells a to b that the line passes, whichever way it runs, clipped to the page.
    const auto span = [](long long from, long long to, long long& a, long long& b) {
        // The starting cell is drawn and the end one is not: 2 to 5 covers cells 2 to 4, 5 to 2
        // covers 3 to 5. Equal ends draw nothing.
        a = to >= from ? from : to + 1;
        b = to >= from ? to - 1 : from;
    };
    long long a = 0, b = 0;
    if (y1 == y2) {
        span(x1, x2, a, b);
        for (long long x = std::max(a, 0LL); x <= b && x < m_nColumns; ++x) {
            Cell* c = cellAt(static_cast<int>(x), y1);
            if (!c) break;
            c->links |= Along | dbl;
            // Compared with the end before clipping, so a line coming from beyond the left edge
            // still links towards it in column 0.
            if (x > a) c->links |= Left;
            if (x < b) c->links |= Right;
        }
    } else if (x1 == x2) {
        span(y1, y2, a, b);
        for (long long y = std::max(a, 0LL); y <= b && y < m_nRows; ++y) {
            Cell* c = cellAt(x1, static_cast<int>(y));
            if (!c) break;
            c->links |= Across | dbl;
            if (y > a) c->links |= Up;
            if (y < b) c->links |= Down;
        }
    }
    // Slanted lines have no characters on such a device.
}

int CCharPaper::LineTo(int x, int y)
{
    drawLine(m_position.x, m_position.y, x, y);
    m_position = point(x, y);
    return 1;
}

int CCharPaper::SetCurrLineInfo(int, int, int)
{
    // The characters are chosen from the lines that meet in a cell, so the sides
    // announced here need not be remembered.
    return 1;
}

int CCharPaper::Rectangle(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom, int mode)
{
    if (mode == 0) return 1; // fills do not print
    // The outline through the cells from left, top to right, bottom.
    const auto past = [](std::int32_t v) { return v < 2147483647 ? v + 1 : v; };
    // One is added because drawLine leaves out its end cell: 2 to 5 is drawn as 2 to 6. The corner
    // cells then get links from both their sides and become corner characters.
    drawLine(left, top, past(right), top);
    drawLine(left, bottom, past(right), bottom);
    drawLine(left, top, left, past(bottom));
    drawLine(right, top, right, past(bottom));
    return 1;
}

void CCharPaper::Line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) { drawLine(x1, y1, x2, y2); }

// Any bit in the top byte, as in -1, turns line drawing off; the colour itself is not kept.
void CCharPaper::SetLineColor(int colour) { m_bNoColour = (static_cast<std::uint32_t>(colour) & 0xFF000000u) != 0; }

void CCharPaper::SetLineWidth(int width) { m_bDouble = width >= 2; }

void CCharPaper::SetLineStyle(int style) { m_bPen = style != 5; }

int CCharPaper::GetTextHeight(const char*) { return 1; }

int CCharPaper::GetTextWidth(const char* text) { return text ? static_cast<int>(std::strlen(text)) : 0; }

unsigned CCharPaper::SetTextAlign(unsigned align)
{
    const unsigned previous = m_nTextAlign;
    m_nTextAlign = align;
    return previous;
}

// One double line makes the whole cell double, even where it meets a single one. Without side
// links, as in a line one cell long, Along or Across decides; 0 means no line.
char16_t CCharPaper::boxChar(unsigned char links)
{
    const bool dbl = links & Double;
    const unsigned sides = links & (Up | Down | Left | Right);
    switch (sides) {
        case 0:
            if (links & Along) return dbl ? u'═' : u'─';
            if (links & Across) return dbl ? u'║' : u'│';
            return 0;
        case Left:
        case Right:
        case Left | Right: return dbl ? u'═' : u'─';
        case Up:
        case Down:
        case Up | Down: return dbl ? u'║' : u'│';
        case Down | Right: return dbl ? u'╔' : u'┌';
        case Down | Left: return dbl ? u'╗' : u'┐';
        case Up | Right: return dbl ? u'╚' : u'└';
        case Up | Left: return dbl ? u'╝' : u'┘';
        case Up | Down | Right: return dbl ? u'╠' : u'├';
        case Up | Down | Left: return dbl ? u'╣' : u'┤';
        case Left | Right | Down: return dbl ? u'╦' : u'┬';
        case Left | Right | Up: return dbl ? u'╩' : u'┴';
        default: return dbl ? u'╬' : u'┼';
    }
}

char16_t CCharPaper::lineChar(char16_t box) const
{
    // A place here is the place in m_lineChars, shared by the single and double forms: ┐ and ╗
    // both take index 2. A string that is set therefore needs fifteen characters. A box of 0 would
    // match an empty pair, so the caller leaves it out.
    static const char16_t order[15][2]
        = {{u'┌', u'╔'}, {u'─', u'═'}, {u'┐', u'╗'}, {u'│', u'║'}, {0, 0}, {u'└', u'╚'}, {0, 0},      {u'┘', u'╝'},
           {u'├', u'╠'}, {u'┤', u'╣'}, {u'┬', u'╦'}, {u'┴', u'╩'}, {0, 0}, {0, 0},       {u'┼', u'╬'}};
    for (int i = 0; i < 15; ++i)
        if (order[i][0] == box || order[i][1] == box) return m_lineChars.at(i).unicode();
    return box;
}

QStringList CCharPaper::PageLines(int page) const
{
    QStringList lines;
    if (page < 1 || page > PageCount()) return lines;
    const Page& p = m_pages[static_cast<std::size_t>(page - 1)];
    for (int y = 0; y < m_nRows; ++y) {
        QString line;
        for (int x = 0; x < m_nColumns; ++x) {
            const Cell& c = p.cells[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_nColumns)
                                    + static_cast<std::size_t>(x)];
            // Text wins over lines in the same cell, and only characters made from links are
            // replaced from m_lineChars.
            char16_t ch = c.ch ? c.ch : boxChar(c.links);
            if (!c.ch && ch && !m_lineChars.isEmpty()) ch = lineChar(ch);
            line += QChar(ch ? ch : u' ');
        }
        while (line.endsWith(QLatin1Char(' '))) line.chop(1);
        // Blank rows are kept here so that the rows below hold their places; only those at the
        // page's end are dropped.
        lines << line;
    }
    while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

QString CCharPaper::PageText(int page) const
{
    // An empty page still gives a line end and a form feed.
    return PageLines(page).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n\f");
}
