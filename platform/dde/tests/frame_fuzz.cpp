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

extern "C" size_t suiteFuzzSeeds(std::vector<std::vector<uint8_t>>* seeds)
{
    const std::vector<dde::Frame> frames = {
        {dde::Kind::Hello, 0, {QStringLiteral("1"), QStringLiteral("Solvshell"), QStringLiteral("PlugT")}},
        {dde::Kind::Request, 7, {QStringLiteral("USERNAME")}},
        {dde::Kind::Poke,
         8,
         {QStringLiteral("PrCommand"), QStringLiteral("<R RP7VIEW,C:\\R\\F.vqr ,DOKUMENT, 12,Dokument,0> ")}},
        {dde::Kind::Execute, 9, {QStringLiteral("DKFIND,A,0000012")}},
        {dde::Kind::Advise, 10, {QStringLiteral("HotLine")}},
        {dde::Kind::Unadvise, 11, {QStringLiteral("HotLine")}},
        {dde::Kind::Data, 7, {QString::fromUtf8("Zażółć gęślą jaźń")}},
        {dde::Kind::Ack, 8, {}},
        {dde::Kind::Fail, 9, {QStringLiteral("285"), QStringLiteral("nie")}},
        {dde::Kind::Changed, 0, {QStringLiteral("HotLine"), QStringLiteral("THEEND")}},
    };
    for (const dde::Frame& f : frames) {
        const QByteArray b = dde::encodeFrame(f);
        seeds->emplace_back(b.begin(), b.end());
        seeds->emplace_back(b.begin() + 4, b.end()); // a bare body for decodeBody
    }
    QByteArray two = dde::encodeFrame(frames[1]) + dde::encodeFrame(frames[6]);
    seeds->emplace_back(two.begin(), two.end());
    return seeds->size();
}
