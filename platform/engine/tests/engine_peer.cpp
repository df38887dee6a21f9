// A second workstation for the multi-process tests: reads one command per line on
// standard input, runs it on its own engine and answers with one line.

#include "platform/engine/c4.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <random>
#include <sstream>
#include <string>

namespace {

// What another engine of the format does to an index file and its table: under the
// index file's write lock (the same byte as ours), ranges of bytes copied from other
// files into place, then, with bump, the index file's change counter (big-endian, bytes
// 8-11 of its header) moved on by one. 0, or -1 when a file cannot be used.
// The descriptor of a change of another engine under way (foreignbegin), -1 when none.
int g_foreign = -1;

long foreignBump(int fd)
{
    unsigned char b[4];
    if (::pread(fd, b, 4, 8) != 4) return -1;
    uint32_t v = (uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3]) + 1;
    b[0] = static_cast<unsigned char>(v >> 24);
    b[1] = static_cast<unsigned char>(v >> 16);
    b[2] = static_cast<unsigned char>(v >> 8);
    b[3] = static_cast<unsigned char>(v);
    return ::pwrite(fd, b, 4, 8) == 4 ? 0 : -1;
}

long foreignChange(std::istringstream& in, bool keep = false)
{
    std::string cdx;
    int bump = 0;
    in >> cdx;
    if (!keep) in >> bump;
    int fd = ::open(cdx.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return -1;
    struct flock fl { };
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0x7FFFFFFE;
    fl.l_len = 1;
    long rc = ::fcntl(fd, F_OFD_SETLKW, &fl) == 0 ? 0 : -1;
    std::string dst, src;
    long off = 0, len = 0;
    while (rc == 0 && in >> dst >> src >> off >> len) {
        std::string bytes(static_cast<std::size_t>(len), '\0');
        int s = ::open(src.c_str(), O_RDONLY | O_CLOEXEC);
        int d = ::open(dst.c_str(), O_RDWR | O_CLOEXEC);
        if (s < 0 || d < 0 || ::pread(s, bytes.data(), bytes.size(), off) != len
            || ::pwrite(d, bytes.data(), bytes.size(), off) != len)
            rc = -1;
        if (s >= 0) ::close(s);
        if (d >= 0) ::close(d);
    }
    if (rc == 0 && keep) {
        g_foreign = fd; // the lock stays until foreignend
        return 0;
    }
    if (rc == 0 && bump) rc = foreignBump(fd);
    ::close(fd); // the lock goes with the descriptor
    return rc;
}

} // namespace

