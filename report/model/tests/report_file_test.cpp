// Report files: byte-identical round trips, the layout of a written file, the title at
// its fixed place, every older head and version made by a generator that follows the
// field tables of the format, and the refusals.

#include "report/model/mem_file.h"
#include "report/model/report.h"

#include "report/model/tests/report_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using Bytes = std::vector<unsigned char>;

// Reads the raw bytes; stream extraction would skip white space. A file that cannot be opened
// gives an empty vector, not an error.
Bytes fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string& path, const Bytes& b)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Saves into memory with empty texts for path and description and returns the image as a vector.
// In this mode SaveReport answers 1 for success, not a size. The block belongs to the caller, so
// its bytes are copied out before FreeMem releases it.
Bytes memoryImage(CReport& r)
{
    ReportBinaryBlock block;
    EXPECT_EQ(r.SaveReport(vq_string(""), vq_string(""), 1, 0, 1, &block), 1);
    Bytes b(static_cast<unsigned char*>(block.data), static_cast<unsigned char*>(block.data) + block.size);
    CReport::FreeMem(block.data);
    return b;
}

// Loads from a block that merely points into the vector, so the vector keeps ownership and FreeMem
// must not be called on it. The const_cast is needed because the block's data pointer is not
// const. The result is the size of the image, or 0 when it is refused.
int loadBytes(CReport& r, const Bytes& b)
{
    ReportBinaryBlock block;
    block.size = static_cast<std::int32_t>(b.size());
    block.data = const_cast<unsigned char*>(b.data());
    return r.LoadReport(vq_string(""), 1, nullptr, &block);
}

// Reads four bytes, lowest first: 09 00 00 00 is 9. The top byte is made unsigned before the
// shift, since 0x80 or more moved up by 24 does not fit in an int. The caller makes sure that four
// bytes are there.
std::int32_t le32(const Bytes& b, std::size_t at)
{
    return static_cast<std::int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16
                                     | static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// Attaches sub-expression ranges to a text, numbered from 0 in the order given. A range is a start
// counted from 0 and a length: in "Dim a {x}" the pair 6, 3 covers "{x}".
vq_string withRanges(const char* text, std::initializer_list<std::pair<int, int>> ranges)
{
    vq_string s(text);
    int n = 0;
    for (auto [start, length] : ranges) s.SetSubExprInfo(n++, start, length);
    return s;
}

// A report with something in every section, sub-expression ranges in its texts,
// binary data in a cell and Polish letters (code page 1250) in its title.
void fillReport(CReport& r)
{
    // The values differ from one another and mostly from a fresh report's, so a field that was
    // skipped or read in the wrong place changes the result.
    r.globalValue1 = 11;
    r.globalValue2 = -12;
    r.globalColor = 0x00ABCDEF;
    r.description = "Faktura VAT \xB3\xF3\xBF"; // łóż
    r.globalValue3 = 3;
    r.rangeMode = 2;
    r.globalValue9 = 9;
    r.startScript = withRanges("Dim a {x}", {{6, 3}});
    r.globalValue13 = 13;
    r.globalText1 = "g1";
    r.globalText4 = "g4";
    r.globalText7 = "g7";
    r.defaultDbModule = "tablefeed";
    r.numberFormat = "0.000";
    r.globalText8 = "g8";
    r.extraScript = "extra";
    r.curFormatFromWindows = 0;
    r.globalValue14 = 14;
    r.curGrpSymbol = '.';
    r.curFractCharsNo = 4;
    r.page.width = 29700;
    r.page.pageValue6 = 6;
    r.page.pageFlag6 = 1;
    r.page.scale1 = 1.25f;
    r.page.zoom = 75.0f;
    r.page.pageValue8 = 8;
    r.declarations.Insert(vq_string("{declare table A ()  source a.dbf}"), -1);
    // Relations and variables are filled from index 1, while groups, cells, styles and tabs start
    // at 0.
    r.relations.SetElementsNo(2);
    r.relations[1].name = "orders.dbf";
    r.relations[1].alias = "Orders";
    r.relations[2].relationExpr = withRanges("{Nr}+{Id}", {{0, 4}, {5, 4}});
    // The highest bit is set to show that all 32 bits survive the trip through the file.
    r.relations[2].flags = 0x80000001u;
    r.relations[2].value3 = 77; // not stored
    r.variables.SetElementsNo(1);
    r.variables[1].masterId = -101;
    r.variables[1].kind = 40;
    r.variables[1].info.alias = "Orders";
    r.variables[1].info.flags = 5;
    r.variables[1].value0 = 7;
    r.groups.SetElementsNo(2);
    r.groups[0].name = "Nagłówek";
    r.groups[1].option3 = 3;
    r.groups[1].option4 = 0xF4;
    r.groups[1].text4 = "t4";
    for (int g : {1, 1, 2}) {
        CXTextCell c(g);
        c.SetExpr(withRanges("Suma: {Orders.Net}", {{6, 12}}));
        c.SetFrameColor(0x0000FF, 2);
        c.SetFrameWidth(3, 4);
        c.SetAlias(vq_string("suma"));
        c.SetReplaceString(vq_string("###"));
        c.SetCurCommaSymbol('.');
        r.cells.Insert(c, -1);
    }
    // The run marks as loading derives them (group ids 1, 1, 2).
    r.cells[0].GetData().tabArea = 0x10000;
    r.cells[1].GetData().tabArea = 0x20000;
    r.cells[2].GetData().tabArea = 0x30000;
    // The leading zero byte would end the block at once if it were handled as a C string, and 0xFF
    // would show a sign or character conversion.
    char* block = new char[5]{'\x00', '\x01', '\xFF', 'P', 'N'};
    r.cells[1].SetBinaryBuffer(block);
    r.cells[1].SetBinaryBufferSize(5);
    r.cells[1].SetSpecialString(vq_string("obraz"));
    CXTextCell style(0);
    style.SetStyleName(vq_string("Nagłówek"));
    // The same 0x608 in a cell would come back from loading as 8, because cells lose the bits
    // 0x600.
    style.GetData().cellLogic = 0x608; // styles keep their bits
    r.styles.Insert(style, -1);
    r.range.fromExpr = withRanges("{Od}", {{0, 4}});
    r.raster = {20, 25, 1};
    r.tabs.Insert(rTab{150, 1, 2, 0xFFFFFFFFu}, -1);
    r.moduleNames.Insert(vq_string("main"), -1);
    r.moduleSources.Insert(vq_string("Sub Main\r\nEnd Sub"), -1);
}

// Gives each test a folder of its own and removes it with its contents afterwards, so tests can
// count the files in it and reuse names.
class ReportFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the six X characters, so this has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/rkfile-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string path(const char* name) const { return dir + "/" + name; }
    std::string dir;
};

} // namespace

