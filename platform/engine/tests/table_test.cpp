/*
 * Exercises the C-style table API (d4, f4 and code4 calls) on real files in a temporary folder,
 * checking return codes, the raw bytes on disk and what a reopened table reads back. A fixture
 * gives the tests a fresh CODE4 with fixed settings and undoes it afterwards, so tables are
 * created, filled and closed within one test. A shared field list and four sample rows feed the
 * round-trip, pack, observer and sync tests, while narrower tables are declared where exact
 * offsets matter. Error codes stay set on the CODE4 until they are reset, so tests clear them
 * before a step whose code they check.
 */
#include "platform/engine/c4.h"
#include "platform/engine/engine.h"
#include "platform/text/cp1250.h"

#include "test_util.h"

#include <QDir>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace enginetest;

namespace {

// Turns a UTF-8 literal into CP1250 bytes, where a Polish letter takes one byte instead of two.
// Field widths count bytes, so the expected values must be in the same encoding as the stored
// ones.
std::string cp(const char* utf8)
{
    QByteArray b = cp1250::fromUnicode(QString::fromUtf8(utf8));
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

// Gives the raw bytes of field n, counted from 1, with their padding. The length comes from f4len
// and not from a terminator, so blanks and binary bytes stay in the comparison.
std::string fieldText(DATA4* d, int n)
{
    FIELD4* f = d4fieldJVB(d, n);
    return std::string(f4ptr(f), static_cast<std::size_t>(f4len(f)));
}

// Fills the string from a linear congruential generator with a fixed seed, so two calls with the
// same n give equal bytes and a test can rebuild what it stored. The unsigned arithmetic wraps at
// 32 bits by definition. The top byte is taken because the low bits of such a generator repeat
// after short cycles.
std::string binaryBlob(std::size_t n)
{
    std::string s(n, '\0');
    uint32_t x = 12345;
    for (std::size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        s[i] = static_cast<char>(x >> 24);
    }
    return s;
}

// Tests address these fields by position, ID as 1 up to OBRAZ as 8, so a change of order means
// changing the numbers in fill and in the checks. The entry with a null name ends the list. The
// record is 96 bytes wide: one byte for the deletion flag and 95 for the fields.
const FIELD4INFO kAllTypes[] = {{"ID", 'C', 7, 0, 0},     {"NAZWA", 'C', 40, 0, 0}, {"CENA", 'N', 9, 2, 0},
                                {"ILOSC", 'N', 10, 3, 0}, {"DATA", 'D', 8, 0, 0},   {"AKTYWNY", 'L', 1, 0, 0},
                                {"OPIS", 'M', 10, 0, 0},  {"OBRAZ", 'G', 10, 0, 0}, {nullptr, 0, 0, 0, 0}};

// Text is held as the bytes to be stored, not padded; a check that compares a whole character
// field pads it to the field's width first.
struct Row {
    std::string id, name;
    double price, qty;
    std::string date;
    char flag;
    std::string memo, blob;
    bool deleted;
};

std::vector<Row> sampleRows()
{
    return {
        {"0000001", cp("Zażółć gęślą jaźń"), 12.5, 1.25, "20240229", 'T', cp("Notatka ąćęłńóśźż\r\nDruga linia"),
         binaryBlob(300), false},
        {"0000002", cp("ŁÓDŹ – Świętokrzyska"), -3.75, -0.001, "", 'F', "", "", true},
        {"0000003", "Plain", 0, 123456.789, "19991231", '?', std::string(5000, 'x'), binaryBlob(1536 * 1024), false},
        {"0000004", "", 999999.99, 0, "20000101", ' ', "krótko", "", true},
    };
}

// Appends one row: the record buffer is started, blanked and recalled, then assigned, and d4append
// writes it last. An ASSERT here ends only this function, so the calling test goes on after a
// failure.
void fill(DATA4* d, const Row& r)
{
    // With 0 the new record does not take over the memos of the current one.
    ASSERT_EQ(0, d4appendStartVB(d, 0));
    d4blank(d);
    d4recall(d);
    f4assign(d4fieldJVB(d, 1), r.id.c_str());
    f4assignNVB(d4fieldJVB(d, 2), r.name.data(), static_cast<int>(r.name.size()));
    f4assignDouble(d4fieldJVB(d, 3), r.price);
    f4assignDouble(d4fieldJVB(d, 4), r.qty);
    f4assign(d4fieldJVB(d, 5), r.date.c_str());
    // A single char has no terminator after it, so the length has to be passed. The memos below
    // are passed with their sizes because the blob can hold zero bytes.
    f4assignNVB(d4fieldJVB(d, 6), &r.flag, 1);
    f4memoAssignN(d4fieldJVB(d, 7), r.memo.data(), r.memo.size());
    f4memoAssignN(d4fieldJVB(d, 8), r.blob.data(), r.blob.size());
    // The flag is set in the buffer before the append, so the record reaches the file already
    // marked as deleted.
    if (r.deleted) d4delete(d);
    ASSERT_EQ(0, d4append(d));
}

// TearDown runs before the members are destroyed, so the CODE4 is undone while the temporary
// folder still exists.
class Engine : public ::testing::Test {
protected:
    void SetUp() override
    {
        c = d4init_v();
        ASSERT_NE(nullptr, c);
        // The suite's settings.
        code4safety(c, -1);
        // A second open of the same table through this CODE4 is refused, which the single-open
        // test relies on.
        code4singleOpen(c, 1);
        code4autoOpen(c, 0);
        // The record-order test turns this on to see a failed go reported through the error code
        // as well.
        code4errGo(c, 0);
        code4optimize(c, 0);
        // Block size of new memo files in bytes. The memo header check, the damaged memo offset
        // and the block count after a compress are all worked out from 64.
        code4memSizeMemo(c, 64);
    }
    void TearDown() override { code4initUndo(c); }
    std::string base(const char* n) { return dir.file(n); }
    TempDir dir;
    CODE4* c = nullptr;
};

} // namespace

TEST_F(Engine, EveryFieldTypeRoundTripsThroughCloseAndReopen)
{
    DATA4* d = d4create(c, base("TOWARY").c_str(), kAllTypes, nullptr);
    ASSERT_NE(nullptr, d);
    auto rows = sampleRows();
    for (const Row& r : rows) fill(d, r);
    EXPECT_EQ(4, d4recCountDo(d));
    // Closing comes first so that the bytes read below are the finished file.
    ASSERT_EQ(0, d4close(d));

    std::string dbf = readFile(base("TOWARY.DBF"));
    ASSERT_GT(dbf.size(), 32u);
    // The literals are chars like dbf[0]. Where char is signed, a plain 0xF5 would be the int 245
    // and never equal the negative byte.
    EXPECT_EQ('\xF5', dbf[0]);
    EXPECT_EQ('\xC8', dbf[29]);
    EXPECT_EQ(0x02, dbf[28]);
    EXPECT_EQ('\x1A', dbf.back());
    std::string fpt = readFile(base("TOWARY.FPT"));
    ASSERT_GE(fpt.size(), 512u);
    // The block size is stored high byte first, so 64 is the bytes 0 and 64. The casts keep a byte
    // above 127 from being sign-extended before the shift.
    EXPECT_EQ(64, (static_cast<unsigned char>(fpt[6]) << 8) | static_cast<unsigned char>(fpt[7]));

    d = d4open(c, base("TOWARY").c_str());
    ASSERT_NE(nullptr, d);
    ASSERT_EQ(8, d4numFields(d));
    // The leading 1 is the deletion flag in front of the fields.
    EXPECT_EQ(1 + 7 + 40 + 9 + 10 + 8 + 1 + 10 + 10, d4recWidth_v(d));
    EXPECT_STREQ("NAZWA", f4name(d4fieldJVB(d, 2)));
    EXPECT_EQ('N', f4type(d4fieldJVB(d, 3)));
    EXPECT_EQ(2, f4decimals(d4fieldJVB(d, 3)));
    // The field was created as CENA, so this also shows that the lookup ignores case.
    EXPECT_EQ(3, d4fieldNumber(d, "cena"));
    EXPECT_LT(d4fieldNumber(d, "NOSUCH"), 0);
    // Clears whatever the failed lookup left, so the check at the end speaks only for the record
    // reads.
    code4errorCode(c, 0);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        ASSERT_EQ(0, d4go(d, static_cast<long>(i + 1)));
        EXPECT_EQ(r.id, fieldText(d, 1));
        // Character fields are blank-padded to their width, so the expected text is too. The empty
        // date of row 2 likewise becomes eight blanks.
        std::string name = r.name;
        name.resize(40, ' ');
        EXPECT_EQ(name, fieldText(d, 2));
        EXPECT_DOUBLE_EQ(r.price, f4double(d4fieldJVB(d, 3)));
        EXPECT_DOUBLE_EQ(r.qty, f4double(d4fieldJVB(d, 4)));
        std::string date = r.date;
        date.resize(8, ' ');
        EXPECT_EQ(date, fieldText(d, 5));
        EXPECT_EQ(std::string(1, r.flag), fieldText(d, 6));
        FIELD4* m = d4fieldJVB(d, 7);
        EXPECT_EQ(r.memo.size(), f4memoLenVB(m));
        EXPECT_EQ(r.memo, std::string(f4memoPtr(m), f4memoLenVB(m)));
        FIELD4* g = d4fieldJVB(d, 8);
        ASSERT_EQ(r.blob.size(), f4memoLenVB(g));
        // Compared inside EXPECT_TRUE so that a mismatch does not print up to 1.5 MiB of binary
        // data.
        EXPECT_TRUE(r.blob == std::string(f4memoPtr(g), f4memoLenVB(g)));
        EXPECT_EQ(r.deleted ? 1 : 0, d4deleted(d));
    }
    // Record 2 is deleted, yet d4go still lands on it: the flag hides nothing until a pack.
    ASSERT_EQ(0, d4go(d, 2));
    EXPECT_EQ("    -3.75", fieldText(d, 3));
    EXPECT_EQ("    -0.001", fieldText(d, 4));
    EXPECT_EQ(0, code4errorCode(c, 0));
}

