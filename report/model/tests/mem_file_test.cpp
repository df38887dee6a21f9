// The sectioned memory image: its exact bytes, section search, the string encoding
// with sub-expression ranges, files on disk, and damaged images.

#include "report/model/mem_file.h"

#include "report/model/tests/report_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Opens the protected block operations to the tests.
class Image : public CVQMemFile {
public:
    using CVQMemFile::CVQMemFile;
    using CVQMemFile::Get;
    using CVQMemFile::Put;
    using CVQMemFile::Resize;
    // Asking for zero bytes leaves the block as it is and answers its size, just as Resize(1) on a
    // 20-byte block still answers 20.
    std::int32_t capacity() { return Resize(0); }

    std::vector<std::uint8_t> bytes()
    {
        // Copies up to the file size, not the capacity, so the unused tail of the block stays out
        // of the comparisons.
        const auto* p = static_cast<const std::uint8_t*>(GetMem());
        return std::vector<std::uint8_t>(p, p + GetFileSize());
    }
};

// Builds the expected four-byte numbers, low byte first, independently of the class under test.
// The cast to unsigned keeps the shift of negative values plain: -1234 is 0xFFFFFB2E and gives 2E
// FB FF FF.
std::vector<std::uint8_t> int32s(std::initializer_list<std::int32_t> values)
{
    std::vector<std::uint8_t> out;
    for (std::int32_t v : values)
        for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * k)));
    return out;
}

// Bare bytes without length or terminator; the tests put the length before them with int32s. It
// stops at a zero byte, so zeros have to be added separately.
std::vector<std::uint8_t> text(const char* t) { return std::vector<std::uint8_t>(t, t + std::strlen(t)); }

// Takes a by value and appends to it, so that an image can be written as one chain of pieces.
std::vector<std::uint8_t> operator+(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// An image with the sections #A# (int 7, string "alpha") and #B# (int 8, string "beta").
void writeTwoSections(CVQMemFile& m)
{
    // The payloads are 4 + 4 + 5 = 13 bytes for #A# and 4 + 4 + 4 = 12 for #B#. The searches in
    // the tests below expect these two numbers, so a change of the values here changes them too.
    m.BeginSection(vq_string("#A#"));
    m << 7 << vq_string("alpha");
    m.BeginSection(vq_string("#B#"));
    m << 8 << vq_string("beta");
    m.EndSection();
}

// Gives each disk test a fresh folder of its own and removes it with everything in it afterwards.
class MemFileDisk : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the folder's final name over the X characters, so this must be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/rkmodel-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string dir;
};

} // namespace

TEST(MemFile, GrowsInWholeGrowSteps)
{
    Image m;
    EXPECT_EQ(m.capacity(), 4096);
    EXPECT_EQ(m.GetFileSize(), 0);
    EXPECT_EQ(m.GetRealloc(), 4096);
    // One byte more than a grow step of 4096 takes a second whole step, hence 8192, while the file
    // size stays at the 4097 bytes written.
    std::vector<char> data(4097, 'x');
    m.Write(data.data(), 4097);
    EXPECT_EQ(m.capacity(), 8192);
    EXPECT_EQ(m.GetFileSize(), 4097);
    EXPECT_EQ(m.Flush(), 4097);

    Image small(vq_string(""), vq_string("VQF"), 10);
    EXPECT_EQ(small.capacity(), 10);
    // 11 bytes in steps of 10 need two steps. The smaller request after it does not shrink the
    // block.
    EXPECT_EQ(small.Resize(11), 20);
    EXPECT_EQ(small.Resize(1), 20);
    small.SetRealloc(0); // at least 1
    EXPECT_EQ(small.GetRealloc(), 1);
}