// Equal bytes after a second save prove that loading lost nothing the file stores. What a file
// does not store, or what a save could repeat although it was read wrongly, needs the single
// checks further down.
TEST_F(ReportFiles, SaveLoadSaveGivesIdenticalBytes)
{
    CReport r;
    fillReport(r);
    const std::string first = path("first.vqr");
    const int written = r.SaveReport(vq_string(first.c_str()), vq_string("opis"), 0);
    ASSERT_GT(written, 0);
    const Bytes a = fileBytes(first);
    // For a file the save answers the number of bytes written, and the load below answers the same
    // number.
    EXPECT_EQ(static_cast<std::size_t>(written), a.size());

    CReport back;
    EXPECT_EQ(back.LoadReport(vq_string(first.c_str()), 0), written);
    const std::string second = path("second.vqr");
    EXPECT_EQ(back.SaveReport(vq_string(second.c_str()), vq_string("opis"), 0), written);
    EXPECT_EQ(fileBytes(second), a);

    // What came back, field by field where the bytes alone would not show it.
    EXPECT_EQ(str(back.description), "Faktura VAT \xB3\xF3\xBF");
    int start = 0, length = 0;
    ASSERT_EQ(back.relations[2].relationExpr.GetSubExprNo(), 2);
    // Range 1 is the second one, "{Id}", which starts after "{Nr}+", at 5.
    back.relations[2].relationExpr.GetSubExprInfo(1, start, length);
    EXPECT_EQ(start, 5);
    EXPECT_EQ(length, 4);
    // The field was 77 before saving; since the file has no place for it, the loaded relation
    // keeps its default.
    EXPECT_EQ(back.relations[2].value3, 0u);
    ASSERT_EQ(back.cells[1].GetBinaryBufferSize(), 5);
    // The length is given because of the zero byte. The escape \xFF ends before P, as P is no
    // hexadecimal digit.
    EXPECT_EQ(std::memcmp(back.cells[1].GetBinaryBuffer(), "\x00\x01\xFFPN", 5), 0);
    // A loaded report must hold a block of its own and may not point into the report it was saved
    // from.
    EXPECT_NE(back.cells[1].GetBinaryBuffer(), r.cells[1].GetBinaryBuffer());
    EXPECT_EQ(back.cells[0].GetBinaryBuffer(), nullptr);
    EXPECT_EQ(back.styles[0].GetData().cellLogic, 0x608);
    EXPECT_EQ(back.tabs[0].position, 150);
    EXPECT_EQ(str(back.moduleSources[0]), "Sub Main\r\nEnd Sub");
    EXPECT_EQ(back.curFractCharsNo, 4);
    EXPECT_EQ(back.page.zoom, 75.0f);
}

TEST_F(ReportFiles, MemoryBlockAndFileHoldTheSameImage)
{
    CReport r;
    fillReport(r);
    const std::string file = path("r.vqr");
    ASSERT_GT(r.SaveReport(vq_string(file.c_str()), vq_string(""), 0), 0);
    // Here both the block and its data are allocated for the caller and both need FreeMem. The
    // data goes first, because its address is kept in the block.
    ReportBinaryBlock* block = r.GetBinaryReport();
    ASSERT_NE(block, nullptr);
    ASSERT_NE(block->data, nullptr);
    const Bytes mem(static_cast<unsigned char*>(block->data), static_cast<unsigned char*>(block->data) + block->size);
    // The file was saved with an empty description too; a different one would be part of the image
    // and make the two differ.
    EXPECT_EQ(mem, fileBytes(file));
    CReport back;
    EXPECT_EQ(back.LoadReport(vq_string(""), 1, nullptr, block), block->size);
    CReport::FreeMem(block->data);
    CReport::FreeMem(block);
    EXPECT_EQ(memoryImage(back), mem);
}

