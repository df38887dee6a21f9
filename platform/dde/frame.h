#pragma once
// Frames of the DDE wire: every message between two programs is one frame.
//
//   u32 body length (little-endian), then the body:
//   u8 kind, u32 call id (little-endian), u8 field count,
//   per field: u32 length (little-endian) and that many bytes of CP1250 text.
//
// The decoder checks every length and count against what remains and against the
// limits below before it takes anything; a frame that breaks a rule is refused
// (the connection that sent it is then dropped).

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace dde {

enum class Kind : std::uint8_t {
    Hello = 1, // server -> client on accept: protocol version, application, topic
    Request = 2, // item
    Poke = 3, // item, value
    Execute = 4, // command
    Advise = 5, // item: start pushing its changes to this connection
    Unadvise = 6, // item
    Data = 7, // reply: value
    Ack = 8, // reply: no fields
    Fail = 9, // reply: error number (decimal), text
    Changed = 10, // server -> client, id 0: item, value
};

constexpr std::size_t kMaxFrameBody = 1u << 20; // 1 MiB: items are captions and commands
constexpr std::size_t kFrameHead = 4;
constexpr std::size_t kBodyHead = 6; // kind, id, count

struct Frame {
    Kind kind = Kind::Ack;
    std::uint32_t id = 0;
    std::vector<QString> fields;

    const QString& field(std::size_t i) const;
};

// The number of fields a frame of this kind carries; -1 for an unknown kind.
int fieldCount(Kind kind);

// Appends the whole frame (length head included) to out. Characters outside CP1250
// become '?'. Returns false (out unchanged) when the frame would exceed kMaxFrameBody.
bool encodeFrame(const Frame& frame, QByteArray& out);
QByteArray encodeFrame(const Frame& frame);

// Decodes one body (without its length head). Returns false with *why set when the
// body breaks any rule: too short, unknown kind, wrong field count, a field longer
// than what remains, bytes left over.
bool decodeBody(const char* data, std::size_t len, Frame& out, QString* why = nullptr);

// Incremental decoder over a byte stream.
class FrameDecoder {
public:
    enum Result { NeedMore, Ready, Bad };

    void feed(const char* data, std::size_t len);
    // Takes the next whole frame out of the buffer.
    Result next(Frame& out, QString* why = nullptr);
    std::size_t buffered() const { return std::size_t(buf_.size()) - pos_; }

private:
    static constexpr qsizetype kKeptCapacity = 64 * 1024;
    QByteArray buf_;
    std::size_t pos_ = 0;
    bool bad_ = false;
};

} // namespace dde