TEST(MemFile, ASectionIsWrittenByteForByte)
{
    Image m;
    m.BeginSection(vq_string("#A#"));
    m << 7;
    EXPECT_EQ(m.IsStateFlagOn(CVQMemFile::StateSectionOpen), 1);
    // EndSection answers the payload's length, here the four bytes of the int, which is also what
    // stands in the section's length field.
    EXPECT_EQ(m.EndSection(), 4);
    EXPECT_EQ(m.IsStateFlagOn(CVQMemFile::StateSectionOpen), 0);
    // Length 3 and "VQF", description length 0, length 3 and "#A#", payload length 4, then the
    // value 7: 4 + 3 + 4 + 4 + 3 + 4 + 4 = 26 bytes. No head was set, so VQF stands in its place.
    const std::vector<std::uint8_t> expected
        = {0x03, 0x00, 0x00, 0x00, 0x56, 0x51, 0x46, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00,
           0x00, 0x00, 0x23, 0x41, 0x23, 0x04, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00};
    EXPECT_EQ(m.bytes(), expected);
    EXPECT_EQ(m.EndSection(), 0); // nothing open any more
}

TEST(MemFile, ANewSectionClosesTheOpenOne)
{
    Image m;
    m.SetHead(vq_string("VQ_RAPORT"));
    m.SetDescription(vq_string("opis"));
    writeTwoSections(m);
    // In {13, 7, 5} the 13 is the length of section #A#, 7 its int and 5 the length of "alpha";
    // {12, 8, 4} reads the same way for #B#. The 13 is in place although #A# was closed only by
    // the start of #B#.
    const auto expected = int32s({9}) + text("VQ_RAPORT") + int32s({4}) + text("opis") + int32s({3}) + text("#A#")
        + int32s({13, 7, 5}) + text("alpha") + int32s({3}) + text("#B#") + int32s({12, 8, 4}) + text("beta");
    EXPECT_EQ(m.bytes(), expected);
    EXPECT_EQ(str(m.GetHead()), "VQ_RAPORT");
    EXPECT_EQ(str(m.GetDescription()), "opis");
}

TEST(MemFile, TypedValuesTakeTheirWidthsAndComeBack)
{
    Image m;
    m << 'c' << static_cast<short>(-2) << -3 << 4u << -5L << 6UL << 1.5f << -2.25 << vq_string("zażółć");
    // Both long types take four bytes in the image, whatever their width in memory. The string
    // takes a four-byte length and ten bytes of UTF-8: two plain letters and four of two bytes
    // each.
    EXPECT_EQ(m.GetFileSize(), 1 + 2 + 4 + 4 + 4 + 4 + 4 + 8 + 4 + 10);
    const auto b = m.bytes();
    EXPECT_EQ(b[1], 0xFE);
    EXPECT_EQ(b[2], 0xFF);
    // The -5 starts at offset 1 + 2 + 4 + 4 = 11, and offset 14 is its top byte.
    EXPECT_EQ(b[11], 0xFB); // -5 in four bytes
    EXPECT_EQ(b[14], 0xFF);

    Image r;
    r.SetMem(b.data(), static_cast<std::int32_t>(b.size()));
    char c = 0;
    short s = 0;
    int i = 0;
    unsigned u = 0;
    long l = 0;
    unsigned long ul = 0;
    float f = 0;
    double d = 0;
    vq_string t;
    // The image holds no type marks, so values have to be read in the order and with the types
    // they were written.
    r >> c >> s >> i >> u >> l >> ul >> f >> d >> t;
    EXPECT_EQ(c, 'c');
    EXPECT_EQ(s, -2);
    EXPECT_EQ(i, -3);
    EXPECT_EQ(u, 4u);
    EXPECT_EQ(l, -5L);
    EXPECT_EQ(ul, 6UL);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(d, -2.25);
    EXPECT_EQ(str(t), "zażółć");
    EXPECT_EQ(r.GetRemaining(), 0);
    r >> i >> t; // past the end: zeros, empty
    EXPECT_EQ(i, 0);
    EXPECT_EQ(str(t), "");
}

