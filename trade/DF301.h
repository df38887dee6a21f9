#pragma once
// The driver of a DF-301 compatible fiscal printer (device type 1). Commands are text
// frames ESC "P" text [checksum] ESC "\"; each one is checked through the printer's
// status byte (ENQ) and, when that says the command failed, the printer's error number
// ("0#n"). A receipt is a header, its lines and an end; a failure inside it cancels it.
// Replies are read as the text between ESC "P" and ESC "\" with the "P" dropped, so an
// error reply reads "1#E<n>" and the status and clock replies carry their letter third.

#include "trade/DOK_FISKAL.h"

#include <QByteArray>
#include <QString>

namespace serial {
class Port;
}

// The full status of "0#s".
struct FisStatusDF {
    std::int16_t lastError = 0, fiscal = 0, transaction = 0, lastFinished = 0, denominated = 0, ramResets = 0;
    std::int16_t year = 0, month = 0, day = 0;
    Money ptu[4];
    std::int32_t receipts = 0;
    Money totals[5];
    Money cash;
    QString unique;
};
extern FisStatusDF fisStatusDF;

// --- Pure parts (no port) ----------------------------------------------------------------
// The two upper-case hexadecimal digits of the checksum of a command text.
QByteArray df3__Checksum(const QByteArray& text);
// The bytes of a command: flag 0 framed without a checksum, 1..99 with it, 100 or more raw.
QByteArray df3__Frame(const QByteArray& text, int flag);
// The amount with two decimals ("0.50", "12.00"); the bare shortest text (".25").
QByteArray df3__AmountText(Money amount);
QByteArray df3__BareText(Money amount);
QString df3__VatLetter(int slot);
QString df3__EnqText(int status);
// A reply out of the received bytes: 0 with the text (its "P" dropped), -45 when the
// frame's ESC is not followed by "\", -44 when the bytes end first. `used` is the count
// of bytes read.
int df3__ParseAnswer(const QByteArray& bytes, QByteArray& text, int& used);
// The error reply "1#E<n>": its number, else -45.
int df3__ParseLastError(const QByteArray& text);
// The status reply "0#X..." into the record: false when it is none.
bool df3__ParseStatus(const QByteArray& text, FisStatusDF& status);
QString df3__StatusText(const FisStatusDF& status);
// The clock reply "0#C yy;mm;dd;hh;mi;" as yyyymmddhhmi; empty when it is none.
QString df3__ParseClock(const QByteArray& text);
QString df3__ErrorText(int code);

// --- The driver ---------------------------------------------------------------------------
void df3__SetComm(serial::Port* port);
bool df3__TestPort(int port);
void df3__OpenPort(int port);
void df3__ClosePort();
bool df3__IsOpen();
bool df3__PrintParagon(const FisReceipt& receipt, int options, Money paid);
int df3__OpenDrawer();
int df3__ShowClock(bool show);
int df3__DisplayText(const QString& text);
int df3__SetClock(const QString& text);
bool df3__GetClock(QString& text);
int df3__CashIn(Money amount);
int df3__CashOut(Money amount);
void df3__SpecialList();
void df3__Special(const QString& key);
// "0#s": the full status into fisStatusDF.
int df3__ReadStatus();
int df3__Enq();
int df3__LastError();
void df3__ResetForTests();
