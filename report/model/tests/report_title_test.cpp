// Reading a report's title from its file without the library, as the programs that
// list reports do.

#include "report/model/mem_file.h"
#include "report/model/report.h"
#include "report/model/report_title.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Each test gets a directory of its own, so fixed names such as "a.vqr" cannot collide between
// tests or between parallel runs.
class Titles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X characters, so the pattern has to be a
        // writable array and not a pointer to a literal.
        char pattern[] = "/tmp/rktitle-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string path(const char* name) const { return dir + "/" + name; }
    std::string dir;
};

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty vector.
std::vector<char> bytesOf(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Opening cuts an existing file to nothing, so a short case leaves no tail of a longer one. The
// temporary stream closes at the end of the statement, and the bytes are on file before the next
// read.
void writeBytes(const std::string& file, const std::vector<char>& b)
{
    std::ofstream(file, std::ios::binary).write(b.data(), static_cast<std::streamsize>(b.size()));
}

} // namespace

TEST_F(Titles, TheTitleOfASavedReport)
{
    CReport r;
    // The byte 0xBF lies outside ASCII and must come back unconverted. The hex escape ends at "y"
    // because that is no hex digit; a letter from a to f there would be taken into it.
    r.description = "Zestawienie sprzeda\xBFy";
    r.cells.Insert(CXTextCell(1), -1);
    const std::string file = path("a.vqr");
    ASSERT_GT(r.SaveReport(vq_string(file.c_str()), vq_string("opis pliku"), 0), 0);
    std::string title = "stale";
    ASSERT_TRUE(ReadReportTitle(file, title));
    EXPECT_EQ(title, "Zestawienie sprzeda\xBFy");

    // An empty title is a valid answer: the call returns true, unlike a refusal, which also leaves
    // the title empty.
    r.description = "";
    ASSERT_GT(r.SaveReport(vq_string(file.c_str()), vq_string(""), 0), 0);
    ASSERT_TRUE(ReadReportTitle(file, title));
    EXPECT_EQ(title, "");
}

TEST_F(Titles, FilesThatDoNotStartAsReportsAreRefused)
{
    CReport r;
    r.description = "Tytu\xB3";
    const std::string good = path("good.vqr");
    ASSERT_GT(r.SaveReport(vq_string(good.c_str()), vq_string(""), 0), 0);
    const std::vector<char> image = bytesOf(good);

    std::vector<std::pair<const char*, std::vector<char>>> cases;
    cases.push_back({"empty", {}});
    // By the layout that head() writes, the texts, values and lengths before the title take 13 + 4
    // + 13 + 20 + 4 = 54 bytes. Cutting at 57 leaves three of the title's five bytes.
    cases.push_back({"cut inside the title", std::vector<char>(image.begin(), image.begin() + 57)});
    std::vector<char> longHead = image;
    // Lengths are stored with the low byte first, so 0x89 0x13 reads as 0x1389, which is 5001.
    longHead[0] = static_cast<char>(0x89); // 5001
    longHead[1] = 0x13;
    cases.push_back({"head length above 5000", longHead});
    std::vector<char> negative = image;
    // The fourth byte is the highest of the length, and 0x80 there sets the sign bit.
    negative[3] = static_cast<char>(0x80);
    cases.push_back({"negative head length", negative});
    {
        CVQMemFile m(vq_string(""), vq_string("VQ_RAPORT_004"));
        m.BeginSection(vq_string("#HEAD_V_1#"));
        m << vq_string("Stary");
        m.EndSection();
        const char* p = static_cast<const char*>(m.GetMem());
        // The vector takes its copy of the image while m still exists; the pointer must not be
        // used after this block.
        cases.push_back({"old first section", std::vector<char>(p, p + m.GetFileSize())});
    }
    {
        CVQMemFile m(vq_string(""), vq_string("VQ_RAPORT"));
        vq_string ranged("{a}");
        // The range covers all three characters of "{a}". The section after the description is an
        // ordinary one, so the sub-expression data alone causes the refusal.
        ranged.SetSubExprInfo(0, 0, 3);
        m.SetDescription(ranged);
        m.BeginSection(vq_string("#GLOBALS#"));
        m << 80 << 0 << 0 << 0 << vq_string("T");
        m.EndSection();
        const char* p = static_cast<const char*>(m.GetMem());
        cases.push_back({"description with sub-expressions", std::vector<char>(p, p + m.GetFileSize())});
    }
    for (const auto& [what, bytes] : cases) {
        const std::string file = path("bad.vqr");
        writeBytes(file, bytes);
        // A title left over from an earlier call must not survive a refusal, so the text starts
        // filled and has to end empty.
        std::string title = "stale";
        EXPECT_FALSE(ReadReportTitle(file, title)) << what;
        EXPECT_EQ(title, "") << what;
    }
    std::string title;
    EXPECT_FALSE(ReadReportTitle(path("missing.vqr"), title));
}