TEST(MemFile, StringWithRangesRoundTrips)
{
    vq_string s("abcdef");
    s.SetSubExprInfo(0, 0, 3);
    s.SetSubExprInfo(1, 5, 1);
    Image m;
    m << s;
    // A string with ranges is written as the marker -1234, the count 2, the pairs (0, 3) and (5,
    // 1), the marker again, then the length 6 and the text. A plain string starts directly with
    // its length, so the negative marker tells the two forms apart.
    EXPECT_EQ(m.bytes(), int32s({-1234, 2, 0, 3, 5, 1, -1234, 6}) + text("abcdef"));
    EXPECT_EQ(m.bytes()[0], 0x2E);
    EXPECT_EQ(m.bytes()[1], 0xFB);

    Image r;
    r.SetMem(m.GetMem(), m.GetFileSize());
    // The target starts with a text and one range of its own, so the checks below show that
    // reading replaces both. The copy in sharer shows that the read does not reach another string
    // through the old body.
    vq_string back("old");
    back.SetSubExprInfo(0, 1, 1);
    vq_string sharer(back);
    r >> back;
    EXPECT_EQ(str(back), "abcdef");
    ASSERT_EQ(back.GetSubExprNo(), 2);
    int start = -1, length = -1;
    back.GetSubExprInfo(0, start, length);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(length, 3);
    back.GetSubExprInfo(1, start, length);
    EXPECT_EQ(start, 5);
    EXPECT_EQ(length, 1);
    // The string that shared the old body keeps its text and range.
    EXPECT_EQ(str(sharer), "old");
    EXPECT_EQ(sharer.GetSubExprNo(), 1);

    // A plain string: length and bytes only; the empty one is four zero bytes.
    Image p;
    p << vq_string("ab") << vq_string();
    EXPECT_EQ(p.bytes(), int32s({2}) + text("ab") + int32s({0}));
}

TEST(MemFile, FindSectionTakesTheFastPathInWritingOrder)
{
    Image m;
    writeTwoSections(m);
    int v = 0;
    vq_string s;
    // Reading the int and the string uses up all 13 bytes, which leaves the position exactly at
    // the start of #B#. The fast path depends on that.
    EXPECT_EQ(m.FindSection(vq_string("#A#")), 13);
    m >> v >> s;
    EXPECT_EQ(v, 7);
    EXPECT_EQ(str(s), "alpha");
    // Spoil the head: a rescan could not pass it, so finding #B# proves the fast path.
    std::memset(m.GetMem(), 0x7F, 4);
    EXPECT_EQ(m.FindSection(vq_string("#B#")), 12);
    m >> v >> s;
    EXPECT_EQ(v, 8);
    EXPECT_EQ(str(s), "beta");
    // #A# lies behind the position, so it can be found only by a scan from the start, and the
    // spoiled head stops that scan.
    EXPECT_EQ(m.FindSection(vq_string("#A#")), 0);
    EXPECT_EQ(m.IsStateFlagOn(CVQMemFile::StateSearchFailed), 1);
}

TEST(MemFile, FindSectionRescansFromTheStart)
{
    Image m;
    writeTwoSections(m);
    int v = 0;
    vq_string s;
    // Back to the first section after the second.
    EXPECT_EQ(m.FindSection(vq_string("#B#")), 12);
    // The section wanted now lies before the position, so the search has to begin again at the
    // head.
    EXPECT_EQ(m.FindSection(vq_string("#A#")), 13);
    m >> v;
    EXPECT_EQ(v, 7);
    // Only part of #A# read: #B# is found by stepping over #A# by its length.
    EXPECT_EQ(m.FindSection(vq_string("#B#")), 12);
    m >> v >> s;
    EXPECT_EQ(v, 8);
    EXPECT_EQ(str(s), "beta");
    // Names compare exactly.
    EXPECT_EQ(m.FindSection(vq_string("#a#")), 0);
    // A name that is merely the beginning of a section's name does not match either.
    EXPECT_EQ(m.FindSection(vq_string("#A")), 0);
}

