#pragma once
// The FPT memo file: a 512-byte header (next free block and block size, big-endian),
// then blocks; a memo starts at block * block size with its type and length (both
// big-endian) and occupies whole blocks.

#include "platform/engine/file.h"
#include "platform/engine/format.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class MemoFile {
public:
    static constexpr uint32_t typeBinary = fmt::fpt::kTypeBinary;
    static constexpr uint32_t typeText = fmt::fpt::kTypeText;
    static constexpr int headerSize = fmt::fpt::kHeaderSize;

    // Opens an existing memo file; 0 or an error code (e4open, e4data).
    int open(const std::string& path, int flags);
    // Creates a new, empty memo file (truncating); 0 or e4create.
    int create(const std::string& path, int blockSize, bool exclusive);

    // Reads the memo at block (0 = none) into out; 0 or e4read.
    int read(long block, std::string& out, uint32_t* type = nullptr);
    // Writes data as a memo; reuses the blocks at oldBlock when the new memo fits there,
    // otherwise takes new blocks at the end. *newBlock gets the block; 0 or e4write.
    int write(long oldBlock, std::string_view data, uint32_t type, long* newBlock);

    uint32_t blockSize() const { return blockSize_; }
    DiskFile& file() { return file_; }

    // Parses the header of a memo file image; false when it is not usable.
    static bool parseHeader(const unsigned char* h, std::size_t len, uint32_t* nextFree, uint32_t* blockSize);

private:
    int writeHeader(uint32_t nextFree);
    DiskFile file_;
    uint32_t blockSize_ = 64;
    std::vector<char> scratch_;
};

} // namespace engine
