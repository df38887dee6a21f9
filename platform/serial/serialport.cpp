/*
 * A settings text becomes a Settings value, and open turns that into raw termios flags on a
 * non-blocking descriptor. The other calls work on that descriptor, and a negative one means
 * closed: they then return at once with 0, -1 or false. open and write keep the errno of a
 * failure, while the counts, reads and waits report none.
 */
#include "platform/serial/serialport.h"

#include "platform/text/ini.h"

#include <QStringList>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace serial {

QString comDevicePath(int n, const QString& iniFile)
{
    const QString key = QStringLiteral("COM%1").arg(n);
    const QString set
        = iniFile.isEmpty() ? QString() : ini::readString(iniFile, QStringLiteral("Solvanta"), key).trimmed();
    if (!set.isEmpty()) return set;
    return QStringLiteral("/dev/ttyS%1").arg(n - 1);
}

// Only the form is checked here, not whether the speed exists: "12345,n,8,1" parses, and open then
// refuses it. Blanks around the parts and a capital parity letter are accepted.
std::optional<Settings> parseSettings(QStringView text)
{
    const QStringList parts = text.toString().split(QLatin1Char(','));
    if (parts.size() != 4) return std::nullopt;
    Settings s;
    bool ok = false;
    s.baud = parts[0].trimmed().toInt(&ok);
    if (!ok) return std::nullopt;
    const QString parity = parts[1].trimmed().toLower();
    if (parity != QLatin1String("n") && parity != QLatin1String("e") && parity != QLatin1String("o"))
        return std::nullopt;
    s.parity = char(parity[0].unicode());
    s.dataBits = parts[2].trimmed().toInt(&ok);
    if (!ok || s.dataBits < 5 || s.dataBits > 8) return std::nullopt;
    s.stopBits = parts[3].trimmed().toInt(&ok);
    if (!ok || (s.stopBits != 1 && s.stopBits != 2)) return std::nullopt;
    return s;
}

namespace {

// Leaves out as it was when the speed is not in the list.
bool speedOf(int baud, speed_t& out)
{
    switch (baud) {
        case 1200: out = B1200; return true;
        case 2400: out = B2400; return true;
        case 4800: out = B4800; return true;
        case 9600: out = B9600; return true;
        case 19200: out = B19200; return true;
        case 38400: out = B38400; return true;
        case 57600: out = B57600; return true;
        case 115200: out = B115200; return true;
        default: return false;
    }
}

tcflag_t sizeOf(int bits)
{
    switch (bits) {
        case 5: return CS5;
        case 6: return CS6;
        case 7: return CS7;
        default: return CS8;
    }
}

// ttyname gives null for a descriptor that is no terminal, which counts as no here.
bool isPseudoTerminal(int fd)
{
    const char* name = ::ttyname(fd);
    return name && std::strncmp(name, "/dev/pts/", 9) == 0;
}

} // namespace

