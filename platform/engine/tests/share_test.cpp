// Several workstations on one table: real processes (the engine_peer helper) driven
// over pipes, each command answered before the next is sent.

#include "platform/engine/c4.h"
#include "platform/engine/file.h"
#include "platform/engine/index.h"
#include "platform/engine/lock.h"

#include "platform/testsupport/peer.h"
#include "test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <thread>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace enginetest;

namespace {

// The engine_peer helper: one command a line, each answered with a number.
class Peer : public testsupport::PeerProcess {
public:
    Peer() : PeerProcess(QStringLiteral("engine_peer")) { }
    // Sends one command; answers its result.
    long ask(const std::string& cmd)
    {
        send(cmd);
        return answer();
    }
    void send(const std::string& cmd) { PeerProcess::send(QString::fromStdString(cmd)); }
    long answer()
    {
        const std::optional<QString> line = readLine();
        return line ? line->toLong() : LONG_MIN;
    }
};

const FIELD4INFO kFields[] = {{"ID", 'C', 10, 0, 0}, {"NAZWA", 'C', 20, 0, 0}, {nullptr, 0, 0, 0, 0}};
const TAG4INFO kTags[] = {{"TID", "ID", nullptr, 0, 0},
                          {"TNAZWA", "UPPER(NAZWA)", ".NOT. DELETED()", 0, 0},
                          {nullptr, nullptr, nullptr, 0, 0}};

class Share : public ::testing::Test {
protected:
    void SetUp() override
    {
        c = d4init_v();
        code4lockAttempts(c, 1);
        code4lockAttemptsSingle(c, 1);
        code4autoOpen(c, 0);
        base = dir.file("WSPOL");
        d = d4create(c, base.c_str(), kFields, kTags);
        ASSERT_NE(nullptr, d);
        for (int i = 1; i <= 5; ++i) {
            ASSERT_EQ(0, d4appendStartVB(d, 0));
            f4assign(d4fieldJVB(d, 1), ("R" + std::to_string(i)).c_str());
            f4assign(d4fieldJVB(d, 2), ("nazwa " + std::to_string(i)).c_str());
            ASSERT_EQ(0, d4append(d));
        }
        ASSERT_EQ(0, d4flush(d));
    }
    void TearDown() override { code4initUndo(c); }
    void openPeer(Peer& p, int mode = 0)
    {
        ASSERT_EQ(0, p.ask("open " + base + " " + std::to_string(mode) + " 0"));
        ASSERT_EQ(0, p.ask("index " + base));
    }
    TempDir dir;
    std::string base;
    CODE4* c = nullptr;
    DATA4* d = nullptr;
};

std::string field(DATA4* d, int n)
{
    FIELD4* f = d4fieldJVB(d, n);
    std::string s(f4ptr(f), static_cast<std::size_t>(f4len(f)));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The offset of a tag's root page in an index file: the tag list (the page after the
// file header) names each tag's header, whose first bytes point at its root.
uint32_t tagRoot(const std::string& cdxPath, const std::string& tag)
{
    const std::string file = readFile(cdxPath);
    const auto* bytes = reinterpret_cast<const unsigned char*>(file.data());
    engine::CdxPage list;
    const int cap = engine::cdxPageCapacity(10);
    list.keys.resize(static_cast<std::size_t>(cap) * 10);
    list.recs.resize(static_cast<std::size_t>(cap));
    list.kids.resize(static_cast<std::size_t>(cap));
    if (file.size() < 1536 || engine::cdxDecodePage(bytes + 1024, 10, ' ', list) != 0) return 0;
    for (int i = 0; i < list.n; ++i) {
        std::string name(reinterpret_cast<const char*>(list.keys.data()) + i * 10, 10);
        name.erase(name.find_last_not_of(' ') + 1);
        if (name == tag && list.recs[i] + 4 <= file.size()) return engine::le32(bytes + list.recs[i]);
    }
    return 0;
}

// Whether another open holds the byte at start of the file open as fd.
bool heldByAnother(int fd, int64_t start)
{
    struct flock fl { };
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = 1;
    return ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
}

// The lock requests that wait for the byte at start of the file (the kernel's list).
int waitersFor(const std::string& path, int64_t start)
{
    struct stat st { };
    if (::stat(path.c_str(), &st) != 0) return -1;
    std::ifstream in("/proc/locks");
    const std::string ino = ":" + std::to_string(st.st_ino) + " ";
    int n = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.find(" -> ") == std::string::npos || line.find(ino) == std::string::npos) continue;
        std::istringstream words(line.substr(line.find(ino) + ino.size()));
        long long from = -1;
        words >> from;
        if (from == start) ++n;
    }
    return n;
}

// Waits (a millisecond at a time, ten seconds at most) until done() holds.
template <class Done> bool waitFor(Done done)
{
    for (int i = 0; i < 10000; ++i) {
        if (done()) return true;
        struct timespec ts {
            0, 1000000L
        };
        ::nanosleep(&ts, nullptr);
    }
    return done();
}

} // namespace

TEST_F(Share, RecordLocksExcludeOtherWorkstations)
{
    Peer a;
    openPeer(a);
    ASSERT_EQ(0, a.ask("lock 2"));
    // B (this process) cannot lock it, nor write it.
    EXPECT_EQ(engine::r4locked, d4lock(d, 2));
    ASSERT_EQ(0, d4go(d, 2));
    f4assign(d4fieldJVB(d, 2), "zmiana B");
    EXPECT_EQ(engine::r4locked, d4writeVB(d, -1));
    EXPECT_EQ(0, d4refreshRecord(d));
    EXPECT_EQ("nazwa 2", field(d, 2));
    // Other records are free.
    EXPECT_EQ(0, d4lock(d, 3));
    EXPECT_EQ(0, d4unlock(d));
    // Lock-all fails while A holds a record, and A's record lock fails while B holds all.
    EXPECT_EQ(engine::r4locked, d4lockAll(d));
    ASSERT_EQ(0, a.ask("unlock"));
    EXPECT_EQ(0, d4lock(d, 2));
    f4assign(d4fieldJVB(d, 2), "zmiana B");
    EXPECT_EQ(0, d4writeVB(d, -1));
    EXPECT_EQ(0, d4unlock(d));
    EXPECT_EQ(0, d4lockAll(d));
    EXPECT_EQ(engine::r4locked, a.ask("lock 4"));
    EXPECT_EQ(engine::r4locked, a.ask("lockall"));
    EXPECT_EQ(0, d4unlock(d));
    EXPECT_EQ(0, a.ask("lock 4"));
    EXPECT_EQ(0, a.ask("unlock"));
}