// Text is checked character by character, since a number is stored as right-aligned digits and
// must fit the field's width with its sign, point and decimals.
TEST_F(Engine, NumbersAreRightAlignedAndOneTooWideIsRefused)
{
    const FIELD4INFO f[] = {{"N", 'N', 9, 2, 0}, {"I", 'N', 5, 0, 0}, {"Q", 'N', 10, 3, 0}, {nullptr, 0, 0, 0, 0}};
    DATA4* d = d4create(c, base("N").c_str(), f, nullptr);
    ASSERT_NE(nullptr, d);
    ASSERT_EQ(0, d4appendStartVB(d, 0));
    // The order of the cases matters: a refused value leaves the text of the case before it. 1e7
    // would need the eleven characters of 10000000.00 in a field of nine, so -12345.68 stays.
    // -0.001 rounds to zero and loses its sign. 1.0005 gives 1.000 because the nearest double lies
    // just below the half.
    struct Case {
        int field;
        double v;
        const char* text;
    } cases[] = {
        {1, 12.5, "    12.50"},    {1, -0.001, "     0.00"},  {1, -12345.678, "-12345.68"}, {1, 1e7, "-12345.68"},
        {2, 99999, "99999"},       {2, -9999, "-9999"},       {2, 123456, "-9999"},         {2, -10000, "-9999"},
        {3, 1.0005, "     1.000"}, {3, -0.125, "    -0.125"},
    };
    for (const Case& k : cases) {
        FIELD4* fld = d4fieldJVB(d, k.field);
        // Setting the code to 0 also returns the old one, so the same call clears before the
        // assignment and reads after it.
        code4errorCode(c, 0);
        f4assignDouble(fld, k.v);
        EXPECT_EQ(k.text, std::string(f4ptr(fld), static_cast<std::size_t>(f4len(fld)))) << k.v;
        // The widest that fits is stored; one digit more is refused, the field unchanged.
        const bool wide = k.v == 1e7 || k.v == 123456 || k.v == -10000;
        EXPECT_EQ(code4errorCode(c, 0), wide ? engine::e4width : 0) << k.v;
    }
    FIELD4* n = d4fieldJVB(d, 1);
    // The decimals count against the width: 1234567.00 is ten characters for a field of nine.
    f4assignLong(n, 1234567);
    EXPECT_EQ(code4errorCode(c, 0), engine::e4width);
    EXPECT_EQ("-12345.68", std::string(f4ptr(n), 9));
    f4assignLong(n, -7);
    EXPECT_EQ("    -7.00", std::string(f4ptr(n), 9));
    EXPECT_EQ(-7, f4long(n));
    // f4assign stores the text as it is given. Reading it as a long cuts the fraction off, so
    // 12.99 gives 12 and not 13.
    f4assign(n, "  12.99");
    EXPECT_EQ(12, f4long(n));
    EXPECT_DOUBLE_EQ(12.99, f4double(n));
    // Text that is no number reads as zero.
    f4assign(n, "garbage");
    EXPECT_EQ(0, f4long(n));
}