bool makeRaw(termios& t, const Settings& settings)
{
    speed_t speed = B9600;
    if (!speedOf(settings.baud, speed)) return false;
    ::cfmakeraw(&t);
    // t still holds the device's earlier flags, and the size is a field of several bits, so the
    // old bits must go before new ones are or-ed in.
    t.c_cflag &= ~tcflag_t(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    // CLOCAL ignores the modem control lines and CREAD turns the receiver on.
    t.c_cflag |= sizeOf(settings.dataBits) | CLOCAL | CREAD;
    if (settings.parity == 'e') t.c_cflag |= PARENB;
    // PARODD only picks the kind of parity; PARENB is what turns it on.
    if (settings.parity == 'o') t.c_cflag |= PARENB | PARODD;
    if (settings.stopBits == 2) t.c_cflag |= CSTOPB;
    t.c_iflag &= ~tcflag_t(IXON | IXOFF | IXANY);
    // With both at 0 a read returns at once even when nothing has arrived.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    ::cfsetispeed(&t, speed);
    ::cfsetospeed(&t, speed);
    return true;
}

Port::~Port() { close(); }

bool Port::open(const QString& path, const Settings& settings)
{
    close();
    m_errno = 0;
    // Checked before the device is touched, so the result of makeRaw further down needs no test.
    speed_t speed = B9600;
    if (!speedOf(settings.baud, speed)) {
        m_errno = EINVAL;
        return false;
    }
    const QByteArray native = path.toLocal8Bit();
    // O_NONBLOCK keeps the open from waiting for a carrier and makes a full output queue show up
    // as EAGAIN in write. O_NOCTTY keeps the device from becoming the process's controlling
    // terminal.
    const int fd = ::open(native.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        m_errno = errno;
        return false;
    }
    termios t{};
    if (::tcgetattr(fd, &t) != 0) {
        // Saved before the close, which may change errno.
        m_errno = errno;
        ::close(fd);
        return false;
    }
    makeRaw(t, settings);
    int set = ::tcsetattr(fd, TCSANOW, &t);
    if (set != 0 && errno == EINVAL && settings.parity != 'n' && isPseudoTerminal(fd)) {
        // A pseudo-terminal carries no parity bit, and the kernel may refuse to be asked
        // for one: the line is the same without it.
        t.c_cflag &= ~tcflag_t(PARENB | PARODD);
        set = ::tcsetattr(fd, TCSANOW, &t);
    }
    if (set != 0) {
        m_errno = errno;
        ::close(fd);
        return false;
    }
    // Set only after full success, so a failed open leaves the port closed.
    m_fd = fd;
    m_path = path;
    return true;
}

void Port::close()
{
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

QString Port::errorText() const { return m_errno == 0 ? QString() : QString::fromLocal8Bit(std::strerror(m_errno)); }

int Port::inCount() const
{
    int n = 0;
    if (m_fd < 0 || ::ioctl(m_fd, FIONREAD, &n) != 0) return 0;
    return n;
}

int Port::outCount() const
{
    int n = 0;
    if (m_fd < 0 || ::ioctl(m_fd, TIOCOUTQ, &n) != 0) return 0;
    return n;
}

bool Port::write(const QByteArray& bytes)
{
    if (m_fd < 0) {
        m_errno = EBADF;
        return false;
    }
    qsizetype done = 0;
    // The kernel may take only part of the bytes, so done marks where the next call goes on. After
    // a failure some bytes may already have been sent.
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            // The output queue is full: wait for room, a second at most.
            pollfd p{m_fd, POLLOUT, 0};
            // The limit holds for each wait, so a long text on a slow line can take longer in all.
            if (::poll(&p, 1, 1000) > 0 && (p.revents & POLLOUT) != 0) continue;
            m_errno = EAGAIN;
            return false;
        }
        // A write that takes nothing sets no errno, hence EIO.
        m_errno = n < 0 ? errno : EIO;
        return false;
    }
    return true;
}

int Port::readByte()
{
    if (m_fd < 0) return -1;
    // Unsigned, so that the byte 0xFF comes back as 255 and not as the -1 for no data.
    unsigned char c = 0;
    for (;;) {
        const ssize_t n = ::read(m_fd, &c, 1);
        if (n == 1) return c;
        if (n < 0 && errno == EINTR) continue;
        return -1;
    }
}

void Port::discardInput()
{
    if (m_fd < 0) return;
    ::tcflush(m_fd, TCIFLUSH);
    // Reads whatever can still be read after the flush; it ends at the first read without a byte.
    while (readByte() >= 0) { }
}

bool Port::waitForInput(int ms) const
{
    if (m_fd < 0) return false;
    if (inCount() > 0) return true;
    pollfd p{m_fd, POLLIN, 0};
    for (;;) {
        // poll takes a negative time as no limit, so it is made 0. A signal starts the wait again
        // with the full time.
        const int r = ::poll(&p, 1, ms < 0 ? 0 : ms);
        if (r < 0 && errno == EINTR) continue;
        return r > 0 && (p.revents & POLLIN) != 0;
    }
}

} // namespace serial
