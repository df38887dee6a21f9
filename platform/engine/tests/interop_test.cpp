// Outside readers agree with the engine: python3-dbfread and the Perl XBase module read
// the tables we write, we read a FoxPro table with memos written by python3-dbf, and a
// table laid out as Clipper-family engines write it (padding after the header).

#include "platform/engine/c4.h"
#include "platform/engine/file.h"
#include "platform/text/cp1250.h"

#include "test_util.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <vector>

using namespace enginetest;

namespace {

// Turns a UTF-8 source literal into the single-byte cp1250 form that the table stores. A letter
// such as ż takes two bytes in the source and one in the result, so field widths have to be
// counted on the converted string.
std::string cp(const char* utf8)
{
    QByteArray b = cp1250::fromUnicode(QString::fromUtf8(utf8));
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

// Runs a program with arguments (no shell) and returns its standard output.
std::string run(const std::vector<std::string>& args, int* status)
{
    int pipefd[2];
    if (pipe(pipefd) != 0) return {};
    pid_t pid = fork();
    // The child's stderr is not redirected, so a script's error messages appear in the test's own
    // stderr and never in the returned string.
    if (pid == 0) {
        dup2(pipefd[1], 1);
        // Descriptor 1 now refers to the pipe, so both original descriptors can go; a write end
        // left open would be passed on to the program.
        close(pipefd[0]);
        close(pipefd[1]);
        std::vector<char*> argv;
        // execv wants non-const pointers. They point into args, which stays alive until the
        // process image is replaced.
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // execv does not search PATH, which is why callers pass a full path as the first argument.
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied
        // from the test process, and 127 makes the caller's exit status check fail.
        _exit(127);
    }
    // The parent has to drop its write end before reading, otherwise read would never report end
    // of file after the child exits.
    close(pipefd[1]);
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = read(pipefd[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    close(pipefd[0]);
    int st = 0;
    // Waiting comes after the output is drained: a child with more output than the pipe holds
    // would block in write while the parent blocked here.
    waitpid(pid, &st, 0);
    *status = st;
    return out;
}

// Lower-case digits match Python's bytes.hex() and Perl's unpack 'H*', so the lines can be
// compared as text: "Plain" gives 506c61696e.
std::string hex(const std::string& s)
{
    static const char* d = "0123456789abcdef";
    std::string o;
    // The unsigned type matters for bytes from 0x80 up, which as signed values could give a
    // negative index: 0xB9 yields d[11] and d[9], "b9".
    for (unsigned char c : s) {
        o += d[c >> 4];
        o += d[c & 15];
    }
    return o;
}

// Strips the padding of fixed-width fields, blanks or zero bytes, at the end only. It is applied
// to expected and stored text alike so that width plays no part in the comparison.
std::string rtrim(std::string s)
{
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
    return s;
}

// Length and a position-dependent checksum, computed the same way by the readers.
std::string digest(const std::string& s)
{
    // Unsigned 32-bit arithmetic wraps by itself, where the Python script masks and the Perl
    // script takes a remainder. "ab" gives 97 * 31 + 98 = 3105, so "2:3105"; an empty string gives
    // "0:0", the same as a missing memo in the scripts.
    uint32_t h = 0;
    for (unsigned char c : s) h = h * 31u + c;
    return std::to_string(s.size()) + ":" + std::to_string(h);
}

std::string blob(std::size_t n)
{
    std::string s(n, '\0');
    // 7919 is odd, so the 256 bytes of one block all differ, and i >> 8 shifts each following
    // block by one: byte 0 is 0, byte 1 is 239, byte 256 is 1. A misplaced block thus changes the
    // content, and the zero bytes expose code that treats a memo as a C string.
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7919u + (i >> 8)) & 0xFF);
    return s;
}

// One record in memory, before padding. The date is YYYYMMDD or empty, and memo and bin are byte
// strings of their own length that may hold zeros.
struct Row {
    std::string id, name;
    double price, qty;
    std::string date;
    char flag;
    std::string memo, bin;
    bool deleted;
};

std::vector<Row> rows()
{
    // The rows sit on the limits: 999999.99 fills the nine characters of CENA, 123456.789 the ten
    // of ILOSC, and there are an empty name, date and memo, a leap day, a line break in a memo, a
    // one-byte blob and one of 1.5 MB. Deleted rows alternate with live ones.
    return {
        {"0000001", cp("Zażółć gęślą jaźń"), 12.5, 1.25, "20240229", 'T', cp("Notatka ąćęłńóśźż\r\nDruga linia"),
         blob(300), false},
        {"0000002", cp("ŁÓDŹ – Świętokrzyska"), -3.75, -0.001, "", 'F', "", "", true},
        {"0000003", "Plain", 0, 123456.789, "19991231", 'F', std::string(5000, 'x'), blob(1536 * 1024), false},
        {"0000004", "", 999999.99, 0, "20000101", 'T', cp("krótko"), blob(1), true},
    };
}

std::string expected(const std::vector<Row>& rs)
{
    std::string out;
    // Live rows come first and deleted ones second, the order in which both scripts print:
    // 0000001, 0000003, 0000002, 0000004.
    for (int pass = 0; pass < 2; ++pass) {
        for (const Row& r : rs) {
            if (r.deleted != (pass == 1)) continue;
            char num[64];
            // Both numbers get three decimals whatever the field's own count, as in the scripts,
            // so 12.5 becomes 12.500.
            std::snprintf(num, sizeof num, "%.3f|%.3f", r.price, r.qty);
            out += std::string(r.deleted ? "D" : "L") + "|" + hex(rtrim(r.id)) + "|" + hex(rtrim(r.name)) + "|" + num
                + "|" + r.date + "|" + std::string(1, r.flag) + "|" + digest(r.memo) + "|" + digest(r.bin) + "\n";
        }
    }
    return out;
}

// The order gives the field numbers 1 to 8 used by appendRows and the order of values in the Perl
// script, while the Python script goes by name. The entry with a null name ends the list.
const FIELD4INFO kFields[] = {{"ID", 'C', 7, 0, 0},     {"NAZWA", 'C', 40, 0, 0}, {"CENA", 'N', 9, 2, 0},
                              {"ILOSC", 'N', 10, 3, 0}, {"DATA", 'D', 8, 0, 0},   {"AKTYWNY", 'L', 1, 0, 0},
                              {"OPIS", 'M', 10, 0, 0},  {"OBRAZ", 'G', 10, 0, 0}, {nullptr, 0, 0, 0, 0}};

// TID has no filter, so deleted records stay in it and can be found by ID; TNAZWA leaves them out.
const TAG4INFO kTags[] = {{"TID", "ID", nullptr, 0, 0},
                          {"TNAZWA", "UPPER(NAZWA)", ".NOT. DELETED()", 0, 0},
                          {nullptr, nullptr, nullptr, 0, 0}};

// A failed ASSERT leaves this function only, and the caller carries on with its next statement.
void appendRows(DATA4* d, const std::vector<Row>& rs)
{
    for (const Row& r : rs) {
        ASSERT_EQ(0, d4appendStartVB(d, 0));
        // Blanking and recalling come before the assignments, so each record starts empty and
        // unmarked, even right after a deleted row.
        d4blank(d);
        d4recall(d);
        f4assign(d4fieldJVB(d, 1), r.id.c_str());
        f4assignNVB(d4fieldJVB(d, 2), r.name.data(), static_cast<int>(r.name.size()));
        f4assignDouble(d4fieldJVB(d, 3), r.price);
        f4assignDouble(d4fieldJVB(d, 4), r.qty);
        f4assign(d4fieldJVB(d, 5), r.date.c_str());
        f4assignNVB(d4fieldJVB(d, 6), &r.flag, 1);
        // Memos go in with an explicit length, since blob data starts with a zero byte and would
        // end there as a C string.
        f4memoAssignN(d4fieldJVB(d, 7), r.memo.data(), r.memo.size());
        f4memoAssignN(d4fieldJVB(d, 8), r.bin.data(), r.bin.size());
        if (r.deleted) d4delete(d);
        ASSERT_EQ(0, d4append(d));
    }
}

void writeTable(CODE4* c, const std::string& base, const TAG4INFO* tags = nullptr)
{
    DATA4* d = d4create(c, base.c_str(), kFields, tags);
    ASSERT_NE(nullptr, d);
    appendRows(d, rows());
    // The table is closed before anyone else opens it, so the outside readers work from the
    // finished files.
    ASSERT_EQ(0, d4close(d));
}

// The generator of Clipper-family tables: a table of ours with its memos and structural
// index takes that engine's header layout, the descriptors' terminator followed by
// padding (a 0x00 where Clipper writes it) up to a header length that many bytes longer.
// The memo and index files stay as they are: they hold block and record numbers, not
// offsets in the table.
void padHeader(const std::string& path, int padding)
{
    std::string b = readFile(path);
    auto* h = reinterpret_cast<unsigned char*>(b.data());
    const int len = engine::le16(h + 8);
    // The padding goes between the descriptors' terminator and the first record. With eight fields
    // the header is 32 + 8 * 32 + 1 = 289 bytes, so padding of 1 makes it 290.
    b.insert(static_cast<std::size_t>(len), static_cast<std::size_t>(padding), '\0');
    // The pointer is taken again because the insert may have moved the string's buffer; h must not
    // be used past that point.
    engine::putLe16(reinterpret_cast<unsigned char*>(b.data()) + 8, static_cast<uint16_t>(len + padding));
    writeFile(path, b);
}

// Prints the line format of expected(). Strict decoding turns a byte outside cp1250 into a failed
// exit instead of a replaced character.
const char* kDbfread = R"PY(
import sys, dbfread
t = dbfread.DBF(sys.argv[1], encoding='cp1250', char_decode_errors='strict')
def dig(b):
    h = 0
    for c in b:
        h = (h * 31 + c) & 0xFFFFFFFF
    return '%d:%d' % (len(b), h)
def mem(v):
    if v is None: return b''
    if isinstance(v, str): return v.encode('cp1250')
    return bytes(v)
def line(tag, r):
    d = r['DATA']
    lg = {True: 'T', False: 'F', None: '?'}[r['AKTYWNY']]
    return '|'.join([tag, r['ID'].encode('cp1250').hex(), r['NAZWA'].encode('cp1250').hex(),
                     '%.3f' % r['CENA'], '%.3f' % r['ILOSC'], d.strftime('%Y%m%d') if d else '',
                     lg, dig(mem(r['OPIS'])), dig(mem(r['OBRAZ']))])
for r in t.records: print(line('L', r))
for r in t.deleted: print(line('D', r))
)PY";

// Sorts each line into one of two buffers by its deletion flag, so the output order matches
// expected(). Records are counted from 0 here, and undefined values become empty strings.
const char* kXBase = R"PL(
use strict; use XBase;
my $t = XBase->new($ARGV[0]) or die XBase->errstr;
sub dig { my $s = shift; $s = '' unless defined $s; my $h = 0;
  for my $c (unpack('C*', $s)) { $h = ($h * 31 + $c) % 4294967296; } return length($s) . ':' . $h; }
my @out = ('', '');
for my $i (0 .. $t->last_record) {
  my ($del, $id, $name, $cena, $ilosc, $data, $akt, $opis, $obraz) = $t->get_record($i);
  $id = '' unless defined $id; $name = '' unless defined $name; $id =~ s/\s+$//; $name =~ s/\s+$//;
  my $lg = !defined $akt ? '?' : ($akt ? 'T' : 'F');
  $data = '' unless defined $data; $data =~ s/\s+//g;
  my $l = join('|', $del ? 'D' : 'L', unpack('H*', $id), unpack('H*', $name),
    sprintf('%.3f', $cena), sprintf('%.3f', $ilosc), $data, $lg, dig($opis), dig($obraz));
  $out[$del ? 1 : 0] .= "$l\n";
}
print $out[0], $out[1];
)PL";

