#pragma once
// The shared-mode workload that the engine's figures are quoted on, so that a run of
// another engine of the format can stand beside ours: the goods-list layout (ID C7,
// NAZWA C40, CENA N9.2, ILOSC N10.3, DATA C8) with the tags ID, UPPER(NAZWA) and
// DATA+ID, opened shared; each record appended, locked and unlocked; every ID sought
// once in a scattered order; the whole name tag walked from the top; the tags rebuilt.

#include "platform/engine/c4.h"

#include "bench_util.h"

#include <cstdio>

namespace workload {

inline CODE4* sharedEngine()
{
    CODE4* c = d4init_v();
    code4accessMode(c, 0); // shared
    code4safety(c, 0);
    code4autoOpen(c, 1);
    code4optimize(c, 0);
    code4fileFlush(c, 0);
    code4errGo(c, 0);
    code4lockAttempts(c, 2);
    code4lockDelay(c, 1);
    return c;
}

// Record i (0-based) of n: its ID is a permutation of 1..n, so the ID tag is not in
// record order; the names and dates repeat in another order.
inline long idOf(long i, long n) { return (i * 7919) % n + 1; }

inline void fill(DATA4* d, long i, long n)
{
    char id[24], name[48], date[24];
    std::snprintf(id, sizeof id, "%07ld", idOf(i, n));
    std::snprintf(name, sizeof name, "Towar numer %ld", (i * 104729) % n);
    std::snprintf(date, sizeof date, "2024%02ld%02ld", 1 + i % 12, 1 + i % 28);
    f4assign(d4fieldJVB(d, 1), id);
    f4assign(d4fieldJVB(d, 2), name);
    f4assignDouble(d4fieldJVB(d, 3), static_cast<double>(i % 10000) / 100.0);
    f4assignDouble(d4fieldJVB(d, 4), static_cast<double>(i % 1000) / 8.0);
    f4assign(d4fieldJVB(d, 5), date);
}

// One shared-mode append: the record is appended, locked and unlocked. 0 or a failure.
inline int appendLocked(DATA4* d, long i, long n)
{
    if (d4appendStartVB(d, 0) != 0) return -1;
    fill(d, i, n);
    if (d4append(d) != 0) return -1;
    if (d4lock(d, d4recNo(d)) != 0) return -1;
    if (d4flush(d) != 0) return -1;
    return d4unlock(d);
}

// The k-th seek of a run (0-based) of n: every ID once, in an order that is neither the
// tag's nor the records'.
inline void seekKey(long k, long n, char out[24]) { std::snprintf(out, 24, "%07ld", (k * 104723) % n + 1); }

} // namespace workload
