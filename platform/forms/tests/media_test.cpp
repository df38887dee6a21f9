// The media control on Qt Multimedia: a wave file opens, can play and knows its
// length; a video shows its pictures in the display control; a MIDI sequence and a file
// that is no media are refused with a message. Where the machine has no sound device
// (as in CI), all of it works without sound.

#include "platform/forms/mediacontrol.h"
#include "platform/forms/picture.h"
#include "platform/forms/tests/test_forms.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>
#include <cmath>

using namespace forms;
using forms::test::FormsTest;
using forms::test::str;

namespace {

// One second of a 440 Hz tone, 8 kHz, 16-bit mono PCM.
void writeWave(const QString& path)
{
    // The sample count equals the rate, which makes the sound exactly one second long;
    // MediaWaveOpensAndKnowsItsLength counts on that.
    const int rate = 8000, n = rate;
    QFile f(path);
    // A failed ASSERT leaves this helper but not the test that called it, which then goes on and
    // fails at open(). The macro also needs the helper to return void.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QDataStream s(&f);
    // QDataStream writes big-endian unless told otherwise, and RIFF numbers are little-endian.
    // Tags go straight to the file and numbers through the stream; both write to the same device
    // in turn, so the calls must stay in file order.
    s.setByteOrder(QDataStream::LittleEndian);
    f.write("RIFF");
    // The RIFF length leaves out the tag and the length field itself: 36 bytes of headers plus n *
    // 2 bytes of samples, here 36 + 16000 = 16036.
    s << quint32(36 + n * 2);
    f.write("WAVEfmt ");
    // Format length 16, PCM, one channel, 8000 samples a second, 16000 bytes a second, 2 bytes a
    // sample, 16 bits. A change of rate or sample width must be carried through all of these and
    // through both lengths.
    s << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate * 2) << quint16(2) << quint16(16);
    f.write("data");
    s << quint32(n * 2);
    for (int i = 0; i < n; ++i) s << qint16(8000 * std::sin(2 * M_PI * 440 * i / rate));
}

// A minimal standard MIDI file: one track, one note.
void writeMidi(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const unsigned char bytes[] = {'M', 'T', 'h', 'd', 0,  0, 0,    6,  0,  0,  0,    1,  0, 96, 'M',  'T',  'r',
                                   'k', 0,   0,   0,   12, 0, 0x90, 60, 64, 96, 0x80, 60, 0, 0,  0xFF, 0x2F, 0};
    // The bytes are an array and not a string literal, so sizeof is exactly the length of the
    // file, with no closing zero.
    f.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// An uncompressed AVI: four 16 x 16 frames at 10 a second, red, green, blue, yellow.
void writeVideo(const QString& path)
{
    // One frame is 16 * 16 * 3 = 768 bytes. A row of 48 bytes is already a multiple of four, as
    // bitmap rows must be; a width such as 15 would need padding that the code below does not
    // write.
    const quint32 w = 16, h = 16, frames = 4, fps = 10, size = w * h * 3;
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s.setByteOrder(QDataStream::LittleEndian);
    // A chunk: its tag, its length, its bytes (padded to an even length).
    auto chunk = [](const char* tag, const QByteArray& data) {
        // Takes exactly four characters of the tag. Append mode then puts the length after them
        // instead of over them.
        QByteArray c(tag, 4);
        QDataStream l(&c, QIODevice::Append);
        l.setByteOrder(QDataStream::LittleEndian);
        // The length written is that of the data alone. Five bytes of data give a length of 5 but
        // a chunk of 14 bytes: 8 of header, 5 of data and 1 of padding.
        l << quint32(data.size());
        c += data;
        if (data.size() % 2) c += '\0';
        return c;
    };
    // The type of a list counts as part of its data, so it is joined on before chunk() measures
    // the length.
    auto list = [&](const char* type, const QByteArray& data) { return chunk("LIST", QByteArray(type, 4) + data); };
    auto words = [](std::initializer_list<quint32> v) {
        QByteArray b;
        QDataStream d(&b, QIODevice::WriteOnly);
        d.setByteOrder(QDataStream::LittleEndian);
        for (quint32 x : v) d << x;
        return b;
    };
    // With these values a frame lasts 1000000 / 10 = 100000 microseconds and the stream runs at
    // 768 * 10 = 7680 bytes a second.
    const QByteArray avih = words({1000000 / fps, size * fps, 0, 0x10, frames, 0, 1, size, w, h, 0, 0, 0, 0});
    // The rate is given as a fraction, fps over 1, and the length in frames, so 4 frames at 10 a
    // second make 400 ms. The last word packs two 16-bit numbers; little-endian order puts the
    // width before the height.
    const QByteArray strh = QByteArray("vidsDIB ", 8) + words({0, 0, 0, 1, fps, 0, frames, size, 0xFFFFFFFFu, 0})
        + words({0, (h << 16) | w});
    QByteArray strf = words({40, w, h});
    {
        // words() writes 32-bit numbers, so the two 16-bit fields, one plane and 24 bits a pixel,
        // need a stream of their own. With them the bitmap header comes to 12 + 4 + 24 = 40 bytes,
        // the size it states in its first field.
        QDataStream d(&strf, QIODevice::Append);
        d.setByteOrder(QDataStream::LittleEndian);
        d << quint16(1) << quint16(24);
    }
    strf += words({0, size, 0, 0, 0, 0});
    const QByteArray hdrl = list("hdrl", chunk("avih", avih) + list("strl", chunk("strh", strh) + chunk("strf", strf)));
    const unsigned char colors[4][3] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {0, 255, 255}}; // blue, green, red
    QByteArray movi, idx;
    // Index offsets count from the list type "movi", which takes four bytes, so the first frame is
    // at 4. Each frame chunk is 8 + 768 = 776 bytes, which puts the second at 780.
    quint32 at = 4;
    for (quint32 i = 0; i < frames; ++i) {
        QByteArray pixels;
        for (quint32 p = 0; p < w * h; ++p) pixels.append(reinterpret_cast<const char*>(colors[i]), 3);
        const QByteArray c = chunk("00db", pixels);
        // The index gives the size of the data without the 8-byte chunk header, while the offset
        // above moves on by the whole chunk.
        idx += QByteArray("00db", 4) + words({0x10, at, size});
        at += quint32(c.size());
        movi += c;
    }
    const QByteArray body = QByteArray("AVI ", 4) + hdrl + list("movi", movi) + chunk("idx1", idx);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(chunk("RIFF", body));
}

} // namespace

