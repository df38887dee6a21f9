// The leak check's suppressions, built into every test binary and test program of the
// sanitizer build, so that they hold however the binary is started. The list itself is
// cmake/lsan.supp (the build makes lsan_supp.inc of it): named functions of system
// libraries that keep allocations for the life of the process, never a whole library.
extern "C" const char* __lsan_default_suppressions()
{
    return
#include "lsan_supp.inc"
        ;
}