TEST_F(ReportFiles, WrittenLayoutHeadSectionsAndTitle)
{
    CReport r;
    fillReport(r);
    r.defaultDbModule = "";
    const Bytes b = memoryImage(r);
    ASSERT_GT(b.size(), 40u);
    EXPECT_EQ(le32(b, 0), 9);
    // A text is stored as a 32-bit length and then its characters, without a closing zero: bytes 0
    // to 3 hold 9 and bytes 4 to 12 the head.
    EXPECT_EQ(std::string(b.begin() + 4, b.begin() + 13), "VQ_RAPORT");

    // The title by walking the file as the programs that list reports do.
    std::size_t at = 0;
    // Reads one text at the current place and moves past it, so the order of the calls below is
    // the order in the file.
    const auto text = [&] {
        const std::int32_t n = le32(b, at);
        std::string s(b.begin() + static_cast<long>(at) + 4, b.begin() + static_cast<long>(at) + 4 + n);
        at += 4 + static_cast<std::size_t>(n);
        return s;
    };
    EXPECT_EQ(text(), "VQ_RAPORT");
    // This is the description given to SaveReport, empty in a memory image. A longer one moves the
    // title back by its length.
    EXPECT_EQ(text(), "");
    EXPECT_EQ(text(), "#GLOBALS#");
    at += 4; // payload length
    EXPECT_EQ(le32(b, at), 80);
    // Skips the version and the three four-byte globals after it. Traced with the empty
    // description: 13 bytes of head, 4 of description, 13 of section name and 4 of payload length
    // make 34, and 16 more put the title at 50.
    at += 16;
    EXPECT_EQ(text(), "Faktura VAT \xB3\xF3\xBF");

    // The last section is #MODULES# and its stored length is what follows it.
    const std::string name = "#MODULES#";
    std::size_t found = std::string::npos;
    // Keeps the last match, not the first, so the same characters in an earlier text would not
    // mislead the check.
    for (std::size_t i = 0; i + name.size() <= b.size(); ++i)
        if (std::memcmp(b.data() + i, name.data(), name.size()) == 0) found = i;
    ASSERT_NE(found, std::string::npos);
    // The name is followed by four bytes of payload length, and the payload runs to the end of the
    // image.
    const std::size_t payload = found + name.size() + 4;
    EXPECT_EQ(static_cast<std::size_t>(le32(b, found + name.size())), b.size() - payload);

    // No module: the flag 0 and no text; it loads as empty.
    CReport back;
    // A value that is already there shows that loading sets the field to empty and does not just
    // leave it alone.
    back.defaultDbModule = "stale";
    ASSERT_GT(loadBytes(back, b), 0);
    EXPECT_EQ(str(back.defaultDbModule), "");
}

// A run is a stretch of neighbouring cells with the same group id. Ids 1, 1, 2, 2, 2, 3 give
// first, last, first, nothing for the middle one, last, and both marks for the single cell.
TEST_F(ReportFiles, GroupRunsAreRecomputedAndTheirLogicBitsDropped)
{
    CReport r;
    for (int g : {1, 1, 2, 2, 2, 3}) {
        CXTextCell c(g);
        // Each cell starts out marked as a run of its own, which is wrong for the first five. The
        // low 16 bits are tab codes that loading has to keep, so they are compared separately
        // below.
        c.GetData().tabArea = 0x30000 | 0x0102; // stale marks and tab codes
        c.GetData().cellLogic = 0x608;
        r.cells.Insert(c, -1);
    }
    CReport back;
    ASSERT_GT(loadBytes(back, memoryImage(r)), 0);
    const std::uint32_t expected[] = {0x10000, 0x20000, 0x10000, 0, 0x20000, 0x30000};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(back.cells[i].GetData().tabArea & 0x30000u, expected[i]) << "cell " << i;
        EXPECT_EQ(back.cells[i].GetData().tabArea & 0xFFFFu, 0x0102u) << "cell " << i;
        // 0x608 without 0x600 leaves 8.
        EXPECT_EQ(back.cells[i].GetData().cellLogic, 8) << "cell " << i;
    }
}

TEST_F(ReportFiles, RefusalsLeaveTheReportAsItWas)
{
    const std::string empty = path("empty.vqr");
    writeBytes(empty, {});
    const std::string unknown = path("unknown.vqr");
    {
        // The known heads are VQ_RAPORT and the numbers 001 to 004. This file has a regular first
        // section with version 80, so the head is the reason for refusing it.
        CVQMemFile m(vq_string(""), vq_string("VQ_RAPORT_005"));
        m.BeginSection(vq_string("#GLOBALS#"));
        m << 80;
        m.EndSection();
        ASSERT_GT(m.Write(vq_string(unknown.c_str())), 0);
    }
    struct Case {
        const char* what;
        std::string file;
        int mode;
    } cases[] = {
        {"missing file", path("none.vqr"), 0},
        {"empty file", empty, 0},
        {"unknown head", unknown, 0},
        {"mode 2", unknown, 2},
    };
    for (const Case& c : cases) {
        // A fresh report for each case with a text of its own: a load that cleared the report
        // before it checked the file would lose "stays".
        CReport r;
        r.description = "stays";
        EXPECT_EQ(r.LoadReport(vq_string(c.file.c_str()), c.mode), 0) << c.what;
        EXPECT_EQ(str(r.description), "stays") << c.what;
        EXPECT_EQ(r.page.width, 21000) << c.what;
    }
    CReport r;
    EXPECT_EQ(r.LoadReport(vq_string(""), 1, nullptr, nullptr), 0);
    // A size without data must be refused before anything is read through the null pointer.
    ReportBinaryBlock nullData;
    nullData.size = 10;
    EXPECT_EQ(r.LoadReport(vq_string(""), 1, nullptr, &nullData), 0);

    // Saving: a destination other than 0 and 1, memory flag 0, no block, no folder.
    ReportBinaryBlock block;
    block.size = 123;
    EXPECT_EQ(r.SaveReport(vq_string(""), vq_string(""), 1, 0, 0, &block), 0);
    // The refused save leaves the caller's block as it was, so 123 and the null pointer remain.
    EXPECT_EQ(block.size, 123);
    EXPECT_EQ(block.data, nullptr);
    EXPECT_EQ(r.SaveReport(vq_string(""), vq_string(""), 1, 0, 1, nullptr), 0);
    EXPECT_EQ(r.SaveReport(vq_string(path("x.vqr").c_str()), vq_string(""), 2, 0, 1, &block), 0);
    // An unknown destination may not create the file either.
    EXPECT_FALSE(std::filesystem::exists(path("x.vqr")));
    EXPECT_EQ(r.SaveReport(vq_string(path("no/such/folder.vqr").c_str()), vq_string(""), 0), 0);
    // The refused loads and saves above do not mark the report as bad.
    EXPECT_EQ(r.ReportOK(), 1);
}