class Interop : public ::testing::Test {
protected:
    void SetUp() override
    {
        c = d4init_v();
        // Set before a test creates a table, because a memo file takes its block size when it is
        // made.
        code4memSizeMemo(c, 64);
    }
    // Runs before the fixture's members are destroyed, so the engine lets go of its files while
    // dir still exists.
    void TearDown() override { code4initUndo(c); }
    TempDir dir;
    CODE4* c = nullptr;
};

} // namespace

TEST_F(Interop, DbfreadReadsOurTable)
{
    writeTable(c, dir.file("TOWARY"));
    int st = 0;
    std::string out = run({"/usr/bin/python3", "-c", kDbfread, dir.file("TOWARY.DBF")}, &st);
    ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << out;
    EXPECT_EQ(expected(rows()), out);
}

TEST_F(Interop, PerlXBaseReadsOurTable)
{
    writeTable(c, dir.file("TOWARY"));
    int st = 0;
    std::string out = run({"/usr/bin/perl", "-e", kXBase, dir.file("TOWARY.DBF")}, &st);
    ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << out;
    EXPECT_EQ(expected(rows()), out);
}

TEST_F(Interop, WeReadATableWrittenByPythonDbf)
{
    const char* script = R"PY(
import sys, dbf, datetime
t = dbf.Table(sys.argv[1], 'name C(25); cena N(9,2); data D; ok L; opis M', dbf_type='fp', codepage='cp1250')
t.open(dbf.READ_WRITE)
t.append(('Zażółć gęślą jaźń', -12.5, datetime.date(2024, 2, 29), True, 'Pierwsza notatka: ąćęłńóśźż ' * 10))
t.append(('drugi', 3, None, False, ''))
t.append(('trzeci', 1234.56, datetime.date(1999, 12, 31), None, 'x' * 3000))
with t[1] as r:
    dbf.delete(r)
t.close()
)PY";
    int st = 0;
    std::string out = run({"/usr/bin/python3", "-c", script, dir.file("PYT.dbf")}, &st);
    ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << out;
    // The name has no extension and the file on disk ends in lower-case .dbf, unlike the .DBF of
    // our own tables, so the engine must find that spelling too.
    DATA4* d = d4open(c, dir.file("PYT").c_str());
    ASSERT_NE(nullptr, d) << code4errorCode(c, 0);
    ASSERT_EQ(5, d4numFields(d));
    ASSERT_EQ(3, d4recCountDo(d));
    auto text = [&](int n) {
        FIELD4* f = d4fieldJVB(d, n);
        return rtrim(std::string(f4ptr(f), static_cast<std::size_t>(f4len(f))));
    };
    ASSERT_EQ(0, d4top(d));
    EXPECT_EQ(cp("Zażółć gęślą jaźń"), text(1));
    EXPECT_DOUBLE_EQ(-12.5, f4double(d4fieldJVB(d, 2)));
    EXPECT_EQ("20240229", text(3));
    EXPECT_EQ("T", text(4));
    std::string memo;
    for (int i = 0; i < 10; ++i) memo += cp("Pierwsza notatka: ąćęłńóśźż ");
    FIELD4* m = d4fieldJVB(d, 5);
    EXPECT_EQ(memo, std::string(f4memoPtr(m), f4memoLenVB(m)));
    EXPECT_EQ(0, d4deleted(d));
    ASSERT_EQ(0, d4skip(d, 1));
    EXPECT_EQ("drugi", text(1));
    EXPECT_EQ(0u, f4memoLenVB(m));
    // The skip stops on the deleted record and reports its mark instead of passing over it.
    EXPECT_EQ(1, d4deleted(d));
    ASSERT_EQ(0, d4skip(d, 1));
    EXPECT_DOUBLE_EQ(1234.56, f4double(d4fieldJVB(d, 2)));
    EXPECT_EQ(std::string(3000, 'x'), std::string(f4memoPtr(m), f4memoLenVB(m)));
    // And our appends to its file are read back by it.
    ASSERT_EQ(0, d4appendStartVB(d, 0));
    d4blank(d);
    d4recall(d);
    f4assign(d4fieldJVB(d, 1), "czwarty");
    f4memoAssign(m, "dopisane");
    ASSERT_EQ(0, d4append(d));
    // Closing comes before the script below opens the same file.
    d4close(d);
    const char* check = R"PY(
