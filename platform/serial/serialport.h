#pragma once
// Serial ports over POSIX termios: the fiscal printers' link. A port is opened raw on a
// device path with a speed, a parity, data and stop bits and no flow control; reads and
// writes never block, and the counts of bytes waiting in and out are the kernel's own
// (FIONREAD, TIOCOUTQ). A failure keeps the errno as a number and a text.
//
//   serial::Port p;
//   if (!p.open(serial::comDevicePath(1, iniFile), *serial::parseSettings(u"9600,n,8,1"))) ...
//   p.write("\x05");
//   if (p.waitForInput(200) && p.inCount() > 0) int b = p.readByte();

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <optional>

struct termios;

namespace serial {

// The device path of port COM n (1..4): the key "COM<n>" of the section [Solvanta] of
// the settings file when it is set, else /dev/ttyS<n-1>.
QString comDevicePath(int n, const QString& iniFile);

struct Settings {
    int baud = 9600;
    char parity = 'n'; // 'n' none, 'e' even, 'o' odd
    int dataBits = 8;
    int stopBits = 1;
};
// "9600,e,8,1" as the old serial control took it; no value for anything else.
std::optional<Settings> parseSettings(QStringView text);

// Makes t raw with the settings: speed, data bits, stop bits, the parity, no flow control,
// reads that return at once. False for a speed the system does not have.
bool makeRaw(termios& t, const Settings& settings);

class Port {
public:
    Port() = default;
    Port(const Port&) = delete;
    Port& operator=(const Port&) = delete;
    ~Port();

    // Opens and configures the device; false with the error kept. An open port is closed first.
    bool open(const QString& path, const Settings& settings);
    void close();
    bool isOpen() const { return m_fd >= 0; }
    const QString& path() const { return m_path; }

    int errorNumber() const { return m_errno; }
    QString errorText() const;

    // Bytes received and not yet read; bytes written and not yet sent (0 when closed).
    int inCount() const;
    int outCount() const;
    // Writes all bytes; false (errno kept) when the device refuses them.
    bool write(const QByteArray& bytes);
    // The next received byte, or -1 when none waits.
    int readByte();
    // Drops everything received so far.
    void discardInput();
    // Waits up to ms milliseconds for a byte to arrive; true when one waits.
    bool waitForInput(int ms) const;

private:
    int m_fd = -1;
    int m_errno = 0;
    QString m_path;
};

} // namespace serial
