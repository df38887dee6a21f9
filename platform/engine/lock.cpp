#include "platform/engine/lock.h"

#include "platform/engine/engine.h"
#include "platform/engine/file.h"
#include "platform/engine/format.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace engine {

bool LockState::held(long rec) const { return file || std::find(records.begin(), records.end(), rec) != records.end(); }

namespace {
// Where a file system refuses open-file-description locks (some network mounts),
// classic record locks stand in: they exclude other processes, but two tables of one
// process no longer exclude each other and closing a descriptor drops the process's
// locks on that file.
bool g_classicLocks = false;

int lockCommand() { return g_classicLocks ? F_SETLK : F_OFD_SETLK; }
} // namespace

bool classicLocks() { return g_classicLocks; }

int ofdLock(int fd, int64_t start, int64_t len, bool exclusive)
{
    struct flock fl { };
    fl.l_type = exclusive ? F_WRLCK : F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = len;
    fl.l_pid = 0;
    for (;;) {
        if (::fcntl(fd, lockCommand(), &fl) == 0) return 0;
        if (errno == EINTR) continue;
        if (errno == EINVAL && !g_classicLocks) {
            g_classicLocks = true;
            continue;
        }
        if (errno == EAGAIN || errno == EACCES) return r4locked;
        return e4lock;
    }
}

void ofdUnlock(int fd, int64_t start, int64_t len)
{
    struct flock fl { };
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = len;
    fl.l_pid = 0;
    while (::fcntl(fd, lockCommand(), &fl) != 0 && errno == EINTR) { }
}

int accessLock(int fd, int mode, bool writable)
{
    int rc = 0;
    if (mode == open4denyRw) {
        rc = ofdLock(fd, kOpenRead, 2, true);
    } else if (mode == open4denyWrite) {
        rc = ofdLock(fd, kOpenRead, 1, false);
        if (rc == 0) rc = ofdLock(fd, kOpenWrite, 1, true);
    } else {
        rc = ofdLock(fd, kOpenRead, 1, false);
        if (rc == 0 && writable) rc = ofdLock(fd, kOpenWrite, 1, false);
    }
    return rc == 0 ? 0 : e4open;
}

namespace {
int exclusiveAccess(const std::string& path, DiskFile& f)
{
    if (!f.open(path, O_RDWR)) return e4remove;
    return ofdLock(f.fd(), kOpenRead, 2, true) == 0 ? 0 : e4remove;
}
} // namespace

int removeUnlessOpen(const std::string& path)
{
    DiskFile f;
    if (int rc = exclusiveAccess(path, f); rc < 0) return rc;
    return ::unlink(path.c_str()) == 0 ? 0 : e4remove;
}

int renameUnlessOpen(const std::string& from, const std::string& to)
{
    DiskFile f;
    if (int rc = exclusiveAccess(from, f); rc < 0) return rc;
    struct stat st;
    if (::stat(to.c_str(), &st) == 0) {
        DiskFile g;
        if (exclusiveAccess(to, g) < 0) return e4remove;
    }
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : e4remove;
}

