// Fuzz target: the frame decoder over arbitrary bytes, whole and split into two reads.
// Whatever it accepts must encode back to the same bytes.
#include "platform/dde/frame.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void check(bool ok)
{
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* p = reinterpret_cast<const char*>(data);
    dde::Frame frame;
    if (dde::decodeBody(p, size, frame)) {
        const QByteArray again = dde::encodeFrame(frame);
        check(std::size_t(again.size()) == size + 4);
        check(std::equal(again.constData() + 4, again.constData() + again.size(), p));
    }

    const std::size_t split = size == 0 ? 0 : data[0] % (size + 1);
    dde::FrameDecoder dec;
    dec.feed(p, split);
    dde::FrameDecoder::Result r;
    std::size_t consumed = 0;
    while ((r = dec.next(frame)) == dde::FrameDecoder::Ready) consumed += std::size_t(dde::encodeFrame(frame).size());
    if (r == dde::FrameDecoder::NeedMore) {
        dec.feed(p + split, size - split);
        while ((r = dec.next(frame)) == dde::FrameDecoder::Ready)
            consumed += std::size_t(dde::encodeFrame(frame).size());
    }
    check(consumed <= size);
    return 0;
}