TEST(MemFile, AMissingSectionReadsAsZerosUntilTheNextSearch)
{
    Image m;
    writeTwoSections(m);
    EXPECT_EQ(m.FindSection(vq_string("#NONE#")), 0);
    // The targets start with other values, so the checks show that the failed reads really wrote
    // zeros and did not leave them untouched.
    int v = 5;
    vq_string s("x");
    char c = 'x';
    m >> v >> s >> c;
    EXPECT_EQ(v, 0);
    EXPECT_EQ(str(s), "");
    EXPECT_EQ(c, '\0');
    EXPECT_EQ(m.GetRemaining(), 0);
    EXPECT_EQ(str(m.GetHead()), "VQF"); // the head is read all the same
    // A search that succeeds ends the failed state, and values can be read again.
    EXPECT_EQ(m.FindSection(vq_string("#B#")), 12);
    m >> v;
    EXPECT_EQ(v, 8);
}

TEST(MemFile, ReadingPastTheEndDeliversZerosWithoutMoving)
{
    Image m;
    m << 1 << 2;
    Image r;
    r.SetMem(m.GetMem(), 8);
    int first = 0;
    r >> first;
    char two[2];
    // Four of the eight bytes went to the int and two go here, so two are left for the next
    // request.
    r.Get(two, 2);
    EXPECT_EQ(r.GetRemaining(), 2);
    std::uint8_t four[4] = {9, 9, 9, 9};
    // Four bytes are wanted and two remain. The request is not served in part: the whole target
    // becomes zero and the two bytes stay available.
    r.Get(four, 4);
    EXPECT_EQ(std::vector<std::uint8_t>(four, four + 4), std::vector<std::uint8_t>(4, 0));
    EXPECT_EQ(r.GetRemaining(), 2);
}

TEST(MemFile, HeadOfAnImage)
{
    Image zeros;
    const std::uint8_t blank[8] = {0};
    // A head length of zero makes GetHead answer the default head instead of an empty string.
    zeros.SetMem(blank, 8);
    EXPECT_EQ(str(zeros.GetHead()), "VeltronaReport");
    EXPECT_EQ(str(CVQMemFile::m_aDefaultHead), "VeltronaReport");
    EXPECT_EQ(CVQMemFile::m_nHeadLen, 14);

    Image legacy;
    // These four bytes are no usable length: read as a number, low byte first, they give
    // 0x0152564D, far more than the image holds. The raw form of GetHead copies the bytes as they
    // stand.
    legacy.SetMem("MVR\x01", 4);
    char raw[6] = {'x', 'x', 'x', 'x', 'x', 'x'};
    legacy.GetHead(raw, 6);
    // The two bytes beyond the four-byte image come back as zeros, not as the x they held before.
    EXPECT_EQ(std::string(raw, 6), std::string("MVR\x01\0\0", 6));

    Image written;
    written.SetHead(vq_string("VQ_RAPORT"));
    writeTwoSections(written);
    written.FindSection(vq_string("#B#"));
    // Asking for the head in the middle of reading a section must not move the read position.
    const std::int32_t before = written.GetRemaining();
    EXPECT_EQ(str(written.GetHead()), "VQ_RAPORT");
    EXPECT_EQ(written.GetRemaining(), before);
}

TEST(MemFile, StateFlags)
{
    CVQMemFile m;
    // SetStateFlag answers whether the flag was on before the call, hence 0 the first time and 1
    // the second.
    EXPECT_EQ(m.SetStateFlag(0x20000, 1), 0);
    EXPECT_EQ(m.SetStateFlag(0x20000, 1), 1);
    EXPECT_EQ(m.IsStateFlagOn(0x20000), 1);
    // SetState replaces the whole word and answers the old one, so 0x20000 is gone afterwards.
    // Taking 0x4 out of 0x5 then leaves 0x1.
    EXPECT_EQ(m.SetState(0x5), 0x20000u);
    EXPECT_EQ(m.GetState(), 0x5u);
    EXPECT_EQ(m.SetStateFlag(0x4, 0), 1);
    EXPECT_EQ(m.GetState(), 0x1u);
    m.Clear();
    EXPECT_EQ(m.GetState(), 0u);
    // A file that cannot be opened gives the description "###" and the type 0.
    EXPECT_EQ(str(m.ReadFileDescription(vq_string("/no/file"))), "###");
    EXPECT_EQ(m.ReadFileType(vq_string("/no/file")), 0);
}

