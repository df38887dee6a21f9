/*
 * Stores variable-length values in numbered, fixed-size blocks and hands back the block number by
 * which a value is found again. Opening or creating a file sets the block size that turns those
 * numbers into byte offsets, so one of them must succeed before a read or write. The next free
 * block is not kept in memory: a write that needs new blocks reads it from the file under a lock,
 * because other workstations move it too.
 */
#include "platform/engine/memo.h"

#include "platform/engine/engine.h"
#include "platform/engine/format.h"
#include "platform/engine/lock.h"

#include <cstring>
#include <fcntl.h>

namespace engine {

namespace fpt = fmt::fpt;
namespace blk = fmt::fpt::block;

bool MemoFile::parseHeader(const unsigned char* h, std::size_t len, uint32_t* nextFree, uint32_t* blockSize)
{
    if (len < fpt::kHeadRead) return false;
    uint32_t bs = be16(h + fpt::kBlockSize);
    // The block size is a divisor in write, so a header with zero here is refused.
    if (bs == 0) return false;
    *nextFree = be32(h + fpt::kNextFree);
    *blockSize = bs;
    return true;
}

int MemoFile::open(const std::string& path, int flags)
{
    if (!file_.open(path, flags)) return e4open;
    unsigned char h[fpt::kHeadRead];
    uint32_t next = 0, bs = 0;
    if (!file_.readAt(0, h, sizeof h) || !parseHeader(h, sizeof h, &next, &bs)) {
        file_.close();
        return e4data;
    }
    blockSize_ = bs;
    return 0;
}

int MemoFile::create(const std::string& path, int blockSize, bool exclusive)
{
    int flags = O_RDWR | O_CREAT | (exclusive ? O_EXCL : O_TRUNC);
    if (!file_.open(path, flags)) return e4create;
    blockSize_ = static_cast<uint32_t>(blockSize);
    unsigned char h[headerSize] = {};
    // Rounds the header up to whole blocks: 64-byte blocks give (512 + 63) / 64 = 8, and 1024-byte
    // blocks give 1, in which case the file is extended to 1024 bytes below.
    uint32_t first = (headerSize + blockSize_ - 1) / blockSize_;
    putBe32(h + fpt::kNextFree, first);
    putBe16(h + fpt::kBlockSize, static_cast<uint16_t>(blockSize_));
    if (!file_.writeAt(0, h, sizeof h)) return e4create;
    // The file runs up to the first free block.
    uint64_t end = uint64_t(first) * blockSize_;
    if (end > headerSize && !file_.truncate(end)) return e4create;
    return 0;
}

int MemoFile::writeHeader(uint32_t nextFree)
{
    unsigned char h[4];
    putBe32(h, nextFree);
    return file_.writeAt(fpt::kNextFree, h, 4) ? 0 : e4write;
}

int MemoFile::read(long block, std::string& out, uint32_t* type)
{
    out.clear();
    if (type) *type = typeText;
    if (block <= 0) return 0;
    int64_t size = file_.size();
    uint64_t off = uint64_t(block) * blockSize_;
    // A block number that points into the header or past the end is an error; the sums are 64-bit,
    // so a damaged length cannot wrap past the check.
    if (size < 0 || off < headerSize || off + blk::kData > uint64_t(size)) return e4read;
    unsigned char h[blk::kData];
    if (!file_.readAt(off, h, sizeof h)) return e4read;
    uint32_t len = be32(h + blk::kLength);
    if (off + blk::kData + len > uint64_t(size)) return e4read;
    if (type) *type = be32(h + blk::kType);
    out.resize(len);
    if (len && !file_.readAt(off + blk::kData, out.data(), len)) {
        out.clear();
        return e4read;
    }
    return 0;
}

int MemoFile::write(long oldBlock, std::string_view data, uint32_t type, long* newBlock)
{
    if (data.size() > 0x7FFFFFF0u) return e4write;
    uint64_t need = (blk::kData + data.size() + blockSize_ - 1) / blockSize_;
    int64_t size = file_.size();
    if (size < 0) return e4write;
    uint64_t block = 0;
    if (oldBlock > 0) {
        // An old memo whose blocks hold the new one is overwritten in place.
        uint64_t off = uint64_t(oldBlock) * blockSize_;
        unsigned char h[blk::kData];
        if (off >= headerSize && off + blk::kData <= uint64_t(size) && file_.readAt(off, h, sizeof h)) {
            uint64_t len = be32(h + blk::kLength);
            uint64_t had = (blk::kData + len + blockSize_ - 1) / blockSize_;
            // Room is judged by the length stored now, so a memo that shrank from three blocks to
            // one moves to new blocks when it grows again.
            if (off + blk::kData + len <= uint64_t(size) && had >= need) block = uint64_t(oldBlock);
        }
    }
    bool fresh = block == 0;
    // New blocks are taken under the memo file's lock (byte 0), so two workstations
    // never take the same ones.
    struct Unlock {
        int fd;
        bool on;
        // Gives the lock back on every return path, and does nothing for an overwrite in place,
        // which never sets the flag.
        ~Unlock()
        {
            if (on) ofdUnlock(fd, 0, 1);
        }
    } unlock{file_.fd(), false};
    if (fresh) {
        if (int rc = waitLock(file_.fd(), 0, 1, true); rc != 0) return rc < 0 ? rc : e4lock;
        unlock.on = true;
        // The size is read again because another workstation may have extended the file before the
        // lock was granted.
        size = file_.size();
        if (size < 0) return e4write;
        unsigned char h[4];
        if (!file_.readAt(fpt::kNextFree, h, 4)) return e4write;
        block = be32(h);
        uint64_t first = (headerSize + blockSize_ - 1) / blockSize_;
        if (block < first) block = first;
        // Never hand out blocks that already hold data past a stale free pointer.
        uint64_t endBlock = (uint64_t(size) + blockSize_ - 1) / blockSize_;
        // With 64-byte blocks, a 1000-byte file and a pointer of 10, the memo goes to block (1000
        // + 63) / 64 = 16.
        if (block < endBlock) block = endBlock;
        if ((block + need) * blockSize_ > 0xFFFFFFFFull) return e4write;
    }
    // New blocks are written whole with a zeroed tail, which keeps the file's end on a block
    // boundary; an overwrite stops after its data.
    std::size_t total = fresh ? std::size_t(need * blockSize_) : blk::kData + data.size();
    scratch_.resize(total);
    auto* p = reinterpret_cast<unsigned char*>(scratch_.data());
    putBe32(p + blk::kType, type);
    putBe32(p + blk::kLength, static_cast<uint32_t>(data.size()));
    if (!data.empty()) std::memcpy(p + blk::kData, data.data(), data.size());
    const std::size_t used = blk::kData + data.size();
    if (total > used) std::memset(p + used, 0, total - used);
    if (!file_.writeAt(block * blockSize_, p, total)) return e4write;
    // The pointer moves only after the data is written, so a failed data write leaves it
    // unchanged.
    if (fresh && writeHeader(static_cast<uint32_t>(block + need)) != 0) return e4write;
    // Swapping with an empty vector frees a buffer above 1 MiB, which clear() would keep.
    if (scratch_.capacity() > (1u << 20)) std::vector<char>().swap(scratch_);
    *newBlock = static_cast<long>(block);
    return 0;
}

} // namespace engine
