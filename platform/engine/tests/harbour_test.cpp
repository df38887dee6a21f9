// Tables that another xBase engine wrote (tests/harbour: its README says what each folder
// holds): each opens with its production index, reads record for record and key for key
// as that engine's own expected.txt says, takes appends and changes with its tags kept,
// and is read back whole afterwards.

#include "platform/engine/c4.h"
#include "platform/engine/file.h"
#include "platform/engine/format.h"
#include "platform/engine/index.h"

#include "test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace enginetest;
namespace cdx = engine::fmt::cdx;

namespace {

// One record as the other engine reads it back.
struct Rec {
    bool deleted = false;
    std::string idt, nazwa, opis, cena, ilosc, data;
    char akt = ' ';
    std::string memo;
};

struct Order {
    long rec = 0;
    std::string key;
};

struct TagInfo {
    std::string name, key, filter;
    std::vector<Order> order;
};

struct Expected {
    std::vector<Rec> recs;
    std::vector<TagInfo> tags;
};

// The fields of a line, split at the bars that are not escaped, escapes undone.
std::vector<std::string> fields(const std::string& line)
{
    std::vector<std::string> out(1);
    for (std::size_t i = 0; i < line.size(); ++i) {
        char ch = line[i];
        if (ch == '|') {
            out.emplace_back();
            continue;
        }
        if (ch == '\\' && i + 1 < line.size()) {
            const char e = line[++i];
            ch = e == 'r' ? '\r' : e == 'n' ? '\n' : e == 't' ? '\t' : e == '0' ? '\0' : e;
        }
        out.back() += ch;
    }
    return out;
}

std::string after(const std::string& s, const char* prefix)
{
    const std::string p(prefix);
    EXPECT_EQ(p, s.substr(0, p.size()));
    return s.substr(std::min(p.size(), s.size()));
}

Expected readExpected(const std::string& path)
{
    Expected e;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (line.size() < 2 || line[1] != ' ') continue;
        const std::vector<std::string> f = fields(line.substr(2));
        if (line[0] == 'R' && f.size() == 11) {
            Rec r;
            EXPECT_EQ(static_cast<long>(e.recs.size() + 1), std::stol(f[0]));
            r.deleted = f[1] == "*";
            r.idt = f[2];
            r.nazwa = f[3];
            r.opis = f[4];
            r.cena = f[5];
            r.ilosc = f[6];
            r.data = f[7];
            r.akt = f[8].empty() ? ' ' : f[8][0];
            r.memo = f[10];
            EXPECT_EQ(std::stoul(f[9]), r.memo.size()) << line;
            e.recs.push_back(r);
        } else if (line[0] == 'T' && f.size() == 4) {
            e.tags.push_back({f[0], after(f[1], "key "), after(f[2], "for "), {}});
        } else if (line[0] == 'O' && f.size() == 4 && !e.tags.empty()) {
            EXPECT_EQ(e.tags.back().name, f[0]);
            e.tags.back().order.push_back({std::stol(f[2]), f[3]});
        }
    }
    return e;
}

std::string fieldBytes(DATA4* d, int n)
{
    FIELD4* f = d4fieldJVB(d, n);
    return std::string(f4ptr(f), static_cast<std::size_t>(f4len(f)));
}

std::string memoOf(DATA4* d)
{
    FIELD4* f = d4fieldJVB(d, 8);
    return std::string(f4memoPtr(f), f4memoLenVB(f));
}

std::string pad(std::string s, std::size_t n)
{
    s.resize(n, ' ');
    return s;
}

// Every record, field for field and memo for memo.
void expectRecords(DATA4* d, const std::vector<Rec>& recs, const std::string& where)
{
    ASSERT_EQ(static_cast<long>(recs.size()), d4recCountDo(d)) << where;
    for (std::size_t i = 0; i < recs.size(); ++i) {
        const Rec& r = recs[i];
        const std::string at = where + " record " + std::to_string(i + 1);
        ASSERT_EQ(0, d4go(d, static_cast<long>(i + 1))) << at;
        EXPECT_EQ(r.deleted ? 1 : 0, d4deleted(d)) << at;
        EXPECT_EQ(r.idt, fieldBytes(d, 1)) << at;
        EXPECT_EQ(r.nazwa, fieldBytes(d, 2)) << at;
        EXPECT_EQ(r.opis, fieldBytes(d, 3)) << at;
        EXPECT_EQ(r.cena, fieldBytes(d, 4)) << at;
        EXPECT_EQ(r.ilosc, fieldBytes(d, 5)) << at;
        EXPECT_EQ(r.data, fieldBytes(d, 6)) << at;
        EXPECT_EQ(std::string(1, r.akt), fieldBytes(d, 7)) << at;
        EXPECT_EQ(r.memo, memoOf(d)) << at;
    }
}

