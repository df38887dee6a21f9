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

#include <dirent.h>
#include <unistd.h>

namespace {

int threadsOfThisProcess()
{
    DIR* d = opendir("/proc/self/task");
    if (!d) return 1;
    int n = 0;
    while (dirent* e = readdir(d))
        if (e->d_name[0] != '.') ++n;
    closedir(d);
    return n;
}

// The leak check runs at the very end of the process, after every other exit handler. A
// thread still ending then goes unseen by it: a worker of Qt's thread pool (images are
// converted and scaled there), let go when the application object was destroyed, whose thread
// data only its own thread-local storage still points to — and the check does not read the
// threads' dynamic thread-local storage (see the test preset's ASAN_OPTIONS). The data would
// be reported as leaked. This object is made before anything else of the program, so it is
// destroyed after the rest, just before the check: while threads are still ending it waits
// for them, until their number has stayed the same for a tenth of a second (threads that
// live on to the end, a pool whose application object was never destroyed, are no leak).
struct ThreadsEnded {
    ~ThreadsEnded()
    {
        int last = threadsOfThisProcess(), steady = 0;
        for (int i = 0; i < 400 && last > 1 && steady < 20; ++i) {
            usleep(5000);
            const int now = threadsOfThisProcess();
            steady = now == last ? steady + 1 : 0;
            last = now;
        }
    }
} threadsEnded;

} // namespace
