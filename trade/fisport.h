#pragma once
// The serial line of a fiscal printer's driver: the port the driver was given, the COM
// number it talks on, whether it opened it, and the time-out of the reads under way.
// Both drivers open, close, write and read their printer through it; what they say on
// the line and how long they wait for a character is their own.

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace serial {
class Port;
}

struct FisPort {
    explicit FisPort(int normalTimeout) : timeout(normalTimeout), normalTimeout(normalTimeout) { }

    serial::Port* port = nullptr;
    int number = 1;
    bool open = false;
    int timeout;
    int normalTimeout;

    // Opened here and still open.
    bool isOpen() const;
    void close();
    // Closed, the time-out back to normal, then opened on COM `number` with the settings
    // ("9600,n,8,1") and its input discarded; a port that will not open is shown in a box.
    // True when it is open.
    bool openWith(QStringView settings);
    // COM 1..4 (anything else is 1); the port closed when it is open on another one.
    void select(int com);
    // Open on COM `com` (1..4, else 1) for a test of the printer: when it is not,
    // that port chosen and `reopen` called (the driver's own opening). True when it is open.
    bool openOn(int com, void (*reopen)());
    // The bytes written once the output buffer has drained (up to 50 pauses of 20 ms):
    // 0, -40 not open, -41 still full or the write failed.
    int write(const QByteArray& bytes);
    // One character: up to `tries` waits of `pauseMs` for input; its code, -40 not open,
    // -44 none came.
    int readChar(int tries, int pauseMs);

    static int comNumber(int port) { return (port >= 1 && port <= 4) ? port : 1; }
    // The text of a result of the line (0 and -40 .. -45); any other is "non-standard".
    static QString errorText(int code);
};

// The time-out of the commands that print or read much, for their duration.
struct FisTimeout {
    FisTimeout(FisPort& line, int ms) : line(line), saved(line.timeout) { line.timeout = ms; }
    ~FisTimeout() { line.timeout = saved; }
    FisTimeout(const FisTimeout&) = delete;
    FisTimeout& operator=(const FisTimeout&) = delete;

    FisPort& line;
    int saved;
};
