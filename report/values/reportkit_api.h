#pragma once
// Export marker of the shared library reportkit. The library is built with hidden
// visibility; every class and function that the report engine and the data sources
// call across the library boundary carries REPORTKIT_API and is exported by name.

#if defined(__GNUC__)
#define REPORTKIT_API __attribute__((visibility("default")))
#else
#define REPORTKIT_API
#endif
