// The import of legacy "MVR" reports: images built here section by section, loaded
// through the report loader, and the conversion of legacy expressions.

#include "report/model/report.h"

#include "report/model/tests/report_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A little-endian byte builder for legacy images.
class Legacy {
public:
    // The header is 16 bytes: the four magic bytes, the head value at offset 4, then zeros.
    // Sections follow from offset 16.
    explicit Legacy(std::int32_t headValue = 0)
    {
        bytes = {'M', 'V', 'R', 0};
        i32(headValue);
        bytes.resize(16, 0);
    }
    Legacy& i16(int v)
    {
        // The cast keeps the two's complement bits, so -1 is written as FF FF and negative counts
        // can be put into an image.
        put(static_cast<std::uint16_t>(v), 2);
        return *this;
    }
    // The 64-bit parameter accepts signed values as well as unsigned ones above the int range;
    // only the low 32 bits are written.
    Legacy& i32(std::int64_t v)
    {
        put(static_cast<std::uint32_t>(v), 4);
        return *this;
    }
    Legacy& f32(float f)
    {
        std::uint32_t u;
        // Copies the bit pattern of the float; a cast would write its value rounded to an integer
        // instead.
        std::memcpy(&u, &f, 4);
        put(u, 4);
        return *this;
    }
    Legacy& text(const std::string& s)
    {
        // The prefix counts bytes, not characters, and no terminating zero follows the text.
        i16(static_cast<int>(s.size()));
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    // Appends bytes without a length prefix, for payloads whose extent is given by the section
    // length alone.
    Legacy& raw(const std::string& s)
    {
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    // Opens a section; the payload length is filled in by the next section or done().
    Legacy& section(char letter)
    {
        // The previous section must be closed before the letter is added, or its length would
        // count bytes of the new section.
        close();
        bytes.push_back(static_cast<unsigned char>(letter));
        // Remembers where the two placeholder bytes start, so that close() can patch them once the
        // payload is complete.
        lengthAt = bytes.size();
        i16(0);
        return *this;
    }
    std::vector<unsigned char> done()
    {
        // Closes the last section, which has no successor to do it. Bytes appended to the returned
        // copy are therefore outside every section length.
        close();
        return bytes;
    }

    // A whole cell record (the fields of the legacy cell in file order).
    Legacy& cell(int visible, const std::string& expr, float w = 2.0f, float h = 0.5f, int group = 1, int logic = 8,
                 std::uint32_t tabs = 0, float top = 0.0f)
    {
        // The order of the chained calls is the record layout, so a call moved or dropped shifts
        // every field after it. With a one-letter expression the record takes 83 bytes.
        i16(visible).text(expr).f32(w).f32(h).f32(1.0f).i16(logic).i32(tabs).f32(0.125f).f32(0.25f).i16(2);
        i32(0x0000FF).i32(0xC4FFFF).text("Arial CE").i16(10).i32(0x112233).i16(1).i16(0x3F80 | 0x70 | 15);
        f32(top).f32(1.5f).i16(0).i16(group).i16(1).i16(2).i16(3).i16(4).i16(5);
        return *this;
    }

    std::vector<unsigned char> bytes;

private:
    void put(std::uint32_t v, int n)
    {
        // Low byte first: 0x0102 with n = 2 gives 02 01.
        for (int i = 0; i < n; ++i) bytes.push_back(static_cast<unsigned char>(v >> (8 * i)));
    }
    void close()
    {
        // Zero can mark "no section open" because the header fills the first 16 bytes, so no
        // length field can start at offset 0.
        if (!lengthAt) return;
        // Counts the payload without the two length bytes. The field has 16 bits, so a section
        // built here must stay below 65536 bytes.
        const std::size_t n = bytes.size() - lengthAt - 2;
        bytes[lengthAt] = static_cast<unsigned char>(n);
        bytes[lengthAt + 1] = static_cast<unsigned char>(n >> 8);
        lengthAt = 0;
    }
    std::size_t lengthAt = 0;
};

// Returns the loader's result: 1 for an imported legacy image, 0 for a refused one. The block only
// points into the by-value image, which lives until the call returns.
int load(CReport& r, std::vector<unsigned char> image)
{
    ReportBinaryBlock block;
    block.size = static_cast<std::int32_t>(image.size());
    block.data = image.data();
    return r.LoadReport(vq_string(""), 1, nullptr, &block);
}

// The converted form of one legacy cell expression.
std::string converted(const std::string& expr)
{
    CReport r;
    Legacy l;
    l.section('C').i16(1).cell(1, expr);
    // EXPECT is used because the ASSERT macros of GoogleTest need a function returning void, and
    // this one returns a string.
    EXPECT_EQ(load(r, l.done()), 1);
    EXPECT_EQ(r.cells.GetElementsNo(), 1);
    return str(r.cells[0].GetExpr());
}

} // namespace

TEST(ReportLegacy, ExpressionConversion)
{
    const std::string open = "\xAB", close = "\xBB";
    // The pairs fix the limits of each rule. A number takes at most two digits, so "@123" is
    // NTab(12) followed by a plain 3. Function names match in upper case only. Nested markers
    // collapse into one pair of braces, and an unclosed marker still gets its closing brace.
    struct Case {
        std::string in, out;
    } cases[] = {
        {"@5", "NTab(5)"},
        {"@12", "NTab(12)"},
        {"@123", "NTab(12)3"},
        {"$3", "STab(3)"},
        {"$10", "STab(10)"},
        {"$ILOSC", "ILOSC"},
        {"@ADD(5,@3)", "NTab(5) = NTab(5) + NTab(3)"},
        {"@SUB(7, 2)", "NTab(7) = NTab(7) -  2"},
        {"@add(1,2)", "@add(1,2)"},
        {"@X", "@X"},
        {open + "A" + close, "{A}"},
        {open + "A" + open + "B" + close + "C" + close, "{ABC}"},
        {open + "A", "{A}"},
        {"#IF(x,1,2)", "IIF(x,1,2)"},
        {"#ABS(x)", "ABS(x)"},
        {"#NZ\xA3(x)", "#NZL(x)"},
        {"#if(x)", "#if(x)"},
        {"#XYZ", "#XYZ"},
        {"a->b", "a.b"},
        {"a-b", "a-b"},
        {"Razem: \xB1\xEA", "Razem: \xB1\xEA"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(converted(c.in), c.out) << c.in;
}

TEST(ReportLegacy, GroupExpressionsLoseTheirMarkersAndGetBraces)
{
    CReport r;
    Legacy l;
    l.section('G').i16(3);
    // The literal is split after the hex escape because "\xABA" would read the letter A as a
    // further hex digit.
    l.i16(1)
        .text("Nagłówek")
        .i32(0x100)
        .text("\xAB"
              "A\xBB"
              "+@2")
        .text("")
        .text("t1")
        .i16(7)
        .i16(8)
        .text("t2")
        .i32(99)
        .i16(5);
    l.i16(2).text("Pozycje").i32(0).text("x").text("y").text("").i16(0).i16(0).text("").i32(0).i16(0);
    l.i16(3).text("Suma").i32(0x200).text("").text("").text("").i16(0).i16(0).text("").i32(0).i16(0);
    ASSERT_EQ(load(r, l.done()), 1);
    ASSERT_EQ(r.groups.GetElementsNo(), 3);
    // The inner markers go and the braces enclose the whole expression, not just the A that was
    // marked. An empty expression stays empty instead of becoming "{}".
    EXPECT_EQ(str(r.groups[0].expr1), "{A+NTab(2)}");
    EXPECT_EQ(str(r.groups[0].expr2), "");
    EXPECT_EQ(str(r.groups[1].expr1), "{x}");
    // 14384 is 1 + 14383. The groups written with 0x100 and 0x200 carry this offset, while the one
    // written with 0 has a plain code.
    EXPECT_EQ(r.groups[0].code, 14384);
    EXPECT_EQ(r.groups[1].code, 3);
    EXPECT_EQ(r.groups[2].code, 3 + 14383);
    // No field of the record holds this size; the import supplies it.
    EXPECT_EQ(r.groups[0].size1, 2000u);
    EXPECT_EQ(r.groups[0].option1, 7);
    EXPECT_EQ(r.groups[0].option2, 8);
    EXPECT_EQ(str(r.groups[0].text2), "t2");
    EXPECT_EQ(r.groups[0].value1, 99);
    EXPECT_EQ(r.groups[0].option5, 5);
}

TEST(ReportLegacy, CellsAreReadScaledAndDroppedWhenHidden)
{
    CReport r;
    Legacy l(0x01020304);
    // The middle cell has 2 in its first field and is dropped, so "B" ends up at index 1. Its zero
    // width and height exercise the minimum size.
    l.section('C').i16(3).cell(1, "A", 2.5f, 0.5f, 1).cell(2, "hidden").cell(1, "B", 0.0f, 0.0f, 2);
    ASSERT_EQ(load(r, l.done()), 1);
    EXPECT_EQ(r.globalValue3, 0x01020304);
    ASSERT_EQ(r.cells.GetElementsNo(), 2);
    const rCell& a = r.cells[0].GetData();
    EXPECT_EQ(str(a.expr), "A");
    // Lengths are stored as floats and imported times 1000: 2.5 becomes 2500.
    EXPECT_EQ(a.width, 2500);
    EXPECT_EQ(a.height, 500);
    EXPECT_EQ(a.lineSpace, 1000);
    // The record has one vertical and one horizontal margin, 0.125 and 0.25; each fills two
    // opposite sides.
    EXPECT_EQ(a.topMargin, 125);
    EXPECT_EQ(a.bottomMargin, 125);
    EXPECT_EQ(a.leftMargin, 250);
    EXPECT_EQ(a.rightMargin, 250);
    EXPECT_EQ(a.justFlags, 0x20u);
    EXPECT_EQ(a.frameColor1, 0x0000FFu);
    EXPECT_EQ(a.backColor, 0xC4FFFFu);
    EXPECT_EQ(str(a.fontName), "Arial CE");
    EXPECT_EQ(a.fontSize, 10);
    EXPECT_EQ(a.fontColor, 0x112233u);
    EXPECT_EQ(a.fontAttr, 1);
    EXPECT_EQ(a.frameAttr, 0x3F80 | 0x70 | 15);
    // The width sits in bits 7 to 13 of the frame attribute, 0x3F80 >> 7 = 0x7F, and the style in
    // bits 4 to 6, 0x70 >> 4 = 7.
    EXPECT_EQ(a.frameWidth1, 0x7F);
    EXPECT_EQ(a.frameStyle1, 7);
    EXPECT_EQ(a.left, 1500);
    // Legacy groups count from 1 and imported ones from 0, so group 2 of cell "B" becomes 1.
    EXPECT_EQ(a.groupId, 0);
    EXPECT_EQ(a.r1, 1);
    EXPECT_EQ(a.r5, 5);
    // From here on the expected values are not in the record; they are what the import gives to
    // fields that the legacy cell lacks.
    EXPECT_EQ(a.styleId, -101);
    EXPECT_EQ(a.privateMask, 0xFFFFFFFFu);
    EXPECT_EQ(a.privateMaskEx, 0xFFFFFFFFu);
    EXPECT_EQ(str(a.numberFormat), "0.##");
    EXPECT_EQ(str(a.numberSeparators), " .");
    EXPECT_EQ(str(a.dateFormat), "ShortDate");
    EXPECT_EQ(str(a.dateSeparators), "/:");
    const rCell& b = r.cells[1].GetData();
    EXPECT_EQ(str(b.expr), "B");
    // A zero extent is raised to 200 in both directions.
    EXPECT_EQ(b.width, 200);
    EXPECT_EQ(b.height, 200);
    EXPECT_EQ(b.groupId, 1);
}

TEST(ReportLegacy, CellsAreReLaidByTheCurrentTabCodes)
{
    // Group 1: a cell that ends its line (0x600) with the bottom counted (0x100), a
    // cell on a new line, a cell followed in the same line (0x400), a cell tied to it.
    // Group 2 starts anew.
    CReport r;
    Legacy l;
    l.section('C').i16(5);
    // The order of the cells matters, as the logic bits of one decide how the next is placed. This
    // one has its bottom at 1000 + 500 = 1500, so "b" with its own top of 250 lands at 1750.
    l.cell(1, "a", 2.0f, 0.5f, 1, 0x600 | 0x100, 0, 1.0f);
    l.cell(1, "b", 2.0f, 0.5f, 1, 0x400, 0, 0.25f);
    l.cell(1, "c", 2.0f, 0.5f, 1, 0, 0, 0.0f);
    l.cell(1, "d", 2.0f, 0.5f, 1, 0, 0x3, 0.0f);
    // The low byte of the tab code is the X tab and the next byte the Y tab, so 0x500 is Y tab 5
    // with X tab 0.
    l.cell(1, "e", 2.0f, 0.5f, 2, 0, 0x500, 0.0f);
    ASSERT_EQ(load(r, l.done()), 1);
    ASSERT_EQ(r.cells.GetElementsNo(), 5);
    struct Want {
        std::uint32_t x, y;
        std::int32_t top;
        int logic;
    } want[] = {
        {2, 0xB00, 1000, 0x100}, // first of its group: column and line start
        {2, 0xB00, 1750, 0}, // after 0x600: a new line, moved below the bottom 1500
        {0, 0x100, 0, 0}, // after 0x400 with X tab 0: tied below
        {3, 0, 0, 0}, // any other mode: an X tab other than 0 stays
        {2, 0x500, 0, 0}, // a new group: the fixed Y tab 5 stays
    };
    for (int i = 0; i < 5; ++i) {
        const CXTextCell& c = r.cells[i];
        EXPECT_EQ(c.GetXTab(), want[i].x) << i;
        EXPECT_EQ(c.GetYTab(), want[i].y) << i;
        EXPECT_EQ(c.GetTop(), want[i].top) << i;
        // The line bits 0x600 and 0x400 are used up by the new layout; only 0x100 is left in the
        // first cell.
        EXPECT_EQ(c.GetCellLogic(), want[i].logic) << i;
    }
}

TEST(ReportLegacy, TablesBecomeVariables)
{
    CReport r;
    Legacy l;
    l.section('D').i16(3);
    l.text("orders.dbf").text("Orders").text("").i16(-1).text("@1").text("x->y").text("").i32(5).i32(70).i32(0);
    // The third text names the master by the second text of an earlier table, "Orders", not by its
    // file name.
    l.text("items.dbf").text("Items").text("Orders").i16(2).text("").text("").text("").i32(6).i32(71).i32(0);
    l.text("late.dbf").text("Late").text("Later").i16(3).text("").text("").text("").i32(7).i32(72).i32(0);
    ASSERT_EQ(load(r, l.done()), 1);
    ASSERT_EQ(r.relations.GetElementsNo(), 3);
    // Relations and variables are indexed from 1 here, unlike cells and groups, which start at 0.
    EXPECT_EQ(r.relations[1].kind, -1);
    EXPECT_EQ(str(r.relations[1].expr1), "NTab(1)");
    EXPECT_EQ(str(r.relations[1].expr3), "x.y");
    EXPECT_EQ(r.relations[1].tableId, 70);
    EXPECT_EQ(str(r.relations[3].dbModule), "cbfeed.dll");
    ASSERT_EQ(r.variables.GetElementsNo(), 3);
    const rVariable& orders = r.variables[1];
    EXPECT_EQ(orders.kind, 40);
    // A table without a master hangs on -101. The tables themselves are numbered downwards from
    // -102, so "Items" has -103 and its master "Orders" -102.
    EXPECT_EQ(orders.masterId, -101);
    EXPECT_EQ(orders.info.tableId, -102);
    EXPECT_EQ(str(orders.info.expr6), "x.y");
    EXPECT_EQ(orders.info.value1, 5);
    EXPECT_EQ(r.variables[2].masterId, -102);
    EXPECT_EQ(r.variables[2].info.tableId, -103);
    EXPECT_EQ(r.variables[3].masterId, 0); // its master is not an earlier table
    EXPECT_EQ(str(r.defaultDbModule), "cbfeed.dll");
}

TEST(ReportLegacy, ScriptsDescriptionRangeAndPage)
{
    CReport r;
    Legacy l;
    l.section('T').raw("Faktura \xB3\xF3\xBF");
    // The count of -2 still declares two variables, unlike the negative counts of cells and
    // groups, which import nothing. Each variable is a label, a name and an initial expression.
    l.section('V').i16(-2).text("Ilość").text("$ILE").text("@1").text("Nazwa").text("NAZ").text("");
    l.section('X').raw("@2");
    l.section('Q')
        .i16(3)
        .text("od")
        .text("do")
        .text("\xAB"
              "D"
              "\xBB")
        .text("$1");
    // A section that leaves no trace in the report; the page section after it must still be found.
    l.section('F').raw("ignored");
    l.section('P').f32(21.0f).f32(29.7f).i16(1).f32(1.0f).f32(1.5f).f32(2.0f).f32(2.5f).i16(2).f32(3.9f).i16(3);
    l.f32(4.2f).i16(4).f32(0.5f).f32(0.625f).f32(0.75f).i16(7);
    for (int i = 1; i <= 6; ++i) l.i16(10 + i);
    ASSERT_EQ(load(r, l.done()), 1);
    EXPECT_EQ(str(r.description), "Faktura \xB3\xF3\xBF");
    const std::string crlf = "\r\n";
    // The frame comes first, then one Dim per variable with its label as a remark, then the
    // assignments, then the converted 'X' text. "NAZ" has an empty initial expression and so gets
    // no assignment.
    EXPECT_EQ(str(r.startScript),
              "{" + crlf + "Dim STab(50) As String" + crlf + "Dim NTab(100) as Double" + crlf
                  + "Dim ILE As String  ' Ilość" + crlf + "Dim NAZ As String  ' Nazwa" + crlf + crlf + "ILE = NTab(1)"
                  + crlf + crlf + "NTab(2)" + crlf + "}");
    EXPECT_EQ(str(r.extraScript), "{" + crlf + crlf + "}");
    EXPECT_EQ(r.rangeMode, 3);
    EXPECT_EQ(str(r.range.text1), "od");
    EXPECT_EQ(str(r.range.fromExpr), "{D}");
    EXPECT_EQ(str(r.range.toExpr), "STab(1)");
    EXPECT_EQ(r.page.width, 21000);
    EXPECT_EQ(r.page.height, 29700);
    EXPECT_EQ(r.page.margin2, 1500);
    EXPECT_EQ(r.page.margin4, 2500);
    // The fraction is cut off, not rounded: 3.9 gives 3.
    EXPECT_EQ(r.page.pageValue2, 3);
    EXPECT_EQ(r.page.pageValue3, 4);
    EXPECT_EQ(r.page.distance2, 625);
    EXPECT_EQ(r.page.distance3, 750);
    EXPECT_EQ(r.page.pageOption7, 7);
    // The loop wrote 11 to 16, so this is the last value of the section.
    EXPECT_EQ(r.page.pageFlag6, 16);
    EXPECT_EQ(r.page.pageOption8, 20);
    EXPECT_EQ(r.page.pageValue5, 0);
    EXPECT_EQ(r.raster.stepX, 20);
    EXPECT_EQ(r.raster.mode, 1);
    EXPECT_EQ(str(r.numberFormat), "0.##");
    EXPECT_EQ(str(r.numberSeparators), " .");
}

TEST(ReportLegacy, AnImageWithoutSectionsStillGetsTheScriptFrame)
{
    CReport r;
    r.description = "kept";
    // Loading clears the tabs already present, while the description survives because no 'T'
    // section replaces it.
    r.tabs.Insert(rTab{1, 2, 3, 4}, -1);
    std::vector<unsigned char> image = {'M', 'V', 'R'}; // "MVR" whatever follows
    ASSERT_EQ(load(r, image), 1);
    const std::string crlf = "\r\n";
    EXPECT_EQ(str(r.startScript),
              "{" + crlf + "Dim STab(50) As String" + crlf + "Dim NTab(100) as Double" + crlf + crlf + "}");
    EXPECT_EQ(str(r.description), "kept");
    EXPECT_EQ(r.tabs.GetElementsNo(), 0);

    // Negative counts import nothing.
    CReport n;
    Legacy l;
    l.section('C').i16(-3).section('G').i16(-1);
    ASSERT_EQ(load(n, l.done()), 1);
    EXPECT_EQ(n.cells.GetElementsNo(), 0);
    EXPECT_EQ(n.groups.GetElementsNo(), 0);
}

// An image cut inside a record, or garbled so that its reading runs past the end (a
// negative text length before the range's other fields), is refused: nothing of it is a
// report to print. The whole image loads.
TEST(ReportLegacy, ACutOrGarbledImageIsRefused)
{
    Legacy whole;
    whole.section('C').i16(2).cell(1, "A").cell(1, "B");
    const std::vector<unsigned char> image = whole.done();
    CReport r;
    ASSERT_EQ(load(r, image), 1);
    ASSERT_EQ(r.cells.GetElementsNo(), 2);
    // Both cuts fall in the second cell's 83-byte record: one takes its last byte, the other ends
    // right after the length of the font name. The section length still announces the full
    // payload.
    for (std::size_t cut : {image.size() - 1, image.size() - 40}) {
        SCOPED_TRACE(cut);
        CReport c;
        EXPECT_EQ(load(c, std::vector<unsigned char>(image.begin(), image.begin() + std::ptrdiff_t(cut))), 0);
    }
    CReport g;
    Legacy garbled;
    garbled.section('Q').i16(1).i16(-5).text("x");
    EXPECT_EQ(load(g, garbled.done()), 0);
}

TEST(ReportLegacy, AVariableCountBeyondTheImageDeclaresOnlyTheVariablesInIt)
{
    // 30 000 variables announced, one written, and a stray byte after it.
    CReport r;
    Legacy l;
    l.section('V').i16(30000).text("Cena").text("$CENA").text("");
    std::vector<unsigned char> image = l.done();
    // Added after done(), so the length of the 'V' section does not include it.
    image.push_back('A');
    ASSERT_EQ(load(r, image), 1);
    const std::string crlf = "\r\n";
    EXPECT_EQ(str(r.startScript),
              "{" + crlf + "Dim STab(50) As String" + crlf + "Dim NTab(100) as Double" + crlf
                  + "Dim CENA As String  ' Cena" + crlf + crlf + crlf + crlf + "}");
}

TEST(ReportLegacy, AnImportedReportSavesInTheCurrentFormat)
{
    CReport r;
    Legacy l;
    l.section('C').i16(2).cell(1, "A").cell(1, "B");
    ASSERT_EQ(load(r, l.done()), 1);
    ReportBinaryBlock* block = r.GetBinaryReport();
    ASSERT_NE(block->data, nullptr);
    CReport back;
    // A report in the current format returns the number of bytes read, where a legacy import
    // returns 1.
    EXPECT_EQ(back.LoadReport(vq_string(""), 1, nullptr, block), block->size);
    // The data goes first, since its pointer is read from the block; both allocations belong to
    // the caller.
    CReport::FreeMem(block->data);
    CReport::FreeMem(block);
    ASSERT_EQ(back.cells.GetElementsNo(), 2);
    EXPECT_EQ(str(back.cells[1].GetExpr()), "B");
    EXPECT_EQ(str(back.defaultDbModule), "cbfeed.dll");
}
