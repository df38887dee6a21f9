/*
 * Opens, closes, writes and reads the serial line of a fiscal printer through a port object
 * supplied from outside. The open flag records that this object opened the port, and writing and
 * reading refuse with -40 unless the port confirms it too. Failures come back as negative codes,
 * which errorText turns into messages.
 */
#include "trade/fisport.h"

#include "trade/DOK_FISKAL.h"

#include "platform/serial/serialport.h"

bool FisPort::isOpen() const { return open && port && port->isOpen(); }

void FisPort::close()
{
    // A port that was not opened here is left alone.
    if (port && open) port->close();
    open = false;
}

bool FisPort::openWith(QStringView settings)
{
    close();
    timeout = normalTimeout;
    if (number == 0) number = 1;
    if (!port) return false;
    if (!port->open(fis__DevicePath(number), *serial::parseSettings(settings))) {
        fis__PlainBox(QStringLiteral("Błąd otwarcia portu COM%1 do komunikacji z urządzeniem fiskalnym. (Err=%2, %3)")
                          .arg(number)
                          .arg(port->errorNumber())
                          .arg(port->errorText()));
        return false;
    }
    // Bytes left from an earlier exchange would otherwise be read as the answer to the next
    // command.
    port->discardInput();
    open = true;
    return true;
}

void FisPort::select(int com)
{
    const int n = comNumber(com);
    if (n != number && open) close();
    number = n;
}

// `reopen` must open this same object, since the result is taken from isOpen() afterwards. A line
// already open on that port is kept with its settings.
bool FisPort::openOn(int com, void (*reopen)())
{
    const int n = comNumber(com);
    if (n != number || !isOpen()) {
        select(n);
        reopen();
    }
    return isOpen();
}

int FisPort::write(const QByteArray& bytes)
{
    if (!isOpen()) return -40;
    // Waits about one second at most.
    for (int i = 0; i < 50 && port->outCount() > 0; ++i) fis__Wait(20);
    if (port->outCount() > 0) return -41;
    return port->write(bytes) ? 0 : -41;
}

int FisPort::readChar(int tries, int pauseMs)
{
    if (!isOpen()) return -40;
    for (int i = 0; i < tries; ++i) {
        if (port->inCount() > 0) return port->readByte();
        port->waitForInput(pauseMs);
    }
    // A last look catches a character that came during the final wait; with `tries` 0 it is the
    // only look.
    return port->inCount() > 0 ? port->readByte() : -44;
}

QString FisPort::errorText(int code)
{
    switch (code) {
        case 0: return QStringLiteral("OK");
        case -40: return QStringLiteral("Błąd inicjacji portu RS.");
        case -41: return QStringLiteral("Błąd nadawania: za długi stan XOFF");
        case -42: return QStringLiteral("Błąd danych, np. złe parametry");
        case -44: return QStringLiteral("Błąd czasu oczekiwania na odpowiedź drukarki.");
        case -45: return QStringLiteral("Błąd odpowiedzi drukarki, np. błąd w formacie.");
        default: return QStringLiteral("Błąd niestandardowy.");
    }
}