// Rewrites kept for a journal keep their records' locks through every unlock until their
// images are written; what else the workstation held, records or the whole file, goes.
TEST_F(Share, AnUnlockKeepsOnlyTheLocksOfKeptRewrites)
{
    const WriteObserverScope keep(
        c, [](void*, engine::Table&, long, const char*, bool) { return engine::kWriteKept; }, nullptr);
    for (long rec : {2L, 4L}) {
        ASSERT_EQ(0, d4go(d, rec));
        f4assign(d4fieldJVB(d, 2), "zachowana");
        ASSERT_EQ(0, d4flush(d));
    }
    Peer a;
    openPeer(a);
    const struct {
        bool wholeFile;
    } cases[] = {{false}, {true}};
    for (const auto& k : cases) {
        const std::string where = k.wholeFile ? "the file's lock" : "record locks";
        if (k.wholeFile) {
            ASSERT_EQ(0, d4lockAll(d)) << where;
        } else {
            ASSERT_EQ(0, d4lock(d, 1)) << where;
            ASSERT_EQ(0, d4lock(d, 3)) << where;
        }
        ASSERT_EQ(0, d4unlock(d)) << where;
        for (long rec : {1L, 3L, 5L}) {
            EXPECT_EQ(0, a.ask("lock " + std::to_string(rec))) << where << " " << rec;
            ASSERT_EQ(0, a.ask("unlock"));
        }
        for (long rec : {2L, 4L})
            EXPECT_EQ(engine::r4locked, a.ask("lock " + std::to_string(rec))) << where << " " << rec;
    }
}

TEST_F(Share, PendingListIsAllOrNothing)
{
    Peer a;
    openPeer(a);
    ASSERT_EQ(0, a.ask("lock 2"));
    for (long r : {1L, 2L, 3L}) ASSERT_EQ(0, d4lockAdd(d, r));
    EXPECT_EQ(engine::r4locked, code4lock(c));
    for (long r : {1L, 2L, 3L}) EXPECT_EQ(0, d4lockTest(d, r)) << r;
    // A can still lock the others: B took none of them.
    EXPECT_EQ(0, a.ask("lock 1"));
    EXPECT_EQ(0, a.ask("lock 3"));
    ASSERT_EQ(0, a.ask("unlock"));
    EXPECT_EQ(0, code4lock(c));
    for (long r : {1L, 2L, 3L}) EXPECT_EQ(1, d4lockTest(d, r)) << r;
    EXPECT_EQ(engine::r4locked, a.ask("lock 2"));
    EXPECT_EQ(0, code4unlock(c));
}

TEST_F(Share, FourWorkstationsAppendingConcurrently)
{
    Peer p[4];
    for (Peer& x : p) openPeer(x);
    for (int i = 0; i < 4; ++i) p[i].send("append 2500 P" + std::to_string(i));
    for (Peer& x : p) EXPECT_EQ(0, x.answer());
    ASSERT_EQ(10005, d4recCountDo(d));
    // Distinct records: every ID once, none lost.
    std::set<std::string> ids;
    for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1)) ids.insert(field(d, 1));
    EXPECT_EQ(10005u, ids.size());
    // Every tag lists them all, and agrees with the table.
    for (const char* tag : {"TID", "TNAZWA"}) {
        d4tagSelect(d, d4tag(d, tag));
        long n = 0;
        for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1)) ++n;
        EXPECT_EQ(10005, n) << tag;
    }
    d4tagSelect(d, nullptr);
    EXPECT_EQ(0, d4check(d));
    EXPECT_EQ(0, p[0].ask("check"));
    // The file is exactly the header, the records and the end mark.
    EXPECT_EQ(32 + 2 * 32 + 1 + 10005 * 31 + 1, fileSize(base + ".DBF"));
}

TEST_F(Share, FlushedChangesAreSeenAndADeadProcessReleasesItsLocks)
{
    Peer a;
    openPeer(a);
    d4tagSelect(d, d4tag(d, "TNAZWA"));
    ASSERT_EQ(0, d4seek(d, "NAZWA 3"));
    long rec = d4recNo(d);
    ASSERT_EQ(0, a.ask("go " + std::to_string(rec)));
    ASSERT_EQ(0, a.ask("lock " + std::to_string(rec)));
    a.send("set 2 Zupełnie inna");
    ASSERT_EQ(0, a.answer());
    ASSERT_EQ(0, a.ask("write"));
    ASSERT_EQ(0, a.ask("flush"));
    // The record, the count and the tag pages as A left them.
    ASSERT_EQ(0, d4go(d, rec));
    EXPECT_EQ("Zupełnie inna", field(d, 2));
    EXPECT_EQ(engine::r4after, d4seek(d, "NAZWA 3"));
    EXPECT_EQ(0, d4seek(d, "ZUPE"));
    EXPECT_EQ(rec, d4recNo(d));
    ASSERT_EQ(0, a.ask("append 3 A"));
    EXPECT_EQ(8, d4recCountDo(d));
    EXPECT_EQ(0, d4seek(d, "A000002"));
    EXPECT_EQ(8, d4recNo(d));
    // A holds a lock and dies: the lock goes with it.
    ASSERT_EQ(0, a.ask("lock 1"));
    EXPECT_EQ(engine::r4locked, d4lock(d, 1));
    a.kill();
    EXPECT_EQ(0, d4lock(d, 1));
    EXPECT_EQ(0, d4unlock(d));
}