int main()
{
    CODE4* c = d4init_v();
    code4lockAttempts(c, 1);
    code4lockAttemptsSingle(c, 1);
    code4autoOpen(c, 0);
    code4errGo(c, 0);
    DATA4* d = nullptr;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string cmd;
        in >> cmd;
        long rc = 0;
        std::string text;
        if (cmd == "open") {
            std::string path;
            int mode = 0, ro = 0;
            in >> path >> mode >> ro;
            code4accessMode(c, mode);
            code4readOnly(c, ro);
            d = d4open(c, path.c_str());
            code4accessMode(c, 0);
            code4readOnly(c, 0);
            rc = d ? 0 : code4errorCode(c, 0);
        } else if (cmd == "index") {
            std::string path;
            in >> path;
            rc = i4open(d, path.c_str()) ? 0 : code4errorCode(c, 0);
        } else if (cmd == "close") {
            rc = d4close(d);
            d = nullptr;
        } else if (cmd == "lock") {
            long r = 0;
            in >> r;
            rc = d4lock(d, r);
        } else if (cmd == "lockall") {
            rc = d4lockAll(d);
        } else if (cmd == "unlock") {
            rc = d4unlock(d);
        } else if (cmd == "go") {
            long r = 0;
            in >> r;
            rc = d4go(d, r);
        } else if (cmd == "set") {
            int n = 0;
            in >> n;
            std::getline(in, text);
            if (!text.empty() && text[0] == ' ') text.erase(0, 1);
            f4assign(d4fieldJVB(d, n), text.c_str());
        } else if (cmd == "write") {
            rc = d4writeVB(d, -1);
        } else if (cmd == "flush") {
            rc = d4flush(d);
        } else if (cmd == "append") {
            // count records with IDs prefix + number, each appended and flushed
            long n = 0;
            std::string prefix;
            in >> n >> prefix;
            for (long i = 0; i < n && rc == 0; ++i) {
                char id[32];
                std::snprintf(id, sizeof id, "%s%06ld", prefix.c_str(), i);
                d4appendStartVB(d, 0);
                d4blank(d);
                d4recall(d);
                f4assign(d4fieldJVB(d, 1), id);
                f4assign(d4fieldJVB(d, 2), id);
                rc = d4append(d);
                if (rc == 0) rc = d4flush(d);
            }
        } else if (cmd == "appendmemo") {
            // as append, with a memo in field 3 made of the ID repeated
            long n = 0;
            std::string prefix;
            in >> n >> prefix;
            for (long i = 0; i < n && rc == 0; ++i) {
                char id[32];
                std::snprintf(id, sizeof id, "%s%06ld", prefix.c_str(), i);
                std::string memo;
                for (long k = 0; k < 1 + i % 40; ++k) memo += id;
                d4appendStartVB(d, 0);
                d4blank(d);
                d4recall(d);
                f4assign(d4fieldJVB(d, 1), id);
                f4memoAssign(d4fieldJVB(d, 3), memo.c_str());
                rc = d4append(d);
                if (rc == 0) rc = d4flush(d);
            }
        } else if (cmd == "attempts") {
            int n = 0;
            in >> n;
            code4lockAttempts(c, n);
        } else if (cmd == "stressappend") {
            // n records with ID prefix + number, NAZWA and NR, a memo of the ID repeated
            // (fields ID C, NAZWA C, NR N, OPIS M); the first failure ends the run
            long n = 0;
            std::string prefix;
            in >> n >> prefix;
            for (long i = 0; i < n && rc == 0; ++i) {
                char id[32];
                std::snprintf(id, sizeof id, "%s%05ld", prefix.c_str(), i);
                std::string memo;
                for (long k = 0; k < 1 + i % 7; ++k) memo += id;
                d4appendStartVB(d, 0);
                d4blank(d);
                d4recall(d);
                f4assign(d4fieldJVB(d, 1), id);
                f4assign(d4fieldJVB(d, 2), id);
                f4assignLong(d4fieldJVB(d, 3), i);
                f4memoAssign(d4fieldJVB(d, 4), memo.c_str());
                rc = d4append(d);
            }
        } else if (cmd == "stressupdate") {
            // n updates of random records: lock, new NAZWA and NR, write, unlock
            long n = 0;
            unsigned seed = 0;
            in >> n >> seed;
            std::mt19937 rnd(seed);
            for (long i = 0; i < n && rc == 0; ++i) {
                long count = d4recCountDo(d);
                if (count < 1) continue;
                long r = 1 + static_cast<long>(rnd() % static_cast<unsigned>(count));
                rc = d4lock(d, r);
                if (rc == engine::r4locked) {
                    rc = 0;
                    continue;
                }
                if (rc == 0) rc = d4go(d, r);
                if (rc == 0) {
                    char name[32];
                    std::snprintf(name, sizeof name, "U%08u", static_cast<unsigned>(rnd()));
                    f4assign(d4fieldJVB(d, 2), name);
                    f4assignLong(d4fieldJVB(d, 3), static_cast<long>(rnd() % 100000));
                    rc = d4writeVB(d, -1);
                }
                if (int u = d4unlock(d); rc == 0) rc = u;
            }
        } else if (cmd == "churn") {
            // Appends and updates without end (fields ID C, NAZWA C), until killed:
            // says 0 once the first change is done.
            std::mt19937 rnd(static_cast<unsigned>(getpid()));
            for (long i = 0;; ++i) {
                if (i % 3 == 0) {
                    char id[32];
                    std::snprintf(id, sizeof id, "%05ld", (static_cast<long>(getpid()) % 1000) * 100 + i % 100);
                    d4appendStartVB(d, 0);
                    d4blank(d);
                    d4recall(d);
                    f4assign(d4fieldJVB(d, 1), id);
                    f4assign(d4fieldJVB(d, 2), id);
                    d4append(d);
                } else {
                    long count = d4recCountDo(d);
                    long r = 1 + static_cast<long>(rnd() % static_cast<unsigned>(count > 0 ? count : 1));
                    if (d4lock(d, r) == 0 && d4go(d, r) == 0) {
                        char name[32];
                        std::snprintf(name, sizeof name, "N%08u", static_cast<unsigned>(rnd()));
                        f4assign(d4fieldJVB(d, 2), name);
                        d4writeVB(d, -1);
                    }
                    d4unlock(d);
                }
                if (i == 0) std::cout << 0 << std::endl;
            }
        } else if (cmd == "lockadd") {
            long r = 0;
            in >> r;
            rc = d4lockAdd(d, r);
        } else if (cmd == "code4lock") {
            rc = code4lock(c);
        } else if (cmd == "count") {
            rc = d4recCountDo(d);
        } else if (cmd == "check") {
            rc = d4check(d);
        } else if (cmd == "remove") {
            std::string path;
            in >> path;
            rc = engine::removeFile(path);
        } else if (cmd == "foreign") {
            // foreign CDX BUMP [FILE SRC OFFSET LENGTH]...: another engine's change
            rc = foreignChange(in);
        } else if (cmd == "foreignbegin") {
            // foreignbegin CDX [FILE SRC OFFSET LENGTH]...: another engine's change,
            // its bytes written and its index lock kept, the counter not yet moved
            rc = g_foreign < 0 ? foreignChange(in, true) : -1;
        } else if (cmd == "foreignend") {
            // the change of foreignbegin ends: the counter moves, the lock goes
            rc = g_foreign < 0 ? -1 : foreignBump(g_foreign);
            if (g_foreign >= 0) ::close(g_foreign);
            g_foreign = -1;
        } else if (cmd == "quit") {
            break;
        } else {
            rc = -1;
        }
        std::cout << rc << std::endl;
    }
    code4initUndo(c);
    return 0;
}