TEST_F(Engine, CreateOverAnExistingFileFailsWithSafetyOn)
{
    DATA4* d = d4create(c, base("T").c_str(), kAllTypes, nullptr);
    ASSERT_NE(nullptr, d);
    fill(d, sampleRows()[0]);
    ASSERT_EQ(0, d4close(d));
    long before = fileSize(base("T.DBF"));
    EXPECT_EQ(nullptr, d4create(c, base("T").c_str(), kAllTypes, nullptr));
    EXPECT_EQ(engine::e4create, code4errorCode(c, 0));
    // The refused create must not have truncated or rewritten the table that was there.
    EXPECT_EQ(before, fileSize(base("T.DBF")));
    // With safety off the file is replaced.
    code4safety(c, 0);
    d = d4create(c, base("T").c_str(), kAllTypes, nullptr);
    ASSERT_NE(nullptr, d);
    EXPECT_EQ(0, d4recCountDo(d));
    d4close(d);
}

// Each damaged copy is written under one name and opened; the open must return null and set the
// expected code.
TEST_F(Engine, BadFilesFailCleanly)
{
    // A good small table to damage in different ways.
    const FIELD4INFO f[] = {{"A", 'C', 5, 0, 0}, {"B", 'N', 4, 0, 0}, {nullptr, 0, 0, 0, 0}};
    DATA4* d = d4create(c, base("GOOD").c_str(), f, nullptr);
    ASSERT_NE(nullptr, d);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(0, d4appendBlank(d));
    d4close(d);
    std::string good = readFile(base("GOOD.DBF"));
    // Works on a copy, so one case's damage does not carry over into the next. The auto parameter
    // lets each case pass its own lambda.
    auto damaged = [&](auto change) {
        std::string s = good;
        change(s);
        return s;
    };
    struct Case {
        const char* name;
        std::string bytes;
        int code;
    } cases[] = {
        {"five bytes", std::string("\x03\x7c\x01\x01\x00", 5), engine::e4data},
        {"text file", std::string("Ala ma kota\nA kot ma Alę\n", 26), engine::e4data},
        {"empty file", std::string(), engine::e4data},
        {"wrong version", damaged([](std::string& s) { s[0] = 0x30; }), engine::e4data},
        {"truncated header", good.substr(0, 40), engine::e4data},
        {"header length past the end", damaged([](std::string& s) {
             // Bytes 8 and 9 hold the header length, low byte first, so this claims 32767 bytes in
             // a file of little more than a hundred.
             s[8] = '\xFF';
             s[9] = 0x7F;
         }),
         engine::e4data},
        {"record length wrong", damaged([](std::string& s) { s[10] = 3; }), engine::e4data},
        {"count past the end", damaged([](std::string& s) { s[4] = 100; }), engine::e4data},
        {"no terminator", damaged([](std::string& s) { s[32 + 64] = 'X'; }), engine::e4data},
        {"zero field length", damaged([](std::string& s) { s[32 + 16] = 0; }), engine::e4data},
    };
    for (const Case& k : cases) {
        writeFile(base("BAD.DBF"), k.bytes);
        code4errorCode(c, 0);
        EXPECT_EQ(nullptr, d4open(c, base("BAD").c_str())) << k.name;
        EXPECT_EQ(k.code, code4errorCode(c, 0)) << k.name;
    }
    // A file that is not there gives e4open, which tells it apart from one that is there but
    // damaged.
    EXPECT_EQ(nullptr, d4open(c, base("MISSING").c_str()));
    EXPECT_EQ(engine::e4open, code4errorCode(c, 0));
}

TEST_F(Engine, MemoPointerPastTheEndGivesAReadError)
{
    DATA4* d = d4create(c, base("M").c_str(), kAllTypes, nullptr);
    ASSERT_NE(nullptr, d);
    fill(d, sampleRows()[0]);
    // Writes into the ten characters of the record that hold the memo's block number, not into the
    // memo. Block 9999999 of 64 bytes would start near 640 MB, far past the end.
    f4assign(d4fieldJVB(d, 7), "   9999999");
    // -1 stands for the current record. The refresh after it reads the record back, so the memo is
    // then looked up by the altered number.
    ASSERT_EQ(0, d4writeVB(d, -1));
    ASSERT_EQ(0, d4refreshRecord(d));
    code4errorCode(c, 0);
    EXPECT_EQ(0u, f4memoLenVB(d4fieldJVB(d, 7)));
    EXPECT_EQ(engine::e4read, code4errorCode(c, 0));
    d4close(d);
    // A memo whose stored length runs past the file's end.
    d = d4create(c, base("M2").c_str(), kAllTypes, nullptr);
    ASSERT_NE(nullptr, d);
    fill(d, sampleRows()[0]);
    d4close(d);
    std::string fpt = readFile(base("M2.FPT"));
    // Block 8 of 64 bytes is offset 512, just after the file header. A memo starts with four bytes
    // of type and four of length, high byte first, so offset 4 is the length's top byte. The
    // 30-byte note now claims 2130706462 bytes.
    fpt[512 + 4] = 0x7F; // the text memo of record 1 starts at block 8
    writeFile(base("M2.FPT"), fpt);
    d = d4open(c, base("M2").c_str());
    ASSERT_NE(nullptr, d);
    ASSERT_EQ(0, d4go(d, 1));
    code4errorCode(c, 0);
    EXPECT_EQ(0u, f4memoLenVB(d4fieldJVB(d, 7)));
    EXPECT_EQ(engine::e4read, code4errorCode(c, 0));
    EXPECT_EQ(300u, f4memoLenVB(d4fieldJVB(d, 8))); // the binary memo is unharmed
    d4close(d);
}