TEST_F(Share, AccessModesAndFilesHeldOpen)
{
    d4close(d);
    Peer a;
    ASSERT_EQ(0, a.ask("open " + base + " 1 0")); // deny write
    ASSERT_EQ(0, a.ask("index " + base));
    EXPECT_EQ(nullptr, d4open(c, base.c_str()));
    EXPECT_EQ(engine::e4open, code4errorCode(c, 0));
    // A read-only open is still allowed.
    code4readOnly(c, 1);
    d = d4open(c, base.c_str());
    code4readOnly(c, 0);
    ASSERT_NE(nullptr, d);
    EXPECT_EQ(0, d4top(d));
    d4close(d);
    d = nullptr;
    // Files another engine holds open cannot be removed or renamed.
    EXPECT_EQ(engine::e4remove, engine::removeFile(base + ".CDX"));
    EXPECT_EQ(engine::e4remove, engine::renameFile(base + ".DBF", base + "2.DBF"));
    EXPECT_GT(fileSize(base + ".CDX"), 0);
    ASSERT_EQ(0, a.ask("close"));
    // Deny-all refuses even read-only opens; a shared open refuses deny-write.
    ASSERT_EQ(0, a.ask("open " + base + " 2 0"));
    code4readOnly(c, 1);
    EXPECT_EQ(nullptr, d4open(c, base.c_str()));
    code4readOnly(c, 0);
    code4errorCode(c, 0);
    ASSERT_EQ(0, a.ask("close"));
    d = d4open(c, base.c_str());
    ASSERT_NE(nullptr, d);
    EXPECT_EQ(engine::e4open, a.ask("open " + base + " 1 0"));
    EXPECT_EQ(0, a.ask("open " + base + " 0 0"));
    ASSERT_NE(nullptr, i4open(d, base.c_str()));
    EXPECT_EQ(engine::e4remove, a.ask("remove " + base + ".CDX"));
    d4close(d);
    d = nullptr;
    EXPECT_EQ(0, a.ask("close"));
    EXPECT_EQ(0, engine::removeFile(base + ".CDX"));
    EXPECT_EQ(-1, fileSize(base + ".CDX"));
}

TEST_F(Share, ReadersWalkTagsWhileAnotherWorkstationAppends)
{
    Peer a;
    openPeer(a);
    a.send("append 3000 W");
    d4tagSelect(d, d4tag(d, "TNAZWA"));
    // Walk and seek while the appends run; no call may fail or see a broken page.
    long walks = 0;
    for (int round = 0; round < 200; ++round) {
        int rc = d4top(d);
        ASSERT_GE(rc, 0) << round;
        for (int i = 0; i < 40 && rc == 0; ++i) {
            rc = d4skip(d, 1);
            ASSERT_GE(rc, 0) << round;
        }
        ASSERT_GE(d4seek(d, "W0010"), 0);
        ASSERT_GE(d4bottom(d), 0);
        ++walks;
    }
    EXPECT_EQ(0, a.answer());
    EXPECT_EQ(200, walks);
    EXPECT_EQ(3005, d4recCountDo(d));
    long n = 0;
    for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1)) ++n;
    EXPECT_EQ(3005, n);
    EXPECT_EQ(0, d4check(d));
}

TEST_F(Share, AReaderDropsItsCachedPagesWhenAnotherEngineMovesTheFileCounter)
{
    // The change another engine will make: record 3 gets the ID "Q3", in a copy of the
    // table made by our engine, where the ID tag's one page changes in place.
    ASSERT_EQ(0, d4flush(d));
    const std::string copy = dir.file("KOPIA");
    writeFile(copy + ".DBF", readFile(base + ".DBF"));
    writeFile(copy + ".CDX", readFile(base + ".CDX"));
    {
        CODE4* c2 = d4init_v();
        code4autoOpen(c2, 0);
        DATA4* k = d4open(c2, copy.c_str());
        ASSERT_NE(nullptr, k);
        ASSERT_NE(nullptr, i4open(k, copy.c_str()));
        ASSERT_EQ(0, d4go(k, 3));
        f4assign(d4fieldJVB(k, 1), "Q3");
        ASSERT_EQ(0, d4writeVB(k, -1));
        code4initUndo(c2);
    }
    const uint32_t page = tagRoot(base + ".CDX", "TID");
    ASSERT_GT(page, 0u);
    ASSERT_EQ(page, tagRoot(copy + ".CDX", "TID"));
    const long recordAt = 32 + 2 * 32 + 1 + 2 * 31;
    auto change = [&](int bump) {
        return "foreign " + base + ".CDX " + std::to_string(bump) + " " + base + ".CDX " + copy + ".CDX "
            + std::to_string(page) + " 512 " + base + ".DBF " + copy + ".DBF " + std::to_string(recordAt) + " 31";
    };

    d4tagSelect(d, d4tag(d, "TID"));
    ASSERT_EQ(0, d4seek(d, "R3"));
    EXPECT_EQ(engine::r4after, d4seek(d, "Q3"));
    Peer other;
    // The page changes under the index lock, the counter stands still: the reader keeps
    // its pages (the tag headers it used to watch do not move either).
    ASSERT_EQ(0, other.ask(change(0)));
    EXPECT_EQ(engine::r4after, d4seek(d, "Q3"));
    EXPECT_EQ(0, d4seek(d, "R3"));
    // The same change with the counter moved on: the reader reads the page again.
    ASSERT_EQ(0, other.ask(change(1)));
    ASSERT_EQ(0, d4seek(d, "Q3"));
    EXPECT_EQ(3, d4recNo(d));
    EXPECT_EQ("Q3", field(d, 1));
    EXPECT_EQ(engine::r4after, d4seek(d, "R3"));
    EXPECT_EQ(0, d4check(d));
}

