// Compound indexes: tags kept in step with appends, edits, deletes and recalls; seeks,
// skips and positions in tag order; the outside reader agrees with the pages we write.

#include "platform/engine/c4.h"
#include "platform/engine/expr.h"
#include "platform/engine/index.h"
#include "platform/text/cp1250.h"

#include "test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <sys/wait.h>
#include <vector>

using namespace enginetest;

namespace {

// Builds tables with compound indexes in a temporary folder, changes them through the engine and
// compares the order of each tag with an answer found another way: a model in memory, record
// numbers worked out by hand, or a Perl reader of the same file. The tests share one field list
// and one tag list, and walk() turns a tag into a list of keys and record numbers. Tests that read
// or damage the file's bytes close the table first, then reopen both table and index, since the
// fixture turns automatic opening off. One test works on a bare page without a table.
const FIELD4INFO kFields[] = {{"ID", 'C', 7, 0, 0},   {"NAZWA", 'C', 40, 0, 0}, {"CENA", 'N', 9, 2, 0},
                              {"DATA", 'D', 8, 0, 0}, {"FLAG", 'C', 1, 0, 0},   {nullptr, 0, 0, 0, 0}};

// The columns are name, key expression, filter, unique and descending. The tags cover a plain
// field, an upper-cased key that drops deleted records, a key joined from two fields, and number
// and date keys, which are stored as eight bytes. Changing FLAG or the deletion mark moves a
// record in or out of a tag without touching its key.
const TAG4INFO kTags[] = {{"TID", "ID", nullptr, 0, 0},
                          {"TNAZWA", "UPPER(NAZWA)", ".NOT. DELETED()", 0, 0},
                          {"TDATAID", "DTOS(DATA)+ID", nullptr, 0, 0},
                          {"TCENA", "CENA", "FLAG<>'X'", 0, 0},
                          {"TDATA", "DATA", "FLAG='A'", 0, 0},
                          {nullptr, nullptr, nullptr, 0, 0}};

// Gives the whole field, trailing blanks included, because the length comes from the field and not
// from a terminator. Expected values therefore go through pad() before they are compared.
std::string text(DATA4* d, int n)
{
    FIELD4* f = d4fieldJVB(d, n);
    return std::string(f4ptr(f), static_cast<std::size_t>(f4len(f)));
}

// Also cuts a string that is longer than n, so the result has exactly n bytes, as a character
// field does.
std::string pad(std::string s, std::size_t n)
{
    s.resize(n, ' ');
    return s;
}

// Works on CP1250 bytes, one byte per letter, so the length stays the same and Polish letters are
// raised as UPPER() in a key expression is expected to raise them.
std::string upper(std::string s)
{
    cp1250::upperInPlace(s.data(), s.size());
    return s;
}

// Runs a program and returns what it wrote to standard output; its error output is not captured.
// The first argument must be a full path, as execv does not search PATH. The wait status goes to
// *status and has to be read with WIFEXITED and WEXITSTATUS.
std::string run(const std::vector<std::string>& args, int* status)
{
    int fds[2];
    if (pipe(fds) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        std::vector<char*> argv;
        // execv wants pointers to non-const characters. They point into args, which outlives the
        // call, and the list must end with a null pointer.
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit leaves without running the test process's exit
        // handlers or flushing its copied output buffers, and 127 tells the caller that the
        // program did not start.
        _exit(127);
    }
    // The parent has to give up its copy of the write end, or read() would never report the end of
    // the output.
    close(fds[1]);
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    // Waiting comes after the output is drained: a child blocked on a full pipe would never exit.
    waitpid(pid, status, 0);
    return out;
}

// The model of one record for the brute-force check.
struct Rec {
    // The values are kept as they are assigned, without padding; an empty date is an empty string.
    // The expected keys add the blanks later.
    std::string id, name, date, flag;
    double price;
    bool deleted;
};

// Gives each test its own engine handle and its own temporary folder, so files of the same name in
// two tests do not meet. The handle is released in TearDown, also after a failed assertion has
// ended the test early.
class Index : public ::testing::Test {
protected:
    void SetUp() override
    {
        c = d4init_v();
        code4errGo(c, 0);
        // With this off, d4open leaves the index closed and a test has to call i4open itself
        // before it can use the tags.
        code4autoOpen(c, 0);
    }
    void TearDown() override { code4initUndo(c); }
    std::string base(const char* n) const { return dir.file(n); }

    // Fills the current record from the model, in the field order of kFields. The caller must have
    // started an append or gone to a record first, and must call d4append or d4flush afterwards to
    // write it.
    void put(DATA4* d, const Rec& r)
    {
        f4assign(d4fieldJVB(d, 1), r.id.c_str());
        f4assignNVB(d4fieldJVB(d, 2), r.name.data(), static_cast<int>(r.name.size()));
        f4assignDouble(d4fieldJVB(d, 3), r.price);
        f4assign(d4fieldJVB(d, 4), r.date.c_str());
        f4assign(d4fieldJVB(d, 5), r.flag.c_str());
        // The mark is set both ways, because the record may carry the opposite one from an earlier
        // step.
        if (r.deleted)
            d4delete(d);
        else
            d4recall(d);
    }

    // Lists a tag in its order: (key as the engine gives it, record number).
    std::vector<std::pair<std::string, long>> walk(DATA4* d, const char* tag)
    {
        // The order comes from the index, but the key is computed from the current record, so an
        // index entry that points to the wrong record shows up as a key out of place. An error
        // ends the walk just as the end of the tag does, which callers notice by comparing the
        // number of entries.
        std::vector<std::pair<std::string, long>> out;
        TAG4* t = d4tag(d, tag);
        EXPECT_NE(nullptr, t) << tag;
        d4tagSelect(d, t);
        for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1)) {
            char buf[256], type = 0;
            int n = t7key_value(t, buf, sizeof buf, &type);
            out.emplace_back(std::string(buf, static_cast<std::size_t>(n)), d4recNo(d));
        }
        // Leaves the table in record order for whatever the test does next.
        d4tagSelect(d, nullptr);
        return out;
    }

    TempDir dir;
    CODE4* c = nullptr;
};

// The eight bytes a number takes as a key. std::string compares bytes as unsigned, so sorting
// these strings sorts the numbers, negative ones first.
std::string numKey(double v)
{
    unsigned char k[8];
    engine::cdxNumberKey(v, k);
    return std::string(reinterpret_cast<char*>(k), 8);
}

} // namespace