// A definition cut or garbled inside a section is refused whole; a partial load would
// print a report without what stood after the damage (an invoice without its VAT table).
TEST_F(ReportFiles, ACutOrGarbledDefinitionIsRefused)
{
    CReport r;
    fillReport(r);
    const Bytes whole = memoryImage(r);
    // Where a section's payload begins (after its name and its length).
    const auto payload = [&](const char* name) {
        const std::string n(name);
        const auto at = std::search(whole.begin(), whole.end(), n.begin(), n.end());
        EXPECT_NE(at, whole.end()) << name;
        return static_cast<std::size_t>(at - whole.begin()) + n.size() + 4;
    };
    const auto cut = [&](std::size_t size) { return Bytes(whole.begin(), whole.begin() + size); };
    // Returns a copy of the whole image with one 32-bit value replaced, lowest byte first as in
    // the file. All offsets stay valid because the size does not change.
    const auto with32 = [&](std::size_t at, std::int32_t v) {
        Bytes b = whole;
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(static_cast<std::uint32_t>(v) >> (8 * i));
        return b;
    };
    // #PAGE# eight bytes short, its length told so: its last values come from the next section.
    Bytes shortPage = whole;
    const std::size_t page = payload("#PAGE#");
    // Removes the third and fourth page values, bytes 8 to 15 of the payload.
    shortPage.erase(shortPage.begin() + static_cast<long>(page) + 8, shortPage.begin() + static_cast<long>(page) + 16);
    const Bytes shortPageLength = with32(page - 4, le32(whole, page - 4) - 8);
    // Copies the lowered length into the shortened image. The length field stands ahead of the
    // removed bytes, so it has the same offset in both.
    std::copy(shortPageLength.begin() + static_cast<long>(page) - 4, shortPageLength.begin() + static_cast<long>(page),
              shortPage.begin() + static_cast<long>(page) - 4);
    struct Case {
        const char* what;
        Bytes image;
    } cases[] = {
        {"cut inside the cells", cut(payload("#CELLS#") + 10)},
        {"cut inside the page", cut(payload("#PAGE#") + 6)},
        {"cut inside the last section", cut(whole.size() - 3)},
        {"cells counted beyond the image", with32(payload("#CELLS#"), 0x01000000)},
        {"a negative count of relations", with32(payload("#RELATIONS#"), -5)},
        {"groups longer than the image", with32(payload("#GROUPS#") - 4, 0x7FFFFFF0)},
        {"the first string of the declarations damaged", with32(payload("#DECLARATIONS#") + 4, -77)},
        {"a page section short of its values", shortPage},
    };
    for (const Case& c : cases) {
        CReport back;
        EXPECT_EQ(loadBytes(back, c.image), 0) << c.what;
    }
    CReport back;
    // The undamaged image has to load, otherwise the refusals above would prove nothing.
    EXPECT_EQ(loadBytes(back, whole), static_cast<int>(whole.size()));
}

// Every cut of a definition, at any length, and every section with its name garbled: each
// image is refused or, where nothing was lost, loaded whole (the image saved again is the
// original). None loads as a report with parts missing.
TEST_F(ReportFiles, EveryCutAndEveryRenamedSectionIsRefused)
{
    CReport r;
    fillReport(r);
    const Bytes whole = memoryImage(r);
    std::vector<Bytes> damaged;
    // Takes the sizes from 1 up to one byte short of the whole, so cuts fall inside lengths,
    // between sections and within texts.
    for (std::size_t size = 1; size < whole.size(); ++size) damaged.emplace_back(whole.begin(), whole.begin() + size);
    for (const char* name : {"#GLOBALS#", "#PAGE#", "#DECLARATIONS#", "#RELATIONS#", "#VARIABLES#", "#GROUPS#",
                             "#CELLS#", "#RANGE#", "#STYLES#", "#RASTERS#", "#TABS#", "#MODULES#"}) {
        const std::string n(name);
        const auto at = std::search(whole.begin(), whole.end(), n.begin(), n.end());
        ASSERT_NE(at, whole.end()) << name;
        Bytes renamed = whole;
        // Flips the case of the first letter after '#'. The size and the lengths stay right, so
        // nothing but the name tells the loader that a section is gone.
        renamed[static_cast<std::size_t>(at - whole.begin()) + 1] ^= 0x20; // "#cELLS#"
        damaged.push_back(renamed);
    }
    int loadedWhole = 0;
    for (const Bytes& image : damaged) {
        CReport back;
        // A refusal is the expected result. An image that does load is saved again and compared,
        // so a failure message tells whether anything was lost.
        if (loadBytes(back, image) == 0) continue;
        ++loadedWhole;
        EXPECT_EQ(memoryImage(back), whole) << "a damaged image of " << image.size() << " bytes loaded";
    }
    // Stricter than the comparison in the loop: no damaged image may load at all, not even one
    // that gives the original back.
    EXPECT_EQ(loadedWhole, 0);
}