// While another engine's change is under way (its index lock held, its pages written,
// the counter not yet moved), a seek on pages this workstation has cached answers at
// once from them, as before the change; a seek that needs a page from the file waits
// for the change to end and then sees it whole.
TEST_F(Share, ASeekOnCachedPagesDoesNotWaitForAnotherEnginesChange)
{
    for (int i = 1; i <= 600; ++i) {
        char id[16];
        std::snprintf(id, sizeof id, "K%05d", i);
        ASSERT_EQ(0, d4appendStartVB(d, 0));
        f4assign(d4fieldJVB(d, 1), id);
        ASSERT_EQ(0, d4append(d));
    }
    ASSERT_EQ(0, d4flush(d));
    // The change: record 3 gets the ID "Q3", made on a copy by another workstation.
    const std::string copy = dir.file("KOPIA");
    writeFile(copy + ".DBF", readFile(base + ".DBF"));
    writeFile(copy + ".CDX", readFile(base + ".CDX"));
    {
        CODE4* c2 = d4init_v();
        code4autoOpen(c2, 0);
        DATA4* k = d4open(c2, copy.c_str());
        ASSERT_NE(nullptr, k);
        ASSERT_NE(nullptr, i4open(k, copy.c_str()));
        ASSERT_EQ(0, d4go(k, 3));
        f4assign(d4fieldJVB(k, 1), "Q3");
        ASSERT_EQ(0, d4writeVB(k, -1));
        code4initUndo(c2);
    }
    const long size = fileSize(base + ".CDX");
    ASSERT_EQ(size, fileSize(copy + ".CDX"));
    const long recordAt = 32 + 2 * 32 + 1 + 2 * 31;
    // The reader: a workstation that has used the first leaf of the ID tag only.
    CODE4* c2 = d4init_v();
    code4autoOpen(c2, 0);
    DATA4* r = d4open(c2, base.c_str());
    ASSERT_NE(nullptr, r);
    ASSERT_NE(nullptr, i4open(r, base.c_str()));
    d4tagSelect(r, d4tag(r, "TID"));
    ASSERT_EQ(0, d4seek(r, "K00001"));
    Peer other;
    ASSERT_EQ(0,
              other.ask("foreignbegin " + base + ".CDX " + base + ".CDX " + copy + ".CDX 1024 "
                        + std::to_string(size - 1024) + " " + base + ".DBF " + copy + ".DBF " + std::to_string(recordAt)
                        + " 31"));
    EXPECT_EQ(0, d4seek(r, "K00002"));
    EXPECT_EQ(7, d4recNo(r));
    EXPECT_EQ(0, d4skip(r, 1));
    EXPECT_EQ(8, d4recNo(r));
    std::atomic<int> found{1};
    std::atomic<long> tid{0};
    std::thread reader([&] {
        tid = static_cast<long>(::syscall(SYS_gettid));
        found = d4seek(r, "Q3"); // its leaf is not cached: it waits for the lock
    });
    // The change ends once the reader waits in the lock call (or has ended).
    auto waitsInFcntl = [&] {
        if (tid == 0) return false;
        std::ifstream in("/proc/self/task/" + std::to_string(tid.load()) + "/syscall");
        long nr = -1;
        return in >> nr && nr == SYS_fcntl;
    };
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (found == 1 && !waitsInFcntl() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    EXPECT_EQ(1, found.load()); // still waiting
    ASSERT_EQ(0, other.ask("foreignend"));
    reader.join();
    EXPECT_EQ(0, found.load());
    EXPECT_EQ(3, d4recNo(r));
    EXPECT_EQ("Q3", field(r, 1));
    EXPECT_EQ(engine::r4after, d4seek(r, "R3"));
    EXPECT_EQ(0, code4errorCode(c2, 0));
    EXPECT_EQ(0, d4check(r));
    code4initUndo(c2);
}

TEST_F(Share, SeeksFindEveryRecordAnotherWorkstationHasAppended)
{
    Peer a;
    openPeer(a);
    a.send("append 2000 W");
    d4tagSelect(d, d4tag(d, "TID"));
    // While the appends run: every record the count shows is found by its key, and the
    // record found is the one whose key was sought.
    std::mt19937 rnd(7);
    long seeks = 0;
    for (long count = d4recCountDo(d); count < 2005; count = d4recCountDo(d)) {
        ASSERT_GE(count, 5);
        if (count == 5) continue;
        char id[16];
        std::snprintf(id, sizeof id, "W%06ld", static_cast<long>(rnd() % static_cast<unsigned>(count - 5)));
        ASSERT_EQ(0, d4seek(d, id)) << id;
        ASSERT_EQ(id, field(d, 1));
        ++seeks;
    }
    EXPECT_EQ(0, a.answer());
    EXPECT_GT(seeks, 0);
    for (const char* tag : {"TID", "TNAZWA"}) {
        d4tagSelect(d, d4tag(d, tag));
        long n = 0;
        for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1)) ++n;
        EXPECT_EQ(2005, n) << tag;
    }
    EXPECT_EQ(0, d4check(d));
    EXPECT_EQ(0, a.ask("check"));
}

TEST_F(Share, OpensWhileOtherWorkstationsAppendNeverReadAsDamage)
{
    Peer p[2];
    for (Peer& x : p) openPeer(x);
    // A third workstation opens the table and its index again and again while the two
    // append. Appends that ended before the opens could see them go on (a fast build, an
    // idle machine) prove nothing: the round is repeated with twice as many, until the
    // opens have seen at least three record counts.
    CODE4* other = d4init_v();
    code4autoOpen(other, 0);
    std::set<long> counts;
    long total = d4recCountDo(d);
    for (int round = 0, each = 1500; round < 5 && counts.size() <= 2; ++round, each *= 2) {
        counts.clear();
        for (int i = 0; i < 2; ++i)
            p[i].send("append " + std::to_string(each) + " R" + std::to_string(round) + "O" + std::to_string(i));
        total += 2 * each;
        for (long count = d4recCountDo(d); count < total; count = d4recCountDo(d)) {
            DATA4* o = d4open(other, base.c_str());
            ASSERT_NE(nullptr, o) << code4errorCode(other, 0) << " at " << count;
            EXPECT_NE(nullptr, i4open(o, base.c_str())) << code4errorCode(other, 0) << " at " << count;
            counts.insert(d4recCountDo(o));
            d4close(o);
        }
        for (Peer& x : p) EXPECT_EQ(0, x.answer());
    }
    EXPECT_GT(counts.size(), 2u); // the opens saw the appends go on
    code4initUndo(other);
    EXPECT_EQ(0, d4check(d));
}

TEST_F(Share, AnAppendThatWaitsForTheIndexHasItBeforeOtherChanges)
{
    const std::string cdx = base + ".CDX";
    const int fd = d->indexes().front()->file().fd();
    // Another workstation's append that finds the index taken says that it waits, and
    // stops saying so once it has had it.
    ASSERT_EQ(0, engine::ofdLock(fd, engine::kLockIndex, 1, true));
    Peer a;
    openPeer(a);
    a.send("append 1 Q");
    EXPECT_TRUE(waitFor([&] { return heldByAnother(fd, engine::kIndexAppendWaits); }));
    engine::ofdUnlock(fd, engine::kLockIndex, 1);
    EXPECT_EQ(0, a.answer());
    EXPECT_FALSE(heldByAnother(fd, engine::kIndexAppendWaits));
    EXPECT_EQ(6, d4recCountDo(d));

    // While an append waits (this workstation stands in for it, the index free for a
    // moment), a change of a third workstation leaves the index to it: the append takes
    // the index at once, and the change has it only after the append.
    engine::DiskFile mark;
    ASSERT_TRUE(mark.open(cdx, O_RDWR));
    ASSERT_EQ(0, engine::ofdLock(mark.fd(), engine::kIndexAppendWaits, 1, true));
    int done[2];
    ASSERT_EQ(0, ::pipe(done));
    const pid_t change = ::fork();
    if (change == 0) {
        engine::DiskFile index;
        const bool ok = index.open(cdx, O_RDWR) && engine::waitIndexLock(index.fd(), false) == 0;
        const char c = ok ? 'U' : '!';
        const bool told = ::write(done[1], &c, 1) == 1;
        engine::ofdUnlock(index.fd(), engine::kLockIndex, 1);
        ::_exit(ok && told ? 0 : 1);
    }
    ::close(done[1]);
    EXPECT_TRUE(waitFor([&] { return waitersFor(cdx, engine::kIndexAppendWaits) >= 1; }));
    EXPECT_EQ(0, engine::ofdLock(fd, engine::kLockIndex, 1, true)); // the append's turn
    engine::ofdUnlock(mark.fd(), engine::kIndexAppendWaits, 1);
    EXPECT_TRUE(waitFor([&] { return waitersFor(cdx, engine::kLockIndex) >= 1; }));
    engine::ofdUnlock(fd, engine::kLockIndex, 1);
    char c = 0;
    EXPECT_EQ(1, ::read(done[0], &c, 1));
    EXPECT_EQ('U', c);
    ::close(done[0]);
    int st = 0;
    ::waitpid(change, &st, 0);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
    EXPECT_EQ(0, d4check(d));
}

