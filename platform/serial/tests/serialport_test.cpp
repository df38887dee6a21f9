/*
 * The parser, the device paths and the raw flags are tested on plain values, and the port itself
 * on a pseudo-terminal, so no serial hardware is needed. The port opens the slave while the test
 * holds the master and plays the device at the far end. What one side writes, the other reads, and
 * the slave's termios show what open has set.
 */
#include "platform/serial/serialport.h"

#include "platform/text/ini.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The master side of a pseudo-terminal; the port under test opens its slave.
struct Pty {
    int master = -1;
    QString slave;
    Pty()
    {
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        // On failure slave stays empty, and no port can be opened on it.
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return;
        slave = QString::fromLocal8Bit(::ptsname(master));
    }
    ~Pty()
    {
        if (master >= 0) ::close(master);
    }
    QByteArray readSome(int ms)
    {
        QByteArray out;
        pollfd p{master, POLLIN, 0};
        // The first wait lasts up to ms; once something has come, a pause of 20 ms ends the
        // reading.
        while (::poll(&p, 1, out.isEmpty() ? ms : 20) > 0) {
            char buf[256];
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n <= 0) break;
            out.append(buf, n);
        }
        return out;
    }
};

// The settings belong to the terminal and not to a descriptor, so a second open of the slave sees
// what the port has set. The port must still be open at that time.
termios slaveTermios(const QString& path)
{
    termios t{};
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    EXPECT_GE(fd, 0);
    if (fd >= 0) {
        ::tcgetattr(fd, &t);
        ::close(fd);
    }
    return t;
}

TEST(SerialPort, SettingsTextsAreParsedOrRefused)
{
    const auto e = serial::parseSettings(u"9600,e,8,1");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->baud, 9600);
    EXPECT_EQ(e->parity, 'e');
    EXPECT_EQ(e->dataBits, 8);
    EXPECT_EQ(e->stopBits, 1);
    // The parity letter comes back in lower case.
    EXPECT_EQ(serial::parseSettings(u"9600,N,8,1")->parity, 'n');
    // In turn: no parts, too few parts, an unknown parity, a speed that is no number, too many
    // data bits, too many stop bits.
    for (const char16_t* bad : {u"", u"9600", u"9600,x,8,1", u"fast,n,8,1", u"9600,n,9,1", u"9600,n,8,3"})
        EXPECT_FALSE(serial::parseSettings(bad)) << QString::fromUtf16(bad).toStdString();
}

TEST(SerialPort, ComPortsComeFromTheSettingsOrTheSerialDevices)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("Solvshell.ini"));
    // Only COM2 is set, so ports 1 and 4 show the fall back to the serial devices, and the empty
    // file name shows it for port 3.
    ini::writeString(ini, QStringLiteral("Solvanta"), QStringLiteral("COM2"), QStringLiteral("/dev/pts/77"));
    EXPECT_EQ(serial::comDevicePath(1, ini), QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(serial::comDevicePath(2, ini), QStringLiteral("/dev/pts/77"));
    EXPECT_EQ(serial::comDevicePath(4, ini), QStringLiteral("/dev/ttyS3"));
    EXPECT_EQ(serial::comDevicePath(3, QString()), QStringLiteral("/dev/ttyS2"));
}

// The settings made raw: 9600 with 8 data bits, one stop bit, the parity asked for, and
// no flow control of either kind.
TEST(SerialPort, SettingsMakeARawLine)
{
    struct Case {
        const char16_t* settings;
        tcflag_t parity;
    } cases[] = {{u"9600,n,8,1", 0}, {u"9600,e,8,1", PARENB}, {u"9600,o,7,2", PARENB | PARODD}};
    for (const Case& c : cases) {
        termios t{};
        // The flags start out wrong on purpose: a makeRaw that only added bits would leave flow
        // control, echo, odd parity or the second stop bit behind.
        t.c_iflag = IXON | IXOFF | ICRNL | ISTRIP;
        t.c_oflag = OPOST;
        t.c_lflag = ICANON | ECHO | ISIG;
        t.c_cflag = CRTSCTS | PARODD | CSTOPB;
        const serial::Settings s = *serial::parseSettings(c.settings);
        ASSERT_TRUE(serial::makeRaw(t, s));
        EXPECT_EQ(cfgetospeed(&t), speed_t(B9600));
        EXPECT_EQ(cfgetispeed(&t), speed_t(B9600));
        // The cases use 8 and 7 data bits only, so two sizes are enough here.
        EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(s.dataBits == 8 ? CS8 : CS7));
        EXPECT_EQ(t.c_cflag & (PARENB | PARODD), c.parity);
        EXPECT_EQ((t.c_cflag & CSTOPB) != 0, s.stopBits == 2);
        EXPECT_EQ(t.c_cflag & (CRTSCTS), 0u);
        EXPECT_EQ(t.c_cflag & (CLOCAL | CREAD), tcflag_t(CLOCAL | CREAD));
        EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL | ISTRIP), 0u);
        EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
        EXPECT_EQ(t.c_oflag & OPOST, 0u);
        EXPECT_EQ(t.c_cc[VMIN], 0);
        EXPECT_EQ(t.c_cc[VTIME], 0);
    }
    termios t{};
    // A well-formed setting whose speed has no termios constant.
    EXPECT_FALSE(serial::makeRaw(t, serial::Settings{12345, 'n', 8, 1}));
}

