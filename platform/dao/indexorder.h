#pragma once
// Index order and seeks over rows held in memory: the rows sorted by the index
// fields (each ascending or descending, Null first in its direction), and the
// position a comparison ("=", ">=", ">", "<=", "<") with leading key values finds.

#include "platform/dao/variant.h"

#include <QString>
#include <vector>

namespace dao::detail {

struct IndexKey {
    std::vector<int> columns; // column of each index field
    std::vector<bool> descending; // per field
};

// Row numbers in index order (ties keep file order).
std::vector<int> indexOrder(const std::vector<std::vector<Variant>>& rows, const IndexKey& key);

// Position in order of the record the comparison finds, or -1 for none. The keys
// match the first keys.size() index fields (at most all of them).
long seekPosition(const std::vector<std::vector<Variant>>& rows, const std::vector<int>& order, const IndexKey& key,
                  const QString& comparison, const std::vector<Variant>& keys);

} // namespace dao::detail