TEST_F(Share, MemosAppendedByTwoWorkstationsDoNotOverlap)
{
    const FIELD4INFO f[]
        = {{"ID", 'C', 10, 0, 0}, {"NAZWA", 'C', 20, 0, 0}, {"OPIS", 'M', 10, 0, 0}, {nullptr, 0, 0, 0, 0}};
    std::string mbase = dir.file("MEMO");
    DATA4* m = d4create(c, mbase.c_str(), f, nullptr);
    ASSERT_NE(nullptr, m);
    Peer p[2];
    for (Peer& x : p) ASSERT_EQ(0, x.ask("open " + mbase + " 0 0"));
    p[0].send("appendmemo 400 A");
    p[1].send("appendmemo 400 B");
    EXPECT_EQ(0, p[0].answer());
    EXPECT_EQ(0, p[1].answer());
    ASSERT_EQ(800, d4recCountDo(m));
    for (int rc = d4top(m); rc == 0; rc = d4skip(m, 1)) {
        std::string id = field(m, 1);
        FIELD4* memo = d4fieldJVB(m, 3);
        std::string text(f4memoPtr(memo), f4memoLenVB(memo));
        ASSERT_FALSE(text.empty()) << id;
        ASSERT_EQ(0u, text.size() % id.size()) << id;
        for (std::size_t k = 0; k < text.size(); k += id.size()) ASSERT_EQ(id, text.substr(k, id.size())) << d4recNo(m);
    }
    d4close(m);
}

TEST_F(Share, ChangesThatCannotBeWrittenAreReportedNotDropped)
{
    Peer a;
    openPeer(a);
    ASSERT_EQ(0, a.ask("lockall"));
    ASSERT_EQ(0, d4go(d, 2));
    f4assign(d4fieldJVB(d, 2), "zmiana B");
    // The changed record is held by A: flush, a move and unlock say so and keep the change.
    EXPECT_EQ(engine::r4locked, d4flush(d));
    EXPECT_EQ(engine::r4locked, d4go(d, 3));
    EXPECT_EQ(2, d4recNo(d));
    EXPECT_EQ("zmiana B", field(d, 2));
    EXPECT_EQ(engine::r4locked, d4unlock(d));
    // An append waits only briefly for a lock another workstation keeps, then says so.
    ASSERT_EQ(0, a.ask("unlock"));
    EXPECT_EQ(0, d4flush(d));
    ASSERT_EQ(0, a.ask("lockall"));
    ASSERT_EQ(0, d4appendStartVB(d, 0));
    f4assign(d4fieldJVB(d, 1), "R6");
    EXPECT_EQ(engine::r4locked, d4append(d));
    ASSERT_EQ(0, a.ask("unlock"));
    EXPECT_EQ(0, d4append(d));
    EXPECT_EQ(6, d4recCountDo(d));
    ASSERT_EQ(0, d4go(d, 2));
    EXPECT_EQ("zmiana B", field(d, 2));
    // Closing with a change that cannot be written says so and writes nothing later.
    ASSERT_EQ(0, a.ask("lockall"));
    ASSERT_EQ(0, d4go(d, 3));
    f4assign(d4fieldJVB(d, 2), "zmiana przy zamknięciu");
    EXPECT_EQ(engine::r4locked, d4close(d));
    d = nullptr;
    ASSERT_EQ(0, a.ask("unlock"));
    DATA4* again = d4open(c, base.c_str());
    ASSERT_NE(nullptr, again);
    ASSERT_EQ(0, d4go(again, 3));
    EXPECT_EQ("nazwa 3", field(again, 2));
    EXPECT_EQ(0, d4check(again));
    d4close(again);
}

namespace {
// Appenders and updaters at once on a table with three tags and memos, at the size the
// environment asks for (ENGINE_STRESS_SCALE, 1 by default: well under a minute).
void stress(int appends, int updates)
{
    TempDir dir;
    CODE4* c = d4init_v();
    code4autoOpen(c, 0);
    code4lockAttempts(c, -1);
    const FIELD4INFO fields[] = {{"ID", 'C', 10, 0, 0},
                                 {"NAZWA", 'C', 20, 0, 0},
                                 {"NR", 'N', 8, 0, 0},
                                 {"OPIS", 'M', 10, 0, 0},
                                 {nullptr, 0, 0, 0, 0}};
    const TAG4INFO tags[] = {{"TID", "ID", nullptr, 0, 0},
                             {"TNAZWA", "UPPER(NAZWA)", nullptr, 0, 0},
                             {"TNR", "STR(NR,8)+ID", ".NOT. DELETED()", 0, 0},
                             {nullptr, nullptr, nullptr, 0, 0}};
    const std::string base = dir.file("STRES");
    DATA4* d = d4create(c, base.c_str(), fields, tags);
    ASSERT_NE(nullptr, d);
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(0, d4appendStartVB(d, 0));
        d4blank(d);
        f4assign(d4fieldJVB(d, 1), ("S" + std::to_string(i)).c_str());
        ASSERT_EQ(0, d4append(d));
    }
    ASSERT_EQ(0, d4flush(d));
    {
        Peer app[8], upd[4];
        for (Peer* p : {app, upd})
            for (int i = 0; i < (p == app ? 8 : 4); ++i) {
                ASSERT_EQ(0, p[i].ask("open " + base + " 0 0"));
                ASSERT_EQ(0, p[i].ask("index " + base));
                ASSERT_EQ(0, p[i].ask("attempts -1"));
            }
        for (int i = 0; i < 8; ++i) app[i].send("stressappend " + std::to_string(appends) + " A" + std::to_string(i));
        for (int i = 0; i < 4; ++i)
            upd[i].send("stressupdate " + std::to_string(updates) + " " + std::to_string(i + 1));
        for (Peer& p : app) EXPECT_EQ(0, p.answer()); // no append refused
        for (Peer& p : upd) EXPECT_EQ(0, p.answer());
    }
    const long total = 20 + 8L * appends;
    ASSERT_EQ(total, d4recCountDo(d));
    std::set<std::string> ids;
    for (long r = 1; r <= total; ++r) {
        ASSERT_EQ(0, d4go(d, r));
        ids.insert(field(d, 1));
    }
    EXPECT_EQ(static_cast<std::size_t>(total), ids.size()); // nothing lost or duplicated
    EXPECT_EQ(0, d4check(d));
    for (const char* tag : {"TID", "TNAZWA", "TNR"}) {
        d4tagSelect(d, d4tag(d, tag));
        long n = 0;
        for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1)) ++n;
        EXPECT_EQ(total, n) << tag;
    }
    code4initUndo(c);
}
} // namespace

