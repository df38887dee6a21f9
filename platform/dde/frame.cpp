/*
 * Turns frames into the bytes of the wire and a received byte stream back into frames. Outgoing
 * frames are sized first and then appended to the caller's buffer. Incoming bytes gather through
 * feed in pieces of any length, and next cuts out one body at a time for decodeBody to check and
 * convert. Encoding does not compare the number of fields with fieldCount, so the caller must
 * supply the right number or the receiving side refuses the frame.
 */
#include "platform/dde/frame.h"

#include "platform/text/cp1250.h"

#include <cstring>

namespace dde {

namespace {

void putU32(QByteArray& out, std::uint32_t v)
{
    char b[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char((v >> 24) & 0xFF)};
    out.append(b, 4);
}

std::uint32_t getU32(const char* p)
{
    // Plain char may be signed: a byte 0xFF would widen to 0xFFFFFFFF and overwrite the higher
    // bytes.
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return std::uint32_t(u[0]) | (std::uint32_t(u[1]) << 8) | (std::uint32_t(u[2]) << 16) | (std::uint32_t(u[3]) << 24);
}

} // namespace

const QString& Frame::field(std::size_t i) const
{
    // Static, because the function returns a reference that must outlive the call.
    static const QString empty;
    return i < fields.size() ? fields[i] : empty;
}

int fieldCount(Kind kind)
{
    switch (kind) {
        case Kind::Hello: return 3;
        case Kind::Request: return 1;
        case Kind::Poke: return 2;
        case Kind::Execute: return 1;
        case Kind::Advise: return 1;
        case Kind::Unadvise: return 1;
        case Kind::Data: return 1;
        case Kind::Ack: return 0;
        case Kind::Fail: return 2;
        case Kind::Changed: return 2;
    }
    // Reached when a wire byte cast to Kind matches no enumerator, such as 11.
    return -1;
}

bool encodeFrame(const Frame& frame, QByteArray& out)
{
    std::size_t body = kBodyHead;
    // A Poke of "ab" and "xyz" gives 6 + (4 + 2) + (4 + 3) = 19, so 23 bytes with the head.
    for (const QString& f : frame.fields) body += 4 + std::size_t(f.size());
    // Tested before the first append, which keeps out unchanged on failure; the count must fit one
    // byte.
    if (body > kMaxFrameBody || frame.fields.size() > 255) return false;
    out.reserve(out.size() + qsizetype(kFrameHead + body));
    putU32(out, std::uint32_t(body));
    out.append(char(frame.kind));
    putU32(out, frame.id);
    out.append(char(frame.fields.size()));
    for (const QString& f : frame.fields) {
        putU32(out, std::uint32_t(f.size())); // CP1250: one byte per character
        const qsizetype at = out.size();
        out.resize(at + f.size());
        cp1250::fromUnicode(f, out.data() + at, std::size_t(f.size()));
    }
    return true;
}

QByteArray encodeFrame(const Frame& frame)
{
    QByteArray out;
    encodeFrame(frame, out);
    return out;
}

bool decodeBody(const char* data, std::size_t len, Frame& out, QString* why)
{
    auto bad = [why](const char* text) {
        if (why) *why = QString::fromUtf8(text);
        return false;
    };
    if (len < kBodyHead) return bad("ramka krótsza niż jej nagłówek");
    if (len > kMaxFrameBody) return bad("ramka za długa");
    const auto kind = Kind(static_cast<unsigned char>(data[0]));
    const int expected = fieldCount(kind);
    if (expected < 0) return bad("nieznany rodzaj ramki");
    const std::uint32_t id = getU32(data + 1);
    const unsigned count = static_cast<unsigned char>(data[5]);
    if (int(count) != expected) return bad("zła liczba pól ramki");
    std::size_t pos = kBodyHead;
    // From here on out is overwritten, so after a false return it may be partly filled.
    out.kind = kind;
    out.id = id;
    out.fields.resize(count);
    for (unsigned i = 0; i < count; ++i) {
        if (len - pos < 4) return bad("pole ramki bez długości");
        const std::uint32_t flen = getU32(data + pos);
        pos += 4;
        // pos never passes len, so the subtraction cannot wrap, as adding a huge flen to pos could
        // on a 32-bit size_t.
        if (flen > len - pos) return bad("pole ramki dłuższe niż reszta ramki");
        cp1250::toUnicode(data + pos, flen, out.fields[i]);
        pos += flen;
    }
    if (pos != len) return bad("nadmiarowe bajty na końcu ramki");
    return true;
}

void FrameDecoder::feed(const char* data, std::size_t len)
{
    if (bad_ || len == 0) return;
    // Drop what was consumed before growing the buffer, so it never holds more
    // than one partial frame plus the new bytes.
    if (pos_ > 0 && (pos_ == std::size_t(buf_.size()) || pos_ > 65536)) {
        buf_.remove(0, qsizetype(pos_));
        pos_ = 0;
    }
    buf_.append(data, qsizetype(len));
}

FrameDecoder::Result FrameDecoder::next(Frame& out, QString* why)
{
    // A bad frame ends decoding for good; later calls leave why untouched.
    if (bad_) return Bad;
    const std::size_t avail = std::size_t(buf_.size()) - pos_;
    if (avail < kFrameHead) return NeedMore;
    const std::uint32_t body = getU32(buf_.constData() + pos_);
    // Judged from the four head bytes alone, before waiting for a body of that length.
    if (body < kBodyHead || body > kMaxFrameBody) {
        bad_ = true;
        if (why) *why = QString::fromUtf8(body < kBodyHead ? "ramka krótsza niż jej nagłówek" : "ramka za długa");
        return Bad;
    }
    // pos_ stays put, so the next call reads the same head again.
    if (avail - kFrameHead < body) return NeedMore;
    const char* start = buf_.constData() + pos_ + kFrameHead;
    if (!decodeBody(start, body, out, why)) {
        bad_ = true;
        return Bad;
    }
    pos_ += kFrameHead + body;
    if (pos_ == std::size_t(buf_.size()) && buf_.capacity() > kKeptCapacity) {
        // Nothing left: the room of a long frame goes back rather than stay with the
        // connection.
        buf_ = QByteArray();
        pos_ = 0;
    }
    return Ready;
}

} // namespace dde
