#pragma once
// Counts the heap allocations made through operator new, so a benchmark can show
// that its hot path allocates nothing per record.
#include <cstddef>

namespace benchalloc {
std::size_t count();
} // namespace benchalloc
