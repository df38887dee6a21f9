// Table engine, sharing: lock and unlock of one record; append 100 000 records with a
// lock and unlock per record (the shared-mode workload); four processes appending
// 25 000 records each at once to one table with three tags; the contention stress at
// full size (eight processes appending 25 000 records with memos while four others make
// 200 000 updates, three tags, every append waiting as long as it must); opens of the
// table and its index in a loop while four processes append, counting the opens that fail;
// eight processes appending 5 000 records each with and without four updaters at work,
// timing every append.

#include "platform/engine/c4.h"

#include "bench_util.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <string>
#include <sched.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const FIELD4INFO* const kLayout = benchutil::kGoodsLayout;
const TAG4INFO* const kTags = benchutil::kGoodsTags;

// With auto-open off, d4open leaves the index alone, so each open below is followed by an i4open.
// Two lock attempts are the default here; processes that must not give up set -1 after this call.
CODE4* engineWithSuiteSettings()
{
    CODE4* c = d4init_v();
    code4safety(c, 0);
    code4autoOpen(c, 0);
    code4optimize(c, 0);
    code4errGo(c, 0);
    code4lockAttempts(c, 2);
    code4lockDelay(c, 1);
    return c;
}

// Fills one record of the goods list so that processes with different who never produce the same
// ID.
void fill(DATA4* d, long i, int who)
{
    char id[16], name[48];
    // Fills the seven characters of ID exactly while who is one digit and i stays below 1 000 000:
    // who 3 and i 42 give "3000042".
    std::snprintf(id, sizeof id, "%d%06ld", who, i);
    std::snprintf(name, sizeof name, "Towar %ld/%d", (i * 7919) % 100000, who);
    f4assign(d4fieldJVB(d, 1), id);
    f4assign(d4fieldJVB(d, 2), name);
    f4assignDouble(d4fieldJVB(d, 3), static_cast<double>(i % 10000) / 100.0);
    f4assignDouble(d4fieldJVB(d, 4), static_cast<double>(i % 1000) / 8.0);
    // The same date throughout, so the DATA+ID keys share their first eight characters and the ID
    // alone orders them.
    f4assign(d4fieldJVB(d, 5), "20240115");
}

// One shared-mode append: the record is appended, locked, written and released.
int appendLocked(DATA4* d, long i, int who)
{
    // Each failure returns at once without unlocking; the child processes leave their loop on it
    // and close their engine.
    if (d4appendStartVB(d, 0) != 0) return -1;
    fill(d, i, who);
    if (d4append(d) != 0) return -1;
    // The lock needs the record's number, which the new record has only after d4append.
    if (d4lock(d, d4recNo(d)) != 0) return -1;
    if (d4flush(d) != 0) return -1;
    return d4unlock(d);
}

void BM_LockUnlockOneRecord(benchmark::State& state)
{
    benchutil::TempDir dir;
    CODE4* c = engineWithSuiteSettings();
    DATA4* d = d4create(c, dir.file("TOW").c_str(), kLayout, nullptr);
    // Makes record 5, the one locked below, a real record with others around it.
    for (int i = 0; i < 10; ++i) d4appendBlank(d);
    for (auto _ : state) {
        d4lock(d, 5);
        d4unlock(d);
    }
    state.SetItemsProcessed(state.iterations());
    code4initUndo(c);
}

