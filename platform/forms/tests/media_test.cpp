// The media control on Qt Multimedia: a wave file opens, can play and knows its
// length; a MIDI sequence and a file that is no media are refused with a message.

#include "platform/forms/mediacontrol.h"
#include "platform/forms/tests/test_forms.h"

#include <QDataStream>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>

using namespace forms;
using forms::test::FormsTest;
using forms::test::str;

namespace {

// One second of a 440 Hz tone, 8 kHz, 16-bit mono PCM.
void writeWave(const QString& path)
{
    const int rate = 8000, n = rate;
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QDataStream s(&f);
    s.setByteOrder(QDataStream::LittleEndian);
    f.write("RIFF");
    s << quint32(36 + n * 2);
    f.write("WAVEfmt ");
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
    f.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

} // namespace

TEST_F(FormsTest, MediaWaveOpensAndKnowsItsLength)
{
    QTemporaryDir dir;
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
    EXPECT_NEAR(double(m->length()), 1000.0, 50.0);
    EXPECT_TRUE(m->play(0, m->length()));
    m->pause();
    m->close();
    EXPECT_FALSE(m->isOpen());
    EXPECT_FALSE(m->canPlay());
}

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