TEST(MemFile, CopiesHaveTheirOwnBlock)
{
    Image m;
    writeTwoSections(m);
    CVQMemFile copy(m);
    CVQMemFile assigned;
    assigned = m;
    // Wiping the source after the copies were made would make the searches below fail if a copy
    // still used the source's block.
    std::memset(m.GetMem(), 0, static_cast<std::size_t>(m.GetFileSize()));
    for (CVQMemFile* c : {&copy, &assigned}) {
        EXPECT_NE(c->GetMem(), m.GetMem());
        EXPECT_EQ(c->GetFileSize(), m.GetFileSize());
        EXPECT_EQ(c->FindSection(vq_string("#A#")), 13);
        int v = 0;
        *c >> v;
        EXPECT_EQ(v, 7);
    }
}

TEST(MemFile, ClearKeepsTheBlockAndHead)
{
    Image m;
    m.SetHead(vq_string("H"));
    writeTwoSections(m);
    EXPECT_EQ(m.Clear(), 1);
    EXPECT_EQ(m.GetFileSize(), 0);
    EXPECT_EQ(m.capacity(), 4096);
    m.BeginSection(vq_string("#X#"));
    m.EndSection();
    // The head set before Clear is written again in front of the first new section. A section
    // without payload is valid and has the length 0.
    EXPECT_EQ(m.bytes(), int32s({1}) + text("H") + int32s({0, 3}) + text("#X#") + int32s({0}));
}

TEST(MemFile, WritingBeyondAReplacedImageStaysInsideTheBlock)
{
    // After SetMem with a shorter image the position stands beyond the size.
    Image m(vq_string(""), vq_string("VQF"), 16);
    std::vector<char> hundred(100, 'a');
    m.Write(hundred.data(), 100); // capacity 112, position 100
    // The size drops to 10 while the write position stays at 100, so the next 20 bytes end at 120
    // and need more than the 112 the block has.
    m.SetMem("0123456789", 10);
    std::vector<char> twenty(20, 'b');
    m.Write(twenty.data(), 20);
    EXPECT_EQ(m.GetFileSize(), 120);
    EXPECT_GE(m.capacity(), 120);
    const auto b = m.bytes();
    EXPECT_EQ(std::string(b.begin(), b.begin() + 10), "0123456789");
    // The gap between the new image and the write position has to be zeros, not the letters left
    // from the first write.
    EXPECT_EQ(std::vector<std::uint8_t>(b.begin() + 10, b.begin() + 100), std::vector<std::uint8_t>(90, 0));
    EXPECT_EQ(b[100], 'b');
}