// A workstation stopped in a save keeps a rewrite in its program that gave record 2 the
// key "R9": the shared index has it under "R9", its file still says "R2". Another
// workstation walking the order in either direction ends, seeing every record once where
// the index has it, also when it asks the tag for the record's place at every step (as
// the lists do for its key) and when the index changes under it at every step (its cursor
// gone, the place is looked up again).
TEST_F(Share, AWalkOverAKeyTheIndexHasAheadOfTheFileEnds)
{
    const WriteObserverScope keep(
        c, [](void*, engine::Table&, long, const char*, bool) { return engine::kWriteKept; }, nullptr);
    ASSERT_EQ(0, d4go(d, 2));
    f4assign(d4fieldJVB(d, 1), "R9");
    ASSERT_EQ(0, d4flush(d));

    CODE4* c2 = d4init_v();
    code4autoOpen(c2, 0);
    DATA4* w = d4open(c2, base.c_str());
    ASSERT_NE(nullptr, w);
    ASSERT_NE(nullptr, i4open(w, base.c_str()));
    TAG4* tid = d4tag(w, "TID");
    d4tagSelect(w, tid);
    ASSERT_EQ(0, d4go(w, 2));
    ASSERT_EQ("R2", field(w, 1)); // the file's bytes

    struct Case {
        int dir;
        bool syncEachStep, otherChangesEachStep;
        std::vector<long> seen;
    };
    const std::vector<long> forward = {1, 3, 4, 5, 2}, backward = {2, 5, 4, 3, 1};
    const std::vector<Case> cases = {
        {1, true, false, forward},
        {1, false, true, forward},
        {-1, true, false, backward},
        {-1, false, true, backward},
    };
    int change = 0;
    for (const Case& k : cases) {
        const std::string where = std::to_string(k.dir) + (k.syncEachStep ? " sync" : " changes");
        std::vector<long> seen;
        int rc = k.dir > 0 ? d4top(w) : d4bottom(w);
        for (int step = 0; rc == 0 && step < 20; ++step) {
            seen.push_back(d4recNo(w));
            if (k.syncEachStep) ASSERT_EQ(0, d4tagSync(w, tid)) << where;
            if (k.otherChangesEachStep) {
                // The stopped workstation's index takes another kept rewrite's keys.
                ASSERT_EQ(0, d4go(d, 5));
                f4assign(d4fieldJVB(d, 2), ("zmiana " + std::to_string(++change)).c_str());
                ASSERT_EQ(0, d4flush(d)) << where;
            }
            rc = d4skip(w, k.dir);
        }
        EXPECT_EQ(k.dir > 0 ? engine::r4eof : engine::r4bof, rc) << where;
        EXPECT_EQ(k.seen, seen) << where;
    }
    code4initUndo(c2);
}

TEST(Stress, EightAppendersAndFourUpdatersLeaveEveryTagTrue)
{
    const char* scale = std::getenv("ENGINE_STRESS_SCALE");
    const int k = scale ? std::max(1, std::atoi(scale)) : 1;
    stress(150 * k, 400 * k);
}

TEST_F(Share, AnAppendBehindAWholeFileLockWaitsAsTheSettingsSay)
{
    Peer a;
    openPeer(a);
    ASSERT_EQ(0, a.ask("lockall"));
    code4lockAttempts(c, -1);
    // The append waits for as long as the lock is held: here half a second, more
    // than the engine's own short wait, and the append still goes through.
    std::atomic<int> result{1};
    std::thread appender([&] {
        d4appendStartVB(d, 0);
        f4assign(d4fieldJVB(d, 1), "R6");
        result = d4append(d);
    });
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (std::chrono::steady_clock::now() < until && result == 1) std::this_thread::yield();
    EXPECT_EQ(1, result.load()); // still waiting
    ASSERT_EQ(0, a.ask("unlock"));
    appender.join();
    EXPECT_EQ(0, result.load());
    EXPECT_EQ(6, d4recCountDo(d));
    // A count of attempts gives up behind the lock.
    ASSERT_EQ(0, a.ask("lockall"));
    code4lockAttempts(c, 2);
    code4lockDelay(c, 1);
    ASSERT_EQ(0, d4appendStartVB(d, 0));
    f4assign(d4fieldJVB(d, 1), "R7");
    EXPECT_EQ(engine::r4locked, d4append(d));
    ASSERT_EQ(0, a.ask("unlock"));
    EXPECT_EQ(0, d4check(d));
}

TEST_F(Share, AHeldAppendLockKeepsOtherAppendersWaitingUntilItGoes)
{
    CODE4* second = d4init_v(); // a second workstation in this process
    code4autoOpen(second, 0);
    DATA4* other = d4open(second, base.c_str());
    ASSERT_NE(nullptr, other);
    ASSERT_NE(nullptr, i4open(other, base.c_str()));
    ASSERT_EQ(0, d4lockAppend(other));
    // Another append waits as behind one append of the holder.
    std::atomic<int> result{1};
    ASSERT_EQ(0, d4appendStartVB(d, 0));
    f4assign(d4fieldJVB(d, 1), "R8");
    std::thread appender([&] { result = d4append(d); });
    // The holder's own appends go on and keep the hold: they take the numbers in turn.
    for (long rec : {6L, 7L}) {
        ASSERT_EQ(0, d4appendStartVB(other, 0));
        f4assign(d4fieldJVB(other, 1), "H");
        ASSERT_EQ(0, d4append(other));
        EXPECT_EQ(rec, d4recNo(other));
    }
    EXPECT_EQ(1, result.load()); // still waiting
    d4unlockAppend(other);
    appender.join();
    EXPECT_EQ(0, result.load());
    EXPECT_EQ(8, d4recNo(d));
    // The table's unlock lets a hold go as well.
    ASSERT_EQ(0, d4lockAppend(other));
    ASSERT_EQ(0, d4unlock(other));
    ASSERT_EQ(0, d4appendStartVB(d, 0));
    f4assign(d4fieldJVB(d, 1), "R9");
    EXPECT_EQ(0, d4append(d));
    EXPECT_EQ(9, d4recNo(d));
    EXPECT_EQ(0, d4check(d));
    code4initUndo(second);
}

