/*
 * Replaces the program's global operator new with a malloc that first bumps an atomic counter,
 * read by count(); both deletes hand the memory to free.
 */
#include "alloc_count.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<std::size_t> g_count{0};
}

std::size_t benchalloc::count() { return g_count.load(std::memory_order_relaxed); }

void* operator new(std::size_t n)
{
    g_count.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