TEST_F(Engine, SkipGoAndEofFollowRecordOrder)
{
    const FIELD4INFO f[] = {{"A", 'N', 5, 0, 0}, {nullptr, 0, 0, 0, 0}};
    DATA4* d = d4create(c, base("S").c_str(), f, nullptr);
    ASSERT_NE(nullptr, d);
    // An empty table has no record to stand on, so both top and bottom report the end.
    EXPECT_EQ(engine::r4eof, d4top(d));
    EXPECT_EQ(1, d4eof(d));
    EXPECT_EQ(engine::r4eof, d4bottom(d));
    for (int i = 1; i <= 5; ++i) {
        ASSERT_EQ(0, d4appendStartVB(d, 0));
        f4assignLong(d4fieldJVB(d, 1), i * 10);
        ASSERT_EQ(0, d4append(d));
        EXPECT_EQ(i, d4recNo(d));
    }
    EXPECT_EQ(0, d4top(d));
    EXPECT_EQ(1, d4recNo(d));
    EXPECT_EQ(0, d4skip(d, 2));
    EXPECT_EQ(30, f4long(d4fieldJVB(d, 1)));
    // Skipping 3 from record 3 passes the last of five records. The position at the end is one
    // past the last, here 6.
    EXPECT_EQ(engine::r4eof, d4skip(d, 3));
    EXPECT_EQ(1, d4eof(d));
    EXPECT_EQ(6, d4recNo(d));
    // From the end, one step back lands on the last record and clears the end state.
    EXPECT_EQ(0, d4skip(d, -1));
    EXPECT_EQ(5, d4recNo(d));
    EXPECT_EQ(0, d4eof(d));
    // Skipping back too far stops on record 1 and reports it by the return code.
    EXPECT_EQ(engine::r4bof, d4skip(d, -10));
    EXPECT_EQ(1, d4recNo(d));
    EXPECT_EQ(0, d4bottom(d));
    EXPECT_EQ(5, d4recNo(d));
    EXPECT_EQ(engine::r4eof, d4goEof(d));
    EXPECT_EQ(6, d4recNo(d));
    EXPECT_EQ(0, d4go(d, 3));
    // Position 6 can be reached by d4goEof or a skip, but d4go accepts only records that exist.
    EXPECT_NE(0, d4go(d, 6));
    EXPECT_NE(0, d4go(d, 0));
    EXPECT_EQ(3, d4recNo(d)); // a failed go leaves the table where it was
    code4errGo(c, 1);
    EXPECT_EQ(engine::e4read, d4go(d, 99));
    EXPECT_EQ(engine::e4read, code4errorCode(c, 0));
    d4close(d);
}

// Moving to another record saves the changed buffer first, so a test that wants to drop a change
// must refresh before it moves.
TEST_F(Engine, ChangedRecordIsWrittenWhenTheTableMoves)
{
    const FIELD4INFO f[] = {{"A", 'C', 4, 0, 0}, {nullptr, 0, 0, 0, 0}};
    DATA4* d = d4create(c, base("W").c_str(), f, nullptr);
    ASSERT_NE(nullptr, d);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(0, d4appendBlank(d));
    ASSERT_EQ(0, d4go(d, 2));
    // -1 asks for the changed flag without setting it.
    EXPECT_EQ(0, d4changedVB(d, -1));
    f4assign(d4fieldJVB(d, 1), "abcd");
    EXPECT_EQ(1, d4changedVB(d, -1));
    ASSERT_EQ(0, d4go(d, 1));
    ASSERT_EQ(0, d4go(d, 2));
    EXPECT_EQ("abcd", fieldText(d, 1));
    // A re-read discards unsaved changes.
    f4assign(d4fieldJVB(d, 1), "zzzz");
    ASSERT_EQ(0, d4refreshRecord(d));
    EXPECT_EQ("abcd", fieldText(d, 1));
    EXPECT_EQ(0, d4changedVB(d, -1));
    // Writing the buffer to another record.
    ASSERT_EQ(0, d4writeVB(d, 3));
    ASSERT_EQ(0, d4go(d, 3));
    EXPECT_EQ("abcd", fieldText(d, 1));
    EXPECT_LT(d4writeVB(d, 9), 0);
    code4errorCode(c, 0);
    // Deleting and recalling mark the record changed.
    d4delete(d);
    EXPECT_EQ(1, d4deleted(d));
    ASSERT_EQ(0, d4flush(d));
    ASSERT_EQ(0, d4refreshRecord(d));
    EXPECT_EQ(1, d4deleted(d));
    d4recall(d);
    // The recall is not flushed by hand: leaving record 3 writes it, and coming back reads the
    // cleared flag from the file.
    ASSERT_EQ(0, d4top(d));
    ASSERT_EQ(0, d4go(d, 3));
    EXPECT_EQ(0, d4deleted(d));
    d4close(d);
}

