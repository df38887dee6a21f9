#include "platform/engine/file.h"
#include "platform/engine/engine.h"

#include <atomic>

#include <cerrno>
#include <cctype>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace {
std::atomic<long> g_syncs{0};
} // namespace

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
    unsynced_ = true;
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
    if (::fsync(fd_) != 0) return false;
    unsynced_ = false;
    return true;
}

std::string siblingPath(const std::string& path, const char* extUpper)
{
    std::size_t slash = path.find_last_of("/\\");
    std::size_t dot = path.rfind('.');
    bool lower = false;
    std::string stem = path;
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
    if (::stat(upper.c_str(), &st) != 0 && ::stat(lower.c_str(), &st) == 0) return lower;
    return upper;
}

} // namespace engine