namespace {

// A report head written by hand: the three texts, the five values, the title, the flags.
std::vector<char> head(const std::string& section, std::int32_t firstLength = -1)
{
    std::vector<char> b;
    // Writes the low byte first whatever the machine's own order: 0x04000003 becomes 03 00 00 04.
    auto le = [&b](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto text = [&](const std::string& t) {
        le(static_cast<std::uint32_t>(t.size()));
        b.insert(b.end(), t.begin(), t.end());
    };
    text("VQ_RAPORT");
    // Only the two low bytes of the first length are replaced, which is enough for 5001, and the
    // text itself keeps its nine bytes. A negative argument leaves the true length.
    if (firstLength >= 0) b[0] = static_cast<char>(firstLength & 0xFF), b[1] = static_cast<char>(firstLength >> 8);
    text("");
    text(section);
    // The first value, 100, stands where a section keeps its length. Only 29 bytes follow it, and
    // the title is still read, so ReadReportTitle does not hold this length against the size of
    // the file.
    for (std::uint32_t v : {100u, 80u, 0u, 0u, 0u}) le(v);
    text("Tytul");
    le(0x04000003u);
    return b;
}

} // namespace

TEST_F(Titles, TheFlagsWordFollowsTheTitle)
{
    CReport r;
    r.description = "Faktura VAT";
    // The flags that ReadReportTitle hands back are this member of the report.
    r.globalValue3 = 0x04000006;
    const std::string file = path("f.vqr");
    ASSERT_GT(r.SaveReport(vq_string(file.c_str()), vq_string("opis"), 0), 0);
    std::string title;
    std::uint32_t flags = 0;
    ASSERT_TRUE(ReadReportTitle(file, title, &flags));
    EXPECT_EQ(title, "Faktura VAT");
    EXPECT_EQ(flags, 0x04000006u);
}

TEST_F(Titles, TheSectionNameInAnyCaseAndItsLengthLimits)
{
    struct Case {
        std::vector<char> bytes;
        bool ok;
        const char* what;
    } cases[] = {
        {head("#GLOBALS#"), true, "upper case"},
        {head("#globals#"), true, "lower case"},
        {head(""), false, "a third block of length 0"},
        {head("#GLOBALS"), false, "another block"},
        {head("#GLOBALS#", 5001), false, "a first length of 5001"},
    };
    for (const Case& c : cases) {
        const std::string file = path("h.vqr");
        writeBytes(file, c.bytes);
        std::string title;
        std::uint32_t flags = 0;
        EXPECT_EQ(ReadReportTitle(file, title, &flags), c.ok) << c.what;
        if (c.ok) {
            EXPECT_EQ(title, "Tytul") << c.what;
            EXPECT_EQ(flags, 0x04000003u) << c.what;
        }
    }
    // Without its flags word the head is cut: the title alone still reads.
    std::vector<char> cut = head("#GLOBALS#");
    // The last four bytes are the flags word. A caller that asks for the flags is refused, while
    // one that passes no pointer still gets the title.
    cut.resize(cut.size() - 4);
    writeBytes(path("c.vqr"), cut);
    std::string title;
    std::uint32_t flags = 0;
    EXPECT_FALSE(ReadReportTitle(path("c.vqr"), title, &flags));
    EXPECT_TRUE(ReadReportTitle(path("c.vqr"), title));
}

namespace {

// The tables a report reads, told from its file by the texts of its relations: the picked
// goods list's printout names THTMP there, a printout of the goods table does not, though
// its title and its cells may; a file cut inside the section, or whose section claims more
// than the file holds, holds nothing.
TEST_F(Titles, TheTextsOfASectionTellTheTablesOfAReport)
{
    const auto save = [&](const char* name, const char* table, const char* title) {
        CReport r;
        r.description = title;
        rDBInfo rel;
        rel.alias = "LISTA";
        rel.name = table;
        r.relations.SetElementsNo(1);
        // Relations count from 1, so after SetElementsNo(1) the last index is 1 and not 0.
        r.relations[r.relations.GetLastIndex()] = rel;
        const std::string file = path(name);
        EXPECT_GT(r.SaveReport(vq_string(file.c_str()), vq_string(""), 0), 0);
        return file;
    };
    const std::string list = save("l.vqr", "THTMP.DBF", "Cennik");
    const std::string goods = save("g.vqr", "TOW_HURT.DBF", "Bez THTMP");
    // Case does not matter for the section name or the text sought, and a part of a longer text is
    // enough: "thtmp" is found in "THTMP.DBF".
    EXPECT_TRUE(ReportSectionHolds(list, "#RELATIONS#", "thtmp"));
    EXPECT_TRUE(ReportSectionHolds(list, "#relations#", "THTMP.DBF"));
    EXPECT_FALSE(ReportSectionHolds(goods, "#RELATIONS#", "THTMP"));
    EXPECT_TRUE(ReportSectionHolds(goods, "#GLOBALS#", "THTMP")); // its title
    EXPECT_FALSE(ReportSectionHolds(list, "#NONE#", "THTMP"));
    EXPECT_FALSE(ReportSectionHolds(path("missing.vqr"), "#RELATIONS#", "THTMP"));

    std::vector<char> bytes = bytesOf(list);
    const std::string all(bytes.begin(), bytes.end());
    const std::size_t at = all.find("#RELATIONS#");
    ASSERT_NE(at, std::string::npos);
    std::vector<char> cut(bytes.begin(), bytes.begin() + static_cast<long>(at + 20));
    // The name takes 11 bytes and the length 4, so 20 bytes from the start of the name keep only 5
    // bytes of the section's content.
    writeBytes(path("cut.vqr"), cut);
    EXPECT_FALSE(ReportSectionHolds(path("cut.vqr"), "#RELATIONS#", "THTMP"));
    // The section's length claims a byte more than the file holds.
    std::vector<char> longer = bytes;
    const std::size_t len = at + std::string("#RELATIONS#").size();
    std::uint32_t n = 0;
    std::memcpy(&n, longer.data() + len, 4);
    // The size less len and the 4 length bytes is everything after the length field, and 1 more
    // points past the end. The text sought is still in the file, so the length alone makes the
    // answer false.
    n = static_cast<std::uint32_t>(longer.size() - len - 4 + 1);
    std::memcpy(longer.data() + len, &n, 4);
    writeBytes(path("long.vqr"), longer);
    EXPECT_FALSE(ReportSectionHolds(path("long.vqr"), "#RELATIONS#", "THTMP"));
}

} // namespace