TEST_F(Share, AHeldIndexKeepsOtherWorkstationsChangesOutUntilItGoes)
{
    Peer p;
    openPeer(p);
    ASSERT_EQ(1, d4holdIndexes(d));
    // The holder's own changes go in and are found at once, its count goes on.
    ASSERT_EQ(0, d4appendStartVB(d, 0));
    f4assign(d4fieldJVB(d, 1), "R6");
    f4assign(d4fieldJVB(d, 2), "szósty");
    ASSERT_EQ(0, d4append(d));
    EXPECT_EQ(6, d4recCountDo(d));
    ASSERT_EQ(0, d4go(d, 2));
    f4assign(d4fieldJVB(d, 2), "druga");
    ASSERT_EQ(0, d4writeVB(d, -1));
    d4tagSelect(d, d4tag(d, "TNAZWA"));
    EXPECT_EQ(engine::r4success, d4seek(d, "DRUGA"));
    EXPECT_EQ(2, d4recNo(d));
    // Another workstation's append and key change wait for the hold: the holder reads
    // the table as it was meanwhile.
    ASSERT_EQ(0, p.ask("lock 3"));
    ASSERT_EQ(0, p.ask("go 3"));
    p.send("set 2 trzecia zmieniona");
    p.send("write");
    p.send("append 1 P");
    EXPECT_EQ(engine::r4success, d4seek(d, "NAZWA 3"));
    EXPECT_EQ(3, d4recNo(d));
    EXPECT_EQ(6, d4recCountDo(d));
    EXPECT_TRUE(engine::releaseIndexHolds());
    EXPECT_EQ(0, p.answer()); // set
    EXPECT_EQ(0, p.answer()); // write
    EXPECT_EQ(0, p.answer()); // append
    // Without the hold every change of the other workstation is seen.
    EXPECT_EQ(7, d4recCountDo(d));
    EXPECT_EQ(engine::r4success, d4seek(d, "TRZECIA ZMIENIONA"));
    EXPECT_EQ(3, d4recNo(d));
    d4tagSelect(d, d4tag(d, "TID"));
    EXPECT_EQ(engine::r4success, d4seek(d, "P000000"));
    EXPECT_EQ(7, d4recNo(d));
    EXPECT_EQ(0, d4check(d));
}

TEST_F(Share, AHolderThatWaitsForALockLetsItsHoldsGoFirst)
{
    // The other workstation holds record 3 and waits for the index to change its key;
    // the holder then asks for record 3. Were the hold kept through that wait, each
    // would wait for the other for ever.
    Peer p;
    openPeer(p);
    ASSERT_EQ(0, p.ask("lock 3"));
    ASSERT_EQ(0, p.ask("go 3"));
    ASSERT_EQ(0, p.ask("set 2 trzecia"));
    ASSERT_EQ(1, d4holdIndexes(d));
    p.send("write");
    // One attempt: taken by the other workstation; the hold went before the answer.
    EXPECT_EQ(engine::r4locked, d4lock(d, 3));
    EXPECT_EQ(0, p.answer()); // the write got the index
    ASSERT_EQ(0, p.ask("unlock"));
    EXPECT_EQ(0, d4lock(d, 3));
    EXPECT_FALSE(d->indexes().front()->held());
    ASSERT_EQ(0, d4go(d, 3));
    EXPECT_EQ("trzecia", field(d, 2));
    EXPECT_EQ(0, d4unlock(d));
}

namespace {
// Appends of this workstation and of two others at once, and key changes of this one
// between them: every record arrives once and every tag agrees with the table, for
// this workstation and for the others. The records' first field takes the IDs.
void mixedWriters(const std::string& path, DATA4* d, long before)
{
    Peer p[2];
    for (Peer& x : p) {
        ASSERT_EQ(0, x.ask("open " + path + " 0 0"));
        ASSERT_EQ(0, x.ask("index " + path));
        ASSERT_EQ(0, x.ask("attempts -1"));
    }
    p[0].send("append 300 A"); // IDs of 7 characters: prefix and number
    p[1].send("append 300 B");
    for (int i = 0; i < 300; ++i) {
        char id[8];
        std::snprintf(id, sizeof id, "W%06d", i);
        ASSERT_EQ(0, d4appendStartVB(d, 0));
        d4blank(d);
        d4recall(d);
        f4assign(d4fieldJVB(d, 1), id);
        f4assign(d4fieldJVB(d, 2), id);
        ASSERT_EQ(0, d4append(d)) << i;
        if (i % 10 == 0) {
            const long r = 1 + i % before;
            ASSERT_EQ(0, d4lock(d, r));
            ASSERT_EQ(0, d4go(d, r));
            f4assign(d4fieldJVB(d, 2), ("ZMIANA " + std::to_string(i)).c_str());
            ASSERT_EQ(0, d4writeVB(d, -1));
            ASSERT_EQ(0, d4unlock(d));
        }
    }
    for (Peer& x : p) EXPECT_EQ(0, x.answer());
    const long total = before + 900;
    ASSERT_EQ(total, d4recCountDo(d));
    std::set<std::string> ids;
    for (long r = before + 1; r <= total; ++r) {
        ASSERT_EQ(0, d4go(d, r));
        ids.insert(field(d, 1));
    }
    EXPECT_EQ(900u, ids.size());
    EXPECT_EQ(0, d4check(d));
    EXPECT_EQ(0, p[0].ask("check"));
}
} // namespace

