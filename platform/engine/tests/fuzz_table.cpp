// Feeds arbitrary bytes to the table header reader and the memo reader: a table file
// and a memo file are written from the input, opened and walked. Nothing may crash.
// The input's first byte is the length of the table file, the rest after it the memo
// file (the seed: a table with a memo field and its memo file).

#include "platform/engine/c4.h"
#include "platform/testsupport/scratch.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
std::string dir()
{
    static const ScratchFolder d("enginefuzz");
    return d.path();
}
void put(const std::string& path, const uint8_t* data, size_t len)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    if (len) std::fwrite(data, 1, len, f);
    std::fclose(f);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    size_t split = std::min<size_t>(size - 1, data[0]);
    std::string base = dir() + "/F";
    put(base + ".DBF", data + 1, split);
    put(base + ".FPT", data + 1 + split, size - 1 - split);
    CODE4* c = d4init_v();
    code4errGo(c, 0);
    if (DATA4* d = d4open(c, base.c_str())) {
        long n = d4recCountDo(d);
        int steps = 0;
        for (int rc = d4top(d); rc == 0 && steps < 64; rc = d4skip(d, 1), ++steps) {
            for (int i = 1; i <= d4numFields(d); ++i) {
                FIELD4* f = d4fieldJVB(d, i);
                (void)f4double(f);
                if (f4type(f) == 'M' || f4type(f) == 'G') {
                    (void)f4memoLenVB(f);
                    (void)f4memoPtr(f);
                }
            }
        }
        (void)n;
        d4close(d);
    }
    code4initUndo(c);
    return 0;
}