void BM_AppendWithLockPerRecord(benchmark::State& state)
{
    for (auto _ : state) {
        benchutil::TempDir dir;
        CODE4* c = engineWithSuiteSettings();
        // Created without tags, so the figure holds the append and its locking but no key
        // maintenance.
        DATA4* d = d4create(c, dir.file("TOW").c_str(), kLayout, nullptr);
        for (long i = 0; i < 100000; ++i)
            if (appendLocked(d, i, 1) != 0) state.SkipWithError("an append failed");
        code4initUndo(c);
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}

void BM_FourProcessesAppending(benchmark::State& state)
{
    constexpr long kEach = 25000;
    for (auto _ : state) {
        benchutil::TempDir dir;
        std::string base = dir.file("TOW");
        {
            // The table is made and its engine closed again before the fork, so no child inherits
            // an open engine; each opens the table for itself.
            CODE4* c = engineWithSuiteSettings();
            d4create(c, base.c_str(), kLayout, kTags);
            code4initUndo(c);
        }
        pid_t kids[4];
        for (int k = 0; k < 4; ++k) {
            kids[k] = fork();
            if (kids[k] == 0) {
                CODE4* c = engineWithSuiteSettings();
                DATA4* d = d4open(c, base.c_str());
                // A failed open skips the append loop but still reaches the clean-up, and leaves
                // through the exit status. The || keeps i4open from being called with a null
                // table.
                int bad = !d || !i4open(d, base.c_str());
                for (long i = 0; i < kEach && !bad; ++i) bad = appendLocked(d, i, k + 1) != 0;
                code4initUndo(c);
                // _exit runs no destructors: a normal return would destroy the child's copy of dir
                // and delete the directory while the other processes still work in it.
                _exit(bad);
            }
        }
        bool ok = true;
        for (pid_t p : kids) {
            int st = 0;
            waitpid(p, &st, 0);
            // A child ended by a signal has no exit status and counts as failed. The loop still
            // waits for the remaining children after a failure.
            ok = ok && WIFEXITED(st) && WEXITSTATUS(st) == 0;
        }
        CODE4* c = engineWithSuiteSettings();
        DATA4* d = d4open(c, base.c_str());
        i4open(d, base.c_str());
        if (!ok || d4recCountDo(d) != 4 * kEach) state.SkipWithError("the appends did not all arrive");
        // Only the index check is kept out of the time; the forks, opens and the reopening above
        // are part of it.
        state.PauseTiming();
        if (d4check(d) != 0) state.SkipWithError("the index does not agree with the table");
        state.ResumeTiming();
        code4initUndo(c);
    }
    state.SetItemsProcessed(state.iterations() * 4 * kEach);
}

void BM_StressAppendersAndUpdaters(benchmark::State& state)
{
    // Per process: 8 x 25 000 appends and 4 x 50 000 updates, 400 000 operations in all.
    constexpr long kAppends = 25000, kUpdates = 50000;
    const FIELD4INFO layout[] = {{"ID", 'C', 10, 0, 0},
                                 {"NAZWA", 'C', 20, 0, 0},
                                 {"NR", 'N', 8, 0, 0},
                                 {"OPIS", 'M', 10, 0, 0},
                                 {nullptr, 0, 0, 0, 0}};
    // The updaters change NAZWA and NR but not ID, so their work moves keys in TNAZWA and TNR,
    // while the TID key of a record stays as it was appended.
    const TAG4INFO tags[] = {{"TID", "ID", nullptr, 0, 0},
                             {"TNAZWA", "UPPER(NAZWA)", nullptr, 0, 0},
                             {"TNR", "STR(NR,8)+ID", ".NOT. DELETED()", 0, 0},
                             {nullptr, nullptr, nullptr, 0, 0}};
    for (auto _ : state) {
        benchutil::TempDir dir;
        std::string base = dir.file("STRES");
        {
            CODE4* c = engineWithSuiteSettings();
            DATA4* d = d4create(c, base.c_str(), layout, tags);
            // The updaters draw a record number modulo the record count, so the table must not be
            // empty when they start. The "S" IDs cannot collide with the appenders' "A" IDs.
            for (int i = 0; i < 20; ++i) {
                d4appendStartVB(d, 0);
                d4blank(d);
                f4assign(d4fieldJVB(d, 1), ("S" + std::to_string(i)).c_str());
                d4append(d);
            }
            code4initUndo(c);
        }
        pid_t kids[12];
        // Children 0 to 7 append, 8 to 11 update.
        for (int k = 0; k < 12; ++k) {
            kids[k] = fork();
            // Only the parent goes on with the loop. The rest of the body runs in the child and
            // ends in _exit, so a child never forks.
            if (kids[k] != 0) continue;
            CODE4* c = engineWithSuiteSettings();
            code4lockAttempts(c, -1);
            DATA4* d = d4open(c, base.c_str());
            int bad = !d || !i4open(d, base.c_str());
            // Seeded with the child's number: each updater draws its own sequence, the same in
            // every run, though the interleaving of the processes still varies.
            std::mt19937 rnd(static_cast<unsigned>(k));
            if (k < 8) {
                for (long i = 0; i < kAppends && !bad; ++i) {
                    char id[16];
                    // One digit of k and six of i keep the IDs unique across the appenders: k = 3
                    // and i = 42 give "A3000042", eight of the field's ten characters.
                    std::snprintf(id, sizeof id, "A%d%06ld", k, i);
                    d4appendStartVB(d, 0);
                    d4blank(d);
                    f4assign(d4fieldJVB(d, 1), id);
                    f4assign(d4fieldJVB(d, 2), id);
                    f4assignLong(d4fieldJVB(d, 3), i);
                    f4memoAssign(d4fieldJVB(d, 4), id);
                    bad = d4append(d) != 0;
                }
            } else {
                for (long i = 0; i < kUpdates && !bad; ++i) {
                    // Record numbers start at 1. The count is asked for at each turn, so records
                    // the appenders have added meanwhile can be drawn too.
                    long r = 1 + static_cast<long>(rnd() % static_cast<unsigned>(d4recCountDo(d)));
                    // Locked before it is read, so that no other process can change the record
                    // between this read and the write below. A turn that fails here is spent, not
                    // repeated, and does not count as an error.
                    if (d4lock(d, r) != 0 || d4go(d, r) != 0) {
                        d4unlock(d);
                        continue;
                    }
                    char name[24];
                    // Takes at most 11 characters, "U" and the ten digits of 4294967295, so it
                    // fits the 20 of NAZWA.
                    std::snprintf(name, sizeof name, "U%08u", static_cast<unsigned>(rnd()));
                    f4assign(d4fieldJVB(d, 2), name);
                    f4assignLong(d4fieldJVB(d, 3), static_cast<long>(rnd() % 100000));
                    bad = d4writeVB(d, -1) != 0 || d4unlock(d) != 0;
                }
            }
            code4initUndo(c);
            _exit(bad);
        }
        bool ok = true;
        for (pid_t p : kids) {
            int st = 0;
            waitpid(p, &st, 0);
            ok = ok && WIFEXITED(st) && WEXITSTATUS(st) == 0;
        }
        state.PauseTiming();
        CODE4* c = engineWithSuiteSettings();
        DATA4* d = d4open(c, base.c_str());
        i4open(d, base.c_str());
        // The record count alone would miss a record written twice in place of another; the
        // distinct IDs show that. Both must come to 20 + 8 x 25 000 = 200 020.
        std::set<std::string> ids;
        for (long r = 1; r <= d4recCountDo(d); ++r) {
            d4go(d, r);
            // Takes the full field width of 10, as the field's bytes in the record buffer have no
            // terminator of their own.
            ids.insert(std::string(f4ptr(d4fieldJVB(d, 1)), 10));
        }
        if (!ok) state.SkipWithError("an append or an update failed");
        if (d4recCountDo(d) != 20 + 8 * kAppends || ids.size() != 20 + 8 * kAppends)
            state.SkipWithError("records were lost or duplicated");
        if (d4check(d) != 0) state.SkipWithError("the index does not agree with the table");
        code4initUndo(c);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * (8 * kAppends + 4 * kUpdates));
}

// Another workstation opening the table while four append: every open succeeds. The
// counters: opens, failed (with the codes of the failures in the label).
void BM_OpensWhileFourProcessesAppend(benchmark::State& state)
{
    const long opens = state.range(0);
    for (auto _ : state) {
        benchutil::TempDir dir;
        std::string base = dir.file("TOW");
        {
            CODE4* c = engineWithSuiteSettings();
            d4create(c, base.c_str(), kLayout, kTags);
            code4initUndo(c);
        }
        // The appenders append until the opens are done.
        auto* stop = static_cast<std::atomic<int>*>(
            mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
        // The flag lies in a shared mapping made before the fork, so that the parent's store
        // reaches the children; an ordinary variable would be a separate copy in each process.
        new (stop) std::atomic<int>(0);
        pid_t kids[4];
        for (int k = 0; k < 4; ++k) {
            kids[k] = fork();
            if (kids[k] == 0) {
                CODE4* c = engineWithSuiteSettings();
                code4lockAttempts(c, -1);
                DATA4* d = d4open(c, base.c_str());
                int bad = !d || !i4open(d, base.c_str());
                // No fixed number of appends: each child works until the parent has finished its
                // opens, so the table keeps growing under them.
                for (long i = 0; !bad && stop->load() == 0; ++i) bad = appendLocked(d, i, k + 1) != 0;
                code4initUndo(c);
                _exit(bad);
            }
        }
        // Created after the forks, so the children do not inherit it. It keeps the two lock
        // attempts, while the appenders wait without limit.
        CODE4* c = engineWithSuiteSettings();
        long failed = 0;
        std::map<int, long> codes;
        for (long i = 0; i < opens; ++i) {
            DATA4* d = d4open(c, base.c_str());
            INDEX4* x = d ? i4open(d, base.c_str()) : nullptr;
            // Covers a failed table open and a failed index open, counting either one once.
            if (!x) {
                ++failed;
                // Reading the code also sets it back to 0, so that one failure does not carry over
                // into the next open.
                ++codes[code4errorCode(c, 0)];
            }
            // Closed even when only the index failed to open; a table left open would keep the
            // next turn from being a fresh open.
            if (d) d4close(d);
        }
        // Must come before the waits: the children leave their loop only on this flag, and waitpid
        // would otherwise block for ever.
        stop->store(1);
        bool ok = true;
        for (pid_t p : kids) {
            int st = 0;
            waitpid(p, &st, 0);
            ok = ok && WIFEXITED(st) && WEXITSTATUS(st) == 0;
        }
        munmap(stop, sizeof(std::atomic<int>));
        DATA4* d = d4open(c, base.c_str());
        long appended = d ? d4recCountDo(d) : 0;
        if (!d || !i4open(d, base.c_str()) || d4check(d) != 0) state.SkipWithError("the index does not agree");
        if (!ok) state.SkipWithError("an append failed");
        code4initUndo(c);
        std::string label;
        // Count first, then code, in rising order of the codes: two failures with code 50 and one
        // with 70 would read "2 x 50 1 x 70 ".
        for (auto [code, n] : codes) label += std::to_string(n) + " x " + std::to_string(code) + " ";
        state.SetLabel(label);
        state.counters["opens"] = static_cast<double>(opens);
        state.counters["failed"] = static_cast<double>(failed);
        state.counters["appended"] = static_cast<double>(appended);
    }
}

// Eight appenders of 5 000 records each (three tags, a memo), with state.range(0)
// updaters changing the keys of random records until the appends are done. Counters:
// the median, 90th and 99th percentile of one append (ms), the appenders' wall time and
// the appends that came back refused (the lock wait gave up).
void BM_AppendersUnderContention(benchmark::State& state)
{
    constexpr int kAppenders = 8;
    constexpr long kAppends = 5000;
    const int updaters = static_cast<int>(state.range(0));
    const FIELD4INFO layout[] = {{"ID", 'C', 10, 0, 0},
                                 {"NAZWA", 'C', 20, 0, 0},
                                 {"NR", 'N', 8, 0, 0},
                                 {"OPIS", 'M', 10, 0, 0},
                                 {nullptr, 0, 0, 0, 0}};
    const TAG4INFO tags[] = {{"TID", "ID", nullptr, 0, 0},
                             {"TNAZWA", "UPPER(NAZWA)", nullptr, 0, 0},
                             {"TNR", "STR(NR,8)+ID", ".NOT. DELETED()", 0, 0},
                             {nullptr, nullptr, nullptr, 0, 0}};
    // Lies in memory shared by the parent and all children. The counters are atomic because
    // several processes touch them; the arrays need no locking, since each appender writes only
    // its own part and the parent reads them after the appenders have ended.
    struct Shared {
        std::atomic<int> stop;
        std::atomic<int> ready;
        std::atomic<long> updates;
        std::atomic<long> refused; // appends that came back with the lock not had
        double ms[kAppenders * kAppends];
        double wall[kAppenders];
    };
    for (auto _ : state) {
        benchutil::TempDir dir;
        std::string base = dir.file("KONK");
        {
            CODE4* c = engineWithSuiteSettings();
            DATA4* d = d4create(c, base.c_str(), layout, tags);
            for (int i = 0; i < 1000; ++i) {
                d4appendStartVB(d, 0);
                d4blank(d);
                f4assign(d4fieldJVB(d, 1), ("S" + std::to_string(i)).c_str());
                d4append(d);
            }
            code4initUndo(c);
        }
        auto* sh = static_cast<Shared*>(
            mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
        // The mapping is raw memory, so the atomics are constructed in place, before any child can
        // use them. The two arrays start as the zeros of an anonymous mapping.
        new (&sh->stop) std::atomic<int>(0);
        new (&sh->ready) std::atomic<int>(0);
        new (&sh->updates) std::atomic<long>(0);
        new (&sh->refused) std::atomic<long>(0);
        const int kids = kAppenders + updaters;
        std::vector<pid_t> pids;
        for (int k = 0; k < kids; ++k) {
            pid_t pid = fork();
            if (pid != 0) {
                // Kept in the order of k, appenders first, which the waiting loop below relies on
                // to know when the last appender has ended.
                pids.push_back(pid);
                continue;
            }
            CODE4* c = engineWithSuiteSettings();
            // The appenders keep the suite's lock settings, as a user's save does: an
            // append waits for as long as another workstation's operation holds its locks.
            if (k >= kAppenders) code4lockAttempts(c, -1);
            DATA4* d = d4open(c, base.c_str());
            int bad = !d || !i4open(d, base.c_str());
            std::mt19937 rnd(static_cast<unsigned>(k));
            // Counted even when the open failed: the others spin until all have reported, and one
            // missing child would hold them for ever.
            sh->ready.fetch_add(1);
            while (sh->ready.load() < kids) sched_yield(); // all start together
            if (k < kAppenders) {
                using clock = std::chrono::steady_clock;
                const auto begin = clock::now();
                for (long i = 0; i < kAppends && !bad; ++i) {
                    char id[16];
                    std::snprintf(id, sizeof id, "A%d%06ld", k, i);
                    // Taken before the record is filled and read after the last retry, so the time
                    // of one append includes all its waiting.
                    const auto t0 = clock::now();
                    d4appendStartVB(d, 0);
                    d4blank(d);
                    f4assign(d4fieldJVB(d, 1), id);
                    f4assign(d4fieldJVB(d, 2), id);
                    f4assignLong(d4fieldJVB(d, 3), i);
                    f4memoAssign(d4fieldJVB(d, 4), id);
                    int rc;
                    // Only a lock refusal is tried again, and each one is counted; any other
                    // nonzero code ends this appender as failed.
                    while ((rc = d4append(d)) == engine::r4locked) // an engine that gives up waiting: again
                        sh->refused.fetch_add(1, std::memory_order_relaxed);
                    bad = rc != 0;
                    // Each appender owns a stretch of 5 000 places: k = 2 and i = 7 go to place 10
                    // 007.
                    sh->ms[k * kAppends + i] = std::chrono::duration<double, std::milli>(clock::now() - t0).count();
                }
                sh->wall[k] = std::chrono::duration<double, std::milli>(clock::now() - begin).count();
            } else {
                while (!bad && sh->stop.load() == 0) {
                    long r = 1 + static_cast<long>(rnd() % static_cast<unsigned>(d4recCountDo(d)));
                    // A record that cannot be had is given up for another random one, after a
                    // fresh look at the stop flag.
                    if (d4lock(d, r) != 0 || d4go(d, r) != 0) {
                        d4unlock(d);
                        continue;
                    }
                    char name[24];
                    std::snprintf(name, sizeof name, "U%08u", static_cast<unsigned>(rnd()));
                    f4assign(d4fieldJVB(d, 2), name);
                    f4assignLong(d4fieldJVB(d, 3), static_cast<long>(rnd() % 100000));
                    int rc;
                    // Retries without counting, so the refused counter speaks of appends alone.
                    // The record lock is held throughout.
                    while ((rc = d4writeVB(d, -1)) == engine::r4locked) { }
                    bad = rc != 0 || d4unlock(d) != 0;
                    sh->updates.fetch_add(1, std::memory_order_relaxed);
                }
            }
            code4initUndo(c);
            _exit(bad);
        }
        bool ok = true;
        long updatesMeanwhile = 0;
        for (int k = 0; k < kids; ++k) {
            // When k reaches 8 the eight appenders have been waited for, so this reads the updates
            // made up to their end. Without updaters k never gets there and the figure stays 0.
            if (k == kAppenders) updatesMeanwhile = sh->updates.load();
            if (k == kAppenders) sh->stop.store(1); // the appenders are done: so are the updaters
            int st = 0;
            waitpid(pids[static_cast<std::size_t>(k)], &st, 0);
            ok = ok && WIFEXITED(st) && WEXITSTATUS(st) == 0;
        }
        if (updaters == 0) sh->stop.store(1);
        std::vector<double> ms(sh->ms, sh->ms + kAppenders * kAppends);
        std::sort(ms.begin(), ms.end());
        // Rounds down to an existing sample, without interpolating: of the 40 000 sorted times the
        // median is at index 19 999, the 99th percentile at 39 599.
        auto at = [&](double q) { return ms[static_cast<std::size_t>(q * static_cast<double>(ms.size() - 1))]; };
        state.counters["median_ms"] = at(0.5);
        state.counters["p90_ms"] = at(0.9);
        state.counters["p99_ms"] = at(0.99);
        // The slowest appender's time, measured from the common start, so forking and opening are
        // not in it.
        state.counters["wall_ms"] = *std::max_element(sh->wall, sh->wall + kAppenders);
        state.counters["updates"] = static_cast<double>(updatesMeanwhile);
        state.counters["refused"] = static_cast<double>(sh->refused.load());
        munmap(sh, sizeof(Shared));
        CODE4* c = engineWithSuiteSettings();
        DATA4* d = d4open(c, base.c_str());
        // The table is examined only when every child ended well, and must then hold 1 000 + 8 x 5
        // 000 = 41 000 records.
        if (!ok)
            state.SkipWithError("an append or an update failed");
        else if (!d || !i4open(d, base.c_str()) || d4recCountDo(d) != 1000 + kAppenders * kAppends || d4check(d) != 0)
            state.SkipWithError("records were lost or the index does not agree");
        code4initUndo(c);
    }
}

} // namespace

BENCHMARK(BM_LockUnlockOneRecord);
BENCHMARK(BM_AppendWithLockPerRecord)->Unit(benchmark::kMillisecond)->Iterations(1);
// Real time here and below, as the work is done in child processes, whose CPU time the parent's
// own does not include.
BENCHMARK(BM_FourProcessesAppending)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_OpensWhileFourProcessesAppend)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
// Run twice: without updaters for the baseline, then with four.
BENCHMARK(BM_AppendersUnderContention)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_StressAppendersAndUpdaters)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