// A table that another xBase engine wrote (its index header holds that engine's own
// lengths and signature) shared by three workstations at once.
TEST_F(Share, MixedWritersKeepATableAnotherEngineWroteConsistent)
{
    code4lockAttempts(c, -1);
    // As that engine wrote it, after its rebuild, and after its pack (180 records).
    for (const auto& [folder, count] :
         {std::pair<const char*, long>{"orig", 200}, {"reindexed", 200}, {"packed", 180}}) {
        SCOPED_TRACE(folder);
        const std::string to = dir.file(folder);
        std::filesystem::create_directories(to);
        const std::string from = std::string(HARBOUR_FIXTURES) + "/" + folder + "/";
        for (const char* f : {"towary.dbf", "towary.fpt", "towary.cdx"}) writeFile(to + "/" + f, readFile(from + f));
        const std::string path = to + "/towary";
        DATA4* t = d4open(c, path.c_str());
        ASSERT_NE(nullptr, t) << code4errorCode(c, 0);
        ASSERT_NE(nullptr, i4open(t, path.c_str())) << code4errorCode(c, 0);
        mixedWriters(path, t, count);
        ASSERT_EQ(0, d4close(t));
        // Its header fields are left as they stood.
        EXPECT_EQ(std::string("\x00\x04\x00\x02RCHB", 8), readFile(path + ".cdx").substr(0x10, 8));
    }
}

// One of our tables after the other engine's rebuild (its lengths and signature in the
// index header): shared as before, and a workstation killed in the middle of its
// changes leaves either a clean index or one refused as damaged, never one misread.
TEST_F(Share, OurTableAfterAnotherEnginesRebuildIsSharedAndAKilledChangeStillRefused)
{
    ASSERT_EQ(0, d4close(d));
    d = nullptr;
    {
        std::string bytes = readFile(base + ".CDX");
        bytes.replace(0x10, 8, std::string("\x00\x04\x00\x02RCHB", 8));
        writeFile(base + ".CDX", bytes);
    }
    d = d4open(c, base.c_str());
    ASSERT_NE(nullptr, d);
    ASSERT_NE(nullptr, i4open(d, base.c_str())) << code4errorCode(c, 0); // no change taken as left behind
    code4lockAttempts(c, -1);
    mixedWriters(base, d, 5);
    // A workstation dies within its changes; another goes on; the next open tells.
    {
        Peer k;
        openPeer(k);
        k.send("churn");
        ASSERT_EQ(0, k.answer());
        k.kill();
    }
    CODE4* c2 = d4init_v();
    code4autoOpen(c2, 0);
    code4errGo(c2, 0);
    DATA4* w = d4open(c2, base.c_str());
    if (w == nullptr) {
        // The kill fell between an appended record and the count in the header: a whole
        // record past the count, refused as damage for the header's repair to take in.
        EXPECT_EQ(engine::e4data, code4errorCode(c2, 0));
        const std::string dbf = readFile(base + ".DBF");
        ASSERT_GE(dbf.size(), 12u);
        const auto* h = reinterpret_cast<const unsigned char*>(dbf.data());
        const uint64_t counted = engine::le32(h + 4), headerLen = h[8] | (h[9] << 8), recLen = h[10] | (h[11] << 8);
        EXPECT_GE(dbf.size(), headerLen + (counted + 1) * recLen);
        code4initUndo(c2);
        return;
    }
    if (i4open(w, base.c_str())) {
        EXPECT_EQ(0, d4check(w)); // the kill fell between two changes
    } else {
        EXPECT_EQ(engine::e4index, code4errorCode(c2, 0));
        // The mark is ours, beside the other engine's bytes.
        const std::string head = readFile(base + ".CDX").substr(0x10, 16);
        EXPECT_EQ(std::string("\x00\x04\x00\x02RCHBZMNA", 12), head.substr(0, 12));
    }
    EXPECT_EQ(std::string("\x00\x04\x00\x02RCHB", 8), readFile(base + ".CDX").substr(0x10, 8));
    code4initUndo(c2);
}

// A workstation that holds record 1 and the append bytes (its locks side by side, which
// the system reports as one range) is no lock of the whole file: an append of another
// workstation with a single attempt waits for it as for any append under way, and goes
// in once it lets go.
TEST_F(Share, AnAppendWaitsForAWorkstationHoldingRecordOneBesideTheAppendBytes)
{
    CODE4* c2 = d4init_v();
    code4autoOpen(c2, 0);
    DATA4* w = d4open(c2, base.c_str());
    ASSERT_NE(nullptr, w);
    ASSERT_NE(nullptr, i4open(w, base.c_str()));
    ASSERT_EQ(0, d4lock(w, 1));
    ASSERT_EQ(0, d4lockAppend(w));
    std::atomic<int> appended{1};
    std::atomic<long> tid{0};
    std::thread appender([&] {
        tid = static_cast<long>(::syscall(SYS_gettid));
        ASSERT_EQ(0, d4appendStartVB(d, 0));
        f4assign(d4fieldJVB(d, 1), "R6");
        appended = d4append(d);
    });
    // Lets go once the append waits in the lock call (or has come back).
    auto waitsInFcntl = [&] {
        if (tid == 0) return false;
        std::ifstream in("/proc/self/task/" + std::to_string(tid.load()) + "/syscall");
        long nr = -1;
        return in >> nr && nr == SYS_fcntl;
    };
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (appended == 1 && !waitsInFcntl() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    d4unlockAppend(w);
    ASSERT_EQ(0, d4unlock(w));
    appender.join();
    EXPECT_EQ(0, appended.load());
    EXPECT_EQ(6, d4recCountDo(d));
    EXPECT_EQ(0, d4check(d));
    code4initUndo(c2);
}

// Leaves carry entry descriptors of three bytes at least, as other engines write them,
// though a small table's record numbers would fit fewer: after appends (each tag's
// leaf changed in place) and after a rebuild.
TEST_F(Share, LeavesOfASmallTableHaveThreeByteEntryDescriptors)
{
    auto widths = [&] {
        std::vector<int> w;
        const std::string file = readFile(base + ".CDX");
        for (const char* tag : {"TID", "TNAZWA"}) {
            const uint32_t root = tagRoot(base + ".CDX", tag);
            if (root == 0 || root + 24 > file.size()) return std::vector<int>{};
            w.push_back(static_cast<unsigned char>(file[root + 23])); // bytes per entry
            EXPECT_EQ(2, static_cast<unsigned char>(file[root]) & 2) << tag; // a leaf
        }
        return w;
    };
    EXPECT_EQ((std::vector<int>{3, 3}), widths());
    ASSERT_EQ(0, d4appendStartVB(d, 0));
    f4assign(d4fieldJVB(d, 1), "R0");
    ASSERT_EQ(0, d4append(d));
    ASSERT_EQ(0, d4flush(d));
    EXPECT_EQ((std::vector<int>{3, 3}), widths());
    ASSERT_EQ(0, d4reindex(d));
    EXPECT_EQ((std::vector<int>{3, 3}), widths());
    EXPECT_EQ(0, d4check(d));
}