// The tags with their expressions, walked both ways in the other engine's order, and
// every key sought: the first record of equal keys is found.
void expectTags(DATA4* d, const std::vector<TagInfo>& tags, const std::string& where)
{
    for (const TagInfo& t : tags) {
        const std::string at = where + " tag " + t.name;
        TAG4* tag = d4tag(d, t.name.c_str());
        ASSERT_NE(nullptr, tag) << at;
        EXPECT_EQ(t.key, tag->keyExpr().source()) << at;
        EXPECT_EQ(t.filter, tag->filterExpr() ? tag->filterExpr()->source() : std::string()) << at;
        d4tagSelect(d, tag);
        std::vector<long> want, seen;
        for (const Order& o : t.order) want.push_back(o.rec);
        for (int rc = d4top(d); rc == 0 && seen.size() <= want.size(); rc = d4skip(d, 1)) seen.push_back(d4recNo(d));
        EXPECT_EQ(want, seen) << at;
        seen.clear();
        for (int rc = d4bottom(d); rc == 0 && seen.size() <= want.size(); rc = d4skip(d, -1))
            seen.push_back(d4recNo(d));
        std::reverse(seen.begin(), seen.end());
        EXPECT_EQ(want, seen) << at << " backwards";
        std::map<std::string, long> first;
        for (const Order& o : t.order) first.emplace(o.key, o.rec);
        for (const auto& [key, rec] : first) {
            EXPECT_EQ(0, d4seek(d, key.c_str())) << at << " seek [" << key << "]";
            EXPECT_EQ(rec, d4recNo(d)) << at << " seek [" << key << "]";
        }
        d4tagSelect(d, nullptr);
    }
}

class Harbour : public ::testing::Test {
protected:
    void SetUp() override
    {
        c = d4init_v();
        code4autoOpen(c, 1);
        code4errGo(c, 0);
        code4safety(c, 0);
    }
    void TearDown() override { code4initUndo(c); }

    // A writable copy of a fixture folder, its expected.txt beside the table; the
    // table's path (lower-case names, as that engine writes them on Linux).
    std::string prepare(const std::string& folder)
    {
        const std::string from = std::string(HARBOUR_FIXTURES) + "/" + folder + "/";
        std::filesystem::create_directories(dir.file(folder));
        for (const char* f : {"towary.dbf", "towary.fpt", "towary.cdx", "expected.txt"})
            writeFile(dir.file(folder + "/" + f), readFile(from + f));
        return dir.file(folder + "/towary");
    }

    TempDir dir;
    CODE4* c = nullptr;
};

const char* const kFolders[] = {"orig", "reindexed", "packed"};

} // namespace

TEST_F(Harbour, EachTableOpensAndReadsAsItsWriterReadsIt)
{
    for (const char* folder : kFolders) {
        const std::string base = prepare(folder);
        const Expected e = readExpected(dir.file(std::string(folder) + "/expected.txt"));
        ASSERT_EQ(3u, e.tags.size()) << folder;
        // Its own lengths and signature stand where our change mark once stood.
        const std::string head = readFile(base + ".cdx").substr(0x10, 8);
        EXPECT_EQ(std::string("\x00\x04\x00\x02RCHB", 8), head) << folder;
        DATA4* d = d4open(c, base.c_str());
        ASSERT_NE(nullptr, d) << folder << " " << code4errorCode(c, 0);
        ASSERT_NE(nullptr, d4tag(d, "NAZWA")) << folder; // the production index came with it
        expectRecords(d, e.recs, folder);
        expectTags(d, e.tags, folder);
        EXPECT_EQ(0, d4check(d)) << folder;
        ASSERT_EQ(0, d4close(d));
    }
}