TEST_F(ReportFiles, AFailedSaveKeepsTheOldFile)
{
    CReport r;
    fillReport(r);
    const std::string file = path("keep.vqr");
    ASSERT_GT(r.SaveReport(vq_string(file.c_str()), vq_string(""), 0), 0);
    // A mode unlike the usual 0644 lets the end of the test see whether a save kept the file's
    // permissions or made a file with default ones.
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    const Bytes before = fileBytes(file);

    // The file refuses writing: the save fails and the old file stays whole (a folder that
    // refuses new files is written in place: the protection tests of the memory file).
    ASSERT_EQ(::chmod(file.c_str(), 0440), 0);
    // Has to be asked while the mode is 0440. Root may write regardless, so the save then succeeds
    // and the two checks of a failed one are left out.
    const bool enforced = ::access(file.c_str(), W_OK) != 0; // not so for root
    // Without a change a save that did go through would leave the same bytes and could not be told
    // from a failed one.
    r.description = "changed";
    const int result = r.SaveReport(vq_string(file.c_str()), vq_string(""), 0);
    ::chmod(file.c_str(), 0640);
    if (enforced) {
        EXPECT_EQ(result, 0);
        EXPECT_EQ(fileBytes(file), before);
    }

    // A successful save replaces the file, keeps its permissions and leaves no
    // temporary file behind.
    ASSERT_GT(r.SaveReport(vq_string(file.c_str()), vq_string(""), 0), 0);
    // The old bytes were read before the description changed, so this also holds for root, whose
    // earlier save already went through.
    EXPECT_NE(fileBytes(file), before);
    struct stat st { };
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // The folder belongs to this test alone, so a single entry means that the report is all that
    // is left in it.
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 1);
}