import sys, dbf
t = dbf.Table(sys.argv[1]); t.open()
r = t[3]; print(r.name.strip(), r.opis.strip(), len(t))
)PY";
    out = run({"/usr/bin/python3", "-c", check, dir.file("PYT.dbf")}, &st);
    ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << out;
    // The script's index 3 is the fourth record, and its count of 4 includes the deleted one.
    EXPECT_EQ("czwarty dopisane 4\n", out);
}

TEST_F(Interop, ATableWithPaddingAfterItsHeaderReadsTakesAppendsAndKeepsItsIndex)
{
    const std::vector<Row> added = {
        {"0000005", cp("Dopisany – śliwka"), 7.25, 3, "20250102", 'T', cp("nowa notatka ęą"), blob(700), false},
        {"0000006", cp("Usunięty"), 1, 1, "", 'F', "", blob(70), true},
    };
    std::vector<Row> all = rows();
    all.insert(all.end(), added.begin(), added.end());
    auto text = [](DATA4* d, int n) {
        FIELD4* f = d4fieldJVB(d, n);
        return rtrim(std::string(f4ptr(f), static_cast<std::size_t>(f4len(f))));
    };
    auto memo = [](DATA4* d, int n) {
        FIELD4* f = d4fieldJVB(d, n);
        return std::string(f4memoPtr(f), f4memoLenVB(f));
    };
    // Every record read where the header length puts it, and found through the index.
    auto expectRows = [&](DATA4* d, const std::vector<Row>& rs, int padding) {
        ASSERT_EQ(static_cast<long>(rs.size()), d4recCountDo(d)) << padding;
        for (std::size_t i = 0; i < rs.size(); ++i) {
            const Row& r = rs[i];
            // Record numbers start at 1, the vector at 0.
            ASSERT_EQ(0, d4go(d, static_cast<long>(i + 1))) << padding;
            EXPECT_EQ(rtrim(r.id), text(d, 1)) << padding << " " << i;
            EXPECT_EQ(rtrim(r.name), text(d, 2)) << padding << " " << i;
            EXPECT_DOUBLE_EQ(r.price, f4double(d4fieldJVB(d, 3))) << padding << " " << i;
            EXPECT_EQ(r.date, text(d, 5)) << padding << " " << i;
            EXPECT_EQ(r.memo, memo(d, 7)) << padding << " " << i;
            EXPECT_EQ(r.bin, memo(d, 8)) << padding << " " << i;
            EXPECT_EQ(r.deleted ? 1 : 0, d4deleted(d)) << padding << " " << i;
        }
        // Seeking every ID, deleted rows included, works because TID has no filter; the record
        // number shows that the key leads to the right row.
        d4tagSelect(d, d4tag(d, "TID"));
        for (std::size_t i = 0; i < rs.size(); ++i) {
            EXPECT_EQ(0, d4seek(d, rs[i].id.c_str())) << padding << " " << rs[i].id;
            EXPECT_EQ(static_cast<long>(i + 1), d4recNo(d)) << padding << " " << rs[i].id;
        }
        d4tagSelect(d, nullptr);
        EXPECT_EQ(0, d4check(d)) << padding;
    };
    // One byte (Clipper), the size of the Visual FoxPro backlink area, and more.
    for (int padding : {1, 263, 600}) {
        const std::string base = dir.file("CLIP" + std::to_string(padding));
        writeTable(c, base, kTags);
        const long written = fileSize(base + ".DBF");
        padHeader(base + ".DBF", padding);
        DATA4* d = d4open(c, base.c_str());
        ASSERT_NE(nullptr, d) << padding << " " << code4errorCode(c, 0);
        ASSERT_NE(nullptr, d4tag(d, "TNAZWA")) << padding; // the structural index came with it
        expectRows(d, rows(), padding);
        // The index is open during these appends, so both tags have to take the new keys; the
        // reopening below then checks what reached the disk.
        appendRows(d, added);
        ASSERT_EQ(0, d4close(d));

        d = d4open(c, base.c_str());
        ASSERT_NE(nullptr, d) << padding << " " << code4errorCode(c, 0);
        expectRows(d, all, padding);
        ASSERT_EQ(0, d4close(d));
        // The header kept its padding; the appended records stand where others read them.
        const std::string bytes = readFile(base + ".DBF");
        const auto* h = reinterpret_cast<const unsigned char*>(bytes.data());
        const int recLen = engine::le16(h + 10);
        const int headerLen = engine::le16(h + 8);
        // The file may grow by the padding and two records only. A record is 1 + 7 + 40 + 9 + 10 +
        // 8 + 1 + 10 + 10 = 96 bytes, so padding of 1 adds 193.
        EXPECT_EQ(written + padding + 2 * recLen, static_cast<long>(bytes.size())) << padding;
        // With a header of 289 bytes before padding, this is offset 288, where the terminator
        // stood from the start.
        EXPECT_EQ('\r', bytes[static_cast<std::size_t>(headerLen - padding - 1)]) << padding;
        EXPECT_EQ(std::string(static_cast<std::size_t>(padding), '\0'),
                  bytes.substr(static_cast<std::size_t>(headerLen - padding), static_cast<std::size_t>(padding)))
            << padding;
        int st = 0;
        std::string out = run({"/usr/bin/python3", "-c", kDbfread, base + ".DBF"}, &st);
        ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << out;
        EXPECT_EQ(expected(all), out) << padding;
    }
}
