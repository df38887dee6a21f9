// The table edit mark, one flag per table handle.
#include "views/MV_ENG7X.h"

#include "ui/MV_EVENT.h"

#include <array>

namespace {
// Keeps one edit flag per table handle, so that a second start on a marked table fails with -2
// until x7stopEdit clears the flag.
std::array<bool, maxDatabases + 1> g_marked{};

bool valid(dbHndl h) { return h >= 1 && h <= maxDatabases; }
} // namespace

std::int16_t x7startEdit(dbHndl h)
{
    if (!valid(h)) return -2;
    if (g_marked[size_t(h)]) {
        // Beeps only for a repeated start; a handle out of range gets -2 silently.
        suiteBeep();
        return -2;
    }
    g_marked[size_t(h)] = true;
    return 0;
}

std::int16_t x7stopEdit(dbHndl h)
{
    if (!valid(h) || !g_marked[size_t(h)]) return -2;
    g_marked[size_t(h)] = false;
    return 0;
}

bool x7editing(dbHndl h) { return valid(h) && g_marked[size_t(h)]; }

void x7resetForTests() { g_marked.fill(false); }