// Appends and changes (keys, memos, a deletion) on each table, then the table is read
// back whole: the other engine's records with the changes, then ours, every tag true.
TEST_F(Harbour, EachTableTakesAppendsAndChangesWithItsTagsKept)
{
    for (const char* folder : kFolders) {
        const std::string base = prepare(folder);
        Expected e = readExpected(dir.file(std::string(folder) + "/expected.txt"));
        const std::string head = readFile(base + ".cdx").substr(0, 0x20);
        DATA4* d = d4open(c, base.c_str());
        ASSERT_NE(nullptr, d) << folder << " " << code4errorCode(c, 0);
        // Changes: a new name and price for record 3, a longer memo for record 4, record 6 deleted.
        ASSERT_EQ(0, d4go(d, 3));
        f4assign(d4fieldJVB(d, 2), "AAA zmieniony");
        f4assignDouble(d4fieldJVB(d, 4), -999.99);
        ASSERT_EQ(0, d4flush(d)) << folder;
        e.recs[2].nazwa = pad("AAA zmieniony", 30);
        e.recs[2].cena = "   -999.99";
        ASSERT_EQ(0, d4go(d, 4));
        const std::string longMemo(300, 'm');
        ASSERT_EQ(0, f4memoAssign(d4fieldJVB(d, 8), longMemo.c_str()));
        ASSERT_EQ(0, d4flush(d)) << folder;
        e.recs[3].memo = longMemo;
        ASSERT_EQ(0, d4go(d, 6));
        ASSERT_EQ(0, d4delete(d));
        ASSERT_EQ(0, d4flush(d)) << folder;
        e.recs[5].deleted = true;
        // Appends: 40 records, some active (into the DATA tag), memos of every length.
        for (int i = 0; i < 40; ++i) {
            Rec r;
            char id[8], name[32], price[16];
            std::snprintf(id, sizeof id, "N%06d", i);
            std::snprintf(name, sizeof name, "NOWY %02d", 39 - i);
            std::snprintf(price, sizeof price, "%10.2f", i * 3.5 - 50);
            r.idt = id;
            r.nazwa = pad(name, 30);
            r.opis = pad("dopisany", 40);
            r.cena = price;
            r.ilosc = "    1.000";
            r.data = i % 5 == 0 ? "        " : "202701" + std::string(i % 2 ? "15" : "03");
            r.akt = i % 3 ? 'T' : 'F';
            r.memo = std::string(static_cast<std::size_t>(i * 9), static_cast<char>('a' + i % 26));
            ASSERT_EQ(0, d4appendStartVB(d, 0));
            d4blank(d);
            d4recall(d);
            f4assign(d4fieldJVB(d, 1), r.idt.c_str());
            f4assign(d4fieldJVB(d, 2), name);
            f4assign(d4fieldJVB(d, 3), "dopisany");
            f4assignDouble(d4fieldJVB(d, 4), i * 3.5 - 50);
            f4assignDouble(d4fieldJVB(d, 5), 1);
            f4assign(d4fieldJVB(d, 6), r.data.c_str());
            f4assign(d4fieldJVB(d, 7), std::string(1, r.akt).c_str());
            f4memoAssign(d4fieldJVB(d, 8), r.memo.c_str());
            ASSERT_EQ(0, d4append(d)) << folder << " " << i;
            e.recs.push_back(r);
        }
        ASSERT_EQ(0, d4close(d));
        // The other engine's header fields are left as they stood; no change is marked.
        const std::string now = readFile(base + ".cdx").substr(0, 0x20);
        EXPECT_EQ(head.substr(0x0C), now.substr(0x0C)) << folder;

        d = d4open(c, base.c_str());
        ASSERT_NE(nullptr, d) << folder << " " << code4errorCode(c, 0);
        expectRecords(d, e.recs, folder);
        EXPECT_EQ(0, d4check(d)) << folder;
        for (const char* tag : {"NAZWA", "CENA", "DATA"}) {
            d4tagSelect(d, d4tag(d, tag));
            long n = 0;
            for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1)) ++n;
            long want = 0;
            for (const Rec& r : e.recs) want += std::string(tag) != "DATA" || (!r.deleted && r.akt == 'T');
            EXPECT_EQ(want, n) << folder << " " << tag;
        }
        d4tagSelect(d, d4tag(d, "NAZWA"));
        EXPECT_EQ(0, d4seek(d, "NOWY 00"));
        EXPECT_EQ(static_cast<long>(e.recs.size()), d4recNo(d)) << folder;
        EXPECT_EQ(0, d4seek(d, "AAA ZMIENIONY"));
        EXPECT_EQ(3, d4recNo(d)) << folder;
        ASSERT_EQ(0, d4close(d));
    }
}
