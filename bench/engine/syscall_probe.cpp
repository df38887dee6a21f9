// The workload's operations one kind at a time, for counting their system calls from
// outside (bench/engine/syscalls.sh runs it under strace):
//   engine_syscall_probe DIR build N    makes DIR/TOW with N records (workload.h)
//   engine_syscall_probe DIR append N   opens it shared and appends N more records
//   engine_syscall_probe DIR seek N     opens it shared and seeks N IDs
//   engine_syscall_probe DIR skip N     opens it shared and walks N steps of the name tag
//   engine_syscall_probe DIR rebuild N  opens it shared and rebuilds the tags N times
// A run with N = 0 costs what every run costs (open and close); the difference between
// two runs is what the N operations cost.

#include "workload.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s DIR build|append|seek|skip|rebuild N\n", argv[0]);
        return 2;
    }
    const std::string path = std::string(argv[1]) + "/TOW";
    const std::string what = argv[2];
    const long n = std::strtol(argv[3], nullptr, 10);
    CODE4* c = workload::sharedEngine();
    int bad = 0;
    if (what == "build") {
        DATA4* d = d4create(c, path.c_str(), benchutil::kGoodsLayout, benchutil::kGoodsTags);
        bad = !d;
        for (long i = 0; i < n && !bad; ++i) bad = workload::appendLocked(d, i, n) != 0;
    } else {
        DATA4* d = d4open(c, path.c_str());
        if (!d) {
            std::fprintf(stderr, "cannot open %s\n", path.c_str());
            return 1;
        }
        const long count = d4recCountDo(d);
        if (what == "append") {
            for (long i = 0; i < n && !bad; ++i) bad = workload::appendLocked(d, count + i, count + n) != 0;
        } else if (what == "seek") {
            d4tagSelect(d, d4tag(d, "ID"));
            char key[24];
            for (long k = 0; k < n && !bad; ++k) {
                workload::seekKey(k % count, count, key);
                bad = d4seek(d, key) != 0;
            }
        } else if (what == "skip") {
            d4tagSelect(d, d4tag(d, "NAZWA"));
            bad = d4top(d) != 0;
            for (long k = 0; k < n && !bad; ++k) {
                int rc = d4skip(d, 1);
                if (rc == 3) rc = d4top(d); // past the end: round again
                bad = rc != 0;
            }
        } else if (what == "rebuild") {
            for (long k = 0; k < n && !bad; ++k) bad = d4reindex(d) != 0;
        } else {
            std::fprintf(stderr, "unknown operation %s\n", what.c_str());
            return 2;
        }
    }
    code4initUndo(c);
    if (bad) std::fprintf(stderr, "%s failed\n", what.c_str());
    return bad;
}
