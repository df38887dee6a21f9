/*
 * Sorts row numbers rather than the rows themselves, then finds a position in that order by binary
 * search. The order handed to seekPosition must come from indexOrder over the same rows and key,
 * because the search relies on it being sorted. Positions returned index the order vector, not the
 * rows.
 */
#include "platform/dao/indexorder.h"

#include <algorithm>

namespace dao::detail {

std::vector<int> indexOrder(const std::vector<std::vector<Variant>>& rows, const IndexKey& key)
{
    std::vector<int> ord(rows.size());
    for (std::size_t i = 0; i < ord.size(); ++i) ord[i] = int(i);
    std::stable_sort(ord.begin(), ord.end(), [&](int a, int b) {
        for (std::size_t f = 0; f < key.columns.size(); ++f) {
            std::size_t c = std::size_t(key.columns[f]);
            int r = Variant::compare(rows[std::size_t(a)][c], rows[std::size_t(b)][c]);
            // A descending field just reverses the test; an equal field falls through to the next
            // one.
            if (r) return key.descending[f] ? r > 0 : r < 0;
        }
        return false;
    });
    return ord;
}

long seekPosition(const std::vector<std::vector<Variant>>& rows, const std::vector<int>& order, const IndexKey& key,
                  const QString& op, const std::vector<Variant>& keys)
{
    // Surplus keys are ignored; with fewer keys, rows sharing the leading values compare as equal.
    const std::size_t n = std::min(keys.size(), key.columns.size());
    // Sign of (row - keys) in index order; order is sorted by it.
    auto cmp = [&](int row) {
        for (std::size_t f = 0; f < n; ++f) {
            int c = Variant::compare(rows[std::size_t(row)][std::size_t(key.columns[f])], keys[f]);
            if (key.descending[f]) c = -c;
            if (c) return c;
        }
        return 0;
    };
    // Expects pred false up to some position and true from there on; gives the count when it is
    // nowhere true.
    auto firstWhere = [&](auto pred) {
        long lo = 0, hi = long(order.size());
        while (lo < hi) {
            long mid = lo + (hi - lo) / 2;
            if (pred(cmp(order[std::size_t(mid)])))
                hi = mid;
            else
                lo = mid + 1;
        }
        return lo;
    };
    const long count = long(order.size());
    if (op == u"=") {
        long p = firstWhere([](int c) { return c >= 0; });
        return p < count && cmp(order[std::size_t(p)]) == 0 ? p : -1;
    }
    if (op == u">=") {
        long p = firstWhere([](int c) { return c >= 0; });
        return p < count ? p : -1;
    }
    if (op == u">") {
        long p = firstWhere([](int c) { return c > 0; });
        return p < count ? p : -1;
    }
    // One before the first greater row: for 10, 20, 20, 30 and key 20 that is 3 - 1 = 2, and -1 if
    // no row qualifies.
    if (op == u"<=") return firstWhere([](int c) { return c > 0; }) - 1;
    if (op == u"<") return firstWhere([](int c) { return c >= 0; }) - 1;
    return -1;
}

} // namespace dao::detail