// On a pseudo-terminal the slave keeps what the port set (a pseudo-terminal carries no
// parity bits, so the kernel keeps those as its own).
TEST(SerialPort, TheSlaveOfAPseudoTerminalIsSetRaw)
{
    // Declared before the port, so it is destroyed after it: the slave is closed first, then the
    // master.
    Pty pty;
    ASSERT_FALSE(pty.slave.isEmpty());
    serial::Port port;
    ASSERT_TRUE(port.open(pty.slave, *serial::parseSettings(u"9600,e,8,1"))) << port.errorText().toStdString();
    const termios t = slaveTermios(pty.slave);
    EXPECT_EQ(cfgetospeed(&t), speed_t(B9600));
    EXPECT_EQ(cfgetispeed(&t), speed_t(B9600));
    EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_EQ(t.c_cflag & (CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL | INLCR | ISTRIP), 0u);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_EQ(t.c_cc[VMIN], 0);
    EXPECT_EQ(t.c_cc[VTIME], 0);
}

TEST(SerialPort, BytesGoBothWaysUnchangedAndAreCounted)
{
    Pty pty;
    serial::Port port;
    ASSERT_TRUE(port.open(pty.slave, *serial::parseSettings(u"9600,n,8,1")));
    QByteArray all;
    // Every byte value, among them 17 and 19, the flow control characters, and 10, which output
    // processing could turn into two bytes.
    for (int i = 0; i < 256; ++i) all.append(char(i));
    ASSERT_TRUE(port.write(all));
    QByteArray got;
    while (got.size() < all.size()) {
        const QByteArray part = pty.readSome(5000);
        // Five seconds without a byte end the loop, so lost bytes fail the comparison below and do
        // not hang the test.
        if (part.isEmpty()) break;
        got += part;
    }
    EXPECT_EQ(got, all);
    EXPECT_EQ(port.outCount(), 0);

    EXPECT_EQ(port.inCount(), 0);
    EXPECT_EQ(port.readByte(), -1);
    // Escape, carriage return, line feed and 0xFF: no line editing may hold them back, and the 13
    // must not arrive as 10.
    ASSERT_EQ(::write(pty.master, "\x1b\r\n\xff", 4), 4);
    ASSERT_TRUE(port.waitForInput(5000));
    EXPECT_EQ(port.inCount(), 4);
    EXPECT_EQ(port.readByte(), 27);
    EXPECT_EQ(port.readByte(), 13);
    // Two of the four bytes are still unread here, so there is something to drop.
    port.discardInput();
    EXPECT_EQ(port.inCount(), 0);
    EXPECT_FALSE(port.waitForInput(0));
}

TEST(SerialPort, AFailedOpenKeepsTheErrorAndAClosedPortDoesNothing)
{
    serial::Port port;
    // The default settings are valid, so the error comes from opening the path (ENOENT) and not
    // from the speed check (EINVAL).
    EXPECT_FALSE(port.open(QStringLiteral("/nonexistent/ttyS9"), serial::Settings{}));
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(port.errorNumber(), ENOENT);
    EXPECT_FALSE(port.errorText().isEmpty());
    // Comes after the check of the error number, since a write on a closed port replaces it with
    // EBADF.
    EXPECT_FALSE(port.write("x"));
    EXPECT_EQ(port.readByte(), -1);
    EXPECT_EQ(port.inCount(), 0);
    EXPECT_FALSE(port.waitForInput(10));
}

} // namespace