namespace {

// A blocking lock wait ends after a time-out: a per-thread timer sends a signal whose
// handler does nothing, so that the waiting fcntl returns EINTR. The timer repeats, so
// a signal that comes before the wait has begun cannot leave the wait without an end.
const int kWakeSignal = SIGRTMAX - 2;

void wakeHandler(int) { }

bool wakeReady()
{
    static bool ready = [] {
        struct sigaction old { };
        if (::sigaction(kWakeSignal, nullptr, &old) != 0) return false;
        if (old.sa_handler != SIG_DFL && old.sa_handler != wakeHandler) return false; // taken by the program
        struct sigaction sa { };
        sa.sa_handler = wakeHandler;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = 0; // no SA_RESTART: the wait must be interrupted
        return ::sigaction(kWakeSignal, &sa, nullptr) == 0;
    }();
    return ready;
}

struct WakeTimer {
    timer_t id{};
    bool made = false;
    WakeTimer()
    {
        if (!wakeReady()) return;
        struct sigevent ev { };
        ev.sigev_notify = SIGEV_THREAD_ID;
        ev.sigev_signo = kWakeSignal;
        ev._sigev_un._tid = static_cast<pid_t>(::syscall(SYS_gettid));
        made = ::timer_create(CLOCK_MONOTONIC, &ev, &id) == 0;
    }
    ~WakeTimer()
    {
        if (made) ::timer_delete(id);
    }
    void arm(long ms)
    {
        struct itimerspec its { };
        its.it_value.tv_sec = ms / 1000;
        its.it_value.tv_nsec = (ms % 1000) * 1000000L;
        its.it_interval = its.it_value;
        ::timer_settime(id, 0, &its, nullptr);
    }
    void disarm()
    {
        struct itimerspec its { };
        ::timer_settime(id, 0, &its, nullptr);
    }
};

// One blocking wait of at most ms milliseconds: 0 taken, r4locked at the time-out, or an
// error. Without a timer (the signal taken by the program) it polls once after a pause.
int lockWithin(int fd, int64_t start, int64_t len, bool exclusive, long ms)
{
    thread_local WakeTimer timer;
    if (!timer.made || g_classicLocks) {
        struct timespec ts {
            0, 1000000L
        };
        ::nanosleep(&ts, nullptr);
        return ofdLock(fd, start, len, exclusive);
    }
    struct flock fl { };
    fl.l_type = exclusive ? F_WRLCK : F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = len;
    timer.arm(ms);
    int rc = ::fcntl(fd, F_OFD_SETLKW, &fl);
    int e = errno;
    timer.disarm();
    if (rc == 0) return 0;
    if (e == EINTR) return r4locked;
    if (e == EAGAIN || e == EACCES || e == EDEADLK) return r4locked;
    return e4lock;
}

// Whether the lock in the way is a hold of the same one-operation bytes (another
// append, index or memo change), not a lock of the whole file that covers them too.
// The range reported may reach past the bytes asked for: the kernel joins one holder's
// neighbouring locks of one kind, so that a record lock beside the append byte (record
// 1 of a table with a structural index) and that holder's append come back as one
// range. Only a range as long as the whole file's lock is that lock.
bool heldForOneOperation(int fd, int64_t start, int64_t len, bool exclusive)
{
    if (g_classicLocks) return false;
    struct flock fl { };
    fl.l_type = exclusive ? F_WRLCK : F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = len;
    if (::fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;
    if (fl.l_type == F_UNLCK) return true; // gone meanwhile: try again at once
    return fl.l_len > 0 && fl.l_len < kLockFileLen;
}

} // namespace

// Waits for bytes that other workstations hold for the length of one operation (append,
// index and memo changes) for as long as their holder holds them: a holder that lives
// lets go when its operation ends, and a dead one loses its locks with its process.
// Where a longer hold covers the bytes (another workstation's whole-file lock), the
// settings decide: attempts tries (-1 for ever) about delay hundredths of a second apart.
int waitLock(int fd, int64_t start, int64_t len, bool exclusive, int attempts, int delay)
{
    int rc = ofdLock(fd, start, len, exclusive);
    if (rc != r4locked) return rc;
    // No index hold of this thread is kept while it waits (it may be what is in the way).
    if (releaseIndexHolds()) {
        rc = ofdLock(fd, start, len, exclusive);
        if (rc != r4locked) return rc;
    }
    constexpr long kSlice = 200; // ms; a wait looks again at what holds the bytes
    const long pause = std::clamp<long>(delay, 1, 6000) * 10;
    int tried = 1;
    for (;;) {
        if (heldForOneOperation(fd, start, len, exclusive)) {
            rc = lockWithin(fd, start, len, exclusive, kSlice);
        } else {
            if (attempts >= 0 && tried >= attempts) return r4locked;
            ++tried;
            rc = lockWithin(fd, start, len, exclusive, pause);
        }
        if (rc != r4locked) return rc;
    }
}

// Eight workstations appending to one table queue for its append bytes, and the one
// whose turn it is then asks for the index with every workstation that changes a record.
// Left to chance, the changes (each asked for afresh, by a process already running)
// take the index far more often than the one waiting append, and every appender waits
// behind them. So an append that has to wait says so, and the changes give it the next
// turn: the appenders as a whole get the index as often as all the other changes.
namespace {
bool appendWaits(int fd)
{
    struct flock fl { };
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kIndexAppendWaits;
    fl.l_len = 1;
    if (::fcntl(fd, g_classicLocks ? F_GETLK : F_OFD_GETLK, &fl) != 0) return false;
    return fl.l_type != F_UNLCK;
}
} // namespace

int waitIndexLock(int fd, bool append)
{
    if (append) {
        int rc = ofdLock(fd, kLockIndex, 1, true);
        if (rc != r4locked) return rc;
        // One append of a table at a time holds its append bytes: the mark is free.
        const bool marked = ofdLock(fd, kIndexAppendWaits, 1, true) == 0;
        rc = waitLock(fd, kLockIndex, 1, true);
        if (marked) ofdUnlock(fd, kIndexAppendWaits, 1);
        return rc;
    }
    for (;;) {
        int rc = waitLock(fd, kLockIndex, 1, true);
        // Looked at once the index is ours: a change that waited for it alongside the
        // append gives it back to the append.
        if (rc != 0 || !appendWaits(fd)) return rc;
        ofdUnlock(fd, kLockIndex, 1);
        // The mark goes as soon as the append has the index.
        rc = waitLock(fd, kIndexAppendWaits, 1, false);
        if (rc < 0) return rc;
        if (rc == 0) ofdUnlock(fd, kIndexAppendWaits, 1);
    }
}

namespace {
void pauseHundredths(int h)
{
    if (h <= 0) return;
    struct timespec ts;
    ts.tv_sec = h / 100;
    ts.tv_nsec = static_cast<long>(h % 100) * 10000000L;
    while (::nanosleep(&ts, &ts) != 0 && errno == EINTR) { }
}
} // namespace

int64_t Table::recordLockOffset(long rec) const
{
    if (flags_ & fmt::dbf::kFlagCdx) return kLockCdxAppend - rec;
    return kLockFileStart + headerLen_ + int64_t(rec - 1) * recLen_;
}

int Table::tryLock(int64_t start, int64_t len, int attempts)
{
    int delay = engine_->setting(Setting::lockDelay);
    for (int i = 0;; ++i) {
        int rc = ofdLock(dbf_->fd(), start, len, fdWritable_);
        if (rc != r4locked) return rc < 0 ? err(rc) : rc;
        if (i == 0 && releaseIndexHolds()) continue; // no hold kept while waiting
        if (attempts >= 0 && i + 1 >= attempts) return r4locked;
        pauseHundredths(delay);
    }
}

void Table::releaseRange(int64_t start, int64_t len) { ofdUnlock(dbf_->fd(), start, len); }

int Table::lock(long rec)
{
    if (rec < 1) return err(e4lock);
    if (locks_->held(rec)) return 0;
    int rc = tryLock(recordLockOffset(rec), 1, engine_->setting(Setting::lockAttempts));
    if (rc == 0) locks_->records.push_back(rec);
    return rc;
}

int Table::lockAll()
{
    if (locks_->file) return 0;
    int rc = tryLock(kLockFileStart, kLockFileLen, engine_->setting(Setting::lockAttempts));
    if (rc == 0) {
        // The file lock covers every record and the append bytes.
        locks_->file = true;
        countStale_ = true; // read once more now that no one else appends
        locks_->records.clear();
    }
    return rc;
}

int Table::lockFile() { return lockAll(); }

bool Table::lockTest(long rec)
{
    if (rec < 1) return locks_->file;
    return locks_->held(rec);
}

int Table::unlock()
{
    int rc = flushRecord();
    if ((locks_->file || !locks_->records.empty()) && retained_.empty()) {
        releaseRange(kLockFileStart, kLockFileLen + 1);
    } else if (!locks_->file) {
        // The locks of records kept for a journal stay until their images are written: only
        // the records held now are let go, one by one. Releasing the gaps between the kept
        // ones instead costs a call per kept record at every unlock, and a long posting
        // keeps thousands.
        for (long r : locks_->records)
            if (std::find(retained_.begin(), retained_.end(), r) == retained_.end())
                releaseRange(recordLockOffset(r), 1);
    } else {
        // The file's lock goes, but for the records kept before it was taken.
        std::vector<int64_t> keep;
        for (long r : retained_) keep.push_back(recordLockOffset(r));
        std::sort(keep.begin(), keep.end());
        int64_t from = kLockFileStart;
        for (int64_t at : keep) {
            if (at > from) releaseRange(from, at - from);
            from = std::max(from, at + 1);
        }
        const int64_t end = kLockFileStart + kLockFileLen + 1;
        if (end > from) releaseRange(from, end - from);
    }
    if (locks_->appendHeld) unlockAppendHold();
    locks_->file = false;
    locks_->records.clear();
    return rc; // 50: the changed record could not be written (another holds it)
}

int Table::lockAppendBytes()
{
    locks_->appendTemp = false;
    if (locks_->file || locks_->appendHeld) return 0;
    int64_t at = (flags_ & fmt::dbf::kFlagCdx) ? kLockCdxAppend : kLockFileStart;
    // Another workstation holds these bytes only for the length of one append, or
    // longer inside its lock of the whole file.
    int rc = waitLock(dbf_->fd(), at, 1, fdWritable_, engine_->setting(Setting::lockAttempts),
                      engine_->setting(Setting::lockDelay));
    if (rc < 0) return err(rc);
    if (rc == 0) locks_->appendTemp = true;
    return rc;
}

void Table::unlockAppend()
{
    if (!locks_->appendTemp) return;
    int64_t at = (flags_ & fmt::dbf::kFlagCdx) ? kLockCdxAppend : kLockFileStart;
    releaseRange(at, 1);
    locks_->appendTemp = false;
}

int Table::lockAppend()
{
    if (locks_->file || locks_->appendHeld) return 0;
    int rc = lockAppendBytes();
    if (rc == 0 && locks_->appendTemp) {
        locks_->appendTemp = false;
        locks_->appendHeld = true;
        countStale_ = true;
    }
    return rc;
}

bool Table::appendHeldElsewhere()
{
    if (locks_->file || locks_->appendHeld || locks_->appendTemp) return false;
    const int64_t at = (flags_ & fmt::dbf::kFlagCdx) ? kLockCdxAppend : kLockFileStart;
    const int rc = ofdLock(dbf_->fd(), at, 1, fdWritable_);
    if (rc == 0) releaseRange(at, 1);
    return rc == r4locked;
}

void Table::unlockAppendHold()
{
    if (!locks_->appendHeld) return;
    locks_->appendHeld = false;
    releaseRange((flags_ & fmt::dbf::kFlagCdx) ? kLockCdxAppend : kLockFileStart, 1);
}

int Table::lockForWrite(long rec)
{
    locks_->tempRecord = 0;
    if (locks_->held(rec)) return 0;
    if (engine_->setting(Setting::lockEnforce)) return err(e4lock);
    int rc = tryLock(recordLockOffset(rec), 1, 1);
    if (rc == 0) locks_->tempRecord = rec;
    return rc;
}

void Table::unlockAfterWrite(long rec)
{
    if (locks_->tempRecord == rec && rec > 0 && std::find(retained_.begin(), retained_.end(), rec) == retained_.end())
        releaseRange(recordLockOffset(rec), 1);
    locks_->tempRecord = 0;
}

void Table::releaseRetained()
{
    for (long rec : retained_)
        if (!locks_->held(rec)) releaseRange(recordLockOffset(rec), 1);
    retained_.clear();
}

// ---------------------------------------------------------------------------
// The engine's pending lock list

void Engine::lockAdd(Table* t, long rec)
{
    if (t) pending_.emplace_back(t, rec);
}

void Engine::lockClear() { pending_.clear(); }

int Engine::lockPending()
{
    // All or nothing: a lock that fails releases every lock this call took.
    std::vector<std::pair<Table*, long>> taken;
    int attempts = setting(Setting::lockAttemptsSingle);
    for (auto& [t, rec] : pending_) {
        if (t->lockTest(rec)) continue;
        int rc = rec < 1 ? t->err(e4lock) : t->tryLock(t->recordLockOffset(rec), 1, attempts);
        if (rc == 0) t->locks_->records.push_back(rec);
        if (rc != 0) {
            for (auto& [tt, rr] : taken) {
                tt->releaseRange(tt->recordLockOffset(rr), 1);
                auto& v = tt->locks_->records;
                v.erase(std::remove(v.begin(), v.end(), rr), v.end());
            }
            return rc;
        }
        taken.emplace_back(t, rec);
    }
    pending_.clear();
    return 0;
}

int Engine::unlockAll()
{
    int rc = 0;
    for (Table* t : tables_)
        if (int r = t->unlock(); r < 0) rc = r;
    return rc;
}

} // namespace engine
