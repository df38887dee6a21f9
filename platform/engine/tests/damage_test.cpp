// Damaged files: headers, field descriptors, the index's tag list, leaf chains, interior
// pages and memo blocks, each damaged on a copy of a good table. Every case gives a
// clean error where it is met (open, navigation or the check); none crashes, hangs or
// reads wrong data without a word.

#include "platform/engine/c4.h"
#include "platform/engine/file.h"
#include "platform/engine/format.h"
#include "platform/engine/index.h"

#include "test_util.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

using namespace enginetest;
namespace fmt = engine::fmt;

namespace {

// Builds a good table of 1500 records with its index and memo file, keeps the bytes of all three,
// and for each kind of damage writes them back, spoils one file and opens the result with the
// engine. A case pairs a function that alters the bytes with the stage where the error must show
// and its code; one shared routine runs the stages up to that point. Index pages are decoded and
// encoded with the engine's own page functions, so a case can change a single entry. Altered bytes
// reach the disk when their holder is destroyed, which must happen before the engine opens the
// files. Further tests cover memo blocks shared by two records and numeric fields that hold no
// number.
constexpr int kRecords = 1500;

// The null row ends the list, since d4create gets no count. The tests compute byte offsets from
// these lengths, so a change here must be carried into them.
const FIELD4INFO kFields[]
    = {{"ID", 'C', 10, 0, 0}, {"NAZWA", 'C', 20, 0, 0}, {"OPIS", 'M', 10, 0, 0}, {nullptr, 0, 0, 0, 0}};
// TID sorts before TNAZWA, so the tests address them as tags 0 and 1. Their keys are as long as
// their fields, 10 and 20 bytes, and pages must be decoded with the matching length.
const TAG4INFO kTags[]
    = {{"TID", "ID", nullptr, 0, 0}, {"TNAZWA", "UPPER(NAZWA)", nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};

// The bytes of a file, changed in place and written back.
struct Bytes {
    // path must stay declared before data: members are initialised in this order, and data is read
    // through path once p has been moved from.
    std::string path, data;
    explicit Bytes(std::string p) : path(std::move(p)), data(readFile(path)) { }
    // There is no bounds check, and the pointer dies when data is replaced, so callers must fetch
    // it anew after that.
    unsigned char* at(std::size_t off) { return reinterpret_cast<unsigned char*>(data.data()) + off; }
    uint32_t le32(std::size_t off) { return engine::le32(at(off)); }
    void putLe32(std::size_t off, uint32_t v) { engine::putLe32(at(off), v); }
    void putLe16(std::size_t off, uint16_t v) { engine::putLe16(at(off), v); }
    void putBe32(std::size_t off, uint32_t v) { engine::putBe32(at(off), v); }
    // The only write to disk. The object has to leave its scope before the engine opens the file,
    // and a copy of it would write the file a second time.
    ~Bytes() { writeFile(path, data); }
};

// Pages of an index file, decoded as the engine reads them.
struct Pages {
    // Borrowed, so the Bytes must outlive this object; what put() changes reaches the file
    // together with it.
    Bytes& b;
    engine::CdxPage page(uint32_t off, int keyLen, unsigned char pad = ' ')
    {
        engine::CdxPage p;
        int cap = engine::cdxPageCapacity(keyLen);
        // The arrays get their full capacity for this key length before decoding, cap * keyLen
        // bytes for the keys alone.
        p.keys.resize(static_cast<std::size_t>(cap * keyLen));
        p.recs.resize(static_cast<std::size_t>(cap));
        p.kids.resize(static_cast<std::size_t>(cap));
        p.off = off;
        // A non-fatal expectation, because a fatal one cannot be used in a function that returns a
        // value.
        EXPECT_EQ(0, engine::cdxDecodePage(b.at(off), keyLen, pad, p));
        return p;
    }
    // Writes to the offset the page was decoded from, so keyLen and pad must be the ones given to
    // page(). Until this call a change to a decoded page touches only the copy.
    void put(const engine::CdxPage& p, int keyLen, unsigned char pad = ' ')
    {
        ASSERT_TRUE(engine::cdxEncodePage(p, keyLen, pad, b.at(p.off)));
    }
    // The file starts with a header laid out like that of a tag, so the same root field, read from
    // offset 0, leads to the tag list.
    uint32_t tagListRoot() { return b.le32(fmt::cdx::tag::kRoot); }
    // The tag header of a tag of the list, by its place in name order.
    uint32_t tagHeader(int i) { return page(tagListRoot(), fmt::cdx::kTagNameLen).recs[static_cast<std::size_t>(i)]; }
    // In the tag list an entry's record number is the file offset of the tag's header, and that
    // header in turn holds the root.
    uint32_t root(int tag) { return b.le32(tagHeader(tag) + fmt::cdx::tag::kRoot); }
    // The leaves of a tag from its left edge along the chain.
    std::vector<uint32_t> leaves(int tag, int keyLen)
    {
        uint32_t off = root(tag);
        for (;;) {
            // Taking the first child on each level leads to the leftmost leaf; a tag whose root is
            // a leaf stops at once.
            engine::CdxPage p = page(off, keyLen);
            if (p.leaf()) break;
            off = p.kids[0];
        }
        std::vector<uint32_t> out;
        // The limit of 1000 ends the loop when the chain runs in a circle.
        while (off != fmt::cdx::kNone && out.size() < 1000) {
            out.push_back(off);
            off = b.le32(off + fmt::cdx::node::kRight);
        }
        return out;
    }
};

// The stage at which the error must appear. The stages before it have to succeed, which is why a
// damaged index is still expected to let its table open.
enum class Seen { openTable, openIndex, walk, check, memo };

// One kind of damage and what the engine must answer. damage runs on a freshly restored file, so
// cases do not depend on their order.
struct Case {
    const char* what;
    const char* ext; // the file damaged
    std::function<void(Bytes&)> damage;
    Seen where;
    int code;
    // Off by default, because seeks may all succeed where only the check is certain to meet the
    // damage.
    bool seekSees = false; // some seek of a walk or check case reports it
};

class Damage : public ::testing::Test {
protected:
    void SetUp() override
    {
        c = d4init_v();
        // With automatic opening off, d4open leaves the index alone and i4open reports its damage
        // separately, which keeps openTable and openIndex apart.
        code4autoOpen(c, 0);
        code4errGo(c, 0);
        base = dir.file("TOWARY");
        DATA4* d = d4create(c, base.c_str(), kFields, kTags);
        ASSERT_NE(nullptr, d);
        for (int i = 1; i <= kRecords; ++i) {
            char id[16], name[24];
            std::snprintf(id, sizeof id, "R%05d", i);
            // Names run against the record numbers: record 1 gets N01500 and record 1500 gets
            // N00001. TID therefore follows record order and TNAZWA reverses it.
            std::snprintf(name, sizeof name, "N%05d", kRecords + 1 - i);
            ASSERT_EQ(0, d4appendStartVB(d, 0));
            d4blank(d);
            f4assign(d4fieldJVB(d, 1), id);
            f4assign(d4fieldJVB(d, 2), name);
            // The memo repeats the ID, so a memo read from the wrong record shows in the
            // comparison.
            f4memoAssign(d4fieldJVB(d, 3), id);
            ASSERT_EQ(0, d4append(d));
        }
        // Closing comes before the files are read, so that the saved bytes are those of a finished
        // table.
        ASSERT_EQ(0, d4close(d));
        for (const char* ext : {".DBF", ".CDX", ".FPT"}) good[ext] = readFile(base + ext);
    }
    void TearDown() override { code4initUndo(c); }

    // Writes back all three files, not just the damaged one, so nothing from the previous case or
    // the engine's work on it is left.
    void restore()
    {
        for (auto& [ext, data] : good) writeFile(base + ext, data);
    }

    // What a damaged case gives where it is met.
    void expectCase(const Case& k)
    {
        restore();
        {
            // The inner block is needed: the end of b's scope is what puts the damage on disk
            // before d4open.
            Bytes b(base + k.ext);
            k.damage(b);
        }
        // Passing 0 returns the pending code and clears it. Without this a code left from earlier
        // could pass for the error of this case.
        code4errorCode(c, 0);
        DATA4* d = d4open(c, base.c_str());
        if (k.where == Seen::openTable) {
            EXPECT_EQ(nullptr, d) << k.what;
            EXPECT_EQ(k.code, code4errorCode(c, 0)) << k.what;
            // Reached with a table only when the expectation above failed; closing it keeps the
            // next case from restoring files that are still open.
            if (d) d4close(d);
            return;
        }
        ASSERT_NE(nullptr, d) << k.what << " " << code4errorCode(c, 0);
        INDEX4* i = i4open(d, base.c_str());
        if (k.where == Seen::openIndex) {
            EXPECT_EQ(nullptr, i) << k.what;
            EXPECT_EQ(k.code, code4errorCode(c, 0)) << k.what;
            d4close(d);
            return;
        }
        ASSERT_NE(nullptr, i) << k.what;
        if (k.where == Seen::walk) {
            // Every walk of the tag ends in the error, never at a short end.
            d4tagSelect(d, d4tag(d, "TID"));
            long n = 0;
            int rc = d4top(d);
            // The bound of 3000 steps stops a walk that circles. It then leaves with rc 0, which
            // the expectation below rejects.
            for (; rc == 0 && n < 2 * kRecords; rc = d4skip(d, 1)) ++n;
            EXPECT_EQ(k.code, rc) << k.what << " after " << n;
            rc = d4bottom(d);
            for (n = 0; rc == 0 && n < 2 * kRecords; rc = d4skip(d, -1)) ++n;
            // A broken right link need not be met on the way back, so a full backward walk also
            // passes, but only with all 1500 records counted before the beginning is reached.
            EXPECT_TRUE(rc == k.code || (rc == engine::r4bof && n == kRecords)) << k.what << " back " << rc;
            // The walk has left its error pending; it is cleared so that the seeks start without
            // it.
            code4errorCode(c, 0);
            d4tagSelect(d, nullptr);
        }
        if (k.where == Seen::walk || k.where == Seen::check) {
            // Every seek finds its record or reports the damage, never a key missing.
            d4tagSelect(d, d4tag(d, "TID"));
            int reported = 0;
            for (int r = 1; r <= kRecords; ++r) {
                char id[16];
                std::snprintf(id, sizeof id, "R%05d", r);
                int rc = d4seek(d, id);
                // ID number r belongs to record r, so a successful seek must land exactly there. A
                // plain "not found" fails, as the key is in the table.
                EXPECT_TRUE(rc == k.code || (rc == 0 && d4recNo(d) == r)) << k.what << " seek " << id << " " << rc;
                reported += rc == k.code;
                code4errorCode(c, 0);
            }
            // For damage that lies on a search path it is not enough that seeks give no wrong
            // answer; at least one has to run into it.
            if (k.seekSees) EXPECT_GT(reported, 0) << k.what;
            d4tagSelect(d, nullptr);
            // The check must name the damage even where all walks and seeks got past it.
            EXPECT_EQ(k.code, d4check(d)) << k.what;
        }
        if (k.where == Seen::memo) {
            ASSERT_EQ(0, d4go(d, 1));
            code4errorCode(c, 0);
            const char* m = f4memoPtr(d4fieldJVB(d, 3));
            // A damaged memo reads as an empty string, so only the pending code tells it from a
            // memo that is really empty.
            EXPECT_STREQ("", m) << k.what;
            EXPECT_EQ(k.code, code4errorCode(c, 0)) << k.what;
            // The record itself and the others stay readable.
            ASSERT_EQ(0, d4go(d, 2));
            EXPECT_STREQ("R00002", f4memoPtr(d4fieldJVB(d, 3))) << k.what;
        }
        d4close(d);
        code4errorCode(c, 0);
    }

    TempDir dir;
    std::string base;
    CODE4* c = nullptr;
    std::map<std::string, std::string> good;
};

} // namespace

TEST_F(Damage, EveryDamagedFileGivesACleanError)
{
    namespace dbf = fmt::dbf;
    namespace cdx = fmt::cdx;
    // Start of the first record: the fixed header part, three descriptors and the one-byte
    // terminator, which therefore sits at headerLen - 1.
    const int headerLen = dbf::kFieldsAt + 3 * dbf::kFieldSize + 1;
    // 41 bytes: deletion mark, ID, NAZWA and the memo's block number. That number starts at 1 + 10
    // + 20 = 31 and is ten characters of right-aligned text. With blocks of 64 bytes, block 2
    // would begin at byte 128, still inside the memo header.
    const int recLen = 1 + 10 + 20 + 10;
    // The n-th leaf of tag TID (key length 10) or TNAZWA (20).
    auto leafOfTag = [](Bytes& b, int tag, int n) {
        // at() throws when the tag has too few leaves, so a smaller table fails loudly instead of
        // damaging some other place.
        return Pages{b}.leaves(tag, tag == 0 ? 10 : 20).at(static_cast<std::size_t>(n));
    };
    // Several functions capture headerLen, recLen and leafOfTag by reference, so the list must not
    // outlive this test body.
    const std::vector<Case> cases = {
        // Table header and field descriptors.
        {"version of another format", ".DBF", [](Bytes& b) { *b.at(dbf::kVersion) = 0x30; }, Seen::openTable,
         engine::e4data},
        {"header length a byte too long", ".DBF", [&](Bytes& b) { b.putLe16(dbf::kHeaderLen, headerLen + 1); },
         Seen::openTable, engine::e4data},
        {"header length a byte short", ".DBF", [&](Bytes& b) { b.putLe16(dbf::kHeaderLen, headerLen - 1); },
         Seen::openTable, engine::e4data},
        {"header length below one field", ".DBF", [](Bytes& b) { b.putLe16(dbf::kHeaderLen, 32); }, Seen::openTable,
         engine::e4data},
        {"header length a descriptor short", ".DBF",
         [&](Bytes& b) { b.putLe16(dbf::kHeaderLen, headerLen - dbf::kFieldSize); }, Seen::openTable, engine::e4data},
        {"header length a record too long", ".DBF", [&](Bytes& b) { b.putLe16(dbf::kHeaderLen, headerLen + recLen); },
         Seen::openTable, engine::e4data},
        {"header length past the file", ".DBF", [](Bytes& b) { b.putLe16(dbf::kHeaderLen, 0xFFFF); }, Seen::openTable,
         engine::e4data},
        {"first record's deletion mark neither blank nor star", ".DBF", [&](Bytes& b) { *b.at(headerLen) = 'R'; },
         Seen::openTable, engine::e4data},
        {"record length off the fields", ".DBF", [&](Bytes& b) { b.putLe16(dbf::kRecordLen, recLen + 1); },
         Seen::openTable, engine::e4data},
        {"count beyond the file", ".DBF", [](Bytes& b) { b.putLe32(dbf::kCount, kRecords + 2); }, Seen::openTable,
         engine::e4data},
        {"a record past the count", ".DBF", [](Bytes& b) { b.putLe32(dbf::kCount, kRecords - 1); }, Seen::openTable,
         engine::e4data},
        {"field of length 0", ".DBF", [](Bytes& b) { *b.at(dbf::kFieldsAt + dbf::field::kLen) = 0; }, Seen::openTable,
         engine::e4data},
        {"no terminator", ".DBF", [&](Bytes& b) { *b.at(headerLen - 1) = 'X'; }, Seen::openTable, engine::e4data},
        {"more than 255 fields", ".DBF",
         [](Bytes& b) {
             // 256 one-byte fields: the header fits the length limit, the count does not.
             const int n = 256, len = dbf::kFieldsAt + dbf::kFieldSize * n + 1;
             // Room for the header, one record of 1 + 256 bytes and the end mark. All lengths
             // agree with each other, which leaves the field count as the only thing to refuse.
             std::string h(static_cast<std::size_t>(len) + 1 + n + 1, '\0');
             // The whole file is replaced, so the pointers taken below must come after this line.
             b.data = h;
             *b.at(dbf::kVersion) = dbf::kVersionPlain;
             b.putLe32(dbf::kCount, 1);
             b.putLe16(dbf::kHeaderLen, len);
             b.putLe16(dbf::kRecordLen, n + 1);
             for (int i = 0; i < n; ++i) {
                 unsigned char* f = b.at(dbf::kFieldsAt + dbf::kFieldSize * i);
                 // Names go up to F255 and fit the 11 bytes with their terminator; the rest is
                 // already zero.
                 std::snprintf(reinterpret_cast<char*>(f), 11, "F%d", i);
                 f[dbf::field::kType] = 'C';
                 f[dbf::field::kLen] = 1;
             }
             *b.at(len - 1) = dbf::kTerminator;
             // A blank deletion mark and 256 blank fields make a valid record.
             std::memset(b.at(len), ' ', n + 1);
             *b.at(b.data.size() - 1) = dbf::kEndMark;
         },
         Seen::openTable, engine::e4data},
        // The index's tag list and tag headers.
        {"tag-list entry with record 0", ".CDX",
         [](Bytes& b) {
             // The entry is changed through the decoded page because its record number lies in the
             // leaf's packed form; encoding the page again keeps the other entries intact.
             Pages pg{b};
             engine::CdxPage p = pg.page(pg.tagListRoot(), cdx::kTagNameLen);
             p.recs[0] = 0;
             pg.put(p, cdx::kTagNameLen);
         },
         Seen::openIndex, engine::e4index},
        {"tag header off a page", ".CDX",
         [](Bytes& b) {
             Pages pg{b};
             engine::CdxPage p = pg.page(pg.tagListRoot(), cdx::kTagNameLen);
             // Seven bytes further is no longer the start of a page, though the offset may still
             // lie inside the file.
             p.recs[1] += 7;
             pg.put(p, cdx::kTagNameLen);
         },
         Seen::openIndex, engine::e4index},
        {"key length 0", ".CDX", [](Bytes& b) { b.putLe16(Pages{b}.tagHeader(0) + cdx::tag::kKeyLen, 0); },
         Seen::openIndex, engine::e4index},
        {"key expression past the pool", ".CDX",
         [](Bytes& b) { b.putLe16(Pages{b}.tagHeader(0) + cdx::tag::kKeyExprLen, 600); }, Seen::openIndex,
         engine::e4index},
        {"a change left unfinished by a dead workstation", ".CDX",
         [](Bytes& b) {
             // Here the signature and a nonzero pending word go in together; the next case sets
             // only the word at the older place.
             std::memcpy(b.at(cdx::file::kMarkSigAt), cdx::file::kMarkSig, sizeof cdx::file::kMarkSig);
             b.putLe32(cdx::file::kPending, 77);
         },
         Seen::openIndex, engine::e4index},
        {"a change left unfinished by an earlier release", ".CDX",
         [](Bytes& b) { b.putLe32(cdx::file::kOldPending, 77); }, Seen::openIndex, engine::e4index},
        {"pages of another engine's length", ".CDX",
         [](Bytes& b) {
             // Both lengths and the signature are set so that they agree, and the file has to be
             // refused at opening, before its pages are read at the wrong boundaries.
             b.putLe16(cdx::file::kHeaderLen, 2048);
             b.putLe16(cdx::file::kPageLen, 1024);
             std::memcpy(b.at(cdx::file::kOtherSigAt), cdx::file::kOtherSig, sizeof cdx::file::kOtherSig);
         },
         Seen::openIndex, engine::e4index},
        // Leaf chains of tag TID (the first in name order).
        {"leaf whose right neighbour is itself", ".CDX",
         [&](Bytes& b) {
             // The fourth leaf now follows itself, so a walk that trusted the link would repeat
             // its keys without end.
             uint32_t leaf = leafOfTag(b, 0, 3);
             b.putLe32(leaf + cdx::node::kRight, leaf);
         },
         Seen::walk, engine::e4index},
        {"leaf chain into another tag", ".CDX",
         [&](Bytes& b) { b.putLe32(leafOfTag(b, 0, 3) + cdx::node::kRight, leafOfTag(b, 1, 0)); }, Seen::walk,
         engine::e4index},
        {"leaf chain ending early", ".CDX",
         [&](Bytes& b) {
             // Both offsets are taken before either link is cut: leaves() follows the right links,
             // so after the first cut it would find only leaves 0 to 3 and at(4) would throw.
             uint32_t l3 = leafOfTag(b, 0, 3), l4 = leafOfTag(b, 0, 4);
             b.putLe32(l3 + cdx::node::kRight, cdx::kNone);
             // With both sides cut, neither leaf points at the gap: one looks like the last of the
             // tag, the other like the first. Walks in both directions must still not take it for
             // an end.
             b.putLe32(l4 + cdx::node::kLeft, cdx::kNone);
         },
         Seen::walk, engine::e4index},
        // Interior pages.
        {"interior child in another tag", ".CDX",
         [&](Bytes& b) {
             Pages pg{b};
             engine::CdxPage root = pg.page(pg.root(0), 10);
             // A failed assertion leaves only this function. The case then runs on with an
             // unchanged root and fails again for want of the expected error.
             ASSERT_FALSE(root.leaf());
             root.kids[2] = leafOfTag(b, 1, 2);
             pg.put(root, 10);
         },
         Seen::check, engine::e4index},
        {"interior key left below its child's highest key", ".CDX",
         [&](Bytes& b) {
             // As a split that moved keys into the first leaf but left its parent's key.
             Pages pg{b};
             engine::CdxPage root = pg.page(pg.root(0), 10);
             ASSERT_FALSE(root.leaf());
             engine::CdxPage first = pg.page(root.kids[0], 10);
             ASSERT_TRUE(first.leaf());
             // If the first leaf held 40 entries, mid would be 20 and the parent's key would
             // become R00021. R00022 to R00040 then lie above it, and a search for them is sent to
             // the next child, where they are not.
             const int mid = first.n / 2;
             std::memcpy(root.keys.data(), first.keys.data() + mid * 10, 10);
             // An interior entry is a key with its record number, so both are taken from the same
             // leaf entry.
             root.recs[0] = first.recs[static_cast<std::size_t>(mid)];
             pg.put(root, 10);
         },
         Seen::check, engine::e4index, true},
        {"interior entry above its child", ".CDX",
         [&](Bytes& b) {
             Pages pg{b};
             engine::CdxPage root = pg.page(pg.root(0), 10);
             // The keys stay in place and only the children change, so each of the two entries now
             // leads to keys outside its range.
             std::swap(root.kids[1], root.kids[2]);
             pg.put(root, 10);
         },
         Seen::check, engine::e4index},
        // Memo blocks (record 1's memo; block size 64).
        {"memo block past the file", ".DBF", [&](Bytes& b) { std::memcpy(b.at(headerLen + 31), "  99999999", 10); },
         Seen::memo, engine::e4read},
        {"memo block inside the memo header", ".DBF",
         [&](Bytes& b) { std::memcpy(b.at(headerLen + 31), "         2", 10); }, Seen::memo, engine::e4read},
        {"memo length past the file", ".FPT",
         [](Bytes& b) { b.putBe32(fmt::fpt::kHeaderSize + fmt::fpt::block::kLength, 0x10000000); }, Seen::memo,
         engine::e4read},
        {"memo block size 0", ".FPT", [](Bytes& b) { b.putLe16(fmt::fpt::kBlockSize, 0); }, Seen::openTable,
         engine::e4data},
    };
    // The table is built once for the test; expectCase restores it for each entry.
    for (const Case& k : cases) expectCase(k);
}

// Two records naming one memo block: whichever of them is read second reports the
// damage (in either order, and again when read once more); the other record's memo and
// every other record's read as before.
TEST_F(Damage, TwoRecordsSharingAMemoBlockReportTheDamage)
{
    const int headerLen = fmt::dbf::kFieldsAt + 3 * fmt::dbf::kFieldSize + 1;
    const int recLen = 1 + 10 + 20 + 10;
    auto memoField = [&](int rec) { return static_cast<std::size_t>(headerLen + (rec - 1) * recLen + 31); };
    {
        Bytes b(base + ".DBF");
        // Record 5 now names the block of record 3, and its own block is left without an owner.
        std::memcpy(b.at(memoField(5)), b.at(memoField(3)), 10);
    }
    for (const std::vector<int>& order : {std::vector<int>{3, 4, 5, 3}, std::vector<int>{5, 4, 3, 5}}) {
        // The table is opened anew for each order, so which record counts as the first reader of
        // the block is decided afresh.
        DATA4* d = d4open(c, base.c_str());
        ASSERT_NE(nullptr, d);
        for (std::size_t i = 0; i < order.size(); ++i) {
            const int rec = order[i];
            ASSERT_EQ(0, d4go(d, rec));
            code4errorCode(c, 0);
            const std::string memo = f4memoPtr(d4fieldJVB(d, 3));
            // The third read is the second to use the shared block. The fourth goes back to the
            // first reader and must still succeed.
            const bool damaged = rec == order[2];
            // Both first readers get R00003, since the shared block is that of record 3: record 5,
            // read first in the second order, shows the text of record 3 and not its own.
            EXPECT_EQ(damaged ? "" : rec == 4 ? "R00004" : "R00003", memo) << order[0] << " " << rec;
            EXPECT_EQ(damaged ? engine::e4read : 0, code4errorCode(c, 0)) << order[0] << " " << rec;
        }
        d4close(d);
    }
}

// Numbers as numeric fields hold them, and what no number is: damaged digits and the
// asterisks of a value too wide read as NaN with the error pending, never as a number.
TEST(DamagedNumber, GarbageWhereDigitsBelongIsNoNumber)
{
    TempDir dir;
    CODE4* c = d4init_v();
    code4errGo(c, 0);
    const FIELD4INFO fields[] = {{"KWOTA", 'N', 8, 2, 0}, {nullptr, 0, 0, 0, 0}};
    const std::string base = dir.file("LICZBY");
    DATA4* d = d4create(c, base.c_str(), fields, nullptr);
    ASSERT_NE(nullptr, d);
    struct Stored {
        const char* bytes;
        double value; // NaN: no number
    };
    // NaN differs from everything, itself included, so the loop below has to test with isnan
    // rather than compare.
    const double no = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Stored> cases = {
        {"   12.50", 12.5}, {"        ", 0},  {"   -3.25", -3.25}, {"+7      ", 7},  {"  12x4  ", no},
        {"********", no},   {"1.5e3   ", no}, {" 12 34  ", no},    {"--5     ", no}, {"12.5\x01  ", no},
    };
    for (const Stored& s : cases) {
        ASSERT_EQ(0, d4appendStartVB(d, 0));
        // The bytes go in as they are, without number formatting, which is how a damaged value
        // gets into the field.
        f4assignNVB(d4fieldJVB(d, 1), s.bytes, 8);
        ASSERT_EQ(0, d4append(d));
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Records were appended in the order of the cases, so case i is record i + 1.
        ASSERT_EQ(0, d4go(d, static_cast<long>(i + 1)));
        code4errorCode(c, 0);
        const double v = f4double(d4fieldJVB(d, 1));
        if (std::isnan(cases[i].value)) {
            EXPECT_TRUE(std::isnan(v)) << cases[i].bytes << " read as " << v;
            EXPECT_EQ(engine::e4data, code4errorCode(c, 0)) << cases[i].bytes;
        } else {
            // Exact comparison is sound here: 12.5, 0, -3.25 and 7 all have exact binary values. A
            // blank field counts as 0 without an error.
            EXPECT_EQ(cases[i].value, v) << cases[i].bytes;
            EXPECT_EQ(0, code4errorCode(c, 0)) << cases[i].bytes;
        }
    }
    code4initUndo(c);
}
