#pragma once
// Export marker of the shared library tablefeed (the Access data source). The library
// is built with hidden visibility; what the report engine binds to carries
// TABLEFEED_API and is exported by name.

#include <cstddef>

#if defined(__GNUC__)
#define TABLEFEED_API __attribute__((visibility("default")))
#else
#define TABLEFEED_API
#endif

// The records whose arrays the library makes and the caller frees: new and delete,
// single and array, run inside the library.
#define TABLEFEED_HEAP_MEMBERS                                                                                         \
    static void* operator new(std::size_t n);                                                                          \
    static void* operator new[](std::size_t n);                                                                        \
    static void operator delete(void* p) noexcept;                                                                     \
    static void operator delete[](void* p) noexcept;
