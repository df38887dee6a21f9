/*
 * Pins down the wire format of the DDE frames from both ends: what encodeFrame writes must come
 * back through FrameDecoder, and damaged input must be refused. A frame is a four-byte length, low
 * byte first, followed by the body. Valid frames come from the encoder, while u32 and body
 * assemble the broken ones by hand. Each decoder test feeds bytes first and then calls next, which
 * answers Ready, NeedMore or Bad.
 */
#include "platform/dde/frame.h"

#include <QList>

#include <gtest/gtest.h>

#include <cstring>

using dde::Frame;
using dde::FrameDecoder;
using dde::Kind;

namespace {

// Lowest byte goes first whatever the host's byte order: 0x01020304 becomes 04 03 02 01.
QByteArray u32(std::uint32_t v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i) b[i] = char((v >> (8 * i)) & 0xFF);
    return b;
}

// A body built by hand: kind, id, count, then (length, bytes) per field.
QByteArray body(int kind, std::uint32_t id, int count, const QList<QByteArray>& fields)
{
    // The count is written as given and not taken from the fields, so the two can disagree on
    // purpose: body(2, 1, 255, {}) is six bytes that promise 255 fields and hold none.
    QByteArray b;
    b.append(char(kind));
    b.append(u32(id));
    b.append(char(count));
    for (const QByteArray& f : fields) b.append(u32(std::uint32_t(f.size()))).append(f);
    return b;
}

} // namespace

TEST(DdeFrame, RoundTripKeepsPolishTextAsCp1250)
{
    Frame f{Kind::Poke, 42, {QStringLiteral("FlyHLine"), QString::fromUtf8("Zażółć gęślą jaźń")}};
    const QByteArray wire = dde::encodeFrame(f);
    // The value travels as CP1250 bytes, one per character.
    EXPECT_NE(wire.indexOf(QByteArray("Za\xBF\xF3\xB3\xE6 g\xEA\x9Cl\xB9 ja\x9F\xF1")), -1);

    FrameDecoder dec;
    dec.feed(wire.constData(), std::size_t(wire.size()));
    Frame out;
    ASSERT_EQ(dec.next(out), FrameDecoder::Ready);
    EXPECT_EQ(out.kind, Kind::Poke);
    EXPECT_EQ(out.id, 42u);
    EXPECT_EQ(out.fields, f.fields);
    // The frame was used up by the first call, so it must not be delivered twice.
    EXPECT_EQ(dec.next(out), FrameDecoder::NeedMore);
}

TEST(DdeFrame, FramesSplitAtEveryByteArriveWhole)
{
    const QByteArray wire = dde::encodeFrame({Kind::Request, 1, {QStringLiteral("USERNAME")}})
        + dde::encodeFrame({Kind::Ack, 2, {}})
        + dde::encodeFrame({Kind::Changed, 0, {QStringLiteral("HotLine"), QString()}});
    FrameDecoder dec;
    std::vector<Frame> got;
    Frame out;
    // Feeding single bytes puts a read boundary inside the length, the id and the text alike. The
    // inner loop drains the decoder after each byte.
    for (char c : wire) {
        dec.feed(&c, 1);
        while (dec.next(out) == FrameDecoder::Ready) got.push_back(out);
    }
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].field(0), QStringLiteral("USERNAME"));
    EXPECT_EQ(got[1].kind, Kind::Ack);
    EXPECT_EQ(got[2].field(0), QStringLiteral("HotLine"));
    EXPECT_TRUE(got[2].field(1).isEmpty());
    EXPECT_EQ(dec.buffered(), 0u);
}

TEST(DdeFrame, MalformedBodiesAreRefused)
{
    struct Case {
        const char* what;
        QByteArray body;
    };
    const std::vector<Case> cases = {
        {"empty", QByteArray()},
        {"shorter than its head", QByteArray("\x02\x01\x00\x00", 4)},
        {"unknown kind 0", body(0, 1, 1, {"x"})},
        {"unknown kind 99", body(99, 1, 1, {"x"})},
        {"request with two fields", body(2, 1, 2, {"a", "b"})},
        {"poke with one field", body(3, 1, 1, {"a"})},
        {"count 255 without fields", body(2, 1, 255, {})},
        {"field length past the end", body(2, 1, 1, {}) + u32(100) + QByteArray("abc")},
        {"field length 0xFFFFFFFF", body(2, 1, 1, {}) + u32(0xFFFFFFFFu)},
        {"field without its length", body(2, 1, 1, {}) + QByteArray("\x01\x00", 2)},
        {"bytes after the last field", body(2, 1, 1, {"item"}) + QByteArray("zz")},
    };
    for (const Case& c : cases) {
        Frame out;
        QString why;
        EXPECT_FALSE(dde::decodeBody(c.body.constData(), std::size_t(c.body.size()), out, &why)) << c.what;
        EXPECT_FALSE(why.isEmpty()) << c.what;

        // Through the stream decoder the same body is refused, and the decoder stays refused.
        FrameDecoder dec;
        // The length head is truthful here, so the refusal comes from the body itself, or from a
        // length below the six-byte minimum in the first two cases.
        const QByteArray wire = u32(std::uint32_t(c.body.size())) + c.body;
        dec.feed(wire.constData(), std::size_t(wire.size()));
        EXPECT_EQ(dec.next(out), FrameDecoder::Bad) << c.what;
        // A valid frame after the bad one must not revive the decoder.
        const QByteArray good = dde::encodeFrame({Kind::Ack, 1, {}});
        dec.feed(good.constData(), std::size_t(good.size()));
        EXPECT_EQ(dec.next(out), FrameDecoder::Bad) << c.what;
    }
}

TEST(DdeFrame, LengthHeadOutOfRangeIsRefusedBeforeTheBodyArrives)
{
    // 5 is one byte short of the smallest body: kind 1, id 4 and count 1 make 6.
    for (std::uint32_t len : {0u, 5u, std::uint32_t(dde::kMaxFrameBody + 1), 0xFFFFFFFFu}) {
        FrameDecoder dec;
        const QByteArray head = u32(len);
        dec.feed(head.constData(), 4);
        Frame out;
        EXPECT_EQ(dec.next(out), FrameDecoder::Bad) << len;
    }
    // The largest allowed body is waited for, not refused.
    FrameDecoder dec;
    const QByteArray head = u32(std::uint32_t(dde::kMaxFrameBody));
    dec.feed(head.constData(), 4);
    Frame out;
    EXPECT_EQ(dec.next(out), FrameDecoder::NeedMore);
}

TEST(DdeFrame, TooLongFrameIsNotEncoded)
{
    // The text alone fills the limit, so the body head and the field's own length push the frame
    // over it.
    Frame f{Kind::Data, 1, {QString(int(dde::kMaxFrameBody), QLatin1Char('x'))}};
    // Existing content shows that a failed encode leaves the output untouched.
    QByteArray out("keep");
    EXPECT_FALSE(dde::encodeFrame(f, out));
    EXPECT_EQ(out, QByteArray("keep"));
}