TEST_F(Engine, PackRemovesDeletedRecordsAndCompressReclaimsTheirMemos)
{
    DATA4* d = d4create(c, base("P").c_str(), kAllTypes, nullptr);
    ASSERT_NE(nullptr, d);
    auto rows = sampleRows();
    for (const Row& r : rows) fill(d, r);
    // Rewriting a memo that no longer fits its blocks leaves the old blocks unused.
    ASSERT_EQ(0, d4go(d, 1));
    std::string longer(4000, 'L');
    f4memoAssign(d4fieldJVB(d, 7), longer.c_str());
    ASSERT_EQ(0, d4flush(d));
    long memoBefore = fileSize(base("P.FPT"));
    ASSERT_EQ(0, d4pack(d));
    EXPECT_EQ(2, d4recCountDo(d));
    ASSERT_EQ(0, d4memoCompress(d));
    long memoAfter = fileSize(base("P.FPT"));
    EXPECT_LT(memoAfter, memoBefore);
    long dbfSize = fileSize(base("P.DBF"));
    // 32 header bytes, 256 for eight descriptors, the terminator, two records of 96 and the end
    // mark make 482 bytes.
    EXPECT_EQ(1 + 32 + 32 * 8 + 1 + 2 * d4recWidth_v(d), dbfSize);
    d4close(d);

    d = d4open(c, base("P").c_str());
    ASSERT_NE(nullptr, d);
    ASSERT_EQ(2, d4recCountDo(d));
    // Points into rows, so rows must stay as it is until the last check. After the pack old record
    // 3 is record 2.
    const Row* kept[] = {&rows[0], &rows[2]};
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(0, d4go(d, i + 1));
        EXPECT_EQ(kept[i]->id, fieldText(d, 1));
        EXPECT_EQ(0, d4deleted(d));
        FIELD4* m = d4fieldJVB(d, 7);
        std::string memo(f4memoPtr(m), f4memoLenVB(m));
        EXPECT_EQ(i == 0 ? longer : kept[i]->memo, memo);
        FIELD4* g = d4fieldJVB(d, 8);
        EXPECT_TRUE(kept[i]->blob == std::string(f4memoPtr(g), f4memoLenVB(g)));
    }
    // The compressed file holds exactly the live memos, each in whole 64-byte blocks.
    long blocks = 0;
    for (const Row* r : kept) {
        // Adding 63 before dividing rounds up to whole blocks, with 8 bytes of header per memo.
        // Record 1 takes 63 and 5 blocks, record 2 takes 79 and 24577, so the file should be 512 +
        // 24724 * 64 = 1582848 bytes.
        blocks += (8 + (r == &rows[0] ? longer.size() : r->memo.size()) + 63) / 64;
        blocks += r->blob.empty() ? 0 : (8 + r->blob.size() + 63) / 64;
    }
    EXPECT_EQ(512 + blocks * 64, memoAfter);
    d4close(d);
}

TEST_F(Engine, AFailedMemoCompressLeavesTheMemoFileOpenToOthers)
{
    DATA4* d = d4create(c, base("Q").c_str(), kAllTypes, nullptr);
    ASSERT_NE(nullptr, d);
    fill(d, sampleRows()[0]);
    // The new memo file cannot be made where a folder holds its name.
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(base("Q.FPT.tmp"))));
    EXPECT_LT(d4memoCompress(d), 0);

    // A second CODE4 plays another program. Its open succeeds only if the failed compress has let
    // go of the memo file.
    CODE4* other = d4init_v();
    code4autoOpen(other, 0);
    DATA4* o = d4open(other, base("Q").c_str());
    EXPECT_NE(nullptr, o);
    if (o) {
        ASSERT_EQ(0, d4go(o, 1));
        FIELD4* m = d4fieldJVB(o, 7);
        EXPECT_EQ(sampleRows()[0].memo, std::string(f4memoPtr(m), f4memoLenVB(m)));
    }
    // Undoing the second CODE4 also takes care of its table o, which is not closed by hand.
    code4initUndo(other);
    d4close(d);
}

TEST_F(Engine, AppendWritesOnlyTheRecordAndTheHeaderCount)
{
    const FIELD4INFO f[] = {{"A", 'C', 3, 0, 0}, {nullptr, 0, 0, 0, 0}};
    DATA4* d = d4create(c, base("A").c_str(), f, nullptr);
    ASSERT_NE(nullptr, d);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(0, d4appendStartVB(d, 0));
        f4assign(d4fieldJVB(d, 1), std::to_string(i).c_str());
        ASSERT_EQ(0, d4append(d));
    }
    ASSERT_EQ(0, d4flush(d));
    std::string s = readFile(base("A.DBF"));
    // The header is 32 + 32 + 1 = 65 bytes, then three records of four bytes and the end mark, 78
    // in all.
    ASSERT_EQ(65u + 3 * 4 + 1, s.size());
    EXPECT_EQ(3, s[4]);
    // A record is a blank flag, one digit and two padding blanks. Only one end mark may remain, so
    // an append has to write over the previous one.
    EXPECT_EQ(std::string(" 0   1   2  \x1A", 13), s.substr(65));
    char today[9];
    date4today(today);
    // The header keeps the year as a count from 1900, so 2024 is byte 124. The cast matters from
    // 2028 on, when the count passes 127.
    EXPECT_EQ(date4year_v(today) - 1900, static_cast<unsigned char>(s[1]));
    EXPECT_EQ(date4month_v(today), s[2]);
    EXPECT_EQ(date4day_v(today), s[3]);
    d4close(d);
}

TEST_F(Engine, FlushWithFileFlushReachesTheDisk)
{
    code4fileFlush(c, 1);
    DATA4* d = d4create(c, base("F").c_str(), kAllTypes, nullptr);
    ASSERT_NE(nullptr, d);
    fill(d, sampleRows()[0]);
    EXPECT_EQ(0, d4flush(d));
    ASSERT_EQ(0, d4go(d, 1));
    f4assign(d4fieldJVB(d, 1), "9999999");
    EXPECT_EQ(0, d4flush(d));
    // Drops the buffer and reads the record again, so the comparison sees what the flush wrote and
    // not the value still in memory.
    EXPECT_EQ(0, d4refreshRecord(d));
    EXPECT_EQ("9999999", fieldText(d, 1));
    d4close(d);
}

