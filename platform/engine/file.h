#pragma once
// A file of the engine: a descriptor with positioned reads and writes that never
// leave the job half done (short transfers are continued, EINTR is retried).

#include <cstddef>
#include <cstdint>
#include <string>

namespace engine {

class DiskFile {
public:
    DiskFile() = default;
    ~DiskFile();
    DiskFile(const DiskFile&) = delete;
    DiskFile& operator=(const DiskFile&) = delete;

    // flags as for open(2); false on failure (errno kept).
    bool open(const std::string& path, int flags, int mode = 0644);
    void close();
    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    const std::string& path() const { return path_; }

    // Reads exactly len bytes at off; false on an error or a short file.
    bool readAt(uint64_t off, void* buf, std::size_t len) const;
    // Reads up to len bytes; the number read or -1.
    long readSome(uint64_t off, void* buf, std::size_t len) const;
    bool writeAt(uint64_t off, const void* buf, std::size_t len);
    // The file length, or -1.
    int64_t size() const;
    bool truncate(uint64_t len);
    // Brings what this descriptor wrote to the device. A file written through it since
    // its last sync (or since it was opened: writes of an earlier descriptor may be in
    // the cache) is synced; one that was not needs no second fsync.
    bool sync();
    // Leaves the sync of what this descriptor wrote to syncNotedFiles (nothing when it
    // wrote nothing since its last sync). A noted file that closes first is synced then.
    void noteForSync();

private:
    friend int syncNotedFiles();
    int fd_ = -1;
    std::string path_;
    bool unsynced_ = true;
    bool noted_ = false;
};

// Brings every noted file to the device: one syncfs for each file system they lie on,
// each file's own fsync where that fails. 0, or e4write.
int syncNotedFiles();

// Told of every write ("write": the bytes written at off) and every sync ("sync" of the
// file at path, "syncfs" of the file system path lies on) of the engine's files, in
// their order (tests; nullptr: none).
using FileTrace = void (*)(const char* what, const std::string& path, uint64_t off, const char* bytes, std::size_t len);
void setFileTrace(FileTrace trace);

// Big- and little-endian fields of the file formats.
inline uint32_t le32(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint16_t le16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }
inline uint32_t be32(const unsigned char* p)
{
    return uint32_t(p[3]) | uint32_t(p[2]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[0]) << 24;
}
inline uint16_t be16(const unsigned char* p) { return uint16_t(p[1] | p[0] << 8); }
inline void putLe32(unsigned char* p, uint32_t v)
{
    p[0] = v & 0xFF;
    p[1] = (v >> 8) & 0xFF;
    p[2] = (v >> 16) & 0xFF;
    p[3] = (v >> 24) & 0xFF;
}
inline void putLe16(unsigned char* p, uint16_t v)
{
    p[0] = v & 0xFF;
    p[1] = (v >> 8) & 0xFF;
}
inline void putBe32(unsigned char* p, uint32_t v)
{
    p[3] = v & 0xFF;
    p[2] = (v >> 8) & 0xFF;
    p[1] = (v >> 16) & 0xFF;
    p[0] = (v >> 24) & 0xFF;
}
inline void putBe16(unsigned char* p, uint16_t v)
{
    p[1] = v & 0xFF;
    p[0] = (v >> 8) & 0xFF;
}

// The path of a sibling file with another extension, in the case of the table's own
// extension ("T.DBF" -> "T.FPT", "t.dbf" -> "t.fpt").
std::string siblingPath(const std::string& path, const char* extUpper);

// A path that names no extension gets one: upper case, or lower case where only the
// lower-case file exists ("T" -> "T.DBF", or "t.dbf" when that is the file there).
std::string withDefaultExtension(const std::string& given, const char* extUpper);

} // namespace engine