TEST_F(MemFileDisk, ImagesGoToDiskAndBack)
{
    const std::string path = dir + "/raport.vqr";
    Image m(vq_string(path.c_str()));
    writeTwoSections(m);
    EXPECT_EQ(m.Write(vq_string("")), m.GetFileSize()); // the object's file name
    std::ifstream f(path, std::ios::binary);
    const std::vector<std::uint8_t> onDisk((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_EQ(onDisk, m.bytes());

    // The image is 58 bytes long: 11 for head and description, 24 for #A# and 23 for #B#. That is
    // no multiple of the grow step 8, so the capacity check below shows that reading rounds up as
    // writing does.
    Image r(vq_string(""), vq_string("VQF"), 8);
    EXPECT_EQ(r.Read(vq_string(path.c_str())), m.GetFileSize());
    EXPECT_EQ(r.bytes(), m.bytes());
    EXPECT_EQ(r.capacity() % 8, 0);
    EXPECT_EQ(r.FindSection(vq_string("#B#")), 12);

    // must exist: an existing file is rewritten, a missing one is not created.
    EXPECT_EQ(m.Write(vq_string(path.c_str()), 1), m.GetFileSize());
    const std::string missing = dir + "/brak.vqr";
    EXPECT_EQ(m.Write(vq_string(missing.c_str()), 1), 0);
    EXPECT_FALSE(std::filesystem::exists(missing));
    // Saving does not create missing folders; it answers 0.
    EXPECT_EQ(m.Write(vq_string((dir + "/no/such/folder.vqr").c_str())), 0);

    // A file that cannot be read leaves an empty image; an empty name is no fallback.
    EXPECT_EQ(r.Read(vq_string(missing.c_str())), 0);
    EXPECT_EQ(r.GetFileSize(), 0);
    Image named(vq_string(path.c_str()));
    EXPECT_EQ(named.Read(vq_string("")), 0);
    // An empty file reads as an empty image.
    std::ofstream(dir + "/pusty.vqr").close();
    EXPECT_EQ(named.Read(vq_string((dir + "/pusty.vqr").c_str())), 0);
    EXPECT_EQ(named.GetFileSize(), 0);
}

// A save as an ordinary user (this process as it is, or a child that drops to "nobody" when
// the tests run as root, for whom no protection holds): a read-only definition is kept and
// its save refused; a folder without the right to create files, a second link and another
// owner are written in place, the links and the owner staying as they were.
TEST_F(MemFileDisk, ASaveKeepsTheProtectionOfTheFile)
{
    const bool root = ::geteuid() == 0;
    const uid_t user = root ? 65534 : ::geteuid();
    const gid_t group = root ? 65534 : ::getegid();
    // mkdtemp makes the folder with mode 0700. Without this the child running as another user
    // could not reach the files inside.
    ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
    const std::vector<std::uint8_t> before = text("stary raport");
    auto put = [](const std::string& path, const std::vector<std::uint8_t>& bytes) {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    };
    auto bytesAt = [](const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    };
    struct Case {
        const char* what;
        mode_t folderMode, fileMode;
        bool ownFile; // the file belongs to the saving user
        bool secondLink;
        bool saved;
    };
    // The first case tells a true refusal from a replacement: the folder would allow a new file
    // under the same name, but the read-only mode of the old one has to be respected. In the
    // second the folder forbids new files, so the save must manage without creating one.
    const Case cases[] = {
        {"read-only file in a folder open to all", 0777, 0444, true, false, false},
        {"writable file in a folder without the create right", 0555, 0666, true, false, true},
        {"file with a second link", 0777, 0666, true, true, true},
        {"file of another owner, writable to all", 0777, 0666, false, false, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A folder for each case, because the cases change the folder's own mode.
        const std::string folder = dir + "/f" + std::to_string(++n);
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        const std::string path = folder + "/raport.vqr", link = folder + "/kopia.vqr";
        put(path, before);
        if (c.secondLink) ASSERT_EQ(::link(path.c_str(), link.c_str()), 0);
        if (root && c.ownFile) ASSERT_EQ(::chown(path.c_str(), user, group), 0);
        ASSERT_EQ(::chmod(path.c_str(), c.fileMode), 0);
        // Set last, since creating the file and its second link needs the right to write in the
        // folder. The end of the loop gives 0700 back so that TearDown can empty it.
        ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
        struct stat was { };
        ASSERT_EQ(::stat(path.c_str(), &was), 0);
        if (!root && !c.ownFile) continue; // no other owner to be had without root
        // Giving up root cannot be undone within a process, so the save runs in a child and the
        // parent keeps its rights for the next case. The child leaves through _exit, which skips
        // the test program's own clean-up.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The user id goes last, because after it the process has no right to change its
            // groups. Exit code 3 matches neither expected result, so a failed change of user
            // cannot pass for a refused save.
            if (root && (::setgroups(0, nullptr) != 0 || ::setgid(group) != 0 || ::setuid(user) != 0)) ::_exit(3);
            Image m;
            writeTwoSections(m);
            ::_exit(m.Write(vq_string(path.c_str())) == m.GetFileSize() ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A child ended by a signal has no exit code to compare, so this comes before the code is
        // checked.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.saved ? 0 : 1);
        Image expected;
        writeTwoSections(expected);
        EXPECT_EQ(bytesAt(path), c.saved ? expected.bytes() : before);
        struct stat now { };
        ASSERT_EQ(::stat(path.c_str(), &now), 0);
        // The same inode shows that the file was written in place and not replaced by a new one of
        // the same name. Replacing it would also lose the second link and the other owner.
        EXPECT_EQ(now.st_ino, was.st_ino);
        EXPECT_EQ(now.st_uid, was.st_uid);
        EXPECT_EQ(now.st_mode, was.st_mode);
        EXPECT_EQ(now.st_nlink, was.st_nlink);
        if (c.secondLink) EXPECT_EQ(bytesAt(link), bytesAt(path));
        ::chmod(folder.c_str(), 0700);
    }
}

TEST(MemFileDamage, LengthsAndCountsAreCheckedAgainstWhatRemains)
{
    struct Case {
        const char* name;
        std::vector<std::uint8_t> image;
    } cases[] = {
        {"negative text length", int32s({-5}) + text("abcd")},
        {"text longer than the image", int32s({1000}) + text("abcd")},
        {"huge text length", int32s({0x7FFFFFFF}) + text("abcd")},
        {"negative range count", int32s({-1234, -1, 0, 0, -1234, 1}) + text("a")},
        {"range count beyond the image", int32s({-1234, 1000000, 0, 0, -1234, 1}) + text("a")},
        {"closing marker missing", int32s({-1234, 1, 0, 1, 77, 1}) + text("a")},
        {"truncated range block", int32s({-1234, 2, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image m;
        m.SetMem(c.image.data(), static_cast<std::int32_t>(c.image.size()));
        // A previous text makes a string left unchanged by the failed read visible, just as 99
        // does for the number after it.
        vq_string s("previous");
        int after = 99;
        m >> s >> after;
        EXPECT_EQ(str(s), "");
        EXPECT_EQ(s.GetSubExprNo(), 0);
        EXPECT_EQ(after, 0);
        // A bad length leaves no place from which the next value could be read, so the rest of the
        // image counts as used up even where bytes such as "abcd" follow.
        EXPECT_EQ(m.GetRemaining(), 0);
    }

    // More ranges than a string holds: the first ten are kept, the text is read.
    std::vector<std::uint8_t> many = int32s({-1234, 12});
    // Twelve pairs (0, 1) to (11, 1), one for each letter of the text.
    for (int i = 0; i < 12; ++i) many = many + int32s({i, 1});
    many = many + int32s({-1234, 12}) + text("abcdefghijkl");
    Image m;
    m.SetMem(many.data(), static_cast<std::int32_t>(many.size()));
    vq_string s;
    m >> s;
    EXPECT_EQ(str(s), "abcdefghijkl");
    EXPECT_EQ(s.GetSubExprNo(), 10);
    // The two surplus pairs must be stepped over as well; otherwise the eleventh pair would be
    // taken for the closing marker and the text would be lost.
    EXPECT_EQ(m.GetRemaining(), 0);
}

TEST(MemFileDamage, SectionSearchNeverStepsOutsideTheImage)
{
    // An undamaged start of 11 bytes: length 3, "VQF" and an empty description. The damage in the
    // cases that use it therefore lies in the sections.
    const auto head = int32s({3}) + text("VQF") + int32s({0});
    struct Case {
        const char* name;
        std::vector<std::uint8_t> image;
    } cases[] = {
        {"negative section length", head + int32s({3}) + text("#A#") + int32s({-8, 1, 3}) + text("#B#") + int32s({0})},
        {"section longer than the image", head + int32s({3}) + text("#A#") + int32s({1 << 30, 1})},
        {"length field cut off", head + int32s({3}) + text("#A#") + std::vector<std::uint8_t>{1, 0}},
        {"only a head", head},
        {"damaged head", int32s({-7}) + text("#B#")},
        {"nothing", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image m;
        m.SetMem(c.image.data(), static_cast<std::int32_t>(c.image.size()));
        // Two of the images do contain the bytes "#B#", one behind a negative length and one
        // behind a damaged head. The search must not reach them by stepping backwards or by
        // guessing.
        EXPECT_EQ(m.FindSection(vq_string("#B#")), 0);
        EXPECT_EQ(m.IsStateFlagOn(CVQMemFile::StateSearchFailed), 1);
        int v = 5;
        m >> v;
        EXPECT_EQ(v, 0);
    }

    // A found section whose length overstates what follows answers what remains.
    Image m;
    const auto image = head + int32s({3}) + text("#B#") + int32s({500, 42});
    m.SetMem(image.data(), static_cast<std::int32_t>(image.size()));
    // The section claims 500 bytes, but only the four of the int 42 follow.
    EXPECT_EQ(m.FindSection(vq_string("#B#")), 4);
    int v = 0;
    m >> v;
    EXPECT_EQ(v, 42);
}

TEST(MemFileLegacy, OneCharacterSectionsFromOffsetSixteen)
{
    auto le16 = [](int v) { return std::vector<std::uint8_t>{std::uint8_t(v & 0xFF), std::uint8_t((v >> 8) & 0xFF)}; };
    // Three letters and thirteen zeros make up the sixteen bytes before the first section.
    const std::vector<std::uint8_t> head = text("MVR") + std::vector<std::uint8_t>(13, 0);
    // A section here is one character, a two-byte length with the low byte first, and the payload.
    // #A starts at offset 16 with its payload at 19, and B at 21 with its payload at 24.
    const auto image = head + text("A") + le16(2) + text("xy") + text("B") + le16(1) + text("z");
    Image m;
    m.SetMem(image.data(), static_cast<std::int32_t>(image.size()));
    EXPECT_EQ(m.FindSectionBas('B'), 1);
    char c = 0;
    m >> c;
    EXPECT_EQ(c, 'z');
    // A lies before B, so this search has to start again from offset 16.
    EXPECT_EQ(m.FindSectionBas('A'), 2);
    m >> c;
    EXPECT_EQ(c, 'x');
    EXPECT_EQ(m.FindSectionBas('C'), 0);
    m >> c;
    EXPECT_EQ(c, '\0');

    // In order: a negative length, a length beyond the end, a section cut off before its length,
    // and an image shorter than the sixteen bytes of the head. The first two contain a B that must
    // not be found.
    const std::vector<std::uint8_t> broken[] = {
        head + text("A") + le16(-4) + text("xyzw") + text("B") + le16(1) + text("z"),
        head + text("A") + le16(30000) + text("B"),
        head + text("A"),
        text("MVR"),
    };
    // A found section's length is at most what follows it.
    const auto overstated = head + text("B") + le16(200) + text("zz");
    Image o;
    o.SetMem(overstated.data(), static_cast<std::int32_t>(overstated.size()));
    EXPECT_EQ(o.FindSectionBas('B'), 2);
    const auto negative = head + text("B") + le16(-2) + text("zz");
    o.SetMem(negative.data(), static_cast<std::int32_t>(negative.size()));
    // The length is taken as signed. Read as unsigned, -2 would be 65534 and be cut to the two
    // bytes that follow, as 200 was above.
    EXPECT_EQ(o.FindSectionBas('B'), 0);

    for (const auto& b : broken) {
        Image d;
        d.SetMem(b.data(), static_cast<std::int32_t>(b.size()));
        EXPECT_EQ(d.FindSectionBas('B'), 0);
        EXPECT_EQ(d.IsStateFlagOn(CVQMemFile::StateSearchFailed), 1);
    }
}
