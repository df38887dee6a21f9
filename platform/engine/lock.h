#pragma once
// The locks one table holds. Every lock is a byte-range lock on the table's own file
// description (F_OFD_SETLK): two tables open on one file, in one process or in two,
// exclude each other, and the locks vanish with the descriptor or the process.

#include <cstdint>
#include <vector>

namespace engine {

// Lock offsets of the FoxPro convention.
constexpr int64_t kLockFileStart = 0x40000000;
constexpr int64_t kLockFileLen = 0x3FFFFFFF;
constexpr int64_t kLockCdxAppend = 0x7FFFFFFE;
constexpr int64_t kLockIndex = 0x7FFFFFFE;

struct LockState {
  std::vector<long> records; // records this table holds
  bool file = false;         // the whole file (lockAll / lockFile)
  bool append = false;       // the append bytes, held until unlock
  bool appendTemp = false;   // the append bytes, taken for one append
  long tempRecord = 0;       // a record lock taken for one write
  bool held(long rec) const;
};

// One attempt: 0 taken, 50 held by another, or a negative error.
int ofdLock(int fd, int64_t start, int64_t len, bool exclusive);
void ofdUnlock(int fd, int64_t start, int64_t len);
// Whether another description holds a lock that conflicts with an exclusive one.
bool ofdTest(int fd, int64_t start, int64_t len);

} // namespace engine