TEST_F(Engine, AFlushSyncsOnlyTheFilesWrittenSinceTheLastOne)
{
    code4fileFlush(c, 1);
    DATA4* d = d4create(c, base("FS").c_str(), kAllTypes, nullptr);
    ASSERT_NE(nullptr, d);
    fill(d, sampleRows()[0]);
    ASSERT_EQ(0, d4flush(d));
    // Nothing written since: no file goes to the device again.
    long before = engine::fileSyncCount();
    EXPECT_EQ(0, d4flush(d));
    EXPECT_EQ(before, engine::fileSyncCount());
    // A changed record: the table file (and what its change wrote) again, the rest not.
    ASSERT_EQ(0, d4go(d, 1));
    f4assign(d4fieldJVB(d, 1), "1234567");
    EXPECT_EQ(0, d4flush(d));
    const long afterChange = engine::fileSyncCount();
    // At least one more, because a change may have written to more than the table file.
    EXPECT_GE(afterChange, before + 1);
    EXPECT_EQ(0, d4flush(d));
    EXPECT_EQ(afterChange, engine::fileSyncCount());
    d4close(d);
    // Opened again, a flush syncs every file once: what an earlier descriptor wrote may
    // still be in the cache.
    d = d4open(c, base("FS").c_str());
    ASSERT_NE(nullptr, d);
    before = engine::fileSyncCount();
    EXPECT_EQ(0, d4flush(d));
    // A fresh open cannot tell what was synced before, so the first flush syncs without any change
    // having been made. The second one below must then add nothing.
    EXPECT_GT(engine::fileSyncCount(), before);
    before = engine::fileSyncCount();
    EXPECT_EQ(0, d4flush(d));
    EXPECT_EQ(before, engine::fileSyncCount());
    ASSERT_EQ(0, d4go(d, 1));
    EXPECT_EQ("1234567", fieldText(d, 1));
    d4close(d);
}

// A save of many tables leaves their syncs for later: its files, wherever they were
// flushed, go to the device in one sync of the file system they lie on.
TEST_F(Engine, FlushesLeftForLaterGoToTheDeviceInOneSync)
{
    // With 2 a flush only notes its files and code4syncNoted syncs them later; with 1 the flush
    // syncs at once.
    code4fileFlush(c, 2);
    std::vector<DATA4*> tables;
    for (const char* name : {"SA", "SB", "SC"}) {
        DATA4* d = d4create(c, base(name).c_str(), kAllTypes, nullptr);
        ASSERT_NE(nullptr, d);
        tables.push_back(d);
    }
    // Empties the list before counting starts, so the creates do not add to the figures below.
    ASSERT_EQ(0, code4syncNoted(c)); // what the creates wrote
    long before = engine::fileSyncCount();
    for (DATA4* d : tables) {
        fill(d, sampleRows()[0]);
        EXPECT_EQ(0, d4flush(d));
    }
    EXPECT_EQ(before, engine::fileSyncCount()); // noted only
    EXPECT_EQ(0, code4syncNoted(c));
    // Three tables with their memo files add just one to the count, since the sync covers the file
    // system and not single files.
    EXPECT_EQ(before + 1, engine::fileSyncCount());
    // Synced by it: a flush that syncs at once finds nothing left to sync.
    code4fileFlush(c, 1);
    for (DATA4* d : tables) EXPECT_EQ(0, d4flush(d));
    EXPECT_EQ(before + 1, engine::fileSyncCount());
    // A noted table that closes first is synced as it closes; nothing is left for later.
    code4fileFlush(c, 2);
    ASSERT_EQ(0, d4go(tables[0], 1));
    f4assign(d4fieldJVB(tables[0], 1), "7654321");
    EXPECT_EQ(0, d4flush(tables[0]));
    before = engine::fileSyncCount();
    // Closing cannot leave the sync for later, so it counts one here and code4syncNoted afterwards
    // finds nothing.
    d4close(tables[0]);
    EXPECT_EQ(before + 1, engine::fileSyncCount());
    EXPECT_EQ(0, code4syncNoted(c));
    EXPECT_EQ(before + 1, engine::fileSyncCount());
    d4close(tables[1]);
    d4close(tables[2]);
}