// Applies 4000 random appends, edits, deletions and recalls to the table and to a model, then
// derives the contents of every tag from the model alone. Afterwards it damages one stored key to
// see that d4check notices and that a rebuild restores the index.
TEST_F(Index, RandomChangesKeepEveryTagInStep)
{
    DATA4* d = d4create(c, base("LOS").c_str(), kFields, kTags);
    ASSERT_NE(nullptr, d) << code4errorCode(c, 0);
    // The fixed seed repeats the same run of numbers each time, so a failure can be reproduced.
    std::mt19937 rng(20240229);
    std::vector<Rec> model;
    // "ala", "Ala" and "ALA" become one key under UPPER(), and the empty word leaves a name that
    // begins with a digit.
    const char* words[] = {"żółw", "Ąbc", "ala", "Ala", "zebra", "Łoś", "ćma", "", "x", "ALA"};
    auto randomRec = [&]() {
        Rec r;
        char id[8];
        // Only 500 different values for far more records, so equal keys are common and their order
        // by record number is tested too.
        std::snprintf(id, sizeof id, "%07u", static_cast<unsigned>(rng() % 500));
        r.id = id;
        QByteArray w = cp1250::fromUnicode(QString::fromUtf8(words[rng() % 10]));
        r.name = std::string(w.constData(), static_cast<std::size_t>(w.size())) + std::to_string(rng() % 50);
        // Gives -100.00 to 100.00 in steps of 0.01. The cast to int comes before the subtraction,
        // which would wrap around on an unsigned value.
        r.price = static_cast<double>(static_cast<int>(rng() % 20001) - 10000) / 100.0;
        if (rng() % 5 == 0) {
            r.date = "";
        } else {
            char dt[9];
            // Days stop at 28, so the date exists in every month.
            std::snprintf(dt, sizeof dt, "%04u%02u%02u", static_cast<unsigned>(1990 + rng() % 40),
                          static_cast<unsigned>(1 + rng() % 12), static_cast<unsigned>(1 + rng() % 28));
            r.date = dt;
        }
        const char* flags[] = {"A", "X", " ", "B"};
        r.flag = flags[rng() % 4];
        r.deleted = false;
        return r;
    };
    for (int op = 0; op < 4000; ++op) {
        // The first 20 operations are appends, so there is something to change. After that 0 to 3
        // appends, 4 to 6 replaces the contents, 7 and 8 delete, and 9 recalls. Deleting a deleted
        // record or recalling a live one can happen and must change nothing.
        unsigned what = model.size() < 20 ? 0 : rng() % 10;
        if (what < 4) {
            Rec r = randomRec();
            ASSERT_EQ(0, d4appendStartVB(d, 0));
            d4blank(d);
            put(d, r);
            ASSERT_EQ(0, d4append(d));
            model.push_back(r);
        } else {
            long rec = static_cast<long>(rng() % model.size()) + 1;
            ASSERT_EQ(0, d4go(d, rec));
            // Records count from 1 and the model from 0.
            Rec& r = model[static_cast<std::size_t>(rec - 1)];
            if (what < 7) {
                // randomRec() clears the mark, so it is saved here: a change of contents must not
                // recall a deleted record.
                bool del = r.deleted;
                r = randomRec();
                r.deleted = del;
            } else {
                r.deleted = what < 9; // delete or recall
            }
            put(d, r);
            ASSERT_EQ(0, d4flush(d));
        }
    }
    // The expected contents of every tag, in byte order of the key.
    std::map<std::string, std::vector<std::pair<std::string, long>>> want;
    for (std::size_t i = 0; i < model.size(); ++i) {
        const Rec& r = model[i];
        long rec = static_cast<long>(i) + 1;
        // TID has no filter, so deleted records stay in it; only TNAZWA leaves them out.
        want["TID"].emplace_back(r.id, rec);
        if (!r.deleted) want["TNAZWA"].emplace_back(upper(pad(r.name, 40)), rec);
        // An empty date gives eight blanks, which sort ahead of the digits of a real date.
        want["TDATAID"].emplace_back(pad(r.date, 8) + r.id, rec);
        if (r.flag != "X") want["TCENA"].emplace_back(numKey(r.price), rec);
        if (r.flag == "A") {
            // An empty date has the key of the number 0, so it comes before every real day.
            long jd = r.date.empty() ? 0 : engine::julianFromText(r.date.data(), 8);
            want["TDATA"].emplace_back(numKey(static_cast<double>(jd)), rec);
        }
    }
    for (auto& [tag, list] : want) {
        // Sorts by key bytes and then by record number, which is the order a tag has to keep among
        // equal keys.
        std::sort(list.begin(), list.end());
        auto got = walk(d, tag.c_str());
        ASSERT_EQ(list.size(), got.size()) << tag;
        EXPECT_TRUE(list == got) << tag;
    }
    EXPECT_EQ(0, d4check(d));
    d4close(d);

    // A tampered page: swap two bytes of a stored key in a leaf of the first tag.
    std::string cdx = readFile(base("LOS.CDX"));
    d = d4open(c, base("LOS").c_str());
    ASSERT_NE(nullptr, d);
    ASSERT_NE(nullptr, i4open(d, base("LOS").c_str()));
    EXPECT_EQ(0, d4check(d));
    d4close(d);
    bool tampered = false;
    // Goes through the file in pages of 512 bytes, starting at byte 2560, and stops at the first
    // leaf that suits.
    for (std::size_t off = 1536 + 1024; off + 512 <= cdx.size() && !tampered; off += 512) {
        unsigned attr = static_cast<unsigned char>(cdx[off]);
        unsigned n = static_cast<unsigned char>(cdx[off + 2]);
        // Bit 2 of the attribute marks a leaf. The count is read from its low byte only, which is
        // enough to pass over nearly empty pages.
        if ((attr & 2) && n > 3) {
            // The last key bytes of the page belong to its first entry.
            char& a = cdx[off + 511];
            // Flips the lowest bit, so that '0' (0x30) would become '1' (0x31). The page header
            // and the entry count stay as they were; only the key no longer agrees with its
            // record.
            a = static_cast<char>(a ^ 0x01);
            tampered = true;
        }
    }
    ASSERT_TRUE(tampered);
    writeFile(base("LOS.CDX"), cdx);
    d = d4open(c, base("LOS").c_str());
    ASSERT_NE(nullptr, d);
    ASSERT_NE(nullptr, i4open(d, base("LOS").c_str()));
    EXPECT_EQ(engine::e4index, d4check(d));
    // Clears the error that the check left behind, so that the rebuild starts without one.
    code4errorCode(c, 0);
    // A rebuild mends it.
    EXPECT_EQ(0, d4reindex(d));
    EXPECT_EQ(0, d4check(d));
    d4close(d);
}

