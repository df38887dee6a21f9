// Feeds arbitrary bytes to the table header reader and the memo reader: a table file
// and a memo file are written from the input, opened and walked. Nothing may crash.

#include "platform/engine/c4.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
std::string dir()
{
    static std::string d = [] {
        char tmpl[] = "/tmp/enginefuzzXXXXXX";
        char* p = mkdtemp(tmpl);
        return std::string(p ? p : "/tmp");
    }();
    return d;
}
void put(const std::string& path, const uint8_t* data, size_t len)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    if (len) std::fwrite(data, 1, len, f);
    std::fclose(f);
}
} // namespace

extern "C" size_t suiteFuzzSeeds(std::vector<std::vector<uint8_t>>* seeds)
{
    // A valid table with a memo field, then a memo file image: the input is split at its
    // first byte's position so mutations reach both parts.
    std::vector<uint8_t> t(32 + 64 + 1, 0);
    t[0] = 0xF5;
    t[4] = 1;
    t[8] = static_cast<uint8_t>(t.size());
    t[10] = 1 + 4 + 10;
    t[28] = 2;
    t[29] = 0xC8;
    const char* names[] = {"A", "M"};
    const char types[] = {'C', 'M'};
    const int lens[] = {4, 10};
    for (int i = 0; i < 2; ++i) {
        uint8_t* p = &t[32 + 32 * i];
        p[0] = static_cast<uint8_t>(names[i][0]);
        p[11] = static_cast<uint8_t>(types[i]);
        p[16] = static_cast<uint8_t>(lens[i]);
    }
    t.back() = 0x0D;
    std::string rec = " abcd         8";
    t.insert(t.end(), rec.begin(), rec.end());
    t.push_back(0x1A);
    std::vector<uint8_t> m(512 + 64, 0);
    m[3] = 9;
    m[7] = 64;
    m[512 + 3] = 1;
    m[512 + 7] = 5;
    for (int i = 0; i < 5; ++i) m[520 + i] = static_cast<uint8_t>('a' + i);
    std::vector<uint8_t> seed;
    seed.push_back(static_cast<uint8_t>(t.size()));
    seed.insert(seed.end(), t.begin(), t.end());
    seed.insert(seed.end(), m.begin(), m.end());
    seeds->push_back(seed);
    return seeds->size();
}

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
                if (f4type(f) == 'M' || f4type(f) == 'G') (void)f4memoLenVB(f);
            }
        }
        (void)n;
        d4close(d);
    }
    code4initUndo(c);
    return 0;
}