// Takes a wave file through the whole life of the control: open, ask, play, pause, close. The form
// is declared after the directory, so it is destroyed first and the file is let go before its
// directory is removed.
TEST_F(FormsTest, MediaWaveOpensAndKnowsItsLength)
{
    QTemporaryDir dir;
    // The name has no extension, so nothing in it tells the format.
    const QString path = dir.filePath(QStringLiteral("tmpMedia"));
    writeWave(path);
    Form f(QStringLiteral("F"));
    auto* m = f.add<MediaControl>(QStringLiteral("MMControl1"));
    m->setFileName(path);
    m->setDeviceType(QStringLiteral("WaveAudio"));
    m->setNotify(false);
    m->setWait(true);
    m->setShareable(false);
    ASSERT_TRUE(m->open()) << str(m->errorMessage());
    EXPECT_TRUE(m->canPlay());
    // 8000 samples at 8000 a second are 1000 ms; the 50 ms either way leave room for the backend's
    // rounding.
    EXPECT_NEAR(double(m->length()), 1000.0, 50.0);
    EXPECT_TRUE(m->play(0, m->length()));
    m->pause();
    m->close();
    EXPECT_FALSE(m->isOpen());
    EXPECT_FALSE(m->canPlay());
}

// One control tries all the files in turn, so a refusal must not upset the next attempt. Each
// refusal has to show in four ways: open() and canPlay() are false, a message is set, and play()
// fails as well.
TEST_F(FormsTest, MediaThatCannotPlayIsRefusedWithAMessage)
{
    QTemporaryDir dir;
    const QString midi = dir.filePath(QStringLiteral("nuty.mid"));
    writeMidi(midi);
    const QString junk = dir.filePath(QStringLiteral("smieci"));
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4000, 'x'));
    }
    // A MIDI file, 4000 bytes of plain letters, and a path where no file was ever created.
    struct Case {
        QString file, type;
    } cases[] = {{midi, QStringLiteral("Sequencer")},
                 {junk, QStringLiteral("AVIVideo")},
                 {dir.filePath(QStringLiteral("brak.wav")), QStringLiteral("WaveAudio")}};
    Form f(QStringLiteral("F"));
    auto* m = f.add<MediaControl>(QStringLiteral("MMControl1"));
    for (const Case& c : cases) {
        m->setFileName(c.file);
        m->setDeviceType(c.type);
        EXPECT_FALSE(m->open()) << str(c.file);
        EXPECT_FALSE(m->canPlay());
        EXPECT_FALSE(m->errorMessage().isEmpty());
        EXPECT_FALSE(m->play());
    }
}

// Plays the generated film into a picture box and catches a frame on its way to the screen. The
// display is given to the control before open(), and the video widget is looked for among the
// box's children after it.
TEST_F(FormsTest, MediaVideoShowsItsPicturesInTheDisplay)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("film.avi"));
    writeVideo(path);
    Form f(QStringLiteral("F"));
    auto* pic = f.add<PictureBox>(QStringLiteral("Picture1"));
    pic->widget()->resize(64, 64);
    auto* m = f.add<MediaControl>(QStringLiteral("MMControl1"));
    m->setDisplay(pic);
    m->setFileName(path);
    m->setDeviceType(QStringLiteral("AVIVideo"));
    ASSERT_TRUE(m->open()) << str(m->errorMessage());
    EXPECT_NEAR(double(m->length()), 400.0, 50.0);
    auto* video = pic->widget()->findChild<QVideoWidget*>();
    ASSERT_NE(video, nullptr);
    QImage shown;
    // Connected before play() so that the first frame cannot slip by. The widget as context makes
    // the handler run in its thread, where shown may be written without a lock; later frames are
    // ignored once one has been kept.
    QObject::connect(video->videoSink(), &QVideoSink::videoFrameChanged, video, [&](const QVideoFrame& frame) {
        if (shown.isNull() && frame.isValid()) shown = frame.toImage();
    });
    ASSERT_TRUE(m->play());
    // The wait ends as soon as a frame is there; the 20000 ms are just the limit for a slow
    // machine.
    EXPECT_TRUE(forms::testing::waitUntil([&] { return !shown.isNull(); }, 20000));
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.size(), QSize(16, 16));
    // One of the film's pictures, whole.
    const QColor c = shown.pixelColor(8, 8);
    const bool known = (c.red() > 200 && c.green() < 60 && c.blue() < 60) || (c.red() < 60 && c.green() > 200)
        || (c.blue() > 200 && c.red() < 60 && c.green() < 60);
    EXPECT_TRUE(known) << str(c.name());
    m->close();
}