TEST_F(ReportFiles, AShortWriteFailsAndDevicesAreWrittenInPlace)
{
    // /dev/full refuses every byte: the save answers 0, and the device stays a device.
    CReport r;
    fillReport(r);
    EXPECT_EQ(r.SaveReport(vq_string("/dev/full"), vq_string(""), 0), 0);
    struct stat st { };
    ASSERT_EQ(::stat("/dev/full", &st), 0);
    // A save that puts a new file in the place of the old one would leave a regular file here
    // instead of the character device.
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// The report goes into the file the link points to. Replacing by name without following the link
// would turn the link into a file and leave the three bytes in the real one.
TEST_F(ReportFiles, ALinkIsFollowedAndStays)
{
    CReport r;
    fillReport(r);
    const std::string real = path("real.vqr");
    const std::string link = path("link.vqr");
    writeBytes(real, {1, 2, 3});
    ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
    ASSERT_GT(r.SaveReport(vq_string(link.c_str()), vq_string(""), 0), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(fileBytes(real), memoryImage(r));
}

// ---------------------------------------------------------------------------------
// Files of older versions, made from the field tables of the format. Each field gets
// a distinct value; the expected report takes that value where the version stores the
// field and the documented default (or the fresh report's value) where it does not.

namespace {

// Writes an old file and fills the expected report in the same pass. The order of the calls is the
// order of the fields in the file, so moving a line changes the format being tested. Build is
// meant to run once per object, because the counter, the memory file and the expected report all
// carry on from their last state.
class OldFile {
public:
    OldFile(int version, const char* head) : v(version), m(vq_string(""), vq_string(head))
    {
        m.SetDescription(vq_string("old"));
    }

    int v;
    CVQMemFile m;
    CReport want;
    int counter = 100;
    // The tab position as written, before the expected one is scaled for older versions.
    std::int32_t storedTabPosition = 0;

    // Gives 101, 102 and so on. The counter moves on only when a value is taken, so the same field
    // can hold another number in another version.
    int next() { return ++counter; }
    vq_string nextText() { return vq_string((std::string("t") + std::to_string(next())).c_str()); }

    // A field stored from version `from`; else it takes `otherwise`.
    template <class T> void num(T& field, int from, T otherwise)
    {
        if (v >= from) {
            field = static_cast<T>(next());
            m << field;
        } else {
            field = otherwise;
        }
    }
    // A field stored from version `from`; else unchanged.
    template <class T> void num(T& field, int from = 0)
    {
        if (v >= from) {
            field = static_cast<T>(next());
            m << field;
        }
    }
    void chr(char& field, int from, char otherwise)
    {
        if (v >= from) {
            // A letter cannot be mistaken for the defaults, a blank and a comma. The value 130,
            // for example, is 5 * 26 and gives 'A'.
            field = static_cast<char>('A' + next() % 26);
            m << field;
        } else {
            field = otherwise;
        }
    }
    void flt(float& field, int from, float otherwise)
    {
        if (v >= from) {
            // The half is exact in binary, so the value survives unchanged, and it would be lost
            // if the field were read as an integer.
            field = static_cast<float>(next()) + 0.5f;
            m << field;
        } else {
            field = otherwise;
        }
    }
    void text(vq_string& field, int from, const char* otherwise)
    {
        if (v >= from) {
            field = nextText();
            m << field;
        } else {
            field = otherwise;
        }
    }
    void text(vq_string& field, int from = 0)
    {
        if (v >= from) {
            field = nextText();
            m << field;
        }
    }

    // The record is shared by relations and variables and differs in its last field: a variable
    // stores flags from version 66, a relation from 67, with 0 before that.
    void dbInfo(rDBInfo& d, bool variable)
    {
        text(d.name);
        text(d.alias);
        text(d.masterAlias);
        num(d.kind);
        text(d.relationExpr);
        text(d.expr1);
        text(d.expr2, 70, "");
        for (vq_string* s : {&d.expr3, &d.expr4, &d.indexExpr, &d.expr6, &d.typeName, &d.dbModule, &d.text1, &d.text2})
            text(*s);
        num(d.value1);
        num(d.tableId);
        if (variable)
            num(d.flags, 66);
        else
            num(d.flags, 67, 0u);
    }

    // Cells and styles share this layout, but a style has no alias and no binary data, and it gets
    // the four format texts from version 72 instead of 51.
    void cell(rCell& c, bool style)
    {
        num(c.visible);
        text(c.expr);
        num(c.top);
        num(c.left);
        num(c.width);
        num(c.height);
        num(c.cellLogic);
        num(c.tabArea);
        num(c.leftMargin);
        num(c.topMargin);
        num(c.rightMargin);
        num(c.bottomMargin);
        // From version 65 there are four frames. Before that there is one, stored in another
        // order, with its colour ahead of the background colour and frameAttr at the end; the
        // other three keep their fresh values.
        if (v >= 65) {
            num(c.frameType);
            num(c.backColor);
            num(c.frameAttr);
            num(c.frameColor1);
            num(c.frameWidth1);
            num(c.frameStyle1);
            num(c.frameColor2);
            num(c.frameWidth2);
            num(c.frameStyle2);
            num(c.frameColor3);
            num(c.frameWidth3);
            num(c.frameStyle3);
            num(c.frameColor4);
            num(c.frameWidth4);
            num(c.frameStyle4);
        } else {
            num(c.frameColor1);
            num(c.backColor);
            num(c.frameWidth1);
            num(c.frameStyle1);
            num(c.frameAttr);
            c.frameType = 0;
        }
        text(c.fontName);
        num(c.fontSize);
        num(c.fontColor);
        num(c.fontAttr);
        num(c.justFlags);
        num(c.lineSpace);
        num(c.cellValue);
        num(c.res);
        num(c.groupId);
        num(c.r1);
        num(c.r2);
        num(c.r3);
        num(c.r4);
        num(c.r5);
        num(c.styleId, 10, 0);
        num(c.privateMask, 10, 0xFFFFFFFFu);
        num(c.privateMaskEx, 10, 0xFFFFFFFFu);
        text(c.styleName, 10);
        if (!style) text(c.alias, 12);
        const int formats = style ? 72 : 51;
        text(c.numberFormat, formats);
        text(c.numberSeparators, formats);
        text(c.dateFormat, formats);
        text(c.dateSeparators, formats);
        if (!style && v >= 75) {
            // The parity of the counter decides between a block of three bytes and none, so both
            // forms occur among the files.
            const std::int32_t size = next() % 2 ? 3 : 0;
            m << size;
            // The text stands between the size and the bytes and is stored even when the size is
            // 0.
            text(c.binaryData.specialString);
            if (size) {
                char* block = new char[3]{'a', '\0', 'z'};
                // The bytes go in without a length of their own, since the size was written ahead
                // of the text. The zero in the middle must not end them.
                m.Write(block, 3);
                c.binaryData.buffer = block;
                c.binaryData.size = 3;
            }
        }
        chr(c.curGrpSymbol, 78, ' ');
        chr(c.curCommaSymbol, 78, ',');
        num(c.curFractCharsNo, 78, 2);
        num(c.curGrpCharsNo, 78, 3);
        num(c.curFormatFromWindows, 78, 1);
        text(c.replaceString, 80, "");
    }

    Bytes build()
    {
        CReport& r = want;
        // From version 50 the first section begins with the version number. Before that it has
        // another name and carries neither the number nor the three globals, so the version
        // follows from the head.
        if (v >= 50) {
            m.BeginSection(vq_string("#GLOBALS#"));
            m << v;
            num(r.globalValue1, 50, 0);
            num(r.globalValue2, 50, 0);
            num(r.globalColor, 50, 0u);
        } else {
            m.BeginSection(vq_string("#HEAD_V_1#"));
            r.globalValue1 = r.globalValue2 = 0;
            r.globalColor = 0;
        }
        text(r.description);
        num(r.globalValue3);
        num(r.rangeMode);
        for (int* g :
             {&r.globalValue4, &r.globalValue5, &r.globalValue6, &r.globalValue7, &r.globalValue8, &r.globalValue9})
            num(*g);
        text(r.startScript);
        for (int* g : {&r.globalValue10, &r.globalValue11, &r.globalValue12, &r.globalValue13}) num(*g);
        text(r.globalText1);
        text(r.globalText2);
        text(r.globalText3);
        text(r.globalText4, 10, "");
        text(r.globalText5, 10, "");
        text(r.globalText6, 57, "");
        text(r.globalText7, 57, "");
        if (v >= 11) {
            // From version 11 a flag tells whether the module name follows. Odd versions here
            // write 1 and a name, even ones write 0 and expect an empty text; before version 11
            // the field is left alone.
            const int flag = v % 2;
            m << flag;
            if (flag)
                text(r.defaultDbModule);
            else
                r.defaultDbModule = "";
        }
        text(r.numberFormat, 51, "0.00");
        text(r.numberSeparators, 51, " ,");
        text(r.dateFormat, 51, "ShortDate");
        text(r.dateSeparators, 51, "/:");
        text(r.globalText8, 54, "");
        text(r.extraScript, 60, "");
        num(r.curFormatFromWindows, 71, 1);
        num(r.globalValue14, 71, 0);
        chr(r.curGrpSymbol, 78, ' ');
        chr(r.curCommaSymbol, 78, ',');
        num(r.curFractCharsNo, 78, 2);
        num(r.curGrpCharsNo, 78, 3);

        // Beginning a section also closes the one before it, so a single EndSection after the last
        // one is enough.
        m.BeginSection(vq_string("#PAGE#"));
        rPage& p = r.page;
        for (std::int32_t* f :
             {&p.width, &p.height, &p.pageOption1, &p.margin1, &p.margin2, &p.margin3, &p.margin4, &p.pageOption2,
              &p.pageValue2, &p.pageOption3, &p.pageValue3, &p.pageOption4, &p.distance1, &p.distance2})
            num(*f);
        // These two came with version 55 but stand in the middle of the page, so in newer files
        // they push distance3 and what follows back by eight bytes.
        num(p.pageValue5, 55, 0);
        num(p.pageValue6, 55, 0);
        num(p.distance3);
        num(p.pageOption7);
        for (int* f : {&p.pageFlag1, &p.pageFlag2, &p.pageFlag3, &p.pageFlag4, &p.pageFlag5, &p.pageFlag6}) num(*f);
        num(p.pageOption8, 68, 0);
        flt(p.scale2, 68, 0.0f);
        flt(p.zoom, 69, 100.0f);
        flt(p.scale1, 76, 0.0f);
        num(p.pageOption5, 79, 0);
        num(p.pageOption6, 79, 0);
        num(p.pageValue7, 79, 0);
        num(p.pageValue8, 79, 0);

        m.BeginSection(vq_string("#DECLARATIONS#"));
        r.declarations.SetElementsNo(2);
        // Each list starts with its count, ahead of the first element.
        m << 2;
        text(r.declarations[0]);
        text(r.declarations[1]);

        m.BeginSection(vq_string("#RELATIONS#"));
        r.relations.SetElementsNo(2);
        m << 2;
        dbInfo(r.relations[1], false);
        dbInfo(r.relations[2], false);

        m.BeginSection(vq_string("#VARIABLES#"));
        r.variables.SetElementsNo(1);
        m << 1;
        rVariable& var = r.variables[1];
        num(var.masterId);
        num(var.value2);
        num(var.kind);
        text(var.name);
        text(var.text1);
        text(var.text2);
        text(var.text3);
        dbInfo(var.info, true);
        num(var.value0, 77, 0);

        m.BeginSection(vq_string("#GROUPS#"));
        r.groups.SetElementsNo(1);
        m << 1;
        rGroup& g = r.groups[0];
        num(g.code);
        text(g.name);
        num(g.flags);
        text(g.expr1);
        text(g.expr2);
        text(g.text1);
        num(g.size1);
        if (v >= 56) {
            g.option3 = 0x123;
            g.option4 = 0xF7;
            // The raw values are written first and only then cut down to what loading should give.
            // Versions 56 and 57 keep the low four bits of option4, so 0xF7 becomes 7, and option3
            // counts from version 59.
            m << g.option3 << g.option4;
            if (v < 59) g.option3 = 0;
            if (v < 58) g.option4 &= 0xF;
        }
        num(g.option1);
        num(g.option2);
        text(g.text2);
        num(g.value1);
        num(g.option5);
        text(g.text3, 53, "");
        text(g.text4, 53, "");

        m.BeginSection(vq_string("#CELLS#"));
        r.cells.SetElementsNo(2);
        m << 2;
        for (int i = 0; i < 2; ++i) {
            rCell& c = r.cells[i].GetData();
            cell(c, false);
            // The two cells have distinct group ids: each is a run of its own.
            c.cellLogic &= ~0x600;
            c.tabArea = (c.tabArea & ~0x30000u) | 0x30000u;
        }

        m.BeginSection(vq_string("#RANGE#"));
        text(r.range.text1);
        text(r.range.text2);
        text(r.range.fromExpr);
        text(r.range.toExpr);

        // Version 9 ends with the range.
        if (v >= 10) {
            m.BeginSection(vq_string("#STYLES#"));
            r.styles.SetElementsNo(1);
            m << 1;
            cell(r.styles[0].GetData(), true);

            m.BeginSection(vq_string("#RASTERS#"));
            num(r.raster.stepX);
            num(r.raster.stepY);
            num(r.raster.mode);

            m.BeginSection(vq_string("#TABS#"));
            r.tabs.SetElementsNo(1);
            m << 1;
            rTab& t = r.tabs[0];
            num(t.position);
            storedTabPosition = t.position;
            // Positions before version 58 are ten times coarser: a stored 500 is expected as 5000.
            if (v < 58) t.position *= 10;
            num(t.kind);
            num(t.option);
            num(t.extra);
        }
        if (v >= 52) {
            m.BeginSection(vq_string("#MODULES#"));
            m << 1;
            vq_string name = nextText(), source = nextText();
            // Names and sources alternate in the file but go into two lists, where the same index
            // belongs together.
            m << name << source;
            r.moduleNames.Insert(name, -1);
            r.moduleSources.Insert(source, -1);
        }
        m.EndSection();
        const auto* p0 = static_cast<const unsigned char*>(m.GetMem());
        // The memory belongs to m, so the bytes are copied and stay valid when this object is
        // gone.
        return Bytes(p0, p0 + m.GetFileSize());
    }
};

struct Version {
    int number;
    const char* head;
};

// Versions 9 to 12 are told apart by their heads; 50 to 80 share one head and differ in the number
// stored in the first section. That makes 35 versions.
std::vector<Version> everyVersion()
{
    std::vector<Version> all
        = {{9, "VQ_RAPORT_001"}, {10, "VQ_RAPORT_002"}, {11, "VQ_RAPORT_003"}, {12, "VQ_RAPORT_004"}};
    for (int v = 50; v <= 80; ++v) all.push_back({v, "VQ_RAPORT"});
    return all;
}

} // namespace

// Saving both reports in the current version compares the stored fields at once, so a new field
// needs no line here, just one in OldFile.
TEST(ReportOldVersions, EveryHeadAndVersionLoadsWithTheDocumentedDefaults)
{
    for (const Version& version : everyVersion()) {
        OldFile file(version.number, version.head);
        const Bytes image = file.build();
        CReport loaded;
        // The result has to be the full size, and a version that fails here ends the test, since
        // comparing a refused report would say nothing more.
        ASSERT_EQ(loadBytes(loaded, image), static_cast<int>(image.size())) << version.head << " " << version.number;
        // Both reports written in the current version must agree byte for byte.
        EXPECT_EQ(memoryImage(loaded), memoryImage(file.want)) << version.head << " " << version.number;
    }
}

TEST(ReportOldVersions, Version10FromTheOldFirstSection)
{
    OldFile file(10, "VQ_RAPORT_002");
    const Bytes image = file.build();
    CReport r;
    // The module name is stored from version 11, so loading version 10 must leave this value. The
    // texts and formats that came later are set to their defaults instead.
    r.defaultDbModule = "kept";
    ASSERT_GT(loadBytes(r, image), 0);
    EXPECT_EQ(r.globalValue1, 0);
    EXPECT_EQ(r.globalColor, 0u);
    EXPECT_EQ(str(r.globalText6), "");
    EXPECT_EQ(str(r.defaultDbModule), "kept");
    EXPECT_EQ(str(r.numberFormat), "0.00");
    EXPECT_EQ(str(r.numberSeparators), " ,");
    EXPECT_EQ(str(r.dateFormat), "ShortDate");
    EXPECT_EQ(str(r.dateSeparators), "/:");
    EXPECT_EQ(r.page.zoom, 100.0f);
    ASSERT_EQ(r.cells.GetElementsNo(), 2);
    EXPECT_EQ(r.cells[0].GetCurGrpSymbol(), ' ');
    EXPECT_EQ(r.cells[0].GetCurCommaSymbol(), ',');
    EXPECT_EQ(r.cells[0].GetCurFractCharsNo(), 2);
    EXPECT_EQ(r.cells[0].GetCurGrpCharsNo(), 3);
    EXPECT_EQ(r.cells[0].IsCurFormatFromWindows(), 1);
    EXPECT_EQ(r.styles.GetElementsNo(), 1);
    EXPECT_EQ(r.tabs.GetElementsNo(), 1);
    // Modules came with version 52.
    EXPECT_EQ(r.moduleNames.GetElementsNo(), 0);
}

TEST(ReportOldVersions, Version9EndsAfterTheRange)
{
    OldFile file(9, "VQ_RAPORT_001");
    CReport r;
    ASSERT_GT(loadBytes(r, file.build()), 0);
    EXPECT_EQ(r.styles.GetElementsNo(), 0);
    EXPECT_EQ(r.tabs.GetElementsNo(), 0);
    EXPECT_EQ(r.cells[0].GetStyleId(), 0);
    // Before version 10 a cell has no masks, and the default has all 32 bits set, not 0.
    EXPECT_EQ(r.cells[0].GetPrivateMask(), 0xFFFFFFFFu);
    EXPECT_EQ(r.cells[0].GetPrivateMaskEx(), 0xFFFFFFFFu);
}

// The cases lie on both sides of each change: tab positions and option4 change between 57 and 58,
// option3 between 58 and 59.
TEST(ReportOldVersions, TabPositionsAndGroupOptionsByVersion)
{
    struct Case {
        int version;
        int tabFactor;
        std::uint32_t option3; // of a stored 0x123
        std::uint32_t option4; // of a stored 0xF7
    } cases[] = {{56, 10, 0, 0x7}, {57, 10, 0, 0x7}, {58, 1, 0, 0xF7}, {59, 1, 0x123, 0xF7}};
    for (const Case& c : cases) {
        OldFile file(c.version, "VQ_RAPORT");
        CReport r;
        ASSERT_GT(loadBytes(r, file.build()), 0);
        EXPECT_EQ(r.groups[0].option3, c.option3) << c.version;
        EXPECT_EQ(r.groups[0].option4, c.option4) << c.version;
        // The position stored depends on the counter, so the expected one is worked out from what
        // the generator wrote.
        EXPECT_EQ(r.tabs[0].position, file.storedTabPosition * c.tabFactor) << c.version;
    }
}

// Without the first section there is no version number, and fields that came with later versions
// take their defaults, such as zoom 100.
TEST(ReportOldVersions, ACurrentHeadWithoutGlobalsReadsAsVersionZero)
{
    CVQMemFile m(vq_string(""), vq_string("VQ_RAPORT"));
    m.BeginSection(vq_string("#PAGE#"));
    m << 10000 << 20000;
    // A version 0 page has 22 values of four bytes: the width and the height above and these 20.
    // With fewer the section would be short of its values.
    for (int i = 0; i < 20; ++i) m << 0; // the rest of a version 0 page, whole
    m.BeginSection(vq_string("#STYLES#"));
    // The count promises a style that does not follow. It does no harm, because at version 0
    // reading stops before this section.
    m << 1;
    m.EndSection();
    const auto* p = static_cast<const unsigned char*>(m.GetMem());
    const Bytes image(p, p + m.GetFileSize());
    CReport r;
    r.description = "old";
    // The answer is the size of the whole image, the unread section included.
    EXPECT_EQ(loadBytes(r, image), static_cast<int>(image.size()));
    // The old text is cleared although no section brought a new one.
    EXPECT_EQ(str(r.description), "");
    EXPECT_EQ(r.page.width, 10000);
    EXPECT_EQ(r.page.height, 20000);
    EXPECT_EQ(r.page.zoom, 100.0f);
    EXPECT_EQ(r.styles.GetElementsNo(), 0); // ends after #RANGE#
}