// The observer of the record writes hears of each write before its bytes reach the file,
// an append with the number it takes; a refusal writes nothing.
TEST_F(Engine, TheWriteObserverHearsOfEachWriteFirstAndCanRefuseIt)
{
    DATA4* d = d4create(c, base("OB").c_str(), kAllTypes, nullptr);
    ASSERT_NE(nullptr, d);
    fill(d, sampleRows()[0]);
    ASSERT_EQ(0, d4flush(d));
    // Carries the observer's notes and its answer. The callback is a lambda without captures and
    // reaches this only through the context pointer, so it must live as long as the observer is
    // registered.
    struct Heard {
        std::vector<std::pair<long, bool>> writes;
        std::vector<std::string> onDisk; // the record's first field on disk as it was told
        std::string path;
        bool refuse = false;
    } heard;
    heard.path = d->path();
    const WriteObserverScope observe(
        c,
        [](void* ctx, engine::Table& t, long rec, const char* image, bool append) {
            auto* h = static_cast<Heard*>(ctx);
            h->writes.emplace_back(rec, append);
            // The first byte of a record image is the deletion flag, so the ID starts at 1. The
            // image handed over must match the table's own buffer.
            EXPECT_EQ(std::string(image + 1, 7), std::string(t.record() + 1, 7));
            // Reads the file through a separate stream, so it sees what is on disk at the time of
            // the call and not the engine's buffer.
            std::ifstream f(h->path, std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
            // Offset of the record's first field within the data area. For record 2 that is 96 * 1
            // + 1 = 97.
            const auto at = static_cast<std::size_t>(t.recWidth()) * static_cast<std::size_t>(rec - 1) + 1;
            const std::size_t header = bytes.size() >= 10
                ? static_cast<unsigned char>(bytes[8]) | static_cast<unsigned char>(bytes[9]) << 8
                : 0;
            // The header is 289 bytes, so the ID of record 2 ends at 393. Before that append the
            // file has only 386 bytes, and the empty string shows that nothing was written yet.
            h->onDisk.push_back(bytes.size() >= header + at + 7 ? bytes.substr(header + at, 7) : std::string());
            // A code other than 0 refuses the write, and the flush or append then fails.
            return h->refuse ? engine::e4write : 0;
        },
        &heard);
    ASSERT_EQ(0, d4go(d, 1));
    f4assign(d4fieldJVB(d, 1), "1111111");
    EXPECT_EQ(0, d4flush(d));
    fill(d, sampleRows()[1]);
    ASSERT_EQ((std::vector<std::pair<long, bool>>{{1, false}, {2, true}}), heard.writes);
    EXPECT_EQ(sampleRows()[0].id, heard.onDisk[0]); // the old bytes still there
    EXPECT_EQ("", heard.onDisk[1]); // not appended yet
    heard.refuse = true;
    ASSERT_EQ(0, d4go(d, 1));
    f4assign(d4fieldJVB(d, 1), "2222222");
    EXPECT_LT(d4flush(d), 0);
    // Without clearing the changed flag, starting the append would try to write record 1 again and
    // be refused there.
    d4changedVB(d, 0); // the refused change given up
    ASSERT_EQ(0, d4appendStartVB(d, 0));
    EXPECT_LT(d4append(d), 0);
    // Taken out before the close, so neither the close nor the reopened table calls it.
    code4writeObserver(c, nullptr, nullptr);
    code4errorCode(c, 0);
    EXPECT_EQ(2, d4recCountDo(d));
    d4close(d);
    d = d4open(c, base("OB").c_str());
    ASSERT_NE(nullptr, d);
    ASSERT_EQ(0, d4go(d, 1));
    EXPECT_EQ("1111111", fieldText(d, 1));
    d4close(d);
}

TEST_F(Engine, AppendStartCanKeepTheMemosAsAnIndependentCopy)
{
    DATA4* d = d4create(c, base("K").c_str(), kAllTypes, nullptr);
    ASSERT_NE(nullptr, d);
    fill(d, sampleRows()[0]);
    // With 1 the new record starts with the memos of the current one. They must be copies: if both
    // records shared a block, the change below would show up in record 1.
    ASSERT_EQ(0, d4appendStartVB(d, 1));
    ASSERT_EQ(0, d4append(d));
    // Changing the copy leaves the original alone.
    f4memoAssign(d4fieldJVB(d, 7), "inna");
    ASSERT_EQ(0, d4flush(d));
    ASSERT_EQ(0, d4go(d, 1));
    EXPECT_EQ(sampleRows()[0].memo, std::string(f4memoPtr(d4fieldJVB(d, 7))));
    ASSERT_EQ(0, d4go(d, 2));
    EXPECT_STREQ("inna", f4memoPtr(d4fieldJVB(d, 7)));
    // Without the flag the memos of a new record start empty.
    ASSERT_EQ(0, d4appendStartVB(d, 0));
    ASSERT_EQ(0, d4append(d));
    EXPECT_EQ(0u, f4memoLenVB(d4fieldJVB(d, 7)));
    d4close(d);
}

TEST_F(Engine, SettingsReturnThePreviousValueAndMinusFiveOnlyReads)
{
    // These settings share one signature, so a table of function pointers can run the same steps
    // on them.
    struct {
        int (*fn)(CODE4*, int);
        int value;
    } cases[] = {{code4accessMode, 1}, {code4readOnly, 1},      {code4fileFlush, 1}, {code4lockAttempts, 2},
                 {code4lockDelay, 50}, {code4memSizeMemo, 128}, {code4errGo, 0},     {code4unlockAutoSetVB, 2}};
    for (auto& k : cases) {
        // -5 reads without changing. Setting returns the value held before, and the last call puts
        // that value back, so the cases leave the settings as they found them.
        int before = k.fn(c, -5);
        EXPECT_EQ(before, k.fn(c, k.value));
        EXPECT_EQ(k.value, k.fn(c, -5));
        EXPECT_EQ(k.value, k.fn(c, before));
    }
    EXPECT_STREQ("CDX", code4indexExtensionVB(c));
    EXPECT_EQ(0, code4errorCode(c, -5));
}

TEST_F(Engine, ReadOnlySingleOpenAndRemove)
{
    const FIELD4INFO f[] = {{"A", 'C', 3, 0, 0}, {"M", 'M', 10, 0, 0}, {nullptr, 0, 0, 0, 0}};
    DATA4* d = d4create(c, base("R").c_str(), f, nullptr);
    ASSERT_NE(nullptr, d);
    ASSERT_EQ(0, d4appendBlank(d));
    // Refused because d still has the table open and the fixture allows a single open.
    EXPECT_EQ(nullptr, d4open(c, base("R").c_str()));
    EXPECT_EQ(engine::e4open, code4errorCode(c, 0));
    d4close(d);
    code4readOnly(c, 1);
    d = d4open(c, base("R").c_str());
    ASSERT_NE(nullptr, d);
    // Read-only is taken from the setting at the time of the open. Turning it off now does not
    // make d writable, so the append below still gives e4write.
    code4readOnly(c, 0);
    ASSERT_EQ(0, d4top(d));
    EXPECT_EQ(engine::e4write, d4appendBlank(d));
    code4errorCode(c, 0);
    d4close(d);
    d = d4open(c, base("R").c_str());
    ASSERT_NE(nullptr, d);
    EXPECT_STREQ("R", d4alias(d));
    d4aliasSet(d, "INNY");
    EXPECT_STREQ("INNY", d4alias(d));
    // Removing also ends the use of d, so it is not closed afterwards. fileSize gives -1 for a
    // file that is gone.
    ASSERT_EQ(0, d4remove(d));
    EXPECT_EQ(-1, fileSize(base("R.DBF")));
    EXPECT_EQ(-1, fileSize(base("R.FPT")));
}

TEST_F(Engine, OtherFieldTypesArePassedThrough)
{
    const FIELD4INFO f[] = {{"A", 'C', 3, 0, 0}, {"X", 'Y', 8, 4, 0}, {nullptr, 0, 0, 0, 0}};
    DATA4* d = d4create(c, base("Y").c_str(), f, nullptr);
    ASSERT_NE(nullptr, d);
    ASSERT_EQ(0, d4appendStartVB(d, 0));
    // The bytes go in and come out without conversion, and type, width and decimals survive the
    // reopen even though the sample tables have no such field.
    f4assignNVB(d4fieldJVB(d, 2), "\x01\x02\x03\x04\x05\x06\x07\x08", 8);
    ASSERT_EQ(0, d4append(d));
    d4close(d);
    d = d4open(c, base("Y").c_str());
    ASSERT_NE(nullptr, d);
    EXPECT_EQ('Y', f4type(d4fieldJVB(d, 2)));
    EXPECT_EQ(4, f4decimals(d4fieldJVB(d, 2)));
    ASSERT_EQ(0, d4top(d));
    EXPECT_EQ(std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8), fieldText(d, 2));
    d4close(d);
}

