/*
 * Gives the engine positioned reads and writes over a descriptor, and keeps per file whether
 * anything may still have to reach the device. Writing or truncating marks the file unsynced; a
 * successful sync clears the mark, so repeated syncs cost nothing. A sync can also be deferred:
 * the file joins a shared, mutex-guarded list that one later call flushes by file system, and
 * closing a listed file takes it off and syncs it first. The path helpers at the end choose
 * extensions and their case.
 */
#include "platform/engine/file.h"
#include "platform/engine/engine.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include <cerrno>
#include <cctype>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace {
// Counts attempts, fsync and syncfs alike: it is raised before the call, so a failed one counts
// too.
std::atomic<long> g_syncs{0};

// The files whose sync waits for syncNotedFiles.
std::mutex g_notedMutex;
// Pointers are not owned; close(), which the destructor runs, removes the file, so no entry
// outlives its object.
std::vector<DiskFile*> g_noted;

std::atomic<FileTrace> g_trace{nullptr};
void trace(const char* what, const std::string& path, uint64_t off = 0, const void* bytes = nullptr,
           std::size_t len = 0)
{
    // Loaded once into a local, so a concurrent setFileTrace(nullptr) cannot clear it between the
    // test and the call.
    if (FileTrace t = g_trace.load(std::memory_order_relaxed)) t(what, path, off, static_cast<const char*>(bytes), len);
}
} // namespace

void setFileTrace(FileTrace t) { g_trace.store(t); }

long fileSyncCount() { return g_syncs.load(std::memory_order_relaxed); }

DiskFile::~DiskFile() { close(); }

bool DiskFile::open(const std::string& path, int flags, int mode)
{
    close();
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    struct stat st;
    // A directory can be opened read-only, so the type is checked here. errno is set after
    // ::close, which could overwrite it.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EISDIR;
        return false;
    }
    fd_ = fd;
    path_ = path;
    unsynced_ = true;
    return true;
}

void DiskFile::close()
{
    if (noted_) {
        // Its sync was left for later: done now, while the descriptor is still there.
        {
            // The lock ends with this block, before the fsync below, so other files can be noted
            // meanwhile.
            std::lock_guard<std::mutex> g(g_notedMutex);
            g_noted.erase(std::remove(g_noted.begin(), g_noted.end(), this), g_noted.end());
        }
        noted_ = false;
        if (fd_ >= 0) sync();
    }
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

long DiskFile::readSome(uint64_t off, void* buf, std::size_t len) const
{
    std::size_t done = 0;
    auto* p = static_cast<char*>(buf);
    while (done < len) {
        ssize_t n = ::pread(fd_, p + done, len - done, static_cast<off_t>(off + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        // End of file gives a short count, not an error: 512 bytes asked at 900 of a 1000-byte
        // file return 100.
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<long>(done);
}

bool DiskFile::readAt(uint64_t off, void* buf, std::size_t len) const
{
    return readSome(off, buf, len) == static_cast<long>(len);
}

bool DiskFile::writeAt(uint64_t off, const void* buf, std::size_t len)
{
    std::size_t done = 0;
    auto* p = static_cast<const char*>(buf);
    // Set before the first byte goes out, so a write that fails halfway still leaves the file due
    // for a sync.
    unsynced_ = true;
    trace("write", path_, off, buf, len);
    while (done < len) {
        ssize_t n = ::pwrite(fd_, p + done, len - done, static_cast<off_t>(off + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

int64_t DiskFile::size() const
{
    struct stat st;
    if (fstat(fd_, &st) != 0) return -1;
    return st.st_size;
}

bool DiskFile::truncate(uint64_t len)
{
    unsynced_ = true;
    return ::ftruncate(fd_, static_cast<off_t>(len)) == 0;
}

bool DiskFile::sync()
{
    if (!unsynced_) return true;
    g_syncs.fetch_add(1, std::memory_order_relaxed);
    trace("sync", path_);
    if (::fsync(fd_) != 0) return false;
    // Reached only on success; after a failed fsync the next call tries again.
    unsynced_ = false;
    return true;
}

void DiskFile::noteForSync()
{
    if (!unsynced_ || noted_ || fd_ < 0) return;
    std::lock_guard<std::mutex> g(g_notedMutex);
    g_noted.push_back(this);
    noted_ = true;
}

int syncNotedFiles()
{
    // Held through the syncs, so a listed file closing in another thread waits here before its
    // descriptor goes. sync() does not take this mutex.
    std::lock_guard<std::mutex> g(g_notedMutex);
    // The files by the file system they lie on.
    std::vector<std::pair<dev_t, DiskFile*>> files;
    files.reserve(g_noted.size());
    for (DiskFile* f : g_noted) {
        struct stat st;
        // Device 0 stands for a failed fstat; such files skip syncfs and get their own fsync.
        files.emplace_back(::fstat(f->fd_, &st) == 0 ? st.st_dev : dev_t(0), f);
    }
    g_noted.clear();
    // Makes each file system one run: devices 8, 9, 8 become 8, 8, 9 and need two syncfs calls.
    std::stable_sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    int rc = 0;
    for (std::size_t i = 0; i < files.size();) {
        std::size_t end = i + 1;
        while (end < files.size() && files[end].first == files[i].first) ++end;
        // One sync of the file system brings every file of the group to the device.
        g_syncs.fetch_add(1, std::memory_order_relaxed);
        trace("syncfs", files[i].second->path_);
        const bool whole = files[i].first != 0 && ::syncfs(files[i].second->fd_) == 0;
        // One failure sets the result but does not stop the rest. A file that failed leaves the
        // list yet stays unsynced.
        for (std::size_t k = i; k < end; ++k) {
            DiskFile* f = files[k].second;
            f->noted_ = false;
            if (whole)
                f->unsynced_ = false;
            else if (!f->sync())
                rc = e4write;
        }
        i = end;
    }
    return rc;
}

std::string siblingPath(const std::string& path, const char* extUpper)
{
    std::size_t slash = path.find_last_of("/\\");
    std::size_t dot = path.rfind('.');
    bool lower = false;
    std::string stem = path;
    // A dot in a directory name is no extension: "a.b/T" becomes "a.b/T.FPT". Only the extension's
    // first letter decides the case.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        stem = path.substr(0, dot);
        lower = dot + 1 < path.size() && std::islower(static_cast<unsigned char>(path[dot + 1]));
    }
    std::string ext = extUpper;
    if (lower)
        for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return stem + "." + ext;
}

std::string withDefaultExtension(const std::string& given, const char* extUpper)
{
    std::size_t slash = given.find_last_of('/');
    std::size_t dot = given.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) return given;
    std::string upper = given + "." + extUpper;
    std::string lower = upper;
    for (std::size_t i = given.size() + 1; i < lower.size(); ++i)
        lower[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(lower[i])));
    struct stat st;
    // The upper-case name wins when both files exist or neither does.
    if (::stat(upper.c_str(), &st) != 0 && ::stat(lower.c_str(), &st) == 0) return lower;
    return upper;
}

} // namespace engine
