// Fuzz target: the decoders of bytes taken from an Access file (Jet 4 text with its
// compression, the scrambled header with the password) read only what they are given.
#include "platform/dao/mdbfile.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Exact-size copies, so that a read past the end is caught.
    std::vector<unsigned char> buf(data, data + size);
    dao::detail::decodeJet4Text(buf.data(), buf.size());
    dao::detail::storedPasswordOfHeader(buf.data(), buf.size());
    if (size >= 4) {
        std::vector<unsigned char> head(4096, 0);
        std::memcpy(head.data() + 4, "Standard Jet DB", 15);
        std::memcpy(head.data() + 0x14, data, std::min<size_t>(size, 4096 - 0x14));
        dao::detail::storedPasswordOfHeader(head.data(), head.size());
        head.resize(0x80 + (data[0] % 64));
        dao::detail::storedPasswordOfHeader(head.data(), head.size());
    }
    return 0;
}