TEST_F(Engine, AnAppendStopsWhenTheChangedRecordCannotBeWritten)
{
    const FIELD4INFO f[] = {{"A", 'C', 3, 0, 0}, {nullptr, 0, 0, 0, 0}};
    DATA4* d = d4create(c, base("W").c_str(), f, nullptr);
    ASSERT_NE(nullptr, d);
    ASSERT_EQ(0, d4appendBlank(d));
    // Another workstation holds record 1.
    CODE4* other = d4init_v();
    code4autoOpen(other, 0);
    DATA4* o = d4open(other, base("W").c_str());
    ASSERT_NE(nullptr, o);
    ASSERT_EQ(0, d4lock(o, 1));

    ASSERT_EQ(0, d4go(d, 1));
    f4assign(d4fieldJVB(d, 1), "xyz");
    // The append has to save the changed record 1 before it can use the buffer for a new one. The
    // lock stops that save, and its code is passed back.
    EXPECT_EQ(50, d4append(d)); // the change of record 1 cannot be written first
    EXPECT_EQ(1, d4recCountDo(d)); // and nothing was appended in its place
    EXPECT_EQ(1, d4recNo(d));
    // Nor does a blank append wipe the change it could not write.
    EXPECT_EQ(50, d4appendBlank(d));
    EXPECT_EQ(1, d4recCountDo(d));
    EXPECT_EQ("xyz", fieldText(d, 1));
    // Undoing the other CODE4 releases its lock, so the change still waiting in the buffer can now
    // be written.
    code4initUndo(other);
    EXPECT_EQ(0, d4flush(d));
    EXPECT_EQ(0, d4go(d, 1));
    EXPECT_EQ("xyz", fieldText(d, 1));
}

TEST_F(Engine, SingleProcessLocksAndPendingList)
{
    const FIELD4INFO f[] = {{"A", 'C', 3, 0, 0}, {nullptr, 0, 0, 0, 0}};
    DATA4* d = d4create(c, base("L").c_str(), f, nullptr);
    ASSERT_NE(nullptr, d);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(0, d4appendBlank(d));
    EXPECT_EQ(0, d4lock(d, 2));
    EXPECT_EQ(1, d4lockTest(d, 2));
    EXPECT_EQ(0, d4lockTest(d, 1));
    // d4lockAdd puts a record on the pending list, and code4lock then takes the listed locks
    // together. The lock on record 2 was taken directly.
    EXPECT_EQ(0, d4lockAdd(d, 1));
    EXPECT_EQ(0, d4lockAdd(d, 3));
    EXPECT_EQ(0, code4lock(c));
    EXPECT_EQ(1, d4lockTest(d, 1));
    EXPECT_EQ(1, d4lockTest(d, 3));
    // Drops the table's locks at once, also the one on record 2 that did not come through the
    // list.
    EXPECT_EQ(0, d4unlock(d));
    EXPECT_EQ(0, d4lockTest(d, 2));
    EXPECT_EQ(0, d4lockAll(d));
    EXPECT_EQ(1, d4lockTest(d, 3));
    EXPECT_EQ(0, code4unlock(c));
    EXPECT_EQ(0, d4lockTest(d, 3));
    d4close(d);
}

TEST_F(Engine, DateAndCopyHelpers)
{
    EXPECT_EQ(2024, date4year_v("20240229"));
    EXPECT_EQ(2, date4month_v("20240229"));
    EXPECT_EQ(29, date4day_v("20240229"));
    // A blank date has no digits and gives year 0.
    EXPECT_EQ(0, date4year_v("        "));
    char buf[9];
    date4today(buf);
    EXPECT_EQ(8u, std::strlen(buf));
    char dst[4];
    // The size includes the terminator, so 4 leaves room for three characters, and the return
    // value is the count copied.
    EXPECT_EQ(3u, u4ncpy(dst, "abcdef", 4));
    EXPECT_STREQ("abc", dst);
    u4memCpy(dst, "xyz", 3);
    EXPECT_EQ('x', dst[0]);
}

// Null handles must come back as an error code, a null pointer, a zero length or an empty string,
// depending on what the call returns.
TEST_F(Engine, NullObjectsDoNotCrash)
{
    EXPECT_EQ(engine::e4parm, d4top(nullptr));
    EXPECT_EQ(nullptr, d4fieldJVB(nullptr, 1));
    EXPECT_EQ(0, f4len(nullptr));
    EXPECT_STREQ("", f4memoPtr(nullptr));
    EXPECT_EQ(engine::e4parm, code4errorCode(nullptr, 0));
    EXPECT_EQ(nullptr, d4open(c, nullptr));
}

namespace {

TEST_F(Engine, RecordReadsAreCountedOncePerRecordLandedOn)
{
    DATA4* d = d4create(c, base("LICZ").c_str(), kAllTypes, nullptr);
    ASSERT_NE(nullptr, d);
    for (const Row& r : sampleRows()) fill(d, r);
    // Flushed first, so no write is pending when the counting starts.
    ASSERT_EQ(0, d4flush(d));
    const long before = engine::recordReadCount();
    ASSERT_EQ(0, d4go(d, 2));
    EXPECT_EQ(before + 1, engine::recordReadCount());
    // Moves from record 2 to 3 and lands on one record, so it adds one read.
    ASSERT_EQ(0, d4skip(d, 1));
    EXPECT_EQ(before + 2, engine::recordReadCount());
    d4skip(d, 5); // past the end: no record is read
    EXPECT_EQ(before + 2, engine::recordReadCount());
}

} // namespace
