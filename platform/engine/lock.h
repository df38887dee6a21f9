#pragma once
// The locks one table holds. Every lock is a byte-range lock on the table's own file
// description (F_OFD_SETLK): two tables open on one file, in one process or in two,
// exclude each other, and the locks vanish with the descriptor or the process.

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Lock offsets of the FoxPro convention.
constexpr int64_t kLockFileStart = 0x40000000;
constexpr int64_t kLockFileLen = 0x3FFFFFFF;
constexpr int64_t kLockCdxAppend = 0x7FFFFFFE;
constexpr int64_t kLockIndex = 0x7FFFFFFE;

// Markers of an open file, below the lock areas of the format: every open holds the
// first byte shared, every writable open the second; deny-write holds the second
// exclusively, deny-all both. A conflicting open fails.
constexpr int64_t kOpenRead = 0x20000000;
constexpr int64_t kOpenWrite = 0x20000001;
// Held by the one append of a table that waits for the table's index, in the index file:
// other changes find it held and let that append have the index first.
constexpr int64_t kIndexAppendWaits = 0x20000002;

// Takes the markers of an open with the access mode; 0 or e4open.
int accessLock(int fd, int mode, bool writable);
// Removes or renames a file unless another open holds it: 0 or e4remove.
int removeUnlessOpen(const std::string& path);
int renameUnlessOpen(const std::string& from, const std::string& to);
// Waits for a short engine-internal lock (append bytes, index, memo header): for as long
// as a one-operation holder lives; behind a longer hold, attempts tries (-1 for ever)
// delay hundredths of a second apart before 50. 0, 50 or an error.
int waitLock(int fd, int64_t start, int64_t len, bool exclusive, int attempts = -1, int delay = 0);
// The index file's write lock (waitLock of kLockIndex) for a change: an append that must
// wait marks itself waiting (kIndexAppendWaits); any other change waits for such an
// append to have had the index before it asks. 0, 50 or an error.
int waitIndexLock(int fd, bool append);

struct LockState {
    std::vector<long> records; // records this table holds
    bool file = false; // the whole file (lockAll / lockFile)
    bool appendTemp = false; // the append bytes, taken for one append
    bool appendHeld = false; // the append bytes, held across appends (lockAppend)
    long tempRecord = 0; // a record lock taken for one write
    bool held(long rec) const;
};

// Whether classic record locks stand in for open-file-description locks (a mount that
// refuses the latter).
bool classicLocks();

// One attempt: 0 taken, 50 held by another, or a negative error.
int ofdLock(int fd, int64_t start, int64_t len, bool exclusive);
void ofdUnlock(int fd, int64_t start, int64_t len);

} // namespace engine
