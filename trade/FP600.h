#pragma once
// The driver of an FP-600 compatible fiscal printer (device type 2): every command is ESC
// and a command byte with its data, numbers go as four bytes with the least significant
// first, and the printer answers single bytes (ACK, NAK or a status byte). A reported
// failure closes the port, so the next operation opens it again.

#include "trade/DOK_FISKAL.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace serial {
class Port;
}

// --- Pure parts -------------------------------------------------------------------------
std::int32_t fp6__Grosze(Money amount);
QByteArray fp6__Long4(std::int32_t value);
// The quantity as a whole number and its count of decimals.
std::pair<std::int32_t, int> fp6__QtyScaled(Money quantity);
QString fp6__VatLetter(int slot);
// The 28 bytes of a goods name (code page 852, dots after a short name, blanks after).
QByteArray fp6__PadName(const QString& name);
// The texts of the set bits of status byte n, each after CR LF.
QString fp6__StatusText(int n, int value);
QString fp6__ErrorText(int code);

// --- The driver ---------------------------------------------------------------------------
void fp6__SetComm(serial::Port* port);
bool fp6__TestPort(int port);
void fp6__OpenPort(int port);
void fp6__ClosePort();
bool fp6__IsOpen();
bool fp6__PrintParagon(const FisReceipt& receipt, int options, Money paid);
int fp6__OpenDrawer();
int fp6__DisplayText(const QString& text);
void fp6__SpecialList();
void fp6__Special(const QString& key);
// Status byte n (0..3) into value: 0, or the error code.
int fp6__StatusByte(int n, int& value);
void fp6__ResetForTests();