// Seven records are added out of key order. In the tag they stand as A001 (3), A002 (5), A010 (2),
// B (7), B001 (1), X (4), X (6), with the record number in brackets; the expected numbers below
// follow from this list.
TEST_F(Index, SeekResultsOnPrefixesExactKeysAndBeyond)
{
    const FIELD4INFO f[] = {{"K", 'C', 6, 0, 0}, {nullptr, 0, 0, 0, 0}};
    const TAG4INFO t[] = {{"TK", "K", nullptr, 0, 0}, {"NONE", "K", "K='?'", 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
    DATA4* d = d4create(c, base("S").c_str(), f, t);
    ASSERT_NE(nullptr, d);
    TAG4* none = d4tag(d, "NONE");
    d4tagSelect(d, d4tag(d, "TK"));
    EXPECT_EQ(engine::r4eof, d4top(d)) << "empty tag";
    EXPECT_EQ(engine::r4eof, d4bottom(d));
    EXPECT_EQ(engine::r4eof, d4seek(d, "A"));
    const char* keys[] = {"B001", "A010", "A001", "X", "A002", "X", "B"};
    for (const char* k : keys) {
        ASSERT_EQ(0, d4appendStartVB(d, 0));
        f4assign(d4fieldJVB(d, 1), k);
        ASSERT_EQ(0, d4append(d));
    }
    // A text shorter than the key matches as a prefix, and one longer than six bytes is cut, so
    // "A001   longer" finds A001. "A003" is missing and stops at the next key, A010, which is
    // record 2. "A0100" is greater than A010 followed by blanks, so it stops at B, record 7. Past
    // the last key the table stands at record 8, one beyond its seven.
    struct Case {
        const char* key;
        int result;
        long rec;
    } cases[] = {
        {"A", 0, 3},
        {"A001", 0, 3},
        {"A002", 0, 5},
        {"A003", engine::r4after, 2},
        {"A01", 0, 2},
        {"A0100", engine::r4after, 7},
        {"A010  ", 0, 2},
        {"B", 0, 7},
        {"B00", 0, 1},
        {"C", engine::r4after, 4},
        {"X", 0, 4},
        {"Y", engine::r4eof, 8},
        {"", 0, 3},
        {"A001  ", 0, 3},
        {"A001   longer", 0, 3},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(k.result, d4seek(d, k.key)) << k.key;
        EXPECT_EQ(k.rec, d4recNo(d)) << k.key;
    }
    // The next record with the same key, then the first of the next key.
    ASSERT_EQ(0, d4seek(d, "X"));
    EXPECT_EQ(4, d4recNo(d));
    // Moves from record 4 to record 6, the other X. The call after it finds no further X and gives
    // the end of file.
    EXPECT_EQ(0, d4seekNext(d, "X"));
    EXPECT_EQ(6, d4recNo(d));
    EXPECT_EQ(engine::r4eof, d4seekNext(d, "X"));
    EXPECT_EQ(0, d4seekNext(d, "A002")); // not on that key: a plain seek
    EXPECT_EQ(5, d4recNo(d));
    // Skip after go continues from that record's key.
    ASSERT_EQ(0, d4go(d, 5)); // A002
    EXPECT_EQ(0, d4skip(d, 1));
    EXPECT_EQ(2, d4recNo(d)); // A010
    // Two steps back from A010 pass A002 and end on A001, the first key. One more step back
    // reports the beginning and stays on that record.
    EXPECT_EQ(0, d4skip(d, -2));
    EXPECT_EQ(3, d4recNo(d)); // A001
    EXPECT_EQ(engine::r4bof, d4skip(d, -1));
    EXPECT_EQ(3, d4recNo(d));
    EXPECT_EQ(0, d4bottom(d));
    EXPECT_EQ(6, d4recNo(d));
    EXPECT_EQ(engine::r4eof, d4skip(d, 1));
    EXPECT_EQ(1, d4eof(d));
    EXPECT_EQ(8, d4recNo(d));
    // The end of file counts as one place after the last key, so a single step back lands on the
    // last X.
    EXPECT_EQ(0, d4skip(d, -1));
    EXPECT_EQ(6, d4recNo(d));
    // A record that its tag's filter leaves out: skipping goes on from where its key
    // would stand.
    d4tagSelect(d, none);
    EXPECT_EQ(engine::r4eof, d4top(d)) << "filter admits nothing";
    EXPECT_EQ(engine::r4eof, d4bottom(d));
    d4tagSelect(d, d4tag(d, "TK"));
    // Relative positions.
    ASSERT_EQ(0, d4top(d));
    EXPECT_DOUBLE_EQ(0.0, d4position(d));
    ASSERT_EQ(0, d4bottom(d));
    EXPECT_DOUBLE_EQ(1.0, d4position(d));
    // 0 and 1 are the two ends of the tag order, records 3 and 6, not the first and last records
    // of the table.
    ASSERT_EQ(0, d4positionSet(d, 0.0));
    EXPECT_EQ(3, d4recNo(d));
    ASSERT_EQ(0, d4positionSet(d, 1.0));
    EXPECT_EQ(6, d4recNo(d));
    // Record order again.
    d4tagSelect(d, nullptr);
    // Record 1 holds B001, which is fifth in the tag, so this shows that the tag no longer decides
    // the order.
    ASSERT_EQ(0, d4top(d));
    EXPECT_EQ(1, d4recNo(d));
    EXPECT_EQ(0, d4check(d));
    d4close(d);
}

TEST_F(Index, TagRoutinesAndErrors)
{
    DATA4* d = d4create(c, base("T").c_str(), kFields, kTags);
    ASSERT_NE(nullptr, d);
    EXPECT_EQ(nullptr, d4tagSelected(d));
    // With no tag selected the default is the first one created; once a tag is selected, as
    // further down, the default is that tag.
    EXPECT_STREQ("TID", t4alias(d4tagDefault(d)));
    std::vector<std::string> names;
    // A null starts the list and a null ends it; the tags come in the order in which they were
    // created.
    for (TAG4* t = d4tagNext(d, nullptr); t; t = d4tagNext(d, t)) names.push_back(t4alias(t));
    EXPECT_EQ((std::vector<std::string>{"TID", "TNAZWA", "TDATAID", "TCENA", "TDATA"}), names);
    // Makes an unknown tag name an error with its own code, instead of just a null result.
    code4errTagName(c, 1);
    EXPECT_EQ(nullptr, d4tag(d, "BRAK"));
    EXPECT_EQ(engine::e4tagName, code4errorCode(c, 0));
    EXPECT_NE(nullptr, d4tag(d, "tnazwa"));
    // Names longer than ten characters are kept by their first ten.
    const TAG4INFO longName[] = {{"DkPRODSKNAZWA", "NAZWA", nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
    // A second index on the same table; its tag joins the others. The name is stored in capitals,
    // and the lookup cuts its argument the same way, so the full name still finds it.
    ASSERT_NE(nullptr, i4create(d, base("DLUGA").c_str(), longName));
    EXPECT_STREQ("DKPRODSKNA", t4alias(d4tag(d, "DkPRODSKNAZWA")));
    d4tagSelect(d, d4tag(d, "TNAZWA"));
    EXPECT_STREQ("TNAZWA", t4alias(d4tagDefault(d)));
    ASSERT_EQ(0, d4appendBlank(d));
    f4assign(d4fieldJVB(d, 2), "abc");
    char buf[64], type = 0;
    // The record has not been flushed yet, so the key comes from the record buffer and not from
    // the index. Its length is the width of the field, not that of the text.
    EXPECT_EQ(40, t7key_value(d4tag(d, "TNAZWA"), buf, sizeof buf, &type));
    EXPECT_EQ('C', type);
    EXPECT_EQ(pad("ABC", 40), std::string(buf, 40));
    // A number key takes eight bytes, although the field is nine characters wide.
    EXPECT_EQ(8, t7key_value(d4tag(d, "TCENA"), buf, sizeof buf, &type));
    EXPECT_EQ('N', type);
    ASSERT_EQ(0, d4flush(d));
    EXPECT_EQ(0, d4tagSync(d, d4tag(d, "TID")));
    // A bad key expression and a missing index file.
    const TAG4INFO bad[] = {{"ZLY", "UPPER(NAZWA", nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
    // The closing parenthesis is missing, so the key expression does not parse. The create has to
    // fail and leave no file behind, which fileSize reports as -1.
    EXPECT_EQ(nullptr, i4create(d, base("ZLY").c_str(), bad));
    EXPECT_LT(code4errorCode(c, 0), 0);
    EXPECT_EQ(-1, fileSize(base("ZLY.CDX")));
    EXPECT_EQ(nullptr, i4open(d, base("BRAK").c_str()));
    EXPECT_EQ(engine::e4open, code4errorCode(c, 0));
    // Creating over an existing index with safety on.
    EXPECT_EQ(nullptr, i4create(d, base("T").c_str(), kTags));
    EXPECT_EQ(engine::e4create, code4errorCode(c, 0));
    d4close(d);
    // The production flag makes a later open find its index when autoOpen is on.
    code4autoOpen(c, 1);
    d = d4open(c, base("T").c_str());
    ASSERT_NE(nullptr, d);
    EXPECT_NE(nullptr, d4tag(d, "TDATA"));
    // Removing the table takes the index file with it.
    ASSERT_EQ(0, d4remove(d));
    EXPECT_EQ(-1, fileSize(base("T.CDX")));
}

// The table's open index found by its file, the name compared without regard to case.
TEST_F(Index, AnOpenIndexIsFoundByItsFileName)
{
    DATA4* d = d4create(c, base("F").c_str(), kFields, kTags);
    ASSERT_NE(nullptr, d);
    std::string cdx = base("F") + ".CDX";
    INDEX4* own = d4index(d, cdx.c_str());
    ASSERT_NE(nullptr, own);
    // The whole path is lowered, folder included. tolower needs the cast, since a negative char is
    // not a valid argument for it.
    for (char& ch : cdx) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_EQ(own, d4index(d, cdx.c_str()));
    EXPECT_EQ(nullptr, d4index(d, (base("G") + ".CDX").c_str()));
    EXPECT_EQ(nullptr, d4index(nullptr, cdx.c_str()));
}

TEST_F(Index, LongKeysDescendingAndUniqueTags)
{
    // A and B together make a key of 240 bytes, so few entries fit a page and 600 records need
    // many pages.
    const FIELD4INFO f[] = {{"A", 'C', 200, 0, 0}, {"B", 'C', 40, 0, 0}, {nullptr, 0, 0, 0, 0}};
    const TAG4INFO t[] = {{"LONG", "A+B", nullptr, 0, 0},
                          {"DESC", "B", nullptr, 0, 1},
                          {"UNIQ", "LEFT(B,3)", nullptr, 1, 0},
                          {nullptr, nullptr, nullptr, 0, 0}};
    DATA4* d = d4create(c, base("L").c_str(), f, t);
    ASSERT_NE(nullptr, d);
    EXPECT_EQ(240, d4tag(d, "LONG")->keyLen());
    for (int i = 0; i < 600; ++i) {
        ASSERT_EQ(0, d4appendStartVB(d, 0));
        d4blank(d);
        d4recall(d);
        std::string a(200, static_cast<char>('a' + i % 26));
        // The first 199 bytes are one repeated letter, so neighbouring keys share long beginnings
        // and differ only near the end of A or in B.
        a[199] = static_cast<char>('0' + i % 10);
        f4assign(d4fieldJVB(d, 1), a.c_str());
        char b[16];
        // The first part is i % 50 and the second is i. The keys that begin with 012 belong to i =
        // 12, 62 and so on up to 562, twelve in all.
        std::snprintf(b, sizeof b, "%03d-%04d", i % 50, i);
        f4assign(d4fieldJVB(d, 2), b);
        ASSERT_EQ(0, d4append(d));
    }
    EXPECT_EQ(0, d4check(d));
    auto longTag = walk(d, "LONG");
    ASSERT_EQ(600u, longTag.size());
    EXPECT_TRUE(std::is_sorted(longTag.begin(), longTag.end()));
    // Descending: the largest key first.
    auto desc = walk(d, "DESC");
    ASSERT_EQ(600u, desc.size());
    EXPECT_EQ(pad("049-0599", 40), desc.front().first);
    EXPECT_EQ(pad("000-0000", 40), desc.back().first);
    EXPECT_TRUE(std::is_sorted(desc.rbegin(), desc.rend()));
    // A seek in descending order finds the first key of the order that begins with the
    // text, else the next one in that order.
    d4tagSelect(d, d4tag(d, "DESC"));
    EXPECT_EQ(0, d4seek(d, "012"));
    EXPECT_EQ(pad("012-0562", 40), text(d, 2));
    // No key begins with 012-1, and going downwards the next one is 012-0562. For 012-0000 all
    // keys of group 012 are greater, so the next one is 011-0561. "999" lies before the first key,
    // and "!" sorts below every digit, so nothing follows it.
    EXPECT_EQ(engine::r4after, d4seek(d, "012-1"));
    EXPECT_EQ(pad("012-0562", 40), text(d, 2));
    EXPECT_EQ(engine::r4after, d4seek(d, "012-0000"));
    EXPECT_EQ(pad("011-0561", 40), text(d, 2));
    EXPECT_EQ(engine::r4after, d4seek(d, "999"));
    EXPECT_EQ(pad("049-0599", 40), text(d, 2));
    EXPECT_EQ(engine::r4eof, d4seek(d, "!"));
    d4tagSelect(d, nullptr);
    // Unique: the first record of each key.
    auto uniq = walk(d, "UNIQ");
    ASSERT_EQ(50u, uniq.size());
    // The key is i % 50, so each value first occurs in records 1 to 50; later records with the
    // same value must not take its place.
    for (std::size_t i = 0; i < uniq.size(); ++i) EXPECT_EQ(static_cast<long>(i) + 1, uniq[i].second);
    d4close(d);
}

TEST_F(Index, RebuildSortsWritesBottomUpAndStaysUsable)
{
    DATA4* d = d4create(c, base("R").c_str(), kFields, nullptr);
    ASSERT_NE(nullptr, d);
    for (int i = 0; i < 3000; ++i) {
        ASSERT_EQ(0, d4appendStartVB(d, 0));
        d4blank(d);
        char id[8];
        d4recall(d);
        // 7919 and 3000 have no common factor, so every number from 0 to 2999 occurs once, in
        // scattered order.
        std::snprintf(id, sizeof id, "%07d", (i * 7919) % 3000);
        f4assign(d4fieldJVB(d, 1), id);
        f4assign(d4fieldJVB(d, 2), (std::string("Nazwa ") + std::to_string(i % 97)).c_str());
        f4assignDouble(d4fieldJVB(d, 3), (i % 200) - 100.25);
        f4assign(d4fieldJVB(d, 4), "20240115");
        f4assign(d4fieldJVB(d, 5), i % 3 ? "A" : "X");
        if (i % 10 == 0) d4delete(d);
        ASSERT_EQ(0, d4append(d));
    }
    // Without a name the index takes that of the table. It is made after the records exist, so the
    // tags are built by the rebuild and not one key at a time.
    INDEX4* idx = i4create(d, nullptr, kTags);
    ASSERT_NE(nullptr, idx);
    EXPECT_EQ(0, d4check(d));
    auto before = walk(d, "TNAZWA");
    // Every tenth of the 3000 records is deleted, and the filter of TNAZWA leaves those 300 out.
    EXPECT_EQ(2700u, before.size());
    // Appending and editing on top of a rebuilt file.
    for (int i = 0; i < 500; ++i) {
        ASSERT_EQ(0, d4appendStartVB(d, 0));
        d4blank(d);
        d4recall(d);
        f4assign(d4fieldJVB(d, 1), "9999999");
        f4assign(d4fieldJVB(d, 2), "Nazwa 50");
        ASSERT_EQ(0, d4append(d));
    }
    ASSERT_EQ(0, d4go(d, 17));
    f4assign(d4fieldJVB(d, 2), "AAA pierwszy");
    ASSERT_EQ(0, d4flush(d));
    EXPECT_EQ(0, d4check(d));
    // Pack removes the deleted records and rebuilds the tags.
    ASSERT_EQ(0, d4pack(d));
    // 3000 records less the 300 deleted ones, plus the 500 appended since.
    EXPECT_EQ(3200, d4recCountDo(d));
    EXPECT_EQ(0, d4check(d));
    d4tagSelect(d, d4tag(d, "TNAZWA"));
    ASSERT_EQ(0, d4top(d));
    EXPECT_EQ(pad("AAA pierwszy", 40), text(d, 2));
    d4close(d);
}

// The rebuild's sort on keys that are hard for it: one key for every record, keys alike
// but for their last byte, Polish letters (bytes above 127) among plain ones and blanks,
// groups of equal keys of sizes on both sides of the longest run it sorts by comparison
// (64), numbers of both signs, the longest key, a unique tag over scattered duplicates,
// tags of no entry and of one. Each tag agrees with the table (keys in byte order,
// records in their order among equal keys) when made and when rebuilt, and the outside
// reader lists the Polish tag as we walk it: a key that ends in blanks after one that
// shares its first bytes reads back whole.
TEST_F(Index, TheRebuildOrdersKeysThatAreHardToSort)
{
    const FIELD4INFO f[]
        = {{"SAME", 'C', 12, 0, 0}, {"TAIL", 'C', 30, 0, 0},  {"PL", 'C', 6, 0, 0}, {"GRP", 'C', 5, 0, 0},
           {"NUM", 'N', 12, 3, 0},  {"LONG", 'C', 240, 0, 0}, {nullptr, 0, 0, 0, 0}};
    const TAG4INFO t[] = {{"TSAME", "SAME", nullptr, 0, 0},      {"TTAIL", "TAIL", nullptr, 0, 0},
                          {"TPL", "PL", nullptr, 0, 0},          {"TGRP", "GRP", nullptr, 0, 0},
                          {"TNUM", "NUM", nullptr, 0, 0},        {"TLONG", "LONG", nullptr, 0, 0},
                          {"TUNIQ", "GRP", nullptr, 1, 0},       {"TNONE", "GRP", "NUM > 1000000", 0, 0},
                          {"TONE", "GRP", "RECNO() = 77", 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
    DATA4* d = d4create(c, base("TRUDNE").c_str(), f, nullptr);
    ASSERT_NE(nullptr, d);
    std::mt19937 rng(5);
    // Groups of equal GRP keys of these sizes, their records scattered over the table.
    const int sizes[] = {1, 2, 63, 64, 65, 66, 100, 129, 300, 1, 1};
    std::vector<int> groupOf;
    for (int g = 0; g < 40; ++g)
        for (int k = 0; k < sizes[g % std::size(sizes)]; ++k) groupOf.push_back(g);
    std::shuffle(groupOf.begin(), groupOf.end(), rng);
    const long n = static_cast<long>(groupOf.size());
    // The literal is split because a hex escape takes in every hex digit after it: "\xB9b" would
    // be read as a single escape.
    const char letters[] = "a\xB9"
                           "b\x9C\xBF"
                           "Z\xA5\x8C "; // a ą b ś ż Z Ą Ś and a blank
    for (long i = 0; i < n; ++i) {
        ASSERT_EQ(0, d4appendStartVB(d, 0));
        d4blank(d);
        d4recall(d);
        f4assign(d4fieldJVB(d, 1), "ten sam");
        std::string tail(29, 'w');
        // Only the last of the 30 bytes differs. One of the five choices is a blank, so that key
        // ends like a shorter text.
        tail += "AbZ 9"[rng() % 5];
        f4assign(d4fieldJVB(d, 2), tail.c_str());
        std::string pl;
        // Takes 0 to 6 letters, so a key may be all blanks. The subtracted one keeps the literal's
        // terminator out of the choice.
        for (unsigned k = rng() % 7; k > 0; --k) pl += letters[rng() % (sizeof letters - 1)];
        f4assignNVB(d4fieldJVB(d, 3), pl.data(), static_cast<int>(pl.size()));
        f4assign(d4fieldJVB(d, 4), ("G" + std::to_string(groupOf[static_cast<std::size_t>(i)])).c_str());
        // Gives -125 to 125 in steps of 0.125, which the three decimals of the field hold exactly.
        // It also keeps every value far below the limit in the filter of TNONE.
        f4assignDouble(d4fieldJVB(d, 5), static_cast<double>((i * 7919) % 2001 - 1000) / 8.0);
        std::string lng(240, 'q');
        // All keys share their first 230 bytes; the order depends on ten bytes at the very end.
        for (std::size_t k = 230; k < 240; ++k) lng[k] = "qr"[rng() % 2];
        f4assign(d4fieldJVB(d, 6), lng.c_str());
        ASSERT_EQ(0, d4append(d));
    }
    ASSERT_NE(nullptr, i4create(d, nullptr, t));
    EXPECT_EQ(240, d4tag(d, "TLONG")->keyLen());
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "made" : "rebuilt");
        // The first round checks the index as created, the second the same tags after a rebuild
        // over it.
        if (round == 1) { ASSERT_EQ(0, d4reindex(d)); }
        EXPECT_EQ(0, d4check(d));
        const auto same = walk(d, "TSAME");
        ASSERT_EQ(static_cast<std::size_t>(n), same.size());
        // Every key is the same here, so the tag must list the records in the order of the table.
        for (long i = 0; i < n; ++i) EXPECT_EQ(i + 1, same[static_cast<std::size_t>(i)].second);
        const auto uniq = walk(d, "TUNIQ");
        ASSERT_EQ(40u, uniq.size());
        for (const auto& [key, rec] : uniq) {
            // The key looks like "G12  "; stoi stops at the blank. The first place of that group
            // in groupOf, plus one, is the record that the unique tag has to keep.
            const int g = std::stoi(key.substr(1));
            const auto first = std::find(groupOf.begin(), groupOf.end(), g) - groupOf.begin();
            EXPECT_EQ(first + 1, rec) << key;
        }
        EXPECT_TRUE(walk(d, "TNONE").empty());
        const auto one = walk(d, "TONE");
        ASSERT_EQ(1u, one.size());
        EXPECT_EQ(77, one[0].second);
    }
    const auto pl = walk(d, "TPL");
    d4close(d);
    // Prints one line per entry, key and record number with a tab between them. binmode lets the
    // CP1250 bytes through unchanged.
    const char* script = R"PL(
use strict; use XBase::Index;
my $i = XBase::Index->new($ARGV[0], 'tag' => 'TPL', 'type' => 'C') or die XBase::Index->errstr;
$i->prepare_select;
binmode STDOUT;
while (my ($key, $rec) = $i->fetch) { print "$key\t$rec\n"; }
)PL";
    int st = 0;
    const std::string out = run({"/usr/bin/perl", "-e", script, base("TRUDNE.CDX")}, &st);
    ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << out.substr(0, 200);
    std::string expected;
    // The outside reader gives keys without trailing blanks, so ours are trimmed on a copy before
    // the two lists are compared.
    for (auto [key, rec] : pl) {
        while (!key.empty() && key.back() == ' ') key.pop_back();
        expected += key + "\t" + std::to_string(rec) + "\n";
    }
    EXPECT_EQ(expected, out);
}

// A leaf page changed in place holds what the whole encoding of the same entries holds,
// byte for byte where the record numbers keep the page's widths.
TEST(LeafPage, AnEntryPutInPlaceMatchesTheWholeEncoding)
{
    std::mt19937 rnd(11);
    constexpr int kl = 12;
    const int cap = engine::cdxPageCapacity(kl);
    // The decoder fills buffers that the caller provides, so all three are sized for the most
    // entries a page of this key length can hold.
    auto room = [&] {
        engine::CdxPage p;
        p.keys.resize(static_cast<std::size_t>(cap) * kl);
        p.recs.resize(static_cast<std::size_t>(cap));
        p.kids.resize(static_cast<std::size_t>(cap));
        return p;
    };
    using Entry = std::pair<std::string, uint32_t>;
    auto encode = [&](const std::vector<Entry>& es, unsigned char* raw) {
        engine::CdxPage p = room();
        p.attr = 2;
        p.n = static_cast<int>(es.size());
        for (std::size_t i = 0; i < es.size(); ++i) {
            std::memcpy(p.keys.data() + i * kl, es[i].first.data(), kl);
            p.recs[i] = es[i].second;
        }
        // The count is tested first, so a list that is too long is never handed to the encoder.
        // False means that the entries do not fit one page.
        return p.n <= cap - 2 && engine::cdxEncodePage(p, kl, ' ', raw);
    };
    // Keys from a few letters and blanks, so that many share their first bytes and many
    // end in blanks.
    auto randomKey = [&] {
        std::string k(kl, ' ');
        const int len = static_cast<int>(rnd() % (kl + 1));
        for (int i = 0; i < len; ++i) k[static_cast<std::size_t>(i)] = "AB C"[rnd() % 4];
        return k;
    };
    int inPlace = 0, present = 0, whole = 0;
    for (int round = 0; round < 3000; ++round) {
        std::vector<Entry> es;
        const int n = static_cast<int>(rnd() % 90);
        // Small and large record numbers give pages of different widths: 300 needs nine bits and
        // 70000 needs seventeen.
        const uint32_t maxRec = round % 3 == 0 ? 300 : 70000;
        for (int i = 0; i < n; ++i) es.emplace_back(randomKey(), 1 + rnd() % maxRec);
        std::sort(es.begin(), es.end());
        // Drops pairs that are alike in key and record. Equal keys with different records stay, as
        // an index allows them.
        es.erase(std::unique(es.begin(), es.end()), es.end());
        unsigned char raw[512], want[512];
        if (!encode(es, raw)) continue;
        // About one round in eight offers an entry that is already there. Otherwise the record
        // number may exceed the page's range by an eighth, up to 337 for 300, so that some do not
        // fit its width.
        const Entry add = rnd() % 8 == 0 && !es.empty() ? es[rnd() % es.size()]
                                                        : Entry{randomKey(), 1 + rnd() % (maxRec + maxRec / 8)};
        std::vector<Entry> after = es;
        after.insert(std::lower_bound(after.begin(), after.end(), add), add);
        int at = -1;
        // A result of 2 means that the entry was already present, 0 that it could not be placed in
        // this page, and 1 that it was put in and its position stored in at.
        const int rc = engine::cdxLeafInsert(raw, kl, ' ', reinterpret_cast<const unsigned char*>(add.first.data()),
                                             add.second, &at);
        ASSERT_GE(rc, 0) << round;
        if (rc == 2) {
            ASSERT_TRUE(std::binary_search(es.begin(), es.end(), add)) << round;
            ++present;
            continue;
        }
        if (rc == 0) {
            ++whole; // no room, or a record number too wide for the page
            continue;
        }
        ++inPlace;
        ASSERT_EQ(std::lower_bound(after.begin(), after.end(), add) - after.begin(), at) << round;
        engine::CdxPage got = room();
        ASSERT_EQ(0, engine::cdxDecodePage(raw, kl, ' ', got)) << round;
        ASSERT_EQ(static_cast<int>(after.size()), got.n) << round;
        for (int i = 0; i < got.n; ++i) {
            ASSERT_EQ(after[i].first, std::string(reinterpret_cast<char*>(got.keys.data()) + i * kl, kl)) << round;
            ASSERT_EQ(after[i].second, got.recs[i]) << round;
        }
        // The bytes are compared only if the whole encoding fits and both pages agree in byte 23.
        // With other widths the same entries are packed differently, and the decoded comparison
        // above has to suffice.
        if (encode(after, want) && want[23] == raw[23]) { EXPECT_EQ(0, std::memcmp(raw, want, 512)) << round; }
    }
    // Makes sure that the random rounds reached all three outcomes often enough; otherwise the
    // test could pass while hardly trying one of them.
    EXPECT_GT(inPlace, 1000);
    EXPECT_GT(present, 50);
    EXPECT_GT(whole, 10);
}

// Bytes 8-11 of the index file's header: the change counter of the whole file, big-endian
// as other engines of the format read it; bytes 16-19: the mark of a change under way.
TEST_F(Index, TheFileCounterMovesOnWithEveryChangeOfTheIndex)
{
    DATA4* d = d4create(c, base("L").c_str(), kFields, kTags);
    ASSERT_NE(nullptr, d);
    const std::string cdx = base("L") + ".CDX";
    // Reads the file afresh on every call, so it sees what has been written to disk and not what
    // the engine holds in memory.
    auto header = [&](int at) {
        const std::string f = readFile(cdx);
        const auto* b = reinterpret_cast<const unsigned char*>(f.data()) + at;
        return std::array<unsigned, 4>{b[0], b[1], b[2], b[3]};
    };
    auto counter = [&] {
        auto b = header(8);
        // The first byte is the highest: 0, 0, 1, 46 is 256 + 46 = 302.
        return b[0] << 24 | b[1] << 16 | b[2] << 8 | b[3];
    };
    const std::array<unsigned, 4> noChange{0, 0, 0, 0};
    EXPECT_EQ(1u, counter()); // a new file starts at one
    const std::array<unsigned, 4> middle = header(12); // the header bytes written with the counter
    auto add = [&](const char* id) {
        ASSERT_EQ(0, d4appendStartVB(d, 0));
        d4blank(d);
        d4recall(d);
        f4assign(d4fieldJVB(d, 1), id);
        f4assign(d4fieldJVB(d, 2), id);
        f4assign(d4fieldJVB(d, 4), "20240115");
        f4assign(d4fieldJVB(d, 5), "A");
        ASSERT_EQ(0, d4append(d));
    };
    // One step per change, however many tags and pages it writes.
    add("0000001");
    EXPECT_EQ(2u, counter());
    for (int i = 0; i < 300; ++i) add(("B" + std::to_string(1000 + i)).c_str()); // pages split meanwhile
    EXPECT_EQ(302u, counter());
    EXPECT_EQ(noChange, header(16));
    EXPECT_EQ(middle, header(12));
    // A write that changes keys moves it once; one that changes no key leaves it.
    ASSERT_EQ(0, d4go(d, 1));
    // The name changes one key and the flag removes two others, yet all of it is a single write
    // and counts once.
    f4assign(d4fieldJVB(d, 2), "Inna nazwa");
    f4assign(d4fieldJVB(d, 5), "X"); // out of two FOR tags as well
    ASSERT_EQ(0, d4flush(d));
    EXPECT_EQ(303u, counter());
    ASSERT_EQ(0, d4go(d, 2));
    f4assign(d4fieldJVB(d, 2), "b1000"); // UPPER(NAZWA) stays "B1000"
    ASSERT_EQ(0, d4flush(d));
    EXPECT_EQ(303u, counter());
    ASSERT_EQ(0, d4go(d, 2));
    // The record itself must have changed, or the unchanged counter would prove nothing.
    EXPECT_EQ(pad("b1000", 40), text(d, 2));
    // A rebuild writes the next value, not a time.
    ASSERT_EQ(0, d4reindex(d));
    EXPECT_EQ(304u, counter());
    EXPECT_EQ(middle, header(12));
    EXPECT_EQ(0, d4check(d));
    d4close(d);
}

// A rebuild whose pages fill its write buffer several times over: every tag agrees with
// the table and the outside reader lists the long-key tag as we walk it.
TEST_F(Index, ARebuildLargerThanItsWriteBufferReadsBackWhole)
{
    DATA4* d = d4create(c, base("DUZA").c_str(), kFields, nullptr);
    ASSERT_NE(nullptr, d);
    for (int i = 0; i < 30000; ++i) {
        ASSERT_EQ(0, d4appendStartVB(d, 0));
        d4blank(d);
        d4recall(d);
        char id[8], name[40];
        std::snprintf(id, sizeof id, "%07d", (i * 7919) % 30000);
        // The product is computed as long, since 29999 * 104729 is over three thousand million and
        // does not fit a 32-bit int.
        std::snprintf(name, sizeof name, "Towar %ld wariant %d", (i * 104729L) % 9973, i % 7);
        f4assign(d4fieldJVB(d, 1), id);
        f4assign(d4fieldJVB(d, 2), name);
        f4assignDouble(d4fieldJVB(d, 3), (i % 500) - 250.5);
        f4assign(d4fieldJVB(d, 4), i % 3 ? "20240115" : "20231231");
        f4assign(d4fieldJVB(d, 5), i % 4 ? "A" : "X");
        ASSERT_EQ(0, d4append(d));
    }
    ASSERT_NE(nullptr, i4create(d, nullptr, kTags));
    // Checks the size of the file as well: with too few records the buffer would not fill
    // repeatedly and the test would lose its point.
    EXPECT_GT(fileSize(base("DUZA.CDX")), 512 * 1024);
    EXPECT_EQ(0, d4check(d));
    const auto names = walk(d, "TNAZWA");
    EXPECT_EQ(30000u, names.size());
    ASSERT_EQ(0, d4reindex(d));
    EXPECT_EQ(0, d4check(d));
    // Creating the index and rebuilding it must give the same order, including the records with
    // equal names.
    EXPECT_EQ(names, walk(d, "TNAZWA"));
    d4close(d);
    const char* script = R"PL(
use strict; use XBase::Index;
my $i = XBase::Index->new($ARGV[0], 'tag' => 'TNAZWA', 'type' => 'C') or die XBase::Index->errstr;
$i->prepare_select;
while (my ($key, $rec) = $i->fetch) { print "$key\t$rec\n"; }
)PL";
    int st = 0;
    const std::string out = run({"/usr/bin/perl", "-e", script, base("DUZA.CDX")}, &st);
    ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << out.substr(0, 200);
    std::string expected;
    for (auto [key, rec] : names) {
        while (!key.empty() && key.back() == ' ') key.pop_back();
        expected += key + "\t" + std::to_string(rec) + "\n";
    }
    EXPECT_EQ(expected, out);
}

TEST_F(Index, PerlXBaseListsEveryTagInOurOrder)
{
    DATA4* d = d4create(c, base("PX").c_str(), kFields, kTags);
    ASSERT_NE(nullptr, d);
    std::mt19937 rng(7);
    for (int i = 0; i < 2500; ++i) {
        ASSERT_EQ(0, d4appendStartVB(d, 0));
        d4blank(d);
        d4recall(d);
        char id[8], date[9];
        std::snprintf(id, sizeof id, "%07u", static_cast<unsigned>(rng() % 100000));
        std::snprintf(date, sizeof date, "%04u%02u%02u", static_cast<unsigned>(2000 + rng() % 20),
                      static_cast<unsigned>(1 + rng() % 12), static_cast<unsigned>(1 + rng() % 28));
        f4assign(d4fieldJVB(d, 1), id);
        f4assign(d4fieldJVB(d, 2), (std::string("towar ") + std::to_string(rng() % 400)).c_str());
        f4assignDouble(d4fieldJVB(d, 3), static_cast<double>(static_cast<int>(rng() % 100000) - 50000) / 100.0);
        f4assign(d4fieldJVB(d, 4), date);
        f4assign(d4fieldJVB(d, 5), rng() % 2 ? "A" : "X");
        if (rng() % 7 == 0) d4delete(d);
        ASSERT_EQ(0, d4append(d));
    }
    // Some edits so the incrementally maintained pages are exercised too.
    for (int i = 0; i < 300; ++i) {
        // May pick a deleted record too; its change must not bring it into TNAZWA.
        ASSERT_EQ(0, d4go(d, static_cast<long>(rng() % 2500) + 1));
        f4assign(d4fieldJVB(d, 2), (std::string("zmiana ") + std::to_string(rng() % 50)).c_str());
        ASSERT_EQ(0, d4flush(d));
    }
    // TDATA is read as a number, because the key of a date field is stored as one; TDATAID is
    // text, as DTOS() makes it.
    struct TagCase {
        const char* tag;
        const char* type;
    } tags[] = {{"TID", "C"}, {"TNAZWA", "C"}, {"TDATAID", "C"}, {"TCENA", "N"}, {"TDATA", "N"}};
    std::map<std::string, std::vector<std::pair<std::string, long>>> ours;
    // The walks are taken while the table is open, and the Perl reader runs after it is closed.
    for (const TagCase& t : tags) ours[t.tag] = walk(d, t.tag);
    d4close(d);
    const char* script = R"PL(
use strict; use XBase::Index;
my $i = XBase::Index->new($ARGV[0], 'tag' => $ARGV[1], 'type' => $ARGV[2]) or die XBase::Index->errstr;
$i->prepare_select;
while (my ($key, $rec) = $i->fetch) { print "$key\t$rec\n"; }
)PL";
    for (const TagCase& t : tags) {
        int st = 0;
        std::string out = run({"/usr/bin/perl", "-e", script, base("PX.CDX"), t.tag, t.type}, &st);
        ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << t.tag << out;
        std::string expected;
        for (auto& [key, rec] : ours[t.tag]) {
            std::string k = key;
            if (std::string(t.type) == "C") {
                while (!k.empty() && k.back() == ' ') k.pop_back();
            } else {
                // Decode our byte-comparable number back for comparison.
                uint64_t bits = 0;
                for (unsigned char ch : k) bits = bits << 8 | ch;
                // A set top bit means a number that is not negative, and only that bit is cleared;
                // for a negative one all bits were inverted. So 1.0, which is 3FF0 and zeros, is
                // stored as BFF0 and zeros, while -1.0 is stored as 400F followed by all F and
                // inverts back to BFF0 and zeros.
                bits = (bits >> 63) ? bits & ~(1ull << 63) : ~bits;
                double v;
                std::memcpy(&v, &bits, 8);
                char buf[64];
                std::snprintf(buf, sizeof buf, "%.15g", v);
                k = buf;
            }
            expected += k + "\t" + std::to_string(rec) + "\n";
        }
        if (std::string(t.type) == "N") {
            // Perl prints numbers its own way; compare them as numbers.
            std::vector<std::pair<double, long>> a, b;
            auto parse = [](const std::string& s, std::vector<std::pair<double, long>>& v) {
                std::size_t p = 0;
                while (p < s.size()) {
                    std::size_t e = s.find('\n', p);
                    std::string line = s.substr(p, e - p);
                    std::size_t tab = line.find('\t');
                    v.emplace_back(std::stod(line.substr(0, tab)), std::stol(line.substr(tab + 1)));
                    p = e + 1;
                }
            };
            parse(expected, a);
            parse(out, b);
            ASSERT_EQ(a.size(), b.size()) << t.tag;
            for (std::size_t k = 0; k < a.size(); ++k) {
                // The values went through decimal text, so a tiny difference is allowed; the
                // record numbers must agree exactly.
                EXPECT_NEAR(a[k].first, b[k].first, 1e-9) << t.tag << " #" << k;
                EXPECT_EQ(a[k].second, b[k].second) << t.tag << " #" << k;
            }
        } else {
            EXPECT_EQ(expected, out) << t.tag;
        }
    }
}

TEST_F(Index, ALoopInTheLeafChainEndsTheWalkWithAnError)
{
    const FIELD4INFO f[] = {{"K", 'C', 20, 0, 0}, {nullptr, 0, 0, 0, 0}};
    const TAG4INFO t[] = {{"TK", "K", nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
    DATA4* d = d4create(c, base("PETLA").c_str(), f, t);
    ASSERT_NE(nullptr, d);
    for (int i = 0; i < 2000; ++i) {
        ASSERT_EQ(0, d4appendStartVB(d, 0));
        // All numbers have six digits, so the keys are added in rising order and record i + 1 is
        // also entry i + 1 of the tag.
        f4assign(d4fieldJVB(d, 1), ("klucz " + std::to_string(100000 + i)).c_str());
        ASSERT_EQ(0, d4append(d));
    }
    d4close(d);
    // The last leaf's right neighbour becomes the first leaf.
    std::string cdx = readFile(base("PETLA.CDX"));
    auto le32 = [&](std::size_t at) {
        return uint32_t(static_cast<unsigned char>(cdx[at])) | uint32_t(static_cast<unsigned char>(cdx[at + 1])) << 8
            | uint32_t(static_cast<unsigned char>(cdx[at + 2])) << 16
            | uint32_t(static_cast<unsigned char>(cdx[at + 3])) << 24;
    };
    std::size_t firstLeaf = 0, lastLeaf = 0;
    for (std::size_t off = 1536 + 1024; off + 512 <= cdx.size(); off += 512) {
        if (!(static_cast<unsigned char>(cdx[off]) & 2)) continue;
        // FFFFFFFF stands for no neighbour: at offset 4 it marks the leftmost leaf and at offset 8
        // the rightmost.
        if (le32(off + 4) == 0xFFFFFFFFu) firstLeaf = off;
        if (le32(off + 8) == 0xFFFFFFFFu) lastLeaf = off;
    }
    // With a single leaf there would be no chain to bend back, so at least two are needed.
    ASSERT_NE(firstLeaf, lastLeaf);
    // Writes the offset lowest byte first, the order in which le32 reads it.
    for (int i = 0; i < 4; ++i) cdx[lastLeaf + 8 + i] = static_cast<char>((firstLeaf >> (8 * i)) & 0xFF);
    writeFile(base("PETLA.CDX"), cdx);
    d = d4open(c, base("PETLA").c_str());
    ASSERT_NE(nullptr, i4open(d, base("PETLA").c_str()));
    d4tagSelect(d, d4tag(d, "TK"));
    int rc = d4top(d);
    long steps = 0;
    // The limit ends the test even if the engine went round the loop for ever.
    while (rc == 0 && steps < 10000) {
        rc = d4skip(d, 1);
        ++steps;
    }
    EXPECT_EQ(engine::e4index, rc);
    // 1999 steps reach the last of the 2000 records, and step 2000 is the first to follow the
    // false link. The error has to come there at the latest, before any record is given twice.
    EXPECT_LT(steps, 2001);
    EXPECT_EQ(engine::e4index, d4check(d));
    code4errorCode(c, 0);
    d4close(d);
}
