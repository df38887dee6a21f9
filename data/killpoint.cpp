/*
 * Parses the target from the environment into one static record on first use; each point passed is
 * then checked against that record, so a process without a usable variable leaves reached() at the
 * empty name.
 */
#include "data/killpoint.h"

#ifdef SUITE_KILL_POINTS

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <unistd.h>

namespace killpoint {

namespace {

struct Target {
    bool loaded = false;
    std::string name;
    int number = 0;
    bool stop = false;
    std::map<std::string, int> passes;
};

Target& target()
{
    static Target t;
    if (!t.loaded) {
        t.loaded = true;
        t.name.clear();
        t.number = 0;
        t.passes.clear();
        t.stop = std::getenv("SUITE_KILL_STOP") != nullptr;
        if (const char* v = std::getenv("SUITE_KILL_POINT")) {
            const std::string text(v);
            // The last colon splits, so "a:b:3" gives the name "a:b" and the number 3. Text with
            // no colon, or nothing before it, leaves the name empty.
            const std::size_t colon = text.rfind(':');
            if (colon != std::string::npos && colon > 0) {
                t.name = text.substr(0, colon);
                t.number = std::atoi(text.c_str() + colon + 1);
            }
        }
    }
    return t;
}

} // namespace

void reached(const char* name, int n)
{
    Target& t = target();
    if (t.name.empty() || t.number <= 0 || t.name != name) return;
    const int at = n > 0 ? n : ++t.passes[t.name];
    if (at != t.number) return;
    if (t.stop) {
        // A workstation that stands still there: it goes on once it is let go (SIGCONT).
        ::kill(::getpid(), SIGSTOP);
        return;
    }
    ::kill(::getpid(), SIGKILL);
    ::_exit(137); // never reached
}

// The pass counts are cleared too, but not before the next target() call.
void reload() { target().loaded = false; }

} // namespace killpoint

#endif
